// Cheat codes.
//
// Sections: the handlers; the table; restrictions; the register matcher;
// the sequence matcher; the entry point.
//
// The two matchers differ on purpose and must stay as they are: the
// register compares only the last letters typed (a doubled first letter
// still matches, any other key clears it), the sequence matcher keeps each
// code's progress and never tries a mismatching key again as the code's
// first letter. Demos and habits of the emulated engines depend on it.
//
// Key codes above 255 are no characters: they clear the register and match
// no code character (folded or cast to char they would alias letters and
// digits).

#include "m_cheat.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "am_map.h"
#include "d_deh.h"
#include "d_files.h"
#include "d_main.h"
#include "d_player.h"
#include "d_strings.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_k7n.h"
#include "g_level.h"
#include "g_state.h"
#include "i_sound.h"
#include "m_argv.h"
#include "p_action.h"
#include "p_inter.h"
#include "p_map.h"
#include "p_mobj.h"
#include "p_pspr.h"
#include "p_tick.h"
#include "p_user.h"
#include "r_data.h"
#include "r_main.h"
#include "s_sound.h"
#include "sounds.h"
#include "tables.h"
#include "w_wad.h"

// ---------------------------------------------------------------------------
// The handlers
// ---------------------------------------------------------------------------

static player_t *Plyr(void)
{
  return &players[consoleplayer];
}

static void Say(const char *text)
{
  P_Echo(consoleplayer, text);
}

// The two characters after the code give the track number. They can be any keys, so both are
// tested as digits before they are used in arithmetic.
static void cheat_mus(int, const char *buf)
{
  if (!isdigit((unsigned char)buf[0]) || !isdigit((unsigned char)buf[1]))
    return;
  // This is echoed before the range is checked, so a number that is out of range is followed by
  // s_STSTR_NOMUS as well.
  Say(s_STSTR_MUS);
  int first = buf[0] - '0', second = buf[1] - '0';
  int musnum;
  if (gamemode == commercial) {
    // Both digits form one number from 1 to 35: "07" gives 7 and plays mus_runnin + 6, while "00"
    // and "36" are refused.
    int n = first * 10 + second;
    if (n < 1 || n > 35) {
      Say(s_STSTR_NOMUS);
      return;
    }
    musnum = mus_runnin + n - 1;
  } else {
    // The first digit picks a group of nine tracks and the second a track in it. "21" gives 9 + 1
    // = 10, so mus_e1m1 + 9 is played. "45" gives 27 + 5 = 32, the last one accepted, and "46" is
    // refused.
    if (first < 1 || second < 1 || (first - 1) * 9 + second > 32) {
      Say(s_STSTR_NOMUS);
      return;
    }
    musnum = mus_e1m1 + (first - 1) * 9 + second - 1;
  }
  S_ChangeMusic(musnum, 1);
  yqmusnum = musnum;
}

static void cheat_choppers(int, const char *)
{
  player_t *plyr = Plyr();
  plyr->weaponowned[wp_chainsaw] = vtrue;
  // It ends on the next tic.
  plyr->powers[pw_invulnerability] = 1;
  Say(s_STSTR_CHOPPERS);
}

// Toggles the flag. Health is raised only when it goes on and is left as it stands when it goes
// off. The body and the player each hold a health value, so both are set, the body's only if there
// is one.
static void cheat_god(int, const char *)
{
  player_t *plyr = Plyr();
  plyr->cheats ^= CF_GODMODE;
  if (plyr->cheats & CF_GODMODE) {
    if (plyr->mo)
      plyr->mo->health = god_health;
    plyr->health = god_health;
    Say(s_STSTR_DQDON);
  } else {
    Say(s_STSTR_DQDOFF);
  }
}

static void cheat_health(int, const char *)
{
  player_t *plyr = Plyr();
  // With god mode on nothing is changed or echoed, so mega_health does not replace the god_health
  // that cheat_god set.
  if (plyr->cheats & CF_GODMODE)
    return;
  if (plyr->mo)
    plyr->mo->health = mega_health;
  plyr->health = mega_health;
  Say(s_STSTR_BEHOLDX);
}

