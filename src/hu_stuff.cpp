// Heads-up display: the fonts and the shift table, filled at start-up; the
// lines over the view (the level title, the automap's coordinates and
// statistics), the crosshair with its target, the custom messages, and the
// demo progress bar.
//
// Sections: fonts; start and stop; the custom messages; the crosshair;
// drawing; the demo progress bar. The alternative layouts are hu_layout.cpp.

#include "hu_stuff.h"

#include <cstdint>
#include <cstdio>

#include "am_map.h"
#include <cstddef>
#include "d_player.h"
#include "g_compat.h"
#include "m_fixed.h"
#include "m_md5.h"
#include "p_mobj.h"
#include "p_user.h"
#include "sounds.h"
#include "vtypes.h"
#include "d_strings.h"
#include "g_demo.h"
#include "g_state.h"
#include "i_timer.h"
#include "info.h"
#include "m_configvars.h"
#include "m_menu.h"
#include "p_attack.h"
#include "p_overflow.h"
#include "p_tracers.h"
#include "p_tick.h"
#include "r_drawflush.h"
#include "r_main.h"
#include "r_patch.h"
#include "s_sound.h"
#include "st_stuff.h"
#include "v_palette.h"
#include "v_patch.h"
#include "v_video.h"
#include "w_wad.h"
#include "z_zone.h"

const char *player_names[4] = {"Player 1: ", "Player 2: ", "Player 3: ", "Player 4: "};

patchnum_t hu_font[HU_FONTSIZE];
patchnum_t hu_font2[HU_FONTSIZE];
patchnum_t hu_font_hud[HU_FONTSIZE];
patchnum_t hu_fontk[HU_FONTSIZE];
patchnum_t hu_msgbg[9];

const char *shiftxform;

// The identity but for the keys that Shift changes on an English keyboard.
const char english_shiftxform[128] = {
  0,
  1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
  11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
  21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
  31,
  ' ', '!', '"', '#', '$', '%', '&',
  '"',  // shift-'
  '(', ')', '*', '+',
  '<',  // shift-,
  '_',  // shift--
  '>',  // shift-.
  '?',  // shift-/
  ')', '!', '@', '#', '$', '%', '^', '&', '*', '(',  // shift-0 .. shift-9
  ':', ':',  // shift-;
  '<',
  '+',  // shift-=
  '>', '?', '@',
  'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S',
  'T', 'U', 'V', 'W', 'X', 'Y', 'Z',
  '[',
  '!',  // shift-backslash
  ']',
  '"',  // shift-^
  '_',
  '\'',  // shift-`
  'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P', 'Q', 'R', 'S',
  'T', 'U', 'V', 'W', 'X', 'Y', 'Z',
  '{', '|', '}', '~', 127,
};

void HU_SetLumpTrans(const char *name)
{
  int lump = W_CheckNumForName(name, ns_global);
  if (lump >= 0)
    lumpinfo[lump].flags |= 2;
}

static void SetPatch(patchnum_t *glyph, const char *fmt, int value)
{
  char name[16];
  snprintf(name, sizeof(name), fmt, value);
  R_SetPatchNum(glyph, name);
}

// The glyph of the alternative HUD's font for one character: big digits,
// and pictures of the items the HUD counts. Sprites and the engine's own
// HUD pictures may be missing; the slot then stays empty.
static void SetHudGlyph(patchnum_t *glyph, int c)
{
  if (c >= '0' && c <= '9') {
    SetPatch(glyph, "STTNUM%d", c - '0');
    return;
  }
  switch (c) {
  case '%':
    R_SetSpriteByIndex(glyph, SPR_MEDI);
    break;
  case '&':
  case '\'':
    R_SetSpriteByIndex(glyph, SPR_ARM1);
    break;
  case '(':
    R_SetSpriteByIndex(glyph, SPR_ARM2);
    break;
  case ')':
    R_SetSpriteByIndex(glyph, SPR_STIM);
    break;
  case '*':
    R_SetSpriteByName(glyph, "BON2A0");
    break;
  case '+':
    R_SetSpriteByName(glyph, "BON2B0");
    break;
  case ',':
    R_SetSpriteByName(glyph, "BON2D0");
    break;
  case '-':
  case '.':
    R_SetPatchNum(glyph, "STTPRCNT");
    break;
  case '?':
    R_SetPatchByName(glyph, "HUDMED");
    break;
  case '@':
  case 'A':
    R_SetPatchByName(glyph, "HUDARM1");
    break;
  case 'B':
    R_SetPatchByName(glyph, "HUDARM2");
    break;
  case 'I':
    R_SetSpriteByName(glyph, "CLIPA0");
    break;
  case 'J':
    R_SetSpriteByName(glyph, "SHELA0");
    break;
  case 'K':
    R_SetSpriteByName(glyph, "CELLA0");
    break;
  case 'L':
    R_SetSpriteByName(glyph, "ROCKA0");
    break;
  default:
    break;
  }
  // A sprite the data lacks leaves the number -1; the slot is then empty.
  if (glyph->lumpnum < 0)
    *glyph = patchnum_t();
}

