// The setup screens over the sample, driven by posted key events: each
// screen opened from the menus and every page reached by its links; every
// row of every page changed by its kind, the value landing in the
// configuration table, its applier called and the written file holding it;
// the edge cases of editing (key swaps within a group, fixed keys refused,
// the even-only and out-of-range warnings, a first choice staying silent,
// text cut while edited, a screen's reset and its appliers); the live copies
// and the warnings; the appliers of the menus (translucency, the texture
// filters in the software mode, the start-up order); golden frames of a
// page of each screen, the reset question and the palette picker.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "d_main.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_state.h"
#include "game_support.h"
#include "hu_stuff.h"
#include "i_sysfile.h"
#include "i_video.h"
#include "m_appliers.h"
#include "m_config.h"
#include "m_configvars.h"
#include "m_menu.h"
#include "m_settings.h"
#include "m_setup.h"
#include "g_demoex.h"
#include "am_map.h"
#include "p_pspr.h"
#include "r_data.h"
#include "render_support.h"
#include "s_sound.h"
#include "screen_support.h"
#include "sounds.h"
#include "test_support.h"
#include "i_music.h"
#include "v_palette.h"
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
#include "r_main.h"
#include "r_patch.h"
#include "r_plane.h"
#include "r_things.h"
#include "r_screenmultiply.h"
#include "tables.h"
#include "v_patch.h"
#include "w_wad.h"
#include "vtypes.h"
#include "v_video.h"
#include "z_zone.h"

