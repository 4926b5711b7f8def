// Interim declarations of services whose own modules are being written in
// parallel (MD5, map objects' life, the players' thinking).
// Each entry goes away when its module lands;
// nothing here is meant to last.
#ifndef D_INTERIM_H
#define D_INTERIM_H

#include <cstdint>
#include <cstddef>

#include "d_player.h"
#include "g_compat.h"
#include "info.h"
#include "p_mobj.h"
#include "p_user.h"
#include "sounds.h"
#include "vtypes.h"

// --- fixed point
#define FRACBITS 16
#define FRACUNIT (1 << FRACBITS)

// --- map objects' life and the players' thinking
void P_MobjThinker(void *mobj);
mobj_t *P_SpawnMobj(fixed_t x, fixed_t y, fixed_t z, mobjtype_t type);
void P_RemoveMobj(mobj_t *mobj);
void P_RespawnSpecials(void);
void P_PlayerThink(player_t *player);

// --- MD5
typedef struct MD5Context {
  uint32_t buf[4];
  uint32_t bytes[2];
  uint32_t in[16];
} MD5Context;
void MD5Init(MD5Context *ctx);
void MD5Update(MD5Context *ctx, const void *buf, size_t len);
void MD5Final(unsigned char digest[16], MD5Context *ctx);

#endif