// The digit font's glyph: "DIG" pictures for digits, letters and five
// signs, the small font's pictures for the rest; lower case stays empty.
static void SetDigitGlyph(patchnum_t *glyph, int c)
{
  if (c >= '0' && c <= '9')
    SetPatch(glyph, "DIG%d", c - '0');
  else if (c >= 'A' && c <= 'Z')
    SetPatch(glyph, "DIG%c", c);
  else if (c == '-' || c == '/' || c == ':' || c == '[' || c == ']')
    SetPatch(glyph, "DIG%d", c);
  else if (c <= 96)
    SetPatch(glyph, "STCFN%.3d", c);
  else if (c >= 123)
    SetPatch(glyph, "STBR%.3d", c);
}

static void HU_InitFonts(void)
{
  for (int i = 0; i < HU_FONTSIZE; i++) {
    int c = HU_FONTSTART + i;
    hu_font[i] = hu_font2[i] = hu_font_hud[i] = hu_fontk[i] = patchnum_t();
    if (c <= 96)
      SetPatch(&hu_font[i], "STCFN%.3d", c);
    else if (c >= 123)
      SetPatch(&hu_font[i], "STBR%.3d", c);
    else
      hu_font[i] = hu_font[0];
    SetDigitGlyph(&hu_font2[i], c);
    SetHudGlyph(&hu_font_hud[i], c);
    if (i < 6)
      SetPatch(&hu_fontk[i], "STKEYS%d", i);
  }
  for (int i = 0; i < 9; i++) {
    char name[16];
    snprintf(name, sizeof(name), "BOX%c%c", "UCL"[i / 3], "LCR"[i % 3]);
    hu_msgbg[i] = patchnum_t();
    R_SetPatchByName(&hu_msgbg[i], name);
  }

  char name[16];
  for (int c = 33; c <= 95; c++) {
    snprintf(name, sizeof(name), "STCFN%.3d", c);
    HU_SetLumpTrans(name);
  }
  for (int d = 0; d <= 9; d++) {
    snprintf(name, sizeof(name), "STTNUM%d", d);
    HU_SetLumpTrans(name);
  }
  HU_SetLumpTrans("STTPRCNT");
  HU_SetLumpTrans("STTMINUS");
}

void HU_Init(void)
{
  if (nodrawers)
    return;
  shiftxform = english_shiftxform;
  HU_InitFonts();
  HU_Start();
}

// ---------------------------------------------------------------------------
// Start and stop
// ---------------------------------------------------------------------------

static player_t *plr;
vboolean headsupactive;

hu_textline_t w_title;
hu_textline_t w_coordx, w_coordy, w_coordz;
hu_textline_t w_map_monsters, w_map_secrets, w_map_items, w_map_time, w_map_totaltime;
hu_textline_t w_custom_message;
hu_textline_t w_precache;

