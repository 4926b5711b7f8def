// The walk camera: a free viewpoint during demo playback.
#ifndef P_WALKCAM_H
#define P_WALKCAM_H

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

typedef struct camera_s {
  fixed_t x, y, z;
  fixed_t PrevX, PrevY, PrevZ;
  angle_t angle, pitch;
  angle_t PrevAngle, PrevPitch;
  int type;  // 0 off, 1 free look at the player's position, 2 free movement
} camera_t;

extern camera_t walkcamera;

void P_WalkTicker(void);
void P_SyncWalkcam(vboolean sync_coords, vboolean sync_sight);
void P_ResetWalkcam(void);

#endif
