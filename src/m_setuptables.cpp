// The setup screens' rows: every page of the nine screens with its labels,
// value columns, bindings, appliers and page links; the choice lists the
// screens own; the key-help and credits tables. Built-in data: the engine
// in m_setup.cpp reads it.

#include <cstring>

#include "am_map.h"
#include "g_demoex.h"
#include "g_game.h"
#include "g_state.h"
#include "gl_detail.h"
#include "gl_light.h"
#include "i_music.h"
#include "i_video.h"
#include "m_appliers.h"
#include "m_setup.h"
#include "m_settings.h"
#include "r_fps.h"
#include "st_stuff.h"
#include "v_patch.h"

// ---------------------------------------------------------------------------
// Choice lists
// ---------------------------------------------------------------------------

static const char *ammo_colour_behaviour_list[] = {"no", "full ammo only", "yes", NULL};
// The entries are found by position and the closing NULL ends the list, so a new choice belongs
// after "dot"; putting it earlier would move the entries behind it to other numbers.
static const char *crosshair_choices[] = {"none", "cross", "angle", "dot", NULL};
// Where a setting holds the text itself rather than a number, M_IndexInChoices looks it up by
// comparing the spelling and gives 0 for a text that is not listed, which here means "32bit".
// Rewording an entry would therefore stop a stored text from matching.
static const char *videomodes[] = {"32bit", "OpenGL", NULL};
// Skills 1..5 by their value; 0 is no skill.
static const char *gen_skillstrings[] = {"", "ITYTD", "HNTR", "HMP", "UV", "NM", NULL};
// Shared by the five filter rows of gen_settings4 (walls, floors, sprites, patches, lighting), so
// an added, removed or reordered entry changes all five at once.
static const char *renderfilters[] = {"none", "point", "linear", "rounded", NULL};
// Shared by the sprite-edge and patch-edge rows of gen_settings4.
static const char *edgetypes[] = {"jagged", "sloped", NULL};
static const char *render_precises[] = {"Speed", "Quality", NULL};
static const char *gl_spriteclipmodes[] = {"constant", "full", "smart", NULL};
// Shared by the texture, sprite and patch filter rows of gen_settings8. A choice meant for only
// one of them needs a list of its own.
static const char *gltexfilters[] = {"None", "Linear", "Nearest Mipmap", "Linear Mipmap", "Bilinear", "Trilinear", NULL};
// After "Off" each entry doubles the one before, so entry i reads as 2 to the power i: entry 1 is
// "2x", entry 3 is "8x" and entry 4 is "16x". Keep the order unbroken when extending it.
static const char *gltexfilters_anisotropics[] = {"Off", "2x", "4x", "8x", "16x", NULL};
// The entries are spelled exactly like OpenGL's internal format names. They are matched as text,
// not only shown, wherever M_IndexInChoices is used on them, so treat the spelling as data.
static const char *gltexformats[] = {"GL_RGBA", "GL_RGB5_A1", "GL_RGBA4", NULL};
// Past "Off", entry i names the factor i + 1: entry 1 is "Scale2x" and entry 3 is "Scale4x". The
// three resize rows of gen_settings8 share the list.
static const char *gl_hqresizemodes[] = {"Off", "Scale2x", "Scale3x", "Scale4x", NULL};

// The levels' names, shortened to fit the value column.
const char *default_compatibility_list[] = {
  "Default",       "Vorn v1.2",     "Vorn v1.666",    "Vorn v1.9",    "Sovrelle Vorn", "Final Vorn",
  "Early Frelmot", "Wirplan",       "zell compat",    "zell v2.01",   "zell v2.02",    "parnix v1.3.2+",
  "Jov",           "Turvel 2.03b",  "Turvel 2.1.0",   "Turvel 2.1.2", "Turvel 2.3.x",  "Turvel 2.4.0",
  "Current Turvel", NULL,
};

// ---------------------------------------------------------------------------
// Row makers
// ---------------------------------------------------------------------------

#define TITLE(text, x, y) {text, ROW_SKIP | ROW_TITLE, m_null, x, y, {}, NULL, NULL, NULL, NULL}
// The row stores the address of the binding, not its value, so it shows and changes the live key
// without any binding step at start-up. The designator picks the union member; plain braces would
// fill the first one, name. Pass NULL for mouse or joy when the action has no such button.
// ROW_SKIP is left out, so the cursor can stop here.
#define KEY(text, group, x, y, key, mouse, joy) {text, ROW_KEY, group, x, y, {.m_key = &key}, mouse, joy, NULL, NULL}
// A key no other row may take; never drawn or chosen.
#define FIXED(text, group, x, y, key) {text, ROW_SKIP | ROW_FIXED_KEY, group, x, y, {.m_key = &key}, NULL, NULL, NULL, NULL}
// The row starts out holding the configuration key as text, and M_InitDefaults later puts the
// configuration row's pointer in its place. Both share one union, so the text is gone after
// binding, and a second binding pass would read a pointer as a string. flags needs one type bit
// from ROW_BOUND_MASK and may add warning bits. The cast lets a plain NULL or a list of different
// constness fit the selectstrings field.
#define SET(text, flags, x, y, key, action, choices) \
  {text, flags, m_null, x, y, {.name = key}, NULL, NULL, action, (const char **)(choices)}
// The text is null, so code that reads labels must test for this row first. It lacks ROW_SKIP, so
// the cursor can reach it. It sits at the same place on every page that has it, and since
// M_ResetDefaults works on the whole screen, a screen needs it on one page only.
#define RESET {NULL, ROW_RESET, m_null, 301, 3, {}, NULL, NULL, NULL, NULL}
// The link is followed through var.menu and is skipped by the cursor. Labels end 4 to the left of
// m_x, so this one ends at 53. The target must be the page just before this one in the screen's
// page list, or the links and the page number would disagree.
#define PREV(page, y) {"<- PREV", ROW_SKIP | ROW_PREV_PAGE, m_null, 57, y, {.menu = page}, NULL, NULL, NULL, NULL}
// The counterpart of PREV at the right edge, its label ending at 306. When a page is inserted, the
// NEXT of the page before it, the PREV of the page after it and the screen's page list all have to
// change together.
#define NEXT(page, y) {"NEXT ->", ROW_SKIP | ROW_NEXT_PAGE, m_null, 310, y, {.menu = page}, NULL, NULL, NULL, NULL}
// Pages carry no length, so a walk over the rows stops at ROW_END. Each page must close with this
// row, or the walk would run past the array. Its text is null, so test the flag before touching
// m_text.
#define END {NULL, ROW_SKIP | ROW_END, m_null, 0, 0, {}, NULL, NULL, NULL, NULL}

// ---------------------------------------------------------------------------
// The screens' pages
// ---------------------------------------------------------------------------

// Every page, so that pages can link to those after them.
extern setup_menu_t keys_settings1[];
// The bounds stay open here because the definitions below count their own rows. C++ does not allow
// a static array to be declared without its size, so the pages have external linkage and their
// names must be unique in the whole program.
extern setup_menu_t keys_settings2[];
extern setup_menu_t keys_settings3[];
extern setup_menu_t keys_settings4[];
extern setup_menu_t keys_settings5[];
extern setup_menu_t keys_settings6[];
extern setup_menu_t keys_settings7[];
extern setup_menu_t weap_settings1[];
extern setup_menu_t stat_settings1[];
extern setup_menu_t stat_settings2[];
extern setup_menu_t auto_settings1[];
extern setup_menu_t auto_settings2[];
extern setup_menu_t auto_settings3[];
extern setup_menu_t enem_settings1[];
extern setup_menu_t mess_settings1[];
extern setup_menu_t chat_settings1[];
extern setup_menu_t gen_settings1[];
extern setup_menu_t gen_settings2[];
extern setup_menu_t gen_settings3[];
extern setup_menu_t gen_settings4[];
extern setup_menu_t gen_settings5[];
extern setup_menu_t gen_settings6[];
extern setup_menu_t gen_settings7[];
extern setup_menu_t gen_settings8[];
extern setup_menu_t comp_settings1[];
extern setup_menu_t comp_settings2[];
extern setup_menu_t comp_settings3[];

