// The menus.
//
// Sections:
//   1. Engine state
//   2. Text drawing
//   3. Titles, sliders and backgrounds
//   4. The message box and moving between pages
//   5. Input
//   6. Ticker and drawer
//   7. The pages
//   8. Page routines: new game, episode, skill
//   9. Page routines: save, load, quick save and quick load
//  10. Page routines: options, sound, mouse, help, end game, quit
//  11. Page drawers
//  12. Start-up
//
// Each caller's text rule is its own on purpose (a 12-row newline here, 8
// in the HUD lines; stopping at the buffer's edge or at 320; glyphs that
// overlap by one pixel in the setup rows): pages and setup screens are laid
// out by exactly these.

#include "m_menu.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "d_files.h"
#include "d_main.h"
#include "d_strings.h"
#include "d_title.h"
#include "g_compat.h"
#include "g_demo.h"
#include "g_demoex.h"
#include "g_game.h"
#include "g_level.h"
#include "g_save.h"
#include "g_state.h"
#include "hu_stuff.h"
#include "i_sound.h"
#include "i_system.h"
#include "i_timer.h"
#include "i_input.h"
#include "i_music.h"
#include "i_music.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "m_pbuf.h"
#include "m_settings.h"
#include "m_setup.h"
#include "m_appliers.h"
#include "am_map.h"
#include "p_user.h"
#include "r_main.h"
#include "s_sound.h"
#include "sounds.h"
#include "v_palette.h"
#include "v_patch.h"
#include <cstdint>
#include "d_deh.h"
#include "gl_2d.h"
#include "gl_gamma.h"
#include "gl_main.h"
#include "gl_surface.h"
#include "gl_texture.h"
#include "i_capture.h"
#include "p_walkcam.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_data.h"
#include "r_patch.h"
#include "r_plane.h"
#include "r_things.h"
#include "r_screenmultiply.h"
#include "tables.h"
#include "vtypes.h"
#include "v_video.h"
#include "w_wad.h"
#include "z_zone.h"

// ---------------------------------------------------------------------------
// 1. Engine state
// ---------------------------------------------------------------------------

menu_t *currentMenu;
// Row of the cursor in currentMenu->menuitems. It must stay below that page's numitems, and is
// saved in the page's lastOn when the page is left.
short itemOn;
// whichSkull is 0 or 1 and indexes skullName; M_Ticker flips it when skullAnimCounter has run
// down.
short whichSkull, skullAnimCounter;

// Nonzero while a message box is up. Input and drawing both test it ahead of the current page, so
// the box hides the page and takes its keys.
int messageToPrint;
// Only the pointer is kept, so the text must outlive the box. That is why built texts live in
// tempstring, endstring or a zone copy, not on the stack.
const char *messageString;
// Called with the answering key; null for a plain notice.
void (*messageRoutine)(int key);
vboolean messageNeedsInput;
// The value of menuactive from before the box, put back when the box goes.
int messageLastMenuActive;

vboolean inhelpscreens;
vboolean BorderNeedRefresh;
// Shared scratch text: M_GetKeyString writes it and M_DrawMenuString draws it, so each new use
// overwrites the last.
char menu_buffer[64];
// The I_GetTime value up to which further input from the stick or the mouse is ignored by the
// menus.
int joywait, mousewait;

// Descriptions shown in the load and save pages and quoted by the quick save questions. The
// routines here fill and draw rows 0 to 7.
char savegamestrings[10][SAVESTRINGSIZE];
// True while a description is being typed; M_Responder then sends every menu key to
// M_TypeDescription.
vboolean saveStringEnter;
// A slot number once chosen; -1 for none yet; -2 when M_QuickSave has opened the save page and the
// next save is to fix the slot.
int quickSaveSlot = -1;
// The view size as a slider position, 0 to 8. It runs three below screenblocks, and both must be
// changed together.
int screenSize = 8;
// The number of extended help pictures and the one shown, counted from 1.
int extended_help_count, extended_help_index;

// Zero-based episode, kept from the episode page until the skill is picked; starting a game passes
// epi + 1.
static int epi;
static int saveSlot;
// Index of the terminating NUL in the text being typed, which is where the next character goes.
static int saveCharIndex;
// The slot's text from before typing, for Escape to put back.
static char saveOldString[SAVESTRINGSIZE];
// Room for the built-in prompts with the longest description.
static char tempstring[160];
static char endstring[160];
// Zone copy owned by this module; null when no forced-load question is pending.
static char *forced_loadgame_message;

static const char *const skullName[2] = {"M_SKULL1", "M_SKULL2"};

// Folds codes 0..255 only: key codes above that are never characters.
static int M_ToUpper(int c)
{
  return c >= 0 && c <= 255 ? HU_ToUpper(c) : c;
}

static patch_translation_e TextFlags(int cm)
{
  // Red text and pictures go without VPT_TRANS. M_DrawString does not use this rule: it passes
  // VPT_TRANS for every colour.
  return cm == CR_RED ? VPT_STRETCH : (patch_translation_e)(VPT_STRETCH | VPT_TRANS);
}

// ---------------------------------------------------------------------------
// 2. Text drawing
// ---------------------------------------------------------------------------

// The small font's glyph of a character, or null for what it lacks.
static const patchnum_t *MenuGlyph(unsigned char ch)
{
  // The parameter is unsigned, so bytes above 127 do not turn negative; whatever then falls
  // outside the font is rejected before hu_font is indexed.
  int c = M_ToUpper(ch) - HU_FONTSTART;
  return c < 0 || c >= HU_FONTSIZE ? NULL : &hu_font[c];
}

// Draws from the left edge x, moving by glyph width, or by 4 where the font has no glyph.
// M_StringWidth must use the same advances, since centring and the typing cursor depend on it.
void M_WriteText(int x, int y, const char *text, int cm)
{
  int cx = x, cy = y;
  for (const char *p = text; *p; p++) {
    if (*p == '\n') {
      cx = x;
      cy += 12;
      continue;
    }
    const patchnum_t *g = MenuGlyph((unsigned char)*p);
    if (!g) {
      cx += 4;
      continue;
    }
    // Leaves the whole loop, so later lines are dropped too once one line runs past the right
    // edge.
    if (cx + g->width > SCREENWIDTH)
      break;
    V_DrawNumPatch(cx, cy, 0, g->lumpnum, cm, TextFlags(cm));
    cx += g->width;
  }
}

// Adds up the advances of M_WriteText for a single line. A newline does not restart the sum, so
// text of several lines must be split before it is measured, as M_DrawMessage does.
int M_StringWidth(const char *text)
{
  int w = 0;
  for (const char *p = text; *p; p++) {
    const patchnum_t *g = MenuGlyph((unsigned char)*p);
    w += g ? g->width : 4;
  }
  return w;
}

// One font row plus one for each newline: "a\nb\nc" is three rows high. The row is the first
// glyph's height, not the 12 that M_WriteText moves down.
int M_StringHeight(const char *text)
{
  int h = hu_font[0].height;
  for (const char *p = text; *p; p++)
    if (*p == '\n')
      h += hu_font[0].height;
  return h;
}

// Draws a single line and gives newlines no special meaning. M_GetPixelWidth is the measure that
// matches its advances, not M_StringWidth.
void M_DrawString(int x, int y, int cm, const char *text)
{
  for (const char *p = text; *p; p++) {
    const patchnum_t *g = MenuGlyph((unsigned char)*p);
    if (!g) {
      x += 4;
      continue;
    }
    if (x + g->width > 320)
      break;
    V_DrawNumPatch(x, y, 0, g->lumpnum, cm, (patch_translation_e)(VPT_STRETCH | VPT_TRANS));
    x += g->width - 1;
  }
}

void M_DrawMenuString(int x, int y, int cm)
{
  M_DrawString(x, y, cm, menu_buffer);
}

