// Savegames and the world archive, on generated maps and in the fight:
//   - save, load and save give the same bytes every 35 tics, on a map with
//     every special kind (moving and in stasis), monsters in every state,
//     missiles, puffs, blood, corpses, sound targets, marks and the boss
//     spawner, at levels 2, 9, 11 and 17, and in the fight command's duels;
//   - a game loaded and played on runs as the uninterrupted one, object by
//     object, at level 17 with demo insurance; where the random numbers are
//     shared, a demo recorded across a save and a load plays back the same;
//   - the stream's header, the version rows and the signature; the slot files
//     and their messages (a failed save's reason, slots that are no file to
//     read, command-line slots outside 0 to 7); the network road, which
//     refuses instead of asking or stopping; bad streams of every kind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "am_map.h"
#include "d_files.h"
#include "d_loop.h"
#include "d_player.h"
#include "demo_support.h"
#include "fight_support.h"
#include "g_compat.h"
#include "g_demo.h"
#include "g_game.h"
#include "g_level.h"
#include "g_save.h"
#include "g_state.h"
#include "level_support.h"
#include "run_until.h"
#include "special_files.h"
#include "m_menu.h"
#include "m_pbuf.h"
#include "m_random.h"
#include "p_ceilng.h"
#include "p_checksum.h"
#include "p_doors.h"
#include "p_enemy.h"
#include "p_floor.h"
#include "p_ident.h"
#include "p_inter.h"
#include "p_lights.h"
#include "p_map.h"
#include "p_plats.h"
#include "p_saveg.h"
#include "p_scroll.h"
#include "p_setup.h"
#include "p_spec.h"
#include "p_maputl.h"
#include "p_tick.h"
#include "r_patch.h"
#include "sim_support.h"
#include "test_support.h"
#include "z_zone.h"
#include "zpk.h"