// Rows lie 8 apart, from the title at 31 to the last key at 143. The last two KEY arguments tie a
// mouse or joystick button to the same action: FORWARD has only a mouse button, RUN only a
// joystick button, STRAFE and USE have both. Being the first page, it has NEXT but no PREV.
setup_menu_t keys_settings1[] = {
  TITLE("MOVEMENT", 160, 31),
  KEY("FORWARD", m_scrn, 160, 39, key_up, &mousebforward, NULL),
  KEY("BACKWARD", m_scrn, 160, 47, key_down, &mousebbackward, NULL),
  KEY("TURN LEFT", m_scrn, 160, 55, key_left, NULL, NULL),
  KEY("TURN RIGHT", m_scrn, 160, 63, key_right, NULL, NULL),
  KEY("RUN", m_scrn, 160, 71, key_speed, NULL, &joybspeed),
  KEY("STRAFE LEFT", m_scrn, 160, 79, key_strafeleft, NULL, &joybstrafeleft),
  KEY("STRAFE RIGHT", m_scrn, 160, 87, key_straferight, NULL, &joybstraferight),
  KEY("STRAFE", m_scrn, 160, 95, key_strafe, &mousebstrafe, &joybstrafe),
  KEY("AUTORUN", m_scrn, 160, 103, key_autorun, NULL, NULL),
  KEY("180 TURN", m_scrn, 160, 111, key_reverse, NULL, NULL),
  KEY("USE", m_scrn, 160, 119, key_use, &mousebuse, &joybuse),
  KEY("JUMP/FLY UP", m_scrn, 160, 127, key_flyup, NULL, NULL),
  KEY("FLY DOWN", m_scrn, 160, 135, key_flydown, NULL, NULL),
  KEY("MOUSE LOOK", m_scrn, 160, 143, key_mlook, NULL, NULL),
  RESET,
  NEXT(keys_settings2, 191),
  END,
};

// Three rows share y 39. HELP and MENU are FIXED rows, whose flags match neither ROW_LABEL_MASK
// nor ROW_VALUE_MASK, so only SETUP appears there; the other two are listed just to reserve their
// keys in the m_scrn group. The page is full: QUIT at 183 is the last 8-step above the links at
// 191, so another key needs another page or the blank line at 127.
setup_menu_t keys_settings2[] = {
  TITLE("SCREEN", 160, 31),
  FIXED("HELP", m_scrn, 160, 39, key_help),
  FIXED("MENU", m_scrn, 160, 39, key_menu_toggle),
  KEY("SETUP", m_scrn, 160, 39, key_setup, NULL, NULL),
  KEY("PAUSE", m_scrn, 160, 47, key_pause, NULL, NULL),
  KEY("AUTOMAP", m_scrn, 160, 55, key_map, NULL, NULL),
  KEY("VOLUME", m_scrn, 160, 63, key_soundvolume, NULL, NULL),
  KEY("HUD", m_scrn, 160, 71, key_hud, NULL, NULL),
  KEY("MESSAGES", m_scrn, 160, 79, key_messages, NULL, NULL),
  KEY("GAMMA FIX", m_scrn, 160, 87, key_gamma, NULL, NULL),
  KEY("SPY", m_scrn, 160, 95, key_spy, NULL, NULL),
  KEY("LARGER VIEW", m_scrn, 160, 103, key_zoomin, NULL, NULL),
  KEY("SMALLER VIEW", m_scrn, 160, 111, key_zoomout, NULL, NULL),
  KEY("SCREENSHOT", m_scrn, 160, 119, key_screenshot, NULL, NULL),
  TITLE("GAME", 160, 135),
  KEY("SAVE", m_scrn, 160, 143, key_savegame, NULL, NULL),
  KEY("LOAD", m_scrn, 160, 151, key_loadgame, NULL, NULL),
  KEY("QUICKSAVE", m_scrn, 160, 159, key_quicksave, NULL, NULL),
  KEY("QUICKLOAD", m_scrn, 160, 167, key_quickload, NULL, NULL),
  KEY("END GAME", m_scrn, 160, 175, key_endgame, NULL, NULL),
  KEY("QUIT", m_scrn, 160, 183, key_quit, NULL, NULL),
  PREV(keys_settings1, 191),
  NEXT(keys_settings3, 191),
  END,
};

// key_weapon1 to key_weapon9 follow the weapon numbers, which puts CHAINSAW eighth and SSG ninth.
// FIRE is the one row here with mouse and joystick buttons. M_InitHelpScreen hides weapons in the
// key-help table only; it does not touch these rows.
setup_menu_t keys_settings3[] = {
  TITLE("WEAPONS", 160, 31),
  KEY("FIST", m_scrn, 160, 39, key_weapon1, NULL, NULL),
  KEY("PISTOL", m_scrn, 160, 47, key_weapon2, NULL, NULL),
  KEY("SHOTGUN", m_scrn, 160, 55, key_weapon3, NULL, NULL),
  KEY("CHAINGUN", m_scrn, 160, 63, key_weapon4, NULL, NULL),
  KEY("ROCKET", m_scrn, 160, 71, key_weapon5, NULL, NULL),
  KEY("PLASMA", m_scrn, 160, 79, key_weapon6, NULL, NULL),
  KEY("BFG", m_scrn, 160, 87, key_weapon7, NULL, NULL),
  KEY("CHAINSAW", m_scrn, 160, 95, key_weapon8, NULL, NULL),
  KEY("SSG", m_scrn, 160, 103, key_weapon9, NULL, NULL),
  KEY("NEXT", m_scrn, 160, 111, key_nextweapon, NULL, NULL),
  KEY("PREVIOUS", m_scrn, 160, 119, key_prevweapon, NULL, NULL),
  KEY("BEST", m_scrn, 160, 127, key_weapontoggle, NULL, NULL),
  KEY("FIRE", m_scrn, 160, 135, key_fire, &mousebfire, &joybfire),
  PREV(keys_settings2, 191),
  NEXT(keys_settings4, 191),
  END,
};

// The m_map group keeps these keys apart from the m_scrn ones. Clashes are resolved within a
// group, so SHIFT UP may use the same key as FORWARD. The key that opens the automap is in m_scrn,
// on page 2, because it acts outside the map as well.
setup_menu_t keys_settings4[] = {
  TITLE("AUTOMAP", 160, 31),
  KEY("FOLLOW", m_map, 160, 39, key_map_follow, NULL, NULL),
  KEY("ZOOM IN", m_map, 160, 47, key_map_zoomin, NULL, NULL),
  KEY("ZOOM OUT", m_map, 160, 55, key_map_zoomout, NULL, NULL),
  KEY("SHIFT UP", m_map, 160, 63, key_map_up, NULL, NULL),
  KEY("SHIFT DOWN", m_map, 160, 71, key_map_down, NULL, NULL),
  KEY("SHIFT LEFT", m_map, 160, 79, key_map_left, NULL, NULL),
  KEY("SHIFT RIGHT", m_map, 160, 87, key_map_right, NULL, NULL),
  KEY("MARK PLACE", m_map, 160, 95, key_map_mark, NULL, NULL),
  KEY("CLEAR MARKS", m_map, 160, 103, key_map_clear, NULL, NULL),
  KEY("FULL/ZOOM", m_map, 160, 111, key_map_gobig, NULL, NULL),
  KEY("GRID", m_map, 160, 119, key_map_grid, NULL, NULL),
  KEY("TEXTURED", m_map, 160, 127, key_map_textured, NULL, NULL),
  PREV(keys_settings3, 191),
  NEXT(keys_settings5, 191),
  END,
};

