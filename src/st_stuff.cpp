// Status bar.
//
// Sections:
//   1. Pictures
//   2. Start and stop
//   3. The face
//   4. Widget values, each tic
//   5. Palette effects
//   6. Drawing
//   7. Events and resolution
//
// The face is chosen by a priority that holds a higher face for its count;
// its comparisons (unsigned angles, the pain steps, the ouch test of
// comp_ouchface) follow the earlier engines exactly, since players know the
// faces by them. The random look draws from the class the simulation keeps
// apart for the screens, so the bar never changes a demo.

#include "st_stuff.h"

#include <cstdio>

#include "am_map.h"
#include "d_items.h"
#include "g_compat.h"
#include "g_state.h"
#include "m_configvars.h"
#include "m_cheat.h"
#include "m_menu.h"
#include "m_random.h"
#include "r_main.h"
#include "st_lib.h"
#include "v_palette.h"
#include "v_patch.h"
#include "v_video.h"

// ---------------------------------------------------------------------------
// 1. Pictures
// ---------------------------------------------------------------------------

#define ST_NUMSTRAIGHTFACES 3
#define ST_TURNOFFSET ST_NUMSTRAIGHTFACES
#define ST_OUCHOFFSET (ST_TURNOFFSET + 2)
#define ST_EVILGRINOFFSET (ST_OUCHOFFSET + 1)
#define ST_RAMPAGEOFFSET (ST_EVILGRINOFFSET + 1)

#define ST_EVILGRINCOUNT 70
#define ST_STRAIGHTFACECOUNT 17
#define ST_TURNCOUNT 35
#define ST_RAMPAGEDELAY 70
#define ST_MUCHPAIN 20

// The palettes of PLAYPAL: 1..8 red, 9..12 gold, 13 the radiation suit's green.
#define STARTREDPALS 1
#define NUMREDPALS 8
#define STARTBONUSPALS 9
#define NUMBONUSPALS 4
#define RADIATIONPAL 13

static patchnum_t tallnum[10];
static patchnum_t tallpercent;
static patchnum_t shortnum[10];
static patchnum_t keys[9];
static patchnum_t faces[ST_NUMFACES];
static patchnum_t faceback;
static patchnum_t stbarbg, armsbg;
static patchnum_t arms[6][2];

patchnum_t grnrock;
patchnum_t brdr_t, brdr_b, brdr_l, brdr_r, brdr_tl, brdr_tr, brdr_bl, brdr_br;

static void ST_SetPatch(patchnum_t *p, const char *fmt, int a, int b = 0)
{
  char name[16];
  snprintf(name, sizeof(name), fmt, a, b);
  R_SetPatchNum(p, name);
}

static void ST_loadGraphics(void)
{
  for (int i = 0; i < 10; i++) {
    ST_SetPatch(&tallnum[i], "STTNUM%d", i);
    ST_SetPatch(&shortnum[i], "STYSNUM%d", i);
  }
  R_SetPatchNum(&tallpercent, "STTPRCNT");
  for (int i = 0; i < 9; i++)
    ST_SetPatch(&keys[i], "STKEYS%d", i);
  R_SetPatchNum(&armsbg, "STARMS");
  for (int i = 0; i < 6; i++) {
    ST_SetPatch(&arms[i][0], "STGNUM%d", i + 2);
    arms[i][1] = shortnum[i + 2];
  }
  R_SetPatchNum(&faceback, "STFB0");
  R_SetPatchNum(&stbarbg, "STBAR");

  int f = 0;
  for (int pain = 0; pain < ST_NUMPAINFACES; pain++) {
    for (int look = 0; look < ST_NUMSTRAIGHTFACES; look++)
      ST_SetPatch(&faces[f++], "STFST%d%d", pain, look);
    ST_SetPatch(&faces[f++], "STFTR%d0", pain);
    ST_SetPatch(&faces[f++], "STFTL%d0", pain);
    ST_SetPatch(&faces[f++], "STFOUCH%d", pain);
    ST_SetPatch(&faces[f++], "STFEVL%d", pain);
    ST_SetPatch(&faces[f++], "STFKILL%d", pain);
  }
  R_SetPatchNum(&faces[f++], "STFGOD0");
  R_SetPatchNum(&faces[f++], "STFDEAD0");

  R_SetFloorNum(&grnrock, gamemode == commercial ? "GRNROCK" : "FLOOR7_2");
  R_SetPatchNum(&brdr_t, "brdr_t");
  R_SetPatchNum(&brdr_b, "brdr_b");
  R_SetPatchNum(&brdr_l, "brdr_l");
  R_SetPatchNum(&brdr_r, "brdr_r");
  R_SetPatchNum(&brdr_tl, "brdr_tl");
  R_SetPatchNum(&brdr_tr, "brdr_tr");
  R_SetPatchNum(&brdr_bl, "brdr_bl");
  R_SetPatchNum(&brdr_br, "brdr_br");
}