static void cheat_megaarmour(int, const char *)
{
  player_t *plyr = Plyr();
  plyr->armorpoints = yqfa_armor;
  plyr->armortype = yqfa_armor_class;
  Say(s_STSTR_BEHOLDX);
}

// Shared by cheat_fa and, through it, cheat_kfa. The limits are raised before the ammunition is
// filled, because the fill copies maxammo.
static void GiveWeaponsAndAmmo(player_t *plyr)
{
  // The backpack flag guards the doubling: a limit of 200 becomes 400 on the first use and stays
  // 400 on later ones.
  if (!plyr->backpack) {
    for (int i = 0; i < NUMAMMO; i++)
      plyr->maxammo[i] *= 2;
    plyr->backpack = vtrue;
  }
  plyr->armorpoints = yqfa_armor;
  plyr->armortype = yqfa_armor_class;
  // Plasma and BFG are left out in shareware, the super shotgun in any mode but commercial. The
  // ammunition loop below leaves out cells in shareware to match.
  for (int i = 0; i < NUMWEAPONS; i++)
    if (!(((i == wp_plasma || i == wp_bfg) && gamemode == shareware) ||
          (i == wp_supershotgun && gamemode != commercial)))
      plyr->weaponowned[i] = vtrue;
  for (int i = 0; i < NUMAMMO; i++)
    if (i != am_cell || gamemode != shareware)
      plyr->ammo[i] = plyr->maxammo[i];
}

static void cheat_fa(int, const char *)
{
  GiveWeaponsAndAmmo(Plyr());
  Say(s_STSTR_FAADDED);
}

// Only missing keys are given, with one message for each, so a player who holds them all sees
// nothing from this handler.
static void cheat_k(int, const char *)
{
  player_t *plyr = Plyr();
  for (int i = 0; i < NUMCARDS; i++)
    if (!plyr->cards[i]) {
      plyr->cards[i] = vtrue;
      Say("Keys Added");
    }
}

// Calling the two handlers with a null parameter is fine because neither reads it. Their own
// messages are echoed before the one here.
static void cheat_kfa(int, const char *)
{
  cheat_k(0, NULL);
  cheat_fa(0, NULL);
  Say(s_STSTR_KFAADDED);
}

static void cheat_noclip(int, const char *)
{
  player_t *plyr = Plyr();
  plyr->cheats ^= CF_NOCLIP;
  Say(plyr->cheats & CF_NOCLIP ? s_STSTR_NCON : s_STSTR_NCOFF);
}

// Berserk and the computer map are taken away; the others end on the next
// tic. Given, a power lasts for ever (berserk has no count to run out)
// unless the compatibility option keeps cheated powers timed. Giving a
// power touches the body, so without one nothing happens.
static void cheat_pw(int power, const char *)
{
  player_t *plyr = Plyr();
  if (!plyr->mo)
    return;
  if (plyr->powers[power]) {
    // The comparison yields the new count: 0 for pw_strength and pw_allmap, which removes them at
    // once, and 1 for any other power.
    plyr->powers[power] = power != pw_strength && power != pw_allmap;
  } else {
    P_GivePower(plyr, power);
    // This has to follow P_GivePower so that -1 is the value that remains in the count.
    if (power != pw_strength && !comp[comp_infcheat])
      plyr->powers[power] = -1;
  }
  Say(s_STSTR_BEHOLDX);
}

static void cheat_behold(int, const char *)
{
  Say(s_STSTR_BEHOLD);
}