namespace {

// A key through the responder chain, as the platform posts it.
void Press(int key)
{
  // The down and up events go out as a pair, so no key is still held when the next press of a
  // sequence is posted.
  PostKey(ev_keydown, key);
  PostKey(ev_keyup, key);
}

// The cast to unsigned char keeps a character above 127 from turning into a negative key code
// where char is signed.
void Type(const std::string &text)
{
  for (char c : text)
    Press((unsigned char)c);
}

void Keys(const std::vector<int> &keys)
{
  for (int k : keys)
    Press(k);
}

// Calls the menu's responder directly with a key-down and no key-up, so the menu alone handles the
// key. Press goes through the posted events instead.
vboolean Key(int key)
{
  event_t ev = {};
  ev.type = ev_keydown;
  ev.data1 = key;
  return M_Responder(&ev);
}

// Worked out afresh on each call, because both the page pointer and the row index change as keys
// are pressed.
setup_menu_t *Cursor(void)
{
  return current_setup_menu + set_menu_itemon;
}

// Moves the cursor down to the row.
void MoveTo(const setup_menu_t *row)
{
  // Only the down key is used, so a row above the cursor is reached by wrapping round the page.
  // The limit of 100 presses ends the search when the row can't be chosen or is on another page.
  // The assertion then returns from this helper only; the calling test goes on.
  for (int i = 0; i < 100 && Cursor() != row; i++)
    Press(key_menu_down);
  ASSERT_EQ(Cursor(), row);
}

// The applier trace: every row's action replaced by one that notes the row
// being driven.
std::vector<const setup_menu_t *> applied;
// An applier takes no argument, so a test sets this before an edit and the trace notes it. It is
// the row the test says it is editing; where one action runs several appliers, as in a reset, only
// the number of notes matters.
const setup_menu_t *driven;
void TraceApplier(void)
{
  applied.push_back(driven);
}

// While an object of this type lives, rows that have an action call the trace in place of their
// real applier. Rows without an action stay without one, so the keys of the saved map also answer
// whether a row has an applier. The destructor puts the real actions back even when a failed
// assertion leaves the test early.
struct AppliersTraced {
  std::map<setup_menu_t *, void (*)(void)> saved;
  AppliersTraced()
  {
    // Three nested ends are relied on: the screen table has nine entries, a screen's page list
    // ends with a null pointer, and a page ends with a row flagged ROW_END.
    for (setup_menu_t **const *screen = setup_screens; screen < setup_screens + 9; screen++)
      for (setup_menu_t *const *page = *screen; *page; page++)
        for (setup_menu_t *row = *page; !(row->m_flags & ROW_END); row++)
          if (row->action) {
            saved[row] = row->action;
            row->action = TraceApplier;
          }
    applied.clear();
  }
  ~AppliersTraced()
  {
    for (auto &s : saved)
      s.first->action = s.second;
  }
};

// Every setting's value, to put back after a test changed them.
struct SettingsKept {
  // Both lists get one entry for each setting, with 0 or an empty text where that kind of value
  // doesn't apply, so one index serves the settings table and both lists.
  std::vector<int> ints;
  std::vector<std::string> texts;
  SettingsKept()
  {
    for (int i = 0; i < numdefaults; i++) {
      const default_t *d = &defaults[i];
      ints.push_back(d->location.pi ? *d->location.pi : 0);
      texts.push_back(d->type == def_str && *d->location.ppsz ? *d->location.ppsz : "");
    }
  }
  // Writes back what the location points to; the live copy behind "current" is not restored and no
  // applier is run. A test that needs more has to set it itself. Texts are given back as new zone
  // copies because the strings held here die with this object. A text that was null comes back as
  // an empty string.
  ~SettingsKept()
  {
    for (int i = 0; i < numdefaults; i++) {
      default_t *d = &defaults[i];
      if (d->location.pi)
        *d->location.pi = ints[i];
      if (d->type == def_str)
        *d->location.ppsz = Z_Strdup(texts[i].c_str(), PU_STATIC, NULL);
    }
  }
};

// Each test starts in a fresh level at 320x200 with newly initialised menus, and ends with
// whatever menu is open being closed. Settings are not put back by the fixture; a test that
// changes them holds a SettingsKept.
struct SetupTest : ::testing::Test {
  void SetUp() override
  {
    RS_SetScreenBlocks(11);
    RS_SetResolution(320, 200);
    RS_LoadData();
    RS_StartLevel(1);
    RS_RunTics(1);
    // These flags change how an edit is committed: with demoplayback set, for one, the live copy
    // is left alone. They must be down before a test that expects live copies to follow.
    demorecording = demoplayback = netgame = vfalse;
    compatibility_level = best_compatibility;
    {
      // The inner block drops the lock as soon as M_Init is done, so a test body that takes the
      // same lock for itself doesn't find it still held by its own fixture.
      TranMapFileLock lock;  // M_Init may rewrite the shared "tranmap.dat"
      M_Init();
    }
    nodrawers = vfalse;
  }
  void TearDown() override { Close(); }
  // Leaves whatever is up: the reset question, an edit, the screen.
  static void Close(void)
  {
    // The order goes from the innermost state outwards. The question needs an answer, not an
    // escape, and an escape during an edit ends just the edit, so the screen needs a second one.
    if (default_verify)
      Key('n');
    if (setup_select)
      Key(key_menu_escape);
    if (setup_active)
      Key(key_menu_escape);
    M_ClearMenus();
  }
};

// The keys that open each screen from the game, as the menu keys bound
// now: "m" the menu toggle, "d" and "u" down and up, "e" Enter. The main
// page, the options page (the general screen is its first entry), the
// setup page.
const struct {
  // The index of an entry is also the index into setup_screens, so the order must match that
  // table. Repeated "u" keys count from the end of a page, since going up from the first entry
  // wraps to the last: "mdedeue" opens the options page, then the setup page, then its last entry.
  // Status reads "mdededdde", three entries below the first of the setup page.
  const char *name;
  const char *keys;
  menu_t *page;
  int pages;
} kScreens[9] = {
  {"keys", "mdedede", &KeybndDef, 7},
  {"weapons", "mdededde", &WeaponDef, 1},
  {"status", "mdededdde", &StatusHUDDef, 2},
  {"automap", "mdededddde", &AutoMapDef, 3},
  {"enemies", "mdedeuuue", &EnemyDef, 1},
  {"messages", "mdedeuue", &MessageDef, 1},
  {"chat", "mdedeue", &ChatStrDef, 1},
  {"general", "mdee", &GeneralDef, 8},
  {"compat", "mdedee", &CompatDef, 3},
};

void Open(int screen)
{
  // The keys count from the first entry of each page.
  MainDef.lastOn = OptionsDef.lastOn = SetupDef.lastOn = 0;
  for (const char *k = kScreens[screen].keys; *k; k++)
    Press(*k == 'm' ? key_menu_toggle : *k == 'd' ? key_menu_down : *k == 'u' ? key_menu_up : key_menu_enter);
  ASSERT_TRUE(setup_active);
  ASSERT_EQ(currentMenu, kScreens[screen].page);
  // The menu numbers its screens from 1, while the tables here count from 0.
  ASSERT_EQ(setup_screen, screen + 1);
}

// Each screen from the menus, every page by its NEXT links and back by its
// PREV links; the cursor starts on the first row that can be chosen.
TEST_F(SetupTest, EveryScreenAndPageIsReached)
{
  for (int screen = 0; screen < 9; screen++) {
    SCOPED_TRACE(kScreens[screen].name);
    Open(screen);
    EXPECT_EQ(menuactive, mnact_float);
    // The right key is pressed once for every page, which is one more than there are links between
    // them. The press on the last page must therefore do nothing: the seven pages of the key
    // screen get seven presses and stay on index 6.
    for (int page = 0; page < kScreens[screen].pages; page++) {
      SCOPED_TRACE(page);
      EXPECT_EQ(current_setup_menu, setup_screens[screen][page]);
      EXPECT_EQ(mult_screens_index, page);
      EXPECT_FALSE(Cursor()->m_flags & ROW_SKIP);
      EXPECT_TRUE(Cursor()->m_flags & ROW_HIGHLIGHTED);
      Press(key_menu_right);
    }
    // Ties the page count in kScreens to the null that ends the page list, so a page added to a
    // screen fails here until the count follows.
    EXPECT_EQ(setup_screens[screen][kScreens[screen].pages], nullptr);
    EXPECT_EQ(current_setup_menu, setup_screens[screen][kScreens[screen].pages - 1]);
    for (int page = kScreens[screen].pages - 1; page > 0; page--)
      Press(key_menu_left);
    EXPECT_EQ(current_setup_menu, setup_screens[screen][0]);
    RS_RenderFrame();
    // Opening a screen leaves the menu state at floating, as checked above; it becomes full only
    // once a frame has been drawn.
    EXPECT_EQ(menuactive, mnact_full);
    // Backspace goes back a page: the setup page, or the options page.
    Press(key_menu_backspace);
    EXPECT_FALSE(setup_active);
    // Screen 7 is the general screen, which is opened from the options page and not from the setup
    // page.
    EXPECT_EQ(currentMenu, screen == 7 ? &OptionsDef : &SetupDef);
    M_ClearMenus();
  }
}

// Every row of every page changed by its kind through key presses: the
// value lands in its configuration row (and in the live copy, unless the
// row only warns), the row's applier runs, and the file written holds it.
TEST_F(SetupTest, EveryRowChangesByItsKind)
{
  SettingsKept kept;
  // The real appliers are kept from running while hundreds of settings change; the test checks
  // that the right moment calls them, not what they do.
  AppliersTraced traced;
  // The modes a window would list.
  const char *modes[3] = {screen_resolutions_list[0], screen_resolutions_list[1], screen_resolutions_list[2]};
  // The null after two names ends the list. Two entries are enough for a choice row that uses it
  // to have somewhere to move.
  screen_resolutions_list[0] = "640x480";
  screen_resolutions_list[1] = "800x600";
  screen_resolutions_list[2] = NULL;
  // Each key row is given the next unused number, from 401 up. A key already used in the same
  // group would swap with its owner and change a row that was checked before.
  int key_code = 400, rows = 0;
  for (int screen = 0; screen < 9; screen++) {
    SCOPED_TRACE(kScreens[screen].name);
    Open(screen);
    for (int page = 0; page < kScreens[screen].pages; page++) {
      SCOPED_TRACE(page);
      ASSERT_EQ(current_setup_menu, setup_screens[screen][page]);
      for (setup_menu_t *row = current_setup_menu; !(row->m_flags & ROW_END); row++) {
        if (row->m_flags & (ROW_SKIP | ROW_RESET))
          continue;
        SCOPED_TRACE(row->m_text ? row->m_text : "(no text)");
        MoveTo(row);
        rows++;
        driven = row;
        applied.clear();
        int flags = row->m_flags;
        // A key row points at the key variable itself and has no settings entry in its var, so it
        // must be finished before var.def is read. The first key pressed after Enter is the
        // binding, with no second Enter.
        if (flags & ROW_KEY) {
          Press(key_menu_enter);
          Press(++key_code);
          EXPECT_EQ(*row->var.m_key, key_code);
          EXPECT_FALSE(setup_select);
          continue;
        }
        default_t *def = row->var.def;
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->setup_menu, row);
        // Both values are taken before the first key, since the checks below compare the stored
        // value and the live copy with what they were.
        int old = def->location.pi ? *def->location.pi : 0;
        int live = def->current ? *def->current : 0;
        std::string old_text = def->type == def_str && *def->location.ppsz ? *def->location.ppsz : "";
        bool changes = true;
        Press(key_menu_enter);
        // The first Enter opened the edit; the second toggles the value and ends it.
        if (flags & ROW_YESNO) {
          Press(key_menu_enter);
          EXPECT_EQ(*def->location.pi, !old);
        } else if (flags & ROW_NUMBER) {
          // The target stays one step away and within the upper limit: 4 on an even-only row
          // becomes 6, while 1000 on a row with a maximum of 1000 becomes 999. A maximum of UL
          // means there is no limit.
          int step = flags & ROW_EVEN_ONLY ? 2 : 1;
          int target = def->maxvalue != UL && old + step > def->maxvalue ? old - step : old + step;
          Type(std::to_string(target));
          Press(key_menu_enter);
          EXPECT_EQ(*def->location.pi, target);
        } else if (flags & ROW_CHOICE) {
          Press(key_menu_right);
          // A choice already at the end of its list doesn't move right, so the step is tried to
          // the left. Texts are compared by content, numbers by value.
          if (def->type == def_str ? old_text == *def->location.ppsz : *def->location.pi == old)
            Press(key_menu_left);
          changes = def->type == def_str ? old_text != *def->location.ppsz : *def->location.pi != old;
          EXPECT_TRUE(changes);
          Press(key_menu_enter);
        } else if (flags & ROW_COLOR_RANGE) {
          // A digit ends the edit at once.
          Press('0' + (old + 1) % 10);
          // The remainder wraps the last colour to the first: 3 becomes 4, and 9 becomes 0.
          EXPECT_EQ(*def->location.pi, (old + 1) % 10);
        } else if (flags & ROW_PALETTE_COLOR) {
          Press(key_menu_right);
          Press(key_menu_enter);
          // The picker is 16 colours wide and moving right stays in its row, so only the low four
          // bits change: 0x23 becomes 0x24, and 0x2f wraps to 0x20.
          EXPECT_EQ(*def->location.pi, (old & ~15) | ((old + 1) & 15));
        } else if (flags & ROW_WEAPON) {
          // Weapons are numbered 1 to 9, so 3 gives 4 and 9 wraps to 1, never 0.
          Press('0' + old % 9 + 1);
          EXPECT_EQ(*def->location.pi, old % 9 + 1);
        } else if (flags & (ROW_TEXT | ROW_FILE_NAME)) {
          Type("Q");
          Press(key_menu_enter);
          std::string now = *def->location.ppsz;
          // Editing starts on the first character and overwrites it: "Hello" becomes "Qello". An
          // empty text simply gains the letter.
          EXPECT_EQ(now, old_text.empty() ? "Q" : "Q" + old_text.substr(1));
        } else {
          // A row with a new kind of flag ends up here, so it can't be added without a branch that
          // drives it.
          ADD_FAILURE() << "a row of no kind";
        }
        EXPECT_FALSE(setup_select);
        // The appliers of rows that commit.
        if (traced.saved.count(row) && changes) {
          // Comparing with a list of one entry also checks that the applier ran exactly once,
          // however many keys the edit took.
          EXPECT_EQ(applied, std::vector<const setup_menu_t *>{row});
        }
        // Rows flagged with a warning store the new value but leave the running game's copy for
        // later; the other rows of these kinds must move both together.
        if (def->current && (flags & (ROW_YESNO | ROW_NUMBER | ROW_CHOICE))) {
          if (flags & (ROW_WARN_NEXT_GAME | ROW_WARN_RESTART))
            EXPECT_EQ(*def->current, live) << "a warning row leaves the live copy";
          else
            EXPECT_EQ(*def->current, *def->location.pi);
        }
      }
      // On the last page this press has no page to go to, and the escape after the loop leaves the
      // screen from there.
      Press(key_menu_right);
    }
    Press(key_menu_escape);
  }