int M_GetPixelWidth(const char *text)
{
  int w = 0;
  for (const char *p = text; *p; p++) {
    const patchnum_t *g = MenuGlyph((unsigned char)*p);
    w += g ? g->width - 1 : 4;
  }
  // Each glyph counts one pixel less because the next overlaps it; the last has no follower, so
  // its pixel is added back. Two glyphs of 8 give 7 + 7 + 1 = 15.
  return w + 1;
}

void M_DrawStringCentered(int x, int y, int cm, const char *text)
{
  M_DrawString(x - M_GetPixelWidth(text) / 2, y, cm, text);
}

// Puts the key's name into menu_buffer at offset and returns where the text ends, so a caller can
// append name after name. An offset outside the buffer comes back unchanged and nothing is
// written.
int M_GetKeyString(int key, int offset)
{
  if (offset < 0 || offset >= (int)sizeof(menu_buffer))
    return offset;
  int n = snprintf(menu_buffer + offset, sizeof(menu_buffer) - (size_t)offset, "%s", I_GetKeyString(key));
  int end = offset + n;
  // snprintf returns the length it wanted, not what it stored. A 10-character name at offset 60
  // gives end 70, which is cut to 63, the place of the NUL.
  return end < (int)sizeof(menu_buffer) ? end : (int)sizeof(menu_buffer) - 1;
}

// ---------------------------------------------------------------------------
// 3. Titles, sliders and backgrounds
// ---------------------------------------------------------------------------

static void M_DrawPatch(int x, int y, const char *name)
{
  V_DrawNumPatch(x, y, 0, W_GetNumForName(name), CR_RED, VPT_STRETCH);
}

// Draws the picture at x, y if it exists. Otherwise the text stands in, centred on column 160
// whatever x is, and vertically about y + 8.
void M_DrawTitle(int x, int y, const char *patch, int cm, const char *alttext, int altcm)
{
  int lump = W_CheckNumForName(patch, ns_global);
  if (lump >= 0)
    V_DrawNumPatch(x, y, 0, lump, cm, TextFlags(cm));
  else
    M_WriteText(160 - M_StringWidth(alttext) / 2, y - M_StringHeight(alttext) / 2 + 8, alttext, altcm);
}

// Draws a slider of `width` middle pieces with the knob on piece `dot`, counted from 0. The dot is
// not limited here, so callers keep it within 0 to width - 1.
void M_DrawThermo(int x, int y, int width, int dot)
{
  if (width > 200)
    width = 200;
  // Short sliders use whole 8-pixel pieces; longer ones overlap them to stay near 200 pixels.
  // Width 16 steps by 8, width 100 by 2. The cap at 200 keeps the step from becoming 0.
  int step = width < 24 ? 8 : 200 / width;
  M_DrawPatch(x, y, "M_THERML");
  int xx = x + 8;
  const int middle = W_GetNumForName("M_THERMM");
  for (int i = 0; i < width; i++, xx += step)
    V_DrawNumPatch(xx, y, 0, middle, CR_RED, VPT_STRETCH);
  // The right end follows the last middle piece.
  M_DrawPatch(x + 8 + (width - 1) * step + 8, y, "M_THERMR");
  M_DrawPatch(x + 8 + dot * step, y, "M_THERMO");
}

// The cell sits 10 pixels left of the page and one above the row, with the same 16-pixel row
// spacing as M_Drawer.
void M_DrawEmptyCell(const menu_t *menu, int item)
{
  M_DrawPatch(menu->x - 10, menu->y + item * 16 - 1, "M_CELL1");
}

void M_DrawSelCell(const menu_t *menu, int item)
{
  M_DrawPatch(menu->x - 10, menu->y + item * 16 - 1, "M_CELL2");
}

// With menu_background off nothing is painted, so whatever is already on the screen stays.
void M_DrawBackground(const char *flat, int screen)
{
  if (menu_background)
    V_DrawBackground(flat, screen);
}

// ---------------------------------------------------------------------------
// 4. The message box and moving between pages
// ---------------------------------------------------------------------------

void M_StartMessage(const char *text, void (*routine)(int key), vboolean needsinput)
{
  // Saved before menuactive is overwritten below, so that a box raised during play can return to
  // closed menus.
  messageLastMenuActive = menuactive;
  messageToPrint = 1;
  messageString = text;
  messageRoutine = routine;
  messageNeedsInput = needsinput;
  menuactive = mnact_float;
}

// Takes the box down without calling its routine, and leaves the menus as they were before it.
void M_StopMessage(void)
{
  menuactive = messageLastMenuActive;
  messageToPrint = 0;
}

// Goes to a page with the cursor on the row it was last left at. It does not open the menus:
// menuactive must be set already for the page to show.
void M_SetupNextMenu(menu_t *menu)
{
  currentMenu = menu;
  itemOn = menu->lastOn;
  BorderNeedRefresh = vtrue;
}

// Leaves itemOn alone, unlike M_SetupNextMenu; the caller must see that it suits the new page.
void M_SetCurrentMenu(menu_t *menu)
{
  currentMenu = menu;
}

// Closes the menus but does not store the cursor row. Callers that want the page to remember it
// set lastOn first.
void M_ClearMenus(void)
{
  menuactive = mnact_inactive;
  print_warning_about_changes = 0;
  default_verify = vfalse;
  BorderNeedRefresh = vtrue;
}

void M_StartControlPanel(void)
{
  // Nothing is reset when the menus are already open, so M_QuickSave can call this in either
  // state.
  if (menuactive)
    return;
  // defaultskill counts from 1 and rows from 0: a default of 3 puts the cursor on row 2.
  NewDef.lastOn = (short)(defaultskill - 1);
  // The fourth episode shows where the data has it and the level allows it.
  EpiDef.numitems = 4;
  // Drawing and navigation both run over numitems, so a count of 3 hides the last row and keeps
  // the cursor off it. The count is worked out afresh at each opening.
  if (gamemode != commercial &&
      (compatibility_level < xovvorn_compatibility || W_SafeGetNumForName(EpisodeMenu[3].name) < 0))
    EpiDef.numitems = 3;
  default_verify = vfalse;
  menuactive = mnact_float;
  currentMenu = &MainDef;
  itemOn = currentMenu->lastOn;
  print_warning_about_changes = 0;
}

// ---------------------------------------------------------------------------
// 5. Input
// ---------------------------------------------------------------------------

// The event as a menu key: joystick and mouse buttons and directions become
// the menu keys (each with its repeat delay), a key press its code; -1 for
// everything else. Later tests win over earlier ones.
static int M_EventKey(const event_t *ev)
{
  int ch = -1;
  int now = ev->type == ev_joystick || ev->type == ev_mouse ? I_GetTime() : 0;
  // The wait must have passed strictly: a press at time 100 sets joywait to 105, and the next one
  // counts from 106.
  if (ev->type == ev_joystick && joywait < now) {
    if (ev->data3 < 0) {
      ch = key_menu_up;
      joywait = now + 5;
    } else if (ev->data3 > 0) {
      ch = key_menu_down;
      joywait = now + 5;
    }
    // Tested after the vertical axis, so a diagonal push moves sideways, with the shorter delay of
    // 2 for sliders.
    if (ev->data2 < 0) {
      ch = key_menu_left;
      joywait = now + 2;
    } else if (ev->data2 > 0) {
      ch = key_menu_right;
      joywait = now + 2;
    }
    if (ev->data1 & 1) {
      ch = key_menu_enter;
      joywait = now + 5;
    }
    if (ev->data1 & 2) {
      ch = key_menu_backspace;
      joywait = now + 5;
    }
    // The key-binding screen takes the other buttons from the event itself.
    if (set_keybnd_active && (ev->data1 & 12)) {
      // Zero, not -1: M_Responder drops the event at -1, while 0 lets it reach M_SetupResponder
      // together with the event.
      ch = 0;
      joywait = now + 5;
    }
  } else if (ev->type == ev_mouse && mousewait < now) {
    if (ev->data1 & 1) {
      ch = key_menu_enter;
      mousewait = now + 15;
    }
    if (ev->data1 & 2) {
      ch = key_menu_backspace;
      mousewait = now + 15;
    }
    // The mask takes the button bits 4, 8 and 16; the stick's mask above stops at 8.
    if (set_keybnd_active && (ev->data1 & 28)) {
      ch = 0;
      mousewait = now + 15;
    }
  } else if (ev->type == ev_keydown) {
    ch = ev->data1;
  }
  return ch;
}

