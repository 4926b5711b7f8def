// Interim declarations of services whose own modules are being written in
// parallel (map objects' life, the players' thinking).
// Each entry goes away when its module lands;
// nothing here is meant to last.
#ifndef D_INTERIM_H
#define D_INTERIM_H

#include <cstdint>
#include <cstddef>

#include "d_player.h"
#include "g_compat.h"
#include "info.h"
#include "m_fixed.h"
#include "m_md5.h"
#include "p_mobj.h"
#include "p_user.h"
#include "sounds.h"
#include "vtypes.h"

// --- map objects' life and the players' thinking
void P_MobjThinker(void *mobj);
mobj_t *P_SpawnMobj(fixed_t x, fixed_t y, fixed_t z, mobjtype_t type);
void P_RemoveMobj(mobj_t *mobj);
void P_RespawnSpecials(void);

#endif
