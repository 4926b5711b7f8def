// The configuration table and its text file: every user setting's name,
// variable, default, bounds, type and settings screen; applied at start-up,
// read from the file over the defaults, written back at a clean exit.
#ifndef M_CONFIG_H
#define M_CONFIG_H

#include "vtypes.h"

// A bound of this value means no bound on that side.
#define UL (-123456789)

typedef enum {
  def_none,   // a section row: no variable, the name is the section title
  def_str,
  def_int,
  def_hex,
  def_arr,    // a text whose following lines are the entries of a text array
  def_bool = def_int,
  def_mouseb = def_int,
  def_key = def_hex,
  def_colour = def_hex,
} def_type_t;

// The settings screen whose reset button restores a row.
typedef enum {
  ss_none,
  ss_keys,
  ss_weap,
  ss_stat,
  ss_auto,
  ss_enem,
  ss_mess,
  ss_chat,
  ss_gen,
  ss_comp,
  ss_max
} ss_types;

struct setup_menu_s;

typedef struct default_s {
  const char *name;
  struct {
    int *pi;                     // numeric rows
    const char **ppsz;           // text rows, and the array row's own text
    int *array_size;             // the array row's live entry count
    const char ***array_data;    // the array row's live entries
    int array_index;             // the array row's fill position while reading
  } location;
  struct {
    int i;
    const char *psz;
    int array_size;
    const char **array_data;     // null entries mean the empty text
  } defaultvalue;
  int minvalue, maxvalue;        // inclusive; UL means unbounded
  def_type_t type;
  ss_types setupscreen;
  int *current;                  // the live copy the game follows, or null
  struct setup_menu_s *setup_menu;   // filled in by the menus
} default_t;

extern default_t defaults[];
extern const int defaults_size;  // the rows of the table
extern int numdefaults;          // set when the defaults are applied
extern const char *defaultfile;  // chosen at load, reused at save

// Applies every default, chooses the file ("-config" or the program's folder)
// and reads it over them.
void M_LoadDefaults(void);
// Writes every row, in table order, to the file chosen at load.
void M_SaveDefaults(void);
// The row of a setting (exact name, sections skipped); an unknown name is fatal.
default_t *M_LookupDefault(const char *name);

#endif