static void M_DoSave(int slot);

// Every key is taken while a description is typed.
static void M_TypeDescription(int ch)
{
  char *text = savegamestrings[saveSlot];
  if (ch == key_menu_backspace) {
    // At the start of the text there is nothing to remove, but the key is still used up.
    if (saveCharIndex > 0)
      text[--saveCharIndex] = 0;
  } else if (ch == key_menu_escape) {
    // The copy from M_SaveSelect comes back, so the row shows what it showed before typing began.
    saveStringEnter = vfalse;
    memcpy(text, saveOldString, SAVESTRINGSIZE);
  } else if (ch == key_menu_enter) {
    // An empty description ends the typing without saving, and the page stays open.
    saveStringEnter = vfalse;
    if (text[0])
      M_DoSave(saveSlot);
  } else {
    ch = M_ToUpper(ch);
    // One byte is kept for the NUL. The width is tested before the character is added, so a text
    // exactly 175 wide still takes one more.
    if (ch >= 32 && ch <= 127 && saveCharIndex < SAVESTRINGSIZE - 1 && M_StringWidth(text) <= 175) {
      text[saveCharIndex++] = (char)ch;
      text[saveCharIndex] = 0;
    }
  }
}

// An answer closes the box and the menus: the routine sees the raw key,
// and acts on "y" only when it asked a question.
static vboolean M_AnswerMessage(int ch)
{
  // A question ignores every key but space, n, y and Escape and stays up. A notice goes away on
  // any key.
  if (messageNeedsInput && ch != ' ' && ch != 'n' && ch != 'y' && ch != key_menu_escape)
    return vfalse;
  menuactive = messageLastMenuActive;
  // Cleared before the routine runs, so that a box the routine opens itself is not taken down
  // again.
  messageToPrint = 0;
  if (messageRoutine)
    messageRoutine(ch);
  menuactive = mnact_inactive;
  S_StartSound(NULL, sfx_swtchx);
  return vtrue;
}

static vboolean M_NavigatePage(int ch)
{
  menuitem_t *items = currentMenu->menuitems;
  menuitem_t *item = &items[itemOn];

  // Moves at least once, wraps at the end and skips rows with status -1. On the options page, down
  // from row 4 passes the blank row 5 to row 6. A page needs at least one row that is not -1, or
  // the loop would not end.
  if (ch == key_menu_down) {
    do {
      itemOn = itemOn + 1 > currentMenu->numitems - 1 ? 0 : itemOn + 1;
      S_StartSound(NULL, sfx_pstop);
    } while (items[itemOn].status == -1);
    return vtrue;
  }
  // The mirror of the above: on the sound page, up from row 0 wraps to the blank row 3 and goes on
  // to row 2.
  if (ch == key_menu_up) {
    do {
      itemOn = itemOn == 0 ? currentMenu->numitems - 1 : itemOn - 1;
      S_StartSound(NULL, sfx_pstop);
    } while (items[itemOn].status == -1);
    return vtrue;
  }
  // Only rows with status 2 react; their routine gets 0 for left and 1 for right. On other rows
  // the key is used up without effect.
  if (ch == key_menu_left || ch == key_menu_right) {
    if (item->routine && item->status == 2) {
      S_StartSound(NULL, sfx_stnmov);
      item->routine(ch == key_menu_right);
    }
    return vtrue;
  }
  // Status decides the call: 0 does nothing, as for an empty load slot; 2 steps the value up like
  // the right key; otherwise the routine gets the row number as its choice.
  if (ch == key_menu_enter) {
    if (item->routine && item->status) {
      // Stored before the call, because the routine may change currentMenu.
      currentMenu->lastOn = itemOn;
      if (item->status == 2) {
        item->routine(1);
        S_StartSound(NULL, sfx_stnmov);
      } else {
        item->routine(itemOn);
        S_StartSound(NULL, sfx_pistol);
      }
    }
    return vtrue;
  }
  if (ch == key_menu_escape) {
    currentMenu->lastOn = itemOn;
    M_ClearMenus();
    S_StartSound(NULL, sfx_swtchx);
    return vtrue;
  }
  if (ch == key_menu_backspace) {
    // The row is stored even when the page has no parent; on the main page that is all this key
    // does.
    currentMenu->lastOn = itemOn;
    if (currentMenu->prevMenu) {
      // The extended help pages step back one page at a time.
      if (currentMenu == &ExtHelpDef && --extended_help_index > 0) {
        // stays on the page
      } else {
        // From picture 3 the test above steps to 2 and stays. From picture 1 it reaches 0, which
        // is no picture, so the index goes back to 1 as the page is left.
        if (currentMenu == &ExtHelpDef)
          extended_help_index = 1;
        currentMenu = currentMenu->prevMenu;
      }
      itemOn = currentMenu->lastOn;
      BorderNeedRefresh = vtrue;
      S_StartSound(NULL, sfx_swtchn);
    }
    return vtrue;
  }
  // A shortcut key: the next entry holding it, searching round to here.
  for (int i = 1; i <= currentMenu->numitems; i++) {
    // The search starts after the cursor and reaches the current row last, so rows sharing a key
    // take turns: on the episode page 't' goes from row 1 to row 3, and from row 3 round to row 1.
    // The row is only selected, not run.
    int k = (itemOn + i) % currentMenu->numitems;
    if (items[k].alphaKey && items[k].alphaKey == ch) {
      itemOn = (short)k;
      S_StartSound(NULL, sfx_pstop);
      return vtrue;
    }
  }
  return vfalse;
}

// Offers the event to one taker in a fixed order: typing a description, the message box, the key
// that opens the menus, a setup screen, then the page. True means the event was used here.
vboolean M_Responder(event_t *ev)
{
  // With the menus closed only a key can open them; buttons and sticks are
  // the game's, and leave the menus' repeat delays alone.
  if (!menuactive && !messageToPrint && !saveStringEnter && ev->type != ev_keydown)
    return vfalse;
  int ch = M_EventKey(ev);
  if (ch == -1)
    return vfalse;

  // Comes first because letters, Escape and Enter have their own meaning while typing, and must
  // not act as shortcuts or close the page.
  if (saveStringEnter) {
    M_TypeDescription(ch);
    return vtrue;
  }
  if (messageToPrint)
    return M_AnswerMessage(ch);
  // While the menus are closed, only the toggle key is taken; other keys are returned as unused.
  if (!menuactive) {
    if (ch == key_menu_toggle) {
      M_StartControlPanel();
      S_StartSound(NULL, sfx_swtchn);
      return vtrue;
    }
    return vfalse;
  }
  // Keys a setup screen leaves go to its one-entry classic page.
  if (setup_active && M_SetupResponder(ev, ch))
    return vtrue;
  return M_NavigatePage(ch);
}

// ---------------------------------------------------------------------------
// 6. Ticker and drawer
// ---------------------------------------------------------------------------

void M_Ticker(void)
{
  // The cursor picture changes every eighth call; M_Init starts the counter at 10, so the first
  // change comes a little later.
  if (--skullAnimCounter <= 0) {
    whichSkull ^= 1;
    skullAnimCounter = 8;
  }
}