// The level's name from the name tables; empty outside a level and for a
// map the tables have no name for (a warped or add-on map).
static const char *HU_LevelTitle(void)
{
  const char *const *name = NULL;
  if (gamestate != GS_LEVEL || gamemap < 1)
    return "";
  if (gamemode == shareware || gamemode == registered || gamemode == retail) {
    int i = (gameepisode - 1) * 9 + gamemap - 1;
    if (gameepisode >= 1 && gamemap <= 9 && i < (int)(sizeof(mapnames) / sizeof(*mapnames)))
      name = mapnames[i];
  } else if (gamemission == pack_rux) {
    if (gamemap <= 32)
      name = mapnamest[gamemap - 1];
  } else if (gamemission == pack_kast) {
    if (gamemap <= 32)
      name = mapnamesp[gamemap - 1];
  } else if (gamemap <= 33) {
    name = mapnames2[gamemap - 1];
  }
  // This mission names its maps by the first episode's names.
  if (gamemission == quop)
    name = gamemap <= (int)(sizeof(mapnames) / sizeof(*mapnames)) ? mapnames[gamemap - 1] : NULL;
  return name && *name ? *name : "";
}

static void HU_SetText(hu_textline_t *t, const char *text)
{
  HUlib_clearTextLine(t);
  while (*text)
    HUlib_addCharToTextLine(t, *text++);
}

void HU_Stop(void)
{
  headsupactive = vfalse;
}

void HU_Start(void)
{
  if (nodrawers)
    return;
  if (headsupactive)
    HU_Stop();

  plr = &players[displayplayer];
  custom_message_p = &custom_message[displayplayer];

  const int h = hu_font['A' - HU_FONTSTART].height;
  const int coordx = 320 - 13 * hu_font2['A' - HU_FONTSTART].width;
  HUlib_initTextLine(&w_title, 0, 167 - hu_font[0].height, hu_font, HU_FONTSTART, hudcolor_titl,
                     VPT_ALIGN_LEFT_BOTTOM);
  HUlib_initTextLine(&w_coordx, coordx, h + 1, hu_font, HU_FONTSTART, hudcolor_xyco, VPT_ALIGN_RIGHT_TOP);
  HUlib_initTextLine(&w_coordy, coordx, 2 * (h + 1), hu_font, HU_FONTSTART, hudcolor_xyco,
                     VPT_ALIGN_RIGHT_TOP);
  HUlib_initTextLine(&w_coordz, coordx, 3 * (h + 1), hu_font, HU_FONTSTART, hudcolor_xyco,
                     VPT_ALIGN_RIGHT_TOP);
  HUlib_initTextLine(&w_map_monsters, 0, h + 1, hu_font, HU_FONTSTART, hudcolor_mapstat_title,
                     VPT_ALIGN_LEFT_TOP);
  HUlib_initTextLine(&w_map_secrets, 0, 2 * (h + 1), hu_font, HU_FONTSTART, hudcolor_mapstat_title,
                     VPT_ALIGN_LEFT_TOP);
  HUlib_initTextLine(&w_map_items, 0, 3 * (h + 1), hu_font, HU_FONTSTART, hudcolor_mapstat_title,
                     VPT_ALIGN_LEFT_TOP);
  HUlib_initTextLine(&w_map_time, 0, 5 * (h + 1), hu_font, HU_FONTSTART, hudcolor_mapstat_time,
                     VPT_ALIGN_LEFT_TOP);
  HUlib_initTextLine(&w_map_totaltime, 0, 6 * (h + 1), hu_font, HU_FONTSTART, hudcolor_mapstat_time,
                     VPT_ALIGN_LEFT_TOP);
  HUlib_initTextLine(&w_precache, 16, 186, hu_font, HU_FONTSTART, CR_RED, VPT_ALIGN_LEFT_BOTTOM);
  // A custom message sits in the middle of the view above the status bar.
  HUlib_initTextLine(&w_custom_message, 0, (ST_Y - h) / 2, hu_font, HU_FONTSTART, CR_RED, VPT_STRETCH);

  if (hud_msg_lines > HU_MAXMESSAGES)
    hud_msg_lines = HU_MAXMESSAGES;

  HU_StartLayouts();
  HU_StartTracers();

  HU_SetText(&w_title, HU_LevelTitle());

  HU_init_crosshair();
  headsupactive = vtrue;

  HU_LoadHUDDefs();
  HU_MoveHud(vtrue);
}

vboolean HU_Responder(event_t *)
{
  return vfalse;
}

vboolean HU_ChatActive(void)
{
  return vfalse;
}

void HU_DeactivateChat(void) {}

// ---------------------------------------------------------------------------
// The custom messages
// ---------------------------------------------------------------------------

custom_message_t custom_message[MAXPLAYERS];
custom_message_t *custom_message_p = &custom_message[0];

