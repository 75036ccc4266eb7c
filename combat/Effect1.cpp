/*
 * Both entry points have empty bodies, so calling them changes nothing.
 */
#include "combat/Effect1.h"

void eff103() {}
void eff104() {}
