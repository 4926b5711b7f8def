// Setup screens bound to the configuration table: the row type of their
// pages and the drawing of rows (labels, key values, the warning line),
// which the key-help and credits pages share with them; the key-help and
// credits tables. The screens' editing and their own pages come with the
// settings screens.
#ifndef M_SETUP_H
#define M_SETUP_H

#include "m_menu.h"
#include "vtypes.h"

struct default_s;

// The context in which a key acts; clashes are resolved within a group.
typedef enum { m_null, m_scrn, m_map, m_menu } setup_group;

enum {
  ROW_HIGHLIGHTED = 0x1,       // the cursor row
  ROW_SELECTED = 0x2,          // being edited
  ROW_TITLE = 0x4,             // a heading
  ROW_YESNO = 0x8,
  ROW_COLOR_RANGE = 0x10,
  ROW_PALETTE_COLOR = 0x20,
  ROW_TEXT = 0x40,
  ROW_RESET = 0x80,            // the reset-to-defaults button
  ROW_PREV_PAGE = 0x100,
  ROW_NEXT_PAGE = 0x200,
  ROW_KEY = 0x400,
  ROW_WEAPON = 0x800,
  ROW_NUMBER = 0x1000,
  ROW_SKIP = 0x2000,           // the cursor never stops here
  ROW_FIXED_KEY = 0x4000,
  ROW_END = 0x8000,
  ROW_WARN_NEXT_GAME = 0x10000,
  ROW_WARN_RESTART = 0x20000,
  ROW_OUT_OF_RANGE = 0x40000,  // a warning code only
  ROW_FILE_NAME = 0x80000,
  ROW_LEFT_TEXT = 0x100000,    // the label starts at m_x
  ROW_CREDIT = 0x200000,
  ROW_CHOICE = 0x800000,
  ROW_EVEN_ONLY = 0x20000000,
};

// Rows bound to a configuration setting; rows whose label and whose value
// are drawn.
#define ROW_BOUND_MASK 0x881878
#define ROW_LABEL_MASK 0xA81FFC
#define ROW_VALUE_MASK 0x881C78

typedef struct setup_menu_s {
  const char *m_text;  // may hold "\n"; null for the reset button and the end
  int m_flags;
  setup_group m_group;
  short m_x, m_y;      // the value; the label ends 4 to its left
  union {
    const char *name;          // the configuration key, before start-up binds it
    struct default_s *def;     // the bound configuration row
    int *m_key;                // a key row's binding
    menu_t *menu;              // a page link's target
  } var;
  int *m_mouse;  // key rows: the mouse and joystick buttons of the same action
  int *m_joy;
  void (*action)(void);
  const char **selectstrings;
} setup_menu_t;

extern setup_menu_t helpstrings[];
extern setup_menu_t cred_settings[];

// The warning under the rows shows while print_warning_about_changes is
// above 0; warning_about_changes says which. default_verify: the reset
// question is up.
extern int warning_about_changes, print_warning_about_changes;
extern vboolean default_verify;
// A setup screen is open; the key-binding screen in particular.
extern vboolean setup_active, set_keybnd_active;

void M_DrawScreenItems(const setup_menu_t *rows);
void M_DrawItem(const setup_menu_t *row);
void M_DrawSetting(const setup_menu_t *row);
// Restores the key-help rows and hides those of weapons the game mode lacks.
void M_InitHelpScreen(void);

#endif
