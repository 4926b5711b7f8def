// The finale of the first game's episode kind over the episode sample, by
// real tics: an episode's last map finished leads to its text over its
// flat, which ends after its length times 3 plus 250 tics (at every level
// without a press; a press above level 6 shows it whole and waits 1000 tics
// or a second press), then the episode's end picture; the third episode's
// scroller with its closing animation and sounds; golden frames of a text
// and of the scroller.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d_display.h"
#include "d_strings.h"
#include "f_finale.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_level.h"
#include "g_state.h"
#include "game_support.h"
#include "render_support.h"
#include "s_sound.h"
#include "screen_support.h"
#include "sounds.h"

namespace {

const char *const kText40 = "THE STORY GOES ON. AND ON. AND ON. STOP.";

std::string EpisodeSample(void)
{
  return std::string(OSTREL_BUILD_DIR) + "/ostrel-sample-ep.wad";
}

struct EpisodeFinaleTest : ::testing::Test {
  const char *saved[3] = {s_E1TEXT, s_E2TEXT, s_E3TEXT};

  void SetUp() override
  {
    RS_SetScreenBlocks(11);
    RS_SetResolution(320, 200);
    RS_LoadData({}, EpisodeSample());
    ASSERT_EQ(gamemode, registered);
    SS_EnableSound();
  }
  void TearDown() override
  {
    s_E1TEXT = saved[0];
    s_E2TEXT = saved[1];
    s_E3TEXT = saved[2];
    gamemode = registered;
  }

  // Finishes the episode's last map and runs tics until the finale shows.
  void FinishEpisode(int episode, int complevel)
  {
    for (int i = 0; i < MAXPLAYERS; i++)
      playeringame[i] = i == 0;
    G_InitNew(sk_medium, episode, 8);
    gamestate = GS_LEVEL;
    compatibility_level = complevel;
    G_Compatibility();
    RS_RunTics(1);
    G_ExitLevel();
    RS_RunTics(1);
    ASSERT_TRUE(RS_LeaveIntermission());
    for (int i = 0; i < 5 && gamestate != GS_FINALE; i++)
      RS_RunTics(1);
    ASSERT_EQ(gamestate, GS_FINALE);
    SS_TakeSounds();
  }

  void Tic(bool fire = false)
  {
    if (fire)
      PostKey(ev_keydown, key_fire);
    RS_RunTics(1);
    if (fire)
      PostKey(ev_keyup, key_fire);
  }

