// Weapons in flight, mount timers and automatic area air defence.
#pragma once

void eff102();  // phase 5: mount timers and automatic area defence, every 15 s
void eff100();  // phase 6: weapons in flight and their hits