static void M_DrawMessage(void)
{
  std::string text = messageString ? messageString : "";
  // The block is centred on row 100. The lines below move by the same font height that
  // M_StringHeight counted, so the two must agree.
  int y = 100 - M_StringHeight(text.c_str()) / 2;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    // Each line is cut out to be centred on its own; an empty line draws nothing but still moves y
    // down.
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    M_WriteText(160 - M_StringWidth(line.c_str()) / 2, y, line.c_str(), CR_RED);
    y += hu_font[0].height;
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
}

void M_Drawer(void)
{
  // Cleared at every draw; the page drawers that show a full-screen help picture set it again.
  inhelpscreens = vfalse;
  if (messageToPrint) {
    M_DrawMessage();
    return;
  }
  if (!menuactive)
    return;

  // Set before the page's routine, since M_DrawHelp raises it to mnact_full and must have the last
  // word.
  menuactive = mnact_float;
  if (currentMenu->routine)
    currentMenu->routine();

  // One missing picture switches the whole page to its texts.
  const int x = currentMenu->x, y = currentMenu->y;
  const menuitem_t *items = currentMenu->menuitems;
  // Rows without a picture name, such as blanks and save slots, do not count as missing.
  int missing = 0;
  for (int i = 0; i < currentMenu->numitems; i++)
    if (items[i].name[0] && W_CheckNumForName(items[i].name, ns_global) < 0)
      missing++;
  for (int i = 0; i < currentMenu->numitems; i++) {
    if (missing) {
      // Centres the text in its 16-pixel row: with a height of 8 it starts 4 pixels below the
      // row's top. A row without a text is left out.
      if (items[i].alttext)
        M_WriteText(x, y + 16 * i - M_StringHeight(items[i].alttext) / 2 + 8, items[i].alttext, CR_RED);
    } else if (items[i].name[0]) {
      V_DrawNumPatch(x, y + 16 * i, 0, W_CheckNumForName(items[i].name, ns_global), CR_RED, VPT_STRETCH);
    }
  }
  // The cursor stands 32 pixels left of the row and 5 above it: on a page at y 64, row 2 gives 64
  // + 32 - 5 = 91.
  M_DrawPatch(x - 32, y + 16 * itemOn - 5, skullName[whichSkull]);
}

// ---------------------------------------------------------------------------
// 7. The pages
// ---------------------------------------------------------------------------

static void M_NewGame(int choice);
// The page tables hold pointers to these routines and drawers, so they are declared ahead of their
// definitions.
static void M_Options(int choice);
static void M_ReadThis(int choice);
static void M_ReadThis2(int choice);
static void M_FinishReadThis(int choice);
static void M_FinishHelp(int choice);
static void M_ExtHelp(int choice);
static void M_ExtHelpNextScreen(int choice);
static void M_Episode(int choice);
static void M_ChooseSkill(int choice);
static void M_LoadSelect(int choice);
static void M_SaveSelect(int choice);
static void M_Setup(int choice);
static void M_ChangeSensitivity(int choice);
static void M_Sound(int choice);
static void M_SfxVol(int choice);
static void M_MusicVol(int choice);
static void M_MouseHoriz(int choice);
static void M_MouseVert(int choice);

static void M_DrawMainMenu(void);
static void M_DrawEpisode(void);
static void M_DrawNewGame(void);
static void M_DrawLoad(void);
static void M_DrawSave(void);
static void M_DrawOptions(void);
static void M_DrawSound(void);
static void M_DrawMouse(void);
static void M_DrawSetup(void);
static void M_DrawReadThis1(void);
static void M_DrawReadThis2(void);
static void M_DrawHelp(void);
static void M_DrawExtHelp(void);

// A spacer row: status -1 makes the cursor skip it and the empty name keeps it undrawn. Sliders
// are drawn in the room it leaves.
#define BLANK {-1, "", NULL, 0, NULL}

// The pages as the data files of each game mode begin; start-up adapts
// copies of them.
static const menuitem_t MainMenuInit[] = {
  {1, "M_NGAME", M_NewGame, 'n', NULL},   {1, "M_OPTION", M_Options, 'o', NULL},
  {1, "M_LOADG", M_LoadGame, 'l', NULL},  {1, "M_SAVEG", M_SaveGame, 's', NULL},
  {1, "M_RDTHIS", M_ReadThis, 'r', NULL}, {1, "M_QUITG", M_QuitVORN, 'q', NULL},
};
// Rows of MainMenuInit used by M_AdaptPagesToGameMode; they must follow any change in that table's
// order.
enum { main_readthis = 4, main_quit = 5 };

// The row number reaches M_Episode as its choice, so the order of the rows is the order of the
// episodes.
static const menuitem_t EpisodeMenuInit[] = {
  {1, "M_EPI1", M_Episode, 'k', NULL},
  {1, "M_EPI2", M_Episode, 't', NULL},
  {1, "M_EPI3", M_Episode, 'i', NULL},
  {1, "M_EPI4", M_Episode, 't', NULL},
};

// M_ChooseSkill casts the row number to skill_t, so the rows must keep the order of that type.
static const menuitem_t NewGameMenuInit[] = {
  {1, "M_JKILL", M_ChooseSkill, 'i', NULL}, {1, "M_ROUGH", M_ChooseSkill, 'h', NULL},
  {1, "M_HURT", M_ChooseSkill, 'h', NULL},  {1, "M_ULTRA", M_ChooseSkill, 'u', NULL},
  {1, "M_NMARE", M_ChooseSkill, 'n', NULL},
};

// The names are empty because M_DrawSlots draws the rows. M_ReadSaveStrings then sets each status
// to 1 or 0, by whether the slot's file can be read.
static const menuitem_t LoadMenuInit[] = {
  {1, "", M_LoadSelect, '1', NULL}, {1, "", M_LoadSelect, '2', NULL}, {1, "", M_LoadSelect, '3', NULL},
  {1, "", M_LoadSelect, '4', NULL}, {1, "", M_LoadSelect, '5', NULL}, {1, "", M_LoadSelect, '6', NULL},
  {1, "", M_LoadSelect, '7', NULL}, {1, "", M_LoadSelect, '8', NULL},
};

// These rows keep status 1 even for unused slots, since an empty slot can be saved to. The count
// of 8 is also fixed in M_ReadSaveStrings and M_DrawSlots.
static const menuitem_t SaveMenuInit[] = {
  {1, "", M_SaveSelect, '1', NULL}, {1, "", M_SaveSelect, '2', NULL}, {1, "", M_SaveSelect, '3', NULL},
  {1, "", M_SaveSelect, '4', NULL}, {1, "", M_SaveSelect, '5', NULL}, {1, "", M_SaveSelect, '6', NULL},
  {1, "", M_SaveSelect, '7', NULL}, {1, "", M_SaveSelect, '8', NULL},
};

// M_DrawOptions places its extras by row: the message state at y + 48 is row 3, and the size
// slider at y + 80 is the blank row 5. Moving rows here means moving those too.
static const menuitem_t OptionsMenuInit[] = {
  {1, "M_GENERL", M_General, 'g', "GENERAL"},
  {1, "M_SETUP", M_Setup, 's', "SETUP"},
  {1, "M_ENDGAM", M_EndGame, 'e', "END GAME"},
  {1, "M_MESSG", M_ChangeMessages, 'm', "MESSAGES:"},
  {2, "M_SCRNSZ", M_SizeDisplay, 's', "SCREEN SIZE"},
  BLANK,
  {1, "M_MSENS", M_ChangeSensitivity, 'm', "MOUSE SENSITIVITY"},
  {1, "M_SVOL", M_Sound, 's', "SOUND VOLUME"},
};

// The blank rows 1 and 3 take the sliders that M_DrawSound puts at y + 16 and y + 48.
static const menuitem_t SoundMenuInit[] = {
  {2, "M_SFXVOL", M_SfxVol, 's', NULL},
  BLANK,
  {2, "M_MUSVOL", M_MusicVol, 'm', NULL},
  BLANK,
};