void ST_Init(void)
{
  ST_loadGraphics();
}

// ---------------------------------------------------------------------------
// 2. Start and stop
// ---------------------------------------------------------------------------

player_t *plyr;
vboolean st_statusbaron;
int st_faceindex;
int st_fragscount;
int keyboxes[3];
int st_palette = -1;

static vboolean st_stopped = vtrue;
static vboolean st_notdeathmatch, st_armson, st_fragson;
static int st_facecount;
static int st_facepriority;
static int st_randomnumber;
static int st_oldhealth = -1;
static vboolean oldweaponsowned[NUMWEAPONS];
// The weapons shown as owned: a savegame may hold other values than 0 and 1.
static int st_armsowned[6];
static int lastattackdown = -1;
static int largeammo = ST_NONUMBER;

static st_number_t w_ready;
static st_percent_t w_health, w_armor;
static st_binicon_t w_armsbg;
static st_multicon_t w_arms[6];
static st_number_t w_frags;
static st_multicon_t w_faces;
static st_multicon_t w_keyboxes[3];
static st_number_t w_ammo[4], w_maxammo[4];

void ST_Stop(void)
{
  if (st_stopped)
    return;
  V_SetPalette(0);
  st_stopped = vtrue;
}

static void ST_initData(void)
{
  plyr = &players[displayplayer];
  st_statusbaron = vtrue;
  st_faceindex = 0;
  st_palette = -1;
  st_oldhealth = -1;
  for (int i = 0; i < NUMWEAPONS; i++)
    oldweaponsowned[i] = plyr->weaponowned[i];
  for (int i = 0; i < 6; i++)
    st_armsowned[i] = plyr->weaponowned[i + 1] != 0;
  for (int i = 0; i < 3; i++)
    keyboxes[i] = -1;
  STlib_init();
}

// The ammunition type of the ready weapon, or am_noammo; a patched table or
// a restored game may name neither a weapon nor an ammunition type.
static int ST_ReadyAmmoType(void)
{
  int w = plyr->readyweapon;
  if (w < 0 || w >= NUMWEAPONS)
    return am_noammo;
  int type = weaponinfo[w].ammo;
  return type >= 0 && type < NUMAMMO ? type : am_noammo;
}

static void ST_createWidgets(void)
{
  int type = ST_ReadyAmmoType();
  STlib_initNum(&w_ready, 44, 171, tallnum, type == am_noammo ? &largeammo : &plyr->ammo[type],
                &st_statusbaron, 3);
  w_ready.data = plyr->readyweapon;

  STlib_initPercent(&w_health, 90, 171, tallnum, &plyr->health, &st_statusbaron, &tallpercent);
  STlib_initBinIcon(&w_armsbg, 104, 168, &armsbg, &st_notdeathmatch, &st_statusbaron);
  for (int i = 0; i < 6; i++)
    STlib_initMultIcon(&w_arms[i], 111 + (i % 3) * 12, 172 + (i / 3) * 10, arms[i], &st_armsowned[i],
                       &st_armson);
  STlib_initNum(&w_frags, 138, 171, tallnum, &st_fragscount, &st_fragson, 2);
  STlib_initMultIcon(&w_faces, 143, 168, faces, &st_faceindex, &st_statusbaron);
  STlib_initPercent(&w_armor, 221, 171, tallnum, &plyr->armorpoints, &st_statusbaron, &tallpercent);
  for (int i = 0; i < 3; i++)
    STlib_initMultIcon(&w_keyboxes[i], 239, 171 + 10 * i, keys, &keyboxes[i], &st_statusbaron);

  // Rows by type: bullets, shells, cells, rockets.
  static const int rows[4] = {173, 179, 191, 185};
  for (int i = 0; i < 4; i++) {
    STlib_initNum(&w_ammo[i], 288, rows[i], shortnum, &plyr->ammo[i], &st_statusbaron, 3);
    STlib_initNum(&w_maxammo[i], 314, rows[i], shortnum, &plyr->maxammo[i], &st_statusbaron, 3);
  }
}

