// The patch module: the start-up snapshot, the compatibility adjustments,
// and the reader of patch files and lumps.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "d_deh.h"
#include "d_files.h"
#include "d_items.h"
#include "d_main.h"
#include "d_strings.h"
#include "deh_support.h"
#include "g_compat.h"
#include "g_level.h"
#include "m_cheat.h"
#include "m_config.h"
#include "m_configvars.h"
#include "p_inter.h"
#include "p_mobj.h"
#include "p_things.h"
#include "test_support.h"
#include "v_video.h"
#include "w_wad.h"
#include "wad_fixtures.h"
#include "z_zone.h"

// Checks a patch's way into the game's tables in three stages: the snapshot of built-in names and
// actions, the adjustments that depend on compatibility level and switches, and the reading of
// patch text from files and lumps. The first fixture resets the patch marks and switches but no
// table entry, so its tests put changed entries back by hand. The later fixtures restore the
// tables around each test, write a patch to disk, run the reader and judge it by its log and the
// changed tables. Patches within one test build on each other unless a restore stands between
// them. The start-up test runs the whole set-up in a child process.
class Deh : public ::testing::Test {
 protected:
  // The tests write to process-wide globals. With every "IsDeh" mark off, the limits come from the
  // compatibility rules alone until a test sets a mark and its value.
  void SetUp() override
  {
    deh_maxhealth = deh_max_soul = deh_mega_health = 0;
    IsDehMaxHealth = IsDehMaxSoul = IsDehMegaHealth = vfalse;
    memset(DEH_mobjinfo_bits, 0, sizeof(DEH_mobjinfo_bits));
    memset(comp, 0, sizeof(comp));
    compatibility_level = best_compatibility;
  }
};

TEST_F(Deh, SnapshotKeepsTheBuiltInNamesAndActions)
{
  // Builds the snapshot that the arrays below are compared with, so it has to come before the
  // comparisons.
  D_BuildQPXTables();
  for (int i = 0; i < NUMSTATES; i++)
    ASSERT_TRUE(deh_codeptr[i] == states[i].action) << i;
  for (int i = 0; i < NUMSPRITES; i++) {
    ASSERT_STREQ(deh_spritenames[i], sprnames[i]);
    // The cast makes this compare addresses, where the line above compares the text. Equal text at
    // another address shows a real copy, which a later rename in the live table cannot reach.
    EXPECT_NE((const char *)deh_spritenames[i], sprnames[i]) << "a copy, not the same text";
    EXPECT_EQ(Z_BlockTag(deh_spritenames[i]), PU_STATIC);
  }
  EXPECT_EQ(deh_spritenames[NUMSPRITES], nullptr);
  // Sounds have names from 1 to 115, with a null at both ends. A loop that stops at null must
  // therefore start at 1, or it would end at once. Music follows the same layout with names from 1
  // to 67.
  EXPECT_EQ(deh_soundnames[0], nullptr);
  EXPECT_STREQ(deh_soundnames[1], "pistol");
  EXPECT_STREQ(deh_soundnames[115], "gibdth");
  EXPECT_EQ(deh_soundnames[116], nullptr);
  EXPECT_EQ(deh_musicnames[0], nullptr);
  EXPECT_STREQ(deh_musicnames[1], "e1m1");
  EXPECT_STREQ(deh_musicnames[67], "vn2int");
  EXPECT_EQ(deh_musicnames[68], nullptr);

  // A later change of a state's action leaves the snapshot alone.
  actionf_t saved = states[S_PUNCH2].action;
  // The fixture does not restore states, so the old action is saved and put back by hand;
  // otherwise later tests would see the changed one.
  states[S_PUNCH2].action = actionf_t(A_Look);
  EXPECT_TRUE(deh_codeptr[S_PUNCH2] == actionf_t(A_Punch));
  states[S_PUNCH2].action = saved;
}

TEST_F(Deh, CodePointerNames)
{
  // Each entry pairs a name with its action. A_Stop sits at 86 and the closing A_NULL at 87, the
  // index the [CODEPTR] log prints further down, which makes 88 entries.
  EXPECT_STREQ(deh_qpxptrs[0].lookup, "A_Light0");
  EXPECT_TRUE(deh_qpxptrs[0].cptr == actionf_t(A_Light0));
  EXPECT_STREQ(deh_qpxptrs[86].lookup, "A_Stop");
  EXPECT_STREQ(deh_qpxptrs[DEH_NUMQPXPTRS - 1].lookup, "A_NULL");
  // Only the last entry has a null action. It is a usable name too: "FRAME 5 = NULL" in a patch
  // finds it and clears the state's action.
  EXPECT_FALSE(deh_qpxptrs[DEH_NUMQPXPTRS - 1].cptr);
  for (int i = 0; i < DEH_NUMQPXPTRS - 1; i++) {
    EXPECT_TRUE(deh_qpxptrs[i].cptr) << deh_qpxptrs[i].lookup;
    EXPECT_STRNE(deh_qpxptrs[i].lookup, "A_SkullPop");
    // Compares each pair once. As no action appears twice, looking up the name of an action has a
    // single answer.
    for (int j = 0; j < i; j++)
      EXPECT_FALSE(deh_qpxptrs[i].cptr == deh_qpxptrs[j].cptr) << deh_qpxptrs[i].lookup;
  }
  // Every action of the built-in table but the head pop has a name.
  for (int s = 0; s < NUMSTATES; s++) {
    // States without an action need no name, and the head pop is left out because the loop above
    // insists that the table does not list it.
    if (!states[s].action || states[s].action == actionf_t(A_SkullPop))
      continue;
    bool named = false;
    for (const deh_qpxptr &p : deh_qpxptrs)
      named |= p.cptr == states[s].action;
    EXPECT_TRUE(named) << "state " << s;
  }
}

