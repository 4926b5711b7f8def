// Line of sight between two objects.
// Stand-in: the subsector steps arrive with the sight checks; until then
// nothing blocks a line of sight.

#include "p_sight.h"

vboolean P_CrossSubsector_Turvel(int) { return vtrue; }
vboolean P_CrossSubsector_Vorn(int) { return vtrue; }
vboolean P_CrossSubsector_Zell(int) { return vtrue; }

vboolean (*P_CrossSubsector)(int num) = P_CrossSubsector_Turvel;
