// The status bar on MAP01 of the sample, with the displayed player's state
// scripted tic by tic: every face and its priority (the ouch face both ways
// of comp_ouchface, the look toward an attacker on the left, on the right
// and ahead, damage from nowhere, the rampage, god mode, death, the evil
// grin, health past both ends, and the random look every 17 tics); the
// palettes of damage (halved under a menu), berserk, pickups, the blinking
// radiation suit and the mission that turns red into green; the key boxes;
// deathmatch frags; the blank ready field of the fist; weapons a savegame
// marks with other values than 1; golden frames of the bar at three sizes,
// also in deathmatch; the screens drawn or not, the same game tic by tic;
// and a data file without the bar's digits, which stops the engine at the
// status bar's start-up with the digit's name.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "am_map.h"
#include "d_player.h"
#include "demo_support.h"
#include "d_ticcmd.h"
#include "g_compat.h"
#include "g_level.h"
#include "hu_stuff.h"
#include "g_state.h"
#include "info.h"
#include "level_support.h"
#include "m_configvars.h"
#include "m_random.h"
#include "g_game.h"
#include "p_inter.h"
#include "v_patch.h"
#include "d_event.h"
#include "game_support.h"
#include "g_demo.h"
#include "p_user.h"
#include "m_menu.h"
#include "p_mobj.h"
#include "render_support.h"
#include "sim_support.h"
#include "st_stuff.h"
#include "test_support.h"
#include "v_palette.h"
#include "v_video.h"
#include "w_wad.h"
#include "wadwriter.h"