// Turns the two parameter characters into an episode and a map, passes them through the limits of
// the level, mode and mission, and requests the new game at the current skill. A refusal returns
// without a message.
static void cheat_clev(int, const char *buf)
{
  int epsd, map;
  // Commercial games have no episode digit: "15" means map 15 of episode 1 there, but episode 1,
  // map 5 elsewhere.
  if (gamemode == commercial) {
    epsd = 1;
    map = (buf[0] - '0') * 10 + buf[1] - '0';
  } else {
    epsd = buf[0] - '0';
    map = buf[1] - '0';
  }
  if (epsd < 1 || map < 1)
    return;
  if (compatibility_level <= vorn2_19_compatibility && epsd > 3)
    return;
  if (gamemode == retail && (epsd > 4 || map > 9))
    return;
  if (gamemode == registered && (epsd > 3 || map > 9))
    return;
  if (gamemode == shareware && (epsd > 1 || map > 9))
    return;
  // Map 33 passes only when qrxedition is set; maps 1 to 32 need no such condition here.
  if (gamemode == commercial && (map > 33 || (map == 33 && !qrxedition)))
    return;
  if (gamemission == pack_vulme && map > 9)
    return;
  // The typed episode has already passed the checks above; from here on 1 replaces it, both for
  // the lookup and for the new game.
  if (gamemission == quop)
    epsd = 1;
  // A map the data files lack is refused like the others: loading it would
  // end the game.
  if (!G_MapExists(epsd, map))
    return;
  Say(s_STSTR_CLEV);
  G_DeferedInitNew((skill_t)gameskill, epsd, map);
}

static void cheat_mypos(int, const char *)
{
  const mobj_t *mo = Plyr()->mo;
  if (!mo)
    return;
  // The shift drops the fixed-point fraction, leaving whole map units. The angle is scaled to
  // degrees in double: a value of ANG90 prints 90, and half of it prints 45.
  P_Printf(consoleplayer, "Position (%d,%d,%d)\tAngle %-.0f", mo->x >> FRACBITS, mo->y >> FRACBITS,
           mo->z >> FRACBITS, (double)mo->angle * 90.0 / ANG90);
}

static void cheat_rate(int, const char *)
{
  rendering_stats = !rendering_stats;
}

// Steps to the next level and wraps to 0 after the last. G_Compatibility runs once the new level
// is stored. M_FindCheats reads the level at every key, so the next key may go to the other
// matcher.
static void cheat_comp(int, const char *)
{
  compatibility_level = (compatibility_level + 1) % MAX_COMPATIBILITY_LEVEL;
  G_Compatibility();
  P_Printf(consoleplayer, "New compatibility level:\n%s", comp_lev_str[compatibility_level]);
}

// Makes one pass that spares friends and, if that killed nothing, a second with an empty mask that
// spares nobody. The second pass always ends the loop, since the mask is then 0. Both exits lead
// to P_MapEnd, which closes the P_MapStart above.
static void cheat_massacre(int, const char *)
{
  int killcount = 0;
  uint64_t mask = MF_FRIEND;
  P_MapStart();
  for (;;) {
    for (thinker_t *th = P_NextThinker(NULL, th_all); th; th = P_NextThinker(th, th_all)) {
      // The list holds thinkers of several kinds. Only those run by P_MobjThinker are map objects,
      // so the cast below is valid only after this test.
      if (th->function != (think_t)P_MobjThinker)
        continue;
      mobj_t *mo = (mobj_t *)th;
      // Lost souls are named by type so that they are included even without MF_COUNTKILL.
      if ((mo->flags & mask) || !((mo->flags & MF_COUNTKILL) || mo->type == MT_SKULL))
        continue;
      // Only the living are counted and damaged; a corpse still in the list does not add to the
      // total or prevent the second pass.
      if (mo->health > 0) {
        killcount++;
        P_DamageMobj(mo, NULL, NULL, 10000);
      }
      // Even a dead pain elemental gives up its lost souls.
      if (mo->type == MT_PAIN) {
        A_PainDie(mo);
        P_SetMobjState(mo, S_PAIN_DIE6);
      }
    }
    // Nothing but friends left: they go too.
    if (killcount || !mask)
      break;
    mask = 0;
  }
  P_MapEnd();
  if (killcount == 1)
    P_Printf(consoleplayer, "1 Monster Killed\n");
  else
    P_Printf(consoleplayer, "%d Monsters Killed\n", killcount);
}

