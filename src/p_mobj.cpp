// Map objects: spawning, the state machine, removal, item respawning and the
// nightmare respawn of dead monsters.
//
// Every spawn draws a random number (pr_lastlook), puffs and fog included, and
// the thinker ring's order decides which object acts first: both are part of
// what demos and network games replay.

#include "p_mobj.h"

#include <cstring>

#include "cl_main.h"
#include "d_player.h"
#include "g_compat.h"
#include "g_state.h"
#include "lprintf.h"
#include "m_random.h"
#include "p_heights.h"
#include "p_ident.h"
#include "p_map.h"
#include "p_maputl.h"
#include "p_move.h"
#include "d_items.h"
#include "m_fixed.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "r_sky.h"
#include "vtypes.h"
#include "p_things.h"
#include "p_user.h"
#include "r_main.h"
#include "s_sound.h"
#include "sounds.h"
#include "z_zone.h"

mapthing_t itemrespawnque[ITEMQUESIZE];
int itemrespawntime[ITEMQUESIZE];
int iquehead, iquetail;

mobj_t dummy_mobj;

// --- Spawning

mobj_t *P_SpawnMobj(fixed_t x, fixed_t y, fixed_t z, mobjtype_t type)
{
  mobj_t *mobj = (mobj_t *)Z_Calloc(1, sizeof(*mobj), PU_LEVEL, NULL);
  mobjinfo_t *info = &mobjinfo[type];

  mobj->type = type;
  mobj->info = info;
  mobj->x = x;
  mobj->y = y;
  mobj->radius = info->radius;
  mobj->height = info->height;
  mobj->flags = info->flags;

  if (compatibility_level <= parnix_1_compatibility)
    mobj->flags &= ~(MF_TOUCHY | MF_BOUNCES | MF_FRIEND);
  else if (type == MT_PLAYER)
    mobj->flags |= MF_FRIEND;

  mobj->health = info->spawnhealth;
  if (gameskill != sk_nightmare)
    mobj->reactiontime = (int16_t)info->reactiontime;

  mobj->lastlook = (int16_t)(P_Random(pr_lastlook) % MAXPLAYERS);

  // The spawn state is entered without its action; a patched one outside
  // the table is none.
  state_t *st = &states[(uint32_t)info->spawnstate < NUMSTATES ? info->spawnstate : S_NULL];
  mobj->state = st;
  mobj->tics = st->tics;
  mobj->sprite = st->sprite;
  mobj->frame = st->frame;

  mobj->touching_sectorlist = NULL;
  P_SetThingPosition(mobj);

  mobj->dropoffz = mobj->floorz = mobj->subsector->sector->floorheight;
  mobj->ceilingz = mobj->subsector->sector->ceilingheight;

  if (z == ONFLOORZ)
    mobj->z = mobj->floorz;
  else if (z == ONCEILINGZ)
    mobj->z = mobj->ceilingz - mobj->height;
  else
    mobj->z = z;

  mobj->PrevX = mobj->x;
  mobj->PrevY = mobj->y;
  mobj->PrevZ = mobj->z;

  mobj->thinker.function = P_MobjThinker;
  mobj->friction = ORIG_FRICTION;
  mobj->index = -1;
  mobj->target = mobj->tracer = mobj->lastenemy = NULL;
  P_AddThinker(&mobj->thinker);

  if ((mobj->flags & MF_COUNTKILL) && !(mobj->flags & MF_FRIEND))
    totallive++;

  P_IdentGetID(mobj, &mobj->id);
  return mobj;
}

// --- States

// Per state, the next state plus one once the chain being followed passed it.
// Only the entries of that chain are set, and they are cleared again after
// the outermost call, so the table is clean between calls without a sweep.
static statenum_t seenstate_tab[NUMSTATES];
static int recursion;

// A state number outside the table (from a patched row) ends the object as
// S_NULL does.
static statenum_t valid_state(statenum_t state)
{
  return (uint32_t)state < NUMSTATES ? state : S_NULL;
}

// Actions may set states, their own object's too; a patched state that sets
// itself from its own action would nest without end.
#define MAX_STATE_NESTING 256

