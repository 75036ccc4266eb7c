#include "sim/SplitJoin.h"

// Not handled yet: the event is freed when due.
void ProcessSplitGroupEvent(SeavaneEvent*, EventData) {}
void ProcessJoinGroupEvent(SeavaneEvent*, EventData) {}
