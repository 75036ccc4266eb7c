#include "sim/PathEditorState.h"

PathEditRec* PathEditHead = nullptr;
PathEditRec* CurrentLegPtr = nullptr;
int16_t CurrentLegNum = 0;
uint8_t InPathEditor = 0;