TEST_F(Deh, LimitsByLevel)
{
  // No limit is marked as patched here, so the level alone decides: 199 at the old level and 200
  // at the newest. The lost soul's kill-count flag is set and cleared along with it.
  compatibility_level = vorn_12_compatibility;
  deh_applyCompatibility();
  EXPECT_EQ(max_soul, 199);
  EXPECT_EQ(mega_health, 199);
  EXPECT_TRUE(mobjinfo[MT_SKULL].flags & MF_COUNTKILL);

  compatibility_level = best_compatibility;
  deh_applyCompatibility();
  EXPECT_EQ(max_soul, 200);
  EXPECT_EQ(mega_health, 200);
  EXPECT_FALSE(mobjinfo[MT_SKULL].flags & MF_COUNTKILL);
  // With the comp_maxhealth switch at 0, the bonus limit is twice the normal one: 2 * 100 = 200.
  EXPECT_EQ(maxhealth, 100);
  EXPECT_EQ(maxhealthbonus, 200);

  // Twice in a row gives the same.
  deh_applyCompatibility();
  // The flag must be cleared outright and not flipped, or a second call would bring it back.
  EXPECT_FALSE(mobjinfo[MT_SKULL].flags & MF_COUNTKILL);
}

TEST_F(Deh, PatchedValuesSurviveLevelChanges)
{
  // The switch decides what a patched 150 means. At 0 it is the normal limit and the bonus limit
  // is twice that, 300. At 1 the normal limit stays at 100 and 150 becomes the bonus limit itself.
  IsDehMaxHealth = vtrue;
  deh_maxhealth = 150;
  comp[comp_maxhealth] = 0;
  deh_applyCompatibility();
  EXPECT_EQ(maxhealth, 150);
  EXPECT_EQ(maxhealthbonus, 300);
  comp[comp_maxhealth] = 1;
  deh_applyCompatibility();
  EXPECT_EQ(maxhealth, 100);
  EXPECT_EQ(maxhealthbonus, 150);

  IsDehMaxSoul = IsDehMegaHealth = vtrue;
  deh_max_soul = 250;
  deh_mega_health = 300;
  // This level would give 199 for both limits, so 250 and 300 can only come from the patched
  // values.
  compatibility_level = vorn_12_compatibility;
  deh_applyCompatibility();
  EXPECT_EQ(max_soul, 250);
  EXPECT_EQ(mega_health, 300);
  comp[comp_maxhealth] = 1;
  deh_applyCompatibility();
  // deh_maxhealth still holds 150, but with its mark off the value no longer counts, and the bonus
  // limit falls back to 199 at this level with the switch on.
  IsDehMaxHealth = vfalse;
  deh_applyCompatibility();
  EXPECT_EQ(maxhealthbonus, 199);

  // A patch that set the lost soul's flags keeps them at every level.
  DEH_mobjinfo_bits[MT_SKULL] = vtrue;
  // The level is still the old one, where an unpatched lost soul gets this flag. That it stays
  // clear after the call shows that the patch mark wins over the level.
  mobjinfo[MT_SKULL].flags &= ~MF_COUNTKILL;
  deh_applyCompatibility();
  EXPECT_FALSE(mobjinfo[MT_SKULL].flags & MF_COUNTKILL);
  DEH_mobjinfo_bits[MT_SKULL] = vfalse;
}

TEST_F(Deh, TranslucencyFollowsTheSwitchUnlessPatched)
{
  // The puff is otherwise one of the types the switch controls. Marking it as patched, with flags
  // that lack translucency, shows that neither position of the switch touches it.
  uint64_t puff = MF_NOBLOCKMAP | MF_NOGRAVITY;  // a patch's flags: no translucency
  mobjinfo[MT_PUFF].flags = puff;
  DEH_mobjinfo_bits[MT_PUFF] = vtrue;

  comp[comp_translucency] = 1;
  deh_changeCompTranslucency();
  // Four types stand in for the whole group. Switch 1 clears their translucency and switch 0 sets
  // it.
  for (mobjtype_t t : {MT_FIRE, MT_TROOPSHOT, MT_MISC12, MT_MEGA})
    EXPECT_FALSE(mobjinfo[t].flags & MF_TRANSLUCENT) << t;
  comp[comp_translucency] = 0;
  deh_changeCompTranslucency();
  for (mobjtype_t t : {MT_FIRE, MT_TROOPSHOT, MT_MISC12, MT_MEGA})
    EXPECT_TRUE(mobjinfo[t].flags & MF_TRANSLUCENT) << t;
  EXPECT_EQ(mobjinfo[MT_PUFF].flags, puff);
  EXPECT_FALSE(mobjinfo[MT_ROCKET].flags & MF_TRANSLUCENT) << "not one of the seventeen";

  // The OpenGL mode clears it whatever the switch; the software mode brings
  // it back. The patched type keeps its own flags through both.
  current_videomode = VID_MODEGL;
  // The switch is still 0, which would set the flag in software mode, so the cleared flags come
  // from the video mode alone.
  deh_changeCompTranslucency();
  for (mobjtype_t t : {MT_FIRE, MT_TROOPSHOT, MT_MISC12, MT_MEGA})
    EXPECT_FALSE(mobjinfo[t].flags & MF_TRANSLUCENT) << t;
  current_videomode = VID_MODE32;
  deh_changeCompTranslucency();
  for (mobjtype_t t : {MT_FIRE, MT_TROOPSHOT, MT_MISC12, MT_MEGA})
    EXPECT_TRUE(mobjinfo[t].flags & MF_TRANSLUCENT) << t;
  EXPECT_EQ(mobjinfo[MT_PUFF].flags, puff);

  // Puts the puff back as a translucent, unpatched type, since the fixture leaves mobjinfo as it
  // finds it.
  mobjinfo[MT_PUFF].flags = puff | MF_TRANSLUCENT;
  DEH_mobjinfo_bits[MT_PUFF] = vfalse;
}

