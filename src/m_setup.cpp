// Setup screens: binding their rows to the configuration table, opening
// them, drawing rows and values, editing by kind, key and button binding,
// resetting a screen to its defaults. The rows themselves are built-in data
// (m_setuptables.cpp).
//
// Sections:
//   1. State
//   2. Binding and the live copies
//   3. Opening a screen
//   4. Drawing rows and values
//   5. The screens' drawers and classic pages
//   6. Reset
//   7. Editing
//   8. Navigation and the responder
//
// The texts of the instruction and warning lines and their places are the
// program's own (typos included) and must stay as they stand.

#include "m_setup.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "d_event.h"
#include "g_game.h"
#include "g_state.h"
#include "hu_stuff.h"
#include "i_video.h"
#include "m_config.h"
#include "s_sound.h"
#include "sounds.h"
#include "v_palette.h"
#include "v_patch.h"
#include "v_video.h"
#include "w_wad.h"
#include "z_zone.h"

// ---------------------------------------------------------------------------
// 1. State
// ---------------------------------------------------------------------------

vboolean setup_active, set_keybnd_active, set_weapon_active, set_status_active, set_auto_active,
    set_enemy_active, set_mess_active, set_chat_active, set_general_active, set_compat_active;
// Number of the open screen, counted from 1: the tables of screens are indexed with setup_screen -
// 1. M_ResetDefaults compares it with each configuration row's setupscreen.
int setup_screen;
setup_menu_t *current_setup_menu;
// Index of the cursor row within current_setup_menu. The two belong together, so a change of page
// has to reset the index, as M_ShowPage does.
int set_menu_itemon;
// Position among the pages of a screen: 0 on opening, then moved by one with each link that
// M_FollowLink follows.
int mult_screens_index;
// True while the cursor row is being edited. M_SetupResponder then offers keys to M_EditRow before
// it tries navigation.
vboolean setup_select;
// True while digits are being typed into a number row. The drawer shows gather_buffer instead of
// the stored value for as long as it is set.
vboolean setup_gather;
// Holds MAXGATHER characters and the terminator, 5 + 1 = 6. The terminator is written at
// gather_count when the text is drawn or read, not while it is typed.
char gather_buffer[6];
int gather_count;
vboolean colorbox_active;
// Column and row in the 16 x 16 colour picker, each 0 to 15; the palette index is row * 16 +
// column.
int color_palette_x, color_palette_y;
vboolean default_verify;
// While a text row is edited this is the very string the setting points at, not a scratch copy, so
// each typed character is in the setting at once.
char *chat_string_buffer;
// Cursor position in chat_string_buffer, from 0 to the text's length; at the length it stands on
// the terminator.
int chat_index;
// The first holds the ROW_ flag that picks the text in M_DrawWarning, the second a countdown: the
// warning is drawn while it is above 0.
int warning_about_changes, print_warning_about_changes;

enum {
  MAXGATHER = 5,              // digits (or "-") typed into a number
  // Size with the terminator, so an edited text has at most 127 characters.
  CHAT_STRING_BFR_SIZE = 128,
  TEXT_EDIT_WIDTH = 272,      // edited text is cut below this width
  PAL_CURSOR = 4,             // the text cursor's palette colour
};

// The countdown starts at 2 because the M_SelectDone that ends the same edit already takes one
// off. That leaves 1, so the warning stays on screen until the next M_SelectDone, for example a
// cursor move, brings it to 0.
static void M_WarnAboutChanges(int which)
{
  warning_about_changes = which;
  print_warning_about_changes = 2;
}

// ---------------------------------------------------------------------------
// 2. Binding and the live copies
// ---------------------------------------------------------------------------

void M_InitDefaults(void)
{
  // The union holds the key's name only until the first binding.
  static vboolean bound;
  // A second pass would read the bound pointers in the union as names, so repeated calls must
  // return here.
  if (bound)
    return;
  bound = vtrue;
  for (setup_menu_t **const *screen = setup_screens; screen < setup_screens + 9; screen++)
    for (setup_menu_t *const *page = *screen; *page; page++)
      for (setup_menu_t *row = *page; !(row->m_flags & ROW_END); row++)
        if (row->m_flags & ROW_BOUND_MASK) {
          // The name is read before var.def overwrites it, as both share the union. The link is
          // then made in both directions; if two rows name the same setting, setup_menu keeps the
          // one bound last.
          default_t *def = M_LookupDefault(row->var.name);
          row->var.def = def;
          def->setup_menu = row;
        }
}

vboolean allow_changes(void)
{
  // Demos and net games rely on game settings staying the same while they run, so live copies are
  // held back during them.
  return !(demoplayback || demorecording || netgame);
}

void M_UpdateCurrent(default_t *def)
{
  // A setting without a live copy is read straight from its location, so there is nothing to bring
  // up to date.
  if (!def->current)
    return;
  // The stored value has already changed by now. During a demo or net game the live copy keeps its
  // old value, and the warning is raised only if the two really differ.
  if (allow_changes())
    *def->current = *def->location.pi;
  else if (*def->current != *def->location.pi)
    M_WarnAboutChanges(ROW_WARN_NEXT_GAME);
}

// A committed value: a row that warns of the next game or of a restart
// only says so; the others update the live copy.
static void M_Commit(setup_menu_t *row)
{
  if (row->m_flags & (ROW_WARN_NEXT_GAME | ROW_WARN_RESTART))
    M_WarnAboutChanges(row->m_flags & (ROW_WARN_NEXT_GAME | ROW_WARN_RESTART));
  else
    M_UpdateCurrent(row->var.def);
}

int M_IndexInChoices(const char *text, const char **choices)
{
  // The list ends with a null pointer. A null text and a text that is not listed both give 0, so a
  // caller can't tell them from a match with the first entry.
  for (int i = 0; text && choices[i]; i++)
    if (!strcmp(text, choices[i]))
      return i;
  return 0;
}

