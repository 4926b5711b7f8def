// Thinkers: the rings of every object that acts on its own each tic, deferred
// freeing through counted pointers, and the play simulation's tic.
#ifndef P_TICK_H
#define P_TICK_H

#include <cstdint>

#include "vtypes.h"

// A think function takes the thinker itself as its one argument, as a void
// pointer it casts to its own record: a call through a think_t to a function
// of another type is undefined behaviour.
typedef void (*think_t)(void *);

typedef struct thinker_s {
  struct thinker_s *prev, *next;  // ring of all thinkers
  think_t function;               // NULL: in stasis; P_RemoveThinkerDelayed: removed
  struct thinker_s *cnext, *cprev;  // class ring; cnext NULL until first classed
  uint32_t references;            // counted pointers (P_SetTarget) held by others
} thinker_t;

typedef enum {
  th_delete,   // removed, waiting until nothing refers to it
  th_misc,
  th_friends,
  th_enemies,
  NUMTHCLASS,
  th_all = NUMTHCLASS,  // the ring of all thinkers
} th_class;

extern thinker_t thinkerclasscap[th_all + 1];
extern thinker_t *currentthinker;
extern vboolean newthinkerpresent;
extern int leveltime;  // tics simulated in the current level

struct mobj_s;

void P_InitThinkers(void);
void P_AddThinker(thinker_t *thinker);
void P_UpdateThinker(thinker_t *thinker);
void P_RemoveThinker(thinker_t *thinker);
void P_RemoveThinkerDelayed(void *thinker);
thinker_t *P_NextThinker(thinker_t *th, th_class cl);
void P_SetTarget(struct mobj_s **mo, struct mobj_s *target);
void P_RunThinkers(void);
void P_Ticker(void);

#endif