// Cycles 0, 1, 2, 0 while the automap is active and does nothing otherwise.
static void cheat_vmq(int, const char *)
{
  if (automapmode & am_active)
    vmq_cheating = (vmq_cheating + 1) % 3;
}

static void cheat_hom(int, const char *)
{
  flashing_hom = !flashing_hom;
  Say(flashing_hom ? "HOM Detection On" : "HOM Detection Off");
}

static void cheat_ruxkey(int, const char *)
{
  Say("Red, Yellow, Blue");
}

static void cheat_ruxkeyx(int, const char *)
{
  Say("Card, Skull");
}

// The table row supplies the card index, so six codes share this handler, each toggling one card.
static void cheat_ruxkeyxx(int key, const char *)
{
  player_t *plyr = Plyr();
  plyr->cards[key] = !plyr->cards[key];
  Say(plyr->cards[key] ? "Key Added" : "Key Removed");
}

static void cheat_ruxweap(int, const char *)
{
  Say(gamemode == commercial ? "Weapon number 1-9" : "Weapon number 1-8");
}

// The digit typed is one more than the weapon index: '1' gives 0 and '9' gives 8.
static void cheat_ruxweapx(int, const char *buf)
{
  player_t *plyr = Plyr();
  int w = buf[0] - '1';
  if ((w == wp_supershotgun && gamemode != commercial) ||
      ((w == wp_bfg || w == wp_plasma) && gamemode == shareware))
    return;
  // The fist itself is not taken away; its digit toggles berserk through cheat_pw instead, which
  // echoes its own message.
  if (w == wp_fist) {
    cheat_pw(pw_strength, NULL);
    return;
  }
  // The tests above only compare w. This one must come before weaponowned is indexed, since the
  // parameter may be any character.
  if (w < 0 || w >= NUMWEAPONS)
    return;
  plyr->weaponowned[w] = !plyr->weaponowned[w];
  if (plyr->weaponowned[w]) {
    Say("Weapon Added");
  } else {
    Say("Weapon Removed");
    // When the weapon removed is the one in hand, a replacement is made pending so that the player
    // does not keep using it.
    if (w == (int)plyr->readyweapon)
      plyr->pendingweapon = (weapontype_t)P_SwitchWeapon(plyr);
  }
}

static void cheat_ruxammo(int, const char *)
{
  Say("Ammo 1-4, Backpack");
}

// 'b' toggles the backpack, '1' to '4' toggle one kind of ammunition, and other characters are
// ignored.
static void cheat_ruxammox(int, const char *buf)
{
  player_t *plyr = Plyr();
  if (buf[0] == 'b') {
    plyr->backpack = !plyr->backpack;
    if (plyr->backpack) {
      Say("Backpack Added");
      for (int a = 0; a < NUMAMMO; a++)
        plyr->maxammo[a] *= 2;
    } else {
      Say("Backpack Removed");
      // Undoes the doubling and cuts what no longer fits: with a limit of 400 and 350 rounds held,
      // the limit becomes 200 and the rounds 200.
      for (int a = 0; a < NUMAMMO; a++) {
        plyr->maxammo[a] /= 2;
        if (plyr->ammo[a] > plyr->maxammo[a])
          plyr->ammo[a] = plyr->maxammo[a];
      }
    }
    return;
  }
  // The keys name bullets, shells, rockets and cells in that order.
  static const ammotype_t by_key[4] = {am_clip, am_shell, am_misl, am_cell};
  int k = buf[0] - '1';
  if (k < 0 || k >= 4)
    return;
  int a = by_key[k];
  // Logical not works on the count itself: 50 rounds become 0, and 0 becomes 1.
  plyr->ammo[a] = !plyr->ammo[a];
  Say(plyr->ammo[a] ? "Ammo Added" : "Ammo Removed");
}

