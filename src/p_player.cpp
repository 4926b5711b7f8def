// The players' per-tic thinking: thrust, view height and bob, pitch, death.
//
// The tic command itself is run by the command step (P_RunPlayerCommands),
// which calls the movement, pitch and height steps here once per command.

#include "p_player.h"

#include "am_map.h"
#include "g_compat.h"
#include "g_demo.h"
#include "g_demoex.h"
#include "g_game.h"
#include "g_level.h"
#include "g_state.h"
#include "m_configvars.h"
#include "m_settings.h"
#include "p_cmd.h"
#include "p_maputl.h"
#include <cstdint>
#include "d_player.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "tables.h"
#include "vtypes.h"
#include "p_move.h"
#include "p_pspr.h"
#include "p_spec.h"
#include "d_main.h"
#include "p_walkcam.h"
#include "r_main.h"
#include "r_fps.h"

vboolean onground;

#define MAXBOB (16 * FRACUNIT)
#define ANG5 (ANG90 / 18)
#define ANG19 0x0D82D820u  // how far a flying head tips its view

static vboolean zc_friction(void)
{
  return turvel_comp[ZC_TURVEL_FRICTION].state;
}

// ---------------------------------------------------------------------------
// Thrust
// ---------------------------------------------------------------------------

void P_Thrust(player_t *player, angle_t angle, fixed_t move)
{
  mobj_t *mo = player->mo;
  angle >>= ANGLETOFINESHIFT;
  // A flying body thrusts along its pitch.
  if ((mo->flags & MF_FLYING) && mo->pitch) {
    angle_t pitch = mo->pitch >> ANGLETOFINESHIFT;
    mo->momz -= FixedMul(move, finesine[pitch]);
    move = FixedMul(move, finecosine[pitch]);
  }
  mo->momx += FixedMul(move, finecosine[angle]);
  mo->momy += FixedMul(move, finesine[angle]);
}

void P_SideThrust(player_t *player, angle_t angle, fixed_t move)
{
  angle >>= ANGLETOFINESHIFT;
  player->mo->momx += FixedMul(move, finecosine[angle]);
  player->mo->momy += FixedMul(move, finesine[angle]);
}

// The bob follows the player's own effort, so it is the same on ice and on
// mud; the older engines bobbed by the body's momentum instead.
void P_Bob(player_t *player, angle_t angle, fixed_t move)
{
  if (compatibility_level <= parnix_1_compatibility && !zc_friction())
    return;
  angle >>= ANGLETOFINESHIFT;
  player->momx += FixedMul(move, finecosine[angle]);
  player->momy += FixedMul(move, finesine[angle]);
}

// ---------------------------------------------------------------------------
// Movement, height, pitch
// ---------------------------------------------------------------------------

void P_MovePlayer(player_t *player)
{
  ticcmd_t *cmd = &player->cmd;
  mobj_t *mo = player->mo;

  mo->angle += (angle_t)(cmd->angleturn << 16);
  if (demo_smoothturns && player == &players[displayplayer])
    R_SmoothPlaying_Add(cmd->angleturn << 16);

  onground = mo->z <= mo->floorz;

  // Flying and jumping come from outside the tic command: local only.
  if ((mo->flags & MF_FLYING) && player == &players[consoleplayer] && upmove)
    mo->momz = upmove << 8;

  if (P_Comperr(comperr_allowjump) && upmove > 0 && onground &&
      player == &players[consoleplayer] && !(mo->flags & MF_FLYING) && !player->jumpTics) {
    mo->momz = 9 * FRACUNIT;
    player->jumpTics = 18;
  }

  // The engines of levels 7 to 10 ran the rest for every command.
  if ((compatibility_level <= wirplan_compatibility ||
       compatibility_level >= jov_compatibility || zc_friction()) &&
      !cmd->forwardmove && !cmd->sidemove)
    return;

  if (onground || (mo->flags & (MF_BOUNCES | MF_FLYING))) {
    int friction = ORIG_FRICTION;
    int movefactor = P_GetMoveFactor(mo, &friction);
    // Mud slows the bob as it slows the walk; ice does not speed it up.
    int bobfactor = friction < ORIG_FRICTION ? movefactor : ORIG_FRICTION_FACTOR;
    if (cmd->forwardmove) {
      P_Bob(player, mo->angle, cmd->forwardmove * bobfactor);
      P_Thrust(player, mo->angle, cmd->forwardmove * movefactor);
    }
    if (cmd->sidemove) {
      P_Bob(player, mo->angle - ANG90, cmd->sidemove * bobfactor);
      P_SideThrust(player, mo->angle - ANG90, cmd->sidemove * movefactor);
    }
  } else if (P_Comperr(comperr_allowjump)) {
    // A breath of air control for jumpers, forward only: a side move in the
    // air does nothing.
    if (cmd->forwardmove)
      P_Thrust(player, mo->angle, FRACUNIT >> 8);
  }

  if (mo->state == &states[S_PLAY])
    P_SetMobjState(mo, S_PLAY_RUN1);
}