static int M_CountChoices(const char **choices)
{
  // Counts up to the null pointer that ends the list; the list itself must not be null.
  int n = 0;
  while (choices[n])
    n++;
  return n;
}

// A text setting takes a new value. The old one is a zone string of the
// configuration unless it is an entry of the row's choices (a choice row
// points at its list), which is never freed.
static void M_SetText(setup_menu_t *row, const char *text)
{
  // The setting takes over the pointer without copying it. The text must therefore be an entry of
  // the row's choices or a zone string that this function may free at the next change.
  const char **slot = row->var.def->location.ppsz;
  const char *old = *slot;
  vboolean listed = vfalse;
  for (int i = 0; old && row->selectstrings && row->selectstrings[i]; i++)
    listed |= row->selectstrings[i] == old;
  *slot = text;
  // Entries are recognised by address, not by content: a zone copy that reads the same as a choice
  // is still freed. Setting the same pointer again frees nothing, as the setting would be left
  // pointing at released memory.
  if (old && old != text && !listed)
    Z_Free((void *)old);
}

// ---------------------------------------------------------------------------
// 3. Opening a screen
// ---------------------------------------------------------------------------

static menu_t *const setup_pages[9] = {&KeybndDef, &WeaponDef, &StatusHUDDef, &AutoMapDef, &EnemyDef,
                                       &MessageDef, &ChatStrDef, &GeneralDef, &CompatDef};

// Same order as setup_pages and setup_screens, since one screen number indexes all three. The last
// two entries share set_general_active, so the compatibility screen counts as a general one too,
// and M_OpenSetupScreen sets set_compat_active besides.
static vboolean *const screen_flags[9] = {&set_keybnd_active, &set_weapon_active, &set_status_active,
                                          &set_auto_active,   &set_enemy_active,  &set_mess_active,
                                          &set_chat_active,   &set_general_active, &set_general_active};

static void M_ClearScreenFlags(void)
{
  set_keybnd_active = set_weapon_active = set_status_active = set_auto_active = set_enemy_active =
      set_mess_active = set_chat_active = set_general_active = set_compat_active = vfalse;
}

// Shows a page with the cursor on its first row that is not skipped.
static void M_ShowPage(setup_menu_t *page)
{
  // The caller must have cleared the highlight of the row it leaves; this only adds one to the new
  // page. The scan also stops at the ending row, so it can't run past a page whose rows are all
  // skipped.
  current_setup_menu = page;
  set_menu_itemon = 0;
  while (current_setup_menu[set_menu_itemon].m_flags & ROW_SKIP &&
         !(current_setup_menu[set_menu_itemon].m_flags & ROW_END))
    set_menu_itemon++;
  current_setup_menu[set_menu_itemon].m_flags |= ROW_HIGHLIGHTED;
}

static void M_OpenSetupScreen(int number)
{
  // However the screen was last left, it opens afresh.
  for (setup_menu_t *const *page = setup_screens[number - 1]; *page; page++)
    for (setup_menu_t *row = *page; !(row->m_flags & ROW_END); row++)
      row->m_flags &= ~(ROW_HIGHLIGHTED | ROW_SELECTED);
  // The classic menu moves to the screen's one-entry page first; the setup flags set below then
  // describe what is drawn and edited on top of it.
  M_SetupNextMenu(setup_pages[number - 1]);
  // Has to come before the screen's own flag is set, as it clears the flags of all the screens,
  // including the one being opened.
  M_ClearScreenFlags();
  setup_active = vtrue;
  setup_screen = number;
  *screen_flags[number - 1] = vtrue;
  if (number == ss_comp)
    set_compat_active = vtrue;
  setup_select = vfalse;
  default_verify = vfalse;
  setup_gather = vfalse;
  colorbox_active = vfalse;
  mult_screens_index = 0;
  M_ShowPage(setup_screens[number - 1][0]);
}

void M_KeyBindings(int) { M_OpenSetupScreen(ss_keys); }
void M_Weapons(int) { M_OpenSetupScreen(ss_weap); }
void M_StatusBar(int) { M_OpenSetupScreen(ss_stat); }
void M_Automap(int) { M_OpenSetupScreen(ss_auto); }
void M_Enemy(int) { M_OpenSetupScreen(ss_enem); }
void M_Messages(int) { M_OpenSetupScreen(ss_mess); }
void M_ChatStrings(int) { M_OpenSetupScreen(ss_chat); }
void M_General(int) { M_OpenSetupScreen(ss_gen); }
void M_Compat(int) { M_OpenSetupScreen(ss_comp); }

// ---------------------------------------------------------------------------
// 4. Drawing rows and values
// ---------------------------------------------------------------------------

static int RowColour(int flags, int normal)
{
  // Selected is tested first because a row under edit may still carry its highlight:
  // M_StartEditing adds ROW_SELECTED without removing ROW_HIGHLIGHTED.
  if (flags & ROW_SELECTED)
    return CR_GRAY;
  if (flags & ROW_HIGHLIGHTED)
    return CR_ORANGE;
  return normal;
}

void M_DrawItem(const setup_menu_t *row)
{
  int x = row->m_x, y = row->m_y, flags = row->m_flags;
  if (flags & ROW_RESET) {
    // The button blinks with the cursor skull while it is the cursor row.
    const char *name = (flags & (ROW_HIGHLIGHTED | ROW_SELECTED)) && whichSkull ? "M_BUTT2" : "M_BUTT1";
    V_DrawNumPatch(x, y, 0, W_GetNumForName(name), CR_RED, VPT_STRETCH);
    return;
  }
  if (!row->m_text)
    return;
  // Selection and highlight override both normal colours; otherwise titles and page links are gold
  // and the other labels red.
  int colour = RowColour(flags, flags & (ROW_TITLE | ROW_NEXT_PAGE | ROW_PREV_PAGE) ? CR_GOLD : CR_RED);
  // Labels of two lines go 8 apart; each ends 4 left of the value.
  const char *text = row->m_text;
  while (*text) {
    const char *end = strchr(text, '\n');
    // Length of this line without the line break, or of the rest of the text if no break follows.
    size_t n = end ? (size_t)(end - text) : strlen(text);
    char line[128];
    snprintf(line, sizeof(line), "%.*s", (int)n, text);
    M_DrawString(flags & ROW_LEFT_TEXT ? x : x - M_GetPixelWidth(line) - 4, y, colour, line);
    y += 8;
    text += n;
    if (*text == '\n')
      text++;
  }
}

