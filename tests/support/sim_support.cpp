// The simulation bench.

#include "sim_support.h"

#include <cinttypes>
#include <cstdio>
#include <map>

#include "d_loop.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_level.h"
#include "g_state.h"
#include "game_support.h"
#include "level_support.h"
#include "m_random.h"
#include "p_map.h"
#include "p_setup.h"
#include "p_tick.h"
#include "test_support.h"

const char *const kSimRoom =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=256\n"
    "  rect 0,0 1024,1024\n"
    "thing 1 512,512 angle=0\n";

const char *const kSimHall =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=128\n"
    "  rect 0,0 2048,256\n"
    "thing 1 64,128 angle=0\n";

void SimStart(const std::string &maptext, int complevel, int players)
{
  // One WAD per drawing, written once per test program.
  static std::map<std::string, std::string> wads;
  std::string &wad = wads[maptext];
  if (wad.empty())
    wad = WriteMapWad(MakeTempDir() + "/sim.wad", {{"MAP01", maptext}});

  ResetGameState();
  LoadLevelWads({wad});
  default_compatibility_level = complevel;
  G_ReloadDefaults();
  rngseed = 1993;
  for (int i = 0; i < players && i < MAXPLAYERS; i++)
    playeringame[i] = vtrue;
  G_InitNew(sk_medium, 1, 1);
}

ticcmd_t SimCmd(int forward, int side, int turn, int buttons)
{
  ticcmd_t cmd = {};
  cmd.forwardmove = (int8_t)forward;
  cmd.sidemove = (int8_t)side;
  cmd.angleturn = (int16_t)turn;
  cmd.buttons = (uint8_t)buttons;
  return cmd;
}

void SimTic(const ticcmd_t &cmd)
{
  players[consoleplayer].cmd = cmd;
  N_RunTic();
}

void SimTics(int n, const ticcmd_t &cmd)
{
  for (int i = 0; i < n; i++)
    SimTic(cmd);
}

player_t *SimPlayer(void)
{
  return &players[consoleplayer];
}

mobj_t *SimBody(void)
{
  return players[consoleplayer].mo;
}

mobj_t *SimSpawn(mobjtype_t type, int x, int y, fixed_t z)
{
  P_MapStart();
  mobj_t *mo = P_SpawnMobj(Units(x), Units(y), z, type);
  P_MapEnd();
  return mo;
}

sector_t *SimTaggedSector(int tag)
{
  for (int i = 0; i < numsectors; i++)
    if (sectors[i].tag == tag)
      return &sectors[i];
  return nullptr;
}

std::string SimDump(void)
{
  std::string out;
  char line[512];
  for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all]; th = th->next) {
    if (th->function != P_MobjThinker)
      continue;
    const mobj_t *mo = (const mobj_t *)th;
    snprintf(line, sizeof(line),
             "mobj %u type %d state %d tics %d pos %d %d %d mom %d %d %d angle %u flags %" PRIx64
             " if %d gear %d health %d\n",
             mo->id, mo->type, mo->state ? (int)(mo->state - states) : -1, mo->tics, mo->x, mo->y,
             mo->z, mo->momx, mo->momy, mo->momz, mo->angle, mo->flags, mo->intflags, mo->gear,
             mo->health);
    out += line;
  }
  for (int i = 0; i < MAXPLAYERS; i++) {
    if (!playeringame[i])
      continue;
    const player_t *p = &players[i];
    snprintf(line, sizeof(line),
             "player %d state %d viewz %d viewheight %d delta %d bob %d bobmom %d %d health %d\n", i,
             p->playerstate, p->viewz, p->viewheight, p->deltaviewheight, p->bob, p->momx, p->momy,
             p->health);
    out += line;
  }
  snprintf(line, sizeof(line), "leveltime %d rnd %d %d\n", leveltime, rng.rndindex, rng.prndindex);
  out += line;
  for (int i = 0; i < NUMPRCLASS; i++) {
    snprintf(line, sizeof(line), "seed %d %u\n", i, rng.seed[i]);
    out += line;
  }
  return out;
}
