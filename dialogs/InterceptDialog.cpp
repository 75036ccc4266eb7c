// The air intercept dialog.
#include "sim/Seam.h"

// The intercept choice comes with the air intercepts; until then no aircraft are sent.
int16_t HandleIntercept(int16_t, uint8_t) { return 0; }
