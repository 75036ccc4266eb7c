/*
 * Both functions return at once and change no state.
 */
#include "combat/WeaponsInFlight.h"

void eff102() {}
void eff100() {}