static void cheat_ruxtran(int, const char *)
{
  general_translucency = !general_translucency;
  Say(general_translucency ? "Translucency enabled" : "Translucency disabled");
  // The table is built only when translucency goes on and none exists yet, so later toggles reuse
  // it.
  if (general_translucency && !main_tranmap)
    R_InitTranMap(0);
}

static void cheat_smart(int, const char *)
{
  monsters_remember = !monsters_remember;
  Say(monsters_remember ? "Smart Monsters Enabled" : "Smart Monsters Disabled");
}

static void cheat_pitch(int, const char *)
{
  pitched_sounds = !pitched_sounds;
  Say(pitched_sounds ? "Pitch Effects Enabled" : "Pitch Effects Disabled");
}

static void cheat_fast(int, const char *)
{
  fastparm = !fastparm;
  Say(fastparm ? "Fast Monsters On" : "Fast Monsters Off");
  G_SetFastParms(fastparm);
}

static void cheat_friction(int, const char *)
{
  variable_friction = !variable_friction;
  Say(variable_friction ? "Variable Friction enabled" : "Variable Friction disabled");
}

static void cheat_pushers(int, const char *)
{
  allow_pushers = !allow_pushers;
  Say(allow_pushers ? "Pushers enabled" : "Pushers disabled");
}

static void cheat_notarget(int, const char *)
{
  player_t *plyr = Plyr();
  plyr->cheats ^= CF_NOTARGET;
  Say(plyr->cheats & CF_NOTARGET ? "No-target Mode On" : "No-target Mode Off");
}

// The flag on the player and the two movement flags on the body change together, so without a body
// the toggle is refused before either is touched.
static void cheat_fly(int, const char *)
{
  player_t *plyr = Plyr();
  if (!plyr->mo)
    return;
  plyr->cheats ^= CF_FLY;
  if (plyr->cheats & CF_FLY) {
    plyr->mo->flags |= MF_NOGRAVITY | MF_FLYING;
    Say("Fly mode On");
  } else {
    plyr->mo->flags &= ~(MF_NOGRAVITY | MF_FLYING);
    Say("Fly mode Off");
  }
}

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------

#define CHEAT(code, deh, when, func, arg) \
  {code, deh, (cheat_when_t)(when), func, arg, 0, 0, sizeof(code) - 1, 0, 0, 0, {0}}