// ---------------------------------------------------------------------------
// The patch reader: patches written as files and as "DEHACKED" lumps, read
// with a log, each case checked by its log lines and the tables it changed;
// every table is put back after each case.

namespace {

// Made by the first test that needs it and then shared, so files from earlier tests stay in it and
// each patch needs a name of its own.
std::string g_patchdir;

struct PatchTest : ::testing::Test {
  void SetUp() override
  {
    // Saving comes first because the restore, here and in TearDown, needs a copy to go back to.
    DS_SaveTables();
    DS_RestoreTables();
    compatibility_level = best_compatibility;
    memset(comp, 0, sizeof(comp));
    // The emulation switches change how a patch is parsed. All start off, and a test turns on just
    // the one it examines.
    for (turvel_comp_t &zc : turvel_comp)
      zc.state = vfalse;
    deh_apply_cheats = 1;
    if (g_patchdir.empty())
      g_patchdir = MakeTempDir();
  }
  void TearDown() override { DS_RestoreTables(); }

  // Writes the patch as a file and reads it; returns its log.
  static std::string Patch(const std::string &text, const std::string &name = "")
  {
    // Unnamed patches become p1, p2 and so on, which keeps each log to a single patch. A test
    // passes a name when it has to find the file's path in the log.
    static int n;
    std::string base = g_patchdir + "/" + (name.empty() ? "p" + std::to_string(++n) : name);
    WriteFileText(base + ".deh", text);
    // A file name makes the reader take the file; LumpTest passes NULL there and the lump's number
    // as the last argument.
    ProcessDehFile((base + ".deh").c_str(), (base + ".log").c_str(), 0);
    return ReadFileText(base + ".log");
  }
};

// Each text after the previous one in the log.
::testing::AssertionResult LogHas(const std::string &log, const std::vector<std::string> &lines)
{
  // The search resumes behind the previous match, so a text listed twice must occur twice, and
  // lines between the matches are ignored.
  size_t at = 0;
  for (const std::string &l : lines) {
    size_t found = log.find(l, at);
    if (found == std::string::npos)
      return ::testing::AssertionFailure() << "missing, or out of order: \"" << l << "\" in\n" << log;
    at = found + l.size();
  }
  return ::testing::AssertionSuccess();
}

TEST_F(PatchTest, ThingKeysValuesAndFlags)
{
  // Things are numbered from 1, so "Thing 1" is entry 0, the player, whose built-in health is 100.
  // A numeric Bits value is not stored as it stands: 1073741824 is bit 30 and arrives as
  // 0x400000000, bit 34, which is MF_FRIEND. Named flags are ORed together: 2 | 4 = 6.
  struct Case {
    const char *patch;
    std::vector<std::string> log;
    int64_t spawnhealth;
    uint64_t flags;  // of MT_PLAYER; 0 = unchanged
  } cases[] = {
    // The character before "=" is dropped from the key: with the blank the
    // key is whole, without it "Hit point" matches nothing.
    {"Thing 1 (Player)\nHit points = 50\n",
     {"Thing line: 'Thing 1 (Player)'\n", "count=2, Thing 1\n", "Assigned 0x0000000000000032 to Hit points(0) at index 2\n"},
     50, 0},
    {"Thing 1\nHit points= 50\n", {"count=2, Thing 1\n"}, 100, 0},
    {"Thing 1\nBits = SOLID+SHOOTABLE\n",
     {"ORed value 0x0000000000000002 SOLID\n", "ORed value 0x0000000000000004 SHOOTABLE\n",
      "Bits = 0x0000000000000006\n", "Assigned 0x0000000000000006 to Bits(0) at index 21\n"},
     100, 6},
    {"Thing 1\nBits = 1073741824\n", {"Assigned 0x0000000400000000 to Bits(0) at index 21\n"}, 100,
     MF_FRIEND},
    {"Thing 1\nBits = solid, NOGRAVITY | nonsense\n",
     {"ORed value 0x0000000000000002 solid\n", "ORed value 0x0000000000000200 NOGRAVITY\n",
      "Could not find bit mnemonic nonsense\n"},
     100, MF_SOLID | MF_NOGRAVITY},
    // Numbers outside the table change nothing; a line without "=" is bad.
    {"Thing 159\nHit points = 7\n", {"count=2, Thing 159\n"}, 100, 0},
    {"Thing 0\nHit points = 7\nno pair here\n", {"Bad data pair in 'no pair here'\n"}, 100, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.patch);
    const uint64_t before = mobjinfo[MT_PLAYER].flags;
    std::string log = Patch(c.patch);
    EXPECT_TRUE(LogHas(log, c.log));
    EXPECT_EQ(mobjinfo[MT_PLAYER].spawnhealth, c.spawnhealth);
    EXPECT_EQ(mobjinfo[MT_PLAYER].flags, c.flags ? c.flags : before);
    // Writing Bits also marks the type as patched, which later keeps the compatibility rules off
    // its flags. A 0 in the table means no such write, so a patch that really sets the flags to 0
    // is checked separately below.
    EXPECT_EQ((bool)DEH_mobjinfo_bits[MT_PLAYER], c.flags != 0);
    // Each case expects the built-in values for whatever it does not set, so the tables go back
    // before the next one.
    DS_RestoreTables();
  }

  // The classic parser at level 8: "|" joins nothing, the one name is not
  // known, and the flags become 0.
  compatibility_level = 8;
  turvel_comp[ZC_ZELL_DEH_PARSER].state = vtrue;
  std::string log = Patch("Thing 1\nBits = SOLID|SHOOTABLE\n");
  EXPECT_TRUE(LogHas(log, {"Could not find bit mnemonic SOLID|SHOOTABLE\n", "Bits = 0x0000000000000000\n"}));
  EXPECT_EQ(mobjinfo[MT_PLAYER].flags, 0u);
  // The plus sign still joins names in the classic parser: 2 | 4 = 6, replacing the 0 left by the
  // patch before.
  Patch("Thing 1\nBits = SOLID+SHOOTABLE \n");
  EXPECT_EQ(mobjinfo[MT_PLAYER].flags, MF_SOLID | MF_SHOOTABLE);
  // Keys compare with letter case there.
  DS_RestoreTables();
  Patch("Thing 1\nhit points = 5\n");
  EXPECT_EQ(mobjinfo[MT_PLAYER].spawnhealth, 100);
}

TEST_F(PatchTest, RespawnFrameAndBits2FollowTheEmulation)
{
  const int raise = mobjinfo[MT_POSSESSED].raisestate;
  Patch("Thing 2\nBits2 = 12\nRespawn frame = 13\n");
  EXPECT_EQ(mobjinfo[MT_POSSESSED].raisestate, 13);
  DS_RestoreTables();
  turvel_comp[ZC_FORCE_INCORRECT_PROCESSING_OF_RESPAWN_FRAME_ENTRY].state = vtrue;
  // With the emulation on, raisestate takes 12, the number given for Bits2, and not the 13 given
  // for it. The two numbers differ so that the result tells which line it came from.
  Patch("Thing 2\nBits2 = 12\nRespawn frame = 13\n");
  EXPECT_EQ(mobjinfo[MT_POSSESSED].raisestate, 12);
  DS_RestoreTables();
  EXPECT_EQ(mobjinfo[MT_POSSESSED].raisestate, raise);
}

TEST_F(PatchTest, IndexesOutOfRangeAreLoggedAndNotStored)
{
  // These are copies by value, so they keep the old contents while the patch changes the live
  // entries.
  const mobjinfo_t player = mobjinfo[MT_PLAYER];
  const state_t st = states[10];
  const weaponinfo_t pistol = weaponinfo[wp_pistol];
  // Each block mixes refused indexes with good values to show that a refused one costs only its
  // own line: Speed after three bad lines still becomes 0x63 = 99. Frames end at 1084 and sounds
  // at 115, so 1085 and 116 are the first numbers beyond. Frames, sounds and weapons are numbered
  // from 0, unlike things.
  std::string log = Patch(
      "Thing 1\nInitial frame = 1085\nAlert sound = 116\nDeath sound = -1\nSpeed = 99\n\n"
      "Frame 10\nSprite number = 144\nNext frame = -1\nDuration = 77\n\n"
      "Sound 1\nNeg. One 2 = 99999999\nValue = 33\n\n"
      "Weapon 1\nAmmo type = 4\nSelect frame = 5000\nFiring frame = 3\n\n"
      "[HELPER]\ntype = 159\n");
  EXPECT_TRUE(LogHas(log, {"Value 1085 of 'Initial frame' is out of range", "Value 116 of 'Alert sound'",
                           "Value -1 of 'Death sound'", "Assigned 0x0000000000000063 to Speed(0) at index 15\n",
                           "Value 144 of 'Sprite number'", "Value -1 of 'Next frame'",
                           "Value 99999999 of 'Neg. One 2'", "Value 4 of 'Ammo type'",
                           "Value 5000 of 'Select frame'", "Value 159 of 'type'"}));
  EXPECT_EQ(mobjinfo[MT_PLAYER].spawnstate, player.spawnstate);
  EXPECT_EQ(mobjinfo[MT_PLAYER].seesound, player.seesound);
  EXPECT_EQ(mobjinfo[MT_PLAYER].deathsound, player.deathsound);
  EXPECT_EQ(mobjinfo[MT_PLAYER].speed, 99);
  EXPECT_EQ(states[10].sprite, st.sprite);
  EXPECT_EQ(states[10].nextstate, st.nextstate);
  EXPECT_EQ(states[10].tics, 77);
  EXPECT_EQ(S_sfx[1].lumpnum, -1);
  EXPECT_EQ(S_sfx[1].priority, 33);
  EXPECT_EQ(weaponinfo[wp_pistol].ammo, pistol.ammo);
  EXPECT_EQ(weaponinfo[wp_pistol].downstate, pistol.downstate);
  // The key and the field differ in name: "Firing frame" fills flashstate, while "Shooting frame"
  // fills atkstate, as the next test shows.
  EXPECT_EQ(weaponinfo[wp_pistol].flashstate, 3);
  // The refused 159 leaves the helper at -1. The key matched all the same, since the log names
  // 'type', so its letter case does not matter.
  EXPECT_EQ(HelperThing, -1);
  Patch("[HELPER]\nType = 5\n");
  EXPECT_EQ(HelperThing, 5);
}

TEST_F(PatchTest, FramesPointersSoundsAmmoAndWeapons)
{
  struct Case {
    const char *patch;
    std::vector<std::string> log;
  } cases[] = {
    {"Frame 2000\nDuration = 5\n", {"Processing Frame at index 2000: Frame\n", "Bad frame number 2000 of 1085\n"}},
    {"Frame 12\nSprite subnumber = 32769\nCodep Frame = 3\nUnknown 2 = -1\nColour = 3\n",
     {" - frame = 32769\n", " - codep, should not be set in Frame section!\n", " - misc2 = 18446744073709551615\n",
      "Invalid frame string index for 'Colour'\n"}},
    {"Pointer 3 (Frame 2000)\n", {"Bad pointer number 2000 of 1085\n"}},
    {"Pointer 3 Frame 10\n", {"Bad data pair in 'Pointer 3 Frame 10'\n"}},
    {"Pointer 3 (Frame 10)\nCodep Frame = 2000\nCodep Frame = 20\n", {"Bad pointer number 2000 of 1085\n"}},
    {"Sound 116\nValue = 1\n", {"Bad sound number 116 of 116\n"}},
    {"Sound 2\nOffset = 9\nZero/One = 1\nZero 2 = 3\nBogus = 1\n",
     {"Processing Sounds at index 2: Sound\n", "Invalid sound string index for 'Bogus'\n"}},
    {"Ammo 4\nMax ammo = 1\n", {"Bad ammo number 4 of 4\n"}},
    {"Ammo 1\nMax ammo = 77\nPer ammo = 7\nOther = 1\n", {"Invalid ammo string index for 'Other'\n"}},
    {"Weapon 9\nAmmo type = 1\n", {"Bad weapon number 9 of 9\n"}},
    {"Weapon 2\nAmmo type = 5\nShooting frame = 10\nBogus = 1\n", {"Invalid weapon string index for 'Bogus'\n"}},
    {"Sprite 3\nOffset = 5\n", {"Ignoring Sprite offset change at index 3: Sprite\n", "- Offset = 5\n"}},
  };
  // The tables are not restored between these cases, so the checks after the loop see what all of
  // them left together.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.patch);
    EXPECT_TRUE(LogHas(Patch(c.patch), c.log));
  }
  // What the good lines above left.
  EXPECT_EQ(states[12].frame, 32769);
  // The log prints the same -1 as 18446744073709551615, its unsigned 64-bit form.
  EXPECT_EQ(states[12].misc2, -1);
  EXPECT_EQ(S_sfx[2].singularity, 1);
  EXPECT_EQ(S_sfx[2].pitch, 3);
  EXPECT_EQ(maxammo[1], 77);
  EXPECT_EQ(clipammo[1], 7);
  // 5 is accepted as "no ammo" although 4 was refused in the previous test, so the valid ammo
  // types are not one unbroken range.
  EXPECT_EQ(weaponinfo[2].ammo, am_noammo);
  EXPECT_EQ(weaponinfo[2].atkstate, 10);
  EXPECT_TRUE(states[10].action == deh_codeptr[10]) << "a bad value ends the block";

