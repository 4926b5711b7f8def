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

#include <algorithm>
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
  ST_ForgetPixels();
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

// The bar draws only what changed since its last frame. Its pixels on
// screen 0 stay from frame to frame unless something else draws over them:
// the video layer reports what was drawn over the bar and its widgets since
// (the menus, the heads-up display, the demo's progress bar, the view when
// it covers the bar, the melt), and those rectangles are restored from the
// background screen, with every widget under them drawn again. A widget
// that is drawn again is drawn over the widgets before it in the bar's
// order, as in a whole bar; the widgets after it that it drew over (the
// fields of a data file's digits may overlap) are drawn again after it. The
// bar is drawn whole, as each frame drew it before, when its last pixels
// cannot stand: at its first frame, after a frame without it, after a
// palette or gamma change (every pixel is a palette word), a new layout (the
// game's kind, the face background, the colour settings, the size and the
// screens), and in the OpenGL renderer (whose frames start from nothing).

enum {
  SW_READY,
  SW_AMMO,
  SW_MAXAMMO = SW_AMMO + 4,
  SW_HEALTH = SW_MAXAMMO + 4,
  SW_ARMOR,
  SW_ARMS,
  SW_FACES = SW_ARMS + 6,
  SW_KEYS,
  SW_FRAGS = SW_KEYS + 3,
  SW_COUNT
};

// What the bar's last frame left on screen 0.
static struct {
  vboolean intact;            // its pixels are there, unless drawn over since
  v_rect_t widget[SW_COUNT];  // the rectangle each widget last drew (and erased)
  // The layout the pixels were drawn for.
  unsigned palette;
  int deathmatch, netgame, displayplayer, armson, fragson, always_red, pct_gray;
  int width, height, bar_x, bar_w, bar_h;
  const byte *fg, *bg;
} st_last;

// This frame's rectangles drawn over the bar since its last frame (a copy:
// the bar's own drawing is followed too), what the widgets drawn so far in
// this frame drew, and whether every widget is drawn.
static v_rect_t st_over[V_MAXDRAWN];
static int st_overcount;
static v_rect_t st_redrawn[SW_COUNT];
static int st_redrawncount;
static vboolean st_whole;

void ST_ForgetPixels(void)
{
  st_last.intact = vfalse;
}

static v_rect_t ST_BarRect(void)
{
  return {wide_offsetx, SCREENHEIGHT - ST_SCALED_HEIGHT, wide_offsetx + ST_SCALED_WIDTH, SCREENHEIGHT};
}

static void ST_SetLayout(void)
{
  st_last.palette = v_palette_serial;
  st_last.deathmatch = deathmatch;
  st_last.netgame = netgame;
  st_last.displayplayer = displayplayer;
  st_last.armson = st_armson;
  st_last.fragson = st_fragson;
  st_last.always_red = sts_always_red;
  st_last.pct_gray = sts_pct_always_gray;
  st_last.width = SCREENWIDTH;
  st_last.height = SCREENHEIGHT;
  st_last.bar_x = wide_offsetx;
  st_last.bar_w = ST_SCALED_WIDTH;
  st_last.bar_h = ST_SCALED_HEIGHT;
  st_last.fg = screens[ST_FG].data;
  st_last.bg = screens[ST_BG].data;
}

static vboolean ST_SameLayout(void)
{
  return st_last.palette == v_palette_serial && st_last.deathmatch == deathmatch && st_last.netgame == netgame &&
         st_last.displayplayer == displayplayer && st_last.armson == st_armson && st_last.fragson == st_fragson &&
         st_last.always_red == sts_always_red && st_last.pct_gray == sts_pct_always_gray &&
         st_last.width == SCREENWIDTH && st_last.height == SCREENHEIGHT && st_last.bar_x == wide_offsetx &&
         st_last.bar_w == ST_SCALED_WIDTH && st_last.bar_h == ST_SCALED_HEIGHT &&
         st_last.fg == screens[ST_FG].data && st_last.bg == screens[ST_BG].data;
}

// A widget is drawn again, whatever its value, when the bar is drawn whole or
// something was drawn over its pixels: another layer since the bar's last
// frame, or a widget before it in this frame.
static vboolean ST_WidgetRefresh(int slot)
{
  if (st_whole)
    return vtrue;
  const v_rect_t &mine = st_last.widget[slot];
  for (int i = 0; i < st_overcount; i++)
    if (V_RectsMeet(mine, st_over[i]))
      return vtrue;
  for (int i = 0; i < st_redrawncount; i++)
    if (V_RectsMeet(mine, st_redrawn[i]))
      return vtrue;
  return vfalse;
}

