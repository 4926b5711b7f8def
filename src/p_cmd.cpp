// Queued player commands. In a network game a player's commands travel as
// numbered records through per-player queues kept in the peer records, and
// the simulation runs them from there; in single play, solo-net and command
// synchronisation the step runs the one command G_Ticker placed in the
// player's record.
//
// The queues of one player, by side (command_queue_t):
//   client, server peer, local player: sync_queue holds every command built
//     and not yet dropped after acknowledgement, run_queue the command(s) of
//     the next tic; received is the server's acknowledgement, run is written
//     by each local run and overwritten by the server's report.
//   client, server peer, another player: run_queue holds that player's
//     commands from the server; received / run: highest received / run here.
//   server, peer P, P's own player: run_queue holds what P sent.
//   server, peer P, another player Q: sync_queue holds Q's commands still to
//     forward to P; received / run are P's acknowledgements.
//
// Sections: the blank pool; building and dropping; running; the sync log.

#include "p_cmd.h"

#include <cstring>

#include "cl_main.h"
#include "d_player.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_state.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "n_network.h"
#include "n_peer.h"
#include "p_attack.h"
#include "p_mobj.h"
#include "p_player.h"
#include "p_pspr.h"
#include "p_tick.h"
#include "p_user.h"
#include "sv_main.h"
#include "z_zone.h"

// ---------------------------------------------------------------------------
// The blank pool: records are taken from its front and given back at its
// back, and once allocated they circulate for the rest of the run.

static netticcmd_queue_t *blank_command_queue;

void P_InitCommands(void)
{
  if (!blank_command_queue)
    blank_command_queue = new netticcmd_queue_t;
}

netticcmd_t *P_GetNewBlankCommand(void)
{
  P_InitCommands();
  if (blank_command_queue->empty())
    return (netticcmd_t *)Z_Calloc(1, sizeof(netticcmd_t), PU_STATIC, NULL);
  netticcmd_t *cmd = blank_command_queue->front();
  blank_command_queue->pop_front();
  return cmd;
}

void P_RecycleCommand(netticcmd_t *cmd)
{
  P_InitCommands();
  memset(cmd, 0, sizeof(*cmd));
  blank_command_queue->push_back(cmd);
}

void P_RecycleCommandQueue(netticcmd_queue_t *queue)
{
  for (netticcmd_t *cmd : *queue)
    P_RecycleCommand(cmd);
  queue->clear();
}

size_t P_BlankCommandCount(void)
{
  return blank_command_queue ? blank_command_queue->size() : 0;
}

// ---------------------------------------------------------------------------
// Building and dropping

// A network client finds its queues in the server peer; every other role in
// the peer that plays the slot.
static vboolean get_command_sync(int playernum, netticcmd_queue_t **sync, netticcmd_queue_t **run)
{
  if (N_IsNetClient())
    return CL_GetCommandSync(playernum, NULL, NULL, sync, run);
  return SV_GetCommandSync(playernum, playernum, NULL, NULL, sync, run);
}

void P_BuildCommand(void)
{
  if (!N_IsNetClient())
    return;

  netticcmd_queue_t *sync, *run;
  if (!CL_GetCommandSync(consoleplayer, NULL, NULL, &sync, &run)) {
    P_Echo(consoleplayer, "Server disconnected");
    return;
  }

  netticcmd_t *cmd = P_GetNewBlankCommand();
  netticcmd_t *copy = P_GetNewBlankCommand();
  G_BuildTiccmd(&cmd->cmd);
  cmd->index = CL_GetNextCommandIndex();
  cmd->tic = gametic;
  *copy = *cmd;
  run->push_back(cmd);
  sync->push_back(copy);

  CL_MarkServerOutdated();
}

void P_ClearRunCommands(int playernum)
{
  netticcmd_queue_t *run;
  if (!get_command_sync(playernum, NULL, &run)) {
    P_Printf(consoleplayer, "run_queued_player_commands: No peer for player #%d\n", playernum);
    return;
  }
  P_RecycleCommandQueue(run);
}

