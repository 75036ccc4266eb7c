// Aircraft readying and low-altitude losses.
#pragma once

void eff107();  // phase 10: readying, over the group slice
void eff108();  // phase 11: low-altitude crashes and orbiting, over the group slice
