// Map music changers: the "MUSINFO" lump read for a map with its log lines,
// and real tics on a map with changer sectors: the track changes 30 tics
// after the player enters a changer's sector, a quick walk through another
// sector and back plays the first one's track, a changer without an entry
// changes nothing, and a saved game keeps the track.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "g_save.h"
#include "level_support.h"
#include "m_pbuf.h"
#include "s_sound.h"
#include "sim_support.h"
#include "test_support.h"
#include "w_wad.h"
#include "wad_fixtures.h"
#include "wadwriter.h"

namespace {

// Start room, then the sectors of changers 1 (tag 1), 2 (tag 2) and 3 (tag
// 3, which the lump gives no track), in a row eastwards.
const char *kChangers =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector\n  rect 0,0 256,128\n"
    "sector tag=1\n  rect 256,0 384,128\n"
    "sector tag=2\n  rect 384,0 768,128\n"
    "sector tag=3\n  rect 768,0 1024,128\n"
    "thing 1 64,64 angle=0\n"
    "thing 14101 320,64\n"
    "thing 14102 576,64\n"
    "thing 14103 900,64\n";

std::vector<uint8_t> Bytes(const std::string &s)
{
  return std::vector<uint8_t>(s.begin(), s.end());
}

// A PWAD with the map, the lump text and a few tracks.
std::string ChangerWad(const std::string &musinfo)
{
  static int n;
  static const std::string dir = MakeTempDir();
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  AddMaps(&wad, {{"MAP01", kChangers}});
  WW_AddLump(&wad, "MUSINFO", Bytes(musinfo));
  for (const char *track : {"D_MUSA", "D_MUSB", "D_MUSC", "D_RUNNIN", "D_STALKS", "D_E1M1", "MYSONG"})
    WW_AddLump(&wad, track, Bytes(std::string("MUS") + track));
  return WriteWad(dir + "/changers" + std::to_string(n++) + ".wad", wad);
}

TEST(MusInfoLump, SectionsNumbersAndNamesWithTheirLog)
{
  static const struct {
    const char *text, *map;
    std::vector<std::pair<int, const char *>> items;  // every item set
    const char *log;
  } cases[] = {
    {"E1M1 1 D_RUNNIN 2 D_STALKS E1M2 1 D_E1M1", "E1M1", {{1, "D_RUNNIN"}, {2, "D_STALKS"}}, ""},
    {"E1M1 1 D_RUNNIN 2 D_STALKS E1M2 1 D_E1M1", "e1m2", {{1, "D_E1M1"}}, ""},
    // The first section naming the map is the only one read.
    {"map01 3 D_MUSA\nMAP01 4 D_MUSB", "MAP01", {{3, "D_MUSA"}}, ""},
    {"MAP01 70 D_RUNNIN 3 D_STALKS", "MAP01", {{3, "D_STALKS"}},
     "S_ParseMusInfo: Number not in range 1 to 64\nS_ParseMusInfo: Number not in range 1 to 64\n"},
    {"MAP01 x MYSONG 4 D_STALKS", "MAP01", {}, "S_ParseMusInfo: Number not in range 1 to 64\n"},
    {"MAP01 0 D_MUSA 63 D_MUSB 0x5 D_MUSC 5 D_MUSA", "MAP01", {{63, "D_MUSB"}, {5, "D_MUSA"}},
     "S_ParseMusInfo: Number not in range 1 to 64\nS_ParseMusInfo: Number not in range 1 to 64\n"},
    {"MAP01 6 NOSUCH 7", "MAP01", {}, "S_ParseMusInfo: Unknown MUS lump NOSUCH\n"},
    {"MAP02 1 D_MUSA", "MAP01", {}, ""},
    {"; nothing but a comment", "MAP01", {}, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.text) + " on " + c.map);
    LoadLevelWads({ChangerWad(c.text)});
    musinfo.current_item = 99;
    testing::internal::CaptureStdout();
    S_ParseMusInfo(c.map);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log, c.log);
    EXPECT_EQ(musinfo.current_item, -1);
    EXPECT_EQ(musinfo.tics, 0);
    for (int i = 0; i < 64; i++) {
      int want = -1;
      for (const auto &item : c.items)
        if (item.first == i)
          want = W_GetNumForName(item.second);
      EXPECT_EQ(musinfo.items[i], want) << "item " << i;
    }
  }
}