namespace {

enum { NONE, AHEAD, LEFT, RIGHT };  // where the attacker of a tic stands
mobj_t *attackers[4];

player_t *P(void)
{
  return &players[0];
}

struct StatusBarTest : ::testing::Test {
  void SetUp() override
  {
    RS_SetScreenBlocks(10);
    RS_SetResolution(320, 200);
    RS_LoadData();
    RS_StartLevel(1);
    RS_RemoveThings();
    RS_SetView(256, 256, 0);
    attackers[NONE] = nullptr;
    attackers[AHEAD] = RS_SpawnThing(MT_POSSESSED, 456, 256);
    attackers[LEFT] = RS_SpawnThing(MT_POSSESSED, 256, 456);
    attackers[RIGHT] = RS_SpawnThing(MT_POSSESSED, 256, 56);
    deathmatch = 0;
    netgame = vfalse;
    comp[comp_ouchface] = 0;
    sts_traditional_keys = 0;
  }
  void TearDown() override
  {
    deathmatch = 0;
    comp[comp_ouchface] = 0;
    gamemission = vorn2;
    menuactive = 0;
  }
};

// What a scripted tic does to the player, and the face it must show.
enum { PICK = -1, HOLD = -2 };  // a random look chosen this tic; the last face kept
struct FaceStep {
  int health = 100;
  int damage = 0;
  int attacker = NONE;
  int bonus = 0;
  bool newweapon = false;
  bool fire = false;
  bool god = false;
  int expect = HOLD;
  int repeat = 1;
};

mobj_t *Attacker(int where)
{
  return attackers[where];
}

void Neutral(void)
{
  player_t *p = P();
  p->health = 100;
  p->damagecount = p->bonuscount = 0;
  p->attacker = nullptr;
  p->attackdown = 0;
  p->cheats = 0;
  for (int &pw : p->powers)
    pw = 0;
}

// Brings the face to a known phase: after enough quiet tics every hold has
// run out, and one tic of god mode leaves the count at zero, so the next
// tic chooses a random look.
void Settle(void)
{
  // A pickup tic brings the bar's memory of the weapons up to date.
  Neutral();
  P()->bonuscount = 1;
  ST_Ticker();
  Neutral();
  for (int i = 0; i < 80; i++)
    ST_Ticker();
  P()->cheats = CF_GODMODE;
  ST_Ticker();
  ASSERT_EQ(st_faceindex, ST_GODFACE);
  Neutral();
}

int PainOffset(int health)
{
  health = health > 100 ? 100 : health < 0 ? 0 : health;
  return 8 * (((100 - health) * 5) / 101);
}

void RunFaces(const char *what, const std::vector<FaceStep> &steps)
{
  SCOPED_TRACE(what);
  Settle();
  int tic = 0, last = st_faceindex;
  for (const FaceStep &s : steps) {
    for (int r = 0; r < s.repeat; r++, tic++) {
      player_t *p = P();
      p->health = s.health;
      p->damagecount = s.damage;
      p->attacker = Attacker(s.attacker);
      p->bonuscount = s.bonus;
      if (s.newweapon)
        p->weaponowned[wp_shotgun] = !p->weaponowned[wp_shotgun];
      p->attackdown = s.fire;
      p->cheats = s.god ? CF_GODMODE : 0;
      // The random number the bar draws this tic.
      rng_t saved = rng;
      int random = P_Random(pr_misc);
      rng = saved;
      ST_Ticker();
      int want = s.expect == HOLD ? last : s.expect == PICK ? PainOffset(s.health) + random % 3 : s.expect;
      ASSERT_EQ(st_faceindex, want) << "tic " << tic;
      last = st_faceindex;
    }
  }
}

TEST_F(StatusBarTest, FacesByPriority)
{
  auto step = [](int health, int damage, int attacker, int expect, int repeat = 1) {
    FaceStep f;
    f.health = health;
    f.damage = damage;
    f.attacker = attacker;
    f.expect = expect;
    f.repeat = repeat;
    return f;
  };

  // A hit of 30 shows the ouch face of the new health for 35 tics, then a
  // random look.
  RunFaces("ouch", {step(70, 10, AHEAD, 8 + 5), step(70, 0, NONE, HOLD, 34), step(70, 0, NONE, PICK),
                    step(70, 0, NONE, HOLD)});
  // With comp_ouchface the ouch face needs health that rose by more than 20.
  comp[comp_ouchface] = 1;
  RunFaces("ouch, comp_ouchface", {step(70, 10, AHEAD, 8 + 7), step(95, 10, AHEAD, 5), step(95, 10, AHEAD, 7)});
  comp[comp_ouchface] = 0;
  // The face looks toward the attacker: turned left, turned right, ahead.
  RunFaces("looks", {step(100, 5, LEFT, 4), step(100, 5, RIGHT, 3), step(100, 5, AHEAD, 7)});
  // Hurt with nothing to look at (a damaging floor): the pained look, or
  // the ouch face for a big hit.
  RunFaces("floor", {step(100, 5, NONE, 7), step(60, 5, NONE, 8 + 5)});
  // Health past either end: the healthiest faces; none beyond the pictures.
  RunFaces("health limits", {step(200, 5, AHEAD, 7), step(-50, 5, AHEAD, 32 + 5)});

  FaceStep dead = step(0, 10, AHEAD, ST_DEADFACE);
  dead.bonus = 6;
  dead.newweapon = true;
  dead.god = true;
  RunFaces("dead wins", {dead});

  FaceStep god = step(100, 0, NONE, ST_GODFACE, 3);
  god.god = true;
  FaceStep hurt_god = step(100, 5, AHEAD, 7);
  hurt_god.god = true;
  RunFaces("god", {god, hurt_god});

  FaceStep grin = step(100, 0, NONE, 6);
  grin.bonus = 6;
  grin.newweapon = true;
  RunFaces("evil grin", {grin, step(100, 0, NONE, HOLD, 69), step(100, 0, NONE, PICK)});

  // Fire held for 70 tics without a break: the rampage face until release.
  FaceStep held = step(100, 0, NONE, PICK);
  held.fire = true;
  std::vector<FaceStep> rampage;
  for (int i = 0; i < 4; i++) {
    rampage.push_back(held);
    FaceStep hold = held;
    hold.expect = HOLD;
    hold.repeat = 16;
    rampage.push_back(hold);
  }
  rampage.push_back(held);  // tic 69
  FaceStep h70 = held;
  h70.expect = HOLD;
  rampage.push_back(h70);
  FaceStep raging = held;
  raging.expect = 7;
  raging.repeat = 10;
  rampage.push_back(raging);
  rampage.push_back(step(100, 0, NONE, PICK));
  RunFaces("rampage", rampage);

  RunFaces("random look", {step(100, 0, NONE, PICK), step(100, 0, NONE, HOLD, 16), step(100, 0, NONE, PICK),
                           step(100, 0, NONE, HOLD, 16), step(100, 0, NONE, PICK)});
}

TEST_F(StatusBarTest, Palettes)
{
  struct Case {
    const char *what;
    int damage, strength, bonus, suit;
    int menu;
    GameMission_t mission;
    int ondamage, onbonus, onpowers;
    int palette;
  } cases[] = {
    {"damage 20", 20, 0, 0, 0, 0, vorn2, 1, 1, 1, 4},
    {"damage 20 under a menu", 20, 0, 0, 0, 1, vorn2, 1, 1, 1, 2},
    {"damage 100", 100, 0, 0, 0, 0, vorn2, 1, 1, 1, 8},
    {"damage 100 under a menu", 100, 0, 0, 0, 1, vorn2, 1, 1, 1, 4},
    {"damage, switched off", 20, 0, 0, 0, 0, vorn2, 0, 1, 1, 0},
    {"berserk just taken", 0, 1, 0, 0, 0, vorn2, 1, 1, 1, 3},
    {"berserk faded", 0, 64 * 12, 0, 0, 0, vorn2, 1, 1, 1, 0},
    {"berserk under more damage", 40, 1, 0, 0, 0, vorn2, 1, 1, 1, 6},
    {"berserk, powers off", 0, 1, 0, 0, 0, vorn2, 1, 1, 0, 0},
    {"bonus 6", 0, 0, 6, 0, 0, vorn2, 1, 1, 1, 10},
    {"bonus 40", 0, 0, 40, 0, 0, vorn2, 1, 1, 1, 12},
    {"bonus, switched off", 0, 0, 6, 0, 0, vorn2, 1, 0, 1, 0},
    {"suit", 0, 0, 0, 200, 0, vorn2, 1, 1, 1, 13},
    {"suit blinking on", 0, 0, 0, 120, 0, vorn2, 1, 1, 1, 13},
    {"suit blinking off", 0, 0, 0, 112, 0, vorn2, 1, 1, 1, 0},
    {"suit for good", 0, 0, 0, -1, 0, vorn2, 1, 1, 1, 13},
    {"red turns green in quop", 20, 0, 0, 0, 0, quop, 1, 1, 1, 13},
    {"quop without powers", 20, 0, 0, 0, 0, quop, 1, 1, 0, 4},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Neutral();
    P()->damagecount = c.damage;
    P()->powers[pw_strength] = c.strength;
    P()->bonuscount = c.bonus;
    P()->powers[pw_ironfeet] = c.suit;
    menuactive = c.menu;
    gamemission = c.mission;
    palette_ondamage = c.ondamage;
    palette_onbonus = c.onbonus;
    palette_onpowers = c.onpowers;
    ST_doPaletteStuff();
    EXPECT_EQ(st_palette, c.palette);
    EXPECT_EQ(currentPaletteIndex, c.palette);
  }
  palette_ondamage = palette_onbonus = palette_onpowers = 1;
  Neutral();
  ST_doPaletteStuff();
  EXPECT_EQ(currentPaletteIndex, 0);
}

TEST_F(StatusBarTest, KeyBoxes)
{
  struct Case {
    std::vector<int> cards;
    int traditional;
    int boxes[3];
  } cases[] = {
    {{}, 0, {-1, -1, -1}},
    {{0, 1, 2}, 0, {0, 1, 2}},
    {{3, 4, 5}, 0, {3, 4, 5}},
    {{2, 5}, 0, {-1, -1, 8}},
    {{2, 5}, 1, {-1, -1, 5}},
    {{0, 3, 4}, 0, {6, 4, -1}},
  };
  for (const Case &c : cases) {
    Neutral();
    for (int i = 0; i < 6; i++)
      P()->cards[i] = vfalse;
    for (int k : c.cards)
      P()->cards[k] = vtrue;
    sts_traditional_keys = c.traditional;
    ST_Ticker();
    for (int i = 0; i < 3; i++)
      EXPECT_EQ(keyboxes[i], c.boxes[i]) << "colour " << i << ", traditional " << c.traditional;
  }
}

// The pixels of a rectangle of the 320x200 frame.
std::vector<uint32_t> Region(int x0, int y0, int x1, int y1)
{
  std::vector<uint32_t> px;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++)
      px.push_back(RS_Pixel(x, y));
  return px;
}

