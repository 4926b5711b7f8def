// Simulation speed: game tics per second on a busy sample map, headless
// (nothing is drawn, as with "-nodraw").
//
// The maps are MAP02 of the sample data with its own things and a crowd of
// extra monsters, and the level-scale benchmark map (tools/benchmap.h) with
// its hundreds of things; a player runs a scripted round, or stands and
// shoots into the crowd. Until monsters think for themselves, they are kept
// moving by shoves every few tics, so that the movement, collision and
// sector-node code carries the load it carries in play. On the busy map the
// sectors move too: its doors and lifts are set off again whenever they
// rest, and a share of its other sectors carry perpetual platforms,
// crushers and light effects.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "benchmap.h"
#include "d_items.h"
#include "d_loop.h"
#include "d_player.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_level.h"
#include "g_state.h"
#include "game_support.h"
#include "level_support.h"
#include "m_random.h"
#include "p_ceilng.h"
#include "p_doors.h"
#include "p_inter.h"
#include "p_lights.h"
#include "p_map.h"
#include "p_mobj.h"
#include "p_plats.h"
#include "p_setup.h"
#include "p_spec.h"
#include "p_tick.h"

namespace {

struct Lcg {
  uint32_t s;
  int Next(int n)
  {
    s = s * 1664525u + 1013904223u;
    return (int)((s >> 8) % (uint32_t)n);
  }
};

// Adds up to `want` monsters at free spots of the level, or of the level
// within `near` units of the player when it is not 0.
int AddCrowd(int want, Lcg *rng, int near = 0)
{
  fixed_t x0 = INT32_MAX, x1 = INT32_MIN, y0 = INT32_MAX, y1 = INT32_MIN;
  for (int i = 0; i < numvertexes; i++) {
    x0 = std::min(x0, vertexes[i].x);
    x1 = std::max(x1, vertexes[i].x);
    y0 = std::min(y0, vertexes[i].y);
    y1 = std::max(y1, vertexes[i].y);
  }
  if (near) {
    const mobj_t *body = players[consoleplayer].mo;
    x0 = std::max(x0, body->x - near * FRACUNIT);
    x1 = std::min(x1, body->x + near * FRACUNIT);
    y0 = std::max(y0, body->y - near * FRACUNIT);
    y1 = std::min(y1, body->y + near * FRACUNIT);
  }
  int added = 0;
  P_MapStart();
  for (int tries = 0; tries < want * 20 && added < want; tries++) {
    fixed_t x = x0 + (fixed_t)rng->Next((x1 - x0) >> FRACBITS) * FRACUNIT;
    fixed_t y = y0 + (fixed_t)rng->Next((y1 - y0) >> FRACBITS) * FRACUNIT;
    mobj_t *mo = P_SpawnMobj(x, y, ONFLOORZ, MT_TROOP);
    if (P_CheckPosition(mo, x, y) && tmceilingz - tmfloorz >= mo->height && tmfloorz == mo->z)
      added++;
    else
      P_RemoveMobj(mo);
  }
  P_MapEnd();
  return added;
}

void Shove(Lcg *rng)
{
  for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all]; th = th->next) {
    if (th->function != P_MobjThinker)
      continue;
    mobj_t *mo = (mobj_t *)th;
    if (!(mo->flags & MF_COUNTKILL) || mo == players[consoleplayer].mo || rng->Next(8))
      continue;
    mo->momx = (rng->Next(17) - 8) * FRACUNIT;
    mo->momy = (rng->Next(17) - 8) * FRACUNIT;
  }
}

void StartMap(int map)
{
  ResetGameState();
  LoadLevelWads({BenchWadPath()});
  default_compatibility_level = best_compatibility;
  G_ReloadDefaults();
  rngseed = 1993;
  playeringame[0] = vtrue;
  G_InitNew(sk_hard, 1, map);
}

// Tags of the sectors the bench gives movers of their own.
enum { kPerpetualTag = 900, kCrusherTag = 901 };