// Row order matters. A code that prompts and then takes a parameter has two rows, as with
// "qelmira": the row with argument 0 shows the prompt and the one with -1 waits for the character.
// Loops over the table stop at the null code in the last row, so that row must stay last. A
// negative argument may not go below -8, the size of parameter_buf.
cheatseq_t cheat[CHEAT_ROWS + 1] = {
  CHEAT("uxbot", "Change music", always, cheat_mus, -2),
  CHEAT("uxgrenlast", "Chainsaw", cht_never, cheat_choppers, 0),
  CHEAT("uxpwa", "God mode", cht_never, cheat_god, 0),
  CHEAT("uxlom", "Ammo & Keys", cht_never, cheat_kfa, 0),
  CHEAT("uxdo", "Ammo", cht_never, cheat_fa, 0),
  CHEAT("uxtandibor", "No Clipping 1", cht_never, cheat_noclip, 0),
  CHEAT("uxvemt", "No Clipping 2", cht_never, cheat_noclip, 0),
  CHEAT("uxwarnekh", "Invincibility", cht_never, cheat_health, 0),
  CHEAT("uxwarnekm", "Invincibility", cht_never, cheat_megaarmour, 0),
  CHEAT("uxwarnekv", "Invincibility", cht_never, cheat_pw, pw_invulnerability),
  CHEAT("uxwarneks", "Berserk", cht_never, cheat_pw, pw_strength),
  CHEAT("uxwarneki", "Invisibility", cht_never, cheat_pw, pw_invisibility),
  CHEAT("uxwarnekr", "Radiation Suit", cht_never, cheat_pw, pw_ironfeet),
  CHEAT("uxwarneka", "Auto-map", not_dm, cheat_pw, pw_allmap),
  CHEAT("uxwarnekl", "Lite-Amp Goggles", not_dm, cheat_pw, pw_infrared),
  CHEAT("uxwarnek", "BEHOLD menu", not_dm, cheat_behold, 0),
  CHEAT("uxvezo", "Level Warp", cht_never | not_menu, cheat_clev, -2),
  CHEAT("uxbinar", "Player Position", not_dm, cheat_mypos, 0),
  CHEAT("uxhoke", "Frame rate", always, cheat_rate, 0),
  CHEAT("qelsanu", NULL, cht_never, cheat_comp, 0),
  CHEAT("qelvi", NULL, cht_never, cheat_massacre, 0),
  CHEAT("uxpo", "Map cheat", not_dm, cheat_vmq, 0),
  CHEAT("qeldar", NULL, always, cheat_hom, 0),
  CHEAT("qelpoz", NULL, cht_never, cheat_ruxkey, 0),
  CHEAT("qelpozr", NULL, cht_never, cheat_ruxkeyx, 0),
  CHEAT("qelpozy", NULL, cht_never, cheat_ruxkeyx, 0),
  CHEAT("qelpozb", NULL, cht_never, cheat_ruxkeyx, 0),
  CHEAT("qelpozrc", NULL, cht_never, cheat_ruxkeyxx, it_redcard),
  CHEAT("qelpozyc", NULL, cht_never, cheat_ruxkeyxx, it_yellowcard),
  CHEAT("qelpozbc", NULL, cht_never, cheat_ruxkeyxx, it_bluecard),
  CHEAT("qelpozrs", NULL, cht_never, cheat_ruxkeyxx, it_redskull),
  CHEAT("qelpozys", NULL, cht_never, cheat_ruxkeyxx, it_yellowskull),
  CHEAT("qelpozbs", NULL, cht_never, cheat_ruxkeyxx, it_blueskull),
  CHEAT("qelpu", NULL, cht_never, cheat_k, 0),
  CHEAT("qelmira", NULL, cht_never, cheat_ruxweap, 0),
  CHEAT("qelmira", NULL, cht_never, cheat_ruxweapx, -1),
  CHEAT("qelgato", NULL, cht_never, cheat_ruxammo, 0),
  CHEAT("qelgato", NULL, cht_never, cheat_ruxammox, -1),
  CHEAT("qelfuni", NULL, always, cheat_ruxtran, 0),
  CHEAT("qeldobre", NULL, cht_never, cheat_smart, 0),
  CHEAT("qelnovid", NULL, always, cheat_pitch, 0),
  CHEAT("qelhab", NULL, always, cheat_ruxtran, 0),
  CHEAT("qelgax", NULL, cht_never, cheat_ruxammo, 0),
  CHEAT("qelgax", NULL, cht_never, cheat_ruxammox, -1),
  CHEAT("qelwump", NULL, cht_never, cheat_fast, 0),
  CHEAT("qeltor", NULL, cht_never, cheat_friction, 0),
  CHEAT("qelnaxe", NULL, cht_never, cheat_pushers, 0),
  CHEAT("wimbelok", NULL, cht_never, cheat_notarget, 0),
  CHEAT("kwo", NULL, cht_never, cheat_fly, 0),
  {NULL, NULL, always, NULL, 0, 0, 0, 0, 0, 0, 0, {0}},
};

int zell_cheat_route[18];

// ---------------------------------------------------------------------------
// Restrictions
// ---------------------------------------------------------------------------

