// The player's air intercept choice: candidates of airborne aircraft against contacts.
#pragma once

#include <cstdint>

// Gathers the candidates against the new contacts (newContacts nonzero) or against
// TarGroupPtr (0); returns their number.
int16_t InitIntercept(uint8_t newContacts);
// Frees the candidate list.
void DelInterceptScrollRecList();