vboolean P_SetMobjState(mobj_t *mobj, statenum_t state)
{
  if (recursion >= MAX_STATE_NESTING)
    return vtrue;
  state = valid_state(state);
  statenum_t *seenstate = seenstate_tab;
  statenum_t tempstate[NUMSTATES];
  // An action that changes some object's state while a chain is followed
  // gets a fresh table, so the outer chain's marks stay apart.
  if (recursion++) {
    memset(tempstate, 0, sizeof(tempstate));
    seenstate = tempstate;
  }

  statenum_t first = state;
  vboolean ret = vtrue;
  do {
    if (state == S_NULL) {
      mobj->state = NULL;
      P_RemoveMobj(mobj);
      ret = vfalse;
      break;
    }
    state_t *st = &states[state];
    mobj->state = st;
    mobj->tics = st->tics;
    mobj->sprite = st->sprite;
    mobj->frame = st->frame;
    if (st->action.acp1)
      st->action.acp1(mobj);
    state = valid_state(st->nextstate);
    seenstate[st - states] = (statenum_t)(state + 1);
  } while (!mobj->tics && !seenstate[state]);

  if (ret && !mobj->tics)
    P_Echo(consoleplayer, "Warning: State Cycle Detected");

  if (!--recursion) {
    for (statenum_t i = first, next; (next = seenstate[i]) != 0; i = (statenum_t)(next - 1))
      seenstate[i] = S_NULL;
  }
  return ret;
}

// --- Removal

void P_RemoveMobj(mobj_t *mobj)
{
  if ((mobj->flags & MF_SPECIAL) && !(mobj->flags & MF_DROPPED) && mobj->type != MT_INV &&
      mobj->type != MT_INS) {
    itemrespawnque[iquehead] = mobj->spawnpoint;
    itemrespawntime[iquehead] = leveltime;
    iquehead = (iquehead + 1) & (ITEMQUESIZE - 1);
    // The ring is full: the oldest entry gives way.
    if (iquehead == iquetail)
      iquetail = (iquetail + 1) & (ITEMQUESIZE - 1);
  }

  P_UnsetThingPosition(mobj);
  if (sector_list) {
    P_DelSeclist(sector_list);
    sector_list = NULL;
  }

  if (!CL_LoadingState())
    S_StopSound(mobj);

  // The oldest engines left these set in demos, with the references they count.
  if (compatibility_level >= parnix_1_compatibility || (!demorecording && !demoplayback)) {
    P_SetTarget(&mobj->target, NULL);
    P_SetTarget(&mobj->tracer, NULL);
    P_SetTarget(&mobj->lastenemy, NULL);
  }

  P_IdentReleaseID(&mobj->id);
  P_RemoveThinker(&mobj->thinker);
}

// --- Editor numbers

// Per bucket the highest type of the bucket, then per type the next lower one;
// NUMMOBJTYPES ends a chain. Purgeable: rebuilt after the zone drops it.
static int *vornednum_hash;

int P_FindVornedNum(unsigned int type)
{
  if (!vornednum_hash) {
    Z_Malloc(sizeof(int) * NUMMOBJTYPES * 2, PU_CACHE, (void **)&vornednum_hash);
    int *bucket = vornednum_hash, *link = vornednum_hash + NUMMOBJTYPES;
    for (int i = 0; i < NUMMOBJTYPES; i++)
      bucket[i] = NUMMOBJTYPES;
    for (int i = 0; i < NUMMOBJTYPES; i++) {
      if (mobjinfo[i].vornednum == -1)
        continue;
      unsigned int h = (unsigned int)mobjinfo[i].vornednum % NUMMOBJTYPES;
      link[i] = bucket[h];
      bucket[h] = i;
    }
  }
  const int *link = vornednum_hash + NUMMOBJTYPES;
  int i = vornednum_hash[type % NUMMOBJTYPES];
  while (i < NUMMOBJTYPES && (unsigned int)mobjinfo[i].vornednum != type)
    i = link[i];
  return i;
}

// --- Item respawning

void P_RespawnSpecials(void)
{
  if (deathmatch != 2 || iquehead == iquetail ||
      leveltime - itemrespawntime[iquetail] < 30 * 35)
    return;

  mapthing_t *mthing = &itemrespawnque[iquetail];
  fixed_t x = mthing->x << FRACBITS;
  fixed_t y = mthing->y << FRACBITS;

  subsector_t *ss = R_PointInSubsector(x, y);
  mobj_t *mo = P_SpawnMobj(x, y, ss->sector->floorheight, MT_IFOG);
  S_StartSound(mo, sfx_itmbk);

  // Records come from map things of known types; one that is not known any
  // more is dropped rather than spawned as a type that does not exist.
  int i = P_FindVornedNum((unsigned int)mthing->type);
  if (i < NUMMOBJTYPES) {
    fixed_t z = (mobjinfo[i].flags & MF_SPAWNCEILING) ? ONCEILINGZ : ONFLOORZ;
    mo = P_SpawnMobj(x, y, z, (mobjtype_t)i);
    mo->spawnpoint = *mthing;
    mo->angle = ANG45 * (mthing->angle / 45);
  }

  iquetail = (iquetail + 1) & (ITEMQUESIZE - 1);
}