namespace {

// ---------------------------------------------------------------------------
// Streams in memory

std::vector<uint8_t> Save(void)
{
  pbuf_t pb;
  M_PBufInit(&pb);
  G_WriteSaveData(&pb);
  std::vector<uint8_t> bytes(M_PBufGetData(&pb), M_PBufGetData(&pb) + M_PBufGetSize(&pb));
  M_PBufFree(&pb);
  return bytes;
}

bool Load(const std::vector<uint8_t> &bytes, bool bail = false, bool init_new = true)
{
  pbuf_t pb;
  M_PBufInit(&pb);
  M_PBufSetData(&pb, bytes.data(), bytes.size());
  M_PBufSeek(&pb, 0);
  bool ok = G_ReadSaveData(&pb, bail, init_new);
  M_PBufFree(&pb);
  return ok;
}

// An object line of the world dump without what a compact record does not
// keep: for puffs and plasma their reaction time and last look, which only
// monsters use; blood also loses its speed, so only its state is left.
std::string CompactLine(const std::string &line)
{
  int id, type;
  if (sscanf(line.c_str(), "mobj %d type %d", &id, &type) != 2 || !actor_type_frequently_spawns((mobjtype_t)type))
    return line;
  size_t cut = line.find(type == MT_BLOOD ? " pos " : " reaction ");
  return line.substr(0, cut);
}

// The world with its objects and movers sorted: a load puts the objects
// first and the specials after them, so only the ring's order differs.
std::string SortedDump(void)
{
  std::vector<std::string> lines = SplitLines(SimDump());
  for (std::string &l : lines) {
    l = CompactLine(l);
    // Only a search of sound started in the same tic reads what it left.
    // A scrolled flat's offsets are not in the format either: they only
    // place the picture, and start again from 0 after a load.
    if (l.compare(0, 7, "sector ") == 0) {
      l = l.substr(0, l.find(" traversed "));
      size_t from = l.find(" floorofs "), to = l.find(" soundtarget ");
      if (from != std::string::npos && to != std::string::npos)
        l.erase(from, to - from);
    }
    // A sprite that is off keeps no timing or place in a savegame: both are
    // set again when it comes on.
    if (l.find("  psprite ") == 0 && l.find(" state -1 ") != std::string::npos)
      l = l.substr(0, l.find(" tics "));
  }
  std::vector<std::string> sorted, rest;
  static const char *const kinds[] = {"mobj ", "door ", "ceiling ", "plat ", "floor ", "elevator ", "light "};
  for (const std::string &l : lines) {
    bool ring = false;
    for (const char *k : kinds)
      ring |= l.compare(0, strlen(k), k) == 0;
    (ring ? sorted : rest).push_back(l);
  }
  std::sort(sorted.begin(), sorted.end());
  std::string out;
  for (const std::string &l : sorted)
    out += l + "\n";
  for (const std::string &l : rest)
    out += l + "\n";
  return out;
}

// ---------------------------------------------------------------------------
// The map of everything

// A hall with a row of small sectors along its north wall, each with a
// mover or a light of its own: a manual door (D, its edges special 1), a
// door closing by itself (tag 10), crushers moving (tag 2) and stopped
// (tag 3), perpetual platforms moving (tag 4) and stopped (tag 5), a rising
// floor (tag 6), two steps of stairs (tag 7), an elevator (tag 8), a
// toggling platform (tag 9) and four lit sectors (tags 11 to 14). Monsters
// of several kinds stand in the hall, one in each crusher; in the east a
// boss brain's spitter looks over the hall with two spots, and a wall hides
// the brain. A yard (tag 20) has friction, wind and a scrolling, carrying
// floor and ceiling, a monster on it; the next one (tag 21) a point pusher
// with its thing, out of the wind's and the carry's reach; a stretch of the
// west wall scrolls.
const char *const kEverything =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1 light=160\n"
    "sector ceil=256\n"
    "  rect 0,0 1600,768\n"
    "  holerect 100,600 164,664\n"
    "  holerect 200,600 264,664\n"
    "  holerect 300,600 364,664\n"
    "  holerect 400,600 464,664\n"
    "  holerect 500,600 564,664\n"
    "  holerect 600,600 664,664\n"
    "  holerect 700,600 764,664\n"
    "  holerect 800,600 928,664\n"
    "  holerect 1000,600 1064,664\n"
    "  holerect 1100,600 1164,664\n"
    "  holerect 100,40 164,104\n"
    "  holerect 200,40 264,104\n"
    "  holerect 300,40 364,104\n"
    "  holerect 400,40 464,104\n"
    "  holerect 1400,300 1416,500\n"
    "  holerect 1200,250 1330,430\n"
    "  holerect 1200,450 1330,560\n"
    "sector ceil=0 wall=DOORTRAK outerupper=DOOR1 edgespecial=1 tag=1\n"
    "  rect 100,600 164,664\n"
    "sector ceil=128 tag=10\n"
    "  rect 200,600 264,664\n"
    "sector ceil=128 tag=2\n"
    "  rect 300,600 364,664\n"
    "sector ceil=128 tag=3\n"
    "  rect 400,600 464,664\n"
    "sector floor=64 tag=4\n"
    "  rect 500,600 564,664\n"
    "sector floor=64 tag=5\n"
    "  rect 600,600 664,664\n"
    "sector tag=6\n"
    "  rect 700,600 764,664\n"
    "sector floorflat=FLOOR3 tag=7\n"
    "  rect 800,600 864,664\n"
    "sector floorflat=FLOOR3\n"
    "  rect 864,600 928,664\n"
    "sector floor=-32 ceil=200 tag=8\n"
    "  rect 1000,600 1064,664\n"
    "sector floor=32 ceil=224 tag=9\n"
    "  rect 1100,600 1164,664\n"
    "sector light=200 tag=11\n"
    "  rect 100,40 164,104\n"
    "sector light=200 tag=12\n"
    "  rect 200,40 264,104\n"
    "sector light=200 tag=13\n"
    "  rect 300,40 364,104\n"
    "sector light=200 tag=14\n"
    "  rect 400,40 464,104\n"
    "sector special=768 tag=20\n"
    "  rect 1200,250 1330,430\n"
    "line 0,100 0,300 special=48\n"
    "line 100,500 300,500 special=223 tag=20\n"
    "line 100,520 228,520 special=224 tag=20\n"
    "sector special=512 tag=21\n"
    "  rect 1200,450 1330,560\n"
    "line 100,540 228,540 special=226 tag=21\n"
    "line 100,560 356,560 special=253 tag=20\n"
    "line 100,580 228,580 special=250 tag=20\n"
    "thing 5001 1265,500\n"
    "thing 3004 1290,400 angle=180\n"
    "thing 1 300,300 angle=0\n"
    "thing 3004 700,200 angle=180\n"
    "thing 9 800,400 angle=180\n"
    "thing 3001 900,250 angle=180\n"
    "thing 3002 600,450 angle=180\n"
    "thing 3006 1000,350 angle=180\n"
    "thing 68 1200,200 angle=180\n"
    "thing 3004 332,632 angle=270\n"
    "thing 3001 432,632 angle=270\n"
    "thing 3004 1300,700 angle=180 flags=ambush\n"
    "thing 89 1500,400 angle=180\n"
    "thing 87 1100,100\n"
    "thing 87 1300,100\n"
    "thing 88 1550,700\n";

sector_t *Tagged(int tag)
{
  return SimTaggedSector(tag);
}

// A line with the tag: the tagged movers read only that and their sector.
void Trigger(int tag, const std::function<void(line_t *)> &action)
{
  line_t line = {};
  line.tag = (short)tag;
  line.frontsector = &sectors[0];
  P_MapStart();
  action(&line);
  P_MapEnd();
}

// The manual door's line facing the hall.
line_t *DoorLine(void)
{
  for (int i = 0; i < numlines; i++)
    if (lines[i].special == 1 && lines[i].backsector == Tagged(1) && lines[i].v1->y == Units(600))
      return &lines[i];
  return nullptr;
}

void AddMarks(int n)
{
  markpointnum = 0;
  if (markpointnum_max < n) {
    markpoints = (markpoint_t *)Z_Realloc(markpoints, sizeof(markpoint_t) * (size_t)n, PU_STATIC, NULL);
    markpointnum_max = n;
  }
  for (int i = 0; i < n; i++) {
    markpoints[i].x = (100 + 50 * i) << FRACBITS >> 4;
    markpoints[i].y = (200 + 10 * i) << FRACBITS >> 4;
    AM_setMarkParams(i);
    markpointnum = i + 1;
  }
}

// Sets everything off on the map of everything: the movers, the lights, the
// marks, a queued corpse; the player in god mode holds the plasma gun.
void StartEverything(int level, int insurance = -1)
{
  SimStart(kEverything, level);
  R_InitPatches();  // the marks measure their digits
  if (insurance >= 0)
    demo_insurance = insurance;
  SimPlayer()->cheats |= CF_GODMODE;
  SimReadyWeapon(wp_chaingun);
  P_MapStart();
  EV_VerticalDoor(DoorLine(), SimBody());
  P_MapEnd();
  P_SpawnDoorCloseIn30(Tagged(10));
  Trigger(2, [](line_t *l) { EV_DoCeiling(l, crushAndRaise); });
  Trigger(3, [](line_t *l) { EV_DoCeiling(l, fastCrushAndRaise); });
  Trigger(4, [](line_t *l) { EV_DoPlat(l, perpetualRaise, 0); });
  Trigger(5, [](line_t *l) { EV_DoPlat(l, perpetualRaise, 0); });
  Trigger(6, [](line_t *l) { EV_DoFloor(l, raiseFloor); });
  Trigger(7, [](line_t *l) { EV_BuildStairs(l, build8); });
  Trigger(8, [](line_t *l) { EV_DoElevator(l, elevateUp); });
  Trigger(9, [](line_t *l) { EV_DoPlat(l, toggleUpDn, 0); });
  P_SpawnFireFlicker(Tagged(11));
  P_SpawnLightFlash(Tagged(12));
  P_SpawnStrobeFlash(Tagged(13), FASTDARK, 0);
  P_SpawnGlowingLight(Tagged(14));
  AddMarks(5);
  // A player's body left behind, as a respawn in a net game leaves it.
  mobj_t *corpse = SimSpawn(MT_PLAYER, 200, 300);
  P_DamageMobj(corpse, NULL, NULL, 1000);
  if (corpse_queue)
    corpse_queue->push_back(corpse);
}

// The player's command of tic t: turning to and fro, firing in bursts,
// walking a little. Between tics the caller stops the crusher and the
// platform of tags 3 and 5 and changes the weapon.
ticcmd_t EverythingCmd(int t)
{
  int turn = (t / 40) % 2 ? 300 : -300;
  int buttons = (t / 25) % 3 != 2 ? BT_ATTACK : 0;
  int forward = (t / 70) % 2 ? 10 : -10;
  return SimCmd(forward, 0, turn, buttons);
}

void StopInStasis(int t)
{
  // Bullets first, for puffs; then plasma.
  if (t == 350)
    SimReadyWeapon(wp_plasma);
  if (t == 20)
    Trigger(3, [](line_t *l) { EV_CeilingCrushStop(l); });
  if (t == 30)
    Trigger(5, [](line_t *l) { EV_StopPlat(l); });
}

// What the map holds now, as counts of what the issue asks to be covered.
struct Contents {
  int missiles = 0, puffs = 0, blood = 0, corpses = 0, plasma = 0, soundtargets = 0, paused = 0;
  int scrollers = 0, pushers = 0;
};

Contents Count(void)
{
  Contents c;
  for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all]; th = th->next) {
    if (th->function == P_MobjThinker) {
      mobj_t *mo = (mobj_t *)th;
      c.missiles += (mo->flags & MF_MISSILE) != 0;
      c.puffs += mo->type == MT_PUFF;
      c.blood += mo->type == MT_BLOOD;
      c.plasma += mo->type == MT_PLASMA || mo->type == MT_ARACHPLAZ;
      c.corpses += (mo->flags & MF_CORPSE) != 0;
    } else if (!th->function) {
      c.paused++;
    } else {
      c.scrollers += th->function == (think_t)T_Scroll;
      c.pushers += th->function == (think_t)T_Pusher;
    }
  }
  for (int i = 0; i < numsectors; i++)
    c.soundtargets += sectors[i].soundtarget != nullptr;
  return c;
}

