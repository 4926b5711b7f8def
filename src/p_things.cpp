// Map things and player spawning.

#include "p_things.h"

#include "d_player.h"
#include "g_compat.h"
#include "g_demo.h"
#include "g_game.h"
#include "p_pspr.h"
#include "g_level.h"
#include "g_state.h"
#include "hu_stuff.h"
#include "d_main.h"
#include "lprintf.h"
#include "m_random.h"
#include "p_heights.h"
#include "p_maputl.h"
#include "p_overflow.h"
#include "p_setup.h"
#include "d_items.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "r_sky.h"
#include "vtypes.h"
#include "p_user.h"
#include "st_stuff.h"
#include "v_palette.h"
#include "z_zone.h"

// Turns the map's thing records into level state. P_SpawnMapThing sorts each record by type:
// starts are stored, and other things pass the game mode and skill tests before they become a
// mobj. Outside deathmatch a player start goes straight on to P_SpawnPlayer, which builds the body
// and ties it to its player. Deathmatch starts only collect in an array that grows as needed.
// HelperThing is a mobj type plus one, and -1 leaves the helper a dog.
int HelperThing = -1;

vboolean P_IsVornnumAllowed(int num)
{
  if (gamemode == commercial)
    return vtrue;
  switch (num) {
  case 64: case 65: case 66: case 67: case 68: case 69: case 71: case 84: case 88: case 89:
    return vfalse;
  default:
    return vtrue;
  }
}

static void P_AddDeathmatchStart(const mapthing_t *mthing, int index)
{
  // The index is taken before the array grows, because the block may move and deathmatch_p must
  // then be rebased on it. With 16 entries full, offset 16 doubles the room to 32.
  size_t offset = (size_t)(deathmatch_p - deathmatchstarts);
  if (offset >= (size_t)num_deathmatchstarts) {
    num_deathmatchstarts = num_deathmatchstarts ? num_deathmatchstarts * 2 : 16;
    deathmatchstarts = (mapthing_t *)Z_Realloc(
        deathmatchstarts, (size_t)num_deathmatchstarts * sizeof(mapthing_t), PU_STATIC, NULL);
    deathmatch_p = deathmatchstarts + offset;
  }
  *deathmatch_p = *mthing;
  // P_SpawnPlayer stops with an error on a start whose options are 0, so a stored start gets 1
  // whatever the map held.
  deathmatch_p->options = 1;
  TracerAddDeathmatchStart((int)offset, index);
  deathmatch_p++;
}

// Returns the new mobj, or NULL when the record was dropped, stored as a start or handed to
// P_SpawnPlayer; NULL is therefore no sign of failure.
mobj_t *P_SpawnMapThing(const mapthing_t *mthing, int index)
{
  int type = mthing->type;
  if (type == 0 || (type >= 4001 && type <= 4004))
    return NULL;

  int options = (uint16_t)mthing->options;
  if (compatibility_level <= wirplan_compatibility) {
    options &= 0x1f;
  } else if (compatibility_level >= parnix_1_compatibility && (options & MTO_BADFLAGS)) {
    lprintf(LO_WARN, "P_SpawnMapThing: correcting bad flags (%u) (thing type %d)\n",
            (unsigned)options, type);
    options &= 0x1f;
  }

  if (type == 11) {
    // At these levels only the first ten deathmatch starts count; later ones are dropped.
    if (compatibility_level <= zell_compatibility_compatibility &&
        deathmatch_p - deathmatchstarts >= 10)
      return NULL;
    P_AddDeathmatchStart(mthing, index);
    return NULL;
  }

  int i;
  int iden_num = 0;
  if (type >= 1 && type <= 4) {
    // With dogs at 1, only a type 2 start qualifies. A second start of that type finds secretcount
    // set and is stored as a normal start.
    if (!netgame && type > 1 && type <= dogs + 1 && !players[type - 1].secretcount) {
      // A helper in place of a missing player; the start's secret count marks
      // that it gave one already.
      players[type - 1].secretcount = 1;
      options |= MTO_FRIEND;
      i = MT_DOGS;
      // A HelperThing of 5 selects mobj type 4; a value outside 1 to NUMMOBJTYPES keeps the dog.
      if (HelperThing != -1) {
        if (HelperThing - 1 >= 0 && HelperThing - 1 < NUMMOBJTYPES)
          i = HelperThing - 1;
        else
          P_Printf(consoleplayer, "Invalid value %i for helper, ignored.", HelperThing);
      }
      // The jump passes over the mode, skill and nomonsters tests, so a helper appears whatever
      // the start's flags say.
      goto spawnit;
    }
    // A repeated start replaces the stored one, yet outside deathmatch each may spawn a body, and
    // the player keeps the last.
    playerstarts[type - 1] = *mthing;
    playerstarts[type - 1].options = 1;
    TracerAddPlayerStart(type - 1, index);
    if (!deathmatch)
      P_SpawnPlayer(type - 1, &playerstarts[type - 1]);
    return NULL;
  }

  if ((!netgame && (options & MTO_NOTSINGLE)) ||
      (netgame && deathmatch && (options & MTO_NOTDEATHMATCH)) ||
      (netgame && !deathmatch && (options & MTO_NOTCOOP)))
    return NULL;

  {
    int bit = gameskill == sk_baby || gameskill == sk_easy ? MTO_EASY
              : gameskill == sk_hard || gameskill == sk_nightmare ? MTO_HARD
                                                                  : MTO_MEDIUM;
    if (!(options & bit))
      return NULL;
  }

  // These 64 types share one mobj type and differ by number: 14105 becomes 14164 with iden_num 5.
  if (type >= 14101 && type <= 14164) {
    iden_num = type - 14100;
    type = 14164;
  }
  i = P_FindVornedNum((unsigned int)type);
  if (i == NUMMOBJTYPES) {
    lprintf(LO_INFO, "P_SpawnMapThing: Unknown Thing type %i at (%i, %i)\n", mthing->type,
            mthing->x, mthing->y);
    return NULL;
  }
  if (deathmatch && (mobjinfo[i].flags & MF_NOTDMATCH))
    return NULL;
  if (nomonsters && (i == MT_SKULL || (mobjinfo[i].flags & MF_COUNTKILL)))
    return NULL;

spawnit:
  mobj_t *mobj = P_SpawnMobj(mthing->x << FRACBITS, mthing->y << FRACBITS,
                             (mobjinfo[i].flags & MF_SPAWNCEILING) ? ONCEILINGZ : ONFLOORZ,
                             (mobjtype_t)i);
  mobj->spawnpoint = *mthing;
  mobj->index = index;
  mobj->iden_nums = iden_num;

  // So that identical things do not animate in step.
  if (mobj->tics > 0)
    mobj->tics = 1 + (P_Random(pr_spawnthing) % mobj->tics);

  if (!(mobj->flags & MF_FRIEND) && (options & MTO_FRIEND) &&
      compatibility_level >= jov_compatibility) {
    mobj->flags |= MF_FRIEND;
    P_UpdateThinker(&mobj->thinker);
  }

  // Counted after the friend flag is settled, so friendly monsters do not add to the kill total.
  if ((mobj->flags & MF_COUNTKILL) && !(mobj->flags & MF_FRIEND))
    totalkills++;
  if (mobj->flags & MF_COUNTITEM)
    totalitems++;

  // The division drops the remainder, so facings snap to eighths of a turn: 100 gives 2, which is
  // 90 degrees.
  mobj->angle = ANG45 * (mthing->angle / 45);
  if (options & MTO_AMBUSH)
    mobj->flags |= MF_AMBUSH;

  if ((mobj->flags & MF_SOLID) && (mobj->flags & MF_SPAWNCEILING) &&
      mobj->z >= mobj->floorz + mobjinfo[MT_PLAYER].height)
    lprintf(LO_WARN, "P_SpawnMapThing: solid hanging body in tall sector at %d,%d (type=%d)\n",
            mthing->x, mthing->y, mthing->type);
  return mobj;
}

