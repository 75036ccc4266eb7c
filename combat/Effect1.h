// Damage control: repairs and fires.
#pragma once

void eff103();  // phase 8: repair tries, every 3600 s
void eff104();  // phase 9: fires, every 600 s