  // A pointer takes the start-up action, whatever a patch did to it since.
  std::string log = Patch("[CODEPTR]\nFRAME 20 = Look\n\nPointer 4 (Frame 10)\nCodep Frame = 20\n");
  EXPECT_TRUE(states[20].action == actionf_t(A_Look));
  EXPECT_TRUE(states[10].action == deh_codeptr[20]);
  // The frame in brackets picks the state to change. The 4 after "Pointer" plays no part in the
  // index.
  EXPECT_TRUE(LogHas(log, {"Processing Pointer at index 10: Frame\n", " - applied from codeptr[20] to states[10]\n"}));
}

TEST_F(PatchTest, MiscValuesCheatsAndTheirRules)
{
  // The byte 0xff ends a cheat code, so "abc\xff\xff" is taken as "abc". The "Invincibility" name
  // covers two entries of the cheat table, hence two log lines for one patch line.
  std::string log = Patch(
      "Misc 0\nInitial Health = 150\nMax Health = 150\nMax Soulsphere = 300\nGod Mode Health = 999\n"
      "BFG Cells/Shot = 30\nMonsters Infight = 1\nMonsters Infight = 221\nUnknown Thing = 3\n\n"
      "Cheat 0\nGod mode = abc\xff\xff\nInvincibility = qq\nChange music = \nNo pair\n");
  EXPECT_TRUE(LogHas(log, {"Processing Misc item 'Initial Health'\n", "Invalid value for 'Monsters Infight': 1",
                           "Invalid misc item string index for 'Unknown Thing'\n", "Processing Cheat: Cheat 0\n",
                           "Assigned new cheat 'abc' to cheat 'God mode'at index 2\n", "- God mode = abc\n",
                           "Assigned new cheat 'qq' to cheat 'Invincibility'at index 7\n",
                           "Assigned new cheat 'qq' to cheat 'Invincibility'at index 9\n",
                           "Bad data pair in 'No pair'\n"}));
  EXPECT_EQ(initial_health, 150);
  EXPECT_EQ(god_health, 999);
  EXPECT_EQ(bfgcells, 30);
  // Comes from the 221 line: the file's value 221 switches infighting on, while a plain 1 is
  // refused as invalid.
  EXPECT_EQ(monsters_infight, 1);
  // The patched limits hold through the compatibility rules.
  EXPECT_TRUE(IsDehMaxHealth && IsDehMaxSoul);
  // The comp_maxhealth switch is 0 from SetUp, so the patched 150 is the normal limit and twice
  // that, 300, the bonus limit.
  EXPECT_EQ(maxhealth, 150);
  EXPECT_EQ(maxhealthbonus, 300);
  EXPECT_EQ(max_soul, 300);
  EXPECT_STREQ(cheat[2].cheat, "abc");
  EXPECT_STREQ(cheat[8].cheat, "qq");
  EXPECT_STREQ(cheat[0].cheat, "uxbot") << "an empty code is not taken";

  // Without "deh_apply_cheats" the codes stay.
  DS_RestoreTables();
  // The switch goes off only after the restore has brought the built-in code back; otherwise the
  // check would meet "abc" from the first patch.
  deh_apply_cheats = 0;
  Patch("Cheat 0\nGod mode = zz\n");
  EXPECT_STREQ(cheat[2].cheat, "uxpwa");
}