// The actions whose rows also show a mouse and a joystick button.
static vboolean KeyHasButtons(const int *key)
{
  // Compares the addresses of the key variables, not their values, so rebinding a key doesn't
  // change which rows show buttons.
  return key == &key_up || key == &key_down || key == &key_speed || key == &key_fire ||
         key == &key_strafe || key == &key_strafeleft || key == &key_straferight || key == &key_use;
}

static void M_DrawKeyValue(const setup_menu_t *row, int colour)
{
  const int *key = row->var.m_key;
  // The key's name goes to the start of menu_buffer, and n is the place where the button texts are
  // appended.
  int n = M_GetKeyString(*key, 0);
  if (KeyHasButtons(key)) {
    // Buttons are stored from 0 and shown from 1: a stored 0 reads "/MB1", and -1 means no button.
    // snprintf returns the length it would have needed, so n can pass the end of the buffer; the
    // test on n keeps the remaining size from wrapping round to a huge number.
    if (row->m_mouse && *row->m_mouse != -1 && n < (int)sizeof(menu_buffer))
      n += snprintf(menu_buffer + n, sizeof(menu_buffer) - (size_t)n, "/MB%d", *row->m_mouse + 1);
    if (row->m_joy && n < (int)sizeof(menu_buffer))
      snprintf(menu_buffer + n, sizeof(menu_buffer) - (size_t)n, "/JSB%d", *row->m_joy + 1);
  }
  M_DrawMenuString(row->m_x, row->m_y, colour);
}

// A box in real pixels over a 320x200 rectangle.
static void M_FillBox(int x, int y, int w, int h, int colour)
{
  // Converts the rectangle in place from 320x200 coordinates to the screen's own, which V_FillRect
  // expects.
  V_GetWideRect(&x, &y, &w, &h, VPT_STRETCH);
  V_FillRect(0, x, y, w, h, (byte)colour);
}

static void M_DrawPaletteValue(const setup_menu_t *row)
{
  // Masked to 0..255 so that the value is always a valid palette index.
  int x = row->m_x, y = row->m_y, colour = *row->var.def->location.pi & 255;
  // An 8 x 8 box in colour 0 with a 6 x 6 one inside it leaves a frame one unit wide round the
  // sample.
  M_FillBox(x, y - 1, 8, 8, 0);
  M_FillBox(x + 1, y, 6, 6, colour);
  // Colour 0 gets a mark of its own, as the sample would otherwise look the same as its frame.
  if (!colour)
    V_DrawNumPatch(x + 1, y, 0, W_GetNumForName("M_PALNO"), CR_RED, VPT_STRETCH);
}

// The text being edited is cut until it is narrower than the room it has,
// with the cursor kept inside it; then the cursor box goes under the
// character at the cursor.
static void M_DrawEditedText(const setup_menu_t *row, char *text, int colour)
{
  size_t len = strlen(text);
  // Shortens the buffer itself, and so the setting, one character at a time from the end. Drawing
  // a text that is too wide therefore changes it for good.
  while (len && M_GetPixelWidth(text) >= TEXT_EDIT_WIDTH) {
    text[--len] = 0;
    if (chat_index > (int)len)
      chat_index = (int)len;
  }
  // Ending the text at the cursor for a moment lets M_GetPixelWidth measure just the part before
  // it. The character must be put back before the text is drawn.
  char saved = text[chat_index];
  text[chat_index] = 0;
  int cursor_start = M_GetPixelWidth(text);
  text[chat_index] = saved;
  // Width used when the cursor stands on the terminator, where there is no character to measure.
  int cursor_width = 7;
  if (saved) {
    char one[2] = {saved, 0};
    cursor_width = M_GetPixelWidth(one);
  }
  M_FillBox(row->m_x + cursor_start - 1, row->m_y, cursor_width, 9, PAL_CURSOR);
  M_DrawString(row->m_x, row->m_y, colour, text);
}

