#include "sim/Split.h"

// Not handled yet: the event is freed when due.
void ProcessSplitGroupEvent(SeavaneEvent*, EventData) {}
void ProcessJoinGroupEvent(SeavaneEvent*, EventData) {}
