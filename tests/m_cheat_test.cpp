// Cheat codes typed as key events through the responder chain over a
// sample map, with tics run after them: a table of codes, compatibility
// levels, game modes and game kinds, with the player's fields and the
// messages each leaves (god mode, health, armour, weapons, ammunition,
// keys, powers, the map reveal, warps and their refusals, music and its
// refusals, the compatibility cycle, fly and no-target mode, the switches);
// the register matcher's doubled first letter and the keys that clear it,
// the sequence matcher's progress; prefixes that fire twice and codes with
// parameters; keys above 255; restrictions by deathmatch, network game,
// demo and menu; the kill-all pass and its second pass over friends; codes
// replaced after start-up.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "am_map.h"
#include "d_deh.h"
#include "d_files.h"
#include "d_main.h"
#include "d_player.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_level.h"
#include "g_state.h"
#include "game_support.h"
#include "i_sound.h"
#include "level_support.h"
#include "m_cheat.h"
#include "m_menu.h"
#include "p_inter.h"
#include "p_mobj.h"
#include "p_user.h"
#include "r_main.h"
#include "s_sound.h"
#include "sim_support.h"
#include "sounds.h"
#include "test_support.h"

namespace {

// Key codes are held as int, not char, so that a case can type codes above 255. 353 is 256 + 97
// and would shrink to the letter "a" in a byte, which is exactly what the cases with 353 and 305
// test.
typedef std::vector<int> keys_t;

keys_t K(const char *text)
{
  keys_t k;
  // The cast goes through unsigned char so that a byte above 127 becomes a positive key code and
  // not a negative one where char is signed. The closing zero of the text is not typed.
  for (const char *p = text; *p; p++)
    k.push_back((unsigned char)*p);
  return k;
}

// Takes the left side by value, appends to that copy and returns it, so neither operand changes.
// K("uxpw") + keys_t{353} + K("a") gives six keys, with the odd one in fifth place.
keys_t operator+(keys_t a, const keys_t &b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Each key pressed and released through the responder chain, as the
// platform posts them; how many of the presses a responder took.
int Type(const keys_t &keys)
{
  vboolean drawing = nodrawers;
  nodrawers = vfalse;  // with drawing off every event goes to the game alone
  int taken = 0;
  for (int key : keys) {
    // The range test must come before the array read, because the cases also type keys that may
    // lie outside gamekeydown. For such a key both flags are false and the press counts as taken,
    // so the returned count means something only for keys below NUMKEYS.
    bool was_down = key >= 0 && key < NUMKEYS && gamekeydown[key];
    PostKey(ev_keydown, key);
    bool now_down = key >= 0 && key < NUMKEYS && gamekeydown[key];
    // A press that reaches the game marks its key in gamekeydown. A key that was up before and is
    // still up afterwards was therefore swallowed by a responder on the way. A key already held
    // beforehand is not counted.
    taken += !was_down && !now_down;
    // The release comes before the next press, so a repeated letter such as the two u's of
    // "uuxpwa" starts from a key that is up and arrives as two separate presses.
    PostKey(ev_keyup, key);
  }
  // The flag is global, so the value the caller had is put back once the typing is done.
  nodrawers = drawing;
  return taken;
}

// Copies the texts of player 0's messages in list order. A null list gives an empty result, the
// same as no messages.
std::vector<std::string> Messages(void)
{
  std::vector<std::string> out;
  if (players[0].messages)
    for (const player_message_t *m : *players[0].messages) {
      std::string s = m->content;
      // Drops one newline at the very end and nothing else. The newline inside "New compatibility
      // level:\n" stays, and the case for the compatibility cycle expects it there.
      if (!s.empty() && s.back() == '\n')
        s.pop_back();
      out.push_back(s);
    }
  return out;
}

// The maps a warp may reach, besides the sample's MAP01..MAP30.
std::string WarpWad(void)
{
  // The file is written on the first call and its name kept, so the many cases of this program
  // share one map file. All four maps hold the same room; only their names matter to the warps.
  static std::string wad;
  if (wad.empty())
    wad = WriteMapWad(MakeTempDir() + "/cheat.wad",
                      {{"MAP01", kSimRoom}, {"E1M5", kSimRoom}, {"E4M1", kSimRoom}, {"E3M9", kSimRoom}});
  return wad;
}

// One row of a test table. The setup and check members may be null, and RunCase tests for that
// before calling them.
struct Case {
  const char *what;
  int complevel;
  std::function<void()> setup;  // game mode, kind, player fields
  keys_t keys;
  // Compared as a whole list, in order. An empty list therefore claims that the keys produced no
  // message at all, which is how the refusals are told from codes that fire.
  std::vector<std::string> messages;
  std::function<void()> check;  // after the keys and one tic
};

// Runs one row in a fixed order: fresh level, common defaults, the row's own setup, the keys, the
// messages read, one tic, then the check. Moving a step changes what the rows mean, since their
// expected values count on that single tic.
void RunCase(const Case &c)
{
  SCOPED_TRACE(c.what);
  SimStartWad(WarpWad(), c.complevel);
  compatibility_level = c.complevel;
  // Runs before the row's setup, so a row that changes an option itself, such as
  // comp[comp_infcheat], has the last word.
  G_Compatibility();
  SimTic(SimCmd(0));
  // Whatever the level start and the first tic reported is discarded here, so that the list read
  // later holds the messages of the keys alone.
  P_ClearMessages(0);
  // The mode and mission are set after the level has loaded, so each row starts on the same map,
  // and before the setup, which may replace them. A row for the registered game changes just what
  // the codes see.
  gamemode = commercial;
  gamemission = vorn2;
  qrxedition = 0;
  automapmode = 0;
  vmq_cheating = 0;
  if (c.setup)
    c.setup();
  // The leading space is no part of a code. It clears whatever a matcher still remembers from the
  // previous row, so a half-typed code cannot be completed by the next row's first letters.
  Type(K(" ") + c.keys);
  // The restrictions apply while the keys are typed and are lifted before the tic. That tic then
  // runs as ordinary single play, and no row leaves them on for the next one.
  deathmatch = 0;
  netgame = demoplayback = demorecording = vfalse;
  // Read before the tic, so that a message from the tic itself, for instance from a level being
  // loaded after a warp, cannot mix with those of the codes.
  std::vector<std::string> said = Messages();
  // Carries out what the codes only asked for. A warp changes gamemap here and timed powers lose
  // one tic, so the checks expect values such as 30 * 35 - 1 = 1049.
  SimTic(SimCmd(0));
  EXPECT_EQ(said, c.messages);
  if (c.check)
    c.check();
  gamemode = commercial;
  gamemission = vorn2;
}

player_t *P(void)
{
  return &players[0];
}

const char *const kGodOn = "Degreelessness Mode On";
const char *const kBehold = "inVuln, Str, Inviso, Rad, Allmap, or Lite-amp";
const char *const kToggled = "Power-up Toggled";

TEST(Cheats, MatchersAtEachLevel)
{
  // The expectations separate two matchers. At 9 and 11 "uuxpwa" fires, because just the last
  // letters typed count. At 10 and 17 the second u breaks the row that the first began, and the
  // rest does not fire. A row with a prefix lists the prompt first, as "uxwarnek" answers before
  // its final letter arrives.
  const Case cases[] = {
    {"god mode at 17", 17, nullptr, K("uxpwa"), {kGodOn},
     [] {
       EXPECT_TRUE(P()->cheats & CF_GODMODE);
       EXPECT_EQ(P()->health, god_health);
       EXPECT_EQ(P()->mo->health, god_health);
     }},
    {"and off again", 17, nullptr, K("uxpwauxpwa"), {kGodOn, "Degreelessness Mode Off"},
     [] { EXPECT_FALSE(P()->cheats & CF_GODMODE); }},
    {"a doubled first letter at 17 fires nothing", 17, nullptr, K("uuxpwa"), {},
     [] { EXPECT_FALSE(P()->cheats & CF_GODMODE); }},
    {"a doubled first letter at 9 fires", 9, nullptr, K("uuxpwa"), {kGodOn}, nullptr},
    {"letters before it at 9", 9, nullptr, K("qquxpwa"), {kGodOn}, nullptr},
    {"a digit clears the register at 9", 9, nullptr, K("uxp1wa"), {}, nullptr},
    {"a space clears it", 9, nullptr, K("uxp wa"), {}, nullptr},
    {"a foreign key resets the row at 17", 17, nullptr, K("uxp1wa"), {}, nullptr},
    {"the register at 7, 8 and 11", 11, nullptr, K("uuxpwa"), {kGodOn}, nullptr},
    {"the sequence matcher at 10", 10, nullptr, K("uuxpwa"), {}, nullptr},
    {"a prefix fires first at 17", 17, nullptr, K("uxwarnekv"), {kBehold, kToggled},
     [] { EXPECT_EQ(P()->powers[pw_invulnerability], -1); }},
    // At the old levels cheated powers are timed (comp_infcheat).
    {"a prefix fires first at 9", 9, nullptr, K("uxwarnekv"), {kBehold, kToggled},
     [] { EXPECT_EQ(P()->powers[pw_invulnerability], 30 * 35 - 1); }},
    {"two prefixes and a parameterless code", 17, nullptr, K("qelpozrc"),
     {"Red, Yellow, Blue", "Card, Skull", "Key Added"}, [] { EXPECT_TRUE(P()->cards[it_redcard]); }},
    {"the same at 9", 9, nullptr, K("qelpozbs"), {"Red, Yellow, Blue", "Card, Skull", "Key Added"},
     [] { EXPECT_TRUE(P()->cards[it_blueskull]); }},
    {"a key flipped back", 17, [] { P()->cards[it_yellowcard] = vtrue; }, K("qelpozyc"),
     {"Red, Yellow, Blue", "Card, Skull", "Key Removed"}, [] { EXPECT_FALSE(P()->cards[it_yellowcard]); }},
    // Above 255 a key is no letter: 353 would be "a" and 305 "1" as chars.
    {"a key above 255 breaks a code at 17", 17, nullptr, K("uxpw") + keys_t{353}, {}, nullptr},
    {"and clears the register at 9", 9, nullptr, K("uxpw") + keys_t{353} + K("a"), {}, nullptr},
    {"and is no parameter digit at 17", 17, nullptr, K("uxvezo") + keys_t{305} + K("5"), {},
     [] { EXPECT_EQ(gamemap, 1); }},
    {"nor at 9", 9, nullptr, K("uxvezo") + keys_t{305} + K("5"), {}, [] { EXPECT_EQ(gamemap, 1); }},
    {"arrows between the letters at 17", 17, nullptr, K("uxp") + keys_t{273, 274} + K("wa"), {}, nullptr},
  };
  for (const Case &c : cases)
    RunCase(c);
}

TEST(Cheats, EffectsOnThePlayerAndTheGame)
{
  // Several rows trace a cycle. Three reveals on the open map bring vmq_cheating from 0 back to 0
  // and two leave it at 2. The compatibility level goes from 17 round to 0. The timed invisibility
  // reads 60 * 35 - 1 = 2099 because one tic has run before the check.
  const Case cases[] = {
    {"health", 17, nullptr, K("uxwarnekh"), {kBehold, kToggled},
     [] { EXPECT_EQ(P()->health, mega_health); }},
    {"health is left alone in god mode", 17, [] { P()->cheats |= CF_GODMODE; }, K("uxwarnekh"), {kBehold},
     [] { EXPECT_EQ(P()->health, 100); }},
    {"armour", 17, nullptr, K("uxwarnekm"), {kBehold, kToggled},
     [] {
       EXPECT_EQ(P()->armorpoints, yqfa_armor);
       EXPECT_EQ(P()->armortype, yqfa_armor_class);
     }},
    {"weapons and ammunition", 17, nullptr, K("uxdo"), {"Ammo (no keys) Added"},
     [] {
       for (int w = 0; w < NUMWEAPONS; w++)
         EXPECT_TRUE(P()->weaponowned[w]) << w;
       EXPECT_TRUE(P()->backpack);
       // The limit is twice the global maxammo because the same code hands out the backpack,
       // checked just above.
       for (int a = 0; a < NUMAMMO; a++)
         EXPECT_EQ(P()->ammo[a], 2 * maxammo[a]) << a;
       EXPECT_FALSE(P()->cards[it_redcard]);
     }},
    {"the shareware game has no plasma, BFG or cells", 17, [] { gamemode = shareware; }, K("uxdo"),
     {"Ammo (no keys) Added"},
     [] {
       EXPECT_FALSE(P()->weaponowned[wp_plasma]);
       EXPECT_FALSE(P()->weaponowned[wp_bfg]);
       EXPECT_FALSE(P()->weaponowned[wp_supershotgun]);
       // The mode allows no weapon that uses cells, so their count stays at 0, while shells still
       // reach the doubled limit.
       EXPECT_EQ(P()->ammo[am_cell], 0);
       EXPECT_EQ(P()->ammo[am_shell], 2 * maxammo[am_shell]);
     }},
    {"keys and all", 17, [] { P()->cards[it_bluecard] = vtrue; }, K("uxlom"),
     {"Keys Added", "Keys Added", "Keys Added", "Keys Added", "Keys Added", "Ammo (no keys) Added",
      "Very Happy Ammo Added"},
     [] {
       // The setup gives the blue card beforehand, so there are five "Keys Added" messages for six
       // keys. The loop makes sure that the code adds what is lacking and does not take away the
       // card already held.
       for (int k = 0; k < NUMCARDS; k++)
         EXPECT_TRUE(P()->cards[k]) << k;
     }},
    {"no clipping", 17, nullptr, K("uxvemt"), {"No Clipping Mode ON"},
     [] { EXPECT_TRUE(P()->cheats & CF_NOCLIP); }},
    {"the chainsaw", 17, nullptr, K("uxgrenlast"), {"... a ripper, how quaint"},
     [] {
       EXPECT_TRUE(P()->weaponowned[wp_chainsaw]);
       EXPECT_EQ(P()->powers[pw_invulnerability], 0);  // it ended on the tic
     }},
    {"a power taken away ends on the next tic", 17, [] { P()->powers[pw_ironfeet] = 500; }, K("uxwarnekr"),
     {kBehold, kToggled}, [] { EXPECT_EQ(P()->powers[pw_ironfeet], 0); }},
    {"berserk is given and taken", 17, nullptr, K("uxwarneks"), {kBehold, kToggled},
     [] { EXPECT_GT(P()->powers[pw_strength], 0); }},
    {"timed powers by the compatibility option", 17, [] { comp[comp_infcheat] = 1; }, K("uxwarneki"),
     {kBehold, kToggled}, [] { EXPECT_EQ(P()->powers[pw_invisibility], 60 * 35 - 1); }},
    {"no-target and fly mode", 17, nullptr, K("wimbelok kwo"), {"No-target Mode On", "Fly mode On"},
     [] {
       EXPECT_TRUE(P()->cheats & CF_NOTARGET);
       EXPECT_TRUE(P()->mo->flags & MF_FLYING);
       EXPECT_TRUE(P()->mo->flags & MF_NOGRAVITY);
     }},
    {"weapon prompt and toggle", 17, nullptr, K("qelmira9"), {"Weapon number 1-9", "Weapon Added"},
     [] { EXPECT_TRUE(P()->weaponowned[wp_supershotgun]); }},
    {"no super shotgun in the first game", 17, [] { gamemode = registered; }, K("qelmira9"),
     {"Weapon number 1-8"}, [] { EXPECT_FALSE(P()->weaponowned[wp_supershotgun]); }},
    {"the weapon in hand taken away", 17, nullptr, K("qelmira2"), {"Weapon number 1-9", "Weapon Removed"},
     [] {
       EXPECT_FALSE(P()->weaponowned[wp_pistol]);
       // Taking away the weapon in hand must also choose another one, or the player would be left
       // raising a weapon he no longer owns.
       EXPECT_NE(P()->pendingweapon, wp_pistol);
     }},
    {"backpack and rockets", 17, nullptr, K("qelgatobqelgax3"),
     {"Ammo 1-4, Backpack", "Backpack Added", "Ammo 1-4, Backpack", "Ammo Added"},
     [] {
       // The player's own limit is compared with the global table, which stays at the single
       // amount and serves as the base for both.
       EXPECT_EQ(P()->maxammo[am_clip], 2 * maxammo[am_clip]);
       EXPECT_EQ(P()->ammo[am_misl], 1);
     }},
    {"the backpack taken away cuts the ammunition", 17,
     [] {
       // The ammunition is filled to the doubled limit, so removing the backpack has something to
       // cut. Shells must fall from 2 * maxammo to maxammo.
       P()->backpack = vtrue;
       for (int a = 0; a < NUMAMMO; a++)
         P()->ammo[a] = P()->maxammo[a] = 2 * maxammo[a];
     },
     K("qelgatob"), {"Ammo 1-4, Backpack", "Backpack Removed"},
     [] { EXPECT_EQ(P()->ammo[am_shell], maxammo[am_shell]); }},
    {"the map reveal needs the open map", 17, nullptr, K("uxpo"), {}, [] { EXPECT_EQ(vmq_cheating, 0); }},
    {"and steps through its levels", 17, [] { automapmode = am_active; }, K("uxpouxpouxpo"), {},
     [] { EXPECT_EQ(vmq_cheating, 0); }},
    {"twice", 17, [] { automapmode = am_active; }, K("uxpouxpo"), {}, [] { EXPECT_EQ(vmq_cheating, 2); }},
    {"position", 17, nullptr, K("uxbinar"), {"Position (512,512,0)\tAngle 0"}, nullptr},
    {"the frame rate display", 17, [] { rendering_stats = vfalse; }, K("uxhoke"), {},
     [] { EXPECT_TRUE(rendering_stats); }},
    {"switches", 17,
     [] {
       // Each switch gets a known start value, so the expected "Enabled" or "disabled" does not
       // depend on what an earlier test left behind.
       monsters_remember = 1;
       pitched_sounds = 0;
       variable_friction = allow_pushers = 1;
       flashing_hom = 0;
     },
     K("qeldobreqelnovidqeltorqelnaxeqeldar"),
     {"Smart Monsters Disabled", "Pitch Effects Enabled", "Variable Friction disabled", "Pushers disabled",
      "HOM Detection On"},
     [] {
       EXPECT_EQ(monsters_remember, 0);
       EXPECT_EQ(pitched_sounds, 1);
       EXPECT_EQ(flashing_hom, 1);
     }},
    {"translucency", 17, [] { general_translucency = 1; }, K("qelfuniqelhab"),
     {"Translucency disabled", "Translucency enabled"}, [] { EXPECT_EQ(general_translucency, 1); }},
    {"fast monsters", 17, nullptr, K("qelwump"), {"Fast Monsters On"}, [] { EXPECT_TRUE(fastparm); }},
    {"the compatibility level cycles", 17, nullptr, K("qelsanu"),
     {std::string("New compatibility level:\n") + comp_lev_str[0]},
     [] { EXPECT_EQ(compatibility_level, 0); }},
  };
  for (const Case &c : cases)
    RunCase(c);
  // The fast monsters row turned the setting on, and RunCase does not reset it. Both the flag and
  // the changed game tables are put back, so that later tests run at normal speed.
  fastparm = vfalse;
  G_SetFastParms(0);
}

TEST(Cheats, ParametersWarpsAndMusic)
{
  const char *const kWarp = "Changing Level...";
  auto at = [](int episode, int map) {
    // The inner function captures by value because it is called from RunCase, long after the
    // arguments of the outer call are gone.
    return [=] {
      EXPECT_EQ(gameepisode, episode);
      EXPECT_EQ(gamemap, map);
    };
  };
  auto music = [](int number) {
    return [=] {
      // Both the current and the wanted track are compared, so a code that changed just one of
      // them would fail.
      EXPECT_EQ(musicnum_current, number);
      EXPECT_EQ(yqmusnum, number);
    };
  };
  // The two digits are read by game mode. "15" is map 15 in the commercial game, but episode 1,
  // map 5 in the registered one. Music "05" there is mus_runnin + 5 - 1. For a refused warp at(1,
  // 1) shows that the level did not change, while refused music has already given its "Music
  // Change" message.
  const Case cases[] = {
    {"a warp", 17, nullptr, K("uxvezo15"), {kWarp}, at(1, 15)},
    {"a warp at 9", 9, nullptr, K("uxvezo07"), {kWarp}, at(1, 7)},
    {"map 33 needs the re-release", 17, nullptr, K("uxvezo33"), {}, at(1, 1)},
    {"and the data to have it", 17, [] { qrxedition = 1; }, K("uxvezo33"), {}, at(1, 1)},
    {"a map the data lacks", 17, nullptr, K("uxvezo31"), {}, at(1, 1)},
    {"map 0", 17, nullptr, K("uxvezo00"), {}, at(1, 1)},
    {"letters as the number", 17, nullptr, K("uxvezoab"), {}, at(1, 1)},
    {"the fourth mission pack stops at 9", 17, [] { gamemission = pack_vulme; }, K("uxvezo15"), {},
     at(1, 1)},
    {"an episode map", 17, [] { gamemode = registered; }, K("uxvezo15"), {kWarp}, at(1, 5)},
    {"no fourth episode registered", 17, [] { gamemode = registered; }, K("uxvezo41"), {}, at(1, 1)},
    {"the fourth episode", 17, [] { gamemode = retail; }, K("uxvezo41"), {kWarp}, at(4, 1)},
    {"but not at level 2", 2, [] { gamemode = retail; }, K("uxvezo41"), {}, at(1, 1)},
    {"shareware has one episode", 17, [] { gamemode = shareware; }, K("uxvezo39"), {}, at(1, 1)},
    {"music", 17, nullptr, K("uxbot05"), {"Music Change"}, music(mus_runnin + 4)},
    {"music 00 is refused", 17, nullptr, K("uxbot00"), {"Music Change", "IMPOSSIBLE SELECTION"}, nullptr},
    {"music 36 is refused", 17, nullptr, K("uxbot36"), {"Music Change", "IMPOSSIBLE SELECTION"}, nullptr},
    {"music needs digits", 17, nullptr, K("uxbotx5"), {}, nullptr},
    {"music by episode and map", 17, [] { gamemode = registered; }, K("uxbot24"), {"Music Change"},
     music(mus_e2m4)},
    {"past the episodes' tracks", 17, [] { gamemode = registered; }, K("uxbot46"),
     {"Music Change", "IMPOSSIBLE SELECTION"}, nullptr},
    {"music at 9", 9, nullptr, K("uxbot12"), {"Music Change"}, music(mus_runnin + 11)},
    // Restrictions.
    {"deathmatch refuses god mode", 17, [] { deathmatch = 1; }, K("uxpwa"), {},
     [] { EXPECT_FALSE(P()->cheats & CF_GODMODE); }},
    {"deathmatch refuses the automap power", 17, [] { deathmatch = 1; }, K("uxwarneka"), {}, nullptr},
    {"deathmatch allows the six", 17, [] { deathmatch = 1; }, K("qeldarqelnovidqelnovid"),
     {"HOM Detection On", "Pitch Effects Enabled", "Pitch Effects Disabled"}, nullptr},
    {"deathmatch allows music", 17, [] { deathmatch = 1; }, K("uxbot05"), {"Music Change"}, nullptr},
    {"a cooperative game refuses god mode", 17, [] { netgame = vtrue; }, K("uxpwa"), {}, nullptr},
    {"but allows the automap power", 17, [] { netgame = vtrue; }, K("uxwarneka"), {kBehold, kToggled},
     nullptr},
    {"a demo refuses god mode", 17, [] { demoplayback = vtrue; }, K("uxpwa"), {}, nullptr},
    {"and the warp", 17, [] { demorecording = vtrue; }, K("uxvezo15"), {}, at(1, 1)},
  };
  for (const Case &c : cases)
    RunCase(c);

  // A menu takes every key itself; the warp also refuses while one is open.
  SimStartWad(WarpWad(), 17);
  menuactive = mnact_float;
  // The keys go straight to the matcher, past the responder chain, so what refuses the warp is the
  // code's own test and not the menu swallowing the letters.
  for (int key : K(" uxvezo15"))
    M_FindCheats(key);
  menuactive = 0;
  // No tic has run, so the map number would prove nothing yet. A warp that was accepted would show
  // as a pending game action.
  EXPECT_EQ(gameaction, ga_nothing);
}

// The kill-all code: monsters that count as kills and lost souls, not
// friends; with only friends left, the friends.
TEST(Cheats, KillAllAndItsSecondPass)
{
  SimStart(kSimRoom, 17);
  SimTic(SimCmd(0));
  mobj_t *foe = SimSpawn(MT_POSSESSED, 200, 200);
  mobj_t *soul = SimSpawn(MT_SKULL, 800, 200);
  mobj_t *barrel = SimSpawn(MT_BARREL, 200, 800);
  mobj_t *dog = SimSpawn(MT_POSSESSED, 800, 800);
  // The dog is the same kind of monster as the foe and differs by this flag alone, so the flag is
  // what spares it in the first pass.
  dog->flags |= MF_FRIEND;
  P_ClearMessages(0);
  Type(K("qelvi"));
  // Damage may carry health below zero, so the test is for zero or less.
  EXPECT_LE(foe->health, 0);
  EXPECT_LE(soul->health, 0);
  EXPECT_GT(barrel->health, 0);
  EXPECT_GT(dog->health, 0);
  // The foe and the lost soul make two. The barrel can be shot but is no monster, and the friend
  // was passed over.
  EXPECT_EQ(Messages(), std::vector<std::string>{"2 Monsters Killed"});
  SimTic(SimCmd(0));
  P_ClearMessages(0);
  Type(K("qelvi"));
  EXPECT_LE(dog->health, 0);
  // No living enemy is left, so the pass turns to friends. A single kill also uses the singular
  // form of the message.
  EXPECT_EQ(Messages(), std::vector<std::string>{"1 Monster Killed"});
  P_ClearMessages(0);
  Type(K("qelvi"));
  // Bodies from the earlier passes are not counted again, and zero takes the plural.
  EXPECT_EQ(Messages(), std::vector<std::string>{"0 Monsters Killed"});
  SimTic(SimCmd(0));
}

// A patch may replace a code after the lengths were measured: shorter, it
// is matched to its end and no further; empty, it never fires. The
// register keeps the codes it computed at its first use.
TEST(Cheats, CodesReplacedAfterStartUp)
{
  SimStart(kSimRoom, 9);
  Type(K(" "));  // both matchers have measured
  // The level is switched in place, without a restart, so the player and the state of both
  // matchers carry over from one part of the test to the next.
  compatibility_level = 17;
  Type(K(" "));
  // The table is global and outlives this test, so the replaced pointer is kept and put back at
  // the end.
  const char *saved = cheat[2].cheat;

  cheat[2].cheat = "gq";
  P_ClearMessages(0);
  // Two keys are typed and one is taken: the g passes on to the game, and the q completes the
  // code.
  EXPECT_EQ(Type(K("gq")), 1);  // the key that fired is taken
  EXPECT_EQ(Messages(), std::vector<std::string>{kGodOn});
  compatibility_level = 9;
  P_ClearMessages(0);
  Type(K(" gq uxpwa"));
  // God mode was still on from the shorter code, so the old "uxpwa" turns it off. Had "gq" fired
  // here as well, there would be two messages.
  EXPECT_EQ(Messages(), std::vector<std::string>{"Degreelessness Mode Off"});

  cheat[2].cheat = "";
  compatibility_level = 17;
  P_ClearMessages(0);
  Type(K(" uxpwa gq"));
  EXPECT_TRUE(Messages().empty());
  cheat[2].cheat = saved;
}

}  // namespace