void M_DrawSetting(const setup_menu_t *row)
{
  int flags = row->m_flags, colour = RowColour(flags, CR_GREEN);
  int x = row->m_x, y = row->m_y;

  // Key rows come first because their union member is m_key, a pointer to the key variable itself;
  // the code further down reads var.def, which is valid only for bound rows.
  if (flags & ROW_KEY) {
    if (row->var.m_key)
      M_DrawKeyValue(row, colour);
    return;
  }
  if (!(flags & ROW_BOUND_MASK) || !row->var.def)
    return;
  const default_t *def = row->var.def;

  if (flags & ROW_YESNO) {
    M_DrawString(x, y, colour, *def->location.pi ? "YES" : "NO");
  } else if (flags & ROW_NUMBER) {
    // Only the cursor row shows the digits being typed. Other number rows go on showing their
    // stored values, although setup_gather is a single flag for the whole screen.
    if ((flags & (ROW_HIGHLIGHTED | ROW_SELECTED)) && setup_gather) {
      gather_buffer[gather_count] = 0;
      M_DrawString(x, y, colour, gather_buffer);
    } else {
      snprintf(menu_buffer, sizeof(menu_buffer), "%d", *def->location.pi);
      M_DrawMenuString(x, y, colour);
    }
  } else if (flags & ROW_WEAPON) {
    snprintf(menu_buffer, sizeof(menu_buffer), "%d", *def->location.pi);
    M_DrawMenuString(x, y, colour);
  } else if (flags & ROW_COLOR_RANGE) {
    // The number in its own colour.
    snprintf(menu_buffer, sizeof(menu_buffer), "%d", *def->location.pi);
    // The value also serves as the font's colour range, so the number previews the colour it
    // selects.
    M_DrawMenuString(x, y, *def->location.pi);
  } else if (flags & ROW_PALETTE_COLOR) {
    M_DrawPaletteValue(row);
  } else if (flags & (ROW_TEXT | ROW_FILE_NAME)) {
    const char *text = *def->location.ppsz ? *def->location.ppsz : "";
    // Pointers are compared, not texts: the cursor is drawn only if the setting really holds the
    // buffer that M_StartEditing allocated.
    if ((flags & ROW_SELECTED) && setup_select && text == chat_string_buffer)
      M_DrawEditedText(row, chat_string_buffer, colour);
    else
      M_DrawString(x, y, colour, text);
  } else if (flags & ROW_CHOICE) {
    if (def->type == def_str) {
      M_DrawString(x, y, colour, *def->location.ppsz ? *def->location.ppsz : "");
      return;
    }
    // A value outside the list shows as a number; the default compatibility
    // level's -1 has its "Default" entry before the list.
    int value = *def->location.pi;
    // The choice list may be missing, and then the plain number is shown. The upper bound comes
    // from counting the list, so a stored value beyond its end is never used as an index.
    const char **choices = row->selectstrings;
    if (choices && value >= 0 && value < M_CountChoices(choices))
      M_DrawString(x, y, colour, choices[value]);
    else if (choices == default_compatibility_list + 1 && value == -1)
      M_DrawString(x, y, colour, default_compatibility_list[0]);
    else {
      snprintf(menu_buffer, sizeof(menu_buffer), "%d", value);
      M_DrawMenuString(x, y, colour);
    }
  }
}

static void M_DrawWarning(void)
{
  // Any value other than the three named ones, including ROW_WARN_NEXT_GAME, gives the message
  // about the next game.
  switch (warning_about_changes) {
  case ROW_EVEN_ONLY:
    M_DrawString(30, 176, CR_RED, "Mast be even number like 0-none, 2, 4, 6");
    break;
  case ROW_OUT_OF_RANGE:
    M_DrawString(100, 176, CR_RED, "Value out of Range");
    break;
  case ROW_WARN_RESTART:
    M_DrawString(3, 176, CR_RED, "Warning: Program must be restarted to see changes");
    break;
  default:
    M_DrawString(18, 184, CR_RED, "Warning: Changes are pending until next game");
    break;
  }
}

void M_DrawScreenItems(const setup_menu_t *rows)
{
  if (print_warning_about_changes > 0)
    M_DrawWarning();
  for (; !(rows->m_flags & ROW_END); rows++) {
    // Label and value are tested separately because one row may carry both kinds of flag.
    if (rows->m_flags & ROW_LABEL_MASK)
      M_DrawItem(rows);
    if (rows->m_flags & ROW_VALUE_MASK)
      M_DrawSetting(rows);
  }
}

static const char *M_Instruction(const setup_menu_t *row)
{
  int flags = row->m_flags;
  // Before editing starts just the reset button differs from the rest; the texts further down
  // apply once a row has been opened with Enter.
  if (!setup_select)
    return flags & ROW_RESET ? "Press ENTER key to reset to defaults" : "Press Enter to Change";
  if (flags & ROW_YESNO)
    return "Press ENTER key to toggle";
  if (flags & ROW_COLOR_RANGE)
    return "Enter value";
  if (flags & ROW_PALETTE_COLOR)
    return "Select color and press enter";
  if (flags & ROW_TEXT)
    return "Type/edit chat string and Press ENTER";
  if (flags & ROW_KEY)
    return row->m_mouse || row->m_joy ? "Press key or button for this action" : "Press key for this action";
  if (flags & ROW_WEAPON)
    return "Enter weapon number";
  if (flags & ROW_NUMBER)
    return "Enter value. Press ENTER when finished.";
  if (flags & ROW_FILE_NAME)
    return "Type/edit filename and Press ENTER";
  if (flags & ROW_CHOICE)
    return "Press left or right to choose";
  return "";
}

static void M_DrawInstructions(void)
{
  const setup_menu_t *row = current_setup_menu + set_menu_itemon;
  M_DrawStringCentered(160, 20, setup_select ? CR_GRAY : CR_ORANGE, M_Instruction(row));
}

// ---------------------------------------------------------------------------
// 5. The screens' drawers and classic pages
// ---------------------------------------------------------------------------

static void M_DrawDefVerify(void)
{
  V_DrawNumPatch(66, 88, 0, W_GetNumForName("M_VBOX"), CR_RED, VPT_STRETCH);
  // The question blinks with the cursor skull.
  if (whichSkull)
    M_DrawString(74, 96, CR_RED, "Reset to defaults? (Y or N)");
}

static void M_DrawColPal(void)
{
  V_DrawNumPatch(91, 31, 0, W_GetNumForName("M_COLORS"), CR_RED, VPT_STRETCH);
  // The picker's cells are 8 units apart. Column 5, row 2 puts the marker at 95 + 40 = 135 across
  // and 35 + 16 = 51 down.
  V_DrawNumPatch(95 + 8 * color_palette_x, 35 + 8 * color_palette_y, 0, W_GetNumForName("M_PALSEL"), CR_RED,
                 VPT_STRETCH);
}

static void M_DrawSetupScreen(int x, const char *patch, const char *title)
{
  // The order is back to front: background, title, instructions and rows, then the colour picker
  // or the reset question over them.
  menuactive = mnact_full;
  M_DrawBackground("FLOOR4_6", 0);
  M_DrawTitle(x, 2, patch, CR_RED, title, CR_GOLD);
  M_DrawInstructions();
  M_DrawScreenItems(current_setup_menu);
  if (set_auto_active && colorbox_active)
    M_DrawColPal();
  else if (default_verify)
    M_DrawDefVerify();
}