// ---------------------------------------------------------------------------
// Save, load and save again

class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, SaveLoadAndSaveGiveTheSameBytesEvery35Tics)
{
  const int level = GetParam();
  StartEverything(level);
  Contents seen;
  for (int t = 0; t < 700; t++) {
    StopInStasis(t);
    SimTic(EverythingCmd(t));
    Contents c = Count();
    seen.missiles += c.missiles;
    seen.puffs += c.puffs;
    seen.blood += c.blood;
    seen.plasma += c.plasma;
    seen.corpses += c.corpses;
    seen.soundtargets += c.soundtargets;
    seen.paused += c.paused;
    seen.scrollers += c.scrollers;
    seen.pushers += c.pushers;
    if (t % 35 != 34)
      continue;
    std::vector<uint8_t> first = Save();
    ASSERT_TRUE(Load(first)) << "tic " << t;
    std::vector<uint8_t> again = Save();
    ASSERT_EQ(first.size(), again.size()) << "tic " << t;
    ASSERT_TRUE(first == again) << "tic " << t;
  }
  // The run met what it is meant to cover.
  EXPECT_GT(seen.missiles, 0);
  EXPECT_GT(seen.puffs, 0);
  EXPECT_GT(seen.blood, 0);
  EXPECT_GT(seen.plasma, 0);
  EXPECT_GT(seen.corpses, 0);
  EXPECT_GT(seen.soundtargets, 0);
  EXPECT_GT(seen.paused, 0);
  // The yard's effects come with the extended specials of level 9 on.
  if (level >= 9) {
    EXPECT_GT(seen.scrollers, 0);
    EXPECT_GT(seen.pushers, 0);
  }
  EXPECT_EQ(markpointnum, 5);
}

INSTANTIATE_TEST_SUITE_P(Levels, EveryLevel, ::testing::Values(2, 9, 11, 17));