  // The finale tic at which the text gives way to the end picture, pressing
  // fire in the given finale tics; -1 after `limit` tics.
  int TextEndsAt(const std::vector<int> &presses, int limit = 2000)
  {
    for (int tic = 1; tic <= limit; tic++) {
      int before = finalecount;
      bool fire = false;
      for (int p : presses)
        fire |= p == before + 1;
      Tic(fire);
      if (finalestage == 1)
        return before + 1;
    }
    return -1;
  }
};

TEST_F(EpisodeFinaleTest, TheTextEndsAfterItsLengthOrAPress)
{
  struct Case {
    const char *what;
    int complevel;
    const char *text;
    std::vector<int> presses;
    int ends_at;
  };
  const Case cases[] = {
    {"level 6: 40 x 3 + 250", wirplan_compatibility, kText40, {}, 371},
    {"level 6 ignores presses", wirplan_compatibility, kText40, {5, 9}, 371},
    {"level 17 without a press", best_compatibility, kText40, {}, 371},
    {"a press: whole, then 1000 tics", best_compatibility, kText40, {5}, 1001},
    {"a second press ends it", best_compatibility, kText40, {5, 40}, 40},
    {"an empty text: 250 tics", best_compatibility, "", {}, 251},
    {"an empty text, hurried", best_compatibility, "", {3}, 1001},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    s_E1TEXT = c.text;
    FinishEpisode(1, c.complevel);
    EXPECT_EQ(finaletext, c.text);
    EXPECT_STREQ(finaleflat, "FLOOR4_8");
    EXPECT_EQ(musicnum_current, mus_victor);
    EXPECT_EQ(TextEndsAt(c.presses), c.ends_at);
    EXPECT_EQ(finalecount, 0);
    EXPECT_EQ(wipegamestate, GS_BAD);
    EXPECT_EQ(gameaction, ga_nothing);
    // The end picture stays.
    for (int i = 0; i < 50; i++)
      Tic(i == 10);
    EXPECT_EQ(finalestage, 1);
    EXPECT_EQ(gamestate, GS_FINALE);
    RS_RenderFrame();
    EXPECT_TRUE(SS_PictureAt("HELP2", 0, 0));
  }
}

TEST_F(EpisodeFinaleTest, EachEpisodeHasItsFlatTextAndPicture)
{
  struct Case {
    GameMode_t mode;
    int episode;
    const char *flat;
    const char **text;
    const char *picture;
  } cases[] = {
    {retail, 1, "FLOOR4_8", &s_E1TEXT, "CREDIT"}, {registered, 2, "SFLR6_1", &s_E2TEXT, "VICTORY2"},
    {retail, 4, "MFLR8_3", &s_E4TEXT, "ENDPIC"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.picture);
    gamemode = c.mode;
    gameepisode = c.episode;
    F_StartFinale();
    EXPECT_STREQ(finaleflat, c.flat);
    EXPECT_EQ(finaletext, *c.text);
    finalestage = 1;
    RS_RenderFrame();
    EXPECT_TRUE(SS_PictureAt(c.picture, 0, 0));
  }
}

// The third episode's text ends in the scrolling picture: the first picture
// until tic 230, both halves on the way, the second from tic 870, then the
// closing animation with a pistol shot for each of its six new stages.
TEST_F(EpisodeFinaleTest, TheThirdEpisodeScrollsAndCloses)
{
  s_E3TEXT = "";
  FinishEpisode(3, best_compatibility);
  EXPECT_STREQ(finaleflat, "MFLR8_4");
  EXPECT_EQ(TextEndsAt({}), 251);
  EXPECT_EQ(musicnum_current, mus_bunny);

  struct Frame {
    int count;
    std::vector<std::pair<const char *, int>> pictures;  // name, x
  } frames[] = {
    {1, {{"PFUB1", 0}}},
    {230, {{"PFUB1", 0}}},
    {232, {{"PFUB1", 1}, {"PFUB2", -319}}},
    {550, {{"PFUB1", 160}, {"PFUB2", -160}}},
    {867, {{"PFUB1", 318}, {"PFUB2", -2}}},
    {870, {{"PFUB2", 0}}},
    {1129, {{"PFUB2", 0}}},
  };
  for (const Frame &f : frames) {
    SCOPED_TRACE(f.count);
    while (finalecount < f.count)
      Tic();
    RS_RenderFrame();
    for (const auto &p : f.pictures)
      EXPECT_TRUE(SS_PictureAt(p.first, p.second, 0)) << p.first << " at " << p.second;
    EXPECT_FALSE(SS_PictureAt("END0", 108, 68));
  }
  SS_TakeSounds();

  // From tic 1130 the closing pictures, one drawn each frame.
  std::vector<int> shots_at;
  std::string last;
  while (finalecount < 1230) {
    Tic();
    RS_RenderFrame();
    for (int s : SS_TakeSounds())
      if (s == sfx_pistol)
        shots_at.push_back(finalecount);
    for (int e = 0; e <= 6; e++) {
      std::string name = "END" + std::to_string(e);
      if (SS_PictureAt(name.c_str(), 108, 68))
        last = name;
    }
    if (finalecount == 1130 || finalecount == 1179) {
      EXPECT_EQ(last, "END0");
    }
    if (finalecount == 1185) {
      EXPECT_EQ(last, "END1");
    }
  }
  EXPECT_EQ(shots_at, (std::vector<int>{1185, 1190, 1195, 1200, 1205, 1210}));
  EXPECT_EQ(last, "END6");
}

struct EpisodeGolden {
  const char *name;
  int episode, tics;
  int width, height;
  const char *md5;
};

class EpisodeGoldenTest : public EpisodeFinaleTest, public ::testing::WithParamInterface<EpisodeGolden> {};

TEST_P(EpisodeGoldenTest, MatchesItsPicture)
{
  const EpisodeGolden &g = GetParam();
  RS_SetResolution(g.width, g.height);
  s_E2TEXT = kText40;
  s_E3TEXT = "";
  FinishEpisode(g.episode, best_compatibility);
  for (int i = 0; i < g.tics; i++)
    Tic();
  RS_RenderFrame();
  RS_ExpectGolden(g.name, g.md5);
  RS_SetResolution(320, 200);
}

const EpisodeGolden episode_goldens[] = {
  {"finale_episode_text", 2, 80, 320, 200, "8b7f405060abf77f76b1d9ddadd7b7dc"},
  {"finale_episode_text_wide", 2, 80, 1280, 720, "5287384faf3e47470188dee3ce0adbe7"},
  {"finale_scroll", 3, 251 + 600, 320, 200, "ba01b82b555e04caabe86190d7804541"},
  {"finale_scroll_wide", 3, 251 + 600, 1280, 720, "66b0c9352de4596cb998a30735ed6bbc"},
};

INSTANTIATE_TEST_SUITE_P(Frames, EpisodeGoldenTest, ::testing::ValuesIn(episode_goldens),
                         [](const ::testing::TestParamInfo<EpisodeGolden> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