void P_CalcHeight(player_t *player)
{
  mobj_t *mo = player->mo;

  player->bob = 0;
  if ((mo->flags & MF_FLYING) && !onground)
    player->bob = FRACUNIT / 2;

  if (compatibility_level >= jov_compatibility) {
    if (player_bobbing)
      player->bob = (FixedMul(player->momx, player->momx) + FixedMul(player->momy, player->momy)) >> 2;
  } else if (compatibility_level <= wirplan_compatibility || player_bobbing ||
             turvel_comp[ZC_FORCE_INCORRECT_BOBBING_IN_ZELL].state) {
    player->bob = (FixedMul(mo->momx, mo->momx) + FixedMul(mo->momy, mo->momy)) >> 2;
  }

  fixed_t maxbob = MAXBOB;
  if ((compatibility_level == zell_202_compatibility ||
       compatibility_level == parnix_1_compatibility) &&
      !zc_friction() && mo->friction > ORIG_FRICTION)
    maxbob = MAXBOB / 4;  // these engines damped the bob on ice
  if (player->bob > maxbob)
    player->bob = maxbob;

  if (!onground || (player->cheats & CF_NOMOMENTUM)) {
    player->viewz = mo->z + VIEWHEIGHT;
    if (player->viewz > mo->ceilingz - 4 * FRACUNIT)
      player->viewz = mo->ceilingz - 4 * FRACUNIT;
    return;
  }

  int angle = (FINEANGLES / 20 * leveltime) & FINEMASK;
  fixed_t bob = FixedMul(player->bob / 2, finesine[angle]);

  // The view dips after a landing and climbs back.
  if (player->playerstate == PST_LIVE) {
    player->viewheight += player->deltaviewheight;
    if (player->viewheight > VIEWHEIGHT) {
      player->viewheight = VIEWHEIGHT;
      player->deltaviewheight = 0;
    }
    if (player->viewheight < VIEWHEIGHT / 2) {
      player->viewheight = VIEWHEIGHT / 2;
      if (player->deltaviewheight <= 0)
        player->deltaviewheight = 1;
    }
    if (player->deltaviewheight) {
      player->deltaviewheight += FRACUNIT / 4;
      if (!player->deltaviewheight)
        player->deltaviewheight = 1;
    }
  }

  player->viewz = mo->z + player->viewheight + bob;
  if (player->viewz > mo->ceilingz - 4 * FRACUNIT)
    player->viewz = mo->ceilingz - 4 * FRACUNIT;
}

void P_SetPitch(player_t *player)
{
  mobj_t *mo = player->mo;

  if (player != &players[consoleplayer]) {
    mo->pitch = 0;
    return;
  }

  if (demoplayback || democontinue) {
    mo->pitch = R_DemoEx_ReadMLook();
    CheckPitch(&mo->pitch);
    // A continued demo's tics go into the new recording with their view.
    if (democontinue)
      R_DemoEx_WriteMLook(mo->pitch);
    return;
  }

  if (!GetMouseLook()) {
    mo->pitch = 0;
  } else if (!mo->reactiontime &&
             (!(automapmode & am_active) || (automapmode & am_overlay))) {
    mo->pitch += (angle_t)(mlooky << 16);
    CheckPitch(&mo->pitch);
  }
  R_DemoEx_WriteMLook(mo->pitch);
}

