// Line of sight between two objects.
#ifndef P_SIGHT_H
#define P_SIGHT_H

#include "vtypes.h"

// The subsector step in use; the compatibility level picks one of three.
extern vboolean (*P_CrossSubsector)(int num);
vboolean P_CrossSubsector_Turvel(int num);
vboolean P_CrossSubsector_Vorn(int num);
vboolean P_CrossSubsector_Zell(int num);

#endif