static vboolean M_CheatAllowed(const cheatseq_t *cht)
{
  // The field is a set of bits, and one that applies is enough to refuse. cht_never is 1 + 2 + 4 =
  // 7, and the level warp adds not_menu for 15. A row marked always has 0 and passes every test.
  int when = cht->when;
  if ((when & not_dm) && deathmatch)
    return vfalse;
  if ((when & not_coop) && netgame && !deathmatch)
    return vfalse;
  if ((when & not_demo) && (demorecording || demoplayback))
    return vfalse;
  if ((when & not_menu) && menuactive)
    return vfalse;
  if ((when & not_deh) && M_CheckParm("-deh"))
    return vfalse;
  return vtrue;
}

// A code's character as the matchers see it; a key above 255 (or below 0)
// is no character.
static int M_KeyChar(int key)
{
  // The result -1 equals no unsigned character, so a key such as 300 cannot match, where a cast to
  // a byte would turn it into 44, a comma.
  return key >= 0 && key <= 255 ? key : -1;
}

// What a parameter character holds for a key that is no character: a byte
// no handler takes.
enum { CHEAT_NO_CHAR = 0x7f };

// ---------------------------------------------------------------------------
// The register matcher
// ---------------------------------------------------------------------------

static vboolean M_FindCheats_Zell(int key)
{
  // Each letter takes five bits, so 64 bits hold the last twelve letters whole; older ones fall
  // off the top. A code longer than that could not be compared in full.
  static uint64_t sr;
  static char argbuf[9];
  static char *arg;
  static int argsleft, cht;
  static vboolean init;

  int ch = M_KeyChar(key);
  // While parameters are due, each key goes to the buffer and not to the register. The row's
  // restrictions were checked when its code was completed and are not checked again here.
  if (argsleft) {
    *arg++ = ch < 0 ? (char)CHEAT_NO_CHAR : (char)tolower(ch);
    // The last character runs the handler. The buffer was zeroed when the code matched and has
    // nine bytes, so up to eight characters stay NUL-terminated.
    if (!--argsleft)
      cheat[cht].func(cheat[cht].arg, argbuf);
    return vtrue;
  }

  int k = ch < 0 ? -1 : tolower(ch) - 'a';
  // Five bits hold 0 to 31, so the values accepted are 'a' to 'z' and the six codes just after
  // them. Anything else, a digit or a space for example, empties the register.
  if (k < 0 || k >= 32) {
    sr = 0;
    return vfalse;
  }

  // Codes and masks are worked out once, at the first key that passes the test above, so a code
  // replaced later is still matched by its old value.
  if (!init) {
    init = vtrue;
    for (cheatseq_t *c = cheat; c->cheat; c++) {
      uint64_t code = 0, mask = 0;
      for (const unsigned char *p = (const unsigned char *)c->cheat; *p; p++) {
        int v = tolower(*p) - 'a';
        if (v >= 0 && v < 32) {
          // Worked for "kwo": the letters are 10, 22 and 14, so code is 10 * 1024 + 22 * 32 + 14 =
          // 10958 and mask is fifteen one bits. Characters outside the range add to neither.
          code = (code << 5) + (uint64_t)v;
          mask = (mask << 5) + 31;
        }
      }
      c->code = code;
      c->mask = mask;
    }
  }

  // The register is not cleared after a match, so a longer code can go on from a shorter one:
  // "uxwarnek" shows the menu, and a following "h" completes "uxwarnekh".
  sr = (sr << 5) + (uint64_t)k;
  vboolean ret = vfalse, matchedbefore = vfalse;
  for (int i = 0; cheat[i].cheat; i++) {
    cheatseq_t *c = &cheat[i];
    // A patched code without letters would match every key.
    if (!c->mask || (sr & c->mask) != c->code || !M_CheatAllowed(c))
      continue;
    // Arms the parameter mode for the following keys. The scan goes on, so if several such rows
    // match, the last one gets the characters.
    if (c->arg < 0) {
      cht = i;
      arg = argbuf;
      memset(argbuf, 0, sizeof(argbuf));
      argsleft = -c->arg;
      ret = vtrue;
    } else if (!matchedbefore) {
      matchedbefore = ret = vtrue;
      c->func(c->arg, NULL);
    }
  }
  return ret;
}

