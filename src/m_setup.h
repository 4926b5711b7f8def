// Setup screens bound to the configuration table: nine full-screen screens
// (key bindings, weapons, status bar and heads-up display, automap,
// enemies, messages, chat strings, general settings, compatibility) whose
// pages of rows edit configuration settings directly, and the key-help and
// credits tables drawn with the same rows.
#ifndef M_SETUP_H
#define M_SETUP_H

#include "d_event.h"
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
    const char *name;            // the configuration key, before start-up binds it
    struct default_s *def;       // the bound configuration row
    int *m_key;                  // a key row's binding
    struct setup_menu_s *menu;   // a page link's target page
  } var;
  int *m_mouse;  // key rows: the mouse and joystick buttons of the same action
  int *m_joy;
  void (*action)(void);  // the applier run when a value is committed
  const char **selectstrings;  // a choice row's choices, null-terminated
} setup_menu_t;

// The screens' pages, each list null-terminated, in the order of the
// screens (screen number - 1).
extern setup_menu_t **setup_screens[9];
extern setup_menu_t helpstrings[];
extern setup_menu_t cred_settings[];

// The classic pages the screens stand on.
extern menu_t KeybndDef, WeaponDef, StatusHUDDef, AutoMapDef, EnemyDef, MessageDef, ChatStrDef,
    GeneralDef, CompatDef;

// Screen state. A screen is open while setup_active, with its own flag set
// (the compatibility screen sets set_general_active); setup_screen is its
// number 1..9.
extern vboolean setup_active, set_keybnd_active, set_weapon_active, set_status_active, set_auto_active,
    set_enemy_active, set_mess_active, set_chat_active, set_general_active, set_compat_active;
extern int setup_screen;
extern setup_menu_t *current_setup_menu;  // the page shown
extern int set_menu_itemon;               // its cursor row
extern int mult_screens_index;            // the page's number
extern vboolean setup_select;             // a row is being edited
extern vboolean setup_gather;             // digits are being typed
extern char gather_buffer[6];
extern int gather_count;
extern vboolean colorbox_active;          // the palette picker is up
extern int color_palette_x, color_palette_y;
extern vboolean default_verify;           // the reset question is up
extern char *chat_string_buffer;          // the text being edited
extern int chat_index;                    // its cursor
// The warning under the rows shows while print_warning_about_changes is
// above 0; warning_about_changes says which (a ROW_ warning bit).
extern int warning_about_changes, print_warning_about_changes;

// The choices of the default compatibility level: "Default" for -1, then a
// name per level; the row's list starts at the second entry.
extern const char *default_compatibility_list[];

// Binds every setting row to its configuration row (a key the table lacks
// is fatal); once per process.
void M_InitDefaults(void);

// The openers, one per screen; the argument is the classic entry chosen.
void M_KeyBindings(int choice);
void M_Weapons(int choice);
void M_StatusBar(int choice);
void M_Automap(int choice);
void M_Enemy(int choice);
void M_Messages(int choice);
void M_ChatStrings(int choice);
void M_General(int choice);
void M_Compat(int choice);

// The keys while a screen is open: ch is the event as a menu key. False
// for keys the classic page handling should see.
vboolean M_SetupResponder(event_t *ev, int ch);

void M_DrawScreenItems(const setup_menu_t *rows);
void M_DrawItem(const setup_menu_t *row);
void M_DrawSetting(const setup_menu_t *row);
// Ends editing a row: it stays the cursor row.
void M_SelectDone(setup_menu_t *row);
// Restores the defaults of the current screen's settings and runs their
// appliers.
void M_ResetDefaults(void);
// The live copy follows the configured value when changes are allowed.
void M_UpdateCurrent(struct default_s *def);
// No demo is played or recorded and no network game runs.
vboolean allow_changes(void);
// The index of the first choice equal to the text, or 0.
int M_IndexInChoices(const char *text, const char **choices);
// Restores the key-help rows and hides those of weapons the game mode lacks.
void M_InitHelpScreen(void);

#endif