static void M_DrawKeybnd(void) { M_DrawSetupScreen(84, "M_KEYBND", "KEY BINDINGS"); }
static void M_DrawWeapons(void) { M_DrawSetupScreen(109, "M_WEAP", "WEAPONS"); }
static void M_DrawStatusHUD(void) { M_DrawSetupScreen(59, "M_STAT", "STATUS BAR / HUD"); }
static void M_DrawAutoMap(void) { M_DrawSetupScreen(109, "M_AUTO", "AUTOMAP"); }
static void M_DrawEnemy(void) { M_DrawSetupScreen(114, "M_ENEM", "ENEMIES"); }
static void M_DrawMessages(void) { M_DrawSetupScreen(103, "M_MESS", "MESSAGES"); }
static void M_DrawChatStrings(void) { M_DrawSetupScreen(83, "M_CHAT", "CHAT STRINGS"); }
static void M_DrawGeneral(void) { M_DrawSetupScreen(114, "M_GENERL", "GENERAL"); }
static void M_DrawCompat(void) { M_DrawSetupScreen(52, "M_COMPAT", "VORN COMPATIBILITY"); }

static void M_DoNothing(int) {}

// Each screen stands on a page of one entry that does nothing, so that
// the classic handling has a page to hold.
static menuitem_t Generic_Setup[] = {{1, "", M_DoNothing, 0, NULL}};

// The second member is the page that Backspace returns to through M_LeaveSetup. The general screen
// returns to the options page, the other eight to the setup page.
menu_t KeybndDef = {1, &SetupDef, Generic_Setup, M_DrawKeybnd, 34, 5, 0};
menu_t WeaponDef = {1, &SetupDef, Generic_Setup, M_DrawWeapons, 34, 5, 0};
menu_t StatusHUDDef = {1, &SetupDef, Generic_Setup, M_DrawStatusHUD, 34, 5, 0};
menu_t AutoMapDef = {1, &SetupDef, Generic_Setup, M_DrawAutoMap, 34, 5, 0};
menu_t EnemyDef = {1, &SetupDef, Generic_Setup, M_DrawEnemy, 34, 5, 0};
menu_t MessageDef = {1, &SetupDef, Generic_Setup, M_DrawMessages, 34, 5, 0};
menu_t ChatStrDef = {1, &SetupDef, Generic_Setup, M_DrawChatStrings, 34, 5, 0};
menu_t GeneralDef = {1, &OptionsDef, Generic_Setup, M_DrawGeneral, 34, 5, 0};
menu_t CompatDef = {1, &SetupDef, Generic_Setup, M_DrawCompat, 34, 5, 0};

// ---------------------------------------------------------------------------
// 6. Reset
// ---------------------------------------------------------------------------

// Whether a row edits a configuration row.
static vboolean M_RowEdits(const setup_menu_t *row, const default_t *def)
{
  // Bound rows match by their configuration row. A key row may edit up to three settings, so it
  // matches if its key, its mouse button or its joystick button is the variable of def.
  if (row->m_flags & ROW_BOUND_MASK)
    return row->var.def == def;
  // The null test matters: a row without a mouse or joystick slot holds null there and would
  // otherwise match a setting that has no location.
  if (row->m_flags & ROW_KEY)
    return def->location.pi &&
           (row->var.m_key == def->location.pi || row->m_mouse == def->location.pi || row->m_joy == def->location.pi);
  return vfalse;
}

void M_ResetDefaults(void)
{
  // Goes through the configuration rather than the rows, since a key row can stand for several
  // settings and each has its own default. Settings that no row of this screen edits keep their
  // values.
  for (int i = 0; i < numdefaults; i++) {
    default_t *def = &defaults[i];
    if (def->type == def_none || (int)def->setupscreen != setup_screen)
      continue;
    setup_menu_t *found = NULL;
    for (setup_menu_t *const *page = setup_screens[setup_screen - 1]; *page && !found; page++)
      for (setup_menu_t *row = *page; !(row->m_flags & ROW_END) && !found; row++)
        if (M_RowEdits(row, def))
          found = row;
    if (!found)
      continue;
    // The default is copied because M_SetText hands ownership to the setting and may free it
    // later; the default text itself must stay intact for the next reset.
    if (def->type == def_str)
      M_SetText(found, Z_Strdup(def->defaultvalue.psz ? def->defaultvalue.psz : "", PU_STATIC, NULL));
    else if (def->location.pi)
      *def->location.pi = def->defaultvalue.i;
    // Runs after the value is stored, so the action sees the default. A key row with three
    // settings on this screen has its action run once for each.
    if (found->action)
      found->action();
  }
}

// ---------------------------------------------------------------------------
// 7. Editing
// ---------------------------------------------------------------------------

void M_SelectDone(setup_menu_t *row)
{
  // Ends an edit and also serves M_Navigate for highlighting the row it arrives at. Each call
  // takes one off the warning countdown, which is how warnings disappear as the user moves on. It
  // doesn't clear setup_gather; callers that were reading a number do that themselves.
  row->m_flags &= ~ROW_SELECTED;
  row->m_flags |= ROW_HIGHLIGHTED;
  S_StartSound(NULL, sfx_itemup);
  setup_select = vfalse;
  colorbox_active = vfalse;
  if (print_warning_about_changes > 0)
    print_warning_about_changes--;
}

static void M_EditYesNo(setup_menu_t *row, int ch)
{
  // Enter toggles, commits and runs the action; any other key ends the edit with the value
  // unchanged.
  if (ch == key_menu_enter) {
    int *value = row->var.def->location.pi;
    *value = !*value;
    M_Commit(row);
    if (row->action)
      row->action();
  }
  M_SelectDone(row);
}

