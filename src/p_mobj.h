// Map objects: the object record and its flag bits, spawning, the state
// machine, removal, item respawning and nightmare respawning.
#ifndef P_MOBJ_H
#define P_MOBJ_H

#include <cstdint>

#include "info.h"
#include "m_fixed.h"
#include "p_tick.h"
#include "r_defs.h"
#include "tables.h"

struct player_s;

typedef struct mobj_s {
  thinker_t thinker;     // function is P_MobjThinker while the object lives
  fixed_t x, y, z;       // z is the bottom of the object
  uint32_t id;           // actor identifier, stable across saves and network states
  struct mobj_s *snext;  // the thing list of its sector
  struct mobj_s **sprev;
  angle_t angle;
  spritenum_t sprite;
  int frame;             // FF_FRAMEMASK the frame, FF_FULLBRIGHT
  struct mobj_s *bnext;  // the object list of its blockmap block
  struct mobj_s **bprev; // NULL when in no block
  struct subsector_s *subsector;
  fixed_t floorz, ceilingz;  // highest floor, lowest ceiling under its box
  fixed_t dropoffz;          // lowest floor under its box
  fixed_t radius, height;
  fixed_t momx, momy, momz;
  int validcount;
  mobjtype_t type;
  mobjinfo_t *info;
  int tics;              // -1: the state never ends
  state_t *state;        // NULL once it entered S_NULL
  uint64_t flags;        // MF_ bits
  int intflags;          // MIF_ bits
  int health;            // dead at or below 0
  int16_t movedir;       // 8: none
  int16_t movecount;     // steps left in movedir; for dead monsters, tics since death
  int16_t strafecount;
  struct mobj_s *target;  // stored only through P_SetTarget
  int16_t reactiontime;
  int16_t threshold;
  int16_t pursuecount;
  int16_t gear;          // tipping over a ledge
  struct player_s *player;  // the player it embodies, else NULL
  int16_t lastlook;
  mapthing_t spawnpoint;  // all zero for objects spawned in play
  struct mobj_s *tracer;     // through P_SetTarget
  struct mobj_s *lastenemy;  // through P_SetTarget
  int friction, movefactor;
  struct msecnode_s *touching_sectorlist;
  fixed_t PrevX, PrevY, PrevZ;  // position at the start of the tic, for drawing between tics
  angle_t pitch;
  int index;             // the map thing it came from, -1 when spawned in play
  int16_t patch_width;   // written by the renderer
  int iden_nums;         // a music changer's number, 1..64; 0 otherwise
} mobj_t;

// intflags
#define MIF_FALLING 1  // tipping over a ledge
#define MIF_ARMED 2    // a resting MF_TOUCHY object is armed

// Object flags, 64 bits. Bits 0 to 34 are named as patches name them.
#define MF_SPECIAL      UINT64_C(0x0000000001)  // touching it calls the pickup code
#define MF_SOLID        UINT64_C(0x0000000002)
#define MF_SHOOTABLE    UINT64_C(0x0000000004)
#define MF_NOSECTOR     UINT64_C(0x0000000008)  // not linked into its sector: invisible
#define MF_NOBLOCKMAP   UINT64_C(0x0000000010)  // not linked into the blockmap
#define MF_AMBUSH       UINT64_C(0x0000000020)
#define MF_JUSTHIT      UINT64_C(0x0000000040)
#define MF_JUSTATTACKED UINT64_C(0x0000000080)
#define MF_SPAWNCEILING UINT64_C(0x0000000100)
#define MF_NOGRAVITY    UINT64_C(0x0000000200)
#define MF_DROPOFF      UINT64_C(0x0000000400)
#define MF_PICKUP       UINT64_C(0x0000000800)
#define MF_NOCLIP       UINT64_C(0x0000001000)
#define MF_SLIDE        UINT64_C(0x0000002000)
#define MF_FLOAT        UINT64_C(0x0000004000)
#define MF_TELEPORT     UINT64_C(0x0000008000)
#define MF_MISSILE      UINT64_C(0x0000010000)
#define MF_DROPPED      UINT64_C(0x0000020000)
#define MF_SHADOW       UINT64_C(0x0000040000)
#define MF_NOBLOOD      UINT64_C(0x0000080000)
#define MF_CORPSE       UINT64_C(0x0000100000)
#define MF_INFLOAT      UINT64_C(0x0000200000)
#define MF_COUNTKILL    UINT64_C(0x0000400000)
#define MF_COUNTITEM    UINT64_C(0x0000800000)
#define MF_SKULLFLY     UINT64_C(0x0001000000)
#define MF_NOTDMATCH    UINT64_C(0x0002000000)
#define MF_TRANSLATION  UINT64_C(0x000c000000)  // two bits: the player colour translation
#define MF_UNUSED2      UINT64_C(0x0010000000)
#define MF_UNUSED3      UINT64_C(0x0020000000)
#define MF_TRANSLUCENT  UINT64_C(0x0040000000)
#define MF_TOUCHY       UINT64_C(0x0100000000)
#define MF_BOUNCES      UINT64_C(0x0200000000)
#define MF_FRIEND       UINT64_C(0x0400000000)
// Bits that no patch can name.
#define MF_RESURRECTED  UINT64_C(0x01000000000)  // raised or spawned in play: its kill counts apart
#define MF_SHOWALIVE    UINT64_C(0x02000000000)
#define MF_INFRONT      UINT64_C(0x04000000000)  // drawn in front of others at the same spot
#define MF_FLYING       UINT64_C(0x20000000000)  // a player body in fly mode

#define MF_TRANSSHIFT 26  // the translation bits, shifted down, give the table index

// z of P_SpawnMobj: on the floor, or hanging from the ceiling.
#define ONFLOORZ INT32_MIN
#define ONCEILINGZ INT32_MAX

// Normal friction of an object.
#define ORIG_FRICTION 0xE800

// Picked-up items waiting to respawn (deathmatch 2), a ring of 128.
#define ITEMQUESIZE 128
extern mapthing_t itemrespawnque[ITEMQUESIZE];
extern int itemrespawntime[ITEMQUESIZE];
extern int iquehead, iquetail;

// The placeholder that P_SubstNullMobj gives for a missing object.
extern mobj_t dummy_mobj;

mobj_t *P_SpawnMobj(fixed_t x, fixed_t y, fixed_t z, mobjtype_t type);
// Enters a state and follows zero-tic states; false when the object was removed.
vboolean P_SetMobjState(mobj_t *mobj, statenum_t state);
void P_RemoveMobj(mobj_t *mobj);
// The per-tic think function; the argument is the object.
void P_MobjThinker(void *mobj);
void P_NightmareRespawn(mobj_t *mobj);
void P_RespawnSpecials(void);
// The object type of an editor number, NUMMOBJTYPES when none.
int P_FindVornedNum(unsigned int type);
mobj_t *P_SubstNullMobj(mobj_t *mobj);

#endif