TEST_F(PatchTest, BlocksEndAtABlankOrIndentedLine)
{
  // The indented line is applied, then the next one is read as a block
  // header: it matches nothing.
  std::string log = Patch("Thing 1\n Hit points = 60\nSpeed = 5\n\nThing 2\nSpeed = 6\n");
  EXPECT_EQ(mobjinfo[MT_PLAYER].spawnhealth, 60);
  EXPECT_NE(mobjinfo[MT_PLAYER].speed, 5);
  // The unmatched line costs only itself, and the reader finds the next block header after it.
  EXPECT_EQ(mobjinfo[MT_POSSESSED].speed, 6);
  EXPECT_TRUE(LogHas(log, {"Processing function [17] for \n", "Unmatched Block: 'Speed = 5'\n",
                           "Processing function [0] for Thing\n"}));
  // Comments and indented lines between blocks are skipped.
  log = Patch("# a comment\n   indented\nFrame 1\nDuration = 9\n");
  EXPECT_EQ(states[1].tics, 9);
  EXPECT_TRUE(LogHas(log, {"Line='# a comment'\n", "Line='   indented'\n", "Processing function [1] for Frame\n"}));
}

TEST_F(PatchTest, IncludesWithAndWithoutText)
{
  WriteFileText(g_patchdir + "/inner.deh",
                "Thing 1\nHit points = 77\n\nText 6 6\nMAP01:MAP01\n\nText 4 4\nTROOSPOS");
  // NOTEXT affects only the text blocks of the included file: its Thing block still applies, while
  // "TROOSPOS" would have renamed the sprite. Reading then goes on with the outer file's next
  // line.
  std::string log = Patch("INCLUDE NOTEXT   " + g_patchdir + "/inner.deh\nThing 2\nSpeed = 3\n", "outer");
  EXPECT_EQ(mobjinfo[MT_PLAYER].spawnhealth, 77);
  EXPECT_EQ(mobjinfo[MT_POSSESSED].speed, 3);
  EXPECT_STREQ(sprnames[SPR_TROO], "TROO") << "the text blocks were skipped";
  EXPECT_TRUE(LogHas(log, {"Branching to include file " + g_patchdir + "/inner.deh...\n",
                           "Loading DEH file " + g_patchdir + "/inner.deh\n",
                           "Skipped text block because of notext directive\n",
                           "...continuing with " + g_patchdir + "/outer.deh\n"}));

  // A file that includes itself stops at the sixteenth level.
  const std::string self = g_patchdir + "/self.deh";
  WriteFileText(self, "INCLUDE " + self + "\nThing 3\nSpeed = 4\n");
  ProcessDehFile(self.c_str(), (g_patchdir + "/self.log").c_str(), 0);
  log = ReadFileText(g_patchdir + "/self.log");
  EXPECT_TRUE(LogHas(log, {"Include files nest deeper than 16, skipping " + self + "\n"}));
  size_t loads = 0;
  for (size_t at = log.find("Loading DEH"); at != std::string::npos; at = log.find("Loading DEH", at + 1))
    loads++;
  // The outermost file counts as one load and the sixteen nested levels as sixteen more; the
  // seventeenth include is refused. Each level then carries on below its own INCLUDE line, so
  // Speed is still set.
  EXPECT_EQ(loads, 17u);
  EXPECT_EQ(mobjinfo[MT_SHOTGUY].speed, 4);

  // A missing file is a warning, nothing more.
  ProcessDehFile((g_patchdir + "/nothere.deh").c_str(), NULL, 0);
}