// Whether a rectangle of the frame shows the bar's bare picture (drawn over
// the frame to compare).
bool ShowsBareBar(int x0, int y0, int x1, int y1)
{
  const std::vector<uint32_t> shown = Region(x0, y0, x1, y1);
  V_DrawNumPatch(0, ST_Y, 0, W_GetNumForName("STBAR"), CR_RED, VPT_ALIGN_BOTTOM);
  return shown == Region(x0, y0, x1, y1);
}

TEST_F(StatusBarTest, DeathmatchShowsFragsInPlaceOfWeapons)
{
  deathmatch = 1;
  P()->frags[0] = 4;  // suicides count against
  P()->frags[1] = 1;
  P()->frags[3] = 1;
  ST_Ticker();
  EXPECT_EQ(st_fragscount, -2);
  P()->frags[0] = 0;
  P()->frags[1] = 5;
  ST_Ticker();
  ASSERT_EQ(st_fragscount, 6);
  // No weapon box: the bar's own picture where it was, and the one digit
  // of the frags at its right.
  RS_RenderFrame();
  EXPECT_TRUE(ShowsBareBar(104, 168, 125, 200));
  RS_RenderFrame();
  EXPECT_FALSE(ShowsBareBar(126, 171, 138, 190));

  deathmatch = 0;
  ST_Ticker();
  RS_RenderFrame();
  EXPECT_FALSE(ShowsBareBar(104, 168, 144, 200));
  for (int &f : P()->frags)
    f = 0;
}