void ST_Start(void)
{
  if (!st_stopped)
    ST_Stop();
  ST_initData();
  ST_createWidgets();
  st_stopped = vfalse;
}

// ---------------------------------------------------------------------------
// 3. The face
// ---------------------------------------------------------------------------

// 0, 8, ..., 32 by health; health outside 0..100 counts as its nearest end.
static int ST_calcPainOffset(void)
{
  static int lastcalc;
  static int oldhealth = -1;
  int health = plyr->health > 100 ? 100 : plyr->health < 0 ? 0 : plyr->health;
  if (health != oldhealth) {
    lastcalc = ST_FACESTRIDE * (((100 - health) * ST_NUMPAINFACES) / 101);
    oldhealth = health;
  }
  return lastcalc;
}

// A hit of more than 20 health in one tic; comp_ouchface keeps the earlier
// engines' test, which looks for health that rose instead.
static vboolean ST_Ouch(void)
{
  int change = comp[comp_ouchface] ? plyr->health - st_oldhealth : st_oldhealth - plyr->health;
  return change > ST_MUCHPAIN;
}

static void ST_updateFaceWidget(void)
{
  if (st_facepriority < 10 && !plyr->health) {
    st_facepriority = 9;
    st_faceindex = ST_DEADFACE;
    st_facecount = 1;
  }

  if (st_facepriority < 9 && plyr->bonuscount) {
    vboolean doevilgrin = vfalse;
    for (int i = 0; i < NUMWEAPONS; i++) {
      if (oldweaponsowned[i] != plyr->weaponowned[i]) {
        doevilgrin = vtrue;
        oldweaponsowned[i] = plyr->weaponowned[i];
      }
    }
    if (doevilgrin) {
      st_facepriority = 8;
      st_facecount = ST_EVILGRINCOUNT;
      st_faceindex = ST_calcPainOffset() + ST_EVILGRINOFFSET;
    }
  }

  if (st_facepriority < 8 && plyr->damagecount && plyr->attacker && plyr->attacker != plyr->mo &&
      plyr->mo) {
    st_facepriority = 7;
    if (ST_Ouch()) {
      if (!comp[comp_ouchface])
        st_facepriority = 8;
      st_facecount = ST_TURNCOUNT;
      st_faceindex = ST_calcPainOffset() + ST_OUCHOFFSET;
    } else {
      angle_t badguyangle = R_PointToAngle2(plyr->mo->x, plyr->mo->y, plyr->attacker->x, plyr->attacker->y);
      angle_t diffang;
      vboolean right;
      if (badguyangle > plyr->mo->angle) {
        diffang = badguyangle - plyr->mo->angle;
        right = diffang > ANG180;
      } else {
        diffang = plyr->mo->angle - badguyangle;
        right = diffang <= ANG180;
      }
      st_facecount = ST_TURNCOUNT;
      st_faceindex = ST_calcPainOffset();
      if (diffang < ANG45)
        st_faceindex += ST_RAMPAGEOFFSET;
      else if (right)
        st_faceindex += ST_TURNOFFSET;
      else
        st_faceindex += ST_TURNOFFSET + 1;
    }
  }

  // Hurt by nothing that can be looked at: a damaging floor.
  if (st_facepriority < 7 && plyr->damagecount) {
    if (ST_Ouch()) {
      st_facepriority = 7;
      st_facecount = ST_TURNCOUNT;
      st_faceindex = ST_calcPainOffset() + ST_OUCHOFFSET;
    } else {
      st_facepriority = 6;
      st_facecount = ST_TURNCOUNT;
      st_faceindex = ST_calcPainOffset() + ST_RAMPAGEOFFSET;
    }
  }

  if (st_facepriority < 6) {
    if (plyr->attackdown) {
      if (lastattackdown == -1) {
        lastattackdown = ST_RAMPAGEDELAY;
      } else if (!--lastattackdown) {
        st_facepriority = 5;
        st_faceindex = ST_calcPainOffset() + ST_RAMPAGEOFFSET;
        st_facecount = 1;
        lastattackdown = 1;
      }
    } else {
      lastattackdown = -1;
    }
  }

  if (st_facepriority < 5 && ((plyr->cheats & CF_GODMODE) || plyr->powers[pw_invulnerability])) {
    st_facepriority = 4;
    st_faceindex = ST_GODFACE;
    st_facecount = 1;
  }

  if (!st_facecount) {
    st_faceindex = ST_calcPainOffset() + (st_randomnumber % 3);
    st_facecount = ST_STRAIGHTFACECOUNT;
    st_facepriority = 0;
  }
  st_facecount--;
}

