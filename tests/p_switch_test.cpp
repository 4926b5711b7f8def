// Switches, buttons and animations: the SWITCHES and ANIMATED readers on
// crafted lumps (episodes, unknown names, missing end records, bad cycles,
// slow speeds), switches used on generated maps and on the sample's MAP01
// (the flip, its click by level, the return after a second, the once-only
// line used up, a second press, a seventeenth button), and the translations
// of the sample's cycles tic by tic.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "d_player.h"
#include "g_compat.h"
#include "g_state.h"
#include "level_support.h"
#include "p_map.h"
#include "p_setup.h"
#include "p_switch.h"
#include "p_tick.h"
#include "r_data.h"
#include "sim_support.h"
#include "tables.h"
#include "test_support.h"
#include "w_wad.h"
#include "wad_fixtures.h"
#include "wadwriter.h"

namespace {

// ---------------------------------------------------------------------------
// The readers
// ---------------------------------------------------------------------------

struct switch_rec_t {
  const char *off, *on;
  int episode;
};

std::vector<uint8_t> SwitchesLump(const std::vector<switch_rec_t> &recs)
{
  std::vector<uint8_t> out;
  for (const switch_rec_t &r : recs) {
    size_t at = out.size();
    out.resize(at + 20, 0);
    memcpy(&out[at], r.off, strlen(r.off) < 9 ? strlen(r.off) : 9);
    memcpy(&out[at + 9], r.on, strlen(r.on) < 9 ? strlen(r.on) : 9);
    out[at + 18] = (uint8_t)r.episode;
    out[at + 19] = (uint8_t)(r.episode >> 8);
  }
  return out;
}

struct anim_rec_t {
  int istexture;
  const char *last, *first;
  int speed;
};

std::vector<uint8_t> AnimatedLump(const std::vector<anim_rec_t> &recs, bool end = true)
{
  std::vector<uint8_t> out;
  for (const anim_rec_t &r : recs) {
    WW_PutU8(&out, (uint8_t)r.istexture);
    WW_PutName(&out, r.last, 9);
    WW_PutName(&out, r.first, 9);
    WW_PutLE32(&out, (uint32_t)r.speed);
  }
  if (end)
    out.push_back(0xFF);
  return out;
}

// Loads the sample under a PWAD of the one lump; returns the log of the
// reader run on it.
std::string ReadLump(const std::string &name, const std::vector<uint8_t> &data, GameMode_t mode,
                     void (*reader)(void))
{
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  WW_AddLump(&wad, name, data);
  LoadLevelWads({WriteWad(MakeTempDir() + "/lump.wad", wad)});
  gamemode = mode;
  testing::internal::CaptureStdout();
  reader();
  return testing::internal::GetCapturedStdout();
}

std::vector<int> Pairs(void)
{
  std::vector<int> out(switchlist, switchlist + 2 * numswitches + 1);
  return out;
}

int Tex(const char *name)
{
  return R_CheckTextureNumForName(name);
}

TEST(SwitchList, TakesThePairsOfTheEditionsEpisodesAndWarnsOfUnknownNames)
{
  const std::vector<uint8_t> lump =
      SwitchesLump({{"SW1METAL", "SW2METAL", 1},
                    {"NOSUCH", "SW2EXIT", 2},
                    {"SW1EXIT", "SW2EXIT", 3},
                    {"", "", 0},
                    {"SW1EXIT", "SW2EXIT", 1}});  // past the end record
  const std::string unknown = "P_InitSwitchList: unknown texture NOSUCH\n";

  std::string log = ReadLump("SWITCHES", lump, commercial, P_InitSwitchList);
  const int metal[] = {Tex("SW1METAL"), Tex("SW2METAL")};
  EXPECT_EQ(Pairs(), (std::vector<int>{metal[0], metal[1], Tex("SW1EXIT"), Tex("SW2EXIT"), -1}));
  EXPECT_NE(log.find(unknown), std::string::npos) << log;

  log = ReadLump("SWITCHES", lump, registered, P_InitSwitchList);
  EXPECT_EQ(Pairs(), (std::vector<int>{metal[0], metal[1], -1}));
  EXPECT_NE(log.find(unknown), std::string::npos) << log;

  // The shareware game does not even look at episode 2.
  log = ReadLump("SWITCHES", lump, shareware, P_InitSwitchList);
  EXPECT_EQ(Pairs(), (std::vector<int>{metal[0], metal[1], -1}));
  EXPECT_EQ(log.find("unknown texture"), std::string::npos) << log;
}

TEST(SwitchList, ALumpWithoutItsEndRecordIsReadToItsLastWholeRecord)
{
  // Nine-letter names are cut to eight; a partial record at the end is
  // left alone.
  std::vector<uint8_t> lump = SwitchesLump({{"SW1METALX", "SW2METALX", 1}, {"SW1EXIT", "SW2EXIT", 1}});
  lump.resize(lump.size() + 7, 'A');
  std::string log = ReadLump("SWITCHES", lump, commercial, P_InitSwitchList);
  EXPECT_EQ(Pairs(), (std::vector<int>{Tex("SW1METAL"), Tex("SW2METAL"), Tex("SW1EXIT"), Tex("SW2EXIT"), -1}));
  EXPECT_NE(log.find("P_InitSwitchList: SWITCHES has no end record"), std::string::npos) << log;

  // Nothing at all: an empty table.
  ReadLump("SWITCHES", {}, commercial, P_InitSwitchList);
  EXPECT_EQ(Pairs(), std::vector<int>{-1});
}

TEST(PicAnims, CyclesWhoseFirstOrLastPictureIsMissingAreLeftOutAndSlowSpeedsAreOne)
{
  std::string log = ReadLump("ANIMATED",
                             AnimatedLump({{1, "WFALL3", "WFALL1", 0},
                                           {0, "NUKAGE3", "NOSUCH", 8},
                                           {1, "WFALL3", "NOSUCHTX", 8},
                                           {1, "NOSUCHTX", "WFALL2", 8},
                                           {0, "NOSUCH", "NUKAGE2", 8},
                                           {0, "NUKAGE3", "NUKAGE1", -5}}),
                             commercial, P_InitPicAnims);
  // A missing last flat would otherwise be the stand-in flat, at the end.
  EXPECT_NE(log.find("P_InitPicAnims: no texture NOSUCHTX to end the cycle from WFALL2\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("P_InitPicAnims: no flat NOSUCH to end the cycle from NUKAGE2\n"), std::string::npos) << log;
  ASSERT_EQ(lastanim - anims, 2);
  EXPECT_TRUE(anims[0].istexture);
  EXPECT_EQ(anims[0].basepic, Tex("WFALL1"));
  EXPECT_EQ(anims[0].numpics, 3);
  EXPECT_EQ(anims[0].speed, 1);
  EXPECT_FALSE(anims[1].istexture);
  EXPECT_EQ(anims[1].basepic, R_FlatNumForName("NUKAGE1"));
  EXPECT_EQ(anims[1].speed, 1);
  EXPECT_NE(log.find("P_InitPicAnims: speed 0 of WFALL1 taken as 1"), std::string::npos) << log;
  EXPECT_NE(log.find("P_InitPicAnims: speed -5 of NUKAGE1 taken as 1"), std::string::npos) << log;
  // The records of every picture of a cycle name it and their place.
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(anim_textures[Tex("WFALL1") + i].anim, &anims[0]);
    EXPECT_EQ(anim_textures[Tex("WFALL1") + i].index, i + 1);
    EXPECT_EQ(anim_flats[R_FlatNumForName("NUKAGE1") + i].anim, &anims[1]);
  }
  EXPECT_EQ(anim_textures[Tex("STONE1")].anim, nullptr);

  // Without the end record, and with a partial record after the last.
  std::vector<uint8_t> lump = AnimatedLump({{0, "NUKAGE3", "NUKAGE1", 8}}, false);
  lump.resize(lump.size() + 10, 1);
  log = ReadLump("ANIMATED", lump, commercial, P_InitPicAnims);
  EXPECT_EQ(lastanim - anims, 1);
  EXPECT_NE(log.find("P_InitPicAnims: ANIMATED has no end record"), std::string::npos) << log;
}

TEST(PicAnimsDeathTest, ACycleOfFewerThanTwoPicturesIsFatal)
{
  for (const anim_rec_t &rec : {anim_rec_t{1, "WFALL1", "WFALL3", 8}, anim_rec_t{0, "NUKAGE2", "NUKAGE2", 8}}) {
    EXPECT_DEATH(
        {
          StdoutToStderr();
          ReadLump("ANIMATED", AnimatedLump({rec}), commercial, P_InitPicAnims);
        },
        std::string("P_InitPicAnims: bad cycle from ") + rec.first + " to " + rec.last);
  }
}

TEST(PicAnims, TheSamplesCyclesAdvanceTogetherWithTheLevelTime)
{
  SimStart(kSimRoom, best_compatibility);
  const int slime = R_FlatNumForName("NUKAGE1"), wfall = Tex("WFALL1");
  for (int tic = 0; tic < 40; tic++) {
    SimTic(SimCmd(0));
    // The step of a tic runs before the level time counts it.
    int t = leveltime - 1;
    for (int p = 0; p < 3; p++)
      ASSERT_EQ(flattranslation[slime + p], slime + (t / 8 + slime + p) % 3) << tic;
    for (int p = 0; p < 4; p++)
      ASSERT_EQ(texturetranslation[wfall + p], wfall + (t / 8 + wfall + p) % 4) << tic;
  }

  // A loaded game comes with its level time but not its translations: it
  // gets those that playing up to that time would have left.
  std::vector<int> played(flattranslation + slime, flattranslation + slime + 3);
  for (int p = 0; p < 3; p++)
    flattranslation[slime + p] = slime;
  P_RestoreAnimations();
  EXPECT_EQ(std::vector<int>(flattranslation + slime, flattranslation + slime + 3), played);
}

// ---------------------------------------------------------------------------
// Switches in play
// ---------------------------------------------------------------------------

// On the west wall of a room: a repeatable switch (138, lights of tag 1 to
// 255), a once-only light switch (171) on a plain wall, and sixteen more
// repeatable switches further south.
std::string SwitchRoom(void)
{
  std::string text =
      "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
      "sector ceil=256\n"
      "  rect 0,0 512,1024\n"
      "sector ceil=256 tag=1 light=100\n"
      "  rect 1024,0 1280,256\n"
      "line 0,512 0,640 special=138 tag=1 front.mid=SW1METAL\n"
      "line 0,704 0,832 special=171 tag=1\n";
  for (int i = 0; i < 16; i++)
    text += "line 0," + std::to_string(16 + 24 * i) + " 0," + std::to_string(32 + 24 * i) +
            " special=138 tag=1 front.mid=SW1METAL\n";
  text += "thing 1 40,576 angle=180\n";
  return text;
}

// The west wall's line that starts at y going north.
line_t *LineAt(int y)
{
  for (int i = 0; i < numlines; i++)
    if (lines[i].v1->x == 0 && lines[i].v2->x == 0 &&
        std::min(lines[i].v1->y, lines[i].v2->y) == Units(y))
      return &lines[i];
  return nullptr;
}

short &Mid(line_t *line)
{
  return sides[line->sidenum[0]].midtexture;
}

const ticcmd_t kUse = SimCmd(0, 0, 0, BT_USE);

// A body just spawned holds use down until a tic lets it go.
void Start(const std::string &map, int level)
{
  SimStart(map, level);
  SimTic(SimCmd(0));
}

TEST(Switches, ARepeatableSwitchComesBackOnItsThirtyFifthTicWithAClick)
{
  for (int level : {(int)turvel_5_compatibility, (int)best_compatibility}) {
    SCOPED_TRACE(level);
    Start(SwitchRoom(), level);
    SimHearSounds();
    line_t *sw = LineAt(512);
    ASSERT_NE(sw, nullptr);
    // Above level 16 the clicks come from the line; below, the press takes
    // the origin button slot 0 holds (none here) and the return is unplaced.
    uint32_t origin = level > turvel_5_compatibility ? sw->soundorg.id : 0;

    SimTic(kUse);
    EXPECT_EQ(Mid(sw), Tex("SW2METAL"));
    EXPECT_EQ(sw->special, 138);
    EXPECT_EQ(SimSoundsFrom(SimSoundsSince(), origin), std::vector<std::string>{"swtchn"});
    for (int tic = 2; tic < 35; tic++) {
      SimTic(SimCmd(0));
      ASSERT_EQ(Mid(sw), Tex("SW2METAL")) << tic;
    }
    EXPECT_TRUE(SimSoundsSince().empty());
    SimTic(SimCmd(0));
    EXPECT_EQ(Mid(sw), Tex("SW1METAL"));
    EXPECT_EQ(SimSoundsFrom(SimSoundsSince(), origin), std::vector<std::string>{"swtchn"});
    for (const button_t &b : buttonlist)
      EXPECT_EQ(b.btimer, 0);
  }
}

TEST(Switches, ASecondPressWithinASecondFlipsBackAtOnceAndKeepsOneButton)
{
  Start(SwitchRoom(), best_compatibility);
  line_t *sw = LineAt(512);
  SimTic(kUse);
  SimTics(3, SimCmd(0));
  SimTic(kUse);
  EXPECT_EQ(Mid(sw), Tex("SW1METAL"));
  int busy = 0;
  for (const button_t &b : buttonlist)
    busy += b.btimer != 0;
  EXPECT_EQ(busy, 1);
  EXPECT_EQ(buttonlist[0].btimer, 35 - 5);
  // The first press's timer puts its texture back when it runs out.
  Mid(sw) = Tex("SW2METAL");
  SimTics(30, SimCmd(0));
  EXPECT_EQ(Mid(sw), Tex("SW1METAL"));
}

TEST(Switches, AWallInNoPairIsSilentButAOnceOnlyLineIsUsedUp)
{
  Start(SwitchRoom(), best_compatibility);
  SimHearSounds();
  line_t *line = LineAt(704);
  ASSERT_NE(line, nullptr);
  mobj_t *mo = SimBody();
  P_MapStart();
  ASSERT_TRUE(P_TeleportMove(mo, Units(40), Units(768), vfalse));
  P_MapEnd();
  SimTic(kUse);
  EXPECT_EQ(line->special, 0);
  EXPECT_EQ(Mid(line), Tex("STONE1"));
  EXPECT_TRUE(SimSoundsFrom(SimSoundsSince(), line->soundorg.id).empty());
  EXPECT_EQ(SimTaggedSector(1)->lightlevel, 255);
}

TEST(Switches, ASeventeenthButtonWarnsAndItsSwitchStaysPressed)
{
  Start(SwitchRoom(), best_compatibility);
  std::vector<line_t *> sw;
  for (int i = 0; i < 16; i++)
    sw.push_back(LineAt(16 + 24 * i));
  sw.push_back(LineAt(512));
  testing::internal::CaptureStdout();
  for (line_t *line : sw)
    P_ChangeSwitchTexture(line, 1);
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("P_StartButton: no button slots left!"), std::string::npos) << log;
  SimTics(35, SimCmd(0));
  for (int i = 0; i < 16; i++)
    EXPECT_EQ(Mid(sw[i]), Tex("SW1METAL")) << i;
  EXPECT_EQ(Mid(sw[16]), Tex("SW2METAL"));
}

TEST(Switches, TheSampleExitSwitchFlipsClicksAndEndsTheLevel)
{
  Start(SampleMapText(1), best_compatibility);
  SimHearSounds();
  mobj_t *mo = SimBody();
  P_MapStart();
  ASSERT_TRUE(P_TeleportMove(mo, Units(1480), Units(832), vfalse));
  P_MapEnd();
  mo->z = mo->floorz;
  mo->angle = 0;
  line_t *exit = nullptr;
  for (int i = 0; i < numlines; i++)
    if (lines[i].special == 11)
      exit = &lines[i];
  ASSERT_NE(exit, nullptr);
  SimTic(kUse);
  EXPECT_EQ(Mid(exit), Tex("SW2EXIT"));
  EXPECT_EQ(exit->special, 0);
  EXPECT_EQ(SimSoundsFrom(SimSoundsSince(), exit->soundorg.id), std::vector<std::string>{"swtchn"});
  EXPECT_EQ(gameaction, ga_completed);
}

// ---------------------------------------------------------------------------
// A main data file without lists of its own
// ---------------------------------------------------------------------------

// The bare sample carries no SWITCHES or ANIMATED, as main data files do not:
// the engine's own default lists then drive the switches and cycles, unless an
// add-on brings its own.
TEST(DefaultLists, OnTheBareSampleASwitchFlipsAndComesBackAndACycleTurnsEveryEightTics)
{
  SimStartWad(WriteMapWad(MakeTempDir() + "/room.wad", {{"MAP01", SwitchRoom()}}), best_compatibility, 1,
              BareSampleWadPath());
  for (const char *list : {"SWITCHES", "ANIMATED"})
    EXPECT_TRUE(W_GetLumpInfoByNum(W_GetNumForName(list))->flags & LUMP_INTERNAL) << list;
  SimTic(SimCmd(0));
  line_t *sw = LineAt(512);
  SimTic(kUse);
  EXPECT_EQ(Mid(sw), Tex("SW2METAL"));
  SimTics(34, SimCmd(0));
  EXPECT_EQ(Mid(sw), Tex("SW1METAL"));

  // The sample's second map has a pool of the standard cycling flat: its
  // picture changes on every eighth tic, all three in turn.
  SimStartSample(2, best_compatibility, false, BareSampleWadPath());
  const int first = R_FlatNumForName("NUKAGE1");
  const sector_t *pool = nullptr;
  for (int i = 0; i < numsectors; i++)
    if (sectors[i].floorpic == first)
      pool = &sectors[i];
  ASSERT_NE(pool, nullptr);
  std::set<int> seen;
  int changes = 0, last = flattranslation[first];
  for (int tic = 0; tic < 48; tic++) {
    SimTic(SimCmd(0));
    int now = flattranslation[pool->floorpic];
    EXPECT_EQ(now != last, (leveltime - 1) % 8 == 0) << tic;
    changes += now != last;
    seen.insert(now - first);
    last = now;
  }
  EXPECT_GE(changes, 5);
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
}

TEST(DefaultLists, AnAddOnsSwitchListReplacesTheDefault)
{
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  AddMaps(&wad, {{"MAP01", SwitchRoom()}});
  WW_AddLump(&wad, "SWITCHES", SwitchesLump({{"SW1METAL", "SW2EXIT", 1}, {"", "", 0}}));
  SimStartWad(WriteWad(MakeTempDir() + "/own.wad", wad), best_compatibility, 1, BareSampleWadPath());
  EXPECT_EQ(Pairs(), (std::vector<int>{Tex("SW1METAL"), Tex("SW2EXIT"), -1}));
  SimTic(SimCmd(0));
  SimTic(kUse);
  EXPECT_EQ(Mid(LineAt(512)), Tex("SW2EXIT"));
}

}  // namespace