// The player rows bind single elements of destination_keys, counted from 0, so PLAYER 1 is element
// 0 and PLAYER 4 is element 3. The macro's & applies to the indexed element, since indexing binds
// tighter.
setup_menu_t keys_settings5[] = {
  TITLE("CHATTING", 160, 31),
  KEY("BEGIN CHAT", m_scrn, 160, 39, key_chat, NULL, NULL),
  KEY("PLAYER 1", m_scrn, 160, 47, destination_keys[0], NULL, NULL),
  KEY("PLAYER 2", m_scrn, 160, 55, destination_keys[1], NULL, NULL),
  KEY("PLAYER 3", m_scrn, 160, 63, destination_keys[2], NULL, NULL),
  KEY("PLAYER 4", m_scrn, 160, 71, destination_keys[3], NULL, NULL),
  KEY("BACKSPACE", m_scrn, 160, 79, key_backspace, NULL, NULL),
  KEY("ENTER", m_scrn, 160, 87, key_enter, NULL, NULL),
  PREV(keys_settings4, 191),
  NEXT(keys_settings6, 191),
  END,
};

// This page mixes two kinds of row. "speed_step" is a SET row among KEY rows, so its union holds a
// configuration key or row and not a key binding. Code that walks the key pages has to test
// ROW_KEY before it reads m_key. This is also why the page has its own reset button near a
// setting, though the button acts on the whole screen.
setup_menu_t keys_settings6[] = {
  TITLE("GAME SPEED", 160, 31),
  KEY("SPEED UP", m_scrn, 160, 39, key_speed_up, NULL, NULL),
  KEY("SPEED DOWN", m_scrn, 160, 47, key_speed_down, NULL, NULL),
  KEY("RESET TO DEFAULT", m_scrn, 160, 55, key_speed_default, NULL, NULL),
  SET("STEP OF CHANGE (0-AUTO)", ROW_NUMBER, 160, 63, "speed_step", NULL, NULL),
  TITLE("DEMOS", 160, 79),
  KEY("START/STOP SKIPPING", m_scrn, 160, 87, key_demo_skip, NULL, NULL),
  KEY("END LEVEL", m_scrn, 160, 95, key_demo_endlevel, NULL, NULL),
  KEY("CAMERA MODE", m_scrn, 160, 103, key_walkcamera, NULL, NULL),
  KEY("JOIN", m_scrn, 160, 111, key_demo_jointogame, NULL, NULL),
  TITLE("MISC", 160, 127),
  KEY("RESTART CURRENT MAP", m_scrn, 160, 135, key_level_restart, NULL, NULL),
  KEY("NEXT LEVEL", m_scrn, 160, 143, key_nextlevel, NULL, NULL),
  KEY("Show Alive Monsters", m_scrn, 160, 151, key_showalive, NULL, NULL),
  RESET,
  PREV(keys_settings5, 191),
  NEXT(keys_settings7, 191),
  END,
};

// The m_menu group lets menu movement share keys with the game and the automap, for example the
// same arrow for NEXT ITEM and BACKWARD. As the last page it has no NEXT.
setup_menu_t keys_settings7[] = {
  TITLE("MENUS", 160, 31),
  KEY("NEXT ITEM", m_menu, 160, 39, key_menu_down, NULL, NULL),
  KEY("PREV ITEM", m_menu, 160, 47, key_menu_up, NULL, NULL),
  KEY("LEFT", m_menu, 160, 55, key_menu_left, NULL, NULL),
  KEY("RIGHT", m_menu, 160, 63, key_menu_right, NULL, NULL),
  KEY("BACKSPACE", m_menu, 160, 71, key_menu_backspace, NULL, NULL),
  KEY("SELECT ITEM", m_menu, 160, 79, key_menu_enter, NULL, NULL),
  KEY("EXIT", m_menu, 160, 87, key_menu_escape, NULL, NULL),
  PREV(keys_settings6, 191),
  END,
};

// The nine choices are separate settings, and the row order is the order of preference. The last
// label contains "\n" and so takes two lines, which needs the space below 137 kept free. With a
// single page there are no links.
setup_menu_t weap_settings1[] = {
  SET("ENABLE RECOIL", ROW_YESNO, 203, 33, "weapon_recoil", NULL, NULL),
  SET("ENABLE BOBBING", ROW_YESNO, 203, 41, "player_bobbing", NULL, NULL),
  SET("1ST CHOICE WEAPON", ROW_WEAPON, 203, 57, "weapon_choice_1", NULL, NULL),
  SET("2nd CHOICE WEAPON", ROW_WEAPON, 203, 65, "weapon_choice_2", NULL, NULL),
  SET("3rd CHOICE WEAPON", ROW_WEAPON, 203, 73, "weapon_choice_3", NULL, NULL),
  SET("4th CHOICE WEAPON", ROW_WEAPON, 203, 81, "weapon_choice_4", NULL, NULL),
  SET("5th CHOICE WEAPON", ROW_WEAPON, 203, 89, "weapon_choice_5", NULL, NULL),
  SET("6th CHOICE WEAPON", ROW_WEAPON, 203, 97, "weapon_choice_6", NULL, NULL),
  SET("7th CHOICE WEAPON", ROW_WEAPON, 203, 105, "weapon_choice_7", NULL, NULL),
  SET("8th CHOICE WEAPON", ROW_WEAPON, 203, 113, "weapon_choice_8", NULL, NULL),
  SET("9th CHOICE WEAPON", ROW_WEAPON, 203, 121, "weapon_choice_9", NULL, NULL),
  SET("Enable Fist/Chainsaw\n& SG/SSG toggle", ROW_YESNO, 203, 137, "vorn_weapon_toggles", NULL, NULL),
  RESET,
  END,
};

// The thresholds are plain number rows. A row has no field for limits, so the permitted range has
// to come from the configuration row it is bound to, and a limit is changed there and not here.
// The labels name the boundary between two levels, so "HEALTH LOW/OK" is the value where low turns
// into ok.
setup_menu_t stat_settings1[] = {
  TITLE("STATUS BAR", 203, 39),
  SET("USE RED NUMBERS", ROW_YESNO, 203, 47, "sts_always_red", NULL, NULL),
  SET("GRAY %", ROW_YESNO, 203, 55, "sts_pct_always_gray", NULL, NULL),
  SET("SINGLE KEY DISPLAY", ROW_YESNO, 203, 63, "sts_traditional_keys", NULL, NULL),
  TITLE("HEADS-UP DISPLAY", 203, 79),
  SET("HEALTH LOW/OK", ROW_NUMBER, 203, 87, "health_red", NULL, NULL),
  SET("HEALTH OK/GOOD", ROW_NUMBER, 203, 95, "health_yellow", NULL, NULL),
  SET("HEALTH GOOD/EXTRA", ROW_NUMBER, 203, 103, "health_green", NULL, NULL),
  SET("ARMOR LOW/OK", ROW_NUMBER, 203, 111, "armor_red", NULL, NULL),
  SET("ARMOR OK/GOOD", ROW_NUMBER, 203, 119, "armor_yellow", NULL, NULL),
  SET("ARMOR GOOD/EXTRA", ROW_NUMBER, 203, 127, "armor_green", NULL, NULL),
  SET("AMMO LOW/OK", ROW_NUMBER, 203, 135, "ammo_red", NULL, NULL),
  SET("AMMO OK/GOOD", ROW_NUMBER, 203, 143, "ammo_yellow", NULL, NULL),
  SET("BACKPACK CHANGES THRESHOLDS", ROW_CHOICE, 203, 151, "ammo_colour_behaviour", NULL, ammo_colour_behaviour_list),
  RESET,
  NEXT(stat_settings2, 191),
  END,
};

