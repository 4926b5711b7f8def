// Simulation speed: game tics per second on a busy sample map, headless
// (nothing is drawn, as with "-nodraw"); and the size and speed of the
// savegame stream on such maps, which a delta server writes every tic.
//
// The maps are MAP02 of the sample data with its own things and a crowd of
// extra monsters, and the level-scale benchmark map (tools/benchmap.h) with
// its hundreds of things and such a crowd. The crowd thinks for itself: monsters of several
// kinds, a quarter of them friends of the player above level 10, hunt the
// player (who cannot die) and each other, at level 17 and at level 9; the
// fallen are replaced every 350 tics (at spots inside the map), so that it
// keeps its size. The player
// runs a scripted round, or stands and shoots into the crowd. On the busy map
// the sectors move too: its doors and lifts are set off again whenever they
// rest, and a share of its other sectors carry perpetual platforms, crushers
// and light effects.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <set>
#include <vector>

#include "benchmap.h"
#include "d_items.h"
#include "d_loop.h"
#include "d_player.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_level.h"
#include "g_save.h"
#include "g_state.h"
#include "game_support.h"
#include "level_support.h"
#include "m_pbuf.h"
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
#include "r_main.h"

namespace {

struct Lcg {
  uint32_t s;
  int Next(int n)
  {
    s = s * 1664525u + 1013904223u;
    return (int)((s >> 8) % (uint32_t)n);
  }
};

// The kinds of the crowd, in turn.
const mobjtype_t kCrowd[] = {MT_TROOP,  MT_POSSESSED, MT_SHOTGUY, MT_SERGEANT, MT_HEAD,
                             MT_CHAINGUY, MT_UNDEAD,  MT_KNIGHT,  MT_SKULL,    MT_BABY};

// Whether the spot lies in the map. The void beyond its outer walls is in
// some subsector too, behind one of that subsector's segs: a monster put
// there sees the whole crowd through no wall and fires missiles that fly on
// for ever, which at the levels where monsters fight each other swamped the
// run with missiles, puffs and smoke.
bool InsideMap(fixed_t x, fixed_t y)
{
  const subsector_t *ss = R_PointInSubsector(x, y);
  for (int i = 0; i < ss->numlines; i++)
    if (R_PointOnSegSide(x, y, &segs[ss->firstline + i]))
      return false;
  return true;
}

// Adds up to `want` monsters at free spots of the level, or of the level
// within `near` units of the player when it is not 0; above level 10 every
// fourth is a friend of the player. Their identifiers go to `ids`.
int AddCrowd(int want, Lcg *rng, int near, std::set<uint32_t> *ids)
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
    mobjtype_t kind = kCrowd[rng->Next(sizeof(kCrowd) / sizeof(kCrowd[0]))];
    if (!InsideMap(x, y))
      continue;
    mobj_t *mo = P_SpawnMobj(x, y, ONFLOORZ, kind);
    if (!P_CheckPosition(mo, x, y) || tmceilingz - tmfloorz < mo->height || tmfloorz != mo->z) {
      P_RemoveMobj(mo);
      continue;
    }
    mo->angle = (angle_t)rng->Next(8) * ANG45;
    if (compatibility_level > parnix_1_compatibility && rng->Next(4) == 0) {
      if (mo->flags & MF_COUNTKILL)
        totallive--;
      mo->flags |= MF_FRIEND;
      P_UpdateThinker(&mo->thinker);
    }
    ids->insert(mo->id);
    added++;
  }
  P_MapEnd();
  return added;
}

// The crowd at its size: the fallen and what they dropped are cleared away
// and the fallen replaced, so that neither the crowd nor its leavings grow
// with the run's length (at the levels where friends fight, a long run left
// over a thousand dropped weapons and clips, each a thing every move and
// every tic went through).
struct Crowd {
  int want, near;
  int size = 0, fallen = 0;
  std::set<uint32_t> ids;

  void Fill(Lcg *rng)
  {
    std::vector<mobj_t *> cleared;
    std::set<uint32_t> seen;
    for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all]; th = th->next) {
      mobj_t *mo = (mobj_t *)th;
      if (th->function != P_MobjThinker)
        continue;
      if (mo->flags & MF_DROPPED) {
        cleared.push_back(mo);
        continue;
      }
      if (!ids.count(mo->id))
        continue;
      seen.insert(mo->id);
      if (mo->health <= 0)
        cleared.push_back(mo);
    }
    P_MapStart();
    for (mobj_t *mo : cleared) {
      seen.erase(mo->id);
      P_RemoveMobj(mo);
    }
    P_MapEnd();
    fallen += (int)(ids.size() - seen.size());
    ids = seen;
    AddCrowd(want - (int)ids.size(), rng, near, &ids);
    size = (int)ids.size();
  }
};