// The changer sector the player's body stands in: its tag, 0 elsewhere.
int PlayerTag(void)
{
  return SimBody()->subsector->sector->tag;
}

struct Changers : ::testing::Test {
  int lump_a = -1, lump_b = -1;
  void SetUp() override
  {
    SimStartWad(ChangerWad("MAP01\n1 D_MUSA\n2 D_MUSB\n"), 17);
    lump_a = W_GetNumForName("D_MUSA");
    lump_b = W_GetNumForName("D_MUSB");
    ASSERT_EQ(musinfo.items[1], lump_a);
  }
  // Walks with the move until the body stands in the sector of the tag;
  // the tics it took, or -1 after 200.
  int WalkInto(int tag, int forward)
  {
    for (int t = 1; t <= 200; t++) {
      SimTic(SimCmd(forward));
      if (PlayerTag() == tag)
        return t;
    }
    return -1;
  }
  // Tics until the changer track differs from `from`, -1 after `limit`.
  int TicsUntilChange(int from, int limit, int forward = 0)
  {
    for (int t = 1; t <= limit; t++) {
      SimTic(SimCmd(forward));
      if (musinfo.current_item != from)
        return t;
    }
    return -1;
  }
};

TEST_F(Changers, TheTrackChangesThirtyTicsAfterEntering)
{
  ASSERT_GT(WalkInto(1, 25), 0);
  EXPECT_EQ(TicsUntilChange(-1, 60, -25), 30);  // walking back out meanwhile
  EXPECT_EQ(musinfo.current_item, lump_a);
  EXPECT_EQ(musinfo.tics, -1);

  ASSERT_GT(WalkInto(2, 25), 0);
  EXPECT_EQ(TicsUntilChange(lump_a, 60), 30);
  EXPECT_EQ(musinfo.current_item, lump_b);

  // Changer 3 has no track: the music stays.
  ASSERT_GT(WalkInto(3, 50), 0);
  EXPECT_EQ(TicsUntilChange(lump_b, 60), -1);
  EXPECT_EQ(musinfo.current_item, lump_b);
}

TEST_F(Changers, AQuickWalkThroughAnotherSectorAndBackPlaysTheFirst)
{
  ASSERT_GT(WalkInto(1, 50), 0);
  int t = WalkInto(2, 50);
  ASSERT_GT(t, 0);
  ASSERT_LT(t, 30);
  int back = WalkInto(1, -50);
  ASSERT_GT(back, 0);
  ASSERT_LT(back, 30);
  std::vector<int> heard;
  for (int i = 0; i < 40; i++) {
    SimTic(SimCmd(0));
    if (heard.empty() || heard.back() != musinfo.current_item)
      heard.push_back(musinfo.current_item);
  }
  EXPECT_EQ(heard, (std::vector<int>{-1, lump_a}));
}

TEST_F(Changers, ASavedGameKeepsTheTrack)
{
  ASSERT_GT(WalkInto(2, 50), 0);
  ASSERT_EQ(TicsUntilChange(-1, 60), 30);
  pbuf_t pb;
  M_PBufInit(&pb);
  G_WriteSaveData(&pb);
  std::vector<uint8_t> saved(M_PBufGetData(&pb), M_PBufGetData(&pb) + M_PBufGetSize(&pb));
  M_PBufFree(&pb);

  SimStartWad(ChangerWad("MAP01\n1 D_MUSA\n2 D_MUSB\n"), 17);
  ASSERT_EQ(musinfo.current_item, -1);
  M_PBufInit(&pb);
  M_PBufSetData(&pb, saved.data(), saved.size());
  M_PBufSeek(&pb, 0);
  EXPECT_TRUE(G_ReadSaveData(&pb, vfalse, vtrue));
  M_PBufFree(&pb);
  EXPECT_EQ(musinfo.current_item, W_GetNumForName("D_MUSB"));
}

}  // namespace