// The queue is ordered by index, so the walk stops at the first command that
// is not older.
void P_RemoveOldCommands(int sync_index, netticcmd_queue_t *commands)
{
  D_Log(LOG_SYNC, "(%d) P_RemoveOldCommands(%d)\n", gametic, sync_index);
  while (!commands->empty() && commands->front()->index < sync_index) {
    netticcmd_t *cmd = commands->front();
    D_Log(LOG_SYNC, "P_RemoveOldCommands: Removing command %d\n", cmd->index);
    commands->pop_front();
    P_RecycleCommand(cmd);
  }
}

unsigned int P_GetPlayerRunCommandCount(int playernum)
{
  netticcmd_queue_t *run;
  if (!get_command_sync(playernum, NULL, &run)) {
    if (N_IsNetClient())
      P_Echo(consoleplayer, "Server disconnected");
    else
      P_Printf(consoleplayer, "P_GetPlayerRunCommandCount: No peer for player #%d\n", playernum);
    return 0;
  }
  return (unsigned int)run->size();
}

unsigned int P_GetPlayerSyncCommandCount(int playernum)
{
  netticcmd_queue_t *sync;
  if (!get_command_sync(playernum, &sync, NULL)) {
    if (N_IsNetClient())
      P_Echo(consoleplayer, "Server disconnected");
    return 0;
  }
  return (unsigned int)sync->size();
}

// ---------------------------------------------------------------------------
// Running

// One command from player_t.cmd: the lunge, movement, view, weapon change,
// use and the weapon sprites. The order is what demos and peers replay.
static void run_player_command(player_t *player)
{
  ticcmd_t *cmd = &player->cmd;

  // A special event's byte is never buttons (a pause, 0x81, would fire). The
  // game ticker carries events out before the commands run and clears them;
  // under delta synchronisation nothing carries them out, and they are
  // dropped here, on the server and in a client's predictions alike.
  if (cmd->buttons & BT_SPECIAL)
    cmd->buttons = 0;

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
      // The first engine's commands carry three weapon bits.
      if (!turvel_comp[ZC_ALLOW_SSG_DIRECT].state)
        newweapon = (cmd->buttons & BT_WEAPONMASK_OLD) >> BT_WEAPONSHIFT;
      if (newweapon == wp_fist && player->weaponowned[wp_chainsaw] &&
          !(player->readyweapon == wp_chainsaw && player->powers[pw_strength]))
        newweapon = wp_chainsaw;
      if (gamemode == commercial && newweapon == wp_shotgun &&
          player->weaponowned[wp_supershotgun] && player->readyweapon != wp_supershotgun)
        newweapon = wp_supershotgun;
    }
    // Four bits reach 15, past the weapon table: commands come from demos and
    // peers, so such numbers are refused rather than read.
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

// Runs the player's queued commands, each at the tic it was built for, with
// one extra think of the body per command: under delta synchronisation the
// thinker pass skips player bodies.
static void run_queued_player_commands(int playernum)
{
  player_t *player = &players[playernum];
  netticcmd_queue_t *run;
  vboolean found;

  if (N_IsNetClient()) {
    found = CL_GetCommandSync(playernum, NULL, NULL, NULL, &run);
  } else {
    // The server's own slot is never fed commands.
    if (playernum == consoleplayer)
      return;
    found = SV_GetCommandSync(playernum, playernum, NULL, NULL, NULL, &run);
  }
  if (!found) {
    P_Printf(consoleplayer, "run_queued_player_commands: No peer for player #%d\n", playernum);
    return;
  }

  vboolean limited = N_IsNetServer() && sv_limit_player_commands;
  unsigned int limit = limited ? SV_GetPlayerCommandLimit(playernum) : 0;
  unsigned int ran = 0;

  if (N_IsNetClient() && playernum == consoleplayer)
    P_PrintCommands(run);

  while (!run->empty()) {
    if (limited && ran >= limit)
      break;
    netticcmd_t *ncmd = run->front();

    int saved_leveltime = leveltime;
    CL_SetupCommandState(playernum, ncmd);
    player->cmd = ncmd->cmd;
    leveltime = ncmd->tic;
    N_LogCommand(ncmd);

    run_player_command(player);
    if (player->mo)
      P_MobjThinker(player->mo);
    N_LogPlayerPosition(player);

    CL_ShutdownCommandState();
    leveltime = saved_leveltime;

    if (N_IsNetClient())
      CL_UpdateCommandsRunSync(playernum, ncmd->index);
    else
      SV_UpdateCommandsRunSync(playernum, playernum, ncmd->index);
    if (limited)
      ran++;

    run->pop_front();
    P_RecycleCommand(ncmd);
  }
}

