// Setup screens: the drawing of their rows, the key-help table and the
// credits table.
//
// Sections: state; drawing rows; the key-help table; the credits table.

#include "m_setup.h"

#include <cstdio>
#include <cstring>

#include "g_game.h"
#include "g_state.h"
#include "v_palette.h"
#include "v_video.h"
#include "w_wad.h"

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

int warning_about_changes, print_warning_about_changes;
vboolean default_verify;
vboolean setup_active, set_keybnd_active;

// ---------------------------------------------------------------------------
// Drawing rows
// ---------------------------------------------------------------------------

static int RowColour(int flags, int normal)
{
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
  int colour = RowColour(flags, flags & (ROW_TITLE | ROW_NEXT_PAGE | ROW_PREV_PAGE) ? CR_GOLD : CR_RED);
  // Labels of two lines go 8 apart; each ends 4 left of the value.
  const char *text = row->m_text;
  while (*text) {
    const char *end = strchr(text, '\n');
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
  return key == &key_up || key == &key_down || key == &key_speed || key == &key_fire ||
         key == &key_strafe || key == &key_strafeleft || key == &key_straferight || key == &key_use;
}

// Only the values the key-help and credits pages show are drawn here: keys.
// The settings screens add the other kinds of value.
void M_DrawSetting(const setup_menu_t *row)
{
  if (!(row->m_flags & ROW_KEY) || !row->var.m_key)
    return;
  const int *key = row->var.m_key;
  int n = M_GetKeyString(*key, 0);
  if (KeyHasButtons(key)) {
    if (row->m_mouse && *row->m_mouse != -1 && n < (int)sizeof(menu_buffer))
      n += snprintf(menu_buffer + n, sizeof(menu_buffer) - (size_t)n, "/MB%d", *row->m_mouse + 1);
    if (row->m_joy && n < (int)sizeof(menu_buffer))
      snprintf(menu_buffer + n, sizeof(menu_buffer) - (size_t)n, "/JSB%d", *row->m_joy + 1);
  }
  M_DrawMenuString(row->m_x, row->m_y, RowColour(row->m_flags, CR_GREEN));
}

static void M_DrawWarning(void)
{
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
    if (rows->m_flags & ROW_LABEL_MASK)
      M_DrawItem(rows);
    if (rows->m_flags & ROW_VALUE_MASK)
      M_DrawSetting(rows);
  }
}

// ---------------------------------------------------------------------------
// The key-help table
// ---------------------------------------------------------------------------

// Columns: screen keys and the automap's at the right, the game's in the
// middle, weapons and movement at the left; rows 8 apart.
enum { KT_X1 = 283, KT_X2 = 172, KT_X3 = 87, KT_Y1 = 2, KT_Y2 = 118, KT_Y3 = 102 };

#define HELP_TITLE(text, x, y) {text, ROW_SKIP | ROW_TITLE, m_null, x, y, {}, NULL, NULL, NULL, NULL}
#define HELP_KEY(text, x, y, key) {text, ROW_SKIP | ROW_KEY, m_null, x, y, {.m_key = &key}, NULL, NULL, NULL, NULL}

