// Position checks and moves. Stand-ins until movement is built: the bracket
// holds no context yet.

#include "p_map.h"

void P_MapStart(void) {}
void P_MapEnd(void) {}