// A remote body without fresh commands keeps drifting with its momentum.
static void extrapolate_player_position(int playernum)
{
  player_t *player = &players[playernum];
  if (N_IsNetClient() && netsync == NET_SYNC_TYPE_DELTA && playernum != consoleplayer &&
      player->mo && cl_extrapolate_player_positions)
    P_MobjThinker(player->mo);
}

void P_RunPlayerCommands(int playernum)
{
  if (netsync != NET_SYNC_TYPE_DELTA || !(N_IsNetClient() || N_IsNetServer())) {
    run_player_command(&players[playernum]);
    return;
  }

  if (N_IsNetClient() && playernum != consoleplayer && playernum != 0) {
    if (!P_GetPlayerRunCommandCount(playernum)) {
      extrapolate_player_position(playernum);
      return;
    }
    players[playernum].missed_command_count = 0;
  }

  run_queued_player_commands(playernum);
}

// ---------------------------------------------------------------------------
// The sync log

void P_PrintCommands(const netticcmd_queue_t *commands)
{
  D_Log(LOG_SYNC, "{");
  for (const netticcmd_t *cmd : *commands)
    D_Log(LOG_SYNC, " %u/%u", (unsigned)cmd->index, (unsigned)cmd->tic);
  D_Log(LOG_SYNC, " }\n");
}

void N_LogCommand(const netticcmd_t *cmd)
{
  D_Log(LOG_SYNC, "(%d): {%d/%d %d %d %d %d %u %u}\n", gametic, cmd->index, cmd->tic,
        cmd->cmd.forwardmove, cmd->cmd.sidemove, cmd->cmd.angleturn, cmd->cmd.consistancy,
        (unsigned)cmd->cmd.chatchar, (unsigned)cmd->cmd.buttons);
}

// Whole map units and whole degrees (a degree is 2^32 / 360 angle units).
#define ANGLE_PER_DEGREE 11930464u

void N_LogPlayerPosition(const player_t *player)
{
  const mobj_t *mo = player->mo;
  if (!mo)
    return;
  D_Log(LOG_SYNC,
        "(%d): %td: {%4d/%4d/%4d %4d/%4d/%4d %4d %4d/%4d/%4d/%4d %4d/%4u/%4u}\n", gametic,
        player - players, mo->x >> FRACBITS, mo->y >> FRACBITS, mo->z >> FRACBITS,
        mo->momx >> FRACBITS, mo->momy >> FRACBITS, mo->momz >> FRACBITS,
        (int)(mo->angle / ANGLE_PER_DEGREE), player->viewz >> FRACBITS,
        player->viewheight >> FRACBITS, player->deltaviewheight >> FRACBITS,
        player->bob >> FRACBITS, player->prev_viewz >> FRACBITS,
        (unsigned)(player->prev_viewangle / ANGLE_PER_DEGREE),
        (unsigned)(player->prev_viewpitch / ANGLE_PER_DEGREE));
}