// --- Thinking

void P_NightmareRespawn(mobj_t *mobj)
{
  fixed_t x = mobj->spawnpoint.x << FRACBITS;
  fixed_t y = mobj->spawnpoint.y << FRACBITS;

  // An object spawned in play comes back where it died.
  if (!comp[comp_respawn] && !x && !y) {
    x = mobj->x;
    y = mobj->y;
  }

  if (!P_CheckPosition(mobj, x, y))
    return;

  mobj_t *mo = P_SpawnMobj(mobj->x, mobj->y, mobj->subsector->sector->floorheight, MT_TFOG);
  S_StartSound(mo, sfx_telept);

  subsector_t *ss = R_PointInSubsector(x, y);
  mo = P_SpawnMobj(x, y, ss->sector->floorheight, MT_TFOG);
  S_StartSound(mo, sfx_telept);

  const mapthing_t *mthing = &mobj->spawnpoint;
  fixed_t z = (mobj->info->flags & MF_SPAWNCEILING) ? ONCEILINGZ : ONFLOORZ;
  mo = P_SpawnMobj(x, y, z, mobj->type);
  mo->spawnpoint = mobj->spawnpoint;
  mo->angle = ANG45 * (mthing->angle / 45);
  mo->index = mobj->index;
  if (mthing->options & MTO_AMBUSH)
    mo->flags |= MF_AMBUSH;
  mo->flags = (mo->flags & ~MF_FRIEND) | (mobj->flags & MF_FRIEND);
  mo->flags |= MF_RESURRECTED;
  mo->reactiontime = 18;

  P_RemoveMobj(mobj);
}

void P_MobjThinker(void *thinker)
{
  mobj_t *mobj = (mobj_t *)thinker;

  // A music changer only watches for the displayed player; it never moves.
  if (mobj->type == MT_MUSICSOURCE) {
    MusInfoThinker(mobj);
    return;
  }

  if (mobj->type == MT_ROCKET)
    D_Log(LOG_SYNC, "(%d) Rocket %u position: %d, %d, %d\n", gametic, mobj->id,
          mobj->x >> FRACBITS, mobj->y >> FRACBITS, mobj->z >> FRACBITS);

  mobj->PrevX = mobj->x;
  mobj->PrevY = mobj->y;
  mobj->PrevZ = mobj->z;
  CheckThingsHealthTracer(mobj);

  if (mobj->momx || mobj->momy || (mobj->flags & MF_SKULLFLY)) {
    P_XYMovement(mobj);
    if (mobj->thinker.function != P_MobjThinker)
      return;
  }

  if (mobj->z != mobj->floorz || mobj->momz) {
    P_ZMovement(mobj);
    if (mobj->thinker.function != P_MobjThinker)
      return;
  } else if (!(mobj->momx | mobj->momy) && !(mobj->health > 0 && mobj->info->seestate)) {
    // At rest and unable to act: an armed touchy object, or a body that tips
    // over a ledge.
    mobj->intflags |= MIF_ARMED;
    if (mobj->z > mobj->dropoffz && !(mobj->flags & MF_NOGRAVITY) && !comp[comp_falloff]) {
      P_ApplyTorque(mobj);
    } else {
      mobj->intflags &= ~MIF_FALLING;
      mobj->gear = 0;
    }
  }

  if (mobj->tics != -1) {
    if (!--mobj->tics)
      P_SetMobjState(mobj, mobj->state->nextstate);
    return;
  }

  // A dead monster in a state that never ends counts toward its respawn.
  if (!(mobj->flags & MF_COUNTKILL) || !respawnmonsters)
    return;
  mobj->movecount++;
  if (mobj->movecount < 12 * 35)
    return;
  if (leveltime & 31)
    return;
  if (P_Random(pr_respawn) > 4)
    return;
  P_NightmareRespawn(mobj);
}

mobj_t *P_SubstNullMobj(mobj_t *mobj)
{
  if (mobj)
    return mobj;
  dummy_mobj.x = dummy_mobj.y = dummy_mobj.z = 0;
  dummy_mobj.flags = 0;
  return &dummy_mobj;
}
