// Stand-ins for the neighbours of movement that are not built yet; see
// p_moveinterim.h. The level's arrays are empty until something loads a level;
// the point queries and the thing links are the real rules; everything else
// does the least its callers rely on.

#include "p_moveinterim.h"

#include "d_interim.h"
#include "d_player.h"
#include "g_compat.h"
#include "g_state.h"
#include "m_random.h"
#include "p_heights.h"
#include "p_maputl.h"
#include "p_player.h"
#include "s_sound.h"

// --- the loaded level

int numvertexes, numsectors, numsides, numlines, numsubsectors, numnodes;
vertex_t *vertexes;
sector_t *sectors;
side_t *sides;
line_t *lines;
subsector_t *subsectors;
node_t *nodes;

int bmapwidth, bmapheight;
int *blockmap;
int *blockmaplump;
fixed_t bmaporgx, bmaporgy;
mobj_t **blocklinks;
int blockmapxneg = -257, blockmapyneg = -257;

int P_BlockIndex(int x, int y)
{
  if (x < 0 || y < 0 || x >= bmapwidth || y >= bmapheight)
    return -1;
  return y * bmapwidth + x;
}

int skyflatnum;
int validcount = 1;
int totallive;

// --- the renderer's point queries

int R_PointOnSide(fixed_t x, fixed_t y, const node_t *node)
{
  if (!node->dx)
    return x <= node->x ? node->dy > 0 : node->dy < 0;
  if (!node->dy)
    return y <= node->y ? node->dx < 0 : node->dx > 0;
  x -= node->x;
  y -= node->y;
  if ((node->dy ^ node->dx ^ x ^ y) < 0)
    return (node->dy ^ x) < 0;
  return FixedMul(y, node->dx >> FRACBITS) >= FixedMul(node->dy >> FRACBITS, x);
}

subsector_t *R_PointInSubsector(fixed_t x, fixed_t y)
{
  if (numnodes == 0)
    return subsectors;
  int nodenum = numnodes - 1;
  while (!(nodenum & NF_SUBSECTOR))
    nodenum = nodes[nodenum].children[R_PointOnSide(x, y, nodes + nodenum)];
  return &subsectors[nodenum & ~NF_SUBSECTOR];
}

// --- thing links

void P_UnsetThingPosition(mobj_t *thing)
{
  if (!(thing->flags & MF_NOSECTOR)) {
    mobj_t **sprev = thing->sprev;
    mobj_t *snext = thing->snext;
    if ((*sprev = snext))
      snext->sprev = sprev;
    // The nodes wait in sector_list for the next link to reclaim them.
    sector_list = thing->touching_sectorlist;
    thing->touching_sectorlist = NULL;
  }
  if (!(thing->flags & MF_NOBLOCKMAP) && thing->bprev) {
    mobj_t **bprev = thing->bprev;
    mobj_t *bnext = thing->bnext;
    if ((*bprev = bnext))
      bnext->bprev = bprev;
  }
}

void P_SetThingPosition(mobj_t *thing)
{
  subsector_t *ss = thing->subsector = R_PointInSubsector(thing->x, thing->y);
  if (!(thing->flags & MF_NOSECTOR)) {
    mobj_t **link = &ss->sector->thinglist;
    mobj_t *snext = *link;
    if ((thing->snext = snext))
      snext->sprev = &thing->snext;
    thing->sprev = link;
    *link = thing;
    P_CreateSecNodeList(thing, thing->x, thing->y);
    thing->touching_sectorlist = sector_list;
    sector_list = NULL;
  }
  if (!(thing->flags & MF_NOBLOCKMAP)) {
    int cell = P_BlockIndex(P_GetSafeBlockX(thing->x - bmaporgx), P_GetSafeBlockY(thing->y - bmaporgy));
    if (cell >= 0) {
      mobj_t **link = &blocklinks[cell];
      mobj_t *bnext = *link;
      if ((thing->bnext = bnext))
        bnext->bprev = &thing->bnext;
      thing->bprev = link;
      *link = thing;
    } else {
      thing->bnext = NULL;
      thing->bprev = NULL;
    }
  }
}

// --- map objects, damage and pickups, projectiles

