/*
 * Gives CheckGroupStaff an empty body, so calling it changes nothing.
 */
#include "sim/Staff.h"

void CheckGroupStaff() {}
