#include "sim/InterceptChoice.h"

// The candidate search comes with the air intercept orders; until then there are none.
int16_t InitIntercept(uint8_t) { return 0; }
void DelInterceptScrollRecList() {}