  for (int i = 0; i < 3; i++)
    screen_resolutions_list[i] = modes[i];
  // Guards against a walk that passes because it skipped nearly everything.
  EXPECT_GT(rows, 300);

  // The file written holds every value.
  std::string dir = MakeTempDir();
  // The save goes to a temporary directory by way of this pointer, so the user's own configuration
  // file isn't written. The pointer is put back once the file has been read.
  const char *saved_file = defaultfile;
  defaultfile = Z_Strdup((dir + "/ostrel.cfg").c_str(), PU_STATIC, NULL);
  M_SaveDefaults();
  std::map<std::string, std::string> written;
  for (const std::string &line : SplitLines(ReadFileText(dir + "/ostrel.cfg"))) {
    // A line is split at its first space, and the run of spaces that follows is dropped: "name
    // 128" is stored as "128" under "name". Comment lines and lines without a space are passed
    // over.
    size_t sp = line.find(' ');
    if (line.empty() || line[0] == '#' || sp == std::string::npos)
      continue;
    size_t v = line.find_first_not_of(' ', sp);
    written[line.substr(0, sp)] = line.substr(v);
  }
  defaultfile = saved_file;
  for (int i = 0; i < numdefaults; i++) {
    const default_t *d = &defaults[i];
    // Key rows are not linked to a setting through setup_menu, so the settings of the key screen
    // are picked by their screen instead. Settings that belong to no row are left out.
    if (d->setup_menu == nullptr && d->setupscreen != ss_keys)
      continue;
    SCOPED_TRACE(d->name);
    ASSERT_TRUE(written.count(d->name));
    const std::string &w = written[d->name];
    if (d->type == def_str) {
      // Texts are written between double quotes, and the quotes are part of what was read back.
      EXPECT_EQ(w, std::string("\"") + *d->location.ppsz + "\"");
    } else if (d->type == def_hex) {
      EXPECT_EQ(strtol(w.c_str(), nullptr, 16), *d->location.pi);
    } else if (d->type == def_int) {
      EXPECT_EQ(atoi(w.c_str()), *d->location.pi);
    }
  }
}

