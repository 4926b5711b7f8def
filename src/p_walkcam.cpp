// The walk camera: a free viewpoint during demo playback. It reads the same
// key, mouse and joystick state as the tic-command builder but writes only
// itself, so the demo, the world and the network never see it.

#include "p_walkcam.h"

#include "d_player.h"
#include "g_game.h"
#include "g_state.h"
#include "m_fixed.h"
#include "m_menu.h"
#include "m_settings.h"
#include "r_main.h"
#include "tables.h"

camera_t walkcamera;

// Eye height over the floor under the camera.
#define WALKCAM_EYE (41 * FRACUNIT)

static inline int WC_Clamp(int v, int limit)
{
  return v < -limit ? -limit : v > limit ? limit : v;
}

void P_WalkTicker(void)
{
  if (!walkcamera.type || menuactive)
    return;

  vboolean strafe = G_KeyHeld(key_strafe) || G_MouseButtonHeld(mousebstrafe) ||
                    G_JoyButtonHeld(joybstrafe);
  // Unlike the tic command, the run key does not invert autorun.
  int speed = autorun || G_KeyHeld(key_speed) || G_JoyButtonHeld(joybspeed);
  int forward = 0, side = 0, turn = 0;

  if (strafe) {
    if (G_KeyHeld(key_right))
      side += sidemove[speed];
    if (G_KeyHeld(key_left))
      side -= sidemove[speed];
    if (joyxmove > 0)
      side += sidemove[speed];
    if (joyxmove < 0)
      side -= sidemove[speed];
  } else {
    // Always the normal turn: no slow start, no fast turn.
    if (G_KeyHeld(key_right))
      turn -= angleturn[0];
    if (G_KeyHeld(key_left))
      turn += angleturn[0];
    if (joyxmove > 0)
      turn -= angleturn[0];
    if (joyxmove < 0)
      turn += angleturn[0];
  }

  if (G_KeyHeld(key_up))
    forward += forwardmove[speed];
  if (G_KeyHeld(key_down))
    forward -= forwardmove[speed];
  if (joyymove < 0)
    forward += forwardmove[speed];
  if (joyymove > 0)
    forward -= forwardmove[speed];
  if (G_KeyHeld(key_straferight))
    side += sidemove[speed];
  if (G_KeyHeld(key_strafeleft))
    side -= sidemove[speed];
  if (G_MouseButtonHeld(mousebforward))
    forward += forwardmove[speed];
  forward += mousey;

  if (strafe)
    side += mousex / 4;
  else
    turn -= mousex;

  walkcamera.angle += (angle_t)(turn / 8) << 19;
  if (GetMouseLook()) {
    walkcamera.pitch += (angle_t)(mlooky / 8) << 19;
    CheckPitch(&walkcamera.pitch);
  }

  if ((G_KeyHeld(key_fire) || G_MouseButtonHeld(mousebfire) || G_JoyButtonHeld(joybfire)) &&
      players[0].mo) {
    walkcamera.x = players[0].mo->x;
    walkcamera.y = players[0].mo->y;
    walkcamera.angle = players[0].mo->angle;
    walkcamera.pitch = players[0].mo->pitch;
  }

  forward = WC_Clamp(forward, forwardmove[1]);
  side = WC_Clamp(side, forwardmove[1]);

  unsigned fine = walkcamera.angle >> ANGLETOFINESHIFT;
  walkcamera.x += FixedMul(forward * 0x3a00, finecosine[fine]);
  walkcamera.y += FixedMul(forward * 0x3a00, finesine[fine]);
  fine = (walkcamera.angle - ANG90) >> ANGLETOFINESHIFT;
  walkcamera.x += FixedMul(side * 0x26aa, finecosine[fine]);
  walkcamera.y += FixedMul(side * 0x26aa, finesine[fine]);

  // No collision: the camera passes walls and only follows the floor.
  walkcamera.z = R_PointInSubsector(walkcamera.x, walkcamera.y)->sector->floorheight + WALKCAM_EYE;

  mousex = mousey = 0;
}

void P_SyncWalkcam(vboolean sync_coords, vboolean sync_sight)
{
  mobj_t *mo = players[displayplayer].mo;
  if (!walkcamera.type || !mo)
    return;
  if (sync_sight) {
    walkcamera.angle = mo->angle;
    walkcamera.pitch = mo->pitch;
  }
  if (sync_coords) {
    walkcamera.x = mo->x;
    walkcamera.y = mo->y;
  }
}

void P_ResetWalkcam(void)
{
  if (!walkcamera.type)
    return;
  walkcamera.PrevX = walkcamera.x;
  walkcamera.PrevY = walkcamera.y;
  walkcamera.PrevZ = walkcamera.z;
  walkcamera.PrevAngle = walkcamera.angle;
  walkcamera.PrevPitch = walkcamera.pitch;
}