// ---------------------------------------------------------------------------
// 4. Widget values, each tic
// ---------------------------------------------------------------------------

static void ST_updateWidgets(void)
{
  int type = ST_ReadyAmmoType();
  w_ready.num = type == am_noammo ? &largeammo : &plyr->ammo[type];
  w_ready.data = plyr->readyweapon;

  for (int i = 0; i < 3; i++) {
    keyboxes[i] = plyr->cards[i] ? i : -1;
    if (plyr->cards[i + 3])
      keyboxes[i] = keyboxes[i] == -1 || sts_traditional_keys ? i + 3 : i + 6;
  }
  for (int i = 0; i < 6; i++)
    st_armsowned[i] = plyr->weaponowned[i + 1] != 0;

  ST_updateFaceWidget();

  st_notdeathmatch = !deathmatch;
  st_armson = st_statusbaron && !deathmatch;
  st_fragson = deathmatch && st_statusbaron;

  st_fragscount = 0;
  for (int i = 0; i < MAXPLAYERS; i++) {
    if (i != displayplayer)
      st_fragscount += plyr->frags[i];
    else
      st_fragscount -= plyr->frags[i];
  }
}

void ST_Ticker(void)
{
  st_randomnumber = P_Random(pr_misc);
  if (!plyr)
    return;
  ST_updateWidgets();
  st_oldhealth = plyr->health;
}

// ---------------------------------------------------------------------------
// 5. Palette effects
// ---------------------------------------------------------------------------

void ST_doPaletteStuff(void)
{
  if (!plyr)
    return;
  int palette;
  int cnt = palette_ondamage ? plyr->damagecount : 0;
  if (palette_onpowers && plyr->powers[pw_strength]) {
    // The berserk counter counts up, so the red fades.
    int bzc = 12 - (plyr->powers[pw_strength] >> 6);
    if (bzc > cnt)
      cnt = bzc;
  }

  if (cnt > 0) {
    palette = (cnt + 7) >> 3;
    if (palette >= NUMREDPALS)
      palette = NUMREDPALS - 1;
    if (menuactive)
      palette >>= 1;
    palette += STARTREDPALS;
  } else if (palette_onbonus && plyr->bonuscount) {
    palette = (plyr->bonuscount + 7) >> 3;
    if (palette >= NUMBONUSPALS)
      palette = NUMBONUSPALS - 1;
    palette += STARTBONUSPALS;
  } else if (palette_onpowers && (plyr->powers[pw_ironfeet] > 4 * 32 || plyr->powers[pw_ironfeet] & 8)) {
    palette = RADIATIONPAL;
  } else {
    palette = 0;
  }

  if (palette_onpowers && gamemission == quop && palette >= STARTREDPALS &&
      palette < STARTREDPALS + NUMREDPALS)
    palette = RADIATIONPAL;

  if (palette != st_palette) {
    st_palette = palette;
    V_SetPalette(palette);
  }
}

void M_ChangeApplyPalette(void)
{
  ST_doPaletteStuff();
}

// ---------------------------------------------------------------------------
// 6. Drawing
// ---------------------------------------------------------------------------