TEST_F(PatchTest, TextBlocksRenameOrReplaceStrings)
{
  // The two numbers are the lengths of the old and new text, which follow one another with no
  // separator. The cases run on the same tables, and the second depends on the first having
  // renamed TROO already.
  struct Case {
    const char *patch;
    std::vector<std::string> log;
  } cases[] = {
    {"Text 4 4\nTROOSPOS", {"Changing name of sprite at index 0 from TROO to SPOS\n"}},
    // Renamed once: the second block finds no sprite, then no string.
    {"Text 4 4\nTROOPOSS", {"Checking text area through strings for 'TROOPOSS' from=4 to=4\n", "Could not find 'TROO'\n"}},
    {"Text 6 6\npistolpistl2", {"Changing name of sfx from pistol to pistl2\n"}},
    {"Text 5 4\nshotgshtg", {"Warning: Mismatched lengths from=5, to=4, used 4\n"}},
    // Four and four is a sprite's rename only: music takes other lengths.
    {"Text 4 5\ne1m1abcde", {"Warning: Mismatched lengths from=4, to=5, used 4\n",
                            "Changing name of music from e1m1 to abcde\n"}},
    {"Text 20 9\r\nPICKED UP THE ARMOR.\r\nArmour!\r\n",
     {"Checking text area through strings for 'PICKED UP TH...' from=20 to=9\n",
      "Assigned 'PICKED UP TH...' to'\nArmour!\n' at key GOTARMOR\n", "*QPX FORMAT:\nGOTARMOR = \\n\\\nArmour!\\n\\\n\n*END QPX\n"}},
    {"Text -1 4\nabcd", {"Processing Text (key=Text, from=-1, to=4)\n"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.patch);
    EXPECT_TRUE(LogHas(Patch(c.patch), c.log));
  }
  EXPECT_STREQ(sprnames[SPR_TROO], "SPOS");
  EXPECT_STREQ(S_sfx[sfx_pistol].name, "pistl2");
  EXPECT_STREQ(S_music[mus_e1m1].name, "abcde");
  // Carriage returns are not counted: "PICKED UP THE ARMOR." is 20 characters, and the line break,
  // "Armour!" and the closing line break make 9. The old text was found although its letter case
  // differs.
  EXPECT_STREQ(s_GOTARMOR, "\nArmour!\n");

  // A longer text than the buffer holds is read to its end and cut.
  std::string big = "Text 3000 10\n" + std::string(3010, 'x') + "\nThing 1\nSpeed = 2\n";
  Patch(big);
  EXPECT_EQ(mobjinfo[MT_PLAYER].speed, 2) << "the block read exactly its characters";
}

TEST_F(PatchTest, StringsSections)
{
  // A backslash at the end of a line joins the next one, whose leading blanks are dropped, and the
  // two characters \n inside a value become a line break. Keys match in any letter case, and an
  // unknown key does not end the section.
  std::string log = Patch(
      "[STRINGS]\n"
      "# a comment\n"
      "gotarmor = Armour, \\\n"
      "   taken.\\nWell done.\n"
      "NOSUCHKEY = nothing\n"
      "GOTMEGA =\n");
  EXPECT_STREQ(s_GOTARMOR, "Armour, taken.\nWell done.");
  EXPECT_STREQ(s_GOTMEGA, "Picked up the MegaArmor!") << "an empty value replaces nothing";
  EXPECT_TRUE(LogHas(log, {"Processing extended string substitution\n",
                           "Assigned key gotarmor => 'Armour, taken.\\nWell done.'\n",
                           "Could not find 'NOSUCHKEY'\n", "Invalid string key 'NOSUCHKEY', substitution skipped.\n"}));

  // A "Text" block finds the string by its built-in text even now.
  Patch("Text 20 5\npicked up the armor.Vest!");
  EXPECT_STREQ(s_GOTARMOR, "Vest!");

  // A long continued text grows the buffer; its log form stays bounded.
  std::string lines = "[STRINGS]\nGOTMEGA = ";
  for (int i = 0; i < 40; i++)
    lines += std::string(60, 'm') + "\\n\\\n";
  lines += "end\n";
  log = Patch(lines);
  // Each of the 40 lines gives 60 letters and one decoded line break, and "end" adds 3: 40 * 61 +
  // 3 = 2443. The joining backslashes add nothing.
  EXPECT_EQ(strlen(s_GOTMEGA), 40u * 61 + 3);
  EXPECT_TRUE(LogHas(log, {"* increased buffer from to "}));
  log = Patch("Text 24 2400\nPicked up the MegaArmor!" + std::string(2400, 'q'));
  EXPECT_TRUE(LogHas(log, {"*QPX FORMAT:\nGOTMEGA = qqq"}));
  EXPECT_LT(log.size(), 2400u) << "the continuation form stops at its buffer";
}

TEST_F(PatchTest, ParsPointersHelpersAndRenames)
{
  // Three numbers after "par" mean episode, map and seconds; two mean map and seconds. Action
  // names are written without "A_", so "Chase" is found and "A_Look" is not. That unknown name is
  // skipped, but the frame number 1085 ends the section, so frame 8 is left alone.
  std::string log = Patch(
      "[PARS]\npar 1 2 95\nPAR 4 1 60\npar 7 500\npar 33 10\npar x\n\n"
      "[CODEPTR]\nFRAME 5 = NULL\nFRAME 6 = A_Look\nFRAME 7 = Chase\nFRAME 1085 = Look\n"
      "FRAME 8 = Look\n\n"
      "[SPRITES]\nTROO = AAAA\nTROO = BBBB\nPOSS = CC\n\n"
      "[SOUNDS]\npistol = abcdefg\n\n"
      "[MUSIC]\ne1m2 = \n");
  EXPECT_TRUE(LogHas(log, {"Processing Par value at index 0: [PARS]\n", "Changed par time for E1M2 from 75 to 95\n",
                           "Invalid ExMx values E4M1\n", "Changed par time for MAP07 from 120 to 500\n",
                           "Invalid MAPnn value MAP33\n", "Invalid par time setting string: par x\n",
                           " - applied A_NULL from codeptr[87] to states[5]\n",
                           "Invalid frame pointer mnemonic 'A_Look' at 6\n",
                           " - applied A_Chase from codeptr[29] to states[7]\n",
                           "Bad pointer number 1085 of 1085\n", "Processing sprite name substitution\n",
                           "Substituting 'AAAA' for sprite 'TROO'\n", "Substituting 'BBBB' for sprite 'TROO'\n",
                           "Bad length for sprite name 'CC'\n", "Substituting 'abcdef' for sound 'pistol'\n",
                           "Bad length for music name ''\n"}));
  EXPECT_TRUE(deh_pars);
  EXPECT_EQ(pars[1][2], 95);
  // MAP07 is entry 6, as this table counts from 0, while the episode table above is indexed by the
  // episode and map numbers themselves.
  EXPECT_EQ(cpars[6], 500);
  EXPECT_FALSE(states[5].action);
  EXPECT_TRUE(states[7].action == actionf_t(A_Chase));
  EXPECT_TRUE(states[8].action == deh_codeptr[8]) << "a bad line ends the section";
  // The [SPRITES] section looks up the built-in name, so the second line still finds TROO after it
  // became AAAA, and the last line wins. A "Text" block searches the current names and would have
  // missed it.
  EXPECT_STREQ(sprnames[SPR_TROO], "BBBB");
  // The seven letters of "abcdefg" are cut to six and used, whereas a sprite name of the wrong
  // length is refused.
  EXPECT_STREQ(S_sfx[sfx_pistol].name, "abcdef");
}

TEST_F(PatchTest, SectionsGoOnAfterABlankLine)
{
  // From a file the line after the blank one is read again by the section.
  Patch("[STRINGS]\nGOTARMOR = one\n\nGOTMEGA = two\n");
  EXPECT_STREQ(s_GOTARMOR, "one");
  EXPECT_STREQ(s_GOTMEGA, "two");
  // And so does the first line of the next patch.
  Patch("GOTMSPHERE = three\n");
  EXPECT_STREQ(s_GOTMSPHERE, "three");
  // An open section outlives the patch that started it. Without this block it would still be
  // waiting for the first line of whatever patch is read next.
  Patch("Thing 1\nSpeed = 1\n");  // a classic block ends it
}

// The same patches from "DEHACKED" lumps of a WAD loaded as the only file.
struct LumpTest : PatchTest {
  // Returns the lump's number, or a negative one if the directory does not list it.
  static int LoadLump(const std::string &text)
  {
    static int n;
    ww_wad_t wad;
    WW_Init(&wad, "PWAD");
    WW_AddLump(&wad, "DEHACKED", std::vector<uint8_t>(text.begin(), text.end()));
    std::string path = WriteWad(g_patchdir + "/lump" + std::to_string(++n) + ".wad", wad);
    // Earlier files go first so that the new one is alone in the directory and its single lump
    // gets number 0, the number the fatal message below shows. D_AddFile only names the file;
    // W_Init then reads it.
    W_ReleaseAllWads();
    D_AddFile(path.c_str(), source_pwad);
    W_Init();
    return W_CheckNumForName("DEHACKED");
  }
  static std::string ReadLump(int lump)
  {
    std::string logpath = g_patchdir + "/lump.log";
    // Removing the old log makes sure that what is read back was written by this call.
    remove(logpath.c_str());
    ProcessDehFile(NULL, logpath.c_str(), lump);
    return ReadFileText(logpath);
  }
  void TearDown() override
  {
    PatchTest::TearDown();
    W_ReleaseAllWads();
  }
};

TEST_F(LumpTest, ALumpIsReadToItsEndOrItsFirstZero)
{
  // The zero byte is added as its own string, because a zero inside the literal would end the text
  // right there. The refused INCLUDE does not stop the lines after it.
  int lump = LoadLump("Thing 1\r\nHit points = 42\r\n\r\nINCLUDE other.deh\r\n[STRINGS]\r\nGOTARMOR = a\r\n\r\n"
                      "GOTMEGA = lost\r\nGOTMSPHERE = kept\r\n" + std::string(1, '\0') + "Thing 2\nSpeed = 1\n");
  ASSERT_GE(lump, 0);
  std::string log = ReadLump(lump);
  EXPECT_EQ(mobjinfo[MT_PLAYER].spawnhealth, 42);
  EXPECT_TRUE(LogHas(log, {"\nLoading DEH lump from " + g_patchdir, "No files may be included from wads: INCLUDE other.deh\n"}));
  // After the blank line the next line, GOTMEGA, is used up in finding that no new block starts,
  // and the section resumes with GOTMSPHERE. The reader of files goes back to that line instead.
  EXPECT_STREQ(s_GOTARMOR, "a");
  // From a lump the section goes on after the line that followed the blank.
  EXPECT_STREQ(s_GOTMEGA, "Picked up the MegaArmor!");
  EXPECT_STREQ(s_GOTMSPHERE, "kept");
  EXPECT_NE(mobjinfo[MT_POSSESSED].speed, 1) << "a zero byte ends the lump";

  // A lump whose file the directory does not know is fatal.
  lumpinfo[lump].wadfile = 7;
  // The call ends its process, so it runs in a child. The expected message is matched against
  // standard error, which is why standard output is sent there first. Status 255 is what an exit
  // code of -1 becomes.
  EXPECT_EXIT(
      {
        StdoutToStderr();
        ProcessDehFile(NULL, NULL, lump);
      },
      ::testing::ExitedWithCode(255), "ProcessDehFile: Out of range wadfile index in lump 0 \\(7\\)");
}

}  // namespace