TEST_F(StatusBarTest, TheFistLeavesTheReadyFieldBlank)
{
  const int x0 = 2, y0 = 171, x1 = 44, y1 = 190;
  for (weapontype_t w : {wp_fist, wp_chainsaw}) {
    P()->readyweapon = w;
    ST_Ticker();
    RS_RenderFrame();
    EXPECT_TRUE(ShowsBareBar(x0, y0, x1, y1)) << w;
  }
  P()->readyweapon = wp_pistol;
  ST_Ticker();
  RS_RenderFrame();
  EXPECT_FALSE(ShowsBareBar(x0, y0, x1, y1));
}

TEST_F(StatusBarTest, AnyNonZeroWeaponFlagShowsOwned)
{
  P()->weaponowned[wp_shotgun] = 1;
  ST_Ticker();
  RS_RenderFrame();
  const std::vector<uint32_t> owned = Region(104, 168, 144, 200);
  P()->weaponowned[wp_shotgun] = 7;  // as a savegame may hold it
  ST_Ticker();
  RS_RenderFrame();
  EXPECT_TRUE(Region(104, 168, 144, 200) == owned);
  P()->weaponowned[wp_shotgun] = 0;
  ST_Ticker();
  RS_RenderFrame();
  EXPECT_FALSE(Region(104, 168, 144, 200) == owned);
}

