// The simulation bench: a map drawn by the map builder, loaded over the
// sample data and started as a single-player game; tic commands fed to the
// console player one tic at a time; and a dump of the whole world (every
// object's position, momentum, state and flags, the players' views, the
// random numbers) to compare tic by tic or between runs.
#ifndef SIM_SUPPORT_H
#define SIM_SUPPORT_H

#include <string>
#include <vector>

#include "d_player.h"
#include "d_ticcmd.h"
#include "m_random.h"
#include "p_mobj.h"
#include "p_tick.h"
#include "z_zone.h"

// A square room of 1024 units, 256 high, the player in its middle facing
// east.
extern const char *const kSimRoom;
// A hall 2048 units long and 256 wide, 128 high, the player at its west end
// facing east.
extern const char *const kSimHall;

// A room 1024 by 512 with a closed door (a sector tagged 1, ceiling 0) and
// a raised lift (tagged 2, floor 64) in it, a monster, and the player west of
// them all facing east.
extern const char *const kSimMovers;

// A zeroed thinker record of type T, running `think`, added to the thinkers
// as a mover's start does (with the level's zone tag).
template <typename T>
T *SimAddThinker(think_t think)
{
  T *t = (T *)Z_Calloc(1, sizeof(T), PU_LEVSPEC, NULL);
  t->thinker.function = think;
  P_AddThinker(&t->thinker);
  return t;
}

// Starts a new single-player game on MAP01 drawn by `maptext` (the map
// builder's text form, over the sample data's textures and flats) at the
// compatibility level, on medium skill. Player 1 spawns at its start. The
// random numbers start from a fixed seed, so runs repeat exactly. With more
// players, slots 1 to players - 1 are in the game too and spawn at starts 2,
// 3 and 4.
void SimStart(const std::string &maptext, int complevel, int players = 1);
// The same on MAP01 of a WAD already written (by WriteMapWad, for a map whose
// lumps a test changes), over the sample or another main data file.
void SimStartWad(const std::string &wad, int complevel, int players = 1, const std::string &iwad = "");

// The same on a map of the sample data itself (or of another main data file),
// without its monsters when `monsters` is false.
void SimStartSample(int map, int complevel, bool monsters = true, const std::string &iwad = "");

// The console player's command of one tic.
ticcmd_t SimCmd(int forward, int side = 0, int turn = 0, int buttons = 0);

// Runs one game tic with the command for the console player.
void SimTic(const ticcmd_t &cmd);
// Runs n tics with the same command.
void SimTics(int n, const ticcmd_t &cmd);

// The console player and its body.
player_t *SimPlayer(void);
mobj_t *SimBody(void);

// Spawns an object on the floor (or at z when given) at whole-unit (x, y).
mobj_t *SimSpawn(mobjtype_t type, int x, int y, fixed_t z = INT32_MIN);

// Sets off a special with a tag as the thing crossing a line from its front
// (or using it, with `use`); the line lies nowhere on the map, its both
// sides facing sector 0. Returns the use's answer, true for a crossing.
vboolean SimTriggerLine(int special, int tag, mobj_t *thing, bool use = false);

// The live objects of a type, in thinker order.
std::vector<mobj_t *> SimFind(mobjtype_t type);

// The sector whose tag is given (the first one), or NULL.
sector_t *SimTaggedSector(int tag);

// The world as text: one line per object in thinker order (with the ids of
// its target, tracer and last enemy, 0 for none, and its chase counters), one
// per player in the game (view, sprites, weapons, ammunition, armour, powers,
// counters), one per sector (heights, flats, light, special, flat offsets,
// what it heard), one per side (texture offsets), one per mover, scroller,
// pusher and friction thinker in thinker order (SimMoverDump), one per
// pressed button and per animation (the translations of its pictures), the
// boss brain, then the live-monster count, the level time and the
// random-number state.
std::string SimDump(void);
// A mover's fields as one line ("door ...", "ceiling ...", "plat ...",
// "floor ...", "elevator ...", "light ...", "scroll ...", "pusher ...",
// "friction ..." kinds), sector by number; empty for other thinkers. A
// paused mover is told by its list entry.
std::string SimMoverDump(const thinker_t *th);

// Effects are mixed without a device from now on and every sound started is
// recorded (SimStart switches sound off again).
void SimHearSounds(void);
struct sim_sound_t {
  int tic;          // gametic when it started
  uint32_t origin;  // the identifier of its origin, 0 none
  std::string name; // the effect's lump name without "ds" ("doropn")
};
// The sounds started since the last call, or since SimHearSounds.
std::vector<sim_sound_t> SimSoundsSince(void);
// The names of those of them started from an origin.
std::vector<std::string> SimSoundsFrom(const std::vector<sim_sound_t> &sounds, uint32_t origin);

// Gives the console player the weapon with full ammunition of its type and
// puts it in hand, raised and ready to fire on the next tic.
void SimReadyWeapon(weapontype_t weapon);
// Whether the console player's weapon sprite is in its ready state, raised.
bool SimWeaponReady(void);

// The draws of a random-number class since its seed was `before` (a copy of
// rng.seed[cls]), -1 for more than 100000. With demo insurance on every class
// steps a seed of its own, so the count is exact.
int SimDrawsSince(pr_class_t cls, uint32_t before);

// Fixed-point helpers for expectations.
constexpr fixed_t Units(int u) { return u * FRACUNIT; }

#endif