// M_DrawMouse puts its four sliders into the blank rows 1, 3, 5 and 7.
static const menuitem_t MouseMenuInit[] = {
  {2, "M_HORSEN", M_MouseHoriz, 'h', "HORIZONTAL"},
  BLANK,
  {2, "M_VERSEN", M_MouseVert, 'v', "VERTICAL"},
  BLANK,
  {2, "M_LOKSEN", M_MouseMLook, 'l', "MOUSE LOOK"},
  BLANK,
  {2, "M_ACCEL", M_MouseAccel, 'a', "ACCELERATION"},
  BLANK,
};

static const menuitem_t SetupMenuInit[] = {
  {1, "M_COMPAT", M_Compat, 'p', "VORN COMPATIBILITY"},
  {1, "M_KEYBND", M_KeyBindings, 'k', "KEY BINDINGS"},
  {1, "M_WEAP", M_Weapons, 'w', "WEAPONS"},
  {1, "M_STAT", M_StatusBar, 's', "STATUS BAR / HUD"},
  {1, "M_AUTO", M_Automap, 'a', "AUTOMAP"},
  {1, "M_ENEM", M_Enemy, 'e', "ENEMIES"},
  {1, "M_MESS", M_Messages, 'm', "MESSAGES"},
  {1, "M_CHAT", M_ChatStrings, 'c', "CHAT STRINGS"},
};

// The help pages have one invisible row, so Enter always runs the routine that turns the page.
// Shortcut 0 means none.
static const menuitem_t ReadMenu1Init[] = {{1, "", M_ReadThis2, 0, NULL}};
static const menuitem_t ReadMenu2Init[] = {{1, "", M_FinishReadThis, 0, NULL}};
static const menuitem_t HelpMenuInit[] = {{1, "", M_FinishHelp, 0, NULL}};
static const menuitem_t ExtHelpMenuInit[] = {{1, "", M_ExtHelpNextScreen, 0, NULL}};

#define COUNT(a) (short)(sizeof(a) / sizeof((a)[0]))

menuitem_t MainMenu[COUNT(MainMenuInit)], EpisodeMenu[COUNT(EpisodeMenuInit)], LoadMenu[COUNT(LoadMenuInit)];
static menuitem_t NewGameMenu[COUNT(NewGameMenuInit)], SaveMenu[COUNT(SaveMenuInit)];
static menuitem_t OptionsMenu[COUNT(OptionsMenuInit)], SoundMenu[COUNT(SoundMenuInit)];
static menuitem_t MouseMenu[COUNT(MouseMenuInit)], SetupMenu[COUNT(SetupMenuInit)];
static menuitem_t ReadMenu1[1], ReadMenu2[1], HelpMenu[1], ExtHelpMenu[1];

menu_t MainDef, EpiDef, NewDef, LoadDef, SaveDef, OptionsDef, SoundDef, MouseDef, SetupDef;
menu_t ReadDef1, ReadDef2, HelpDef, ExtHelpDef;

// Puts every page back as it begins (start-up may run more than once in a
// process: the tests start the menus for each data file).
static void M_ResetPages(void)
{
  struct {
    menu_t *def;
    menuitem_t *items;
    const menuitem_t *init;
    short count;
    // Where backspace leads. The main page has no parent, and HelpDef names itself, so backspace
    // stays there.
    menu_t *prev;
    void (*drawer)(void);
    // The help pages use x 330, so that the cursor, drawn 32 pixels to the left, lands at 298 near
    // the right edge.
    short x, y, lastOn;
  } pages[] = {
    {&MainDef, MainMenu, MainMenuInit, COUNT(MainMenuInit), NULL, M_DrawMainMenu, 97, 64, 0},
    {&EpiDef, EpisodeMenu, EpisodeMenuInit, COUNT(EpisodeMenuInit), &MainDef, M_DrawEpisode, 48, 63, 0},
    {&NewDef, NewGameMenu, NewGameMenuInit, COUNT(NewGameMenuInit), &EpiDef, M_DrawNewGame, 48, 63, 2},
    {&LoadDef, LoadMenu, LoadMenuInit, COUNT(LoadMenuInit), &MainDef, M_DrawLoad, 80, 34, 0},
    {&SaveDef, SaveMenu, SaveMenuInit, COUNT(SaveMenuInit), &MainDef, M_DrawSave, 80, 34, 0},
    {&OptionsDef, OptionsMenu, OptionsMenuInit, COUNT(OptionsMenuInit), &MainDef, M_DrawOptions, 60, 37, 0},
    {&SoundDef, SoundMenu, SoundMenuInit, COUNT(SoundMenuInit), &OptionsDef, M_DrawSound, 80, 64, 0},
    {&MouseDef, MouseMenu, MouseMenuInit, COUNT(MouseMenuInit), &OptionsDef, M_DrawMouse, 60, 37, 0},
    {&SetupDef, SetupMenu, SetupMenuInit, COUNT(SetupMenuInit), &OptionsDef, M_DrawSetup, 59, 37, 0},
    {&ReadDef1, ReadMenu1, ReadMenu1Init, 1, &MainDef, M_DrawReadThis1, 330, 175, 0},
    {&ReadDef2, ReadMenu2, ReadMenu2Init, 1, &ReadDef1, M_DrawReadThis2, 330, 175, 0},
    {&HelpDef, HelpMenu, HelpMenuInit, 1, &HelpDef, M_DrawHelp, 330, 175, 0},
    {&ExtHelpDef, ExtHelpMenu, ExtHelpMenuInit, 1, &ReadDef1, M_DrawExtHelp, 330, 181, 0},
  };
  for (const auto &p : pages) {
    // The rows are copied whole, which also undoes the changes of routine and status made since
    // the last start.
    memcpy(p.items, p.init, sizeof(menuitem_t) * (size_t)p.count);
    *p.def = menu_t{p.count, p.prev, p.items, p.drawer, p.x, p.y, p.lastOn};
  }
}

// ---------------------------------------------------------------------------
// 8. Page routines: new game, episode, skill
// ---------------------------------------------------------------------------

static void M_RestartLevelResponse(int key)
{
  if (key != 'y')
    return;
  // Through the exit handlers, so that the demo being recorded is finished.
  if (demorecording)
    I_SafeExit(0);
  // M_ClearMenus does not store the row, so it is kept here first.
  currentMenu->lastOn = itemOn;
  M_ClearMenus();
  G_RestartLevel();
}

static void M_NewGame(int)
{
  // In a net game a player cannot start a new one from here. Newer compatibility levels ask
  // whether to restart the level; the older ones only show a notice.
  if (netgame && !demoplayback) {
    if (compatibility_level > zell_202_compatibility)
      M_StartMessage(s_RESTARTLEVEL, M_RestartLevelResponse, vtrue);
    else
      M_StartMessage(s_NEWGAME, NULL, vfalse);
    return;
  }
  if (demorecording) {
    M_StartMessage("you can't start a new game\nwhile recording a demo!\n\npress a key.", NULL, vfalse);
    return;
  }
  // These games skip the episode page, so epi keeps the value it had.
  if (gamemode == commercial || gamemission == quop)
    M_SetupNextMenu(&NewDef);
  else
    M_SetupNextMenu(&EpiDef);
}

static void M_Episode(int choice)
{
  if (gamemode == shareware && choice) {
    M_StartMessage(s_SWSTRING, NULL, vfalse);
    M_SetupNextMenu(&ReadDef1);
    return;
  }
  // Only row 3 is above 2; it is turned into the first episode instead of being refused.
  if (gamemode == registered && choice > 2) {
    lprintf(LO_WARN, "M_Episode: 4th episode requires SovrelleVORN\n");
    choice = 0;
  }
  epi = choice;
  M_SetupNextMenu(&NewDef);
}

