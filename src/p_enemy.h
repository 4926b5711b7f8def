// Monster behaviour: hearing, range checks, stepping through the map in
// eight directions, choosing directions and targets; and the action
// functions of monsters, bosses and the boss brain (declared in p_action.h).
#ifndef P_ENEMY_H
#define P_ENEMY_H

#include "p_mobj.h"
#include "tables.h"
#include "vtypes.h"

// The eight directions of a monster's step, and none. The opposite of a
// direction below DI_NODIR is d ^ 4.
typedef enum {
  DI_EAST,
  DI_NORTHEAST,
  DI_NORTH,
  DI_NORTHWEST,
  DI_WEST,
  DI_SOUTHWEST,
  DI_SOUTH,
  DI_SOUTHEAST,
  DI_NODIR,
  NUMDIRS
} dirtype_t;

// One step of speed 1 along each direction.
extern const fixed_t xspeed[8], yspeed[8];

// The boss brain's spitting state. easy toggles on every spit (the two
// easiest skills fire every second time); targeton is the next spot.
typedef struct brain_s {
  int easy;
  int targeton;
} brain_t;

extern brain_t brain;
// The level's MT_BOSSTARGET spots in thinker order (static zone memory,
// reused across levels).
extern mobj_t **braintargets;
extern int numbraintargets, numbraintargets_alloc;

// A weapon shot wakes the monsters that can hear it; target is who they
// will hunt, emitter where the noise starts.
void P_NoiseAlert(mobj_t *target, mobj_t *emitter);

vboolean P_CheckMeleeRange(mobj_t *actor);
vboolean P_CheckMissileRange(mobj_t *actor);
// Whether a friendly actor's shot at its target would hit a friend first.
vboolean P_HitFriend(mobj_t *actor);

// One step along movedir; dropoff as for P_TryMove.
vboolean P_Move(mobj_t *actor, int dropoff);
// P_Move with the rules for lifts, crushers and dogs jumping down.
vboolean P_SmartMove(mobj_t *actor);
// P_SmartMove that also picks how many steps to keep the direction.
vboolean P_TryWalk(mobj_t *actor);
// Chooses movedir toward (or away from) the actor's target.
void P_NewChaseDir(mobj_t *actor);

vboolean P_LookForTargets(mobj_t *actor, int allaround);
vboolean P_LookForPlayers(mobj_t *actor, int allaround);
// Takes on the attacker of a weak friend; false when there is none to help.
vboolean P_HelpFriend(mobj_t *actor);

// A pain elemental spits a lost soul along the angle.
void A_PainShootSkull(mobj_t *actor, angle_t angle);

// Collects the brain's target spots; at level set-up and after a load.
void P_SpawnBrainTargets(void);

#endif
