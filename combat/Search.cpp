#include "combat/Search.h"

int16_t Search() { return 0; }