void P_SpawnPlayer(int playernum, const mapthing_t *mthing)
{
  if ((!netgame || solonet) && PlayeringameOverrun(mthing))
    return;
  if (!playeringame[playernum])
    return;

  player_t *p = &players[playernum];
  // The reset has to come before the body copies the player's health below.
  if (p->playerstate == PST_REBORN)
    G_PlayerReborn(playernum);

  // Tested after the playeringame check, so an unset start of an absent player is no error.
  if (mthing->options == 0)
    I_Error("P_SpawnPlayer: attempt to spawn player at unavailable start point");

  mobj_t *mobj = P_SpawnMobj(mthing->x << FRACBITS, mthing->y << FRACBITS, ONFLOORZ, MT_PLAYER);
  mobj->index = deathmatch ? TracerGetDeathmatchStart(playernum)
                           : TracerGetPlayerStart(mthing->type - 1);
  // Widened to 64 bits before the shift, so that no translation bit is lost off the top of an int.
  mobj->flags |= (uint64_t)playernumtotrans[playernum] << MF_TRANSSHIFT;

  // In a real network game the server's own slot has a body nobody can meet.
  // The body was linked as a normal one: it is taken out of the sector and
  // block lists before the flags say it is in none, or its removal would
  // leave it there, freed.
  if (netgame && !solonet && playernum == 0) {
    P_UnsetThingPosition(mobj);
    P_DelSeclist(sector_list);  // its sector nodes, which no list will take again
    sector_list = NULL;
    mobj->flags &= ~(MF_SOLID | MF_SHOOTABLE);
    mobj->flags |= MF_NOSECTOR | MF_NOBLOCKMAP;
    P_SetThingPosition(mobj);
  }

  mobj->angle = ANG45 * (mthing->angle / 45);
  mobj->player = p;
  mobj->health = p->health;
  p->prev_viewangle = mobj->angle + (angle_t)viewangleoffset;

  // An earlier body still points to the player but is no longer its mo, which is how a second body
  // is told apart.
  p->mo = mobj;
  p->playerstate = PST_LIVE;
  p->refire = 0;
  P_ClearMessages(playernum);
  p->damagecount = 0;
  p->bonuscount = 0;
  p->extralight = 0;
  p->fixedcolormap = 0;
  p->viewheight = 41 * FRACUNIT;
  p->momx = p->momy = 0;

  P_SetupPsprites(p);

  if (deathmatch)
    for (int i = 0; i < 6; i++)
      p->cards[i] = vtrue;

  // The start's type decides here, not playernum, so it must hold the player number plus one for
  // the status bar and messages to restart.
  if (mthing->type - 1 == consoleplayer) {
    ST_Start();
    HU_Start();
  }
  R_SmoothPlaying_Reset(p);
}