void StartMap(int map, int level = best_compatibility)
{
  ResetGameState();
  LoadLevelWads({BenchWadPath()});
  default_compatibility_level = level;
  G_ReloadDefaults();
  rngseed = 1993;
  playeringame[0] = vtrue;
  G_InitNew(sk_hard, 1, map);
  // The run must not end: the player fights on whatever hits it.
  players[consoleplayer].cheats |= CF_GODMODE;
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

// One tic of the player's scripted round.
void RoundTic(int tic, Lcg *rng, Crowd *crowd, bool movers)
{
  if (movers && !(tic & 63))
    RestartDoorsAndLifts();
  if (crowd && tic % 350 == 349)
    crowd->Fill(rng);
  ticcmd_t cmd = {};
  cmd.forwardmove = 50;
  cmd.angleturn = (tic / 35) & 1 ? 320 : -160;
  players[consoleplayer].cmd = cmd;
  N_RunTic();
}

void RunTics(benchmark::State &state, Lcg *rng, Crowd *crowd, bool movers = false)
{
  int tic = 0;
  for (auto _ : state)
    RoundTic(tic++, rng, crowd, movers);
  state.counters["tics/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}

// Arguments: the crowd's size, the compatibility level.
void BM_SimulationTics(benchmark::State &state)
{
  StartMap(2, (int)state.range(1));
  Lcg rng = {12345};
  Crowd crowd = {(int)state.range(0), 0, 0, 0, {}};
  crowd.Fill(&rng);
  StartMovers();
  RunTics(state, &rng, &crowd, true);
  state.counters["crowd"] = crowd.size;
  state.counters["fallen"] = crowd.fallen;
}

// The level-scale benchmark map with its own things and a crowd of extra
// monsters. Arguments: the crowd's size, the compatibility level.
void BM_BenchMapTics(benchmark::State &state)
{
  StartMap(BW_MAPNUM, (int)state.range(1));
  Lcg rng = {12345};
  int things = 0;
  for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all]; th = th->next)
    things += th->function == P_MobjThinker;
  Crowd crowd = {(int)state.range(0), 0, 0, 0, {}};
  crowd.Fill(&rng);
  RunTics(state, &rng, &crowd);
  state.counters["things"] = things;
  state.counters["crowd"] = crowd.size;
  state.counters["fallen"] = crowd.fallen;
}

// The player turning on the spot and shooting into the crowd: chaingun,
// shotguns, rockets and plasma in turn, ammunition topped up every tic, fire
// let go for two tics in 32 (the rocket launcher wants a fresh press). The
// crowd stands within 1024 units of the player.
void BM_ShootingIntoTheCrowd(benchmark::State &state)
{
  static const weapontype_t cycle[] = {wp_chaingun, wp_shotgun, wp_missile, wp_plasma,
                                       wp_supershotgun};
  StartMap(2);
  Lcg rng = {12345};
  Crowd crowd = {(int)state.range(0), 1024, 0, 0, {}};
  crowd.Fill(&rng);
  player_t *p = &players[consoleplayer];
  for (weapontype_t w : cycle)
    p->weaponowned[w] = vtrue;

  int tic = 0;
  for (auto _ : state) {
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
    if (tic % 350 == 349)
      crowd.Fill(&rng);
    tic++;
  }
  state.counters["tics/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  state.counters["crowd"] = crowd.want;
  state.counters["fallen"] = crowd.fallen;
}

// The savegame stream of a busy map a while into the round: written (as a
// delta server does every tic), read over the running level (a client's
// snapshot) and read with the level set up afresh (a savegame's load).
// Arguments: 0 the busy sample map, 1 the benchmark map (both with a crowd
// of 400); 0 write, 1 read over the level, 2 read afresh.
void BM_SaveGameStream(benchmark::State &state)
{
  const bool benchmap = state.range(0) != 0;
  const int mode = (int)state.range(1);
  StartMap(benchmap ? BW_MAPNUM : 2);
  Lcg rng = {12345};
  Crowd crowd = {400, 0, 0, 0, {}};
  crowd.Fill(&rng);
  if (!benchmap)
    StartMovers();
  for (int tic = 0; tic < 350; tic++)
    RoundTic(tic, &rng, &crowd, !benchmap);
  int things = 0;
  for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all]; th = th->next)
    things++;

  pbuf_t stream;
  M_PBufInit(&stream);
  G_WriteSaveData(&stream);
  const std::vector<byte> bytes(M_PBufGetData(&stream), M_PBufGetData(&stream) + M_PBufGetSize(&stream));
  for (auto _ : state) {
    if (mode == 0) {
      M_PBufClear(&stream);
      G_WriteSaveData(&stream);
    } else {
      M_PBufSetData(&stream, bytes.data(), bytes.size());
      M_PBufSeek(&stream, 0);
      if (!G_ReadSaveData(&stream, vtrue, mode == 2)) {
        state.SkipWithError("the stream was refused");
        break;
      }
    }
  }
  M_PBufFree(&stream);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes.size());
  state.counters["bytes"] = (double)bytes.size();
  state.counters["thinkers"] = things;
}

BENCHMARK(BM_SimulationTics)
    ->ArgsProduct({{0, 100, 400}, {best_compatibility, zell_202_compatibility}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShootingIntoTheCrowd)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BenchMapTics)
    ->ArgsProduct({{0, 100, 400}, {best_compatibility, zell_202_compatibility}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveGameStream)->ArgsProduct({{0, 1}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