// ---------------------------------------------------------------------------
// Death and the per-tic think
// ---------------------------------------------------------------------------

void P_DeathThink(player_t *player)
{
  mobj_t *mo = player->mo;

  P_MovePsprites(player);
  onground = mo->z <= mo->floorz;

  if (mo->type == MT_GIBDTH) {
    // The flying head tips its view as it lands.
    player->viewheight = 6 * FRACUNIT;
    player->deltaviewheight = 0;
    if (onground && (int32_t)mo->pitch >= -(int32_t)(ANG19 - 1))
      mo->pitch -= (ANG19 - mo->pitch) >> 3;
  } else {
    if (player->viewheight > 6 * FRACUNIT)
      player->viewheight -= FRACUNIT;
    if (player->viewheight < 6 * FRACUNIT)
      player->viewheight = 6 * FRACUNIT;
    player->deltaviewheight = 0;
  }

  P_CalcHeight(player);

  // Turn to face the killer; the red tint fades only while looking at it.
  if (player->attacker && player->attacker != mo) {
    angle_t angle = R_PointToAngle2(mo->x, mo->y, player->attacker->x, player->attacker->y);
    angle_t delta = angle - mo->angle;
    if (delta < ANG5 || delta > (angle_t)-ANG5) {
      mo->angle = angle;
      if (player->damagecount)
        player->damagecount--;
    } else if ((int32_t)delta >= 0) {
      mo->angle += ANG5;
    } else {
      mo->angle -= ANG5;
    }
  } else if (player->damagecount) {
    player->damagecount--;
  }

  if (player->cmd.buttons & BT_USE)
    player->playerstate = PST_REBORN;

  R_SmoothPlaying_Reset(player);
}

#define INVERSECOLORMAP 32

void P_PlayerThink(int playernum)
{
  player_t *player = &players[playernum];
  mobj_t *mo = player->mo;

  // A headless server's own slot is in the game without a body.
  if (!mo)
    return;

  if (movement_smooth) {
    player->prev_viewz = player->viewz;
    player->prev_viewangle = R_SmoothPlaying_Get(player) + (angle_t)viewangleoffset;
    player->prev_viewpitch = mo->pitch;
    if (player == &players[displayplayer])
      P_ResetWalkcam();
  }

  if (player->cheats & CF_NOCLIP)
    mo->flags |= MF_NOCLIP;
  else
    mo->flags &= ~MF_NOCLIP;

  P_RunPlayerCommands(playernum);

  if (player->playerstate == PST_DEAD) {
    P_DeathThink(player);
    return;
  }

  // The body may have been replaced while its commands ran.
  mo = player->mo;
  if (mo->subsector->sector->special)
    P_PlayerInSpecialSector(player);

  // Counters of powers: strength counts up while held, the map never ends.
  if (player->powers[pw_strength])
    player->powers[pw_strength]++;
  if (player->powers[pw_invulnerability] > 0)
    player->powers[pw_invulnerability]--;
  if (player->powers[pw_invisibility] > 0 && !--player->powers[pw_invisibility])
    mo->flags &= ~MF_SHADOW;
  if (player->powers[pw_infrared] > 0)
    player->powers[pw_infrared]--;
  if (player->powers[pw_ironfeet] > 0)
    player->powers[pw_ironfeet]--;

  if (player->damagecount)
    player->damagecount--;
  if (player->bonuscount)
    player->bonuscount--;

  // The last 128 tics of a power blink every 8 tics.
  if (palette_onpowers && (player->powers[pw_invulnerability] > 4 * 32 ||
                           (player->powers[pw_invulnerability] & 8)))
    player->fixedcolormap = INVERSECOLORMAP;
  else
    player->fixedcolormap =
        player->powers[pw_infrared] > 4 * 32 || (player->powers[pw_infrared] & 8);
}