// The row of a screen's page labelled so.
setup_menu_t *Row(int screen, int page, const char *label)
{
  for (setup_menu_t *row = setup_screens[screen][page]; !(row->m_flags & ROW_END); row++)
    if (row->m_text && !strcmp(row->m_text, label))
      return row;
  // The failure is recorded without leaving the test, so the caller still needs a row it can use;
  // the first of the page is returned for that. A label must match in full, and the first match
  // wins.
  ADD_FAILURE() << "no row " << label;
  return setup_screens[screen][page];
}

// Opens a screen on a page with the cursor on a row.
void GoTo(int screen, int page, const setup_menu_t *row)
{
  // The page is an index from 0, so it equals the number of right presses needed after opening.
  Open(screen);
  for (int i = 0; i < page; i++)
    Press(key_menu_right);
  MoveTo(row);
}

// SS_Shows supplies the shift d, and the text is drawn at x plus that shift with the same string
// routine, so position, colour and wording all have to agree with the frame.
bool TextShows(int x, int y, int cm, const char *text)
{
  return SS_Shows([&](int d) { M_DrawString(x + d, y, cm, text); });
}

// Each case gets its screen open with the cursor on its row, and everything is closed after it.
// Settings are restored only when the whole test ends, so a case sees what earlier ones left and
// must set the values it depends on.
TEST_F(SetupTest, EditingEdgeCases)
{
  SettingsKept kept;
  SS_EnableSound();
  // The order has to be that of kScreens, because these names are used as its indices.
  enum { KEYS, WEAPONS, STATUS, AUTOMAP, ENEMIES, MESSAGES, CHAT, GENERAL, COMPAT };
  struct Case {
    const char *what;
    int screen, page;
    const char *label;
    std::function<void(setup_menu_t *row)> run;
  };
  const Case cases[] = {
    {"a key onto another of its group swaps them", KEYS, 0, "USE",
     [](setup_menu_t *) {
       // Known starting keys make the swap visible: USE takes 306 from FIRE, and FIRE is left with
       // the space that USE had.
       key_use = ' ';
       key_fire = 306;
       Press(key_menu_enter);
       Press(306);
       EXPECT_EQ(key_use, 306);
       EXPECT_EQ(key_fire, ' ');
     }},
    {"a key of another group does not swap", KEYS, 3, "FOLLOW",
     [](setup_menu_t *) {
       // The same key may serve a movement and the map, since the two rows are in different
       // groups.
       key_up = 'w';
       Press(key_menu_enter);
       Press('w');
       EXPECT_EQ(key_map_follow, 'w');
       EXPECT_EQ(key_up, 'w');
     }},
    {"the help key is refused and the row waits", KEYS, 1, "SETUP",
     [](setup_menu_t *) {
       int before = key_setup;
       Press(key_menu_enter);
       Press(key_help);
       // A refused key leaves the edit open, so the next acceptable key still lands in this row
       // without another Enter.
       EXPECT_EQ(key_setup, before);
       EXPECT_TRUE(setup_select);
       Press('k');
       EXPECT_EQ(key_setup, 'k');
       EXPECT_FALSE(setup_select);
     }},
    {"mouse and joystick buttons swap within the group", KEYS, 0, "STRAFE",
     [](setup_menu_t *) {
       mousebstrafe = 1;
       mousebforward = 2;
       joybstrafe = 1;
       joybuse = 3;
       Press(key_menu_enter);
       // Clearing the waits lets the button event be taken at once, instead of being held off
       // after earlier input.
       joywait = mousewait = 0;
       // The event carries a bit mask while the settings hold button numbers: 4 is 1 shifted by 2,
       // so it means button 2. The joystick's 8 below is button 3 in the same way.
       PostMouse(4, 0, 0);  // the right button
       EXPECT_EQ(mousebstrafe, 2);
       EXPECT_EQ(mousebforward, 1);
       Press(key_menu_enter);
       joywait = mousewait = 0;
       PostJoystick(8, 0, 0);  // button 3
       EXPECT_EQ(joybstrafe, 3);
       EXPECT_EQ(joybuse, 1);
     }},
    {"a weapon preference swaps with the row that had it", WEAPONS, 0, "1ST CHOICE WEAPON",
     [](setup_menu_t *) {
       // The second choice's weapon is typed into the first row, so the test works with whatever
       // preferences are set as long as the two differ.
       int second = weapon_preferences[0][1];
       int first = weapon_preferences[0][0];
       Press(key_menu_enter);
       Press('0');  // ignored
       EXPECT_TRUE(setup_select);
       Press('0' + second);
       EXPECT_EQ(weapon_preferences[0][0], second);
       EXPECT_EQ(weapon_preferences[0][1], first);
     }},
    {"3 on the even-only row", GENERAL, 4, "Multisampling (0-None)",
     [](setup_menu_t *) {
       render_multisampling = 2;
       Keys({key_menu_enter, '3', key_menu_enter});
       EXPECT_EQ(render_multisampling, 2);
       // The warning is held as a row flag, the same values that mark the rows themselves. The
       // refused 3 leaves the stored 2 as it was.
       EXPECT_EQ(warning_about_changes, ROW_EVEN_ONLY);
       EXPECT_EQ(print_warning_about_changes, 1);
       RS_RenderFrame();
       EXPECT_TRUE(TextShows(30, 176, CR_RED, "Mast be even number like 0-none, 2, 4, 6"));
       // Moving the cursor is what takes the warning away.
       Press(key_menu_down);
       EXPECT_EQ(print_warning_about_changes, 0);
     }},
    {"an even number there warns of a restart", GENERAL, 4, "Multisampling (0-None)",
     [](setup_menu_t *) {
       Keys({key_menu_enter, '4', key_menu_enter});
       EXPECT_EQ(render_multisampling, 4);
       EXPECT_EQ(warning_about_changes, ROW_WARN_RESTART);
       RS_RenderFrame();
       EXPECT_TRUE(TextShows(3, 176, CR_RED, "Warning: Program must be restarted to see changes"));
     }},
    {"-5 is out of range", KEYS, 5, "STEP OF CHANGE (0-AUTO)",
     [](setup_menu_t *) {
       speed_step = 7;
       // The minus sign is accepted while typing; the range is checked only when Enter commits,
       // and the old 7 stays.
       Keys({key_menu_enter, '-', '5', key_menu_enter});
       EXPECT_EQ(speed_step, 7);
       EXPECT_EQ(warning_about_changes, ROW_OUT_OF_RANGE);
       RS_RenderFrame();
       EXPECT_TRUE(TextShows(100, 176, CR_RED, "Value out of Range"));
     }},
    {"backspace takes back a digit; six are five", KEYS, 5, "STEP OF CHANGE (0-AUTO)",
     [](setup_menu_t *) {
       // The 9 is erased and the sixth digit finds no room, leaving 12345. That is refused, yet
       // the edit ends, so the Enter below opens a new one.
       Keys({key_menu_enter, '9', key_menu_backspace, '1', '2', '3', '4', '5', '6', key_menu_enter});
       EXPECT_EQ(warning_about_changes, ROW_OUT_OF_RANGE);  // 12345 > 1000
       Keys({key_menu_enter, '5', '0', key_menu_enter});
       EXPECT_EQ(speed_step, 50);
     }},
    {"a first choice stays there silently", GENERAL, 0, "Aspect Ratio",
     [](setup_menu_t *) {
       render_aspect = 0;
       Press(key_menu_enter);
       // Empties the record of sounds, so the one made by opening the edit isn't counted against
       // the move that follows.
       SS_TakeSounds();
       Press(key_menu_left);
       EXPECT_EQ(render_aspect, 0);
       EXPECT_TRUE(SS_TakeSounds().empty());
       Press(key_menu_right);
       EXPECT_EQ(render_aspect, 1);
       EXPECT_EQ(SS_TakeSounds(), std::vector<int>{sfx_pstop});
       Press(key_menu_escape);  // ends the edit; the choice stays moved
       EXPECT_EQ(render_aspect, 1);
     }},
    {"a text choice moves along its list", GENERAL, 0, "Preferred MIDI player",
     [](setup_menu_t *) {
       // More presses than needed are harmless, because a choice stops at either end of its list.
       // The three to the left reach the first entry wherever the setting stood.
       Keys({key_menu_enter, key_menu_left, key_menu_left, key_menu_left});
       EXPECT_STREQ(snd_midiplayer, "sdl");
       Keys({key_menu_right, key_menu_right, key_menu_right, key_menu_right, key_menu_enter});
       EXPECT_STREQ(snd_midiplayer, "portmidi");
       EXPECT_EQ(warning_about_changes, ROW_WARN_RESTART);
     }},
    {"an integer outside its list shows the number", GENERAL, 1, "Default skill level",
     [](setup_menu_t *row) {
       defaultskill = 3;
       // The compatibility row is found as the one right after the skill row, so the two must stay
       // neighbours on the page.
       setup_menu_t *level = row + 1;
       struct {
         int value;
         // -1 is a listed value with its own text, so being negative doesn't decide it; 40 and -7
         // are in no list and are shown as plain digits.
         const char *shown;
       } levels[] = {{-1, "Default"}, {0, "Vorn v1.2"}, {17, "Current Turvel"}, {40, "40"}, {-7, "-7"}};
       for (const auto &l : levels) {
         default_compatibility_level = l.value;
         RS_RenderFrame();
         EXPECT_TRUE(TextShows(row->m_x, row->m_y, CR_ORANGE, "HMP"));
         EXPECT_TRUE(TextShows(level->m_x, level->m_y, CR_GREEN, l.shown)) << l.shown;
       }
       default_compatibility_level = -1;
     }},
    {"chat text is cut to the room it has while edited", CHAT, 0, "1",
     [](setup_menu_t *) {
       Press(key_menu_enter);
       EXPECT_STREQ(chat_string_buffer, chat_macros[1]);
       // Sixty wide letters are far more than the row can hold. A frame is drawn after each one,
       // so the text is also displayed at every length it passes through.
       for (int i = 0; i < 60; i++) {
         Press(key_menu_right);
         Type("W");
         RS_RenderFrame();
       }
       EXPECT_LT(M_GetPixelWidth(chat_macros[1]), 272);
       // The lower bound keeps the cutting from taking too much: the text may fall short of the
       // 272 pixels by no more than two letters W.
       EXPECT_GE(M_GetPixelWidth(chat_macros[1]), 272 - 2 * M_GetPixelWidth("W"));
       // Cutting shortens the text under the cursor, and an index left beyond the end would point
       // outside it.
       EXPECT_LE(chat_index, (int)strlen(chat_macros[1]));
       Press(key_menu_enter);
     }},
    {"text editing: overwrite, delete, shift", CHAT, 0, "2",
     [](setup_menu_t *) {
       Press(key_menu_enter);
       // The keys go straight to the responder here, with the shift state set by hand around one
       // of them. Backspace removes the character at the cursor, and x and the shifted Y overwrite
       // the next two.
       Key(key_menu_backspace);  // the first character goes
       Key('x');
       keybindings.shiftdown = vtrue;
       Key('y');
       keybindings.shiftdown = vfalse;
       Key(key_menu_enter);
       EXPECT_STREQ(chat_macros[2], "xY fine.");
     }},
    {"the palette picker wraps", AUTOMAP, 1, "background",
     [](setup_menu_t *) {
       // Colour 0x0f is row 0, column 15. Right wraps to column 0, giving 0x00, and up wraps to
       // row 15, giving 0xf0.
       mapcolor_back = 0x0f;
       Keys({key_menu_enter, key_menu_right, key_menu_up, key_menu_enter});
       EXPECT_EQ(mapcolor_back, 0xf0);
       EXPECT_FALSE(colorbox_active);
     }},
    {"a colour range takes a digit", MESSAGES, 0, "Message Color During Play",
     [](setup_menu_t *) {
       // The letter is ignored and leaves the edit open; the digit is stored and ends it without
       // Enter.
       Keys({key_menu_enter, 'x', '7'});
       EXPECT_EQ(hudcolor_mesg, 7);
       EXPECT_FALSE(setup_select);
     }},
    {"the instruction line follows the row", ENEMIES, 0, "Monster Infighting When Provoked",
     [](setup_menu_t *) {
       RS_RenderFrame();
       EXPECT_TRUE(SS_Shows([](int d) { M_DrawStringCentered(160 + d, 20, CR_ORANGE, "Press Enter to Change"); }));
       Press(key_menu_enter);
       RS_RenderFrame();
       EXPECT_TRUE(SS_Shows([](int d) { M_DrawStringCentered(160 + d, 20, CR_GRAY, "Press ENTER key to toggle"); }));
       Press(key_menu_escape);
     }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The row is looked up before the screen is opened, since GoTo needs it as the target for the
    // cursor.
    setup_menu_t *row = Row(c.screen, c.page, c.label);
    GoTo(c.screen, c.page, row);
    c.run(row);
    Close();
  }
}

// Committing with a live copy during demo playback leaves the copy and
// says the change waits for the next game; a row that warns never touches
// it.
TEST_F(SetupTest, LiveCopiesAndWarnings)
{
  SettingsKept kept;
  setup_menu_t *recoil = Row(1, 0, "ENABLE RECOIL");
  GoTo(1, 0, recoil);
  // The stored value and its live copy start equal, so any difference after the commit comes from
  // the playback flag.
  default_weapon_recoil = weapon_recoil = 0;
  demoplayback = vtrue;
  Keys({key_menu_enter, key_menu_enter});
  demoplayback = vfalse;
  EXPECT_EQ(default_weapon_recoil, 1);
  EXPECT_EQ(weapon_recoil, 0);
  EXPECT_EQ(warning_about_changes, ROW_WARN_NEXT_GAME);
  RS_RenderFrame();
  EXPECT_TRUE(TextShows(18, 184, CR_RED, "Warning: Changes are pending until next game"));
  // This commit only brings the stored value back to 0, where the live copy already is. The next
  // one, to 1, shows that the copy follows again.
  Keys({key_menu_enter, key_menu_enter});
  EXPECT_EQ(default_weapon_recoil, 0);
  EXPECT_EQ(weapon_recoil, 0);
  Keys({key_menu_enter, key_menu_enter});
  EXPECT_EQ(weapon_recoil, 1);
  Close();

  setup_menu_t *helpers = Row(4, 0, "Number Of Single-Player Helper Dogs");
  GoTo(4, 0, helpers);
  default_dogs = dogs = 0;
  Keys({key_menu_enter, '2', key_menu_enter});
  EXPECT_EQ(default_dogs, 2);
  EXPECT_EQ(dogs, 0);
  EXPECT_EQ(warning_about_changes, ROW_WARN_NEXT_GAME);
}

// The reset button asks first; "y" restores the screen's settings and runs
// their rows' appliers, and leaves the live copies; "n" changes nothing.
TEST_F(SetupTest, ResetAsksThenRestoresAndApplies)
{
  SettingsKept kept;
  AppliersTraced traced;
  // These values differ from the defaults checked after the reset, so a setting that was not
  // restored is noticed. The grid key is changed too, to show that it isn't reset from here.
  map_use_multisamling = 0;
  map_textured = 0;
  map_grid_size = 64;
  mapcolor_back = 1;
  hudcolor_titl = 0;
  key_map_grid = 'z';
  setup_menu_t *reset = setup_screens[3][0];
  // The button is found by its flag, not by its label; the first page of the screen must hold it
  // or the walk runs past the end.
  while (!(reset->m_flags & ROW_RESET))
    reset++;
  GoTo(3, 0, reset);
  Press(key_menu_enter);
  ASSERT_TRUE(default_verify);
  // The question blinks with the skull; its box stays.
  whichSkull = 0;
  RS_RenderFrame();
  EXPECT_TRUE(SS_PictureAt("M_VBOX", 66, 88));
  EXPECT_FALSE(TextShows(74, 96, CR_RED, "Reset to defaults? (Y or N)"));
  whichSkull = 1;
  RS_RenderFrame();
  EXPECT_TRUE(TextShows(74, 96, CR_RED, "Reset to defaults? (Y or N)"));
  Press('q');
  // A key that is neither answer leaves the question up.
  EXPECT_TRUE(default_verify);
  Press('n');
  EXPECT_FALSE(default_verify);
  EXPECT_EQ(map_grid_size, 64);
  EXPECT_TRUE(applied.empty());

  // The reset calls several appliers in one go, so no single row is being driven and only their
  // number is checked. The capital letter is accepted as well.
  driven = nullptr;
  Keys({key_menu_enter, 'Y'});
  EXPECT_FALSE(default_verify);
  EXPECT_EQ(map_grid_size, 128);
  EXPECT_EQ(map_use_multisamling, 1);
  EXPECT_EQ(map_textured, 1);
  EXPECT_EQ(mapcolor_back, 247);
  EXPECT_EQ(hudcolor_titl, 5);
  // The grid key acts on the automap, but the setting belongs to the key screen, so this screen's
  // reset leaves it alone.
  EXPECT_EQ(key_map_grid, 'z') << "the key screen's settings are its own";
  EXPECT_EQ(applied.size(), 2u) << "the multisampling and textured rows' appliers";
  Close();

  // The enemies: defaults back, live copies left alone.
  default_monsters_remember = monsters_remember = 0;
  reset = setup_screens[4][0];
  while (!(reset->m_flags & ROW_RESET))
    reset++;
  GoTo(4, 0, reset);
  Keys({key_menu_enter, 'y'});
  EXPECT_EQ(default_monsters_remember, 1);
  EXPECT_EQ(monsters_remember, 0);
  Close();

  // The key screen: keys and buttons.
  key_up = 'i';
  mousebfire = 4;
  reset = setup_screens[0][0];
  while (!(reset->m_flags & ROW_RESET))
    reset++;
  GoTo(0, 0, reset);
  Keys({key_menu_enter, 'y'});
  EXPECT_EQ(key_up, 'w');
  EXPECT_EQ(mousebfire, 0);
}

// What start-up runs, in its order; the stretch setting between the last
// two becomes the one in effect.
TEST_F(SetupTest, StartUpRunsTheAppliersInOrder)
{
  void (*const expected[])(void) = {
    M_ChangeSpeed,      M_ChangeMaxViewPitch,    M_ChangeMouseLook,           M_ChangeMouseInvert,
    M_ChangeFOV,        M_ChangeSpriteClip,      M_ChangeAllowZellColormaps,  M_ChangeInterlacedScanning,
    M_ChangeDemoSmoothTurns, M_ChangeDemoExtendedFormat, M_ChangeMapMultisamling,
  };
  // The first eleven entries, 0 to 10, are compared by address. Entry 11 is checked further down
  // by calling it and watching its effect, entry 12 is the MIDI player, and a null ends the table.
  for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); i++)
    EXPECT_EQ(M_StartupAppliers[i], expected[i]) << i;
  EXPECT_EQ(M_StartupAppliers[12], M_ChangeMIDIPlayer);
  EXPECT_EQ(M_StartupAppliers[13], nullptr);
  render_stretch_hud_default = 2;
  render_stretch_hud = 0;
  M_StartupAppliers[11]();
  EXPECT_EQ(render_stretch_hud, 2);
  // No SettingsKept is held in this test, so the two values are put back by hand.
  render_stretch_hud_default = render_stretch_hud = 0;
}

