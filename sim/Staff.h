// Staff warnings.
#pragma once

void CheckGroupStaff();  // phase 20