static void M_EditColourRange(setup_menu_t *row, int ch)
{
  // A digit is taken at once without waiting for Enter, so the reachable values are 0 to 9. Enter
  // keeps the value but still runs the action, and other keys leave the row in editing.
  if (ch >= '0' && ch <= '9')
    *row->var.def->location.pi = ch - '0';
  else if (ch != key_menu_enter)
    return;
  if (row->action)
    row->action();
  M_SelectDone(row);
}

static void M_EditNumber(setup_menu_t *row, int ch)
{
  if (!setup_gather)
    return;
  // Moving the count back is enough, as the buffer gets its terminator from gather_count when it
  // is used.
  if (ch == key_menu_backspace && gather_count) {
    gather_count--;
    return;
  }
  if (ch == key_menu_enter) {
    // Enter with nothing typed leaves the setting untouched instead of storing the 0 that atoi
    // gives for an empty text.
    if (gather_count) {
      gather_buffer[gather_count] = 0;
      int value = atoi(gather_buffer);
      const default_t *def = row->var.def;
      // Checked before anything is stored, so a refused number leaves the old value in place. The
      // lowest bit also marks negative odd numbers: -3 & 1 is 1. A limit equal to UL means that
      // there is no limit on that side.
      if ((row->m_flags & ROW_EVEN_ONLY) && (value & 1)) {
        M_WarnAboutChanges(ROW_EVEN_ONLY);
      } else if ((def->minvalue != UL && value < def->minvalue) || (def->maxvalue != UL && value > def->maxvalue)) {
        M_WarnAboutChanges(ROW_OUT_OF_RANGE);
      } else {
        *def->location.pi = value;
        M_Commit(row);
        if (row->action)
          row->action();
      }
    }
    M_SelectDone(row);
    setup_gather = vfalse;
    return;
  }
  // Characters beyond the fifth are ignored, which keeps the last byte of gather_buffer free for
  // the terminator.
  if (((ch >= '0' && ch <= '9') || ch == '-') && gather_count < MAXGATHER)
    gather_buffer[gather_count++] = (char)ch;
}

static void M_EditChoice(setup_menu_t *row, int ch)
{
  default_t *def = row->var.def;
  // Left and right store the new value straight away and leave the row in editing. The live copy
  // and the row's action wait for Enter, so stepping through a list doesn't apply each entry on
  // the way.
  if (ch == key_menu_left || ch == key_menu_right) {
    int step = ch == key_menu_left ? -1 : 1;
    if (def->type == def_str) {
      const char **choices = row->selectstrings;
      if (!choices || !choices[0])
        return;
      if (step < 0 && choices == screen_resolutions_list) {
        for (int i = 0; choices[i]; i++)
          printf("Resolution %d: %s\n", i, choices[i]);
        printf("\n");
      }
      // An unlisted text counts as index 0: a step right selects entry 1, while a step left gives
      // -1, falls back to 0 and so leaves the text as it was.
      int old = M_IndexInChoices(*def->location.ppsz, choices);
      int value = old + step;
      if (value < 0 || !choices[value])
        value = old;
      // A text the list lacks counts as its first choice.
      if (value != old) {
        S_StartSound(NULL, sfx_pstop);
        // Stores a pointer into the choice list, which M_SetText later recognises by its address
        // and doesn't free.
        M_SetText(row, choices[value]);
      }
    } else {
      int value = *def->location.pi + step;
      // Stops at the limits without wrapping round. With a maximum of 3, a step right from 3 gives
      // 4, is cut back to 3 and makes no sound.
      if (def->minvalue != UL && value < def->minvalue)
        value = def->minvalue;
      if (def->maxvalue != UL && value > def->maxvalue)
        value = def->maxvalue;
      if (value != *def->location.pi)
        S_StartSound(NULL, sfx_pstop);
      *def->location.pi = value;
    }
    return;
  }
  if (ch == key_menu_enter) {
    M_Commit(row);
    if (row->action)
      row->action();
    M_SelectDone(row);
  }
}

// Another key row of the same group on any key page holding the binding.
static setup_menu_t *M_FindBinding(const setup_menu_t *self, int value, int kind)
{
  for (setup_menu_t *const *page = setup_screens[ss_keys - 1]; *page; page++)
    for (setup_menu_t *row = *page; !(row->m_flags & ROW_END); row++) {
      // The same key may serve actions of different groups, so only rows of the row's own group
      // are in conflict. The row itself is left out, which makes binding the same key again
      // harmless.
      if (row == self || row->m_group != self->m_group)
        continue;
      // Kind 0 looks at keys, 1 at mouse buttons, 2 at joystick buttons. Fixed keys take part in
      // the key search alone, and a null slot means the row has nothing of that kind to compare.
      const int *slot = kind == 0 ? ((row->m_flags & (ROW_KEY | ROW_FIXED_KEY)) ? row->var.m_key : NULL)
                        : kind == 1 ? ((row->m_flags & ROW_KEY) ? row->m_mouse : NULL)
                                    : ((row->m_flags & ROW_KEY) ? row->m_joy : NULL);
      if (slot && *slot == value)
        return row;
    }
  return NULL;
}

static int M_LowestButton(int buttons, int count)
{
  // Turns a bit mask of pressed buttons into one button number: for 6, binary 110, the result is
  // 1. Bits from count upwards are ignored, and -1 means that no button was found.
  for (int b = 0; b < count; b++)
    if (buttons & (1 << b))
      return b;
  return -1;
}