static void M_VerifyNightmare(int key)
{
  if (key != 'y')
    return;
  // The episode chosen earlier is still in epi while the question is up; the game starts on its
  // map 1.
  G_DeferedInitNew(sk_nightmare, epi + 1, 1);
  M_ClearMenus();
}

static void M_ChooseSkill(int choice)
{
  // The hardest skill is asked about first; the others start at once.
  if (choice == sk_nightmare) {
    M_StartMessage(s_NIGHTMARE, M_VerifyNightmare, vtrue);
    return;
  }
  G_DeferedInitNew((skill_t)choice, epi + 1, 1);
  M_ClearMenus();
}

// ---------------------------------------------------------------------------
// 9. Page routines: save, load, quick save and quick load
// ---------------------------------------------------------------------------

void M_ReadSaveStrings(void)
{
  for (int i = 0; i < 8; i++) {
    memset(savegamestrings[i], 0, SAVESTRINGSIZE);
    // The first call, without a buffer, only measures the name; the second writes it into a buffer
    // with one more byte for the NUL.
    int len = G_SaveGameName(NULL, 0, i, demoplayback);
    std::vector<char> name((size_t)len + 1);
    G_SaveGameName(name.data(), name.size(), i, demoplayback);

    pbuf_t file;
    M_PBufInit(&file);
    const char *why;
    if (G_ReadSaveFile(&file, name.data(), &why)) {
      // A first item that is not a binary leaves the description empty; the
      // slot can still be chosen. A long one is cut to what a slot holds.
      buf_t description;
      M_BufferInit(&description);
      M_PBufSeek(&file, 0);
      if (M_PBufReadBytes(&file, &description)) {
        size_t n = M_BufferGetSize(&description);
        // Cut to leave the last byte of the row for the NUL.
        if (n > SAVESTRINGSIZE - 1)
          n = SAVESTRINGSIZE - 1;
        memcpy(savegamestrings[i], M_BufferGetData(&description), n);
        savegamestrings[i][n] = 0;
      }
      M_BufferFree(&description);
      LoadMenu[i].status = 1;
    } else {
      snprintf(savegamestrings[i], SAVESTRINGSIZE, "%s", s_EMPTYSTRING);
      // M_NavigatePage ignores Enter on a row with status 0, so an empty slot cannot be picked for
      // loading.
      LoadMenu[i].status = 0;
    }
    M_PBufFree(&file);
  }
}

static vboolean M_CannotSave(void)
{
  // A user's game can be saved. Without one, saving is possible only while a demo plays outside a
  // net game.
  return !usergame && (!demoplayback || netgame);
}

void M_SaveGame(int)
{
  if (M_CannotSave()) {
    M_StartMessage(s_SAVEDEAD, NULL, vfalse);
    return;
  }
  // Outside a level the request is dropped without a message.
  if (gamestate != GS_LEVEL)
    return;
  M_SetupNextMenu(&SaveDef);
  M_ReadSaveStrings();
}

static void M_SaveSelect(int slot)
{
  saveStringEnter = vtrue;
  saveSlot = slot;
  // Copied before the empty-slot text is cleared below, so Escape brings that text back as well.
  memcpy(saveOldString, savegamestrings[slot], SAVESTRINGSIZE);
  if (!strcmp(savegamestrings[slot], s_EMPTYSTRING))
    savegamestrings[slot][0] = 0;
  // Typing continues at the end of the old description instead of replacing it.
  saveCharIndex = (int)strlen(savegamestrings[slot]);
}

static void M_DoSave(int slot)
{
  G_SaveGame(slot, savegamestrings[slot]);
  M_ClearMenus();
  // Finishes a quick save that had no slot yet: if row 3 was picked on the save page, slot 3 is
  // used from now on.
  if (quickSaveSlot == -2)
    quickSaveSlot = slot;
}

void M_LoadGame(int)
{
  // Recording blocks loading only up to this compatibility level; M_QuickLoad refuses during any
  // recording.
  if (demorecording && compatibility_level <= turvel_1_compatibility) {
    M_StartMessage("you can't load a game\nwhile recording an old demo!\n\npress a key.", NULL, vfalse);
    return;
  }
  M_SetupNextMenu(&LoadDef);
  M_ReadSaveStrings();
}

static void M_LoadSelect(int slot)
{
  G_LoadGame(slot, vfalse);
  M_ClearMenus();
}

// A patched question must keep exactly one "%s" and no other conversion;
// anything else would read arguments that are not there.
static vboolean M_PromptIsSafe(const char *text)
{
  int conversions = 0;
  for (const char *p = strchr(text, '%'); p; p = strchr(p + 1, '%')) {
    // Even "%%" is refused, and so is a lone percent sign at the end, where p[1] is the NUL. "Save
    // over '%s'?" passes; "100%% sure, %s?" does not.
    if (p[1] != 's')
      return vfalse;
    conversions++;
  }
  return conversions == 1;
}

// Takes the address of the text variable, because the replacement table is searched by that
// address and not by the text. Without an entry the current text comes back.
static const char *M_BuiltinText(const char **text)
{
  for (int i = 0; i < deh_numstrlookup; i++)
    if (deh_strlookup[i].ppstr == text && deh_strlookup[i].orig)
      return deh_strlookup[i].orig;
  return *text;
}

// Builds the question in tempstring. A replaced format that fails the test gives way to the
// built-in one, and that in turn to a minimal "'%s'?", so the description is the only argument
// ever read.
static void M_FormatPrompt(const char **prompt, const char *name, const char *description)
{
  const char *format = *prompt;
  if (!M_PromptIsSafe(format)) {
    lprintf(LO_WARN, "%s: the replaced question must hold one %%s and no other conversion\n", name);
    format = M_BuiltinText(prompt);
    if (!M_PromptIsSafe(format))
      format = "'%s'?";
  }
  vorn_snprintf(tempstring, sizeof(tempstring), format, description);
}

static void M_QuickSaveResponse(int key)
{
  if (key != 'y')
    return;
  M_DoSave(quickSaveSlot);
  S_StartSound(NULL, sfx_swtchx);
}

void M_QuickSave(void)
{
  if (M_CannotSave()) {
    S_StartSound(NULL, sfx_oof);
    return;
  }
  if (gamestate != GS_LEVEL)
    return;
  if (quickSaveSlot < 0) {
    // Must come before M_SetupNextMenu: opening the menus selects the main page, which would
    // replace the save page.
    M_StartControlPanel();
    M_ReadSaveStrings();
    M_SetupNextMenu(&SaveDef);
    // If the player leaves the page without saving, this stays negative, so the next quick save
    // opens the page again.
    quickSaveSlot = -2;
    return;
  }
  M_FormatPrompt(&s_QSPROMPT, "M_QuickSave", savegamestrings[quickSaveSlot]);
  M_StartMessage(tempstring, M_QuickSaveResponse, vtrue);
}

static void M_QuickLoadResponse(int key)
{
  if (key != 'y')
    return;
  M_LoadSelect(quickSaveSlot);
  S_StartSound(NULL, sfx_swtchx);
}

void M_QuickLoad(void)
{
  if (demorecording) {
    M_StartMessage("you can't quickload\nwhile recording a demo!\n\npress a key.", NULL, vfalse);
    return;
  }
  // Covers both -1 and the pending -2: no slot has been fixed, so there is nothing to load.
  if (quickSaveSlot < 0) {
    M_StartMessage(s_QSAVESPOT, NULL, vfalse);
    return;
  }
  M_FormatPrompt(&s_QLPROMPT, "M_QuickLoad", savegamestrings[quickSaveSlot]);
  M_StartMessage(tempstring, M_QuickLoadResponse, vtrue);
}

static void M_VerifyForcedLoadGame(int key)
{
  if (key == 'y')
    G_ForcedLoadGame();
  // Runs for any accepted answer. M_AnswerMessage has already taken the box down, so its text is
  // no longer drawn when the copy is freed.
  Z_Free(forced_loadgame_message);
  forced_loadgame_message = NULL;
  M_ClearMenus();
}