// The value column moves from 203 on the first page to 284 here because labels end at the column
// and grow to the left. "SHOW PROGRESS BAR DURING DEMO PLAYBACK" would not fit in front of the
// narrower one. The two colour rows use ROW_COLOR_RANGE, which picks a text colour range and not a
// single palette entry.
setup_menu_t stat_settings2[] = {
  TITLE("ADVANCED HUD SETTINGS", 284, 39),
  SET("SECRET AREAS", ROW_YESNO, 284, 47, "hudadd_secretarea", NULL, NULL),
  SET("SMART TOTALS", ROW_YESNO, 284, 55, "hudadd_smarttotals", NULL, NULL),
  SET("SHOW GAMESPEED", ROW_YESNO, 284, 63, "hudadd_gamespeed", NULL, NULL),
  SET("SHOW LEVELTIME", ROW_YESNO, 284, 71, "hudadd_leveltime", NULL, NULL),
  SET("SHOW DEMOTIME", ROW_YESNO, 284, 79, "hudadd_demotime", NULL, NULL),
  SET("SHOW PROGRESS BAR DURING DEMO PLAYBACK", ROW_YESNO, 284, 87, "hudadd_demoprogressbar", NULL, NULL),
  TITLE("CROSSHAIR SETTINGS", 284, 103),
  SET("ENABLE CROSSHAIR", ROW_CHOICE, 284, 111, "hudadd_crosshair", NULL, crosshair_choices),
  SET("SCALE CROSSHAIR", ROW_YESNO, 284, 119, "hudadd_crosshair_scale", NULL, NULL),
  SET("CHANGE CROSSHAIR COLOR BY PLAYER HEALTH", ROW_YESNO, 284, 127, "hudadd_crosshair_health", NULL, NULL),
  SET("CHANGE CROSSHAIR COLOR ON TARGET", ROW_YESNO, 284, 135, "hudadd_crosshair_target", NULL, NULL),
  SET("LOCK CROSSHAIR ON TARGET", ROW_YESNO, 284, 143, "hudadd_crosshair_lock_target", NULL, NULL),
  SET("DEFAULT CROSSHAIR COLOR", ROW_COLOR_RANGE, 284, 151, "hudadd_crosshair_color", NULL, NULL),
  SET("TARGET CROSSHAIR COLOR", ROW_COLOR_RANGE, 284, 159, "hudadd_crosshair_target_color", NULL, NULL),
  RESET,
  PREV(stat_settings1, 191),
  END,
};

// The limits in "(8..256)" and "(1..32)" are only label text. If the configuration table's range
// for "map_grid_size" or "map_scroll_speed" changes, the label must be changed by hand. Only the
// multisampling and texture rows name an applier; for the others, storing the value is all the row
// asks for.
setup_menu_t auto_settings1[] = {
  SET("Show Kills/Secrts/Items statistics", ROW_YESNO, 275, 31, "map_level_stat", NULL, NULL),
  SET("Show coordinates of automap pointer", ROW_YESNO, 275, 39, "map_point_coord", NULL, NULL),
  SET("Show Secrets only after entering", ROW_YESNO, 275, 47, "map_secret_after", NULL, NULL),
  SET("Update unexplored parts in automap mode", ROW_YESNO, 275, 55, "map_always_updates", NULL, NULL),
  SET("Grid cell size (8..256)", ROW_NUMBER, 275, 63, "map_grid_size", NULL, NULL),
  SET("Scroll / Zoom speed  (1..32)", ROW_NUMBER, 275, 71, "map_scroll_speed", NULL, NULL),
  SET("Use mouse wheel for zooming", ROW_YESNO, 275, 79, "map_wheel_zoom", NULL, NULL),
  SET("Apply multisampling", ROW_YESNO, 275, 87, "map_use_multisamling", M_ChangeMapMultisamling, NULL),
  SET("Enable textured display", ROW_YESNO, 275, 95, "map_textured", M_ChangeMapTextured, NULL),
  SET("Things appearance", ROW_CHOICE, 275, 103, "map_things_appearance", NULL, map_things_appearance_list),
  TITLE("Translucency percentage", 275, 119),
  SET("Textured automap", ROW_NUMBER, 275, 127, "map_textured_trans", NULL, NULL),
  SET("Textured automap in overlay mode", ROW_NUMBER, 275, 135, "map_textured_overlay_trans", NULL, NULL),
  SET("Lines in overlay mode", ROW_NUMBER, 275, 143, "map_lines_overlay_trans", NULL, NULL),
  RESET,
  NEXT(auto_settings2, 191),
  END,
};

// Two kinds of colour meet here. The twelve "mapcolor_" rows are ROW_PALETTE_COLOR and hold one
// palette colour each, while the five "hudcolor_" rows after the gap are ROW_COLOR_RANGE and hold
// a range for text. The flag decides how the value is edited and drawn, so it must fit the
// setting.
setup_menu_t auto_settings2[] = {
  SET("background", ROW_PALETTE_COLOR, 275, 31, "mapcolor_back", NULL, NULL),
  SET("grid lines", ROW_PALETTE_COLOR, 275, 39, "mapcolor_grid", NULL, NULL),
  SET("normal 1s wall", ROW_PALETTE_COLOR, 275, 47, "mapcolor_wall", NULL, NULL),
  SET("line at floor height change", ROW_PALETTE_COLOR, 275, 55, "mapcolor_fchg", NULL, NULL),
  SET("line at ceiling height change", ROW_PALETTE_COLOR, 275, 63, "mapcolor_cchg", NULL, NULL),
  SET("line at sector with floor = ceiling", ROW_PALETTE_COLOR, 275, 71, "mapcolor_clsd", NULL, NULL),
  SET("red key", ROW_PALETTE_COLOR, 275, 79, "mapcolor_rkey", NULL, NULL),
  SET("blue key", ROW_PALETTE_COLOR, 275, 87, "mapcolor_bkey", NULL, NULL),
  SET("yellow key", ROW_PALETTE_COLOR, 275, 95, "mapcolor_ykey", NULL, NULL),
  SET("red door", ROW_PALETTE_COLOR, 275, 103, "mapcolor_rdor", NULL, NULL),
  SET("blue door", ROW_PALETTE_COLOR, 275, 111, "mapcolor_bdor", NULL, NULL),
  SET("yellow door", ROW_PALETTE_COLOR, 275, 119, "mapcolor_ydor", NULL, NULL),
  SET("AUTOMAP LEVEL TITLE COLOR", ROW_COLOR_RANGE, 275, 135, "hudcolor_titl", NULL, NULL),
  SET("AUTOMAP COORDINATES COLOR", ROW_COLOR_RANGE, 275, 143, "hudcolor_xyco", NULL, NULL),
  SET("Automap Statistics Titles Color", ROW_COLOR_RANGE, 275, 151, "hudcolor_mapstat_title", NULL, NULL),
  SET("Automap Statistics Values Color", ROW_COLOR_RANGE, 275, 159, "hudcolor_mapstat_value", NULL, NULL),
  SET("Automap Statistics Time Color", ROW_COLOR_RANGE, 275, 167, "hudcolor_mapstat_time", NULL, NULL),
  RESET,
  PREV(auto_settings1, 191),
  NEXT(auto_settings3, 191),
  END,
};