// The translucency rows through the screen: on, a new percentage rebuilds
// the map and rewrites "tranmap.dat"; off, nothing is rebuilt.
TEST_F(SetupTest, TranslucencyRebuildsOnlyWhileOn)
{
  SettingsKept kept;
  // Held for the whole test, because the file is rewritten and read back several times and another
  // process doing the same would upset the comparisons.
  TranMapFileLock lock;
  const std::string path = std::string(I_VornExeDir()) + "/tranmap.dat";
  // The first byte of the file is the percentage it was built for, so reading one byte tells
  // whether it was rewritten. A file that can't be opened gives -1.
  auto file_pct = [&] {
    FILE *f = fopen(path.c_str(), "rb");
    int pct = f ? fgetc(f) : -1;
    if (f)
      fclose(f);
    return pct;
  };
  // Takes a copy of all 256 by 256 entries, so that a later rebuild can't change the map being
  // compared with.
  auto tranmap = [] { return std::vector<uint8_t>(main_tranmap, main_tranmap + 65536); };
  default_translucency = 1;
  tran_filter_pct = 66;
  M_Trans();
  const std::vector<uint8_t> at66 = tranmap();

  setup_menu_t *pct = Row(7, 0, "Translucency filter percentage");
  setup_menu_t *on = Row(7, 0, "Enable Translucency");
  GoTo(7, 0, pct);
  Keys({key_menu_enter, '5', '0', key_menu_enter});
  EXPECT_EQ(tran_filter_pct, 50);
  EXPECT_EQ(file_pct(), 50);
  const std::vector<uint8_t> at50 = tranmap();
  EXPECT_NE(at50, at66);

  Press(key_menu_up);
  // The switch has to sit directly above the percentage row for the single up and down presses
  // here to move between them.
  ASSERT_EQ(Cursor(), on);
  Keys({key_menu_enter, key_menu_enter});
  EXPECT_EQ(general_translucency, 0);
  Press(key_menu_down);
  Keys({key_menu_enter, '3', '0', key_menu_enter});
  EXPECT_EQ(tran_filter_pct, 30);
  EXPECT_EQ(tranmap(), at50) << "switched off, the map is not rebuilt";

  Press(key_menu_up);
  Keys({key_menu_enter, key_menu_enter});
  EXPECT_EQ(general_translucency, 1);
  // Switching on rebuilds with the 30 stored while it was off, so the earlier change takes effect
  // now.
  EXPECT_EQ(file_pct(), 30);
  EXPECT_NE(tranmap(), at50);
  Close();
  // Rebuilds with 66 while the lock is still held, so the map and the shared file don't stay at
  // 30. Restoring the settings alone would not rebuild them.
  tran_filter_pct = 66;
  M_Trans();
}