vboolean SetCustomMessage(int plr_num, const char *msg, int delay, int ticks, int cm, int sfx)
{
  if (plr_num < 0 || plr_num >= MAXPLAYERS || !msg || ticks < 0 || sfx < 0 || sfx >= NUMSFX || cm < 0 ||
      cm >= CR_LIMIT)
    return vfalse;

  if (delay > 0) {
    message_thinker_t *message = (message_thinker_t *)Z_Calloc(1, sizeof(*message), PU_LEVEL, NULL);
    message->thinker.function = T_ShowMessage;
    message->plr = plr_num;
    message->delay = delay;
    message->msg.ticks = ticks;
    message->msg.cm = cm;
    message->msg.sfx = sfx;
    message->msg.msg = msg;
    P_AddThinker(&message->thinker);
    return vtrue;
  }

  custom_message_t *m = &custom_message[plr_num];
  m->ticks = ticks;
  m->cm = cm;
  m->sfx = sfx;
  m->msg = msg;
  // Only the player who sees the message hears it; sound 0 is none.
  if (plr_num == displayplayer && sfx > 0 && ticks > 0)
    S_StartSound(NULL, sfx);
  return vtrue;
}

void T_ShowMessage(void *thinker)
{
  message_thinker_t *message = (message_thinker_t *)thinker;
  if (--message->delay > 0)
    return;
  SetCustomMessage(message->plr, message->msg.msg, 0, message->msg.ticks, message->msg.cm,
                   message->msg.sfx);
  P_RemoveThinker(&message->thinker);
}

// A message shows while its tics last; they run out with the game's tics,
// drawn or not, so the crosshair it hides comes back on time.
void HU_Ticker(void)
{
  for (int i = 0; i < MAXPLAYERS; i++)
    if (custom_message[i].ticks > 0)
      custom_message[i].ticks--;
}

// ---------------------------------------------------------------------------
// The crosshair
// ---------------------------------------------------------------------------

crosshair_t crosshair = {-1, 0, 0, VPT_TRANS, 0, 0, 0, -1, 0.0f, 0.0f};
const char *crosshair_nam[HU_CROSSHAIRS] = {NULL, "CROSS1", "CROSS2", "CROSS3"};
const char *crosshair_str[HU_CROSSHAIRS + 1] = {"none", "cross", "angle", "dot", NULL};

static const char *HU_CrosshairName(void)
{
  return hudadd_crosshair > 0 && hudadd_crosshair < HU_CROSSHAIRS ? crosshair_nam[hudadd_crosshair] : NULL;
}

void HU_init_crosshair(void)
{
  crosshair.lump = -1;
  const char *name = HU_CrosshairName();
  if (!name)
    return;
  // The crosshairs are the engine's own pictures: a data file's lump of the
  // same name does not replace them.
  crosshair.lump = W_CheckNumForNameInternal(name);
  if (crosshair.lump < 0)
    return;
  crosshair.w = R_NumPatchWidth(crosshair.lump);
  crosshair.h = R_NumPatchHeight(crosshair.lump);
  crosshair.flags = VPT_TRANS;
  if (hudadd_crosshair_scale)
    crosshair.flags |= VPT_STRETCH;
}

// The aimed-at thing, as the player's own aim would find it. The trace runs
// between tics, so it must leave the world as it found it: the aim's result
// is put back, and the first engine's intercepts overflow (which wrote into
// the game's memory) is not emulated for it.
static void HU_FindCrosshairTarget(int *cm)
{
  mobj_t *mo = plr->mo;
  if (!mo)
    return;
  mobj_t *saved_target = linetarget;
  fixed_t saved_range = attackrange;
  overrun_param_t saved_overflow = overflows[OVERFLOW_INTERCEPT];
  overflows[OVERFLOW_INTERCEPT].warn = 0;
  overflows[OVERFLOW_INTERCEPT].emulate = 0;
  overflows[OVERFLOW_INTERCEPT].footer_emulate = 0;

  P_AimLineAttack(mo, mo->angle, 16 * 64 * FRACUNIT, 0);
  mobj_t *target = linetarget;

  overflows[OVERFLOW_INTERCEPT] = saved_overflow;
  linetarget = saved_target;
  attackrange = saved_range;

  if (target && !(target->flags & MF_SHADOW)) {
    crosshair.target_x = target->x;
    crosshair.target_y = target->y;
    crosshair.target_z = target->z + target->height / 2 + target->height / 8;
    crosshair.target_sprite = target->sprite;
    if (hudadd_crosshair_target)
      *cm = hudadd_crosshair_target_color;
  }
}