static void M_BindKey(setup_menu_t *row, event_t *ev, int ch)
{
  if (ev->type == ev_joystick || ev->type == ev_mouse) {
    vboolean joy = ev->type == ev_joystick;
    int *slot = joy ? row->m_joy : row->m_mouse;
    int button = M_LowestButton(ev->data1, joy ? 4 : 5);
    // A release, or a button on a row without a slot for that device, is ignored and the row goes
    // on waiting.
    if (button < 0 || !slot)
      return;
    // The two rows swap: the other holder receives this row's old button before the new one is
    // stored, so no button ends up on two rows of the group. The search must run first, while the
    // old value is still there to hand over.
    setup_menu_t *other = M_FindBinding(row, button, joy ? 2 : 1);
    if (other)
      *(joy ? other->m_joy : other->m_mouse) = *slot;
    *slot = button;
  } else {
    setup_menu_t *other = M_FindBinding(row, ch, 0);
    if (other) {
      // A fixed key is never given away: the row waits for another one.
      if (other->m_flags & ROW_FIXED_KEY)
        return;
      *other->var.m_key = *row->var.m_key;
    }
    *row->var.m_key = ch;
  }
  M_SelectDone(row);
}

static void M_ChooseWeapon(setup_menu_t *row, int ch)
{
  if (ch == key_menu_enter) {
    M_SelectDone(row);
    return;
  }
  if (ch < '1' || ch > '9')
    return;
  // Weapon numbers are swapped, not merely overwritten, so that the list stays free of duplicates.
  // If this row holds 3 and another holds 7, pressing 7 gives the other row 3 and this one 7.
  int value = ch - '0';
  for (setup_menu_t *const *page = setup_screens[ss_weap - 1]; *page; page++)
    for (setup_menu_t *other = *page; !(other->m_flags & ROW_END); other++)
      if (other != row && (other->m_flags & ROW_WEAPON) && *other->var.def->location.pi == value)
        *other->var.def->location.pi = *row->var.def->location.pi;
  *row->var.def->location.pi = value;
  M_SelectDone(row);
}

// True when the key was the picker's; others go on to navigation.
static vboolean M_PickColour(setup_menu_t *row, int ch)
{
  int *axis = NULL, step = 0;
  if (ch == key_menu_down || ch == key_menu_up) {
    axis = &color_palette_y;
    step = ch == key_menu_down ? 1 : -1;
  } else if (ch == key_menu_left || ch == key_menu_right) {
    axis = &color_palette_x;
    step = ch == key_menu_right ? 1 : -1;
  } else if (ch == key_menu_enter) {
    *row->var.def->location.pi = color_palette_y * 16 + color_palette_x;
    M_SelectDone(row);
    colorbox_active = vfalse;
    return vtrue;
  } else {
    return vfalse;
  }
  *axis = (*axis + step) & 15;
  S_StartSound(NULL, sfx_itemup);
  return vtrue;
}

static void M_EditText(setup_menu_t *row, int ch)
{
  char *text = chat_string_buffer;
  int len = (int)strlen(text);
  // The drawer may have shortened the text since the last key, so the index is brought back inside
  // it before it is used.
  if (chat_index > len)
    chat_index = len;
  if (ch == key_menu_backspace) {
    // On a character, Backspace removes that character, and the move takes len - chat_index bytes
    // so that the terminator comes along. At the end of the text it removes the last character
    // instead.
    if (text[chat_index])
      memmove(text + chat_index, text + chat_index + 1, (size_t)(len - chat_index));
    else if (chat_index > 0)
      text[--chat_index] = 0;
  } else if (ch == key_menu_left) {
    if (chat_index > 0)
      chat_index--;
  } else if (ch == key_menu_right) {
    if (text[chat_index])
      chat_index++;
  } else if (ch == key_menu_enter) {
    // Nothing is left to store, as the setting already points at the buffer being edited.
    M_SelectDone(row);
  } else if (ch >= 32 && ch <= 126 && chat_index < CHAT_STRING_BFR_SIZE - 1) {
    // The shifted form is looked up after the range test, so the index into shiftxform is between
    // 32 and 126.
    if (keybindings.shiftdown)
      ch = (unsigned char)shiftxform[ch];
    // Typing overwrites: in "abc" with the cursor at 1, X gives "aXc" and moves the cursor to 2.
    // At the end the character replaces the terminator, so a new one is written behind it first;
    // the limit on chat_index keeps that byte inside the buffer.
    if (!text[chat_index])
      text[chat_index + 1] = 0;
    text[chat_index++] = (char)ch;
  }
}

// The row is being edited: true when the key was taken.
static vboolean M_EditRow(setup_menu_t *row, event_t *ev, int ch)
{
  int flags = row->m_flags;
  // Handled before the kinds so that Escape ends each edit in the same way and never reaches
  // M_Navigate, where it would close the menus. A number being typed is dropped, since it is
  // stored only on Enter.
  if (ch == key_menu_escape) {
    M_SelectDone(row);
    setup_gather = vfalse;
    return vtrue;
  }
  if (flags & ROW_YESNO) {
    M_EditYesNo(row, ch);
    return vtrue;
  }
  if (flags & ROW_COLOR_RANGE) {
    M_EditColourRange(row, ch);
    return vtrue;
  }
  if (flags & ROW_NUMBER) {
    M_EditNumber(row, ch);
    return vtrue;
  }
  if (flags & ROW_CHOICE) {
    M_EditChoice(row, ch);
    return vtrue;
  }
  if (set_keybnd_active && (flags & ROW_KEY)) {
    M_BindKey(row, ev, ch);
    return vtrue;
  }
  if (set_weapon_active && (flags & ROW_WEAPON)) {
    M_ChooseWeapon(row, ch);
    return vtrue;
  }
  // Keys the picker doesn't use return false from here, so M_SetupResponder passes them on to
  // M_Navigate while the picker is open.
  if (set_auto_active && colorbox_active)
    return M_PickColour(row, ch);
  if (flags & (ROW_TEXT | ROW_FILE_NAME)) {
    M_EditText(row, ch);
    return vtrue;
  }
  return vfalse;
}

// ---------------------------------------------------------------------------
// 8. Navigation and the responder
// ---------------------------------------------------------------------------