// In the software mode a texture filter row changes its setting and
// nothing that is drawn.
TEST_F(SetupTest, TextureFiltersInTheSoftwareModeChangeOnlyTheirSetting)
{
  SettingsKept kept;
  // The comparison only means something when the frame comes from the 32-bit software renderer.
  ASSERT_EQ(V_GetMode(), VID_MODE32);
  RS_RenderFrame();
  const std::vector<uint32_t> before = SS_Screen();
  setup_menu_t *filter = Row(7, 7, "Texture Filter Mode");
  GoTo(7, 7, filter);
  gl_texture_filter = 2;
  // One step to the right moves the filter from 2 to 3, and the menu is closed before the second
  // frame so that only the game view is compared.
  Keys({key_menu_enter, key_menu_right, key_menu_enter});
  EXPECT_EQ(gl_texture_filter, 3);
  Close();
  RS_RenderFrame();
  EXPECT_EQ(SS_Screen(), before);
}

// One picture to compare: how to reach it, its size and the MD5 it must have. The extra keys are
// names separated by commas, posted after the page has been reached.
struct SetupGolden {
  const char *name;
  int screen;
  int pages;  // NEXT pages after opening
  const char *extra;  // further keys
  int width, height;
  const char *md5;
};

class SetupGoldenTest : public SetupTest, public ::testing::WithParamInterface<SetupGolden> {};