void M_ForcedLoadGame(const char *text)
{
  // A question still waiting when another arrives would otherwise leak its copy.
  if (forced_loadgame_message)
    Z_Free(forced_loadgame_message);
  // Copied because the box keeps only a pointer, so the caller's text may go away after this call.
  forced_loadgame_message = Z_Strdup(text, PU_STATIC, NULL);
  M_StartMessage(forced_loadgame_message, M_VerifyForcedLoadGame, vtrue);
}

// ---------------------------------------------------------------------------
// 10. Page routines: options, sound, mouse, help, end game, quit
// ---------------------------------------------------------------------------

static void M_Options(int) { M_SetupNextMenu(&OptionsDef); }
static void M_Sound(int) { M_SetupNextMenu(&SoundDef); }
static void M_ChangeSensitivity(int) { M_SetupNextMenu(&MouseDef); }
static void M_Setup(int) { M_SetupNextMenu(&SetupDef); }
static void M_ReadThis(int) { M_SetupNextMenu(&ReadDef1); }
static void M_ReadThis2(int) { M_SetupNextMenu(&ReadDef2); }
static void M_FinishReadThis(int) { M_SetupNextMenu(&MainDef); }
static void M_FinishHelp(int) { M_SetupNextMenu(&MainDef); }

static void M_ExtHelp(int)
{
  extended_help_index = 1;
  M_SetupNextMenu(&ExtHelpDef);
}

static void M_ExtHelpNextScreen(int)
{
  // Going past the last picture returns to the main page: with three pictures, the step from 3
  // makes 4, and the index is put back to 1.
  if (++extended_help_index > extended_help_count) {
    extended_help_index = 1;
    M_SetupNextMenu(&MainDef);
  }
}

void M_ChangeMessages(int)
{
  showMessages = !showMessages;
  P_Write(consoleplayer, showMessages ? s_MSGON : s_MSGOFF);
}

// At the largest size, growing shows or hides the heads-up display instead.
void M_SizeDisplay(int choice)
{
  // Choice 0 shrinks and 1 grows the view. Both size counters move together, and shrinking also
  // hides the heads-up display.
  if (choice == 0) {
    if (screenSize > 0) {
      screenblocks--;
      screenSize--;
      hud_displayed = 0;
    }
  } else if (choice == 1) {
    if (screenSize < 8) {
      screenblocks++;
      screenSize++;
    } else {
      hud_displayed = !hud_displayed;
    }
  }
  R_SetViewSize(screenblocks);
}

static void M_SfxVol(int choice)
{
  // The volume stays within 0 to 15, which are the 16 positions of the slider in M_DrawSound.
  if (choice == 0 && snd_SfxVolume > 0)
    snd_SfxVolume--;
  else if (choice == 1 && snd_SfxVolume < 15)
    snd_SfxVolume++;
  S_SetSfxVolume(snd_SfxVolume);
}

static void M_MusicVol(int choice)
{
  if (choice == 0 && snd_MusicVolume > 0)
    snd_MusicVolume--;
  else if (choice == 1 && snd_MusicVolume < 15)
    snd_MusicVolume++;
  S_SetMusicVolume(snd_MusicVolume);
}

// Steps a setting by one within 0 to 99, the range of the 100-piece slider. At the limits, or for
// another choice, the value stays.
void M_Mouse(int choice, int *value)
{
  if (choice == 0 && *value > 0)
    (*value)--;
  else if (choice == 1 && *value < 99)
    (*value)++;
}

static void M_MouseHoriz(int choice) { M_Mouse(choice, &mouseSensitivity_horiz); }
static void M_MouseVert(int choice) { M_Mouse(choice, &mouseSensitivity_vert); }

static void M_EndGameResponse(int key)
{
  if (key != 'y')
    return;
  // The demo is wound up before the title starts, both when recording and when a single demo is
  // being played.
  if (demorecording || (demoplayback && singledemo))
    G_CheckDemoStatus();
  currentMenu->lastOn = itemOn;
  M_ClearMenus();
  D_StartTitle();
}

void M_EndGame(int)
{
  if (netgame) {
    M_StartMessage(s_NETEND, NULL, vfalse);
    return;
  }
  M_StartMessage(s_ENDGAME, M_EndGameResponse, vtrue);
}

// Eight entries each, because M_QuitResponse picks one with a 3-bit index.
static const int quitsounds[8] = {sfx_pldeth, sfx_dmpain, sfx_popain, sfx_slop,
                                  sfx_telept, sfx_posit1, sfx_posit3, sfx_sgtatk};
static const int quitsounds2[8] = {sfx_vilact, sfx_getpow, sfx_boscub, sfx_slop,
                                   sfx_skeswg, sfx_kntdth, sfx_bspact, sfx_sgtatk};

static void M_QuitResponse(int key)
{
  if (key != 'y')
    return;
  if (!netgame && showenvorn && !nosfxparm && snd_card) {
    // The pick changes every four tics: at gametic 45, 45 >> 2 is 11, and 11 & 7 is 3, which is
    // sfx_slop in both tables.
    int i = (gametic >> 2) & 7;
    S_StartSound(NULL, gamemode == commercial ? quitsounds2[i] : quitsounds[i]);
    // Let the sound finish, but never wait more than three seconds.
    for (int n = 0; n < 30; n++) {
      // Sleeps before the first check, so quitting with a sound takes at least a tenth of a
      // second.
      I_Sleep(100);
      if (!I_AnySoundStillPlaying())
        break;
    }
  }
  I_SafeExit(0);
}

void M_QuitVORN(int)
{
  // The remainder plus one gives 1 to NUM_QUITMESSAGES - 1, so entry 0 is not used here.
  const char *message = endmsg[gametic % (NUM_QUITMESSAGES - 1) + 1];
  // Other languages take their one translated text, placed after the key prompt; English shows the
  // varying message first.
  if (language != english)
    snprintf(endstring, sizeof(endstring), "%s\n\n%s", s_DOSY, s_QUITMSG);
  else
    snprintf(endstring, sizeof(endstring), "%s\n\n%s", message, s_DOSY);
  M_StartMessage(endstring, M_QuitResponse, vtrue);
}

// ---------------------------------------------------------------------------
// 11. Page drawers
// ---------------------------------------------------------------------------

// Main data files may carry their title picture under another name: the
// game's title in text then stands in for it.
static void M_DrawMainMenu(void)
{
  M_DrawTitle(94, 2, "M_VORN", CR_RED, *vornverstr ? vornverstr : "VORN", CR_GOLD);
}

static void M_DrawEpisode(void) { M_DrawPatch(54, 38, "M_EPISOD"); }

static void M_DrawNewGame(void)
{
  M_DrawPatch(96, 14, "M_NEWG");
  M_DrawPatch(54, 38, "M_SKILL");
}

static void M_DrawSaveLoadBorder(int x, int y)
{
  M_DrawPatch(x - 8, y + 7, "M_LSLEFT");
  const int centre = W_GetNumForName("M_LSCNTR");
  // 24 pieces of 8 pixels fill 192, which is where the right end is drawn.
  for (int i = 0; i < 24; i++)
    V_DrawNumPatch(x + 8 * i, y + 7, 0, centre, CR_RED, VPT_STRETCH);
  M_DrawPatch(x + 192, y + 7, "M_LSRGHT");
}

static void M_DrawSlots(const menu_t *page)
{
  for (int i = 0; i < 8; i++) {
    M_DrawSaveLoadBorder(page->x, page->y + 16 * i);
    M_WriteText(page->x, page->y + 16 * i, savegamestrings[i], CR_RED);
  }
}

static void M_DrawLoad(void)
{
  M_DrawPatch(72, 8, "M_LOADG");
  M_DrawSlots(&LoadDef);
}