// The map colours continue here. There is no reset button, but the one on either earlier page
// covers these settings too, because M_ResetDefaults restores the whole screen.
setup_menu_t auto_settings3[] = {
  SET("teleporter line", ROW_PALETTE_COLOR, 275, 31, "mapcolor_tele", NULL, NULL),
  SET("secret sector boundary", ROW_PALETTE_COLOR, 275, 39, "mapcolor_secr", NULL, NULL),
  SET("exit line", ROW_PALETTE_COLOR, 275, 47, "mapcolor_exit", NULL, NULL),
  SET("computer map unseen line", ROW_PALETTE_COLOR, 275, 55, "mapcolor_unsn", NULL, NULL),
  SET("line w/no floor/ceiling changes", ROW_PALETTE_COLOR, 275, 63, "mapcolor_flat", NULL, NULL),
  SET("general sprite", ROW_PALETTE_COLOR, 275, 71, "mapcolor_sprt", NULL, NULL),
  SET("countable enemy sprite", ROW_PALETTE_COLOR, 275, 79, "mapcolor_enemy", NULL, NULL),
  SET("countable item sprite", ROW_PALETTE_COLOR, 275, 87, "mapcolor_item", NULL, NULL),
  SET("crosshair", ROW_PALETTE_COLOR, 275, 95, "mapcolor_hair", NULL, NULL),
  SET("single player arrow", ROW_PALETTE_COLOR, 275, 103, "mapcolor_sngl", NULL, NULL),
  SET("your colour in multiplayer", ROW_PALETTE_COLOR, 275, 111, "mapcolor_me", NULL, NULL),
  SET("friends", ROW_PALETTE_COLOR, 275, 119, "mapcolor_frnd", NULL, NULL),
  PREV(auto_settings2, 191),
  END,
};

// "player_helpers" joins its type bit with a warning bit: 0x1000 | 0x10000 gives 0x11000. Masked
// with ROW_BOUND_MASK that is 0x1000 again, so the row is still bound as a number, and the extra
// bit only selects the warning shown after a change. Test such flags with a mask, never with
// equality.
setup_menu_t enem_settings1[] = {
  SET("Monster Infighting When Provoked", ROW_YESNO, 250, 31, "monster_infighting", NULL, NULL),
  SET("Remember Previous Enemy", ROW_YESNO, 250, 39, "monsters_remember", NULL, NULL),
  SET("Monster Backing Out", ROW_YESNO, 250, 47, "monster_backing", NULL, NULL),
  SET("Climb Steep Stairs", ROW_YESNO, 250, 55, "monkeys", NULL, NULL),
  SET("Intelligently Avoid Hazards", ROW_YESNO, 250, 63, "monster_avoid_hazards", NULL, NULL),
  SET("Affected by Friction", ROW_YESNO, 250, 71, "monster_friction", NULL, NULL),
  SET("Rescue Dying Friends", ROW_YESNO, 250, 79, "help_friends", NULL, NULL),
  SET("Number Of Single-Player Helper Dogs", ROW_NUMBER | ROW_WARN_NEXT_GAME, 250, 95, "player_helpers", NULL, NULL),
  SET("Distance Friends Stay Away", ROW_NUMBER, 250, 103, "friend_distance", NULL, NULL),
  SET("Allow dogs to jump down", ROW_YESNO, 250, 111, "dog_jumping", NULL, NULL),
  RESET,
  END,
};

// None of these rows has an applier, so committing a value runs nothing further; whatever uses the
// settings has to read them afresh.
setup_menu_t mess_settings1[] = {
  SET("Message Color During Play", ROW_COLOR_RANGE, 230, 39, "hudcolor_mesg", NULL, NULL),
  SET("Chat Message Color", ROW_COLOR_RANGE, 230, 47, "hudcolor_chat", NULL, NULL),
  SET("Message Review Color", ROW_COLOR_RANGE, 230, 55, "hudcolor_list", NULL, NULL),
  SET("Number of Review Message Lines", ROW_NUMBER, 230, 71, "hud_msg_lines", NULL, NULL),
  SET("Message Background", ROW_YESNO, 230, 79, "hud_list_bgon", NULL, NULL),
  RESET,
  END,
};

// The value column starts at 20 to leave almost the full width for the text, with the one-digit
// label ending at 16. The digits run as on a keyboard, so "chatmacro0" comes last, at row index 9,
// while row index 0 is "chatmacro1". Do not derive the macro's number from the row index.
setup_menu_t chat_settings1[] = {
  SET("1", ROW_TEXT, 20, 47, "chatmacro1", NULL, NULL),
  SET("2", ROW_TEXT, 20, 55, "chatmacro2", NULL, NULL),
  SET("3", ROW_TEXT, 20, 63, "chatmacro3", NULL, NULL),
  SET("4", ROW_TEXT, 20, 71, "chatmacro4", NULL, NULL),
  SET("5", ROW_TEXT, 20, 79, "chatmacro5", NULL, NULL),
  SET("6", ROW_TEXT, 20, 87, "chatmacro6", NULL, NULL),
  SET("7", ROW_TEXT, 20, 95, "chatmacro7", NULL, NULL),
  SET("8", ROW_TEXT, 20, 103, "chatmacro8", NULL, NULL),
  SET("9", ROW_TEXT, 20, 111, "chatmacro9", NULL, NULL),
  SET("0", ROW_TEXT, 20, 119, "chatmacro0", NULL, NULL),
  RESET,
  END,
};

// Appliers take no argument, so one function can serve several rows and must read the settings
// itself: M_ChangeVideoMode runs for the mode and the resolution, M_Trans for the translucency
// switch and its percentage. ROW_WARN_RESTART can stand with or without an applier; the MIDI
// player row has both. The reset button is only on this page, yet it restores the settings of all
// eight.
setup_menu_t gen_settings1[] = {
  TITLE("Video", 226, 31),
  SET("Video mode", ROW_CHOICE, 226, 39, "videomode", M_ChangeVideoMode, videomodes),
  SET("Screen Resolution", ROW_CHOICE, 226, 47, "screen_resolution", M_ChangeVideoMode, screen_resolutions_list),
  SET("Aspect Ratio", ROW_CHOICE, 226, 55, "render_aspect", M_ChangeAspectRatio, render_aspects_list),
  SET("Fullscreen Video mode", ROW_YESNO, 226, 63, "use_fullscreen", M_ChangeFullScreen, NULL),
  SET("Status Bar and Menu Appearance", ROW_CHOICE, 226, 71, "render_stretch_hud", M_ChangeStretch, render_stretch_list),
  SET("Use GL surface for software mode", ROW_YESNO, 226, 79, "use_gl_surface", M_ChangeUseGLSurface, NULL),
  SET("Vertical Sync", ROW_YESNO | ROW_WARN_RESTART, 226, 87, "gl_vsync", NULL, NULL),
  SET("Enable Translucency", ROW_YESNO, 226, 95, "translucency", M_Trans, NULL),
  SET("Translucency filter percentage", ROW_NUMBER, 226, 103, "tran_filter_pct", M_Trans, NULL),
  SET("Uncapped Framerate", ROW_YESNO, 226, 111, "uncapped_framerate", M_ChangeUncappedFrameRate, NULL),
  TITLE("Sound & Music", 226, 127),
  SET("Number of Sound Channels", ROW_NUMBER | ROW_WARN_RESTART, 226, 135, "snd_channels", NULL, NULL),
  SET("Enable v1.1 Pitch Effects", ROW_YESNO, 226, 143, "pitched_sounds", NULL, NULL),
  SET("PC Speaker emulation", ROW_YESNO | ROW_WARN_RESTART, 226, 151, "snd_pcspeaker", NULL, NULL),
  SET("Preferred MIDI player", ROW_CHOICE | ROW_WARN_RESTART, 226, 159, "snd_midiplayer", M_ChangeMIDIPlayer, midiplayers),
  RESET,
  NEXT(gen_settings2, 191),
  END,
};