static const setup_menu_t helpstrings_init[] = {
  HELP_TITLE("SCREEN", KT_X1, KT_Y1),
  HELP_KEY("HELP", KT_X1, KT_Y1 + 1 * 8, key_help),
  HELP_KEY("MENU", KT_X1, KT_Y1 + 2 * 8, key_menu_toggle),
  HELP_KEY("SETUP", KT_X1, KT_Y1 + 3 * 8, key_setup),
  HELP_KEY("PAUSE", KT_X1, KT_Y1 + 4 * 8, key_pause),
  HELP_KEY("AUTOMAP", KT_X1, KT_Y1 + 5 * 8, key_map),
  HELP_KEY("SOUND VOLUME", KT_X1, KT_Y1 + 6 * 8, key_soundvolume),
  HELP_KEY("HUD", KT_X1, KT_Y1 + 7 * 8, key_hud),
  HELP_KEY("MESSAGES", KT_X1, KT_Y1 + 8 * 8, key_messages),
  HELP_KEY("GAMMA FIX", KT_X1, KT_Y1 + 9 * 8, key_gamma),
  HELP_KEY("SPY", KT_X1, KT_Y1 + 10 * 8, key_spy),
  HELP_KEY("LARGER VIEW", KT_X1, KT_Y1 + 11 * 8, key_zoomin),
  HELP_KEY("SMALLER VIEW", KT_X1, KT_Y1 + 12 * 8, key_zoomout),
  HELP_KEY("SCREENSHOT", KT_X1, KT_Y1 + 13 * 8, key_screenshot),

  HELP_TITLE("AUTOMAP", KT_X1, KT_Y2),
  HELP_KEY("FOLLOW MODE", KT_X1, KT_Y2 + 1 * 8, key_map_follow),
  HELP_KEY("ZOOM IN", KT_X1, KT_Y2 + 2 * 8, key_map_zoomin),
  HELP_KEY("ZOOM OUT", KT_X1, KT_Y2 + 3 * 8, key_map_zoomout),
  HELP_KEY("MARK PLACE", KT_X1, KT_Y2 + 4 * 8, key_map_mark),
  HELP_KEY("CLEAR MARKS", KT_X1, KT_Y2 + 5 * 8, key_map_clear),
  HELP_KEY("FULL/ZOOM", KT_X1, KT_Y2 + 6 * 8, key_map_gobig),
  HELP_KEY("GRID", KT_X1, KT_Y2 + 7 * 8, key_map_grid),

  HELP_TITLE("WEAPONS", KT_X3, KT_Y1),
  HELP_KEY("FIST", KT_X3, KT_Y1 + 1 * 8, key_weapon1),
  HELP_KEY("PISTOL", KT_X3, KT_Y1 + 2 * 8, key_weapon2),
  HELP_KEY("SHOTGUN", KT_X3, KT_Y1 + 3 * 8, key_weapon3),
  HELP_KEY("CHAINGUN", KT_X3, KT_Y1 + 4 * 8, key_weapon4),
  HELP_KEY("ROCKET", KT_X3, KT_Y1 + 5 * 8, key_weapon5),
  HELP_KEY("PLASMA", KT_X3, KT_Y1 + 6 * 8, key_weapon6),
  HELP_KEY("BFG", KT_X3, KT_Y1 + 7 * 8, key_weapon7),
  HELP_KEY("CHAINSAW", KT_X3, KT_Y1 + 8 * 8, key_weapon8),
  HELP_KEY("SSG", KT_X3, KT_Y1 + 9 * 8, key_weapon9),
  HELP_KEY("BEST", KT_X3, KT_Y1 + 10 * 8, key_weapontoggle),
  HELP_KEY("FIRE", KT_X3, KT_Y1 + 11 * 8, key_fire),

  HELP_TITLE("MOVEMENT", KT_X3, KT_Y3),
  HELP_KEY("FORWARD", KT_X3, KT_Y3 + 1 * 8, key_up),
  HELP_KEY("BACKWARD", KT_X3, KT_Y3 + 2 * 8, key_down),
  HELP_KEY("TURN LEFT", KT_X3, KT_Y3 + 3 * 8, key_left),
  HELP_KEY("TURN RIGHT", KT_X3, KT_Y3 + 4 * 8, key_right),
  HELP_KEY("RUN", KT_X3, KT_Y3 + 5 * 8, key_speed),
  HELP_KEY("STRAFE LEFT", KT_X3, KT_Y3 + 6 * 8, key_strafeleft),
  HELP_KEY("STRAFE RIGHT", KT_X3, KT_Y3 + 7 * 8, key_straferight),
  HELP_KEY("STRAFE", KT_X3, KT_Y3 + 8 * 8, key_strafe),
  HELP_KEY("AUTORUN", KT_X3, KT_Y3 + 9 * 8, key_autorun),
  HELP_KEY("180 TURN", KT_X3, KT_Y3 + 10 * 8, key_reverse),
  HELP_KEY("USE", KT_X3, KT_Y3 + 11 * 8, key_use),

  HELP_TITLE("GAME", KT_X2, KT_Y1),
  HELP_KEY("SAVE", KT_X2, KT_Y1 + 1 * 8, key_savegame),
  HELP_KEY("LOAD", KT_X2, KT_Y1 + 2 * 8, key_loadgame),
  HELP_KEY("QUICKSAVE", KT_X2, KT_Y1 + 3 * 8, key_quicksave),
  HELP_KEY("END GAME", KT_X2, KT_Y1 + 4 * 8, key_endgame),
  HELP_KEY("QUICKLOAD", KT_X2, KT_Y1 + 5 * 8, key_quickload),
  HELP_KEY("QUIT", KT_X2, KT_Y1 + 6 * 8, key_quit),

  {NULL, ROW_SKIP | ROW_END, m_null, 0, 0, {}, NULL, NULL, NULL, NULL},
};

setup_menu_t helpstrings[sizeof(helpstrings_init) / sizeof(helpstrings_init[0])];

void M_InitHelpScreen(void)
{
  memcpy(helpstrings, helpstrings_init, sizeof(helpstrings));
  for (setup_menu_t *row = helpstrings; !(row->m_flags & ROW_END); row++) {
    const char *t = row->m_text;
    vboolean gone = (gamemode == shareware && (!strncmp(t, "PLASMA", 6) || !strncmp(t, "BFG", 3))) ||
                    (gamemode != commercial && !strncmp(t, "SSG", 3));
    if (gone)
      row->m_flags = ROW_SKIP;
  }
}

// ---------------------------------------------------------------------------
// The credits table
// ---------------------------------------------------------------------------

#define CREDIT_TITLE(text, y) {text, ROW_SKIP | ROW_TITLE | ROW_LEFT_TEXT, m_null, 24, y, {}, NULL, NULL, NULL, NULL}
#define CREDIT_LINE(text, y) {text, ROW_SKIP | ROW_CREDIT | ROW_LEFT_TEXT, m_null, 32, y, {}, NULL, NULL, NULL, NULL}

setup_menu_t cred_settings[] = {
  CREDIT_TITLE("THE ENGINE", 52),
  CREDIT_LINE("BUILT BY THE OSTREL ENGINEERS", 62),
  CREDIT_LINE("A PLAIN ENGINE FOR PLAYERS AND MAPPERS", 71),
  CREDIT_TITLE("THE SAMPLE DATA", 88),
  CREDIT_LINE("PICTURES, MAPS, SOUNDS AND TUNES", 98),
  CREDIT_LINE("COMPUTED BY THE PROJECT'S OWN TOOLS", 107),
  CREDIT_TITLE("THANKS", 124),
  CREDIT_LINE("TO EVERYONE WHO PLAYS, TESTS AND BUILDS MAPS", 134),
  {NULL, ROW_SKIP | ROW_END, m_null, 0, 0, {}, NULL, NULL, NULL, NULL},
};