static void M_StartEditing(setup_menu_t *row)
{
  int flags = row->m_flags;
  if (flags & ROW_NUMBER) {
    // The typed text starts empty, not with the present value, and an old warning is taken off the
    // screen.
    setup_gather = vtrue;
    gather_count = 0;
    print_warning_about_changes = 0;
  } else if (flags & ROW_PALETTE_COLOR) {
    int value = *row->var.def->location.pi;
    colorbox_active = vtrue;
    // Splits the palette index into its cell: 37 becomes column 5, row 2, and M_PickColour puts it
    // together again as 2 * 16 + 5.
    color_palette_x = value & 15;
    color_palette_y = (value >> 4) & 15;
  } else if (flags & (ROW_TEXT | ROW_FILE_NAME)) {
    const char *old = *row->var.def->location.ppsz;
    // A fresh buffer of full size is needed because the setting's string may be just long enough
    // for its text, or an entry of a list. The old text must be copied before M_SetText, which may
    // free it.
    chat_string_buffer = (char *)Z_Malloc(CHAT_STRING_BFR_SIZE, PU_STATIC, NULL);
    snprintf(chat_string_buffer, CHAT_STRING_BFR_SIZE, "%s", old ? old : "");
    M_SetText(row, chat_string_buffer);
    chat_index = 0;
  } else if (flags & ROW_RESET) {
    // The row is marked as selected like any other, but M_SetupResponder handles the question
    // before it looks at setup_select, so M_EditRow never sees a reset row waiting for its answer.
    default_verify = vtrue;
  }
  row->m_flags |= ROW_SELECTED;
  setup_select = vtrue;
  S_StartSound(NULL, sfx_itemup);
}

static void M_LeaveSetup(setup_menu_t *row, int ch)
{
  // Escape closes the menus altogether; Backspace goes back to the parent page with its cursor
  // where it was left.
  if (ch == key_menu_escape) {
    M_ClearMenus();
  } else if (currentMenu->prevMenu) {
    currentMenu = currentMenu->prevMenu;
    itemOn = currentMenu->lastOn;
    S_StartSound(NULL, sfx_swtchn);
  }
  // Flags are kept in the built-in rows and outlive the screen, so they are cleared here along
  // with the shared editing state.
  row->m_flags &= ~(ROW_HIGHLIGHTED | ROW_SELECTED);
  setup_active = vfalse;
  M_ClearScreenFlags();
  colorbox_active = vfalse;
  default_verify = vfalse;
  setup_select = vfalse;
  setup_gather = vfalse;
  // Changed HUD settings take effect.
  HU_Start();
  S_StartSound(NULL, sfx_swtchx);
}

// The page a link on the page (from the cursor row on) leads to.
static vboolean M_FollowLink(setup_menu_t *row, int link, int step)
{
  // The pointer advances before the test, so the cursor row itself is not examined but the ending
  // row is. A link must therefore lie below the cursor to be found.
  for (setup_menu_t *p = row; !(p->m_flags & ROW_END);) {
    p++;
    if (!(p->m_flags & link))
      continue;
    row->m_flags &= ~ROW_HIGHLIGHTED;
    mult_screens_index += step;
    M_ShowPage(p->var.menu);
    print_warning_about_changes = 0;
    S_StartSound(NULL, sfx_pstop);
    return vtrue;
  }
  return vfalse;
}

static vboolean M_Navigate(setup_menu_t *row, int ch)
{
  if (ch == key_menu_down) {
    // The highlight is removed from the old row before the index moves; M_SelectDone adds it to
    // the new one.
    row->m_flags &= ~ROW_HIGHLIGHTED;
    do {
      if (current_setup_menu[set_menu_itemon].m_flags & ROW_END)
        set_menu_itemon = 0;
      else
        set_menu_itemon++;
    } while (current_setup_menu[set_menu_itemon].m_flags & ROW_SKIP);
    M_SelectDone(current_setup_menu + set_menu_itemon);
    return vtrue;
  }
  if (ch == key_menu_up) {
    row->m_flags &= ~ROW_HIGHLIGHTED;
    do {
      // From the first row the index runs on to the ending row, and the step back below then lands
      // on the last real row.
      if (set_menu_itemon == 0)
        while (!(current_setup_menu[set_menu_itemon].m_flags & ROW_END))
          set_menu_itemon++;
      set_menu_itemon--;
    } while (current_setup_menu[set_menu_itemon].m_flags & ROW_SKIP);
    M_SelectDone(current_setup_menu + set_menu_itemon);
    return vtrue;
  }
  if (ch == key_menu_enter) {
    M_StartEditing(row);
    return vtrue;
  }
  if (ch == key_menu_escape || ch == key_menu_backspace) {
    M_LeaveSetup(row, ch);
    return vtrue;
  }
  // A left or right key without a matching link returns false, which tells the caller that the key
  // wasn't used.
  if (ch == key_menu_left)
    return M_FollowLink(row, ROW_PREV_PAGE, -1);
  if (ch == key_menu_right)
    return M_FollowLink(row, ROW_NEXT_PAGE, 1);
  return vfalse;
}

vboolean M_SetupResponder(event_t *ev, int ch)
{
  setup_menu_t *row = current_setup_menu + set_menu_itemon;

  if (default_verify) {
    // toupper is defined only for values that fit an unsigned char and for EOF, so other key codes
    // are turned into 0, which matches neither answer.
    int c = ch >= 0 && ch <= 255 ? toupper(ch) : 0;
    if (c == 'Y')
      M_ResetDefaults();
    if (c == 'Y' || c == 'N') {
      default_verify = vfalse;
      M_SelectDone(row);
    }
    // While the question is open all keys are swallowed, so nothing can move the cursor or leave
    // the screen before Y or N is pressed.
    return vtrue;
  }
  // Editing comes first because the arrows, Enter and Backspace mean something else within an
  // edit. What M_EditRow refuses falls through to navigation.
  if (setup_select && M_EditRow(row, ev, ch))
    return vtrue;
  return M_Navigate(row, ch);
}