static void M_DrawSave(void)
{
  M_DrawPatch(72, 8, "M_SAVEG");
  M_DrawSlots(&SaveDef);
  // The typing cursor: an underscore just after the measured text of the slot being edited.
  if (saveStringEnter)
    M_WriteText(SaveDef.x + M_StringWidth(savegamestrings[saveSlot]), SaveDef.y + 16 * saveSlot, "_",
                CR_RED);
}

static void M_DrawOptions(void)
{
  M_DrawPatch(108, 15, "M_OPTTTL");
  const int x = OptionsDef.x, y = OptionsDef.y;
  // Picks picture or text for the state, to match how M_Drawer shows the row itself. The text uses
  // the same centring: row 3 is y + 48, plus 8, less half the height.
  if (W_CheckNumForName("M_GENERL", ns_global) >= 0 && W_CheckNumForName("M_SETUP", ns_global) >= 0)
    M_DrawPatch(x + 120, y + 48, showMessages ? "M_MSGON" : "M_MSGOFF");
  else
    M_WriteText(x + M_StringWidth("MESSAGES: "), y + 56 - M_StringHeight("ONOFF") / 2,
                showMessages ? "ON" : "OFF", CR_RED);
  // Nine pieces for the nine values 0 to 8 of screenSize.
  M_DrawThermo(x, y + 80, 9, screenSize);
}

static void M_DrawSound(void)
{
  M_DrawPatch(60, 38, "M_SVOL");
  M_DrawThermo(SoundDef.x, SoundDef.y + 16, 16, snd_SfxVolume);
  M_DrawThermo(SoundDef.x, SoundDef.y + 48, 16, snd_MusicVolume);
}

static void M_DrawMouse(void)
{
  M_DrawPatch(60, 15, "M_MSENS");
  const int values[4] = {mouseSensitivity_horiz, mouseSensitivity_vert, mouseSensitivity_mlook,
                         mouse_acceleration};
  // Values above 99 are cut for drawing only, so that the knob stays on the slider; the setting
  // itself is not changed.
  for (int i = 0; i < 4; i++)
    M_DrawThermo(MouseDef.x, MouseDef.y + 16 + 32 * i, 100, values[i] > 99 ? 99 : values[i]);
}

static void M_DrawSetup(void) { M_DrawTitle(124, 15, "M_SETUP", CR_RED, "SETUP", CR_GOLD); }

static void M_DrawFullPicture(const char *name)
{
  M_DrawPatch(0, 0, name);
  V_FillBorder(-1, 0);
}

static void M_DrawReadThis1(void)
{
  inhelpscreens = vtrue;
  // The two read-this pages swap roles: shareware shows its help picture first and the credits
  // second, other modes start with the credits.
  if (gamemode == shareware)
    M_DrawFullPicture("HELP2");
  else
    M_DrawCredits();
}

static void M_DrawReadThis2(void)
{
  inhelpscreens = vtrue;
  if (gamemode == shareware)
    M_DrawCredits();
  else
    M_DrawFullPicture("CREDIT");
}

static void M_DrawHelp(void)
{
  // Replaces the mnact_float that M_Drawer set just before calling this.
  menuactive = mnact_full;
  M_DrawBackground("FLOOR4_6", 0);
  M_DrawScreenItems(helpstrings);
}

static void M_DrawExtHelp(void)
{
  char name[16];
  inhelpscreens = vtrue;
  // The same pattern as in M_CountExtendedHelp, so index 3 draws "HELP03". The index must stay
  // within the counted pictures, since the lookup here has no fallback.
  snprintf(name, sizeof(name), "HELP%02d", extended_help_index);
  M_DrawPatch(0, 0, name);
}

void M_DrawCredits(void)
{
  inhelpscreens = vtrue;
  V_DrawBackground(gamemode == shareware ? "CEIL5_1" : "MFLR8_4", 0);
  M_DrawTitle(81, 9, "TURVEL", CR_GOLD, "Ostrel v0", CR_GOLD);
  M_DrawScreenItems(cred_settings);
}

// ---------------------------------------------------------------------------
// 12. Start-up
// ---------------------------------------------------------------------------

static void M_AdaptPagesToGameMode(void)
{
  switch (gamemode) {
  case commercial:
    // No read-this page: quitting takes its place, and the page moves down.
    MainMenu[main_readthis] = MainMenu[main_quit];
    // Six rows become five: quitting has been copied over row 4, and the count hides the original
    // in row 5.
    MainDef.numitems--;
    MainDef.y += 8;
    // This mode has no episode page to go back to from the skill page.
    NewDef.prevMenu = &MainDef;
    ReadDef1.routine = M_DrawReadThis1;
    ReadDef1.x = 330;
    ReadDef1.y = 165;
    // There is only one read-this page here, so Enter on it finishes instead of turning to the
    // second.
    ReadMenu1[0].routine = M_FinishReadThis;
    break;
  case registered:
    ReadDef2.y = 15;
    // Four episodes become three; M_StartControlPanel sets the count again whenever the menus
    // open.
    EpiDef.numitems--;
    break;
  case shareware:
    EpiDef.numitems--;
    break;
  default:
    break;
  }
}

// "HELP01" up to "HELP99", to the first missing one.
static void M_CountExtendedHelp(void)
{
  extended_help_count = 0;
  for (int i = 1; i <= 99; i++) {
    char name[16];
    snprintf(name, sizeof(name), "HELP%02d", i);
    if (W_CheckNumForName(name, ns_global) < 0)
      break;
    // Counts without gaps: with HELP01, HELP02 and HELP04 present the result is 2.
    extended_help_count = i;
  }
  if (extended_help_count) {
    // Hooks the extra pictures behind the last read-this page: Enter there leads to them, and
    // backspace from the first returns to it.
    menu_t *last = gamemode == commercial ? &ReadDef1 : &ReadDef2;
    last->menuitems[0].routine = M_ExtHelp;
    ExtHelpDef.prevMenu = last;
  }
}

// The stretch setting is the user's, not yet any screen's.
static void M_ApplyStretchSetting(void)
{
  render_stretch_hud = render_stretch_hud_default;
}

// They run before the renderer is set up: each copes with that.
void (*const M_StartupAppliers[])(void) = {
  M_ChangeSpeed,
  M_ChangeMaxViewPitch,
  M_ChangeMouseLook,
  M_ChangeMouseInvert,
  M_ChangeFOV,
  M_ChangeSpriteClip,
  M_ChangeAllowZellColormaps,
  M_ChangeInterlacedScanning,
  M_ChangeDemoSmoothTurns,
  M_ChangeDemoExtendedFormat,
  M_ChangeMapMultisamling,
  M_ApplyStretchSetting,
  M_ChangeMIDIPlayer,
  NULL,
};

void M_Init(void)
{
  M_InitDefaults();
  // Must come before the pages are adapted: that step lowers row counts and shifts positions from
  // their current values, so a second start would apply it twice.
  M_ResetPages();
  currentMenu = &MainDef;
  menuactive = mnact_inactive;
  itemOn = currentMenu->lastOn;
  whichSkull = 0;
  skullAnimCounter = 10;
  // The largest view, screenblocks 11, gives position 8.
  screenSize = screenblocks - 3;
  messageToPrint = 0;
  messageString = NULL;
  messageLastMenuActive = menuactive;
  quickSaveSlot = -1;
  saveStringEnter = vfalse;

  M_AdaptPagesToGameMode();
  M_InitHelpScreen();
  // Must follow the adaptation to the game mode: in the commercial mode both set the Enter routine
  // of the first read-this page, and the extended help has to win.
  M_CountExtendedHelp();

  // The list ends with a null entry, which a new applier must be placed before.
  for (void (*const *apply)(void) = M_StartupAppliers; *apply; apply++)
    (*apply)();
}
