// The level keys, the tag-0 rule and the path functions.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "d_files.h"
#include "g_compat.h"
#include "g_k7n.h"
#include "g_level.h"
#include "g_state.h"
#include "game_support.h"
#include "p_setup.h"
#include "test_support.h"
#include "w_wad.h"
#include "wad_fixtures.h"

namespace {

// The maps the next-level cases go to, and none other.
const char *const kMaps[] = {"E1M1", "E1M9", "E2M1", "E4M1", "E4M3",
                             "MAP01", "MAP03", "MAP16", "MAP31"};

// Each test starts at skill sk_hard with one data file, whose lumps are map names holding a single
// byte. That is enough to find a map by name, and the tests check only the answer and the request
// left behind, never a loaded level.
struct KeysTest : ::testing::Test {
  void SetUp() override
  {
    ResetGameState();
    compatibility_level = best_compatibility;
    gameskill = sk_hard;
    ww_wad_t w;
    WW_Init(&w, "PWAD");
    for (const char *name : kMaps)
      WW_AddLump(&w, name, std::vector<uint8_t>(1, 0));
    // Files from an earlier test must go first, or their maps could satisfy the lookups that have
    // to fail.
    W_ReleaseAllWads();
    D_AddFile(WriteWad(MakeTempDir() + "/maps.wad", w).c_str(), source_pwad);
    W_Init();
  }
  void TearDown() override { W_ReleaseAllWads(); }
};

TEST_F(KeysTest, NextLevelKeyFollowsTheTables)
{
  // Episode ends move on or wrap: registered E1M8 gives E2M1, while shareware E1M8 returns to
  // E1M1. MAP15 leads to MAP31 only with hashasklevels set, otherwise to MAP16.
  struct Case {
    GameMode_t mode;
    int episode, map;
    vboolean secrets;
    int want_episode, want_map;
  } cases[] = {
    {registered, 1, 8, vfalse, 2, 1}, {registered, 1, 3, vfalse, 1, 9}, {shareware, 1, 8, vfalse, 1, 1},
    {retail, 3, 8, vfalse, 4, 1},     {registered, 3, 8, vfalse, 1, 1}, {retail, 4, 9, vfalse, 4, 3},
    {commercial, 1, 15, vtrue, 1, 31}, {commercial, 1, 15, vfalse, 1, 16}, {commercial, 1, 30, vfalse, 1, 1},
    {commercial, 1, 99, vfalse, 1, 3},  // past the table: its last row
  };
  for (const Case &c : cases) {
    gamemode = c.mode;
    gameepisode = c.episode;
    gamemap = c.map;
    hashasklevels = c.secrets;
    // Cleared for each case, so that ga_newgame can only come from this call.
    gameaction = ga_nothing;
    ASSERT_TRUE(G_GotoNextLevel());
    EXPECT_EQ(gameaction, ga_newgame);
    EXPECT_EQ(d_skill, sk_hard);
    EXPECT_EQ(d_episode, c.want_episode) << c.mode << " E" << c.episode << "M" << c.map;
    EXPECT_EQ(d_map, c.want_map) << c.mode << " E" << c.episode << "M" << c.map;
  }
  hashasklevels = vfalse;
}

// A next map the data files lack is refused, like the warp cheat's: loading
// it would end the game ("W_GetNumForName: map32 not found").
TEST_F(KeysTest, NextLevelKeyRefusesAMapTheFilesLack)
{
  // The successors, such as MAP32 after MAP31 and E1M2 after E1M1, are not in kMaps.
  struct Case {
    GameMode_t mode;
    int episode, map;
  } cases[] = {{commercial, 1, 31}, {commercial, 1, 3}, {registered, 2, 8}, {retail, 1, 1}};
  for (const Case &c : cases) {
    gamemode = c.mode;
    gameepisode = c.episode;
    gamemap = c.map;
    gameaction = ga_nothing;
    EXPECT_FALSE(G_GotoNextLevel()) << c.mode << " E" << c.episode << "M" << c.map;
    EXPECT_EQ(gameaction, ga_nothing);
  }
}

TEST_F(KeysTest, KeysOnlyInALevelOfALocalGameWithoutMenu)
{
  gamemode = commercial;
  EXPECT_TRUE(G_ReloadLevel());
  EXPECT_EQ(d_map, gamemap);
  menuactive = 1;
  EXPECT_FALSE(G_ReloadLevel());
  EXPECT_FALSE(G_GotoNextLevel());
  menuactive = 0;
  // One flag at a time, so each is shown to refuse the key on its own.
  for (vboolean *flag : {&netgame, &demoplayback, &demorecording}) {
    *flag = vtrue;
    EXPECT_FALSE(G_ReloadLevel());
    *flag = vfalse;
  }
  deathmatch = 1;
  EXPECT_FALSE(G_ReloadLevel());
  deathmatch = 0;
  // This stays last: the state is not put back, and would refuse any later reload too.
  gamestate = GS_INTERMISSION;
  EXPECT_FALSE(G_ReloadLevel());
}

TEST_F(KeysTest, TagZeroActsOnTheSectorBehindOutsideDemos)
{
  sector_t secs[2] = {};
  line_t line = {};
  line.backsector = &secs[1];
  sector_t *sec = nullptr;
  int secnum = -1;
  sector_t *saved = sectors;
  // The expected secnum of 1 is the sector's index in this global array, so it must point at the
  // local one. It is restored at the end because secs dies with the test.
  sectors = secs;
  default_comperr[comperr_zerotag] = 1;
  EXPECT_TRUE(ProcessNoTagLines(&line, &sec, &secnum));
  EXPECT_EQ(sec, &secs[1]);
  EXPECT_EQ(secnum, 1);
  EXPECT_EQ(zerotag_manual, 1);

  line.backsector = nullptr;  // taken, with no sector to act on
  EXPECT_TRUE(ProcessNoTagLines(&line, &sec, &secnum));
  EXPECT_EQ(zerotag_manual, 0);

  line.backsector = &secs[1];
  demoplayback = vtrue;
  EXPECT_FALSE(ProcessNoTagLines(&line, &sec, &secnum));
  demoplayback = vfalse;
  line.tag = 3;
  EXPECT_FALSE(ProcessNoTagLines(&line, &sec, &secnum));
  default_comperr[comperr_zerotag] = 0;
  // The tag is 0 again, which leaves the disabled option as the only reason to refuse.
  line.tag = 0;
  EXPECT_FALSE(ProcessNoTagLines(&line, &sec, &secnum));
  sectors = saved;
}

TEST(PathTest, FileNamesAndAbbreviations)
{
  // A trailing separator does not begin a new name, so the last folder is returned with it.
  EXPECT_STREQ(PathFindFileName("C:\\games\\"), "games\\");
  EXPECT_STREQ(PathFindFileName("C:\\games\\vorn.wad"), "vorn.wad");
  EXPECT_STREQ(PathFindFileName("dir/sub/file"), "file");
  EXPECT_STREQ(PathFindFileName("C:"), "C:");
  EXPECT_STREQ(PathFindFileName("plain"), "plain");
  EXPECT_EQ(PathFindFileName(nullptr), nullptr);

  char title[8];
  // Without a buffer the result is the size needed: 12 characters and the terminator. With one it
  // is 0, even though the 8 bytes hold only 7 characters of the name.
  EXPECT_EQ(AfxGetFileName("C:\\a\\longname.wad", nullptr, 0), 13u);
  EXPECT_EQ(AfxGetFileName("C:\\a\\longname.wad", title, sizeof(title)), 0u);
  EXPECT_STREQ(title, "longnam");

  // Middle folders give way to "..." until the path fits: the 30 characters of the second case
  // become 24, within 26. A network path keeps its server and share. When even the name is too
  // long, atleastname chooses between the whole name and an empty string.
  struct {
    const char *path;
    int max;
    vboolean atleastname;
    const char *want;
  } cases[] = {
    {"C:\\games\\vorn.wad", 40, vtrue, "C:\\games\\vorn.wad"},
    {"C:\\one\\two\\three\\four\\file.wad", 26, vtrue, "C:\\one\\...\\four\\file.wad"},
    {"C:\\one\\two\\three\\four\\file.wad", 12, vtrue, "file.wad"},
    {"C:\\one\\two\\three\\four\\file.wad", 5, vtrue, "file.wad"},
    {"C:\\one\\two\\three\\four\\file.wad", 5, vfalse, ""},
    {"\\\\server\\share\\dir\\more\\file.wad", 30, vtrue, "\\\\server\\share\\...\\file.wad"},
    {"nofolders-at-all.wad", 6, vtrue, "nofolders-at-all.wad"},
  };
  for (const auto &c : cases) {
    char buf[64];
    strcpy(buf, c.path);
    AbbreviateName(buf, c.max, c.atleastname);
    EXPECT_STREQ(buf, c.want) << c.path << " " << c.max;
  }

  // A writable array, since the slashes are changed in place and the trailing one is cut off.
  char slashes[] = "a/b/c/";
  NormalizeSlashes2(slashes);
  EXPECT_STREQ(slashes, "a\\b\\c");
}

}  // namespace