namespace {

// The start-up finds and queues patches but reads none: the tables a demo or
// a peer relies on stay the built-in ones.
TEST(PatchStartUp, PatchesAreQueuedNotApplied)
{
  const std::string dir = MakeTempDir();
  WriteFileText(dir + "/x.deh", "Thing 1\nHit points = 1\n\nMisc 0\nInitial Health = 5\n");
  const std::string iwad = WriteCensusWad(dir, "sw.wad", "shareware");
  int fd[2];
  ASSERT_EQ(pipe(fd), 0);
  // The start-up changes globals all over the process, so it runs in a child, which sends back
  // just two numbers through the pipe.
  pid_t pid = fork();
  if (pid == 0) {
    close(fd[0]);
    FILE *out = freopen((dir + "/log").c_str(), "w", stdout);
    (void)out;
    setenv("VORNWADDIR", OSTREL_BUILD_DIR, 1);
    SetCommandLine({"ostrel", "-iwad", iwad, "-nodraw", "-nosound", "-config", dir + "/x.cfg", "-deh",
                    dir + "/x.deh", "-dehout", dir + "/deh.log"});
    M_LoadDefaults();
    D_VornMainSetup();
    // _exit does not flush stdio buffers, so without this the end of the log would be lost.
    fflush(stdout);
    // Had the patch been applied, these would be 1 and 5; the built-in tables give 100 for both.
    int values[2] = {mobjinfo[MT_PLAYER].spawnhealth, initial_health};
    _exit(write(fd[1], values, sizeof(values)) == (ssize_t)sizeof(values) ? 0 : 1);
  }
  // The parent must give up its own write end. Otherwise a child that died before writing would
  // leave the read below waiting for good, as the pipe would never report its end.
  close(fd[1]);
  int values[2] = {0, 0};
  ssize_t n = read(fd[0], values, sizeof(values));
  close(fd[0]);
  int status = 0;
  // The log is read only after the child has ended, when all of it has been written.
  waitpid(pid, &status, 0);
  const std::string log = ReadFileText(dir + "/log");
  ASSERT_EQ(n, (ssize_t)sizeof(values)) << log;
  EXPECT_EQ(values[0], 100);
  EXPECT_EQ(values[1], 100);
  EXPECT_NE(log.find("D_AddDEH: Adding " + dir + "/x.deh"), std::string::npos) << log;
  EXPECT_EQ(log.find("Loading DEH"), std::string::npos) << log;
}

}  // namespace