TEST_P(SetupGoldenTest, MatchesItsPicture)
{
  const SetupGolden &g = GetParam();
  // The size is set before M_Init runs again, so the menus are initialised for the resolution the
  // picture is taken in; the fixture did it for 320x200.
  RS_SetResolution(g.width, g.height);
  {
    TranMapFileLock lock;  // M_Init may rewrite the shared "tranmap.dat"
    M_Init();
  }
  Open(g.screen);
  for (int i = 0; i < g.pages; i++)
    Key(key_menu_right);
  std::string err;
  ASSERT_TRUE(RS_PostKeys(g.extra, &err)) << err;
  // The skull and the reset question blink, so the phase is fixed just before drawing; at 1 the
  // question's text is visible.
  whichSkull = 1;
  RS_RenderFrame();
  RS_ExpectGolden(g.name, g.md5);
  Close();
  RS_SetResolution(320, 200);
}

// In the reset pictures, "up" wraps from the first row of the enemies page to the reset button and
// "return" asks the question. A picture's name also becomes its test name, so it must be unique.
const SetupGolden setup_goldens[] = {
  {"setup_keys", 0, 0, "", 320, 200, "2686dc0d31113d1f39d829bae4c4089a"},
  {"setup_weapons", 1, 0, "", 320, 200, "90b4788005cefc56456f8c13b1693ea0"},
  {"setup_status", 2, 1, "", 320, 200, "dd368a9ff15d6fb625d5deee5377bf84"},
  {"setup_automap", 3, 1, "", 320, 200, "5665a119b6818e386fe6376ddaa006fd"},
  {"setup_enemies", 4, 0, "", 320, 200, "45108103d3f56d8b271de4e245ff808b"},
  {"setup_messages", 5, 0, "", 320, 200, "53c2ddebadc65e4bcac3111db2329b58"},
  {"setup_chat", 6, 0, "", 320, 200, "7d048d8cf840c4a2b3719b1d2a945425"},
  {"setup_general", 7, 0, "", 320, 200, "c5fb637849bf08ee1332d6bab063f3e1"},
  {"setup_compat", 8, 0, "", 320, 200, "7c41672d98275be9fa63179e137d1a27"},
  {"setup_reset_question", 4, 0, "up,return", 320, 200, "081d9609c6d5362989316eebef768c35"},
  {"setup_palette_picker", 3, 1, "return,right,down", 320, 200, "038f0a5e2ae2d51ab43343b7c627e874"},
  {"setup_keys_wide", 0, 2, "", 1280, 720, "aa04a03d4116b98e83b0df75bed698a3"},
  {"setup_general_wide", 7, 4, "", 1280, 720, "417a3f7aafb974cad220c287966636ca"},
  {"setup_palette_picker_wide", 3, 1, "return", 1280, 720, "49a9ce6b5ea42685f1265adeeaa19f2f"},
  {"setup_reset_question_wide", 4, 0, "up,return", 1280, 720, "41ddb2fc55e6b8397e42f4fba26407a6"},
};

INSTANTIATE_TEST_SUITE_P(Frames, SetupGoldenTest, ::testing::ValuesIn(setup_goldens),
                         [](const ::testing::TestParamInfo<SetupGolden> &info) {
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter name.
                           return std::string(info.param.name);
                         });

}  // namespace