// Every duel of the fight command, and the boss brain's room: every 35 tics
// the game is saved, loaded and saved again, and the fight goes on from the
// loaded game.
TEST(SaveFight, SaveLoadAndSaveGiveTheSameBytesEvery35TicsOfTheDuels)
{
  fight_options_t options;
  fight_brain_t brain;
  options.brain = &brain;
  int checked = 0, differed = 0;
  options.on_tic = [&](int tic, const std::string &) {
    if (tic % 35)
      return;
    std::vector<uint8_t> first = Save();
    if (!Load(first) || Save() != first)
      differed++;
    checked++;
  };
  std::vector<fight_duel_t> duels = Fight_Run(options);
  EXPECT_EQ(differed, 0) << "of " << checked;
  EXPECT_GT(checked, 1000);
  for (const fight_duel_t &d : duels)
    EXPECT_TRUE(d.killed) << d.weapon << " " << d.kind;
  EXPECT_GT(brain.brought, 0);
  EXPECT_TRUE(brain.ended);
}

// ---------------------------------------------------------------------------
// Playing on after a load

ticcmd_t SpecialCmd(int action, int slot)
{
  return SimCmd(0, 0, 0, BT_SPECIAL | action | slot << BTS_SAVESHIFT);
}

// Runs the map of everything for `tics` tics at level 17 with demo
// insurance, saving and loading again after each tic in `loads`; the world
// after each tic, and the checksum lines in `checksums`.
std::vector<std::string> RunEverything(int tics, const std::vector<int> &loads, const std::string &checksums)
{
  StartEverything(best_compatibility, 1);
  P_RecordChecksum(checksums.c_str());
  std::vector<std::string> dumps;
  for (int t = 0; t < tics; t++) {
    StopInStasis(t);
    SimTic(EverythingCmd(t));
    if (std::find(loads.begin(), loads.end(), t) != loads.end()) {
      EXPECT_TRUE(Load(Save())) << t;
    }
    dumps.push_back(SortedDump());
  }
  P_ChecksumFinal();
  // A new file ends the last one, which is then complete on disk.
  P_RecordChecksum("/dev/null");
  return dumps;
}

TEST(SaveContinuation, ALoadedGamePlaysOnAsTheUninterruptedOne)
{
  std::string dir = MakeTempDir();
  std::vector<std::string> plain = RunEverything(700, {}, dir + "/plain.txt");
  std::vector<std::string> loaded = RunEverything(700, {10, 50, 123, 300, 351, 500}, dir + "/loaded.txt");
  ASSERT_EQ(plain.size(), loaded.size());
  for (size_t t = 0; t < plain.size(); t++) {
    if (plain[t] == loaded[t])
      continue;
    std::vector<std::string> a = SplitLines(plain[t]), b = SplitLines(loaded[t]);
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
      i++;
    FAIL() << "tic " << t << ": " << (i < a.size() ? a[i] : "") << "\n  after loads: "
           << (i < b.size() ? b[i] : "");
  }
  std::string plain_sums = ReadFileText(dir + "/plain.txt");
  EXPECT_GT(plain_sums.size(), 700u * 8);
  EXPECT_TRUE(plain_sums == ReadFileText(dir + "/loaded.txt")) << dir;
}

// Friction is not archived but made again from its lines: a player sliding
// on ice at level 9 slides on after a load as without it.
TEST(SaveContinuation, APlayerSlidingOnIceKeepsItsMomentaAcrossALoad)
{
  const char *rink =
      "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
      "sector ceil=256\n"
      "  rect 0,0 1024,512\n"
      "line 100,100 300,100 special=223 tag=1\n"
      "sector ceil=256 special=256 tag=1\n"
      "  rect 1024,0 3000,-1024\n"
      "thing 1 64,448 angle=0\n";
  auto slide = [&](bool load) {
    SimStart(rink, zell_201_compatibility);
    mobj_t *mo = SimBody();
    P_MapStart();
    EXPECT_TRUE(P_TeleportMove(mo, Units(1100), Units(-500), vfalse));
    P_MapEnd();
    mo->z = mo->floorz;
    mo->momx = Units(10);
    SimTics(5, SimCmd(0));
    if (load) {
      EXPECT_TRUE(Load(Save()));
    }
    std::vector<std::pair<fixed_t, fixed_t>> moms;
    for (int t = 0; t < 30; t++) {
      SimTic(SimCmd(0));
      moms.push_back({SimBody()->momx, SimBody()->x});
    }
    return moms;
  };
  std::vector<std::pair<fixed_t, fixed_t>> plain = slide(false), loaded = slide(true);
  EXPECT_GT(plain.back().first, Units(5)) << "the player slides on";
  for (size_t t = 0; t < plain.size(); t++)
    ASSERT_EQ(plain[t], loaded[t]) << "tic " << t;
}

// A point pusher's thing carried out of its sector before the save: the
// game loads, plays on, and saves again the same; the pusher stays idle
// without its thing.
TEST(SaveContinuation, APushThingOutOfItsSectorStillLoads)
{
  const char *yard =
      "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
      "sector ceil=256\n"
      "  rect 0,0 1024,512\n"
      "  holerect 512,128 768,384\n"
      "line 100,100 300,100 special=226 tag=1\n"
      "sector ceil=256 special=512 tag=1\n"
      "  rect 512,128 768,384\n"
      "thing 5001 640,256\n"
      "thing 1 64,448 angle=0\n";
  SimStart(yard, 17);
  mobj_t *push = nullptr;
  for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all]; th = th->next)
    if (th->function == P_MobjThinker && ((mobj_t *)th)->type == MT_PUSH)
      push = (mobj_t *)th;
  ASSERT_NE(push, nullptr);
  P_UnsetThingPosition(push);
  push->x = Units(900);
  push->y = Units(450);
  P_SetThingPosition(push);
  SimTics(3, SimCmd(0));
  std::vector<uint8_t> saved = Save();
  ASSERT_TRUE(Load(saved));
  SimTics(35, SimCmd(25));
  EXPECT_TRUE(Load(saved));
  EXPECT_EQ(Save(), saved);
}

