// The finale of the second game's kind over the sample, by real tics: MAP06
// finished leads to its text; above level 6 a press shows the whole text and
// the next level follows after the long wait or a second press, at level 6
// any button after 50 tics ends it; MAP30 leads to the cast call, whose
// monsters walk, attack with their sounds and die when shot, row after row,
// and which a button restarts at level 6; patched states that name missing
// sprites, frames or states; the text's bytes; golden frames of a text and
// of the cast call.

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
#include "info.h"
#include "render_support.h"
#include "s_sound.h"
#include "screen_support.h"
#include "sounds.h"
#include "v_video.h"
#include "wi_stuff.h"

namespace {

const char *const kText40 = "THE STORY GOES ON. AND ON. AND ON. STOP.";

struct FinaleTest : ::testing::Test {
  const char *saved_c1 = s_C1TEXT;
  const char *saved_c4 = s_C4TEXT;

  void SetUp() override
  {
    RS_SetScreenBlocks(11);
    RS_SetResolution(320, 200);
    RS_LoadData();
    ASSERT_EQ(gamemode, commercial);
    gamemission = vorn2;
    SS_EnableSound();
  }
  void TearDown() override
  {
    s_C1TEXT = saved_c1;
    s_C4TEXT = saved_c4;
    PostKey(ev_keyup, key_fire);
  }

  // Finishes the map at the compatibility level and runs tics until the
  // finale shows.
  void FinishMap(int map, int complevel)
  {
    RS_StartLevel(map);
    compatibility_level = complevel;
    G_Compatibility();
    RS_RunTics(1);
    G_ExitLevel();
    RS_RunTics(1);
    ASSERT_TRUE(RS_LeaveIntermission());
    for (int i = 0; i < 5 && gamestate != GS_FINALE; i++)
      RS_RunTics(1);
    ASSERT_EQ(gamestate, GS_FINALE);
    ASSERT_EQ(finalecount, 0);
    SS_TakeSounds();
  }

  // One tic, with the fire key held through it when asked.
  void Tic(bool fire = false)
  {
    if (fire)
      PostKey(ev_keydown, key_fire);
    RS_RunTics(1);
    if (fire)
      PostKey(ev_keyup, key_fire);
  }