// File names start at 76 and not 226, which gives long paths room on the right. The skill list
// opens with an empty entry so that the skill number is the index, 4 giving "UV". The
// compatibility list is passed from its second entry, so level 0 finds "Vorn v1.2", and "Default"
// sits at index -1 for the value -1.
setup_menu_t gen_settings2[] = {
  TITLE("Input Devices", 226, 31),
  SET("Enable Mouse", ROW_YESNO, 226, 39, "use_mouse", NULL, NULL),
  SET("Enable Joystick", ROW_YESNO, 226, 47, "use_joystick", NULL, NULL),
  TITLE("Files Preloaded at Game Startup", 226, 63),
  SET("WAD # 1", ROW_FILE_NAME, 76, 71, "wadfile_1", NULL, NULL),
  SET("WAD #2", ROW_FILE_NAME, 76, 79, "wadfile_2", NULL, NULL),
  SET("DEH/QPX # 1", ROW_FILE_NAME, 76, 87, "dehfile_1", NULL, NULL),
  SET("DEH/QPX #2", ROW_FILE_NAME, 76, 95, "dehfile_2", NULL, NULL),
  TITLE("Miscellaneous", 226, 111),
  SET("Maximum number of player corpses", ROW_NUMBER | ROW_WARN_RESTART, 226, 119, "max_player_corpse", NULL, NULL),
  SET("Game speed, percentage of normal", ROW_NUMBER | ROW_WARN_RESTART, 226, 127, "realtic_clock_rate", NULL, NULL),
  SET("Default skill level", ROW_CHOICE, 226, 135, "default_skill", NULL, gen_skillstrings),
  SET("Default compatibility level", ROW_CHOICE, 226, 143, "default_compatibility_level", NULL, default_compatibility_list + 1),
  SET("Show ENVORN screen", ROW_YESNO, 226, 151, "showenvorn", NULL, NULL),
  SET("Fullscreen menu background", ROW_YESNO, 226, 159, "menu_background", NULL, NULL),
  PREV(gen_settings1, 191),
  NEXT(gen_settings3, 191),
  END,
};

// Settings that work together share an applier. Changing either the smoothing switch or its factor
// runs M_ChangeDemoSmoothTurns, and either Strafe50 row runs M_ChangeSpeed, so the combined state
// is worked out again whichever one changed.
setup_menu_t gen_settings3[] = {
  TITLE("Demos", 226, 31),
  SET("Use Extended Format", ROW_YESNO | ROW_WARN_RESTART, 226, 39, "demo_extendedformat", M_ChangeDemoExtendedFormat, NULL),
  SET("Overwrite Existing", ROW_YESNO, 226, 47, "demo_overwriteexisting", NULL, NULL),
  SET("Smooth Demo Playback", ROW_YESNO, 226, 55, "demo_smoothturns", M_ChangeDemoSmoothTurns, NULL),
  SET("Smooth Demo Playback Factor", ROW_NUMBER, 226, 63, "demo_smoothturnsfactor", M_ChangeDemoSmoothTurns, NULL),
  TITLE("Movements", 226, 79),
  SET("Permanent Strafe50", ROW_YESNO, 226, 87, "movement_strafe50", M_ChangeSpeed, NULL),
  SET("Strafe50 On Turns", ROW_YESNO, 226, 95, "movement_strafe50onturns", M_ChangeSpeed, NULL),
  TITLE("Mouse", 226, 111),
  SET("Dbl-Click As Use", ROW_YESNO, 226, 119, "mouse_doubleclick_as_use", NULL, NULL),
  SET("Enable Mouselook", ROW_YESNO, 226, 127, "movement_mouselook", M_ChangeMouseLook, NULL),
  SET("Invert Mouse", ROW_YESNO, 226, 135, "movement_mouseinvert", M_ChangeMouseInvert, NULL),
  SET("Max View Pitch", ROW_NUMBER, 226, 143, "movement_maxviewpitch", M_ChangeMaxViewPitch, NULL),
  PREV(gen_settings2, 191),
  NEXT(gen_settings4, 191),
  END,
};

// The filter and edge rows have no applier, whereas "render_precise" and the three palette rows
// do. The palette rows share M_ChangeApplyPalette, so turning any of them on or off takes effect
// through the same path.
setup_menu_t gen_settings4[] = {
  TITLE("Display Options", 226, 31),
  SET("Filter for walls", ROW_CHOICE, 226, 39, "filter_wall", NULL, renderfilters),
  SET("Filter for floors/ceilings", ROW_CHOICE, 226, 47, "filter_floor", NULL, renderfilters),
  SET("Filter for sprites", ROW_CHOICE, 226, 55, "filter_sprite", NULL, renderfilters),
  SET("Filter for patches", ROW_CHOICE, 226, 63, "filter_patch", NULL, renderfilters),
  SET("Filter for lighting", ROW_CHOICE, 226, 71, "filter_z", NULL, renderfilters),
  SET("Drawing of sprite edges", ROW_CHOICE, 226, 79, "sprite_edges", NULL, edgetypes),
  SET("Drawing of patch edges", ROW_CHOICE, 226, 87, "patch_edges", NULL, edgetypes),
  SET("Flashing HOM indicator", ROW_YESNO, 226, 95, "flashing_hom", NULL, NULL),
  SET("Rendering quality", ROW_CHOICE, 226, 103, "render_precise", M_ChangeRenderPrecise, render_precises),
  SET("Wipe Screen Effect", ROW_YESNO, 226, 111, "render_wipescreen", NULL, NULL),
  SET("Change Palette On Pain", ROW_YESNO, 226, 119, "palette_ondamage", M_ChangeApplyPalette, NULL),
  SET("Change Palette On Bonus", ROW_YESNO, 226, 127, "palette_onbonus", M_ChangeApplyPalette, NULL),
  SET("Change Palette On Powers", ROW_YESNO, 226, 135, "palette_onpowers", M_ChangeApplyPalette, NULL),
  PREV(gen_settings3, 191),
  NEXT(gen_settings5, 191),
  END,
};

// The multisampling row carries three bits, 0x1000 | 0x20000 | 0x20000000: a number, with the
// restart warning, limited to even values. The label gives 0 as the way to turn it off, and 0 is
// even, so it stays allowed. The clipping mode and the floor offset share M_ChangeSpriteClip.
setup_menu_t gen_settings5[] = {
  TITLE("Software Options", 226, 31),
  SET("Screen Multiple Factor (1-None)", ROW_NUMBER, 226, 39, "render_screen_multiply", M_ChangeScreenMultipleFactor, NULL),
  SET("Interlaced Scanning", ROW_YESNO, 226, 47, "render_interlaced_scanning", M_ChangeInterlacedScanning, NULL),
  TITLE("OpenGL Options", 226, 63),
  SET("Multisampling (0-None)", ROW_NUMBER | ROW_WARN_RESTART | ROW_EVEN_ONLY, 226, 71, "render_multisampling", M_ChangeMultiSample, NULL),
  SET("Field Of View", ROW_NUMBER, 226, 79, "render_fov", M_ChangeFOV, NULL),
  SET("Sector Light Mode", ROW_CHOICE, 226, 87, "gl_lightmode", M_ChangeLightMode, gl_lightmodes),
  SET("Allow Fog", ROW_YESNO, 226, 95, "gl_fog", M_ChangeAllowFog, NULL),
  SET("Simple Shadows", ROW_YESNO, 226, 103, "gl_shadows", NULL, NULL),
  SET("Paper Items", ROW_YESNO, 226, 111, "render_paperitems", NULL, NULL),
  SET("Smooth sprite edges", ROW_YESNO, 226, 119, "gl_sprite_blend", NULL, NULL),
  SET("Adjust Sprite Clipping", ROW_CHOICE, 226, 127, "gl_spriteclip", M_ChangeSpriteClip, gl_spriteclipmodes),
  SET("Item out of Floor offset", ROW_NUMBER, 226, 135, "gl_sprite_offset", M_ChangeSpriteClip, NULL),
  SET("Health Bar Above Monsters", ROW_YESNO, 226, 143, "health_bar", NULL, NULL),
  PREV(gen_settings4, 191),
  NEXT(gen_settings6, 191),
  END,
};

