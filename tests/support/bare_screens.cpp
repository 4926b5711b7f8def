// The screens over a bare main data file.

#include "bare_screens.h"

#include "g_level.h"
#include "g_state.h"
#include "i_sound.h"
#include "level_support.h"
#include "m_menu.h"
#include "m_setup.h"
#include "render_support.h"
#include "s_sound.h"
#include "screen_support.h"
#include "sounds.h"
#include "test_support.h"

// The path is made on the first call and then stays the same for the whole process, because the
// device is opened on it once and later tests read that same file.
const std::string &BareScreenTest::AudioFile(void)
{
  static const std::string path = MakeTempDir() + "/out.raw";
  return path;
}

void BareScreenTest::StartOn(bool episodes)
{
  // Data and sound device are set up by the first test alone, so its `episodes` picks the bare
  // file for the whole process.
  static bool loaded;
  if (!loaded) {
    RS_SetScreenBlocks(11);
    RS_SetResolution(320, 200);
    RS_LoadData({}, BareSampleWadPath(episodes));
    SS_EnableDeviceSound(AudioFile());
    loaded = true;
  }
  ASSERT_TRUE(sound_inited);
  RS_StartLevel(1);
  RS_RunTics(1);
  {
    TranMapFileLock lock;  // M_Init may rewrite the shared "tranmap.dat"
    M_Init();
  }
  M_ClearMenus();
  // Puts each menu's cursor back on its first item, so a key sequence does not depend on the test
  // before.
  MainDef.lastOn = EpiDef.lastOn = OptionsDef.lastOn = SetupDef.lastOn = 0;
  // Taken with the menus closed and before the test's own input: DrawsOverTheView compares with
  // this picture.
  RS_RenderFrame();
  view = SS_Screen();
  S_Stop();
}

void BareScreenTest::TearDown()
{
  M_ClearMenus();
  messageToPrint = 0;
}

void BareScreenTest::Keys(const std::string &names)
{
  std::string err;
  ASSERT_TRUE(RS_PostKeys(names, &err)) << err;
}

bool BareScreenTest::DrawsOverTheView(void)
{
  RS_RenderFrame();
  return SS_Screen() != view;
}

std::string BareScreenTest::ThroughTheIntermission(int map, const musicinfo_t *track)
{
  RS_StartLevel(map);
  RS_RunTics(1);
  testing::internal::CaptureStdout();
  // The exit is carried out in the tic that follows, so the state is looked at only after it.
  G_ExitLevel();
  RS_RunTics(1);
  EXPECT_EQ(gamestate, GS_INTERMISSION);
  EXPECT_TRUE(DrawsOverTheView());
  EXPECT_EQ(mus_playing, track);
  EXPECT_TRUE(RS_LeaveIntermission());
  // Gives up after five tics; ExpectTheFinaleDrawnAndHeard then reports the wrong state.
  for (int i = 0; i < 5 && gamestate != GS_FINALE; i++)
    RS_RunTics(1);
  return testing::internal::GetCapturedStdout();
}

void BareScreenTest::ExpectTheFinaleDrawnAndHeard(const musicinfo_t *track)
{
  ASSERT_EQ(gamestate, GS_FINALE);
  EXPECT_EQ(mus_playing, track);
  for (int i = 0; i < 40; i++) {
    RS_RunTics(1);
    RS_RenderFrame();
  }
  EXPECT_TRUE(DrawsOverTheView());
  EXPECT_GT(SS_WaitForSound(AudioFile(), 100), 100) << "the finale's music";
}