// The bar draws only what changed since its last frame, and its frames are
// those of a bar drawn whole every frame: a scripted run of real tics on
// MAP01 (ammunition, health, armour, keys, weapons and the face changing,
// a count's colour alone, damage and pickup flashes, a menu over the bar
// and then gone, the
// automap, a demo's progress bar growing over the bar's bottom rows and
// then gone, the view enlarged past the bar and back, a message, the
// crosshair) gives the same pixels frame by frame as the same run with the
// bar forgotten (drawn whole) before every frame, at a 4:3 and a wide size.
// The sample's short digits are taller than the rows of the ammunition
// counts, so their fields overlap, as a data file's may.
std::vector<std::string> ScriptedBarFrames(bool whole)
{
  const int level = compatibility_level;
  compatibility_level = 17;
  RS_SetScreenBlocks(10);
  RS_StartLevel(1);
  RS_RemoveThings();
  RS_SetView(256, 256, 0);
  // The same face phase and random looks in both runs, past the level's
  // first tic (the looks are drawn without the game tic's part in them).
  RS_RunTics(1);
  Settle();
  static const rng_t start = rng;
  rng = start;
  const int insurance = demo_insurance;
  demo_insurance = 0;
  sts_always_red = 0;  // the counts in their colours
  hudadd_crosshair = 1;
  player_t *p = P();
  std::vector<std::string> md5s;
  for (int f = 0; f < 140; f++) {
    if (f % 7 == 3)
      p->ammo[am_clip]--;
    if (f % 11 == 5)
      p->health -= 3;
    if (f % 13 == 6)
      p->armorpoints += 5;
    if (f == 20)
      p->cards[it_bluecard] = vtrue;
    if (f == 24)
      p->cards[it_redskull] = vtrue;
    if (f == 30 || f == 34)
      p->weaponowned[wp_shotgun] = !p->weaponowned[wp_shotgun];
    p->attackdown = f >= 45 && f < 130;  // the rampage face after 70 tics
    if (f == 40)
      p->damagecount = 20;
    if (f == 60)
      p->bonuscount = 12;
    if (f == 62)
      p->ammo[am_clip] = p->maxammo[am_clip];
    if (f == 64)  // the ready count's colour changes, not its value
      p->maxammo[am_clip] *= 2;
    if (f == 70) {
      M_StartControlPanel();
      whichSkull = 0;  // the cursor's blink in the same phase in both runs
      skullAnimCounter = 8;
    }
    if (f == 76)
      M_ClearMenus();
    if (f == 80 || f == 86)
      PostKey(ev_keydown, key_map), PostKey(ev_keyup, key_map);
    if (f == 118)
      RS_SetScreenBlocks(11);
    if (f == 122)
      RS_SetScreenBlocks(10);
    if (f == 126)
      P_Echo(consoleplayer, "a message over the view");
    RS_RunTics(1);
    if (whole)
      ST_ForgetPixels();
    RS_RenderFrameOver();
    // A demo's progress bar: drawn last, over the bar's bottom rows, a
    // little longer every frame, then no more.
    if (f >= 90 && f < 112) {
      const int len = SCREENWIDTH * (f - 88) / 24;
      V_FillRect(0, 0, SCREENHEIGHT - 4, len, 4, 4);
      V_FillRect(0, 2, SCREENHEIGHT - 3, len - 4, 2, 0);
    }
    md5s.push_back(RS_MD5());
  }
  hudadd_crosshair = 0;
  demo_insurance = insurance;
  sts_always_red = 1;
  compatibility_level = level;
  return md5s;
}

TEST_F(StatusBarTest, DrawingOnlyWhatChangedGivesTheFramesOfAWholeBar)
{
  for (const auto &size : {std::pair{320, 200}, std::pair{854, 480}}) {
    RS_SetResolution(size.first, size.second);
    const std::vector<std::string> changed = ScriptedBarFrames(false), whole = ScriptedBarFrames(true);
    int differ = 0;
    for (size_t f = 0; f < whole.size(); f++)
      if (changed[f] != whole[f] && differ++ < 5)
        ADD_FAILURE() << size.first << "x" << size.second << " frame " << f << " differs from the whole bar's";
    EXPECT_EQ(differ, 0);
  }
}