  // Runs tics until the text stage is left (the next level asked for, or
  // the cast call), pressing fire at the given finale tics; the finalecount
  // it was left at, or -1 after `limit` tics.
  int LeaveTextAt(const std::vector<int> &presses, int limit = 3000)
  {
    for (int tic = 1; tic <= limit; tic++) {
      bool fire = false;
      for (int p : presses)
        fire |= p == tic;
      Tic(fire);
      if (gameaction == ga_worlddone || finalestage == 2)
        return finalecount;
      if (gamestate != GS_FINALE)
        return -2;
    }
    return -1;
  }
};

TEST_F(FinaleTest, TheTextOfMap06EndsByTheRulesOfTheLevel)
{
  struct Case {
    const char *what;
    int complevel;
    std::vector<int> presses;  // finale tics with fire held
    int left_at;               // finalecount when the next level is asked for; -1 never
  };
  const Case cases[] = {
    // 40 characters: hurried, the text waits 40 x 0.01 + 1000 tics.
    {"a press, then the long wait", best_compatibility, {5}, 1001},
    {"a second press", best_compatibility, {5, 300}, 300},
    {"a held button is one press", best_compatibility, {5, 6, 7}, 1001},
    {"no press: the second game's text stays", best_compatibility, {}, -1},
    {"level 6: a button after 50 tics", wirplan_compatibility, {40, 52}, 51},
    {"level 6: a press at tic 51 is too early", wirplan_compatibility, {51, 53}, 52},
    {"level 6: no press", wirplan_compatibility, {}, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    s_C1TEXT = kText40;
    FinishMap(6, c.complevel);
    EXPECT_EQ(finaletext, kText40);
    EXPECT_STREQ(finaleflat, "SLIME16");
    EXPECT_EQ(finalestage, 0);
    EXPECT_EQ(LeaveTextAt(c.presses), c.left_at);
    if (c.left_at >= 0) {
      EXPECT_EQ(finalestage, 0);
      RS_RunTics(1);
      EXPECT_EQ(gamestate, GS_LEVEL);
      EXPECT_EQ(gamemap, 7);
    }
  }
}

TEST_F(FinaleTest, EachMapHasItsFlatAndText)
{
  struct Case {
    GameMission_t mission;
    int map;
    const char *flat;
    const char **text;
  } cases[] = {
    {vorn2, 11, "RROCK14", &s_C2TEXT},  {vorn2, 15, "RROCK13", &s_C5TEXT}, {vorn2, 20, "RROCK07", &s_C3TEXT},
    {vorn2, 30, "RROCK17", &s_C4TEXT},  {vorn2, 31, "RROCK19", &s_C6TEXT}, {pack_rux, 6, "SLIME16", &s_T1TEXT},
    {pack_kast, 20, "RROCK07", &s_P3TEXT}, {pack_vulme, 8, "SLIME16", &s_C6TEXT},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.map);
    gamemission = c.mission;
    gamemap = c.map;
    F_StartFinale();
    EXPECT_EQ(gamestate, GS_FINALE);
    EXPECT_STREQ(finaleflat, c.flat);
    EXPECT_EQ(finaletext, *c.text);
    EXPECT_EQ(musicnum_current, mus_read_m);
  }
  // A map without a text leaves the last one.
  gamemission = vorn2;
  gamemap = 12;
  F_StartFinale();
  EXPECT_EQ(finaletext, s_C6TEXT);
}

// The cast call after MAP30: the first monster walks, attacks in turn with
// its missile and melee states (with their sounds), dies when shot, and the
// next one follows; every row in order, then the first again.
TEST_F(FinaleTest, TheCastCallWalksAttacksAndDies)
{
  FinishMap(30, best_compatibility);
  EXPECT_EQ(LeaveTextAt({2, 4}), 4);
  ASSERT_EQ(finalestage, 2);
  EXPECT_EQ(wipegamestate, GS_BAD);
  EXPECT_EQ(musicnum_current, mus_evil);
  EXPECT_EQ(castnum, 0);
  EXPECT_EQ(caststate, &states[mobjinfo[MT_POSSESSED].seestate]);

  // Walking: twelve frames, then the missile attack, its second frame firing.
  int frames = 0;
  while (!castattacking && frames < 200) {
    Tic();
    frames++;
  }
  ASSERT_TRUE(castattacking);
  EXPECT_EQ(caststate, &states[S_POSS_ATK1]);
  while (caststate == &states[S_POSS_ATK1])
    Tic();
  EXPECT_EQ(caststate, &states[S_POSS_ATK2]);
  std::vector<int> fired = SS_TakeSounds();
  EXPECT_EQ(fired, std::vector<int>{sfx_pistol});
  // The attack ends back in the walk; the next one is melee, which this
  // monster lacks, so the missile again.
  while (castattacking)
    Tic();
  EXPECT_EQ(caststate, &states[mobjinfo[MT_POSSESSED].seestate]);
  EXPECT_EQ(castframes, 0);
  while (!castattacking)
    Tic();
  EXPECT_EQ(caststate, &states[S_POSS_ATK1]);
  SS_TakeSounds();

  // A shot kills it; a second shot while it dies changes nothing.
  PostKey(ev_keydown, ' ');
  EXPECT_TRUE(castdeath);
  EXPECT_FALSE(castattacking);
  EXPECT_EQ(caststate, &states[mobjinfo[MT_POSSESSED].deathstate]);
  EXPECT_EQ(SS_TakeSounds(), std::vector<int>{mobjinfo[MT_POSSESSED].deathsound});
  Tic();
  state_t *dying = caststate;
  int tics = casttics;
  PostKey(ev_keydown, ' ');
  EXPECT_EQ(caststate, dying);
  EXPECT_EQ(casttics, tics);
  EXPECT_TRUE(SS_TakeSounds().empty());

  // Every row in turn, each killed, back to the first.
  const mobjtype_t order[] = {MT_SHOTGUY, MT_CHAINGUY, MT_TROOP,  MT_SERGEANT, MT_SKULL, MT_HEAD,
                              MT_KNIGHT,  MT_BRUISER,  MT_BABY,   MT_PAIN,     MT_UNDEAD, MT_FATSO,
                              MT_VILE,    MT_SPIDER,   MT_CYBORG, MT_PLAYER,   MT_POSSESSED};
  for (int row = 0; row < 17; row++) {
    SCOPED_TRACE(row);
    int guard = 0;
    while (castdeath && guard++ < 1000)
      Tic();
    ASSERT_FALSE(castdeath);
    EXPECT_EQ(castnum, (row + 1) % 17);
    EXPECT_EQ(castorder[castnum].type, order[row]);
    EXPECT_EQ(caststate, &states[mobjinfo[order[row]].seestate]);
    std::vector<int> seen = SS_TakeSounds();
    if (mobjinfo[order[row]].seesound) {
      EXPECT_EQ(seen, std::vector<int>{mobjinfo[order[row]].seesound});
    }
    PostKey(ev_keydown, ' ');
    EXPECT_TRUE(castdeath);
  }
}

TEST_F(FinaleTest, AttackFramesSoundAndThePlayerStopsAtOnce)
{
  FinishMap(30, best_compatibility);
  LeaveTextAt({2});
  ASSERT_EQ(finalestage, 2);
  struct Case {
    mobjtype_t type;
    int missile_sound;  // the first sound of its missile attack
  } cases[] = {
    {MT_TROOP, sfx_claw},   {MT_SERGEANT, sfx_sgtatk},  // the demon has only its bite {MT_HEAD, sfx_firsht},  {MT_BABY, sfx_plasma},
    {MT_CYBORG, sfx_rlaunc}, {MT_UNDEAD, sfx_skeatk},  {MT_VILE, sfx_vilatk},  {MT_FATSO, sfx_firsht},
    {MT_PLAYER, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.type);
    castnum = 0;
    while (castorder[castnum].type != c.type)
      castnum++;
    caststate = &states[mobjinfo[c.type].seestate];
    casttics = 1;
    castframes = 11;
    castattacking = castonmelee = castdeath = vfalse;
    SS_TakeSounds();
    Tic();  // the twelfth frame: the missile attack
    ASSERT_TRUE(castattacking);
    // A monster without a missile attack uses its melee one.
    int missile = mobjinfo[c.type].missilestate;
    EXPECT_EQ(caststate, &states[missile ? missile : mobjinfo[c.type].meleestate]);
    std::vector<int> sounds;
    for (int i = 0; i < 200 && castattacking; i++) {
      Tic();
      for (int s : SS_TakeSounds())
        sounds.push_back(s);
    }
    EXPECT_FALSE(castattacking);
    if (c.missile_sound) {
      ASSERT_FALSE(sounds.empty());
      EXPECT_EQ(sounds[0], c.missile_sound);
    } else {
      // The player's attack frame ends the attack when it runs out.
      EXPECT_TRUE(sounds.empty());
    }
    EXPECT_EQ(caststate, &states[mobjinfo[c.type].seestate]);
  }
}

TEST_F(FinaleTest, AtLevel6AButtonRestartsTheCastCall)
{
  FinishMap(30, wirplan_compatibility);
  EXPECT_EQ(LeaveTextAt({60}), 59);
  ASSERT_EQ(finalestage, 2);
  PostKey(ev_keydown, ' ');
  for (int i = 0; i < 200; i++)
    Tic();
  EXPECT_EQ(castnum, 1);
  // A key would shoot the monster; a mouse button reaches the tic command.
  PostMouse(1, 0, 0);
  Tic();
  PostMouse(0, 0, 0);
  EXPECT_EQ(castnum, 0);
  EXPECT_FALSE(castdeath);
  EXPECT_EQ(caststate, &states[mobjinfo[MT_POSSESSED].seestate]);
}

// Patches may point the cast at any state, sprite or frame: nothing bad is
// drawn and a state outside the table ends the row.
TEST_F(FinaleTest, PatchedCastStatesDrawNothingBadAndEndTheirRow)
{
  FinishMap(30, best_compatibility);
  LeaveTextAt({2});
  ASSERT_EQ(finalestage, 2);
  const state_t saved = states[S_POSS_RUN1];
  const int saved_death = mobjinfo[MT_POSSESSED].deathstate;

  RS_RenderFrame();
  const std::vector<uint32_t> with_sprite = SS_Screen();
  struct Case {
    const char *what;
    int sprite, frame;
  } cases[] = {
    {"a sprite past the table", NUMSPRITES + 40, 0},
    {"a negative sprite", -3, 0},
    {"a frame the sprite lacks", SPR_POSS, 27},
    {"a frame past any sprite", SPR_POSS, 0x7fff},
    {"a sprite without pictures", SPR_TLMP, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    castnum = 0;
    caststate = &states[S_POSS_RUN1];
    states[S_POSS_RUN1].sprite = (spritenum_t)c.sprite;
    states[S_POSS_RUN1].frame = c.frame;
    RS_RenderFrame();
    std::vector<uint32_t> now = SS_Screen();
    EXPECT_NE(now, with_sprite);
    // Only the sprite is missing: the name and background are there.
    states[S_POSS_RUN1] = saved;
    RS_RenderFrame();
    EXPECT_EQ(SS_Screen(), with_sprite);
  }

  // A death state past the table stands for the null state.
  mobjinfo[MT_POSSESSED].deathstate = NUMSTATES + 7;
  castnum = 0;
  castdeath = vfalse;
  PostKey(ev_keydown, ' ');
  EXPECT_EQ(caststate, &states[S_NULL]);
  Tic();
  Tic();
  EXPECT_EQ(castnum, 1);
  mobjinfo[MT_POSSESSED].deathstate = saved_death;
  states[S_POSS_RUN1] = saved;
}

// Patched picture and flat names the data lacks: the cast's background is
// left out, and a missing flat is drawn as the missing-flat picture.
TEST_F(FinaleTest, NamesTheDataLacksDrawNothingOrTheMissingFlat)
{
  const char *saved_back = s_BGCASTCALL, *saved_flat = s_BGFLAT06;
  s_BGFLAT06 = "NOFLAT";
  FinishMap(6, best_compatibility);
  EXPECT_STREQ(finaleflat, "NOFLAT");
  finaletext = "";
  RS_RenderFrame();
  std::vector<uint32_t> missing = SS_Screen();
  V_DrawBackground("-N0_TEX-", 0);
  EXPECT_EQ(SS_Screen(), missing);

  FinishMap(30, best_compatibility);
  LeaveTextAt({2});
  ASSERT_EQ(finalestage, 2);
  s_BGCASTCALL = "NOPICTUR";
  RS_RenderFrame();
  std::vector<uint32_t> without = SS_Screen();
  s_BGCASTCALL = saved_back;
  RS_RenderFrame();
  EXPECT_NE(SS_Screen(), without);
  s_BGFLAT06 = saved_flat;
}

// Any bytes in a patched text: lower case is drawn as upper case, bytes
// above 127 and controls are no glyphs and advance 4, and an empty text
// draws only the flat.
TEST_F(FinaleTest, TextOfAnyBytesIsDrawn)
{
  FinishMap(6, best_compatibility);
  struct Case {
    const char *text, *same_as;
  } cases[] = {
    {"vorn", "VORN"},
    {"A\xe9\xff\x80" "B", "A   B"},
    {"A\x01\x1f" "B", "A  B"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.same_as);
    finalecount = 1000;
    finaletext = c.text;
    RS_RenderFrame();
    std::vector<uint32_t> drawn = SS_Screen();
    finaletext = c.same_as;
    RS_RenderFrame();
    EXPECT_EQ(SS_Screen(), drawn);
  }
  finaletext = "";
  RS_RenderFrame();
  std::vector<uint32_t> empty = SS_Screen();
  V_DrawBackground("SLIME16", 0);
  EXPECT_EQ(SS_Screen(), empty);
}

struct FinaleGolden {
  const char *name;
  int map;
  int width, height;
  const char *md5;
};

class FinaleGoldenTest : public FinaleTest, public ::testing::WithParamInterface<FinaleGolden> {};

TEST_P(FinaleGoldenTest, MatchesItsPicture)
{
  const FinaleGolden &g = GetParam();
  RS_SetResolution(g.width, g.height);
  s_C1TEXT = kText40;
  FinishMap(g.map, best_compatibility);
  if (g.map == 30) {
    LeaveTextAt({2});
    for (int i = 0; i < 20; i++)
      Tic();
  } else {
    for (int i = 0; i < 100; i++)
      Tic();
  }
  RS_RenderFrame();
  RS_ExpectGolden(g.name, g.md5);
  RS_SetResolution(320, 200);
}

const FinaleGolden finale_goldens[] = {
  {"finale_text", 6, 320, 200, "6bc340077cfd5c98952b9149ad7a0193"},
  {"finale_text_wide", 6, 1280, 720, "042e0cf6d39b797e4478e715b76ff6b8"},
  {"finale_cast", 30, 320, 200, "241313b1e6e11eb0efcd98f2aec89739"},
  {"finale_cast_wide", 30, 1280, 720, "c73fc686e26b2bd25ab1cfd6ddd1ffce"},
};

INSTANTIATE_TEST_SUITE_P(Frames, FinaleGoldenTest, ::testing::ValuesIn(finale_goldens),
                         [](const ::testing::TestParamInfo<FinaleGolden> &info) {
                           return std::string(info.param.name);
                         });

}  // namespace
