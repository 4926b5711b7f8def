// Heads-up display: the fonts and the shift table, filled at start-up, and
// the store of the players' custom messages. The display itself (its lines,
// the crosshair, the showing of custom messages) is a stand-in until its
// screens are built: it takes no event and draws nothing but the demo
// progress bar.

#include "hu_stuff.h"

#include <cstdint>
#include <cstdio>

#include "d_interim.h"
#include "g_demo.h"
#include "g_state.h"
#include "i_timer.h"
#include "info.h"
#include "m_configvars.h"
#include "p_tick.h"
#include "sounds.h"
#include "v_palette.h"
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

// Stand-ins of the display itself.
vboolean HU_Responder(event_t *) { return vfalse; }
void HU_Drawer(void) {}
void HU_Erase(void) {}
void HU_Start(void) {}
void HU_Ticker(void) {}
void HU_NextHud(void) {}
void HU_MoveHud(int) {}

// --- The custom messages

custom_message_t custom_message[MAXPLAYERS];
custom_message_t *custom_message_p = &custom_message[0];

vboolean SetCustomMessage(int plr, const char *msg, int delay, int ticks, int cm, int sfx)
{
  if (plr < 0 || plr >= MAXPLAYERS || !msg || ticks < 0 || sfx < 0 || sfx >= NUMSFX || cm < 0 ||
      cm >= CR_LIMIT)
    return vfalse;

  if (delay > 0) {
    message_thinker_t *message = (message_thinker_t *)Z_Calloc(1, sizeof(*message), PU_LEVEL, NULL);
    message->thinker.function = T_ShowMessage;
    message->plr = plr;
    message->delay = delay;
    message->msg.ticks = ticks;
    message->msg.cm = cm;
    message->msg.sfx = sfx;
    message->msg.msg = msg;
    P_AddThinker(&message->thinker);
    return vtrue;
  }

  custom_message_t *m = &custom_message[plr];
  m->ticks = ticks;
  m->cm = cm;
  m->sfx = sfx;
  m->msg = msg;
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
