/*
 * Both entry points have empty bodies, so calling them changes nothing.
 */
#include "combat/Effect4.h"

void eff102() {}
void eff100() {}
