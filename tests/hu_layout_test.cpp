// Alternative HUD layouts: the layout lump's grammar, every widget's text
// and colour for the display player's state, stepping through layouts with
// the HUD key, and kept pictures of the shipped layouts.
//
// To accept changed pictures after checking them by eye:
//   OSTREL_UPDATE_GOLDEN=1 build/tests/hu_layout_test

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d_display.h"
#include "d_event.h"
#include "d_player.h"
#include "g_game.h"
#include "g_state.h"
#include "game_support.h"
#include "hu_layout.h"
#include "hu_stuff.h"
#include "i_timer.h"
#include "level_support.h"
#include "m_configvars.h"
#include "p_inter.h"
#include "render_support.h"
#include "st_stuff.h"
#include "test_support.h"
#include "v_palette.h"
#include "w_wad.h"
#include "wad_fixtures.h"
#include "wadwriter.h"

namespace {

// Reads a layout text as the lump of the engine's own WAD would be.
void ReadLayouts(const std::string &text)
{
  // Numbers the WAD files, so each call writes a new one (hud0.wad, hud1.wad and so on) into the
  // one directory kept for the whole run.
  static int n;
  static const std::string dir = MakeTempDir();
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  // The lump is exactly the bytes of the text, with no zero at its end, so the reader has to stop
  // by the lump's length.
  WW_AddLump(&wad, "HUDTEXT", std::vector<uint8_t>(text.begin(), text.end()));
  LoadLevelWads({WriteWad(dir + "/hud" + std::to_string(n++) + ".wad", wad)});
  HU_ReadLayouts(W_GetNumForName("HUDTEXT"));
}

// The layouts as "name x y flags" per item, layouts joined by "|".
std::string Layouts(void)
{
  // Works from the globals that HU_ReadLayouts fills. An empty layout adds no text, only its "|":
  // three empty ones give "||", while a single empty one and none at all both give "".
  std::string s;
  for (int i = 0; i < huds_count; i++) {
    if (i)
      s += "|";
    for (int j = 0; j < huds[i].count; j++) {
      const hud_widget_t &w = huds[i].items[j];
      // The flags are printed as the plain number, so a case also pins what the reader derives
      // from the position: health at 159 -101 gets 8, at -160 -100 it gets 5.
      s += (j ? "," : "") + std::string(w.name) + " " + std::to_string(w.x) + " " + std::to_string(w.y) + " " +
           std::to_string(w.flags);
    }
  }
  return s;
}

// Each case is a whole lump, and its result must hold nothing of the case before. Keywords and
// widget names match in either case, a name may be quoted, and text after the two numbers is
// ignored. A line with an unknown name, a missing number or a word in place of a number adds no
// widget and does not end the layout.
TEST(HudLayoutLump, Grammar)
{
  static const struct {
    const char *text, *layouts;
  } cases[] = {
    {"", ""},
    {"health 2 2\nhud\n", ""},  // before the first layout: ignored
    {"HUD the first\nHealth 170 10\nhud\n", "health 170 10 5|"},
    {"hUd\nhealth 10 150\nhealth 159 -101\nhealth -160 -100\n",
     "health 10 150 8,health 159 -101 8,health -160 -100 5"},
    {"hud\nammo_big 2 100\nnosuch 1 1\nhealth 1\nhealth x 2 3\n", "ammo_big 2 100 1028"},
    {"hud ; comment\n; a line of comment\ntracers 2 2\nkeys 3 4 and more\n", "tracers 2 2 4,keys 3 4 4"},
    {"hud\nhud\nhud\n", "||"},
    // A widget name longer than 79 characters is read as its first 79.
    {"hud\nhealthxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx 1 1\n",
     ""},
    {"hud\n\"armor\" 5 6\n", "armor 5 6 4"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    ReadLayouts(c.text);
    EXPECT_EQ(Layouts(), c.layouts);
  }
  // An overlong line is cut, never overrun.
  ReadLayouts("hud\nhealth 1 2 " + std::string(5000, 'x') + "\n");
  // Both numbers stand before the cut, so the widget is kept, and the rest of the long line must
  // not come back as an item of its own.
  EXPECT_EQ(Layouts(), "health 1 2 4");
}

TEST(HudLayoutLump, TheHudKeyStepsThroughTheLayouts)
{
  ReadLayouts("hud\nhud\nhealth 1 1\nhud\narmor 2 2\n");
  ASSERT_EQ(huds_count, 3);
  // Starts on the last of three layouts, so the first step has to wrap to 0. The steps then visit
  // layouts 0, 1 and 2, which hold 0, 1 and 1 items.
  hud_num = 2;
  std::string seen;
  for (int i = 0; i < 3; i++) {
    HU_NextHud();
    HU_MoveHud(vfalse);
    seen += std::to_string(hud_num) + ":" + std::to_string(hud_current->count) + " ";
  }
  EXPECT_EQ(seen, "0:0 1:1 2:1 ");
  // The position from the lump has reached the widget itself, not just the item in the layout's
  // list.
  EXPECT_EQ(w_armor.x, 2);
  ReadLayouts("");
  hud_num = 4;
  HU_NextHud();
  EXPECT_EQ(hud_num, 4);  // no layouts: nothing to step through
  hud_num = 6;
}

// The text of a line without its prefix of four characters, with ESC shown
// as '^'.
std::string Text(const hu_textline_t &t, size_t skip = 0)
{
  // Takes t.len characters rather than reading up to a zero. With skip left at 0 the line comes
  // back whole, so the expected texts below include their prefix, such as "HEL ". The std::min
  // keeps substr from throwing when skip is longer than the line.
  std::string s(t.l, (size_t)t.len);
  for (char &c : s)
    if (c == '\033')
      c = '^';
    else if (c == 127)
      c = '_';
  return s.substr(std::min(skip, s.size()));
}

// Player 0 is the display player, with health 100, fist and pistol, and 50 of 200 for the pistol.
// The tests change these fields and call one builder at a time, then read the widget's line and
// colour.
struct Widgets : ::testing::Test {
  player_t *p = &players[0];
  void SetUp() override
  {
    ResetGameState();
    playeringame[0] = vtrue;
    displayplayer = consoleplayer = 0;
    gamemode = commercial;
    deathmatch = 0;
    *p = player_t();
    p->health = 100;
    p->readyweapon = wp_pistol;
    p->weaponowned[wp_fist] = p->weaponowned[wp_pistol] = vtrue;
    for (int a = 0; a < NUMAMMO; a++)
      p->maxammo[a] = 200;
    p->ammo[am_clip] = 50;
    // Comes after the state is set. A test that changes deathmatch calls it again before building.
    HU_StartLayouts();
  }
};

TEST_F(Widgets, HealthArmourAndAmmunitionBars)
{
  // The bar is seven cells at every value, and the number after it is padded to three places, so
  // the line keeps its length from -7 to 150.
  static const struct {
    int health;
    const char *text;
    int cm;
  } health[] = {
    {150, "HEL {{{{{{~150", CR_BLUE},  // above 100 a full field
    {100, "HEL {{{{{{~100", CR_GREEN},
    {49, "HEL {{{____ 49", CR_GOLD},
    {24, "HEL {}_____ 24", CR_RED},
    {0, "HEL _______  0", CR_RED},
    {-7, "HEL _______ -7", CR_RED},
  };
  // Every row builds the same widget again, so text left over from the row before would show up
  // here.
  for (const auto &h : health) {
    p->health = h.health;
    HU_widget_build_health();
    EXPECT_EQ(Text(w_health), h.text);
    EXPECT_EQ(w_health.cm, h.cm) << h.health;
  }
  p->armorpoints = 200;
  HU_widget_build_armor();
  EXPECT_EQ(Text(w_armor), "ARM {{{{{{~200");
  EXPECT_EQ(w_armor.cm, CR_BLUE);
  p->armorpoints = 60;
  HU_widget_build_armor();
  EXPECT_EQ(Text(w_armor), "ARM {{{|___ 60");
  EXPECT_EQ(w_armor.cm, CR_GREEN);

  static const struct {
    int ammo, max;
    const char *text;
    int cm;
  } ammo[] = {
    {200, 200, "AMM {{{{{{~200/200", CR_BLUE},
    {100, 200, "AMM {{{____100/200", CR_GREEN},
    {30, 200, "AMM |______30/200", CR_RED},
    {0, 200, "AMM _______0/200", CR_BROWN},
    {500, 200, "AMM {{{{{{{500/200", CR_GREEN},  // above the maximum: still 7 glyphs
    {5, 0, "AMM _______ N/A", CR_GRAY},
  };
  // The pistol is ready, so am_clip is the count shown. The maximum is changed along with it: 30
  // of 200 is 15 % and red, and a maximum of 0 must give N/A instead of a division.
  for (const auto &a : ammo) {
    p->ammo[am_clip] = a.ammo;
    p->maxammo[am_clip] = a.max;
    HU_widget_build_ammo();
    EXPECT_EQ(Text(w_ammo), a.text);
    EXPECT_EQ(w_ammo.cm, a.cm) << a.ammo;
  }
  p->readyweapon = wp_fist;
  HU_widget_build_ammo();
  EXPECT_EQ(Text(w_ammo), "AMM _______ N/A");
}

TEST_F(Widgets, AmmunitionColourByBehaviourAndBackpack)
{
  // The third argument, 10, is the default colour, returned when no other applies. The rows sit
  // where doubling shows: 99 of 400 is under 25 %, but doubled it is 198, or 49.5 %, and gold; 199
  // doubled is 398, just short of full, and green.
  static const struct {
    int behaviour, ammo, full;
    bool backpack;
    int want;
  } cases[] = {
    {2, 400, 400, true, 10},  // at the maximum: the default
    {0, 200, 400, true, 10},  // half of it with a backpack, no colours
    {0, 199, 400, true, CR_GREEN},  // under half: doubled
    {0, 99, 400, true, CR_GOLD},
    {1, 200, 400, true, CR_GREEN},  // doubled: as full as without the pack
    {1, 40, 400, true, CR_RED},
    {2, 200, 400, true, CR_GREEN},
    {2, 80, 400, true, CR_RED},
    {2, 5, 400, false, CR_RED},
    {2, 0, 400, false, CR_BROWN},
    {2, 3, 0, false, 10},  // a maximum of 0 (a patch may set it)
    {2, 3, -5, false, 10},
  };
  for (const auto &c : cases) {
    ammo_colour_behaviour = c.behaviour;
    EXPECT_EQ(HU_GetAmmoColor(c.ammo, c.full, 10, 1, c.backpack), c.want)
        << c.behaviour << " " << c.ammo << "/" << c.full << " " << c.backpack;
  }
  ammo_colour_behaviour = 2;
  EXPECT_EQ(HU_GetArmorColor(101, 10), 10);
  EXPECT_EQ(HU_GetArmorColor(100, 10), CR_GREEN);
  EXPECT_EQ(HU_GetArmorColor(49, 10), CR_GOLD);
}

TEST_F(Widgets, WeaponsKeysAndFrags)
{
  for (int w = 0; w < NUMWEAPONS; w++)
    p->weaponowned[w] = vtrue;
  p->ammo[am_clip] = 200;           // full: blue
  p->ammo[am_shell] = 0;            // below a shot: brown
  p->ammo[am_cell] = 30;            // 15 %: red, and too few for a shot of 7
  p->ammo[am_misl] = 80;            // 40 %: gold
  p->powers[pw_strength] = 1;       // the fist and saw green
  // Each weapon is an escape, a colour digit and the weapon's number: "^72" is weapon 2 in colour
  // 7. Weapons 6 and 7 share the 30 cells but differ in colour, because the cost of a shot counts
  // too.
  HU_widget_build_weapon();
  EXPECT_EQ(Text(w_weapon), "WEA ^31 ^72 ^43 ^74 ^55 ^66 ^47 ^38 ^49");
  gamemode = shareware;
  HU_widget_build_weapon();
  EXPECT_EQ(Text(w_weapon), "WEA ^31 ^72 ^43 ^74 ^55 ^38");
  gamemode = retail;
  p->powers[pw_strength] = 0;
  HU_widget_build_weapon();
  EXPECT_EQ(Text(w_weapon), "WEA ^21 ^72 ^43 ^74 ^55 ^66 ^47 ^28");

  p->cards[it_bluecard] = p->cards[it_redskull] = vtrue;
  HU_widget_build_keys();
  EXPECT_EQ(Text(w_keys), "KEY ");
  EXPECT_EQ(Text(w_gkeys), "!  &");
  // The key pictures are a line of their own, placed from w_keys when that is built: 7 + 20 = 27.
  w_keys.x = 7;
  HU_widget_build_keys();
  EXPECT_EQ(w_gkeys.x, 27);
  HU_widget_build_gkeys();
  EXPECT_EQ(Text(w_keys_icon), "!  &");

  // Three players, two of them tied: the earlier one first.
  deathmatch = 1;
  HU_StartLayouts();
  playeringame[1] = playeringame[2] = vtrue;
  // Player 0 has 3 - 1 = 2, player 1 has 2 and player 2 has 1 + 1 = 2, so the order rests on the
  // player number alone.
  players[0].frags[1] = 3;
  players[0].frags[0] = 1;  // a frag against itself counts against it
  players[1].frags[0] = 2;
  players[2].frags[0] = 1;
  players[2].frags[1] = 1;
  HU_widget_build_keys();
  EXPECT_EQ(Text(w_keys), "FRG ^3    2^2    2^4    2");
  // Now player 2 has 1 + 5 = 6 and moves to the front, keeping its own colour digit, 4.
  players[2].frags[1] = 5;
  HU_widget_build_keys();
  EXPECT_EQ(Text(w_keys), "FRG ^4    6^3    2^2    2");
  deathmatch = 0;
}

TEST_F(Widgets, TotalsSpeedAndTime)
{
  totalkills = 10;
  totallive = 4;
  totalitems = 5;
  totalsecret = 2;
  p->killcount = 6;
  p->itemcount = 5;
  p->secretcount = 1;
  hudadd_smarttotals = 0;
  HU_widget_build_monsec();
  EXPECT_EQ(Text(w_monsec), "STS ^6K ^36 ^6M ^34 ^7I ^35/5 ^5S ^31/2");
  hudadd_smarttotals = 1;
  // A kill of a resurrected monster is taken off the player's count: 6 - 1 = 5 of 10.
  p->resurectedkillcount = 1;
  HU_widget_build_monsec();
  EXPECT_EQ(Text(w_monsec), "STS ^6K ^55/10 ^6I ^75/5 ^6S ^51/2");
  // With a second player the others' share follows as "+5", and the sum is set against the total:
  // 5 + 5 = 10 of 10. Player 1 has no items, so that part stays as it was.
  playeringame[1] = vtrue;
  players[1].killcount = 5;
  players[1].secretcount = 1;
  HU_widget_build_monsec();
  EXPECT_EQ(Text(w_monsec), "STS ^6K ^35^2+5 ^710/10 ^6I ^75/5 ^6S ^31^2+1 ^72/2");
  hudadd_smarttotals = 0;

  hudadd_gamespeed = 1;
  hudadd_leveltime = 1;
  realtic_clock_rate = 7;
  // At 35 tics a second, 2100 is one minute, 35 * 3 three seconds and 7 a fifth of a second:
  // 1:03.20. The digit right after '^' is the colour, so "^31:03.20" reads 1:03.20 in colour 3.
  leveltime = 2100 + 35 * 3 + 7;
  totalleveltimes = 0;
  HU_widget_build_hudadd();
  EXPECT_EQ(Text(w_hudadd), "^2speed ^307 ^2time ^31:03.20 ");
  // Ten minutes from earlier levels: the total, 10:00 + 1:03 = 11:03, is put before the level's
  // time and has no fraction.
  totalleveltimes = 2100 * 10;
  HU_widget_build_hudadd();
  EXPECT_EQ(Text(w_hudadd), "^2speed ^307 ^2time ^511:03 ^31:03.20 ");
  hudadd_gamespeed = hudadd_leveltime = 0;
  realtic_clock_rate = 100;
  totalleveltimes = leveltime = 0;
}

TEST_F(Widgets, BigNumbersIconsAndPercents)
{
  // The single characters expected below select pictures: in hu_font_hud, '.' is the lump STTPRCNT
  // and '?' is HUDMED.
  p->health = 30;
  p->armorpoints = 120;
  p->armortype = 2;
  sts_always_red = 0;
  sts_pct_always_gray = 0;
  HU_widget_build_health_big();
  HU_widget_build_armor_big();
  HU_widget_build_medict_percent();
  HU_widget_build_armor_percent();
  HU_widget_build_armor_icon_big();
  HU_widget_build_armor_icon_small();
  HU_widget_build_armor_icon_custom();
  HU_widget_build_medict_icon_custom();
  HU_widget_build_ammo_big();
  HU_widget_build_ammo_icon();
  EXPECT_EQ(Text(w_health_big), "30");
  EXPECT_EQ(w_health_big.cm, CR_GOLD);
  EXPECT_EQ(Text(w_armor_big), "120");
  EXPECT_EQ(w_armor_big.cm, CR_BLUE2);
  EXPECT_EQ(Text(w_medict_percent), "-");
  EXPECT_EQ(w_medict_percent.cm, CR_GOLD);
  EXPECT_EQ(Text(w_armor_percent), ".");
  EXPECT_EQ(Text(w_armor_icon_big), "(");
  EXPECT_EQ(Text(w_armor_icon_small), ",");
  EXPECT_EQ(Text(w_armor_icon_custom), "B");
  EXPECT_EQ(Text(w_medict_icon_custom), "?");
  EXPECT_EQ(Text(w_ammo_big), "50");
  EXPECT_EQ(Text(w_ammo_icon), "I");
  sts_pct_always_gray = 1;
  HU_widget_build_medict_percent();
  EXPECT_EQ(w_medict_percent.cm, CR_GRAY);
  // The chainsaw uses no ammunition, so both lines must become empty and not keep the pistol's
  // "50" and "I".
  p->readyweapon = wp_chainsaw;
  HU_widget_build_ammo_big();
  HU_widget_build_ammo_icon();
  EXPECT_EQ(Text(w_ammo_big), "");
  EXPECT_EQ(Text(w_ammo_icon), "");
  sts_always_red = 1;
  sts_pct_always_gray = 0;
}

// The shipped layouts over a full-screen view, reached with the HUD key.
TEST(HudLayoutGolden, ShippedLayouts)
{
  static const struct {
    int width, height, layout;
    const char *name, *md5;
  } frames[] = {
    {320, 200, 6, "hud_6_320x200", "3b7f50fefc1bee0115ab81a0b583ed8c"},
    {1280, 720, 6, "hud_6_1280x720", "f61ddadc7e7af67879ea863278fad576"},
    {320, 200, 2, "hud_2_320x200", "2ecae2a263b6318d00a8a8d2697a1163"},
    {1280, 720, 4, "hud_4_1280x720", "5c9e753b0c05635b67921067d36bc73d"},
  };
  for (const auto &f : frames) {
    RS_SetScreenBlocks(11);
    RS_SetResolution(f.width, f.height);
    RS_LoadData();
    RS_StartLevel(1);
    RS_SetView(256, 256, 0);
    // Set after RS_StartLevel, so that starting the level cannot undo them.
    players[0].armorpoints = 75;
    players[0].armortype = 1;
    players[0].cards[it_bluecard] = players[0].cards[it_yellowskull] = vtrue;
    hud_displayed = 0;
    // One below the wanted layout with the display off: a single press must both turn it on and
    // step to f.layout.
    hud_num = f.layout - 1;
    event_t ev = {};
    ev.type = ev_keydown;
    ev.data1 = key_hud;
    D_RespondToEvent(&ev);
    // The release follows, so the key is not left held for the next frame.
    ev.type = ev_keyup;
    D_RespondToEvent(&ev);
    // Checked before drawing, so a wrong step is reported as such and not as a changed picture.
    ASSERT_EQ(hud_num, f.layout);
    ASSERT_EQ(hud_displayed, 1);
    RS_RenderFrame();
    RS_ExpectGolden(f.name, f.md5);
  }
  hud_displayed = 0;
  hud_num = 6;
}

}  // namespace