// Where the objects and the specials draw from one random sequence, a load
// changes what comes next; a demo recorded across a save and a load holds
// the save and the load, and its playback makes them again, tic for tic.
class DemoLevel : public ::testing::TestWithParam<int> {};

TEST_P(DemoLevel, ADemoRecordedAcrossASaveAndALoadPlaysBackTheSame)
{
  std::string dir = MakeTempDir();
  basesavegame = Z_Strdup(dir.c_str(), PU_STATIC, NULL);
  std::vector<ticcmd_t> cmds;
  for (int t = 0; t < 300; t++)
    cmds.push_back(t == 60 ? SpecialCmd(BTS_SAVEGAME, 2)
                   : t == 150 ? SpecialCmd(BTS_LOADGAME, 2)
                              : SimCmd((t / 30) % 2 ? 20 : -20, 0, (t / 45) % 2 ? 200 : -200, BT_ATTACK));
  std::vector<std::string> recorded = RecordDemo(dir + "/r.lmp", kEverything, GetParam(), cmds);
  ASSERT_FALSE(ReadBytes(dir + "/ostrel-savegame2.dsg").empty());

  std::vector<uint8_t> demosav;
  for (int run = 0; run < 2; run++) {
    std::string log;
    // As in a process of its own. A classic demo (level 2) carries no seed,
    // which its draws from the table never read: the recording's is taken.
    gametic = 0;
    rngseed = 1993;
    std::vector<std::string> played = PlayDemo(dir + "/r.lmp", &log);
    EXPECT_NE(log.find("G_DoSaveGame: [3] MAP01 ("), std::string::npos) << log;
    EXPECT_NE(log.find("G_DoLoadGame: [3] MAP01 ("), std::string::npos) << log;
    ASSERT_EQ(played.size(), recorded.size()) << log;
    for (size_t t = 0; t < recorded.size(); t++)
      ASSERT_EQ(played[t], recorded[t]) << "tic " << t;
    // The playback saves under the demo's own name, the same game each time.
    std::vector<uint8_t> saved = ReadBytes(dir + "/demosav2.dsg");
    ASSERT_FALSE(saved.empty());
    if (run) {
      EXPECT_TRUE(saved == demosav);
    }
    demosav = saved;
    unlink((dir + "/demosav2.dsg").c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, DemoLevel, ::testing::Values(2, 9, 17));

// ---------------------------------------------------------------------------
// Bad files

// Where each value of a stream begins; the last entry is where the stream
// ends.
std::vector<size_t> ValueStarts(const std::vector<uint8_t> &bytes)
{
  pbuf_t pb;
  M_PBufInit(&pb);
  M_PBufSetData(&pb, bytes.data(), bytes.size());
  M_PBufSeek(&pb, 0);
  std::vector<size_t> starts;
  zpk_object_t obj;
  while (!M_PBufAtEOF(&pb)) {
    starts.push_back(M_PBufGetCursor(&pb));
    if (!zpk_read_object(&pb.zpk, &obj))
      break;
    if (zpk_object_is_str(&obj))
      M_PBufSeekForward(&pb, obj.as.str_size);
    else if (zpk_object_is_bin(&obj))
      M_PBufSeekForward(&pb, obj.as.bin_size);
  }
  starts.push_back(M_PBufGetCursor(&pb));
  M_PBufFree(&pb);
  return starts;
}

std::vector<uint8_t> Written(const std::function<void(pbuf_t *)> &write)
{
  pbuf_t pb;
  M_PBufInit(&pb);
  write(&pb);
  std::vector<uint8_t> bytes(M_PBufGetData(&pb), M_PBufGetData(&pb) + M_PBufGetSize(&pb));
  M_PBufFree(&pb);
  return bytes;
}

// The stream with `count` values from the value `first` on replaced.
std::vector<uint8_t> Splice(const std::vector<uint8_t> &stream, size_t first, size_t count,
                            const std::vector<uint8_t> &with)
{
  std::vector<size_t> at = ValueStarts(stream);
  std::vector<uint8_t> out(stream.begin(), stream.begin() + (long)at[first]);
  out.insert(out.end(), with.begin(), with.end());
  out.insert(out.end(), stream.begin() + (long)at[first + count], stream.end());
  return out;
}

// The values of the header by their place in the stream.
enum { kDescription = 0, kVersion = 1, kSignature = 2, kOptionCount = 46 };

std::vector<uint8_t> WithVersion(const std::vector<uint8_t> &stream, const char *text)
{
  char version[VERSIONSIZE] = {};
  snprintf(version, sizeof(version), "%s", text);
  return Splice(stream, kVersion, 1, Written([&](pbuf_t *pb) { M_PBufWriteBytes(pb, version, VERSIONSIZE); }));
}

// The options block of a level-17 stream cut to `n` bytes, or grown by
// zeroes.
std::vector<uint8_t> WithOptions(const std::vector<uint8_t> &stream, int n)
{
  const int saved = 64;
  std::vector<size_t> at = ValueStarts(stream);
  std::vector<uint8_t> block = Written([&](pbuf_t *pb) { M_PBufWriteArray(pb, (uint32_t)n); });
  block.insert(block.end(), stream.begin() + (long)at[kOptionCount + 1],
               stream.begin() + (long)at[kOptionCount + 1 + (size_t)std::min(n, saved)]);
  for (int i = saved; i < n; i++)
    block.push_back(0);  // a positive fixed integer
  return Splice(stream, kOptionCount, 1 + saved, block);
}

std::vector<std::string> Messages(void)
{
  std::vector<std::string> out;
  if (players[consoleplayer].messages)
    for (const player_message_t *m : *players[consoleplayer].messages) {
      std::string s = m->content;
      if (!s.empty() && s.back() == '\n')
        s.pop_back();
      out.push_back(s);
    }
  return out;
}

// How a bad file ends on the file road.
enum Outcome { kLoads, kRefused, kPrompt, kFatal };

struct BadFile {
  const char *what;
  std::function<std::vector<uint8_t>(const std::vector<uint8_t> &)> make;
  Outcome outcome;
  const char *text;  // the message, the prompt's question or the fatal error
};

// The map of everything a while into its run at level 17, saved into slot
// 4 of a folder of its own; returns the stream.
std::vector<uint8_t> StartSaved(const std::string &dir)
{
  StartEverything(best_compatibility, 1);
  for (int t = 0; t < 120; t++) {
    StopInStasis(t);
    SimTic(EverythingCmd(t));
  }
  basesavegame = Z_Strdup(dir.c_str(), PU_STATIC, NULL);
  return Save();
}

std::string SlotPath(const std::string &dir, int slot)
{
  return dir + "/ostrel-savegame" + std::to_string(slot) + ".dsg";
}

class SaveFileDeathTest : public ::testing::Test {};

TEST_F(SaveFileDeathTest, BadFilesGiveTheirMessageOrPromptAndARefusedOneLeavesTheGameAsItWas)
{
  std::string dir = MakeTempDir();
  const std::vector<uint8_t> good = StartSaved(dir);
  // A load puts the specials after the objects: the world as every load of
  // this file leaves it.
  ASSERT_TRUE(Load(good));
  const std::string before = SimDump();
  const BadFile cases[] = {
      {"empty", [](const std::vector<uint8_t> &) { return std::vector<uint8_t>(); }, kRefused, "read file "},
      {"cut before the end byte", [](const std::vector<uint8_t> &s) { return std::vector<uint8_t>(s.begin(), s.end() - 2); },
       kRefused, "read file "},
      {"cut in the world", [](const std::vector<uint8_t> &s) { return std::vector<uint8_t>(s.begin(), s.begin() + (long)s.size() / 2); },
       kRefused, "read file "},
      {"end byte 231",
       [](const std::vector<uint8_t> &s) {
         return Splice(s, ValueStarts(s).size() - 2, 1, Written([](pbuf_t *pb) { M_PBufWriteUChar(pb, 231); }));
       },
       kRefused, "read file "},
      {"a byte after the end", [](const std::vector<uint8_t> &s) { std::vector<uint8_t> b = s; b.push_back(0); return b; },
       kRefused, "read file "},
      {"unknown version", [](const std::vector<uint8_t> &s) { return WithVersion(s, "Turvel 999"); }, kPrompt,
       "Unrecognized savegame version!\nAre you sure? (y/n) "},
      {"wrong signature",
       [](const std::vector<uint8_t> &s) {
         return Splice(s, kSignature, 1, Written([](pbuf_t *pb) { M_PBufWriteLong(pb, (int64_t)G_Signature() + 1); }));
       },
       kPrompt, "Incompatible Savegame!!!\n\nAre you sure?"},
      {"a 23-byte description",
       [](const std::vector<uint8_t> &s) {
         return Splice(s, kDescription, 1, Written([](pbuf_t *pb) { M_PBufWriteBytes(pb, "twenty-three bytes long", 23); }));
       },
       kFatal, "G_ReadSaveData: save string size mismatch \\(23 != 24\\)"},
      {"65 options at level 17", [](const std::vector<uint8_t> &s) { return WithOptions(s, 65); }, kFatal,
       "G_ReadSaveData: too many options \\(65 > 64\\)"},
      {"version of level 3", [](const std::vector<uint8_t> &s) { return WithVersion(s, "Turvel 103"); }, kLoads, ""},
      {"14 options at level 17", [](const std::vector<uint8_t> &s) { return WithOptions(s, 14); }, kLoads, ""},
  };
  for (const BadFile &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes = c.make(good);
    WriteBytes(SlotPath(dir, 4), bytes);
    savegameslot = 4;
    command_loadgame = vfalse;
    forced_loadgame = vfalse;
    if (c.outcome == kFatal) {
      EXPECT_EXIT(
          {
            StdoutToStderr();
            G_DoLoadGame();
          },
          testing::ExitedWithCode(255), c.text);
    } else {
      P_ClearMessages(consoleplayer);
      G_DoLoadGame();
      std::vector<std::string> said = Messages();
      if (c.outcome == kRefused) {
        ASSERT_EQ(said.size(), 1u);
        EXPECT_NE(said[0].find(c.text + SlotPath(dir, 4) + ": "), std::string::npos) << said[0];
      } else if (c.outcome == kPrompt) {
        ASSERT_TRUE(messageToPrint);
        EXPECT_STREQ(messageString, c.text);
        M_StopMessage();
      }
      if (c.outcome == kLoads) {
        EXPECT_EQ(messageToPrint, 0);
        EXPECT_TRUE(said.empty());
      } else {
        EXPECT_EQ(SimDump(), before) << "the running game was changed";
        SimTic(EverythingCmd(0));  // and it goes on
      }
      EXPECT_EQ(gameaction, ga_nothing);
    }
    // The network road refuses each of them without asking or stopping.
    if (c.outcome != kLoads) {
      EXPECT_FALSE(Load(bytes, true));
    }
    ASSERT_TRUE(Load(good));
  }

  // The answer yes to a prompt loads the file as it is.
  WriteBytes(SlotPath(dir, 4), WithVersion(good, "Turvel 999"));
  G_DoLoadGame();
  ASSERT_TRUE(messageToPrint);
  M_StopMessage();
  SimTic(EverythingCmd(0));
  G_ForcedLoadGame();
  ASSERT_EQ(gameaction, ga_loadgame);
  G_DoLoadGame();
  EXPECT_EQ(SimDump(), before);
  EXPECT_FALSE(messageToPrint);
  forced_loadgame = vfalse;
}

// Every cut of a real save is refused on both roads before anything
// changes; no flipped byte crashes the network road.
TEST(SaveFile, EveryCutIsRefusedAndNoFlippedByteCrashes)
{
  std::string dir = MakeTempDir();
  const std::vector<uint8_t> good = StartSaved(dir);
  const std::string before = SimDump();
  pbuf_t pb;
  M_PBufInit(&pb);
  for (size_t n = 0; n < good.size(); n++) {
    M_PBufSetData(&pb, good.data(), n);
    M_PBufSeek(&pb, 0);
    ASSERT_FALSE(G_SaveDataIsWhole(&pb)) << n;
  }
  M_PBufFree(&pb);
  for (size_t n : {(size_t)0, (size_t)1, good.size() / 3, good.size() - 1})
    EXPECT_FALSE(Load(std::vector<uint8_t>(good.begin(), good.begin() + (long)n), true)) << n;
  EXPECT_EQ(SimDump(), before);

  int refused = 0;
  for (size_t at = 0; at < good.size(); at += 1 + good.size() / 300) {
    std::vector<uint8_t> bad = good;
    bad[at] ^= (uint8_t)(0x5a + at);
    if (!Load(bad, true)) {
      refused++;
      ASSERT_TRUE(Load(good));
    }
  }
  EXPECT_GT(refused, 0);
}

// A save that cannot be written says so and keeps the slot's old file.
TEST(SaveFile, AFailedSaveKeepsTheOldFile)
{
  std::string dir = MakeTempDir();
  StartSaved(dir);
  savegameslot = 2;
  G_DoSaveGame(vtrue);
  const std::vector<uint8_t> old = ReadBytes(SlotPath(dir, 2));
  ASSERT_FALSE(old.empty());
  SimTics(10, SimCmd(20));

  // The log gives the system's reason, and no line of a save made.
  auto expect_failed = [&](const char *how, const std::string &reason) {
    SCOPED_TRACE(how);
    P_ClearMessages(consoleplayer);
    testing::internal::CaptureStdout();
    G_DoSaveGame(vtrue);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Game save failed!"});
    if (savegameslot == 2) {
      EXPECT_TRUE(ReadBytes(SlotPath(dir, 2)) == old);
    }
    EXPECT_NE(log.find("G_DoSaveGame: Failed to write file '" + SlotPath(dir, savegameslot) + "': " + reason + "\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("G_DoSaveGame: ["), std::string::npos) << log;
  };
  // The superuser writes into any folder: there only a full disk fails.
  if (geteuid() != 0) {
    chmod(dir.c_str(), 0555);
    expect_failed("an unwritable folder", strerror(EACCES));
    chmod(dir.c_str(), 0755);
  }
  struct rlimit limit;
  getrlimit(RLIMIT_FSIZE, &limit);
  struct rlimit small = limit;
  small.rlim_cur = 1000;
  void (*was)(int) = signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &small);
  expect_failed("a full disk", strerror(EFBIG));
  setrlimit(RLIMIT_FSIZE, &limit);
  signal(SIGXFSZ, was);
  // A slot that is a folder stays one.
  savegameslot = 6;
  ASSERT_EQ(mkdir(SlotPath(dir, 6).c_str(), 0755), 0);
  expect_failed("a folder", "it is a folder");
  savegameslot = 2;

  P_ClearMessages(consoleplayer);
  G_DoSaveGame(vtrue);
  EXPECT_EQ(Messages(), std::vector<std::string>{"game saved."});
  EXPECT_FALSE(ReadBytes(SlotPath(dir, 2)) == old);
}

// A slot that is a FIFO, an endless device, a folder or a file longer than a
// stream can be is refused at once with its reason, from the load action and
// from the load page (an empty slot there): the running game goes on.
TEST(SaveFile, ASlotThatIsNoSavegameFileIsRefusedAtOnceWithItsReason)
{
  std::string dir = MakeTempDir();
  StartSaved(dir);
  const std::string before = SimDump();
  for (int k = 0; k < SPECIAL_KINDS; k++) {
    SpecialFile f = SpecialFileKind((special_file_e)k, SAVEGAME_MAX_SIZE);
    SCOPED_TRACE(f.name);
    std::string path = SlotPath(dir, 5);
    ASSERT_TRUE(MakeSpecialFile(f.kind, path, SAVEGAME_MAX_SIZE));
    savegameslot = 5;
    command_loadgame = vfalse;
    P_ClearMessages(consoleplayer);
    auto start = std::chrono::steady_clock::now();
    G_DoLoadGame();
    M_ReadSaveStrings();
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    std::vector<std::string> said = Messages();
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("read file " + path + ": " + f.reason), std::string::npos) << said[0];
    EXPECT_EQ(LoadMenu[5].status, 0);
    EXPECT_EQ(SimDump(), before);
    RemoveSpecialFile(f.kind, path);
  }
}

// ---------------------------------------------------------------------------
// The engine itself: a demo's save, "-loadgame" and "-recordfrom"

// The engine on the map of everything, saving into the folder.
std::vector<std::string> Engine(const std::string &dir, std::vector<std::string> args)
{
  std::vector<std::string> argv = {OSTREL_BINARY, "-iwad", SampleWadPath(), "-file", dir + "/e.wad",
                                   "-nodraw", "-nosound", "-config", dir + "/x.cfg", "-save", dir};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// The checksum lines of a run ("%6d, digest"), in order.
std::vector<std::string> ChecksumLines(const std::string &out)
{
  std::vector<std::string> lines;
  for (const std::string &line : SplitLines(out))
    if (line.size() > 8 && line.find(", ") == 6 && line.find_first_not_of(" 0123456789") == 6)
      lines.push_back(line);
  return lines;
}

TEST(SaveBinary, ADemosSaveLoadsFromTheCommandLineAndARecordingFromItPlaysBack)
{
  std::string dir = MakeTempDir();
  WriteMapWad(dir + "/e.wad", {{"MAP01", kEverything}});
  std::string demo = WriteDemoScript(dir + "/s.lmp", "complevel 17\noption demo_insurance 1\n"
                                                     "tic 40 0 300 1 x40\nsave 0\ntic 30 10 -200 0 x30\n");
  std::vector<uint8_t> saved;
  for (int run = 0; run < 2; run++) {
    RunResult r = RunProgram(Engine(dir, {"-playdemo", demo}), {}, dir, 60);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("G_DoSaveGame: [1] MAP01 ("), std::string::npos) << r.out;
    std::vector<uint8_t> bytes = ReadBytes(dir + "/demosav0.dsg");
    ASSERT_FALSE(bytes.empty()) << r.out;
    if (run) {
      EXPECT_TRUE(bytes == saved) << "two playbacks saved different games";
    }
    saved = bytes;
  }
  WriteBytes(SlotPath(dir, 0), saved);

  RunResult load = RunProgramUntil(Engine(dir, {"-loadgame", "0"}), "G_DoLoadGame: [1] ", {}, dir);
  EXPECT_NE(load.out.find("G_DoLoadGame: [1] MAP01 ("), std::string::npos) << load.out;

  RunResult rec = RunProgramUntil(Engine(dir, {"-recordfrom", "0", dir + "/r", "-checksum", "-"}), "   100, ", {}, dir);
  std::vector<std::string> recorded = ChecksumLines(rec.out);
  ASSERT_GE(recorded.size(), 30u) << rec.out;
  RunResult play = RunProgram(Engine(dir, {"-loadgame", "0", "-playdemo", dir + "/r", "-checksum", "-"}), {}, dir, 60);
  EXPECT_EQ(play.status, 0) << play.out;
  std::vector<std::string> played = ChecksumLines(play.out);
  ASSERT_GE(played.size(), 30u) << play.out;
  ASSERT_LE(played.size(), recorded.size());
  for (size_t i = 0; i < played.size(); i++)
    ASSERT_EQ(played[i], recorded[i]) << i;
}

TEST(SaveBinary, ACommandLineSlotMustBeOneOf0To7AndAFileToRead)
{
  std::string dir = MakeTempDir();
  WriteMapWad(dir + "/e.wad", {{"MAP01", kEverything}});
  // Slots travel in three bits: 99, 8 and -1 would load other slots, and a
  // word slot 0. Refused before a demo file is made.
  for (const char *slot : {"99", "8", "-1", "abc"}) {
    SCOPED_TRACE(slot);
    RunResult r = RunProgram(Engine(dir, {"-loadgame", slot}), {}, dir, 60);
    EXPECT_EQ(r.status, 255) << r.out;
    EXPECT_NE(r.out.find(std::string("-loadgame takes a savegame slot from 0 to 7, not \"") + slot + "\""),
              std::string::npos)
        << r.out;
  }
  RunResult r = RunProgram(Engine(dir, {"-recordfrom", "9", dir + "/r"}), {}, dir, 60);
  EXPECT_NE(r.out.find("-recordfrom takes a savegame slot from 0 to 7, not \"9\""), std::string::npos) << r.out;
  EXPECT_NE(access((dir + "/r.lmp").c_str(), F_OK), 0);

  // A slot that is a FIFO once waited for a writer for ever, deaf to
  // termination requests; a folder was "Input/output error".
  for (special_file_e kind : {SPECIAL_FIFO, SPECIAL_FOLDER}) {
    SpecialFile f = SpecialFileKind(kind, SAVEGAME_MAX_SIZE);
    SCOPED_TRACE(f.name);
    ASSERT_TRUE(MakeSpecialFile(kind, SlotPath(dir, 0), SAVEGAME_MAX_SIZE));
    RunResult load = RunProgramUntil(Engine(dir, {"-loadgame", "0"}), "read file", {}, dir, 60, 200);
    EXPECT_EQ(load.status, 255) << load.out;
    EXPECT_NE(load.out.find("read file " + SlotPath(dir, 0) + ": " + f.reason), std::string::npos) << load.out;
    RemoveSpecialFile(kind, SlotPath(dir, 0));
  }
}

}  // namespace