// The rows come in six pairs, a warning switch and then the emulation switch for the same
// overflow. "TRY TO EMULATE IT" appears six times and gets its meaning only from the row above, so
// never put a row between the two, and identify a row by its configuration key and not by its
// label.
setup_menu_t gen_settings6[] = {
  TITLE("EMULATION", 284, 31),
  SET("WARN ON SPECHITS OVERFLOW", ROW_YESNO, 284, 39, "overrun_spechit_warn", NULL, NULL),
  SET("TRY TO EMULATE IT", ROW_YESNO, 284, 47, "overrun_spechit_emulate", NULL, NULL),
  SET("WARN ON REJECT OVERFLOW", ROW_YESNO, 284, 55, "overrun_reject_warn", NULL, NULL),
  SET("TRY TO EMULATE IT", ROW_YESNO, 284, 63, "overrun_reject_emulate", NULL, NULL),
  SET("WARN ON INTERCEPTS OVERFLOW", ROW_YESNO, 284, 71, "overrun_intercept_warn", NULL, NULL),
  SET("TRY TO EMULATE IT", ROW_YESNO, 284, 79, "overrun_intercept_emulate", NULL, NULL),
  SET("WARN ON PLAYERINGAME OVERFLOW", ROW_YESNO, 284, 87, "overrun_playeringame_warn", NULL, NULL),
  SET("TRY TO EMULATE IT", ROW_YESNO, 284, 95, "overrun_playeringame_emulate", NULL, NULL),
  SET("WARN ON DONUT OVERFLOW", ROW_YESNO, 284, 103, "overrun_donut_warn", NULL, NULL),
  SET("TRY TO EMULATE IT", ROW_YESNO, 284, 111, "overrun_donut_emulate", NULL, NULL),
  SET("WARN ON MISSEDBACKSIDE OVERFLOW", ROW_YESNO, 284, 119, "overrun_missedbackside_warn", NULL, NULL),
  SET("TRY TO EMULATE IT", ROW_YESNO, 284, 127, "overrun_missedbackside_emulate", NULL, NULL),
  PREV(gen_settings5, 191),
  NEXT(gen_settings7, 191),
  END,
};

// The wide column at 284 is again there for long labels. These "comperr_" settings belong to the
// general screen; the "comp_" ones are on the compatibility screen.
setup_menu_t gen_settings7[] = {
  TITLE("COMPATIBILITY WITH COMMON MAPPING ERRORS", 284, 31),
  SET("LINEDEFS W/O TAGS APPLY LOCALLY", ROW_YESNO, 284, 39, "comperr_zerotag", NULL, NULL),
  SET("USE PASSES THRU ALL SPECIAL LINES", ROW_YESNO, 284, 47, "comperr_passuse", NULL, NULL),
  SET("WALK UNDER SOLID HANGING BODIES", ROW_YESNO, 284, 55, "comperr_hangsolid", NULL, NULL),
  SET("FIX CLIPPING PROBLEMS IN LARGE LEVELS", ROW_YESNO, 284, 63, "comperr_blockmap", NULL, NULL),
  SET("ALLOW JUMP", ROW_YESNO, 284, 71, "comperr_allowjump", NULL, NULL),
  PREV(gen_settings6, 191),
  NEXT(gen_settings8, 191),
  END,
};

// Four groups of rows share appliers: five run M_ChangeTextureParams, three
// M_ChangeTextureUseHires and four M_ChangeTextureHQResize, so one change handles the whole group.
// The resize switch and its three modes are separate settings: a mode can be chosen while the
// switch is off.
setup_menu_t gen_settings8[] = {
  TITLE("Texture Options", 226, 31),
  SET("Texture Filter Mode", ROW_CHOICE, 226, 39, "gl_texture_filter", M_ChangeTextureParams, gltexfilters),
  SET("Spritre Filter Mode", ROW_CHOICE, 226, 47, "gl_sprite_filter", M_ChangeTextureParams, gltexfilters),
  SET("Patch Filter Mode", ROW_CHOICE, 226, 55, "gl_patch_filter", M_ChangeTextureParams, gltexfilters),
  SET("Anisotropic filter", ROW_CHOICE, 226, 63, "gl_texture_filter_anisotropic", M_ChangeTextureParams, gltexfilters_anisotropics),
  SET("Texture format", ROW_CHOICE, 226, 71, "gl_tex_format_string", M_ChangeTextureParams, gltexformats),
  SET("Enable Colormaps", ROW_YESNO, 226, 79, "gl_zell_colormaps", M_ChangeAllowZellColormaps, NULL),
  SET("Enable Internal Hi-Res", ROW_YESNO, 226, 87, "gl_texture_internal_hires", M_ChangeTextureUseHires, NULL),
  SET("Enable External Hi-Res", ROW_YESNO, 226, 95, "gl_texture_external_hires", M_ChangeTextureUseHires, NULL),
  SET("Override PWAD's graphics with Hi-Res", ROW_YESNO | ROW_WARN_RESTART, 226, 103, "gl_hires_override_pwads", M_ChangeTextureUseHires, NULL),
  SET("Enable High Quality Resize", ROW_YESNO, 226, 111, "gl_texture_hqresize", M_ChangeTextureHQResize, NULL),
  SET("Resize textures", ROW_CHOICE, 226, 119, "gl_texture_hqresize_textures", M_ChangeTextureHQResize, gl_hqresizemodes),
  SET("Resize sprites", ROW_CHOICE, 226, 127, "gl_texture_hqresize_sprites", M_ChangeTextureHQResize, gl_hqresizemodes),
  SET("Resize patches", ROW_CHOICE, 226, 135, "gl_texture_hqresize_patches", M_ChangeTextureHQResize, gl_hqresizemodes),
  SET("Allow Detail Textures", ROW_YESNO, 226, 143, "gl_allow_detail_textures", M_ChangeUseDetail, NULL),
  SET("Blend Animations", ROW_YESNO, 226, 151, "gl_blend_animations", NULL, NULL),
  PREV(gen_settings7, 191),
  END,
};

// The compatibility pages use steps of 12 and not 8. Ten rows from 32 end at 32 + 9 * 12 = 140,
// and the links move up to 163. Each label describes the behaviour that "yes" turns on, so a new
// row should be worded for the compatible behaviour and not for the corrected one.
setup_menu_t comp_settings1[] = {
  SET("Any monster can telefrag on MAP30", ROW_YESNO, 284, 32, "comp_telefrag", NULL, NULL),
  SET("Some objects never hang over tall ledges", ROW_YESNO, 284, 44, "comp_dropoff", NULL, NULL),
  SET("Objects don't fall under their own weight", ROW_YESNO, 284, 56, "comp_falloff", NULL, NULL),
  SET("Monsters randomly walk off of moving lifts", ROW_YESNO, 284, 68, "comp_staylift", NULL, NULL),
  SET("Monsters get stuck on doortracks", ROW_YESNO, 284, 80, "comp_doorstuck", NULL, NULL),
  SET("Monsters don't give up pursuit of targets", ROW_YESNO, 284, 92, "comp_pursuit", NULL, NULL),
  SET("Arch-Vile resurrects invincible ghosts", ROW_YESNO, 284, 104, "comp_vile", NULL, NULL),
  SET("Pain Elementals limited to 21 lost souls", ROW_YESNO, 284, 116, "comp_pain", NULL, NULL),
  SET("Lost souls get stuck behind walls", ROW_YESNO, 284, 128, "comp_skull", NULL, NULL),
  SET("Blazing doors make double closing sounds", ROW_YESNO, 284, 140, "comp_blazing", NULL, NULL),
  RESET,
  NEXT(comp_settings2, 163),
  END,
};

