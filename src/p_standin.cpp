// Stand-ins for the neighbours of map loading and the level life cycle; see
// p_standin.h. Each does the least its callers rely on.

#include "p_standin.h"

void R_SetBoxSkybox(int) {}
int R_BoxSkyboxNumForName(const char *) { return -1; }

