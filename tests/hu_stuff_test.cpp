// The heads-up display over MAP01 of the sample: the level title of every
// game mode, mission, episode and map, empty out of the name tables; the
// automap's exact statistics, time and coordinate lines, the title hidden
// over an overlay on a full-height view; the crosshair's place at 320x200
// and 640x400, scaled or not, over a full view or above the status bar;
// every rule that hides it, and no crosshair without its picture; a
// crosshair locked on a target, held inside the view window; the custom
// messages: their refusals, a secret's message shown for 70 tics with its
// sound, after which the crosshair is back, and a message that waits.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "am_map.h"
#include "d_strings.h"
#include "g_state.h"
#include "hu_stuff.h"
#include "i_timer.h"
#include "info.h"
#include "m_configvars.h"
#include "m_menu.h"
#include "p_mobj.h"
#include "p_tick.h"
#include "r_drawflush.h"
#include "r_main.h"
#include "render_support.h"
#include "screen_support.h"
#include "sound_log.h"
#include "sounds.h"
#include "st_stuff.h"
#include "v_palette.h"
#include "v_patch.h"
#include "v_video.h"
#include "w_wad.h"

namespace {

struct HudTest : ::testing::Test {
  void SetUp() override
  {
    RS_SetScreenBlocks(11);
    RS_SetResolution(320, 200);
    RS_LoadData();
    RS_StartLevel(1);
    RS_RemoveThings();
    RS_SetView(256, 256, 0);
    players[0].readyweapon = wp_pistol;
    for (custom_message_t &m : custom_message)
      m = custom_message_t();
  }
  void TearDown() override
  {
    automapmode = 0;
    hudadd_crosshair = hudadd_crosshair_scale = hudadd_crosshair_lock_target = hudadd_crosshair_target = 0;
    map_point_coordinates = 0;
    map_level_stat = 1;
    menuactive = 0;
    paused = 0;
    gamemode = commercial;
    gamemission = vorn2;
    gameepisode = gamemap = 1;
    totalleveltimes = 0;
  }
};

// The box of the pixels drawn on the cleared frame; w 0 when none.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};
Box DrawnBox(void)
{
  int x0 = SCREENWIDTH, y0 = SCREENHEIGHT, x1 = -1, y1 = -1;
  for (int y = 0; y < SCREENHEIGHT; y++)
    for (int x = 0; x < SCREENWIDTH; x++)
      if (RS_Pixel(x, y)) {
        x0 = std::min(x0, x), y0 = std::min(y0, y);
        x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  Box b;
  if (x1 >= 0)
    b = {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
  return b;
}

TEST_F(HudTest, LevelTitles)
{
  struct Case {
    GameMode_t mode;
    GameMission_t mission;
    int episode, map;
    const char *const *title;  // null: empty
  } cases[] = {
    {shareware, vorn, 1, 1, &s_HUSTR_E1M1},
    {registered, vorn, 2, 3, &s_HUSTR_E2M3},
    {retail, vorn, 4, 9, &s_HUSTR_E4M9},
    {commercial, vorn2, 1, 5, &s_HUSTR_5},
    {commercial, vorn2, 1, 33, &s_HUSTR_33},
    {commercial, pack_rux, 1, 7, &s_THUSTR_7},
    {commercial, pack_kast, 1, 32, &s_PHUSTR_32},
    {commercial, pack_vulme, 1, 4, &s_HUSTR_4},
    // This mission names its maps from the first episode's whatever the episode.
    {retail, quop, 2, 3, &s_HUSTR_E1M3},
    // Maps the tables have no name for.
    {commercial, vorn2, 1, 34, nullptr},
    {commercial, pack_rux, 1, 33, nullptr},
    {commercial, pack_kast, 1, 33, nullptr},
    {registered, vorn, 1, 10, nullptr},
    {retail, vorn, 6, 1, nullptr},
    {registered, vorn, 0, 1, nullptr},
    {commercial, vorn2, 1, 0, nullptr},
    {retail, quop, 1, 46, nullptr},
  };
  for (const Case &c : cases) {
    gamemode = c.mode;
    gamemission = c.mission;
    gameepisode = c.episode;
    gamemap = c.map;
    HU_Start();
    EXPECT_STREQ(w_title.l, c.title ? *c.title : "") << c.mode << " " << c.mission << " " << c.episode << " "
                                                     << c.map;
  }
  gamestate = GS_INTERMISSION;
  gamemap = 1;
  HU_Start();
  EXPECT_STREQ(w_title.l, "");
  gamestate = GS_LEVEL;
}

TEST_F(HudTest, AutomapStatisticsAndCoordinates)
{
  player_t *p = &players[0];
  p->killcount = 3;
  p->resurectedkillcount = 1;
  p->secretcount = 1;
  p->itemcount = 5;
  totalkills = 10;
  totalsecret = 2;
  totalitems = 7;
  leveltime = 35 * 3725 + 17;  // 1 h 2 min 5 s
  totalleveltimes = 0;
  map_point_coordinates = 1;
  realframe = vtrue;
  automapmode = am_active;
  HU_Start();
  HU_Drawer();
  EXPECT_STREQ(w_map_monsters.l, "Monsters: \0332" "2/10");
  EXPECT_STREQ(w_map_secrets.l, "Secrets: \0332" "1/2");
  EXPECT_STREQ(w_map_items.l, "Items: \0332" "5/7");
  EXPECT_STREQ(w_map_time.l, "01:02:05");
  EXPECT_STREQ(w_map_totaltime.l, "");  // the first level of the run
  EXPECT_STREQ(w_coordx.l, "X: 256  ");
  EXPECT_STREQ(w_coordy.l, "Y: 256  ");
  EXPECT_STREQ(w_coordz.l, "Z: 0    ");

  // From the second level on, the total of the run so far, and the value
  // colour from its setting.
  totalleveltimes = 35 * 3600 * 2;
  hudcolor_mapstat_value = 7;
  HU_Drawer();
  EXPECT_STREQ(w_map_totaltime.l, "03:02:05");
  EXPECT_STREQ(w_map_monsters.l, "Monsters: \0337" "2/10");
  hudcolor_mapstat_value = 2;

  // The coordinates are rebuilt on frames that show a new tic only.
  players[0].mo->x += 100 << 16;
  realframe = vfalse;
  HU_Drawer();
  EXPECT_STREQ(w_coordx.l, "X: 256  ");
  realframe = vtrue;
  HU_Drawer();
  EXPECT_STREQ(w_coordx.l, "X: 356  ");
}

// Whether the title draws: only its line is drawn, on a cleared frame.
bool TitleDrawn(void)
{
  map_level_stat = 0;
  map_point_coordinates = 0;
  SS_ClearScreen();
  HU_Drawer();
  return DrawnBox().w > 0;
}

TEST_F(HudTest, TheTitleShowsOverTheAutomapButNotOverAnOverlayOnAFullView)
{
  HU_Start();
  ASSERT_GT(w_title.len, 0);
  automapmode = 0;
  EXPECT_FALSE(TitleDrawn());
  automapmode = am_active;
  EXPECT_TRUE(TitleDrawn());
  const int h = hu_font[0].height;
  Box b = DrawnBox();
  EXPECT_GE(b.y, 167 - h);
  EXPECT_LE(b.y + b.h, 168);
  automapmode = am_active | am_overlay;
  EXPECT_FALSE(TitleDrawn());
  // The coordinates and statistics still are.
  map_level_stat = 1;
  SS_ClearScreen();
  HU_Drawer();
  EXPECT_GT(DrawnBox().w, 0);
  // Over a view above the status bar the overlay keeps the title.
  RS_SetScreenBlocks(10);
  EXPECT_TRUE(TitleDrawn());
}

// Where the crosshair draws on the cleared frame.
Box Crosshair(void)
{
  HU_Start();
  SS_ClearScreen();
  HU_Drawer();
  return DrawnBox();
}

TEST_F(HudTest, CrosshairPositions)
{
  struct Case {
    int width, height, blocks, scale;
    Box box;
  } cases[] = {
    // In screen pixels: centred in the screen, or in the view above the bar.
    {320, 200, 11, 0, {155, 95, 9, 9}},
    {320, 200, 10, 0, {155, 79, 9, 9}},
    {640, 400, 11, 0, {315, 195, 9, 9}},
    {640, 400, 10, 0, {315, 163, 9, 9}},
    // Scaled: placed in 320x200 units and drawn with the screens' scale.
    {320, 200, 11, 1, {155, 95, 9, 9}},
    {640, 400, 11, 1, {310, 190, 18, 18}},
    {640, 400, 10, 1, {310, 158, 18, 18}},
  };
  hudadd_crosshair = 1;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " blocks " + std::to_string(c.blocks) +
                 " scale " + std::to_string(c.scale));
    RS_SetScreenBlocks(c.blocks);
    RS_SetResolution(c.width, c.height);
    hudadd_crosshair_scale = c.scale;
    Box b = Crosshair();
    EXPECT_EQ(b.x, c.box.x);
    EXPECT_EQ(b.y, c.box.y);
    EXPECT_EQ(b.w, c.box.w);
    EXPECT_EQ(b.h, c.box.h);
  }
  RS_SetScreenBlocks(11);
  RS_SetResolution(320, 200);
}

TEST_F(HudTest, WhatHidesTheCrosshair)
{
  hudadd_crosshair = 1;
  ASSERT_GT(Crosshair().w, 0);
  struct Case {
    const char *what;
    void (*set)(void), (*reset)(void);
  } cases[] = {
    {"the fist", [] { players[0].readyweapon = wp_fist; }, [] { players[0].readyweapon = wp_pistol; }},
    {"the chainsaw", [] { players[0].readyweapon = wp_chainsaw; }, [] { players[0].readyweapon = wp_pistol; }},
    {"a pause", [] { paused = 1; }, [] { paused = 0; }},
    {"a menu", [] { menuactive = mnact_float; }, [] { menuactive = 0; }},
    {"the automap", [] { automapmode = am_active; }, [] { automapmode = 0; }},
    {"an overlay automap", [] { automapmode = am_active | am_overlay; }, [] { automapmode = 0; }},
    {"a custom message", [] { custom_message[0].ticks = 1; }, [] { custom_message[0].ticks = 0; }},
    {"no crosshair chosen", [] { hudadd_crosshair = 0; }, [] { hudadd_crosshair = 1; }},
    {"its picture missing", [] { crosshair_nam[1] = "NOCROSS"; }, [] { crosshair_nam[1] = "CROSS1"; }},
  };
  for (const Case &c : cases) {
    c.set();
    map_level_stat = 0;
    // The title and statistics of the automap cases stay out of the box.
    gamemap = 0;
    HU_Start();
    SS_ClearScreen();
    HU_Drawer();
    EXPECT_EQ(DrawnBox().w, 0) << c.what;
    c.reset();
    gamemap = 1;
    map_level_stat = 1;
    EXPECT_GT(Crosshair().w, 0) << c.what;
  }
}

// The sample carries crosshair pictures of its own, which the global lookup
// finds first; the crosshair still takes the engine's.
TEST_F(HudTest, TheCrosshairsAreTheEnginesOwnPictures)
{
  for (int c = 1; c < HU_CROSSHAIRS; c++) {
    hudadd_crosshair = c;
    HU_Start();
    ASSERT_GE(crosshair.lump, 0) << c;
    EXPECT_TRUE(lumpinfo[crosshair.lump].flags & LUMP_INTERNAL) << c;
    const int found = W_CheckNumForName(crosshair_nam[c], ns_global);
    EXPECT_NE(found, crosshair.lump) << c;
    EXPECT_EQ(lumpinfo[found].source, source_iwad) << c;
  }
}

TEST_F(HudTest, TheCrosshairLocksOnATargetInsideTheViewWindow)
{
  hudadd_crosshair = 1;
  hudadd_crosshair_lock_target = 1;
  hudadd_crosshair_target = 1;
  RS_SpawnThing(MT_POSSESSED, 400, 256);
  for (int blocks : {11, 8}) {
    SCOPED_TRACE(blocks);
    RS_SetScreenBlocks(blocks);
    for (double pitch : {0.0, -30.0, 30.0}) {
      SCOPED_TRACE(pitch);
      RS_SetView(256, 256, 0, pitch);
      HU_Start();
      RS_RenderFrame();
      ASSERT_GE(crosshair.target_sprite, 0);
      ASSERT_NE(crosshair.target_screen_x, 0.0f);
      // Ahead, so in the middle across; never out of the view window.
      EXPECT_NEAR(crosshair.target_screen_x, SCREENWIDTH / 2.0, 2.0);
      EXPECT_GE(crosshair.target_screen_y, viewwindowy);
      EXPECT_LE(crosshair.target_screen_y + crosshair.h, viewwindowy + viewheight);
      if (pitch == 0.0) {
        EXPECT_GT(crosshair.target_screen_y, viewwindowy) << "an unpitched target is inside, not at the edge";
      }
    }
  }
  // Without a thing ahead the crosshair sits in the middle again.
  RS_RemoveThings();
  RS_SetScreenBlocks(11);
  RS_SetView(256, 256, 0);
  HU_Start();
  RS_RenderFrame();
  EXPECT_EQ(crosshair.target_sprite, -1);
  EXPECT_EQ(crosshair.target_screen_x, 0.0f);
}

TEST_F(HudTest, CustomMessagesRefuseBadArguments)
{
  const char *msg = "A secret is revealed!";
  struct Case {
    int plr;
    const char *msg;
    int ticks, cm, sfx;
  } refused[] = {
    {-1, msg, 70, 5, sfx_secret}, {4, msg, 70, 5, sfx_secret}, {0, nullptr, 70, 5, sfx_secret},
    {0, msg, -1, 5, sfx_secret},  {0, msg, 70, -1, sfx_secret}, {0, msg, 70, 11, sfx_secret},
    {0, msg, 70, 5, -1},          {0, msg, 70, 5, 116},
  };
  for (const Case &c : refused) {
    EXPECT_FALSE(SetCustomMessage(c.plr, c.msg, 0, c.ticks, c.cm, c.sfx)) << c.plr << " " << c.cm << " " << c.sfx;
    for (const custom_message_t &m : custom_message)
      EXPECT_EQ(m.ticks, 0);
  }
  EXPECT_TRUE(SetCustomMessage(3, msg, 0, 70, 10, 115));
  EXPECT_EQ(custom_message[3].ticks, 70);
}

TEST_F(HudTest, ASecretsMessageShowsFor70TicsThenTheCrosshairIsBack)
{
  hudadd_crosshair = 1;
  HU_Start();
  SL_Start();
  ASSERT_TRUE(SetCustomMessage(0, "A secret is revealed!", 0, 70, CR_GOLD, sfx_secret));
  EXPECT_EQ(SL_Take(), std::vector<std::string>{"secret"});
  // Another player's message is not heard here.
  ASSERT_TRUE(SetCustomMessage(1, "A secret is revealed!", 0, 70, CR_GOLD, sfx_secret));
  EXPECT_TRUE(SL_Take().empty());
  SL_Stop();

  SS_ClearScreen();
  HU_Drawer();
  EXPECT_STREQ(w_custom_message.l, "A secret is revealed!");
  EXPECT_EQ(w_custom_message.cm, CR_GOLD);
  Box text = DrawnBox();
  EXPECT_GT(text.w, 0);
  EXPECT_LE(std::abs(text.x + text.w / 2 - 160), 3);  // centred, and no crosshair with it
  EXPECT_LT(text.y + text.h, ST_Y);

  RS_RunTics(69);
  EXPECT_EQ(custom_message[0].ticks, 1);
  SS_ClearScreen();
  HU_Drawer();
  EXPECT_EQ(DrawnBox().x, text.x);
  RS_RunTics(1);
  EXPECT_EQ(custom_message[0].ticks, 0);
  Box back = Crosshair();
  EXPECT_EQ(back.x, 155);
  EXPECT_EQ(back.w, 9);
}

TEST_F(HudTest, ADelayedMessageWaitsAsALevelThinker)
{
  ASSERT_TRUE(SetCustomMessage(0, "Later", 3, 10, CR_GREEN, 0));
  EXPECT_EQ(custom_message[0].ticks, 0);
  RS_RunTics(2);
  EXPECT_EQ(custom_message[0].ticks, 0);
  RS_RunTics(1);
  // Shown at the third tic, and counted down in that tic already.
  EXPECT_STREQ(custom_message[0].msg, "Later");
  EXPECT_EQ(custom_message[0].ticks, 9);
  EXPECT_EQ(custom_message[0].cm, CR_GREEN);
  int waiting = 0;
  for (thinker_t *th = P_NextThinker(NULL, th_all); th; th = P_NextThinker(th, th_all))
    waiting += th->function == T_ShowMessage;
  EXPECT_EQ(waiting, 0);
}

}  // namespace
