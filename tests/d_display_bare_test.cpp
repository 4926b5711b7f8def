// The screens drawn over a main data file as users have it: the sample's
// bare twin of the second game's kind (tools/mksample.cpp), which lacks what
// such files lack, over the engine's own resource file. Whole frames are
// drawn by the render harness, the keys go through its responder chain, and
// sound plays through SDL's disk audio driver: every menu page, every setup
// screen and page, every alternative HUD layout, the crosshairs, the
// automap, an intermission and a finale. Without what the resource file
// supplies, the same screens stop at the first lump missing.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "am_map.h"
#include "bare_screens.h"
#include "d_event.h"
#include "f_finale.h"
#include "g_game.h"
#include "g_level.h"
#include "g_state.h"
#include "hu_stuff.h"
#include "i_music.h"
#include "i_sound.h"
#include "level_support.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "m_menu.h"
#include "m_setup.h"
#include "p_switch.h"
#include "r_data.h"
#include "r_main.h"
#include "render_support.h"
#include "s_sound.h"
#include "screen_support.h"
#include "sounds.h"
#include "test_support.h"
#include "v_palette.h"
#include "v_video.h"
#include "w_wad.h"
#include "wad_fixtures.h"

namespace {

struct BareScreens : BareScreenTest {
  void SetUp() override
  {
    StartOn(false);
    ASSERT_EQ(gamemode, commercial);
    hud_num = 0;
    hudadd_crosshair = 0;
    RS_RenderFrame();
    view = SS_Screen();
  }
  void TearDown() override
  {
    BareScreenTest::TearDown();
    automapmode = 0;
    hud_num = 0;
    hudadd_crosshair = 0;
    hud_displayed = 0;
  }
};

// Text of the small font, as the menus write it, at its place.
bool TextAt(const char *text, int x, int y, int cm)
{
  return SS_Shows([&](int d) { M_WriteText(x + d, y, text, cm); });
}

// A title as the pages write it in place of their title picture.
bool TitleTextAt(const char *text, int y)
{
  return TextAt(text, 160 - M_StringWidth(text) / 2, y - M_StringHeight(text) / 2 + 8, CR_GOLD);
}

TEST_F(BareScreens, EveryMenuPageIsDrawnWithItsClicks)
{
  struct Page {
    const char *keys;
    menu_t *page;  // null: a question over the page
  } pages[] = {
    {"escape", &MainDef},
    {"escape,return", &NewDef},
    {"escape,down,down,return", &LoadDef},
    {"escape,down,down,down,return", &SaveDef},
    {"escape,down,return", &OptionsDef},
    {"escape,down,return,up,return", &SoundDef},
    {"escape,down,return,up,up,return", &MouseDef},
    {"escape,down,return,down,return", &SetupDef},
    {"escape,down,return,down,down,return", nullptr},  // end the game?
    {"escape,up,return", nullptr},                     // quit?
  };
  for (const Page &p : pages) {
    SCOPED_TRACE(p.keys);
    M_ClearMenus();
    messageToPrint = 0;
    MainDef.lastOn = OptionsDef.lastOn = 0;
    Keys(p.keys);
    if (p.page) {
      EXPECT_EQ(currentMenu, p.page);
    } else {
      EXPECT_TRUE(messageToPrint);
    }
    EXPECT_TRUE(DrawsOverTheView());
    EXPECT_FALSE(SS_TakeSounds().empty()) << "the keys click";
  }
  messageToPrint = 0;

  // The main page's title picture is the main data file's under another
  // name: the game's title stands in as text. The pages of the engine's own
  // words show their entries' texts.
  M_ClearMenus();
  Keys("escape");
  RS_RenderFrame();
  EXPECT_TRUE(TitleTextAt("VORN", 2));
  M_SetupNextMenu(&OptionsDef);
  RS_RenderFrame();
  EXPECT_TRUE(TextAt("GENERAL", 60, 37 - M_StringHeight("GENERAL") / 2 + 8, CR_RED));
}

TEST_F(BareScreens, EverySetupScreenAndPageIsDrawn)
{
  struct Screen {
    const char *keys;  // from the options page
    int screen, pages;
    const char *title;
  } screens[] = {
    {"return", 8, 8, "GENERAL"},
    {"down,return,return", 9, 3, "VORN COMPATIBILITY"},
    {"down,return,down,return", 1, 7, "KEY BINDINGS"},
    {"down,return,down,down,return", 2, 1, "WEAPONS"},
    {"down,return,down,down,down,return", 3, 2, "STATUS BAR / HUD"},
    {"down,return,down,down,down,down,return", 4, 3, "AUTOMAP"},
    {"down,return,down,down,down,down,down,return", 5, 1, "ENEMIES"},
    {"down,return,down,down,down,down,down,down,return", 6, 1, "MESSAGES"},
    {"down,return,down,down,down,down,down,down,down,return", 7, 1, "CHAT STRINGS"},
  };
  for (const Screen &s : screens) {
    SCOPED_TRACE(s.title);
    M_ClearMenus();
    MainDef.lastOn = OptionsDef.lastOn = SetupDef.lastOn = 0;
    Keys(std::string("escape,down,return,") + s.keys);
    ASSERT_TRUE(setup_active);
    EXPECT_EQ(setup_screen, s.screen);
    std::vector<uint32_t> last;
    for (int page = 0; page < s.pages; page++) {
      SCOPED_TRACE(page);
      if (page)
        Keys("right");
      EXPECT_EQ(mult_screens_index, page);
      RS_RenderFrame();
      EXPECT_TRUE(TitleTextAt(s.title, 2));
      EXPECT_NE(SS_Screen(), last);
      last = SS_Screen();
    }
    Keys("escape");
    EXPECT_FALSE(setup_active);
  }
  // The reset question over the enemies screen, and the palette picker of
  // the automap screen's second page.
  MainDef.lastOn = OptionsDef.lastOn = SetupDef.lastOn = 0;
  Keys("escape,down,return,down,return,down,down,down,down,down,return,up,return");
  EXPECT_TRUE(default_verify);
  EXPECT_TRUE(DrawsOverTheView());
  Keys("n,escape");
  MainDef.lastOn = OptionsDef.lastOn = SetupDef.lastOn = 0;
  Keys("escape,down,return,down,return,down,down,down,down,return,right,return");
  EXPECT_TRUE(colorbox_active);
  EXPECT_TRUE(DrawsOverTheView());
  Keys("escape,escape");
  EXPECT_FALSE(setup_active);
  EXPECT_FALSE(SS_TakeSounds().empty());
}

TEST_F(BareScreens, EveryHudLayoutAndCrosshairIsDrawn)
{
  hud_displayed = 1;
  for (int layout = 1; layout <= 6; layout++) {
    SCOPED_TRACE(layout);
    hud_num = layout;
    HU_Start();
    EXPECT_TRUE(DrawsOverTheView());
  }
  // The big numbers' icons are the resource file's.
  for (char c : {'?', 'A', 'B'}) {
    const patchnum_t &glyph = hu_font_hud[c - HU_FONTSTART];
    ASSERT_GE(glyph.lumpnum, 0) << c;
    EXPECT_TRUE(lumpinfo[glyph.lumpnum].flags & LUMP_INTERNAL) << c;
  }
  hud_num = 0;
  for (int c = 1; c < HU_CROSSHAIRS; c++) {
    SCOPED_TRACE(c);
    hudadd_crosshair = c;
    HU_Start();
    ASSERT_GE(crosshair.lump, 0);
    EXPECT_TRUE(DrawsOverTheView());
  }
}

TEST_F(BareScreens, TheAutomapIsDrawn)
{
  Keys("tab");
  ASSERT_TRUE(automapmode & am_active);
  EXPECT_TRUE(DrawsOverTheView());
  Keys("tab");
  EXPECT_FALSE(automapmode & am_active);
}

// MAP06 ends in the second game's first text. The intermission's track goes
// by another name in such files: no music there, one warning; the finale's
// is there and plays, and the device writes it out.
TEST_F(BareScreens, AnIntermissionAndAFinaleAreDrawnWithTheirMusic)
{
  std::string log = ThroughTheIntermission(6, nullptr);
  const std::string warning = "S_ChangeMusic: no music lump d_vn2int; playing no music\n";
  EXPECT_NE(log.find(warning), std::string::npos) << log;
  EXPECT_EQ(log.find(warning), log.rfind(warning)) << log;
  ExpectTheFinaleDrawnAndHeard(&S_music[mus_read_m]);
}

TEST_F(BareScreens, TheCreditsShowTheEnginesTitle)
{
  M_DrawCredits();
  const int lump = W_CheckNumForName("TURVEL", ns_global);
  ASSERT_GE(lump, 0);
  EXPECT_TRUE(lumpinfo[lump].flags & LUMP_INTERNAL);
  EXPECT_TRUE(SS_Shows([&](int d) {
    V_DrawNumPatch(81 + d, 9, 0, lump, CR_GOLD, (patch_translation_e)(VPT_STRETCH | VPT_TRANS));
  }));
}

// ---------------------------------------------------------------------------
// Without what the resource file supplies
// ---------------------------------------------------------------------------
//
// Each case loads the bare file over a resource file without some of what
// it supplies, in a process of its own, and does what its screen does: the
// first lump missing stops it, named. Left out whole, the start-up's heads-
// up display is the first to ask.

struct Without {
  const char *what;
  std::vector<std::string> names;  // left out; empty: everything supplied
  std::function<void(void)> act;   // after the data is loaded
  const char *message;
};


void OpenSetupPage(int screen, int page)
{
  RS_StartLevel(1);
  M_StartControlPanel();
  M_SetupNextMenu(&SetupDef);
  switch (screen) {
    case 3: M_Automap(0); break;
    case 4: M_Enemy(0); break;
    default: M_Weapons(0); break;
  }
  std::string err;
  for (int i = 0; i < page; i++)
    RS_PostKeys("right", &err);
}

std::vector<Without> WithoutCases(void)
{
  std::vector<std::string> fonts = {"STBR123", "STBR124", "STBR125", "STBR126", "STBR127", "DIG45", "DIG47",
                                    "DIG58",   "DIG91",   "DIG93"};
  for (char c = '0'; c <= '9'; c++)
    fonts.push_back(std::string("DIG") + c);
  for (char c = 'A'; c <= 'Z'; c++)
    fonts.push_back(std::string("DIG") + c);
  std::string err;
  return {
    {"everything", {}, [] {}, "W_GetNumForName: DIG45 not found"},
    {"the fonts", fonts, [] {}, "W_GetNumForName: DIG45 not found"},
    {"the keys of card and skull", {"STKEYS6", "STKEYS7", "STKEYS8"}, [] {}, "W_GetNumForName: STKEYS6 not found"},
    {"the switch list", {"SWITCHES"}, [] { P_InitSwitchList(); }, "W_GetNumForName: SWITCHES not found"},
    {"the animation list", {"ANIMATED"}, [] { P_InitPicAnims(); }, "W_GetNumForName: ANIMATED not found"},
    {"the reset button",
     {"M_BUTT1", "M_BUTT2"},
     [] {
       OpenSetupPage(1, 0);
       RS_RenderFrame();
     },
     "W_GetNumForName: M_BUTT1 not found"},
    {"the reset question's panel",
     {"M_VBOX"},
     [] {
       OpenSetupPage(4, 0);
       std::string e;
       RS_PostKeys("up,return", &e);
       for (int i = 0; i < 20; i++) {
         whichSkull = (short)(i & 1);
         RS_RenderFrame();
       }
     },
     "W_GetNumForName: M_VBOX not found"},
    {"the palette picker",
     {"M_COLORS", "M_PALSEL"},
     [] {
       OpenSetupPage(3, 1);
       std::string e;
       RS_PostKeys("return", &e);
       RS_RenderFrame();
     },
     "W_GetNumForName: M_COLORS not found"},
    {"the no-colour mark",
     {"M_PALNO"},
     [] {
       OpenSetupPage(3, 2);
       RS_RenderFrame();
     },
     "W_GetNumForName: M_PALNO not found"},
  };
}

TEST(BareScreensDeathTest, WithoutWhatTheResourceFileSuppliesTheScreensStopAtTheFirstLumpMissing)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const Without &w : WithoutCases()) {
    SCOPED_TRACE(w.what);
    EXPECT_EXIT(
        {
          StdoutToStderr();
          std::vector<std::string> names = w.names.empty() ? ResourceSuppliedNames() : w.names;
          RS_SetScreenBlocks(11);
          RS_SetResolution(320, 200);
          RS_LoadData({}, BareSampleWadPath(), WriteResourceWithout(MakeTempDir(), names));
          w.act();
          fprintf(stderr, "nothing stopped it\n");
          exit(0);
        },
        ::testing::ExitedWithCode(255), w.message);
  }
}

}  // namespace