// Perpetual platforms, crushers and the four light effects on every fifth
// sector each, where no door or lift is.
void StartMovers(void)
{
  for (int i = 0; i < numsectors; i++) {
    sector_t *sec = &sectors[i];
    if (sec->tag || sec->ceilingheight == sec->floorheight)
      continue;
    switch (i % 10) {
    case 1: sec->tag = kPerpetualTag; break;
    case 3: sec->tag = kCrusherTag; break;
    case 5: P_SpawnGlowingLight(sec); break;
    case 6: P_SpawnLightFlash(sec); break;
    case 7: P_SpawnStrobeFlash(sec, FASTDARK, 0); break;
    case 8: P_SpawnFireFlicker(sec); break;
    }
  }
  P_InitTagLists();
  line_t line = {};
  line.frontsector = &sectors[0];
  P_MapStart();
  line.tag = kPerpetualTag;
  EV_DoPlat(&line, perpetualRaise, 0);
  line.tag = kCrusherTag;
  EV_DoCeiling(&line, crushAndRaise);
  P_MapEnd();
  for (int c = 0; c < NUMCARDS; c++)
    players[consoleplayer].cards[c] = vtrue;
}

// Opens every resting door and sends every resting lift down.
void RestartDoorsAndLifts(void)
{
  P_MapStart();
  for (int i = 0; i < numlines; i++) {
    line_t *line = &lines[i];
    if ((line->special == 1 || line->special == 26) && line->backsector &&
        !line->backsector->ceilingdata)
      EV_VerticalDoor(line, players[consoleplayer].mo);
    else if (line->special == 88)
      EV_DoPlat(line, downWaitUpStay, 0);
  }
  P_MapEnd();
}

void RunTics(benchmark::State &state, Lcg *rng, bool movers = false)
{
  int tic = 0;
  for (auto _ : state) {
    if (movers && !(tic & 63))
      RestartDoorsAndLifts();
    if (!(tic & 3))
      Shove(rng);
    ticcmd_t cmd = {};
    cmd.forwardmove = 50;
    cmd.angleturn = (tic / 35) & 1 ? 320 : -160;
    players[consoleplayer].cmd = cmd;
    N_RunTic();
    tic++;
  }
  state.counters["tics/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

void BM_SimulationTics(benchmark::State &state)
{
  StartMap(2);
  Lcg rng = {12345};
  int crowd = AddCrowd((int)state.range(0), &rng);
  StartMovers();
  RunTics(state, &rng, true);
  state.counters["crowd"] = crowd;
}

// The benchmark map as it is drawn: its own things only.
void BM_BenchMapTics(benchmark::State &state)
{
  StartMap(BW_MAPNUM);
  Lcg rng = {12345};
  int things = 0;
  for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all]; th = th->next)
    things += th->function == P_MobjThinker;
  RunTics(state, &rng);
  state.counters["things"] = things;
}

int Alive(void)
{
  int alive = 0;
  for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all]; th = th->next)
    if (th->function == P_MobjThinker && (((mobj_t *)th)->flags & MF_COUNTKILL) &&
        ((mobj_t *)th)->health > 0)
      alive++;
  return alive;
}

// The player turning on the spot and shooting into the crowd: chaingun,
// shotguns, rockets and plasma in turn, ammunition topped up every tic, fire
// let go for two tics in 32 (the rocket launcher wants a fresh press). The
// crowd stands within 1024 units of the player; the fallen are replaced every
// 350 tics, so that it keeps its size.
void BM_ShootingIntoTheCrowd(benchmark::State &state)
{
  static const weapontype_t cycle[] = {wp_chaingun, wp_shotgun, wp_missile, wp_plasma,
                                       wp_supershotgun};
  StartMap(2);
  Lcg rng = {12345};
  int want = (int)state.range(0);
  int crowd = AddCrowd(want, &rng, 1024);
  player_t *p = &players[consoleplayer];
  p->cheats |= CF_GODMODE;  // splash from close range must not end the run
  for (weapontype_t w : cycle)
    p->weaponowned[w] = vtrue;

  int tic = 0, kills = 0;
  for (auto _ : state) {
    if (!(tic & 3))
      Shove(&rng);
    for (int a = 0; a < NUMAMMO; a++)
      p->ammo[a] = p->maxammo[a];
    ticcmd_t cmd = {};
    cmd.angleturn = 160;
    if (tic % 32 < 30)
      cmd.buttons = BT_ATTACK;
    if (tic % 350 == 0)
      cmd.buttons |= BT_CHANGE | cycle[(tic / 350) % 5] << BT_WEAPONSHIFT;
    p->cmd = cmd;
    N_RunTic();
    if (tic % 350 == 349) {
      int alive = Alive();
      kills += crowd - alive;
      crowd = alive + AddCrowd(want - alive, &rng, 1024);
    }
    tic++;
  }
  state.counters["tics/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["crowd"] = want;
  state.counters["kills"] = kills;
}

BENCHMARK(BM_SimulationTics)->Arg(0)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShootingIntoTheCrowd)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BenchMapTics)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
