#include "sim/StaffWarnings.h"

// The staff warnings come with the staff's doctrine; until then the staff has nothing to say.
void CheckGroupStaff() {}
int16_t CheckStaff(Group* group, Unit*) { return group ? 1 : 0; }