TEST_F(StatusBarTest, AnUnchangedBarDrawsNothing)
{
  RS_RenderFrameOver();
  V_BeginBounds();
  ST_Drawer(vtrue, vfalse, vfalse);
  EXPECT_TRUE(V_RectEmpty(V_EndBounds())) << "nothing changed, nothing was drawn over it";

  // A new health value redraws its field and nothing else of the bar.
  P()->health = 57;
  V_BeginBounds();
  ST_Drawer(vtrue, vfalse, vfalse);
  const v_rect_t drawn = V_EndBounds();
  EXPECT_FALSE(V_RectEmpty(drawn));
  EXPECT_LT((drawn.x2 - drawn.x1) * 4, SCREENWIDTH) << "the health field, not the whole bar";
  EXPECT_GE(drawn.y1, SCREENHEIGHT - ST_SCALED_HEIGHT);

  // A rectangle drawn over the bar is put back on the next frame.
  V_FillRect(0, 0, SCREENHEIGHT - 3, SCREENWIDTH, 3, 0);
  const std::vector<uint32_t> over = RS_Frame();
  ST_Drawer(vtrue, vfalse, vfalse);
  const std::vector<uint32_t> put_back = RS_Frame();
  EXPECT_NE(put_back, over);
  ST_ForgetPixels();
  ST_Drawer(vtrue, vfalse, vfalse);
  EXPECT_EQ(RS_Frame(), put_back) << "the put-back bar is the whole bar";
}

// Golden frames (see r_golden_test.cpp for accepting new ones): the bar
// over the view of MAP01's start, as a level starts: full health, the
// pistol with its bullets.
struct BarGolden {
  const char *name;
  int width, height;
  bool deathmatch;
  const char *md5;
};

class StatusBarGolden : public ::testing::TestWithParam<BarGolden> {};

TEST_P(StatusBarGolden, MatchesItsPicture)
{
  const BarGolden &g = GetParam();
  RS_SetScreenBlocks(10);
  RS_SetResolution(g.width, g.height);
  RS_LoadData();
  RS_StartLevel(1);
  RS_SetView(256, 256, 0);
  deathmatch = g.deathmatch;
  ST_Start();
  players[0].cards[1] = players[0].cards[5] = vtrue;
  keyboxes[1] = 1;
  keyboxes[2] = 5;
  st_fragscount = g.deathmatch ? 12 : 0;
  RS_RenderFrame();
  RS_ExpectGolden(g.name, g.md5);
  deathmatch = 0;
}

const BarGolden bar_goldens[] = {
  {"statusbar", 320, 200, false, "86fb7e89543126a699ada29f3bd155a9"},
  {"statusbar_640", 640, 480, false, "e8f642593e3d85c3ac1a87916a8d893f"},
  {"statusbar_wide", 1280, 720, false, "a5f2737358dfd60f938eb1e1fcdabfe0"},
  {"statusbar_dm", 320, 200, true, "ac4c00b44d13eec789fe5acffd6c648e"},
  {"statusbar_dm_wide", 1280, 720, true, "ee898c36d96b31827b655f39108730b0"},
};

INSTANTIATE_TEST_SUITE_P(Sizes, StatusBarGolden, ::testing::ValuesIn(bar_goldens),
                         [](const ::testing::TestParamInfo<BarGolden> &info) { return std::string(info.param.name); });

// The screens never change the game: the same tic commands on MAP01 (with
// monsters in sight of the crosshair's aim, the player walking, turning and
// firing, a level exit, the intermission hurried on with use, and the next
// map), once with no frame drawn and once with every screen drawn after each
// tic (status bar, heads-up display with the automap's lines some of the
// time and a crosshair locked on targets, the intermission), give the same
// world tic by tic.
int locked_frames;  // frames whose crosshair found a target

std::vector<std::string> PlayScreens(bool draw)
{
  RS_StartLevel(1);
  RS_SpawnThing(MT_POSSESSED, 400, 128);
  RS_SpawnThing(MT_SHOTGUY, 300, 200, 180);
  std::vector<std::string> dumps;
  for (int tic = 0; tic < 120; tic++) {
    if (tic == 40)
      G_ExitLevel();
    int buttons = tic < 40 ? (tic % 9 == 0 ? BT_ATTACK : 0) : tic == 50 || tic == 52 ? BT_USE : 0;
    automapmode = draw && tic % 3 == 0 ? am_active : 0;
    SimTic(SimCmd(tic < 40 ? 10 : 0, 0, tic < 40 ? 200 : 0, buttons));
    if (draw) {
      RS_RenderFrame();
      locked_frames += crosshair.target_sprite >= 0;
    }
    dumps.push_back(std::to_string(gamestate) + " " + SimDump());
  }
  automapmode = 0;
  return dumps;
}

