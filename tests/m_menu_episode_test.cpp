// The menus over the episode-kind sample (E1M1..E3M9, the first game's
// registered kind): the main page keeps its read-this entry, new games go
// through the episode page, whose fourth entry (the data has its picture)
// shows from compatibility level 3 on and starts the first episode with a
// warning; the read-this pages lead to the extended help; the key help hides
// the rows of the weapon this game lacks.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "g_compat.h"
#include "g_game.h"
#include "g_level.h"
#include "g_state.h"
#include "m_menu.h"
#include "m_setup.h"
#include "render_support.h"
#include "test_support.h"

namespace {

std::string EpisodeSample(void)
{
  return std::string(OSTREL_BUILD_DIR) + "/ostrel-sample-ep.wad";
}

struct EpisodeMenuTest : ::testing::Test {
  void SetUp() override
  {
    RS_SetResolution(320, 200);
    RS_LoadData({}, EpisodeSample());
    ASSERT_EQ(gamemode, registered);
    {
      TranMapFileLock lock;  // M_Init may rewrite the shared "tranmap.dat"
      M_Init();
    }
    compatibility_level = best_compatibility;
  }
  void TearDown() override { menuactive = 0; }
};

vboolean Key(int key)
{
  event_t ev = {};
  ev.type = ev_keydown;
  ev.data1 = key;
  return M_Responder(&ev);
}

TEST_F(EpisodeMenuTest, PagesOfTheEpisodeKind)
{
  EXPECT_EQ(MainDef.numitems, 6);
  EXPECT_EQ(MainDef.y, 64);
  EXPECT_EQ(NewDef.prevMenu, &EpiDef);
  EXPECT_EQ(ReadDef2.y, 15);
  EXPECT_EQ(ExtHelpDef.prevMenu, &ReadDef2);
  int rows = 0;
  for (const setup_menu_t *row = helpstrings; !(row->m_flags & ROW_END); row++) {
    if (!strcmp(row->m_text, "SSG")) {
      EXPECT_EQ(row->m_flags, ROW_SKIP) << "hidden: neither drawn nor selectable";
    }
    if (!strcmp(row->m_text, "PLASMA") || !strcmp(row->m_text, "BFG")) {
      EXPECT_TRUE(row->m_flags & ROW_KEY) << row->m_text;
    }
    rows++;
  }
  EXPECT_GT(rows, 50);
}

TEST_F(EpisodeMenuTest, TheFourthEpisodeStartsTheFirst)
{
  struct {
    int level;
    short entries;
  } cases[] = {{vorn2_19_compatibility, 3}, {xovvorn_compatibility, 4}, {best_compatibility, 4}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.level);
    compatibility_level = c.level;
    M_StartControlPanel();
    itemOn = 0;
    Key(key_menu_enter);
    ASSERT_EQ(currentMenu, &EpiDef);
    EXPECT_EQ(EpiDef.numitems, c.entries);
    M_ClearMenus();
  }

  M_StartControlPanel();
  M_SetupNextMenu(&EpiDef);
  itemOn = 3;
  testing::internal::CaptureStdout();
  Key(key_menu_enter);
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("M_Episode: 4th episode requires SovrelleVORN\n"), std::string::npos) << log;
  ASSERT_EQ(currentMenu, &NewDef);
  itemOn = 3;
  gameaction = ga_nothing;
  Key(key_menu_enter);
  EXPECT_EQ(gameaction, ga_newgame);
  EXPECT_EQ(d_skill, sk_hard);
  EXPECT_EQ(d_episode, 1);
  EXPECT_EQ(d_map, 1);

  // The third episode starts itself.
  M_StartControlPanel();
  M_SetupNextMenu(&EpiDef);
  itemOn = 2;
  Key(key_menu_enter);
  itemOn = 0;
  Key(key_menu_enter);
  EXPECT_EQ(d_episode, 3);
  gameaction = ga_nothing;
}

TEST_F(EpisodeMenuTest, ReadThisLeadsToTheExtendedHelp)
{
  M_StartControlPanel();
  itemOn = 4;
  Key(key_menu_enter);  // read this
  ASSERT_EQ(currentMenu, &ReadDef1);
  RS_RenderFrame();
  EXPECT_TRUE(inhelpscreens);  // the credits page
  Key(key_menu_enter);
  ASSERT_EQ(currentMenu, &ReadDef2);
  Key(key_menu_enter);
  EXPECT_EQ(currentMenu, &ExtHelpDef);
  EXPECT_EQ(extended_help_index, 1);
  Key(key_menu_backspace);
  EXPECT_EQ(currentMenu, &ReadDef2);
}

}  // namespace
