// Computer doctrine: surface, submarine and air groups, and the advice to the player's groups.
#pragma once

#include "sim/EventQueue.h"

void eff115();  // phase 12: advice to every group of the slice
void eff114();  // phase 13: computer submarine groups
void eff113();  // phase 14: computer surface groups
void eff112();  // phase 15: computer air answers to detected player groups
void eff116();  // phase 16: computer air groups keep out of air defences (StartGroup to the end)

struct EnemyStrike;
// The prepared air strike that a computer air-strike order (type 21, kind 2) holds, or null.
EnemyStrike* AIOrderStrike(EventData order);
// Launches a prepared computer air strike and frees it.
void ExecuteEnemyAirStrike(EnemyStrike* strike);