TEST(Screens, TheyLeaveTheGameAlone)
{
  RS_SetScreenBlocks(10);
  RS_SetResolution(320, 200);
  RS_LoadData();
  hudadd_crosshair = 1;
  hudadd_crosshair_target = hudadd_crosshair_lock_target = 1;
  map_point_coordinates = 1;
  const std::vector<std::string> undrawn = PlayScreens(false);
  const std::vector<std::string> drawn = PlayScreens(true);
  ASSERT_EQ(undrawn.size(), drawn.size());
  for (size_t i = 0; i < drawn.size(); i++)
    ASSERT_EQ(undrawn[i], drawn[i]) << "after tic " << i;
  // It went through the intermission into the next map.
  EXPECT_EQ(undrawn[45][0], '1');
  EXPECT_EQ(undrawn.back()[0], '0');
  EXPECT_EQ(gamemap, 2);
  EXPECT_GT(locked_frames, 5);
  hudadd_crosshair = hudadd_crosshair_target = hudadd_crosshair_lock_target = 0;
  map_point_coordinates = 0;
}

// One demo, played with nothing drawn and drawn in full (status bar, HUD
// with a locked-on crosshair) under the dummy video driver, writes the same
// per-tic checksums.
TEST(Screens, ADemoWritesTheSameChecksumsDrawnOrNot)
{
  const std::string dir = MakeTempDir();
  WriteFileText(dir + "/ostrel.cfg", "screen_resolution \"320x200\"\nuse_fullscreen 0\nscreenblocks 10\n"
                                     "hudadd_crosshair 1\nhudadd_crosshair_lock_target 1\n"
                                     "hudadd_crosshair_target 1\nmap_point_coord 1\n");
  const std::string demo = WriteDemoScript(dir + "/walk.lmp", "complevel 17\nmap 1\ntic 25 0 0 0 x30\n"
                                                              "tic 0 0 640 1 x20\ntic 25 10 -300 0 x30\n"
                                                              "tic 0 0 0 1 x20\n");
  std::string sums[2];
  for (int drawn = 0; drawn < 2; drawn++) {
    const std::string file = dir + "/sums" + std::to_string(drawn) + ".txt";
    std::vector<std::string> argv = {OSTREL_BINARY, "-iwad", SampleWadPath(), "-nosound", "-config",
                                     dir + "/ostrel.cfg", "-timedemo", demo, "-checksum", file};
    if (!drawn)
      argv.push_back("-nodraw");
    RunResult r = RunProgram(argv, {"SDL_VIDEODRIVER=dummy", "HOME=" + dir}, dir);
    EXPECT_EQ(r.status, 0) << r.out;
    sums[drawn] = ReadFileText(file);
  }
  EXPECT_GE(SplitLines(sums[0]).size(), 100u);
  EXPECT_EQ(sums[0], sums[1]);
}

TEST(StatusBarData, AMissingDigitStopsTheStartWithItsName)
{
  std::string dir = MakeTempDir(), err;
  ww_wad_t wad;
  ASSERT_TRUE(WW_ReadFile(SampleWadPath(), &wad, &err)) << err;
  int lump = WW_FindLump(&wad, "STTNUM0");
  ASSERT_GE(lump, 0);
  wad.lumps.erase(wad.lumps.begin() + lump);
  ASSERT_TRUE(WW_WriteFile(&wad, dir + "/nodigit.wad", &err)) << err;
  RunResult r = RunProgram({OSTREL_BINARY, "-iwad", dir + "/nodigit.wad", "-nodraw", "-nosound", "-config",
                            dir + "/x.cfg"},
                           {}, dir, 60);
  EXPECT_EQ(r.status, 255) << r.out;
  size_t start = r.out.find("ST_Init: Init status bar.");
  ASSERT_NE(start, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("W_GetNumForName: STTNUM0 not found", start), std::string::npos) << r.out;
}

}  // namespace