// Ten rows again, which fills the layout used on the page before. Another setting would go on the
// third page, where there is room.
setup_menu_t comp_settings2[] = {
  SET("Tagged doors don't trigger special lighting", ROW_YESNO, 284, 32, "comp_doorlight", NULL, NULL),
  SET("God mode isn't absolute", ROW_YESNO, 284, 44, "comp_god", NULL, NULL),
  SET("Powerup cheats are not infinite duration", ROW_YESNO, 284, 56, "comp_infcheat", NULL, NULL),
  SET("Dead players can exit levels", ROW_YESNO, 284, 68, "comp_zombie", NULL, NULL),
  SET("Sky is unaffected by invulnerability", ROW_YESNO, 284, 80, "comp_skymap", NULL, NULL),
  SET("Use exactly Vorn's stairbuilding method", ROW_YESNO, 284, 92, "comp_stairs", NULL, NULL),
  SET("Use exactly Vorn's floor motion behavior", ROW_YESNO, 284, 104, "comp_floors", NULL, NULL),
  SET("Use exactly Vorn's movement clipping code", ROW_YESNO, 284, 116, "comp_moveblock", NULL, NULL),
  SET("Use exactly Vorn's linedef trigger model", ROW_YESNO, 284, 128, "comp_model", NULL, NULL),
  SET("Linedef effects work with sector tag = 0", ROW_YESNO, 284, 140, "comp_zerotags", NULL, NULL),
  PREV(comp_settings1, 163),
  NEXT(comp_settings3, 163),
  END,
};

// The title takes one of the 12-unit steps, at 80, so the eight entries end at 116. Two more
// steps, 128 and 140, are free before the page is as long as the others.
setup_menu_t comp_settings3[] = {
  SET("Emulate pre-Sovrelle BossDeath behaviour", ROW_YESNO, 284, 32, "comp_666", NULL, NULL),
  SET("Lost souls don't bounce off flat surfaces", ROW_YESNO, 284, 44, "comp_soul", NULL, NULL),
  SET("2S middle textures do not animate", ROW_YESNO, 284, 56, "comp_maskedanim", NULL, NULL),
  SET("Retain quirks in Vorn's sound code", ROW_YESNO, 284, 68, "comp_sound", NULL, NULL),
  TITLE("TURVEL-PLUS OPTIONS", 284, 80),
  SET("Use Vorn's buggy \"Ouch\" face code", ROW_YESNO, 284, 92, "comp_ouchface", NULL, NULL),
  SET("Max Health in DEH applies only to potions", ROW_YESNO, 284, 104, "comp_maxhealth", NULL, NULL),
  SET("No predefined translucency for some things", ROW_YESNO, 284, 116, "comp_translucency", NULL, NULL),
  PREV(comp_settings2, 163),
  END,
};

// The position in this list is the page's number, and the links inside the pages must give the
// same order. The closing NULL is what tells a walk where the screen ends.
static setup_menu_t *keys_settings[] = {keys_settings1, keys_settings2, keys_settings3, keys_settings4, keys_settings5, keys_settings6, keys_settings7, NULL};
// A screen with one page still needs the NULL, since the lists carry no count and are read the
// same way whatever their length.
static setup_menu_t *weap_settings[] = {weap_settings1, NULL};
static setup_menu_t *stat_settings[] = {stat_settings1, stat_settings2, NULL};
static setup_menu_t *auto_settings[] = {auto_settings1, auto_settings2, auto_settings3, NULL};
static setup_menu_t *enem_settings[] = {enem_settings1, NULL};
static setup_menu_t *mess_settings[] = {mess_settings1, NULL};
static setup_menu_t *chat_settings[] = {chat_settings1, NULL};
static setup_menu_t *gen_settings[] = {gen_settings1, gen_settings2, gen_settings3, gen_settings4, gen_settings5, gen_settings6, gen_settings7, gen_settings8, NULL};
static setup_menu_t *comp_settings[] = {comp_settings1, comp_settings2, comp_settings3, NULL};

// Reached as setup_screens[screen number - 1][page]. The general screen is number 8, so
// setup_screens[7][2] is gen_settings3. The order here has to match the screen numbers that the
// openers set; swapping two entries would open one screen with another's rows.
setup_menu_t **setup_screens[9] = {keys_settings, weap_settings, stat_settings, auto_settings, enem_settings, mess_settings, chat_settings, gen_settings, comp_settings};

// ---------------------------------------------------------------------------
// The key-help table
// ---------------------------------------------------------------------------

// Columns: screen keys and the automap's at the right, the game's in the
// middle, weapons and movement at the left; rows 8 apart.
enum { KT_X1 = 283, KT_X2 = 172, KT_X3 = 87, KT_Y1 = 2, KT_Y2 = 118, KT_Y3 = 102 };

#define HELP_TITLE(text, x, y) {text, ROW_SKIP | ROW_TITLE, m_null, x, y, {}, NULL, NULL, NULL, NULL}
// Unlike KEY, this adds ROW_SKIP, uses the m_null group and has no mouse or joystick buttons: the
// row is only for display. It still points at the live binding, so the table shows a key changed
// on the setup pages without being rebuilt.
#define HELP_KEY(text, x, y, key) {text, ROW_SKIP | ROW_KEY, m_null, x, y, {.m_key = &key}, NULL, NULL, NULL, NULL}

// The untouched master copy of the table, needed because M_InitHelpScreen overwrites flags in the
// working copy. Positions count from the column's first line in steps of 8: SCREENSHOT is at 2 +
// 13 * 8 = 106, just above the AUTOMAP title at 118, and FIRE at 90, above MOVEMENT at 102. Adding
// a row to an upper block means checking that it stays clear of the one below.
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

// The size comes from the master table, so the two cannot drift apart when rows are added. Until
// M_InitHelpScreen has run, the rows are all zero and none carries ROW_END, so a walk would find
// no end. Call it before the table is drawn.
setup_menu_t helpstrings[sizeof(helpstrings_init) / sizeof(helpstrings_init[0])];

// Copies the master table and then blanks the rows that do not apply, so it can be run again after
// gamemode changes and gives the same result as a first run. It needs gamemode to be set already.
// In shareware PLASMA, BFG and SSG go; in commercial nothing goes; in other modes only SSG does.
void M_InitHelpScreen(void)
{
  // Starting from a full copy brings back rows that an earlier call hid. The whole array is
  // copied, including the end row that the loop below relies on.
  memcpy(helpstrings, helpstrings_init, sizeof(helpstrings));
  // The end row has a null text, so the flag must be tested before the body runs; otherwise
  // strncmp would be given a null pointer. All rows before it have a text.
  for (setup_menu_t *row = helpstrings; !(row->m_flags & ROW_END); row++) {
    const char *t = row->m_text;
    // Rows are recognised by the start of their label, since they carry no weapon number. Renaming
    // "PLASMA", "BFG" or "SSG" in the master table therefore needs the same change here, and a new
    // label beginning with one of these words would be hidden as well. Shareware is not
    // commercial, so the second test also removes SSG there.
    vboolean gone = (gamemode == shareware && (!strncmp(t, "PLASMA", 6) || !strncmp(t, "BFG", 3))) ||
                    (gamemode != commercial && !strncmp(t, "SSG", 3));
    // The flags are replaced, not added to. With ROW_KEY gone, 0x2000 matches neither
    // ROW_LABEL_MASK nor ROW_VALUE_MASK, so nothing is drawn. The row keeps its place in the
    // array, which leaves a blank line and spares the other rows from moving.
    if (gone)
      row->m_flags = ROW_SKIP;
  }
}

// ---------------------------------------------------------------------------
// The credits table
// ---------------------------------------------------------------------------

#define CREDIT_TITLE(text, y) {text, ROW_SKIP | ROW_TITLE | ROW_LEFT_TEXT, m_null, 24, y, {}, NULL, NULL, NULL, NULL}
#define CREDIT_LINE(text, y) {text, ROW_SKIP | ROW_CREDIT | ROW_LEFT_TEXT, m_null, 32, y, {}, NULL, NULL, NULL, NULL}

// Every row has ROW_SKIP, so there is nothing for a cursor to stop on. The heights are set by
// hand: 10 from a title to its first line, 9 between lines and 17 to the next title, as in 52, 62,
// 71, 88. Inserting a line means moving all rows below it.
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
