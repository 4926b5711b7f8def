// The screens of the episode kind drawn over its bare main data file (the
// episode sample's twin without what such files lack, tools/mksample.cpp),
// over the engine's own resource file, with sound through SDL's disk audio
// driver: the pages only this kind has (the episode choice, the read-this
// pages with the credits), and an episode's last intermission and its finale
// with their music. The screens both kinds share are tested on the other
// kind's bare file (d_display_bare_test.cpp).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bare_screens.h"
#include "g_game.h"
#include "g_level.h"
#include "g_state.h"
#include "i_sound.h"
#include "level_support.h"
#include "m_menu.h"
#include "render_support.h"
#include "s_sound.h"
#include "screen_support.h"
#include "sounds.h"
#include "test_support.h"
#include "v_palette.h"
#include "v_video.h"
#include "w_wad.h"

namespace {

struct BareEpisodeScreens : BareScreenTest {
  void SetUp() override
  {
    StartOn(true);
    ASSERT_EQ(gamemode, registered);
  }
};

TEST_F(BareEpisodeScreens, TheEpisodeAndReadThisPagesAreDrawn)
{
  struct Page {
    const char *keys;
    menu_t *page;
  } pages[] = {
    {"escape", &MainDef},
    {"escape,return", &EpiDef},
    {"escape,return,return", &NewDef},
    {"escape,up,up,return", &ReadDef1},
    {"escape,up,up,return,return", &ReadDef2},
  };
  for (const Page &p : pages) {
    SCOPED_TRACE(p.keys);
    M_ClearMenus();
    MainDef.lastOn = EpiDef.lastOn = 0;
    Keys(p.keys);
    EXPECT_EQ(currentMenu, p.page);
    EXPECT_TRUE(DrawsOverTheView());
    EXPECT_FALSE(SS_TakeSounds().empty()) << "the keys click";
  }
  // The first read-this page is the credits, with the resource file's title.
  M_ClearMenus();
  MainDef.lastOn = 0;
  Keys("escape,up,up,return");
  RS_RenderFrame();
  const int lump = W_CheckNumForName("TURVEL", ns_global);
  ASSERT_GE(lump, 0);
  EXPECT_TRUE(lumpinfo[lump].flags & LUMP_INTERNAL);
  EXPECT_TRUE(SS_Shows([&](int d) {
    V_DrawNumPatch(81 + d, 9, 0, lump, CR_GOLD, (patch_translation_e)(VPT_STRETCH | VPT_TRANS));
  }));
}

// The first episode's last map: its intermission over the episode map, then
// its finale, each with the track such files carry.
TEST_F(BareEpisodeScreens, AnEpisodesIntermissionAndFinaleAreDrawnWithTheirMusic)
{
  std::string log = ThroughTheIntermission(8, &S_music[mus_inter]);
  EXPECT_EQ(log.find("no music lump"), std::string::npos) << log;
  ExpectTheFinaleDrawnAndHeard(&S_music[mus_victor]);
}

}  // namespace