vboolean P_SetMobjState(mobj_t *mobj, statenum_t state)
{
  // A bounded walk through zero-tic states, without the cycle warning.
  for (int guard = 0; guard < NUMSTATES; guard++) {
    if (state == S_NULL) {
      mobj->state = NULL;
      P_RemoveMobj(mobj);
      return vfalse;
    }
    state_t *st = &states[state];
    mobj->state = st;
    mobj->tics = st->tics;
    mobj->sprite = st->sprite;
    mobj->frame = st->frame;
    if (st->action.acp1)
      st->action.acp1(mobj);
    state = (statenum_t)st->nextstate;
    if (mobj->tics)
      break;
  }
  return vtrue;
}

void P_DamageMobj(mobj_t *target, mobj_t *, mobj_t *, int damage)
{
  if (!(target->flags & MF_SHOOTABLE) || target->health <= 0)
    return;
  target->health -= damage;
  if (target->player)
    target->player->health = target->health;
}

void P_TouchSpecialThing(mobj_t *, mobj_t *) {}

void P_ExplodeMissile(mobj_t *mo)
{
  mo->momx = mo->momy = mo->momz = 0;
  P_SetMobjState(mo, (statenum_t)mobjinfo[mo->type].deathstate);
  mo->tics -= P_Random(pr_explode) & 3;
  if (mo->tics < 1)
    mo->tics = 1;
  mo->flags &= ~MF_MISSILE;
  if (mo->info->deathsound)
    S_StartSound(mo, mo->info->deathsound);
}

int monsters_infight;

// --- specials, the overflow emulation, the tracers

void P_CrossSpecialLine(line_t *, int, mobj_t *) {}
void P_PlayerInSpecialSector(player_t *) {}
void SpechitOverrun(spechit_overrun_param_t *) {}
void InterceptsOverrun(int, struct intercept_s *) {}
void CheckLinesCrossTracer(line_t *) {}
void ClearLinesCrossTracer(void) {}
void CheckThingsHealthTracer(mobj_t *) {}

// --- weapons, use, queued commands

void P_MovePsprites(player_t *) {}
void P_UseLines(player_t *) {}

// The single-play command routine: the one command G_Ticker placed in the
// player's record.
void P_RunPlayerCommands(int playernum)
{
  player_t *player = &players[playernum];
  ticcmd_t *cmd = &player->cmd;

  // The chainsaw's lunge: one forward step without turning.
  if (player->mo->flags & MF_JUSTATTACKED) {
    cmd->angleturn = 0;
    cmd->forwardmove = 100;
    cmd->sidemove = 0;
    player->mo->flags &= ~MF_JUSTATTACKED;
  }
  if (player->playerstate == PST_DEAD)
    return;

  if (player->jumpTics)
    player->jumpTics--;
  if (player->mo->reactiontime)
    player->mo->reactiontime--;
  else
    P_MovePlayer(player);
  P_SetPitch(player);
  P_CalcHeight(player);

  if (cmd->buttons & BT_CHANGE) {
    int newweapon = (cmd->buttons & BT_WEAPONMASK) >> BT_WEAPONSHIFT;
    if (compatibility_level <= wirplan_compatibility) {
      if (!turvel_comp[ZC_ALLOW_SSG_DIRECT].state)
        newweapon = (cmd->buttons & BT_WEAPONMASK_OLD) >> BT_WEAPONSHIFT;
      if (newweapon == wp_fist && player->weaponowned[wp_chainsaw] &&
          !(player->readyweapon == wp_chainsaw && player->powers[pw_strength]))
        newweapon = wp_chainsaw;
      if (gamemode == commercial && newweapon == wp_shotgun &&
          player->weaponowned[wp_supershotgun] && player->readyweapon != wp_supershotgun)
        newweapon = wp_supershotgun;
    }
    if (newweapon < NUMWEAPONS && player->weaponowned[newweapon] &&
        newweapon != player->readyweapon &&
        ((newweapon != wp_plasma && newweapon != wp_bfg) || gamemode != shareware))
      player->pendingweapon = (weapontype_t)newweapon;
  }

  if (cmd->buttons & BT_USE) {
    if (!player->usedown) {
      P_UseLines(player);
      player->usedown = vtrue;
    }
  } else {
    player->usedown = vfalse;
  }

  P_MovePsprites(player);
}

// --- view pitch and the demo's view helpers

int viewangleoffset;

void CheckPitch(angle_t *pitch)
{
  *pitch &= 0xFFFF0000u;
}

angle_t R_SmoothPlaying_Add(int)
{
  return 0;
}

angle_t R_SmoothPlaying_Get(player_t *player)
{
  return player->mo->angle;
}

angle_t R_DemoEx_ReadMLook(void)
{
  return 0;
}

void R_DemoEx_WriteMLook(angle_t) {}
