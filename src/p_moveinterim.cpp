// Stand-ins for the neighbours of movement that are not built yet; see
// p_moveinterim.h. Each does the least its callers rely on; the command step
// is the real single-play routine.

#include "p_moveinterim.h"

#include "d_interim.h"
#include "d_player.h"
#include "g_compat.h"
#include "g_state.h"
#include "m_random.h"
#include "p_heights.h"
#include "p_attack.h"
#include "p_maputl.h"
#include "p_player.h"
#include "p_pspr.h"
#include "s_sound.h"

// --- specials, the line tracer

void P_CrossSpecialLine(line_t *, int, mobj_t *) {}
void P_PlayerInSpecialSector(player_t *) {}
void CheckLinesCrossTracer(line_t *) {}
void ClearLinesCrossTracer(void) {}

// --- queued commands

// The single-play command routine: the one command G_Ticker placed in the
// player's record.
void P_RunPlayerCommands(int playernum)
{
  player_t *player = &players[playernum];
  ticcmd_t *cmd = &player->cmd;

  // The chainsaw's lunge: one forward step without turning.
  if (player->mo->flags & MF_JUSTATTACKED) {
    cmd->angleturn = 0;
    cmd->forwardmove = 100;
    cmd->sidemove = 0;
    player->mo->flags &= ~MF_JUSTATTACKED;
  }
  if (player->playerstate == PST_DEAD)
    return;

  if (player->jumpTics)
    player->jumpTics--;
  if (player->mo->reactiontime)
    player->mo->reactiontime--;
  else
    P_MovePlayer(player);
  P_SetPitch(player);
  P_CalcHeight(player);

  if (cmd->buttons & BT_CHANGE) {
    int newweapon = (cmd->buttons & BT_WEAPONMASK) >> BT_WEAPONSHIFT;
    if (compatibility_level <= wirplan_compatibility) {
      if (!turvel_comp[ZC_ALLOW_SSG_DIRECT].state)
        newweapon = (cmd->buttons & BT_WEAPONMASK_OLD) >> BT_WEAPONSHIFT;
      if (newweapon == wp_fist && player->weaponowned[wp_chainsaw] &&
          !(player->readyweapon == wp_chainsaw && player->powers[pw_strength]))
        newweapon = wp_chainsaw;
      if (gamemode == commercial && newweapon == wp_shotgun &&
          player->weaponowned[wp_supershotgun] && player->readyweapon != wp_supershotgun)
        newweapon = wp_supershotgun;
    }
    if (newweapon < NUMWEAPONS && player->weaponowned[newweapon] &&
        newweapon != player->readyweapon &&
        ((newweapon != wp_plasma && newweapon != wp_bfg) || gamemode != shareware))
      player->pendingweapon = (weapontype_t)newweapon;
  }

  if (cmd->buttons & BT_USE) {
    if (!player->usedown) {
      P_UseLines(player);
      player->usedown = vtrue;
    }
  } else {
    player->usedown = vfalse;
  }

  P_MovePsprites(player);
}

// --- view pitch

void CheckPitch(angle_t *pitch)
{
  *pitch &= 0xFFFF0000u;
}
