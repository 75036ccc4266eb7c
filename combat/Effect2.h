// Unit sensor state and search ranges.
#pragma once

// Recomputes every unit's search range (after the highest search band changed).
void ResetAllUnitSearchRanges();
