// Thinkers: the rings of every object that acts on its own each tic, deferred
// freeing through counted pointers, and the play simulation's tic.
//
// The order of the ring is the order in which objects act, and therefore the
// order of their random draws: demos, savegames and peers depend on it.

#include "p_tick.h"

#include <cstdint>
#include <cstddef>
#include "d_player.h"
#include "g_compat.h"
#include "info.h"
#include "m_fixed.h"
#include "m_md5.h"
#include "p_mobj.h"
#include "p_user.h"
#include "sounds.h"
#include "vtypes.h"
#include "g_state.h"
#include "p_map.h"
#include "p_player.h"
#include "p_spec.h"
#include "p_walkcam.h"
#include "r_fps.h"
#include "r_main.h"
#include "s_sound.h"
#include "z_zone.h"

thinker_t thinkerclasscap[th_all + 1];
thinker_t *currentthinker;
vboolean newthinkerpresent;
int leveltime;

void P_InitThinkers(void)
{
  for (int i = 0; i < NUMTHCLASS; i++)
    thinkerclasscap[i].cprev = thinkerclasscap[i].cnext = &thinkerclasscap[i];
  thinkerclasscap[th_all].prev = thinkerclasscap[th_all].next = &thinkerclasscap[th_all];
}

static th_class P_ThinkerClass(const thinker_t *thinker)
{
  if (thinker->function == P_RemoveThinkerDelayed)
    return th_delete;
  if (thinker->function == P_MobjThinker) {
    const mobj_t *mo = (const mobj_t *)thinker;
    if (mo->health > 0 && ((mo->flags & MF_COUNTKILL) || mo->type == MT_SKULL))
      return (mo->flags & MF_FRIEND) ? th_friends : th_enemies;
  }
  return th_misc;
}

void P_UpdateThinker(thinker_t *thinker)
{
  if (thinker->cnext) {
    thinker->cnext->cprev = thinker->cprev;
    thinker->cprev->cnext = thinker->cnext;
  }
  thinker_t *cap = &thinkerclasscap[P_ThinkerClass(thinker)];
  thinker->cnext = cap;
  thinker->cprev = cap->cprev;
  cap->cprev->cnext = thinker;
  cap->cprev = thinker;
}

void P_AddThinker(thinker_t *thinker)
{
  thinker_t *cap = &thinkerclasscap[th_all];
  cap->prev->next = thinker;
  thinker->next = cap;
  thinker->prev = cap->prev;
  cap->prev = thinker;

  thinker->references = 0;
  thinker->cnext = thinker->cprev = NULL;
  P_UpdateThinker(thinker);
  newthinkerpresent = vtrue;
}

void P_RemoveThinker(thinker_t *thinker)
{
  R_StopInterpolationIfNeeded(thinker);
  thinker->function = P_RemoveThinkerDelayed;
  P_UpdateThinker(thinker);
}

// The think function of a removed thinker: it is freed by the first pass that
// reaches it with no counted pointer left, never while anything refers to it.
void P_RemoveThinkerDelayed(void *arg)
{
  thinker_t *thinker = (thinker_t *)arg;
  if (thinker->references)
    return;

  thinker_t *next = thinker->next;
  // The pass continues from the predecessor, so it steps onto `next`.
  (next->prev = currentthinker = thinker->prev)->next = next;

  thinker->cnext->cprev = thinker->cprev;
  thinker->cprev->cnext = thinker->cnext;
  Z_Free(thinker);
}

thinker_t *P_NextThinker(thinker_t *th, th_class cl)
{
  thinker_t *cap = &thinkerclasscap[cl];
  if (!th)
    th = cap;
  th = cl == th_all ? th->next : th->cnext;
  return th == cap ? NULL : th;
}

void P_SetTarget(mobj_t **mop, mobj_t *targ)
{
  if (*mop)
    (*mop)->thinker.references--;
  if ((*mop = targ) != NULL)
    targ->thinker.references++;
}

void P_RunThinkers(void)
{
  thinker_t *cap = &thinkerclasscap[th_all];
  for (currentthinker = cap->next; currentthinker != cap; currentthinker = currentthinker->next) {
    if (newthinkerpresent)
      R_ActivateThinkerInterpolations(currentthinker);
    if (!currentthinker->function)
      continue;
    // Under delta synchronisation player bodies think once per queued command.
    if (netsync == NET_SYNC_TYPE_DELTA && currentthinker->function == P_MobjThinker &&
        ((mobj_t *)currentthinker)->player)
      continue;
    currentthinker->function(currentthinker);
  }
  newthinkerpresent = vfalse;
  T_MAPMusic();
}

// Whether this tic runs at all: the world stands still while paused, and
// under a menu in a local game, except for the first tic of a level (level
// set-up leaves viewz at 1 until then).
static vboolean setup_tic(void)
{
  if (paused || (menuactive && !demoplayback && !netgame && players[consoleplayer].viewz != 1)) {
    P_ResetWalkcam();
    return vfalse;
  }
  R_UpdateInterpolations();
  P_MapStart();
  return vtrue;
}

// The console player always thinks first, on every machine.
static void run_regular_tic(void)
{
  if (playeringame[consoleplayer])
    P_PlayerThink(consoleplayer);
  for (int i = 0; i < MAXPLAYERS; i++)
    if (playeringame[i] && i != consoleplayer)
      P_PlayerThink(i);
}

static void run_thinkers_and_specials(void)
{
  P_RunThinkers();
  P_UpdateSpecials();
  P_RespawnSpecials();
  P_MapEnd();
  leveltime++;
}

void P_Ticker(void)
{
  if (!setup_tic())
    return;
  if (gamestate != GS_LEVEL) {
    P_MapEnd();
    return;
  }
  run_regular_tic();
  run_thinkers_and_specials();
}