// ---------------------------------------------------------------------------
// The sequence matcher
// ---------------------------------------------------------------------------

static vboolean M_FindCheats_Vorn(int key)
{
  static char argbuf[9];
  int ch = M_KeyChar(key);
  vboolean ret = vfalse;

  // Every row keeps its own progress, so one key can advance or fire several. A row that is
  // refused at the moment is skipped with its progress unchanged.
  for (cheatseq_t *c = cheat; c->cheat; c++) {
    if (!M_CheatAllowed(c))
      continue;
    // At these levels a code with parameters is disabled once a patch has made it shorter than the
    // built-in one, for instance "uxvezo" cut from six letters to four.
    if ((compatibility_level < zell_compatibility_compatibility ||
         compatibility_level == parnix_1_compatibility) &&
        c->arg < 0 && c->deh_sequence_len < c->sequence_len)
      continue;
    // The length was measured at the first key; a code a patch shortened
    // since is matched no further than its end, and an empty one never.
    size_t len = strnlen(c->cheat, c->deh_sequence_len);
    if (!len)
      continue;

    // Characters are compared as typed, without folding case. With "uxdo", typing "uuxdo" does not
    // fire: the second "u" is compared with "x" and resets the progress to 0, and the "x" is then
    // compared with "u".
    if (c->chars_read < len) {
      if (ch >= 0 && ch == (unsigned char)c->cheat[c->chars_read])
        c->chars_read++;
      else
        c->chars_read = 0;
      c->param_chars_read = 0;
    } else if (c->param_chars_read < -c->arg) {
      c->parameter_buf[c->param_chars_read++] = ch < 0 ? (char)CHEAT_NO_CHAR : (char)ch;
      ret = vtrue;
    }

    // A row without parameters passes this on the same key as its last letter, since 0 >= -arg
    // holds for arguments of 0 and up. A row with -2 waits for two more keys.
    if (c->chars_read >= len && c->param_chars_read >= -c->arg) {
      if (c->arg < 0) {
        // The copy gives the handler a terminated text, which parameter_buf alone would not when
        // all eight characters are used.
        memset(argbuf, 0, sizeof(argbuf));
        memcpy(argbuf, c->parameter_buf, (size_t)-c->arg);
        c->func(c->arg, argbuf);
      } else {
        c->func(c->arg, NULL);
      }
      // Both counters restart after firing, so the whole code must be typed again.
      c->chars_read = 0;
      c->param_chars_read = 0;
      ret = vtrue;
    }
  }
  return ret;
}

// ---------------------------------------------------------------------------
// The entry point
// ---------------------------------------------------------------------------

// Once, at the first key: patches applied later are not seen.
static void cht_InitCheats(void)
{
  static vboolean init;
  if (init)
    return;
  init = vtrue;
  for (int i = 0; i < 18; i++)
    zell_cheat_route[i] = i == zell_compatibility_compatibility || i == zell_201_compatibility ||
                          i == zell_202_compatibility || i == jov_compatibility;
  // Taken from the table as patched so far, whereas sequence_len keeps the built-in length; the
  // sequence matcher compares the two.
  for (cheatseq_t *c = cheat; c->cheat; c++)
    c->deh_sequence_len = strlen(c->cheat);
}

// The set-up must run before either matcher, since it fills both the route table and the lengths.
// The range test keeps the level inside the 18 entries; a level outside them uses the sequence
// matcher.
vboolean M_FindCheats(int key)
{
  cht_InitCheats();
  if (compatibility_level >= 0 && compatibility_level < 18 && zell_cheat_route[compatibility_level])
    return M_FindCheats_Zell(key);
  return M_FindCheats_Vorn(key);
}