// Each widget draws through one of these, which learn what it drew (with its
// erase): that is where its pixels are now. A widget that drew nothing keeps
// its rectangle, or has none after a whole bar.
static void ST_EndWidget(int slot)
{
  const v_rect_t drawn = V_EndBounds();
  if (!V_RectEmpty(drawn))
    st_redrawn[st_redrawncount++] = drawn;
  if (st_whole || !V_RectEmpty(drawn))
    st_last.widget[slot] = drawn;
}

static void ST_DrawNumber(int slot, st_number_t *n, int cm)
{
  V_BeginBounds();
  STlib_updateNum(n, cm, ST_WidgetRefresh(slot));
  ST_EndWidget(slot);
}

static void ST_DrawPercent(int slot, st_percent_t *per, int cm)
{
  V_BeginBounds();
  STlib_updatePercent(per, cm, ST_WidgetRefresh(slot));
  ST_EndWidget(slot);
}

static void ST_DrawIcon(int slot, st_multicon_t *mi)
{
  V_BeginBounds();
  STlib_updateMultIcon(mi, ST_WidgetRefresh(slot));
  ST_EndWidget(slot);
}

static void ST_drawWidgets(void)
{
  st_armson = st_statusbaron && !deathmatch;
  st_fragson = deathmatch && st_statusbaron;
  st_redrawncount = 0;

  ST_DrawNumber(SW_READY, &w_ready, ST_ReadyAmmoColour());
  for (int i = 0; i < 4; i++) {
    ST_DrawNumber(SW_AMMO + i, &w_ammo[i], CR_RED);
    ST_DrawNumber(SW_MAXAMMO + i, &w_maxammo[i], CR_RED);
  }
  ST_DrawPercent(SW_HEALTH, &w_health,
                 ST_ThresholdColour(plyr->health, health_red, health_yellow, health_green));
  ST_DrawPercent(SW_ARMOR, &w_armor,
                 ST_ThresholdColour(plyr->armorpoints, armor_red, armor_yellow, armor_green));
  for (int i = 0; i < 6; i++)
    ST_DrawIcon(SW_ARMS + i, &w_arms[i]);
  ST_DrawIcon(SW_FACES, &w_faces);
  for (int i = 0; i < 3; i++)
    ST_DrawIcon(SW_KEYS + i, &w_keyboxes[i]);
  ST_DrawNumber(SW_FRAGS, &w_frags, CR_RED);
}

// The background screen holds the bar's pictures; the whole bar starts as
// a copy of it.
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

static void ST_drawWhole(void)
{
  st_whole = vtrue;
  st_overcount = 0;
  ST_refreshBackground();
  ST_drawWidgets();
  st_whole = vfalse;
}

// Puts back what was drawn over the bar: the background under each
// rectangle, then the widgets under any of them.
static void ST_drawChanged(void)
{
  const v_rect_t *drawn;
  st_overcount = V_WatchedDrawn(&drawn);
  std::copy(drawn, drawn + st_overcount, st_over);
  const v_rect_t bar = ST_BarRect();
  for (int i = 0; i < st_overcount; i++) {
    const v_rect_t r = V_RectIntersect(st_over[i], bar);
    if (!V_RectEmpty(r))
      V_CopyRect(ST_BG, ST_FG, r.x1, r.y1, r.x2 - r.x1, r.y2 - r.y1, VPT_NONE);
  }
  ST_drawWidgets();
  st_overcount = 0;
}

void ST_Drawer(vboolean statusbaron, vboolean refresh, vboolean fullmenu)
{
  // Whether the frame composer repainted the border says nothing about the
  // bar's pixels: what was drawn over them is known exactly.
  (void)refresh;
  if (!plyr)
    return;
  st_statusbaron = statusbaron;
  ST_doPaletteStuff();
  if (!st_statusbaron || fullmenu) {
    st_last.intact = vfalse;
    return;
  }

  st_armson = st_statusbaron && !deathmatch;
  st_fragson = deathmatch && st_statusbaron;
  if (!st_last.intact || !ST_SameLayout() || V_GetMode() == VID_MODEGL)
    ST_drawWhole();
  else
    ST_drawChanged();
  st_last.intact = vtrue;
  ST_SetLayout();

  // From here on, what is drawn over the bar or a widget is followed.
  v_rect_t area = ST_BarRect();
  for (const v_rect_t &w : st_last.widget)
    area = V_RectUnion(area, w);
  V_WatchArea(area);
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
  ST_ForgetPixels();
  R_FillBackScreen();
}