// Where a locked-on crosshair goes: the target projected through the view,
// held inside the view window vertically.
static void SetCrosshairTarget(void)
{
  crosshair.target_screen_x = 0.0f;
  crosshair.target_screen_y = 0.0f;
  if (!hudadd_crosshair_lock_target || crosshair.target_sprite < 0)
    return;

  // The OpenGL renderer's units: 128 map units.
  const float scale = 8388608.0f;
  float winx, winy, winz;
  if (!R_Project(-(float)crosshair.target_x / scale, (float)crosshair.target_z / scale,
                 (float)crosshair.target_y / scale, &winx, &winy, &winz))
    return;
  if (V_GetMode() != VID_MODEGL)
    winy += (float)(viewheight / 2 - centery);

  const stretch_param_t *params = &stretch_params[crosshair.flags & VPT_ALIGN_MASK];
  int hh = crosshair.h;
  if (hudadd_crosshair_scale)
    hh = crosshair.h * params->video->height / 200;
  const int top = SCREENHEIGHT - viewwindowy;
  const int bottom = top - viewheight + hh;
  if (winy < bottom)
    winy = (float)bottom;
  else if (winy > top)
    winy = (float)top;

  if (!hudadd_crosshair_scale) {
    crosshair.target_screen_x = winx;
    crosshair.target_screen_y = SCREENHEIGHT - winy;
  } else {
    crosshair.target_screen_x = (winx - params->deltax1) * 320.0f / params->video->width;
    crosshair.target_screen_y = 200 - (winy - params->deltay1) * 200.0f / params->video->height;
  }
}