// The colour of a count against its thresholds.
static int ST_ThresholdColour(int value, int red, int yellow, int green)
{
  if (value < red)
    return CR_RED;
  if (value < yellow)
    return CR_GOLD;
  if (value <= green)
    return CR_GREEN;
  return CR_BLUE2;
}

static int ST_ReadyAmmoColour(void)
{
  int type = ST_ReadyAmmoType();
  if (type == am_noammo)
    return CR_RED;
  int ammo = plyr->ammo[type], fullammo = plyr->maxammo[type];
  if (ammo == fullammo ||
      (ammo_colour_behaviour == ammo_colour_behaviour_no && plyr->backpack && ammo * 2 >= fullammo))
    return CR_BLUE2;
  int ammopct = fullammo ? (int)((long long)ammo * 100 / fullammo) : 0;
  if (plyr->backpack && ammo_colour_behaviour != ammo_colour_behaviour_yes)
    ammopct *= 2;
  if (ammopct < ammo_red)
    return CR_RED;
  if (ammopct < ammo_yellow)
    return CR_GOLD;
  return CR_GREEN;
}

static void ST_drawWidgets(vboolean refresh)
{
  st_armson = st_statusbaron && !deathmatch;
  st_fragson = deathmatch && st_statusbaron;

  STlib_updateNum(&w_ready, ST_ReadyAmmoColour(), refresh);
  for (int i = 0; i < 4; i++) {
    STlib_updateNum(&w_ammo[i], CR_RED, refresh);
    STlib_updateNum(&w_maxammo[i], CR_RED, refresh);
  }
  STlib_updatePercent(&w_health, ST_ThresholdColour(plyr->health, health_red, health_yellow, health_green),
                      refresh);
  STlib_updatePercent(&w_armor,
                      ST_ThresholdColour(plyr->armorpoints, armor_red, armor_yellow, armor_green), refresh);
  for (int i = 0; i < 6; i++)
    STlib_updateMultIcon(&w_arms[i], refresh);
  STlib_updateMultIcon(&w_faces, refresh);
  for (int i = 0; i < 3; i++)
    STlib_updateMultIcon(&w_keyboxes[i], refresh);
  STlib_updateNum(&w_frags, CR_RED, refresh);
}

static void ST_refreshBackground(void)
{
  if (!st_statusbaron)
    return;
  V_DrawNumPatch(0, ST_Y, ST_BG, stbarbg.lumpnum, CR_RED, VPT_ALIGN_BOTTOM);
  if (!deathmatch)
    V_DrawNumPatch(104, ST_Y, ST_BG, armsbg.lumpnum, CR_RED, VPT_ALIGN_BOTTOM);
  // The face background in the player's colour; the first player's is the
  // picture's own.
  if (netgame)
    V_DrawNumPatch(143, ST_Y, ST_BG, faceback.lumpnum, displayplayer ? CR_LIMIT + displayplayer : CR_RED,
                   displayplayer ? (patch_translation_e)(VPT_TRANS | VPT_ALIGN_BOTTOM) : VPT_ALIGN_BOTTOM);
  V_CopyRect(ST_BG, ST_FG, wide_offsetx, SCREENHEIGHT - ST_SCALED_HEIGHT, ST_SCALED_WIDTH, ST_SCALED_HEIGHT,
             VPT_NONE);
}

void ST_Drawer(vboolean statusbaron, vboolean refresh, vboolean fullmenu)
{
  (void)refresh;  // the bar is drawn whole in every frame
  if (!plyr)
    return;
  st_statusbaron = statusbaron;
  ST_doPaletteStuff();
  if (st_statusbaron && !fullmenu) {
    ST_refreshBackground();
    ST_drawWidgets(vtrue);
  }
}

// ---------------------------------------------------------------------------
// 7. Events and resolution
// ---------------------------------------------------------------------------

vboolean ST_Responder(event_t *ev)
{
  // The automap's notices of opening and closing: nothing to do for them.
  if (ev->type == ev_keyup && ((unsigned)ev->data1 & 0xffff0000u) == 0x616d0000u)
    return vfalse;
  if (ev->type == ev_keydown)
    return M_FindCheats(ev->data1);
  return vfalse;
}

void ST_SetResolution(void)
{
  R_FillBackScreen();
}
