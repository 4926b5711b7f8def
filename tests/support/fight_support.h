// Duels on a map from the map builder: the player against one monster at a
// time, for each weapon and each kind of monster, every tic driven by a tic
// command. The commands come from a built-in fighter that turns, walks and
// fires by what it sees of the world, or from a list given (a recording of an
// earlier run, or later a demo), so a run can be replayed exactly: the duels'
// set-up between tics depends only on the world.
//
// Each duel: the room is cleared of everything but the player, who stands in
// its middle with full health, in god mode; the weapon is handed out with
// full ammunition (topped up every tic); the monster appears 384 units away,
// in a direction that turns with each duel (for a melee duel the widest
// monsters and the cyberdemon stand in pens against the east wall), wakes
// and fights back. The player switches to the weapon by command, faces the
// monster, closes in for the fist and the chainsaw, and fires until the
// monster dies or the duel's tic limit fails it.
#ifndef FIGHT_SUPPORT_H
#define FIGHT_SUPPORT_H

#include <functional>
#include <string>
#include <vector>

#include "d_items.h"
#include "d_ticcmd.h"
#include "info.h"

// The arena: a room of about 2048 units square, 512 high, with the pens; and
// the boss-brain room beside it.
extern const char *const kFightArena;

struct fight_duel_t {
  weapontype_t weapon;
  mobjtype_t kind;
  int tics;            // tics the duel ran
  int shots;           // attacks of the weapon made
  bool killed;
  mobjtype_t drop;     // the item the monster dropped, NUMMOBJTYPES for none
};

// The boss-brain room after the duels: its spitter wakes, cubes fly to two
// spots and bring monsters; the fighter kills the brain once they came.
struct fight_brain_t {
  bool ran;
  int tics;        // tics the room ran
  int brought;     // monsters the cubes brought
  int killed_tic;  // the room's tic the brain died, 0 if it did not
  bool ended;      // the brain's death ended the level
};

struct fight_options_t {
  int complevel = 17;
  std::vector<weapontype_t> weapons;  // empty: every weapon
  std::vector<mobjtype_t> kinds;      // empty: Fight_Kinds()
  int tic_limit = 20000;              // per duel
  // When set, every tic's command is taken from here in order instead of from
  // the fighter; the run stops (failing the duel) if it runs out.
  const std::vector<ticcmd_t> *commands = nullptr;
  // When set, every command run is appended here.
  std::vector<ticcmd_t> *record = nullptr;
  // Called after every tic with the game tic and the MD5 of the world dump.
  // It may save and load the game: the run finds its monster again by its
  // identifier.
  std::function<void(int tic, const std::string &md5)> on_tic;
  // When set, the boss-brain room runs after the duels and is reported here.
  fight_brain_t *brain = nullptr;
  // Called once the game has started, before the first tic (a demo
  // recording begins here).
  std::function<void()> on_start;
};

// Every kind that counts as a kill, and the lost soul, in type order.
std::vector<mobjtype_t> Fight_Kinds(void);

// Runs the duels, weapons outer, kinds inner, and reports each.
std::vector<fight_duel_t> Fight_Run(const fight_options_t &options);

// The MD5 of the world dump (SimDump) in hexadecimal.
std::string Fight_WorldMD5(void);

#endif