void HU_draw_crosshair(void)
{
  crosshair.target_sprite = -1;
  if (!HU_CrosshairName() || crosshair.lump < 0 || custom_message_p->ticks > 0 ||
      (automapmode & am_active) || menuactive || paused || !plr || plr->readyweapon == wp_fist ||
      plr->readyweapon == wp_chainsaw)
    return;

  int cm = hudadd_crosshair_health ? HU_GetHealthColor(plr->health, CR_BLUE2) : hudadd_crosshair_color;
  if (hudadd_crosshair_target || hudadd_crosshair_lock_target)
    HU_FindCrosshairTarget(&cm);
  SetCrosshairTarget();

  patch_translation_e flags = (patch_translation_e)crosshair.flags;
  if (crosshair.target_screen_x != 0) {
    V_DrawNumPatchPrecise(crosshair.target_screen_x, crosshair.target_screen_y, 0, crosshair.lump, cm, flags);
    return;
  }
  const vboolean fullheight = viewheight == SCREENHEIGHT;
  int x, y;
  if (hudadd_crosshair_scale) {
    x = (320 - crosshair.w) / 2;
    y = ((fullheight ? 200 : ST_Y) - crosshair.h) / 2;
  } else {
    x = (SCREENWIDTH - crosshair.w) / 2;
    y = (SCREENHEIGHT - (fullheight ? 0 : ST_SCALED_HEIGHT) - crosshair.h) / 2;
  }
  V_DrawNumPatch(x, y, 0, crosshair.lump, cm, flags);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

static void HU_FormatTime(char *buf, size_t size, int tics)
{
  int t = tics / 35;  // 35 tics a second
  snprintf(buf, size, "%02d:%02d:%02d", t / 3600, (t % 3600) / 60, t % 60);
}

static void HU_DrawAutomapLines(void)
{
  if (!(automapmode & am_overlay) || viewheight != SCREENHEIGHT)
    HUlib_drawTextLine(&w_title, vfalse);

  char buf[80];
  if (map_point_coordinates) {
    if (realframe && plr->mo) {
      snprintf(buf, sizeof(buf), "X: %-5d", plr->mo->x >> FRACBITS);
      HU_SetText(&w_coordx, buf);
      snprintf(buf, sizeof(buf), "Y: %-5d", plr->mo->y >> FRACBITS);
      HU_SetText(&w_coordy, buf);
      snprintf(buf, sizeof(buf), "Z: %-5d", plr->mo->z >> FRACBITS);
      HU_SetText(&w_coordz, buf);
    }
    HUlib_drawTextLine(&w_coordx, vfalse);
    HUlib_drawTextLine(&w_coordy, vfalse);
    HUlib_drawTextLine(&w_coordz, vfalse);
  }

  if (map_level_stat) {
    const player_t *p = &players[consoleplayer];
    const char value = (char)('0' + hudcolor_mapstat_value);
    snprintf(buf, sizeof(buf), "Monsters: \033%c%d/%d", value, p->killcount - p->resurectedkillcount,
             totalkills);
    HU_SetText(&w_map_monsters, buf);
    HUlib_drawTextLine(&w_map_monsters, vfalse);
    snprintf(buf, sizeof(buf), "Secrets: \033%c%d/%d", value, p->secretcount, totalsecret);
    HU_SetText(&w_map_secrets, buf);
    HUlib_drawTextLine(&w_map_secrets, vfalse);
    snprintf(buf, sizeof(buf), "Items: \033%c%d/%d", value, p->itemcount, totalitems);
    HU_SetText(&w_map_items, buf);
    HUlib_drawTextLine(&w_map_items, vfalse);
    HU_FormatTime(buf, sizeof(buf), leveltime);
    HU_SetText(&w_map_time, buf);
    HUlib_drawTextLine(&w_map_time, vfalse);
    if (totalleveltimes > 0) {
      HU_FormatTime(buf, sizeof(buf), totalleveltimes + leveltime);
      HU_SetText(&w_map_totaltime, buf);
      HUlib_drawTextLine(&w_map_totaltime, vfalse);
    }
  }
}

static void HU_DrawCustomMessage(void)
{
  const custom_message_t *m = custom_message_p;
  if (m->ticks <= 0 || !m->msg)
    return;
  HU_SetText(&w_custom_message, m->msg);
  w_custom_message.cm = m->cm;
  HUlib_setTextXCenter(&w_custom_message);
  HUlib_drawTextLine(&w_custom_message, vfalse);
}

void HU_Drawer(void)
{
  if (nodrawers || !headsupactive || menuactive == mnact_full || gamestate != GS_LEVEL)
    return;

  if (automapmode & am_active)
    HU_DrawAutomapLines();

  // The alternative layouts and the tracers draw here over a full view.
  if (hud_num > 0 && hud_displayed && viewheight == SCREENHEIGHT &&
      (!(automapmode & am_active) || (automapmode & am_overlay)))
    HU_DrawLayout();

  HU_DrawCustomMessage();
  HU_Erase();
  if (hudadd_crosshair)
    HU_draw_crosshair();
}

void HU_Erase(void)
{
  if (headsupactive)
    HUlib_eraseTextLine(&w_title);
}

// --- The demo progress bar

vboolean HU_DrawDemoProgress(vboolean force)
{
  static int last_len = -1;
  static unsigned last_time;

  if (gamestate == GS_DEMOSCREEN || !(demoplayback || democontinue) || !hudadd_demoprogressbar)
    return vfalse;

  int64_t total = demo_tics_count;
  if (doSkip && demo_skiptics > 0 && demo_skiptics < demo_tics_count)
    total = demo_skiptics;
  int64_t scale = total * demo_playerscount;
  if (scale <= 0)
    return vfalse;
  int64_t len = (int64_t)SCREENWIDTH * demo_curr_tic / scale;
  if (len > SCREENWIDTH)
    len = SCREENWIDTH;

  if (!force) {
    unsigned now = I_GetTicks();
    int64_t left = total - demo_curr_tic / demo_playerscount;
    unsigned wait = left > 35 ? 500 : 15;
    if (now - last_time < wait)
      return vfalse;
    if (len == last_len || len == last_len + 1)
      return vfalse;
    last_time = now;
  }
  last_len = (int)len;

  V_FillRect(0, 0, SCREENHEIGHT - 4, (int)len, 4, 4);
  if (len > 4)
    V_FillRect(0, 2, SCREENHEIGHT - 3, (int)len - 4, 2, 0);
  return vtrue;
}
