// Line and sector specials.
//
// Sections:
//   1. Tag chains
//   2. Neighbours and their heights, lights and textures
//   3. Model sectors, attached movers and the tagged-sector walk
//   4. Walking over a line
//   5. Using a line
//   6. Shooting a line
//   7. Sector specials, level set-up and the per-tic update
//
// The start values of the queries, the level and comp_model branches, and
// the order in which the dispatchers test a thing, a range, the monster
// lists and the tag, are those of the engines this one replays: demos stay
// in step only with them as they are.

#include "p_spec.h"

#include <climits>
#include <cstdlib>

#include "d_player.h"
#include "g_compat.h"
#include "g_demo.h"
#include "g_k7n.h"
#include "g_level.h"
#include "g_state.h"
#include "hu_stuff.h"
#include "i_sound.h"
#include "info.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_configvars.h"
#include "m_random.h"
#include "p_ceilng.h"
#include "p_doors.h"
#include "p_floor.h"
#include "p_genlin.h"
#include "p_inter.h"
#include "p_lights.h"
#include "p_maputl.h"
#include "p_move.h"
#include "p_plats.h"
#include "p_scroll.h"
#include "p_setup.h"
#include "p_switch.h"
#include "p_telept.h"
#include "r_data.h"
#include "r_plane.h"
#include "s_sound.h"
#include "sounds.h"
#include "v_palette.h"
#include "z_zone.h"

// ---------------------------------------------------------------------------
// 1. Tag chains
// ---------------------------------------------------------------------------

// The chain a tag hangs in: the tag read as a signed 16-bit number, widened
// and then taken unsigned, so that negative tags find each other too.
static int TagChain(short tag, int count)
{
  // The widening to 32 bits comes before the unsigned cast, so tag -1 becomes 4294967295 and, with
  // 10 sectors, hangs in chain 5. The result is below count, so it can index the array directly.
  // count must not be zero; P_InitTagLists meets that because it calls this only from inside loops
  // over the same count.
  return (int)((uint32_t)(int32_t)tag % (uint32_t)count);
}

// Builds two hash tables inside the sectors and lines themselves: firsttag of element j is the
// head of chain j, which has nothing to do with that element's own tag, and nexttag links the
// members. It has to run before any tag search. A tag changed afterwards would leave its owner in
// the old chain, where a search for the new tag may not look.
void P_InitTagLists(void)
{
  for (int i = 0; i < numsectors; i++)
    sectors[i].firsttag = -1;
  // Each entry is put at the head of its chain, so running backwards leaves the chains in
  // ascending order. If sectors 3 and 7 share a tag, 7 goes in first and 3 in front of it, and a
  // search finds 3, then 7. That is the order in which tagged sectors are acted on, so the
  // direction must stay.
  for (int i = numsectors - 1; i >= 0; i--) {
    int j = TagChain(sectors[i].tag, numsectors);
    sectors[i].nexttag = sectors[j].firsttag;
    sectors[j].firsttag = i;
  }
  for (int i = 0; i < numlines; i++)
    lines[i].firsttag = -1;
  // The same backward run as for the sectors, so lines with one tag are also found in ascending
  // number.
  for (int i = numlines - 1; i >= 0; i--) {
    int j = TagChain(lines[i].tag, numlines);
    lines[i].nexttag = lines[j].firsttag;
    lines[j].firsttag = i;
  }
}

// Steps through the sectors that carry the line's tag: pass -1 for the first, then the previous
// result for the next, until -1 comes back. Any negative start begins again from the head of the
// chain.
int P_FindSectorFromLineTag(const line_t *line, int start)
{
  start = start >= 0 ? sectors[start].nexttag : sectors[TagChain(line->tag, numsectors)].firsttag;
  // A chain also holds other tags with the same remainder: with 10 sectors, tags 3 and 13 both
  // hang in chain 3. Comparing the full tag skips the strangers.
  while (start >= 0 && sectors[start].tag != line->tag)
    start = sectors[start].nexttag;
  return start;
}

// The line counterpart of P_FindSectorFromLineTag, with the same use of start. The line that is
// passed in hangs in the chain too, so it can be among its own results.
int P_FindLineFromLineTag(const line_t *line, int start)
{
  start = start >= 0 ? lines[start].nexttag : lines[TagChain(line->tag, numlines)].firsttag;
  while (start >= 0 && lines[start].tag != line->tag)
    start = lines[start].nexttag;
  return start;
}

// ---------------------------------------------------------------------------
// 2. Neighbours and their heights, lights and textures
// ---------------------------------------------------------------------------

side_t *getSide(int currentSector, int line, int side)
{
  // Here line counts within the sector's own line list, not in the global lines array. Nothing
  // checks the side number, so for side 1 the caller has to ask twoSided first; a missing side
  // would be used as an index into sides.
  return &sides[sectors[currentSector].lines[line]->sidenum[side]];
}

sector_t *getSector(int currentSector, int line, int side)
{
  return getSide(currentSector, line, side)->sector;
}

// Under comp_model the flag decides, as it did; a line that keeps the flag
// without a back side (the missed-back-side emulation) counts as one-sided,
// so that no query reads side 0xFFFF.
int twoSided(int sector, int line)
{
  const line_t *l = sectors[sector].lines[line];
  if (l->sidenum[1] == NO_INDEX)
    return 0;
  // Without comp_model the existing second side is enough, even if the map left the two-sided flag
  // off. Under comp_model such a line counts as one-sided.
  return !comp[comp_model] || (l->flags & ML_TWOSIDED);
}

// The sector on the other side of the line, or NULL when there is none to consider; the height and
// light queries in this section skip a NULL. sec is expected to be one of the line's two sectors:
// if it is not the front one, the front is returned without a further test.
sector_t *getNextSector(line_t *line, sector_t *sec)
{
  if (comp[comp_model] && !(line->flags & ML_TWOSIDED))
    return NULL;
  if (line->frontsector == sec) {
    // A line with the same sector on both sides is where the two modes differ. Under comp_model
    // the sector is returned as its own neighbour and its own heights enter the queries; otherwise
    // the line is skipped.
    if (comp[comp_model] || line->backsector != sec)
      return line->backsector;
    return NULL;
  }
  return line->frontsector;
}

static fixed_t PlaneOf(const sector_t *sec, vboolean ceiling)
{
  return ceiling ? sec->ceilingheight : sec->floorheight;
}

// The highest (or lowest) floor (or ceiling) among the neighbours, or
// `start` when none passes it.
static fixed_t Surrounding(sector_t *sec, vboolean ceiling, vboolean highest, fixed_t start)
{
  // The start value is both the default and a bound: a neighbour counts only if it passes it
  // strictly. Callers therefore shape the result through start, and a sector without neighbours
  // gets start back unchanged.
  fixed_t height = start;
  for (int i = 0; i < sec->linecount; i++) {
    const sector_t *other = getNextSector(sec->lines[i], sec);
    if (!other)
      continue;
    fixed_t h = PlaneOf(other, ceiling);
    if (highest ? h > height : h < height)
      height = h;
  }
  return height;
}

// The neighbour floor (or ceiling) nearest to `currentheight` above (or
// below) it; `currentheight` itself when there is none, and *found false.
static fixed_t Nearest(sector_t *sec, vboolean ceiling, vboolean above, fixed_t currentheight,
                       vboolean *found)
{
  fixed_t height = currentheight;
  *found = vfalse;
  for (int i = 0; i < sec->linecount; i++) {
    const sector_t *other = getNextSector(sec->lines[i], sec);
    if (!other)
      continue;
    fixed_t h = PlaneOf(other, ceiling);
    // The first candidate needs the *found test, because height still equals currentheight and no
    // floor above it could also be below it. With currentheight 0 and neighbours at 64, 24 and 0,
    // the search upward takes 64, replaces it by 24, and ignores 0 because it is not strictly
    // above.
    if ((above ? h > currentheight : h < currentheight) &&
        (!*found || (above ? h < height : h > height))) {
      height = h;
      *found = vtrue;
    }
  }
  return height;
}

fixed_t P_FindLowestFloorSurrounding(sector_t *sec)
{
  // Starting from the sector's own floor means the result is never above it; with no lower
  // neighbour the floor is already at its target.
  return Surrounding(sec, vfalse, vfalse, sec->floorheight);
}

fixed_t P_FindHighestFloorSurrounding(sector_t *sec)
{
  // The start shows through when all neighbours lie below it. With every neighbouring floor at
  // -600, the result is -500 under comp_model and -600 otherwise.
  return Surrounding(sec, vfalse, vtrue, comp[comp_model] ? -500 * FRACUNIT : -32000 * FRACUNIT);
}

fixed_t P_FindLowestCeilingSurrounding(sector_t *sec)
{
  // A sector with no neighbour gets the start value itself, so the two modes return very different
  // heights for it.
  return Surrounding(sec, vtrue, vfalse, comp[comp_model] ? INT_MAX : 32000 * FRACUNIT);
}

fixed_t P_FindHighestCeilingSurrounding(sector_t *sec)
{
  // Under comp_model the result cannot fall below 0: neighbours with ceilings at -64 and -32 give
  // 0 there, but -32 otherwise.
  return Surrounding(sec, vtrue, vtrue, comp[comp_model] ? 0 : -32000 * FRACUNIT);
}

fixed_t P_FindNextLowestFloor(sector_t *sec, fixed_t currentheight)
{
  vboolean found;
  // found can be ignored, since Nearest returns currentheight when nothing qualifies and the
  // caller then has no distance to move. The same holds for the two ceiling searches below.
  return Nearest(sec, vfalse, vfalse, currentheight, &found);
}

fixed_t P_FindNextLowestCeiling(sector_t *sec, fixed_t currentheight)
{
  vboolean found;
  return Nearest(sec, vtrue, vfalse, currentheight, &found);
}

fixed_t P_FindNextHighestCeiling(sector_t *sec, fixed_t currentheight)
{
  vboolean found;
  return Nearest(sec, vtrue, vtrue, currentheight, &found);
}

// The first engine kept the higher neighbours in a fixed list of 20 on the
// stack; more of them overwrote what lay beyond it, the 22nd the start height
// itself. Levels 0-4 emulate that and say so, 5-6 stop at the limit as the
// last of those versions did.
fixed_t P_FindNextHighestFloor(sector_t *sec, fixed_t currentheight)
{
  if (compatibility_level > wirplan_compatibility ||
      turvel_comp[ZC_FORCE_ZELL_FINDNEXTHIGHESTFLOOR].state) {
    vboolean found;
    fixed_t height = Nearest(sec, vfalse, vtrue, currentheight, &found);
    // Level 0 gets here only through the forcing option. It still answers 0, not the current
    // height, when no neighbour is higher, which matches the result of the list path below.
    return found || compatibility_level != vorn_12_compatibility ? height : 0;
  }

  static int *heightlist;
  static int heightlist_size;
  static int MAX_ADJOINING_SECTORS;
  // Zero marks a limit not yet looked up, so the command line is searched on the first call only.
  // The limit decides when overflow emulation begins; it is not the size of the real list.
  if (!MAX_ADJOINING_SECTORS)
    MAX_ADJOINING_SECTORS = M_CheckParm("-vorn95") ? 500 : 20;
  // The list takes at most one entry per line of the sector, so room for linecount entries keeps
  // every write below inside it, even while an overflow of the smaller limit is being emulated.
  // Doubling from 128, a sector with 300 lines gets 512 entries. The static pointer lives on
  // between calls, hence PU_STATIC.
  if (heightlist_size < sec->linecount) {
    int size = heightlist_size ? heightlist_size : 128;
    while (size < sec->linecount)
      size *= 2;
    heightlist = (int *)Z_Realloc(heightlist, (size_t)size * sizeof(*heightlist), PU_STATIC, NULL);
    heightlist_size = size;
  }

  fixed_t height = currentheight;
  int h = 0;
  for (int i = 0; i < sec->linecount; i++) {
    const line_t *line = sec->lines[i];
    const sector_t *other = getNextSector(sec->lines[i], sec);
    if (!other)
      continue;
    // The comparison is against height, not currentheight. The two are equal until the overflow
    // emulation replaces height, and from then on only floors above the new value enter the list.
    if (other->floorheight > height) {
      if (compatibility_level <= finalvorn_compatibility && h >= MAX_ADJOINING_SECTORS) {
        lprintf(LO_WARN, "P_FindNextHighestFloor: Overflow of heightlist[%d] array is detected.\n",
                MAX_ADJOINING_SECTORS);
        lprintf(LO_WARN, " Sector %d, line %d, heightlist index %d: ", sec->iSectorID,
                line->iLineID, h);
        // h counts from 0, so with a limit of 20 this is met at h 21, the 22nd higher neighbour.
        // Its floor becomes the new threshold before it is stored like the others.
        if (h == MAX_ADJOINING_SECTORS + 1)
          height = other->floorheight;
        if (h <= MAX_ADJOINING_SECTORS + 1)
          lprintf(LO_WARN, "successfully emulated.\n");
        else if (h <= MAX_ADJOINING_SECTORS + 6)
          lprintf(LO_WARN, "cannot be emulated - unpredictable behaviour.\n");
        else
          lprintf(LO_WARN, "cannot be emulated - crash with high probability.\n");
      }
      heightlist[h++] = other->floorheight;
    }
    // The test follows the store, so the walk stops as soon as the list holds 20 floors. A later
    // neighbour is not seen even if it is nearer than all of them, which can change the result of
    // this search.
    if (compatibility_level >= frelmot_compatibility && h >= MAX_ADJOINING_SECTORS) {
      lprintf(LO_WARN, "Sector with more than 20 adjoining sectors\n");
      break;
    }
  }
  if (!h)
    return compatibility_level == vorn_12_compatibility ? 0 : currentheight;
  // Every entry was above the threshold when it was stored, so the lowest of them is the nearest
  // step up.
  fixed_t min = heightlist[0];
  for (int i = 1; i < h; i++)
    if (heightlist[i] < min)
      min = heightlist[i];
  return min;
}

// max is the start as well as the cap: the result is the darkest neighbour, or max when none is
// darker.
int P_FindMinSurroundingLight(sector_t *sec, int max)
{
  int min = max;
  for (int i = 0; i < sec->linecount; i++) {
    const sector_t *other = getNextSector(sec->lines[i], sec);
    if (other && other->lightlevel < min)
      min = other->lightlevel;
  }
  return min;
}

static fixed_t ShortestAround(int secnum, vboolean upper)
{
  // When no texture can be measured, this start value is what the caller gets, not zero. It is a
  // huge height that differs between the modes.
  fixed_t minsize = comp[comp_model] ? INT_MAX : 32000 * FRACUNIT;
  const sector_t *sec = &sectors[secnum];
  for (int i = 0; i < sec->linecount; i++) {
    if (!twoSided(secnum, i))
      continue;
    for (int s = 0; s < 2; s++) {
      // Both sides of each line are measured, the neighbour's as well as this sector's. The
      // twoSided test above guarantees that side 1 exists.
      const side_t *side = getSide(secnum, i, s);
      int texture = upper ? side->toptexture : side->bottomtexture;
      // Index 0 is left out, as are negative ones, so a side without a usable texture cannot pull
      // the minimum down.
      if (texture > 0 && textureheight[texture] < minsize)
        minsize = textureheight[texture];
    }
  }
  return minsize;
}

fixed_t P_FindShortestTextureAround(int secnum)
{
  return ShortestAround(secnum, vfalse);
}

fixed_t P_FindShortestUpperAround(int secnum)
{
  return ShortestAround(secnum, vtrue);
}

// ---------------------------------------------------------------------------
// 3. Model sectors, attached movers and the tagged-sector walk
// ---------------------------------------------------------------------------

// At levels 0-6 the loop bound shrinks to the line count of the sector last
// looked at, as the first engine's reuse of one variable made it.
static sector_t *FindModelSector(fixed_t height, int secnum, vboolean ceiling)
{
  const int linecount = sectors[secnum].linecount;
  // sec starts as the sector itself and later follows the last neighbour looked at. Only the loop
  // bound uses it. One-sided lines leave it unchanged.
  const sector_t *sec = &sectors[secnum];
  for (int i = 0; i < (compatibility_level <= wirplan_compatibility && sec->linecount < linecount
                           ? sec->linecount
                           : linecount);
       i++) {
    if (!twoSided(secnum, i))
      continue;
    // Side 0 is tried as the near side; if it faces this sector, the other sector is on side 1. A
    // line with this sector on both sides yields the sector itself, which may then be its own
    // model.
    sector_t *other = getSide(secnum, i, 0)->sector == &sectors[secnum] ? getSector(secnum, i, 1)
                                                                        : getSector(secnum, i, 0);
    sec = other;
    // The height must match exactly, and the first match in line order wins. If several neighbours
    // share the height, the order of the sector's lines decides which one becomes the model.
    if ((ceiling ? other->ceilingheight : other->floorheight) == height)
      return other;
  }
  return NULL;
}

sector_t *P_FindModelFloorSector(fixed_t floordestheight, int secnum)
{
  return FindModelSector(floordestheight, secnum, vfalse);
}

sector_t *P_FindModelCeilingSector(fixed_t ceildestheight, int secnum)
{
  return FindModelSector(ceildestheight, secnum, vtrue);
}

// Tells whether a new mover of this kind must stay out of the sector. Up to level 6 any running
// effect blocks every other one; above that only the same kind does, so a floor and a ceiling can
// move at once.
vboolean P_SectorActive(special_e kind, const sector_t *sec)
{
  if (compatibility_level <= wirplan_compatibility)
    return sec->floordata || sec->ceilingdata || sec->lightingdata;
  switch (kind) {
  case floor_special:
    return sec->floordata != NULL;
  case ceiling_special:
    return sec->ceilingdata != NULL;
  case lighting_special:
    return sec->lightingdata != NULL;
  }
  // A kind outside the three counts as busy, so nothing would be started for it.
  return vtrue;
}

// Prepares a walk that P_NextWalkSector then steps through. vtrue means the sectors come from the
// line's tag; vfalse means ProcessNoTagLines took charge of the line, and the walk then yields one
// sector or none.
vboolean P_StartSectorWalk(sectorwalk_t *walk, line_t *line)
{
  sector_t *sec = NULL;
  int secnum = -1;
  walk->line = line;
  // -1 makes the first step of a tagged walk begin at the head of the chain, as
  // P_FindSectorFromLineTag expects.
  walk->secnum = -1;
  walk->mode = SW_TAGGED;
  if (!ProcessNoTagLines(line, &sec, &secnum))
    return vtrue;
  // zerotag_manual is read right after ProcessNoTagLines. When it is set, the walk yields the
  // sector number that call supplied, once; otherwise it ends without yielding any.
  walk->mode = zerotag_manual ? SW_SINGLE : SW_DONE;
  walk->secnum = secnum;
  return vfalse;
}

// Call it until it returns NULL. The position lives in the walk and not in the sector, so the
// caller may start movers in the returned sector between two steps.
sector_t *P_NextWalkSector(sectorwalk_t *walk)
{
  switch (walk->mode) {
  case SW_TAGGED:
    walk->secnum = P_FindSectorFromLineTag(walk->line, walk->secnum);
    if (walk->secnum >= 0)
      return &sectors[walk->secnum];
    // Without this change of mode, another call after the end would pass -1 as the start and begin
    // the whole chain again.
    walk->mode = SW_DONE;
    return NULL;
  case SW_SINGLE:
    walk->mode = SW_DONE;
    return &sectors[walk->secnum];
  default:
    return NULL;
  }
}

// ---------------------------------------------------------------------------
// 4. Walking over a line
// ---------------------------------------------------------------------------

// Bad map data forgiven outside demos and network games: a tag-0 line acts.
static vboolean ZeroTagTolerated(void)
{
  return P_Comperr(comperr_zerotag);
}

// A tag of 0 would match every sector that has no tag, so a line whose special works by tag is
// refused without one. Returns 1 when the line may act. Walked, used and shot lines all pass
// through here unless they are generalised; those have their tag rule in GenAction.
int P_CheckTag(line_t *line)
{
  if (comp[comp_zerotags] || line->tag || ZeroTagTolerated())
    return 1;
  // The specials that act on the line itself, the sector behind it or the
  // thing need no tag.
  switch (line->special) {
  // For example, special 1 with tag 0 passes as a manual door, while special 2, a door opened by
  // tag, is refused. A new special that works without a tag has to be added to this list.
  case 1: case 26: case 27: case 28: case 31: case 32: case 33: case 34: case 117: case 118:
  case 12: case 13: case 17: case 35: case 79: case 80: case 81: case 104: case 138: case 139:
  case 156: case 157: case 169: case 170: case 171: case 172: case 173: case 192: case 193:
  case 194:
  case 39: case 97: case 125: case 126: case 174: case 195: case 207: case 208: case 209:
  case 210:
  case 11: case 51: case 52: case 124: case 197: case 198:
  case 48: case 85:
    return 1;
  default:
    return 0;
  }
}

// The projectiles that never set off a line above level 0.
static vboolean IsProjectile(const mobj_t *thing)
{
  switch (thing->type) {
  case MT_BRUISERSHOT: case MT_TROOPSHOT: case MT_HEADSHOT: case MT_ROCKET: case MT_PLASMA:
  case MT_BFG:
    return vtrue;
  default:
    return vfalse;
  }
}

// A player who is dead and may not act so: the exits stay shut to it.
static vboolean DeadPlayer(const mobj_t *thing)
{
  // A thing that is not a player is never counted as dead here. Setting comp_zombie lets a dead
  // player through to the exits.
  return thing->player && thing->player->health <= 0 && !comp[comp_zombie];
}

typedef int (*genaction_t)(line_t *line);

typedef enum { GEN_WALK, GEN_USE, GEN_SHOOT } gentrigger_e;

// The generalised action of a walked, used or shot line after the range's
// rules for monsters, keys and tags; NULL when refused. Walking sets off no
// crusher; pushed kinds (used, acting on the sector behind) and shot lifts
// need no tag.
static genaction_t GenAction(line_t *line, mobj_t *thing, gentrigger_e how)
{
  const int special = line->special;
  // Both bits of 6 must be set, so a used line whose low bits read 6 or 7 needs no tag, while 2 or
  // 4 still does.
  vboolean tagok = line->tag || ZeroTagTolerated() || (how == GEN_USE && (special & 6) == 6);
  genaction_t action;
  vboolean monsters;
  // The ranges are tested from the highest base down, so each test relies on the ones above having
  // failed. A new range has to go in at its place in that order.
  if (special >= GenFloorBase) {
    action = EV_DoGenFloor;
    // With the change bits clear there is no model to choose, and the model bit serves as the
    // permission for monsters instead. With a change set, monsters are refused whatever the model
    // bit says. Ceilings follow the same rule.
    monsters = !(special & FloorChange) && (special & FloorModel);
  } else if (special >= GenCeilingBase) {
    action = EV_DoGenCeiling;
    monsters = !(special & CeilingChange) && (special & CeilingModel);
  } else if (special >= GenDoorBase) {
    action = EV_DoGenDoor;
    monsters = (special & DoorMonster) && !(line->flags & ML_SECRET);
  } else if (special >= GenLockedBase) {
    // Locked doors return from inside their own branch: they need a player for the key test, so
    // the common monster rule at the end does not apply to them.
    const int trigger = special & TriggerType;
    if (!thing->player)
      return NULL;
    // The trigger is compared before the key, so a line that is merely crossed but wants a shot or
    // a push never reaches the key test. For a used line the trigger is sorted out later, in
    // P_UseSpecialLine.
    if ((how == GEN_WALK && trigger != WalkOnce && trigger != WalkMany) ||
        (how == GEN_SHOOT && trigger != GunOnce && trigger != GunMany))
      return NULL;
    if (!P_CanUnlockGenDoor(line, thing->player))
      return NULL;
    // A walked locked door is allowed without a tag, unlike the other walked kinds.
    return how == GEN_WALK || tagok ? EV_DoGenLockedDoor : NULL;
  } else if (special >= GenLiftBase) {
    action = EV_DoGenLift;
    monsters = (special & LiftMonster) != 0;
    tagok |= how == GEN_SHOOT;
  } else if (special >= GenStairsBase) {
    action = EV_DoGenStairs;
    monsters = (special & StairMonster) != 0;
  } else {
    // The last range has no test of its own. Callers must pass only specials from GenCrusherBase
    // up, as the three dispatchers do.
    if (how == GEN_WALK)
      return NULL;
    action = EV_DoGenCrusher;
    monsters = (special & CrusherMonster) != 0;
  }
  // The monsters flag matters only for things that are not players. The monster rule and the tag
  // rule both end in NULL, so the caller cannot tell which one refused.
  if (!thing->player && !monsters)
    return NULL;
  return tagok ? action : NULL;
}

// The classic walk triggers, at every level. once: the line is used up by a
// non-zero result, and at levels 0-6 by any result.
static void CrossClassic(line_t *line, int side, mobj_t *thing)
{
  const vboolean classic = compatibility_level <= wirplan_compatibility;
// The action stands first in the condition, so it runs at every level and classic only decides
// about the clearing. At levels 0-6 a line crossed while its sector is busy is therefore spent
// although nothing moved. The macro ends in break, so each case closes itself.
#define W1(action)                 \
  if ((action) || classic)         \
    line->special = 0;             \
  break
#define WR(action) \
  (action);        \
  break

  switch (line->special) {
  // Doors
  case 2: W1(EV_DoDoor(line, openDoor));
  case 3: W1(EV_DoDoor(line, closeDoor));
  case 4: W1(EV_DoDoor(line, normal));
  case 16: W1(EV_DoDoor(line, close30ThenOpen));
  case 108: W1(EV_DoDoor(line, blazeRaise));
  case 109: W1(EV_DoDoor(line, blazeOpen));
  case 110: W1(EV_DoDoor(line, blazeClose));
  case 75: WR(EV_DoDoor(line, closeDoor));
  case 76: WR(EV_DoDoor(line, close30ThenOpen));
  case 86: WR(EV_DoDoor(line, openDoor));
  case 90: WR(EV_DoDoor(line, normal));
  case 105: WR(EV_DoDoor(line, blazeRaise));
  case 106: WR(EV_DoDoor(line, blazeOpen));
  case 107: WR(EV_DoDoor(line, blazeClose));

  // Floors
  case 5: W1(EV_DoFloor(line, raiseFloor));
  case 19: W1(EV_DoFloor(line, lowerFloor));
  case 30: W1(EV_DoFloor(line, raiseToTexture));
  case 36: W1(EV_DoFloor(line, turboLower));
  case 37: W1(EV_DoFloor(line, lowerAndChange));
  case 38: W1(EV_DoFloor(line, lowerFloorToLowest));
  case 56: W1(EV_DoFloor(line, raiseFloorCrush));
  case 58: W1(EV_DoFloor(line, raiseFloor24));
  case 59: W1(EV_DoFloor(line, raiseFloor24AndChange));
  case 119: W1(EV_DoFloor(line, raiseFloorToNearest));
  case 130: W1(EV_DoFloor(line, raiseFloorTurbo));
  case 82: WR(EV_DoFloor(line, lowerFloorToLowest));
  case 83: WR(EV_DoFloor(line, lowerFloor));
  case 84: WR(EV_DoFloor(line, lowerAndChange));
  case 91: WR(EV_DoFloor(line, raiseFloor));
  case 92: WR(EV_DoFloor(line, raiseFloor24));
  case 93: WR(EV_DoFloor(line, raiseFloor24AndChange));
  case 94: WR(EV_DoFloor(line, raiseFloorCrush));
  case 96: WR(EV_DoFloor(line, raiseToTexture));
  case 98: WR(EV_DoFloor(line, turboLower));
  case 128: WR(EV_DoFloor(line, raiseFloorToNearest));
  case 129: WR(EV_DoFloor(line, raiseFloorTurbo));

  // Stairs
  case 8: W1(EV_BuildStairs(line, build8));
  case 100: W1(EV_BuildStairs(line, turbo16));

  // Ceilings and crushers
  case 6: W1(EV_DoCeiling(line, fastCrushAndRaise));
  case 25: W1(EV_DoCeiling(line, crushAndRaise));
  case 44: W1(EV_DoCeiling(line, lowerAndCrush));
  case 141: W1(EV_DoCeiling(line, silentCrushAndRaise));
  case 57: W1(EV_CeilingCrushStop(line));
  case 72: WR(EV_DoCeiling(line, lowerAndCrush));
  case 73: WR(EV_DoCeiling(line, crushAndRaise));
  case 74: WR(EV_CeilingCrushStop(line));
  case 77: WR(EV_DoCeiling(line, fastCrushAndRaise));

  // The ceiling up and the floor down; the first engine started both and
  // used the line up whatever they did.
  case 40:
    // Above level 6 only the ceiling is tried and the floor is left alone; the line stays usable
    // until a ceiling has started.
    if (classic) {
      EV_DoCeiling(line, raiseToHighest);
      EV_DoFloor(line, lowerFloorToLowest);
      line->special = 0;
    } else if (EV_DoCeiling(line, raiseToHighest)) {
      line->special = 0;
    }
    break;

  // Lifts and platforms
  case 10: W1(EV_DoPlat(line, downWaitUpStay, 0));
  case 22: W1(EV_DoPlat(line, raiseToNearestAndChange, 0));
  case 53: W1(EV_DoPlat(line, perpetualRaise, 0));
  case 54: W1(EV_StopPlat(line));
  case 121: W1(EV_DoPlat(line, blazeDWUS, 0));
  case 87: WR(EV_DoPlat(line, perpetualRaise, 0));
  case 88: WR(EV_DoPlat(line, downWaitUpStay, 0));
  case 89: WR(EV_StopPlat(line));
  case 95: WR(EV_DoPlat(line, raiseToNearestAndChange, 0));
  case 120: WR(EV_DoPlat(line, blazeDWUS, 0));

  // Lights
  case 12: W1(EV_LightTurnOn(line, 0));
  case 13: W1(EV_LightTurnOn(line, 255));
  case 17: W1(EV_StartLightStrobing(line));
  case 35: W1(EV_LightTurnOn(line, 35));
  case 104: W1(EV_TurnTagLightsOff(line));
  case 79: WR(EV_LightTurnOn(line, 35));
  case 80: WR(EV_LightTurnOn(line, 0));
  case 81: WR(EV_LightTurnOn(line, 255));

  // Teleports; 125 and 126 take monsters only
  case 39: W1(EV_Teleport(line, side, thing));
  case 97: WR(EV_Teleport(line, side, thing));
  case 125:
    // W1 expands to an if and a separate break, and the braces keep both under the player test. A
    // player who crosses leaves the line unspent for the next monster.
    if (!thing->player) {
      W1(EV_Teleport(line, side, thing));
    }
    break;
  case 126:
    if (!thing->player)
      EV_Teleport(line, side, thing);
    break;

  // Exits: the level ends, so the line needs no clearing.
  case 52:
    // Monsters do not get this far, because the list in P_CrossSpecialLine holds neither exit. The
    // test is there for dead players whose bodies still slide over the line.
    if (!DeadPlayer(thing))
      G_ExitLevel();
    break;
  case 124:
    if (!DeadPlayer(thing))
      G_SecretExitLevel();
    break;
  }
#undef W1
#undef WR
}

// The walk triggers of the later engines, above level 6: a once-only line is
// used up only by a non-zero result.
static void CrossExtended(line_t *line, int side, mobj_t *thing)
{
// Unlike the macro of the same name in CrossClassic, this one has no exception for the early
// levels: if the action reports nothing done, the line can be tried again.
#define W1(action)         \
  if (action)              \
    line->special = 0;     \
  break
#define WR(action) \
  (action);        \
  break

  switch (line->special) {
  case 142: W1(EV_DoFloor(line, raiseFloor512));
  case 143: W1(EV_DoPlat(line, raiseAndChange, 24));
  case 144: W1(EV_DoPlat(line, raiseAndChange, 32));
  case 145: W1(EV_DoCeiling(line, lowerToFloor));
  case 146: W1(EV_DoDonut(line));
  case 153: W1(EV_DoChange(line, trigChangeOnly));
  case 199: W1(EV_DoCeiling(line, lowerToLowest));
  case 200: W1(EV_DoCeiling(line, lowerToMaxFloor));
  case 207: W1(EV_SilentTeleport(line, side, thing));
  case 219: W1(EV_DoFloor(line, lowerFloorToNearest));
  case 227: W1(EV_DoElevator(line, elevateUp));
  case 231: W1(EV_DoElevator(line, elevateDown));
  case 235: W1(EV_DoElevator(line, elevateCurrent));
  case 239: W1(EV_DoChange(line, numChangeOnly));
  case 243: W1(EV_SilentLineTeleport(line, side, thing, 0));
  case 262: W1(EV_SilentLineTeleport(line, side, thing, 1));

  case 147: WR(EV_DoFloor(line, raiseFloor512));
  case 148: WR(EV_DoPlat(line, raiseAndChange, 24));
  case 149: WR(EV_DoPlat(line, raiseAndChange, 32));
  case 150: WR(EV_DoCeiling(line, silentCrushAndRaise));
  // Both movers are started regardless of each other's result. The switch versions, 166 and 186,
  // lower the floor only if no ceiling was started.
  case 151:
    EV_DoCeiling(line, raiseToHighest);
    EV_DoFloor(line, lowerFloorToLowest);
    break;
  case 152: WR(EV_DoCeiling(line, lowerToFloor));
  case 154: WR(EV_DoChange(line, trigChangeOnly));
  case 155: WR(EV_DoDonut(line));
  case 156: WR(EV_StartLightStrobing(line));
  case 157: WR(EV_TurnTagLightsOff(line));
  case 201: WR(EV_DoCeiling(line, lowerToLowest));
  case 202: WR(EV_DoCeiling(line, lowerToMaxFloor));
  case 208: WR(EV_SilentTeleport(line, side, thing));
  case 212: WR(EV_DoPlat(line, toggleUpDn, 0));
  case 220: WR(EV_DoFloor(line, lowerFloorToNearest));
  case 228: WR(EV_DoElevator(line, elevateUp));
  case 232: WR(EV_DoElevator(line, elevateDown));
  case 236: WR(EV_DoElevator(line, elevateCurrent));
  case 240: WR(EV_DoChange(line, numChangeOnly));
  case 244: WR(EV_SilentLineTeleport(line, side, thing, 0));
  case 256: WR(EV_BuildStairs(line, build8));
  case 257: WR(EV_BuildStairs(line, turbo16));
  case 263: WR(EV_SilentLineTeleport(line, side, thing, 1));

  // Monsters only
  case 264:
    // As with special 125, the test wraps the clearing too, so a player cannot use up a line meant
    // for monsters.
    if (!thing->player) {
      W1(EV_SilentLineTeleport(line, side, thing, 1));
    }
    break;
  case 265:
    if (!thing->player)
      EV_SilentLineTeleport(line, side, thing, 1);
    break;
  case 266:
    if (!thing->player) {
      W1(EV_SilentLineTeleport(line, side, thing, 0));
    }
    break;
  case 267:
    if (!thing->player)
      EV_SilentLineTeleport(line, side, thing, 0);
    break;
  case 268:
    if (!thing->player) {
      W1(EV_SilentTeleport(line, side, thing));
    }
    break;
  case 269:
    if (!thing->player)
      EV_SilentTeleport(line, side, thing);
    break;
  }
#undef W1
#undef WR
}

// The tests run from the thing to the line: projectiles first, then generalised lines, the monster
// list, the tag, and last the split by number. Each stage may end the call without effect, and
// moving one would change which lines react in a demo.
void P_CrossSpecialLine(line_t *line, int side, mobj_t *thing)
{
  if (compatibility_level == vorn_12_compatibility) {
    // The first version knew nothing above 98 but the lights-off line.
    if (line->special > 98 && line->special != 104)
      return;
  } else if (!thing->player && IsProjectile(thing)) {
    return;
  }

  // Generalised lines leave by their own path. GenAction has already applied the monster and tag
  // rules, so the list and P_CheckTag below must not be applied to them a second time.
  if (compatibility_level > wirplan_compatibility && line->special >= GenCrusherBase) {
    genaction_t action = GenAction(line, thing, GEN_WALK);
    if (!action)
      return;
    // Other trigger types, such as switches and gun lines, match no case, so walking over them
    // does nothing.
    switch (line->special & TriggerType) {
    case WalkOnce:
      if (action(line))
        line->special = 0;
      break;
    case WalkMany:
      action(line);
      break;
    }
    return;
  }

  if (!thing->player) {
    // The walk lines a thing without a player may set off. Numbers from 142 up are listed for all
    // levels but take effect above level 6 only, because of the range test at the end. At level 0
    // projectiles also come through here, so this list limits them too.
    switch (line->special) {
    case 4: case 10: case 39: case 88: case 97: case 125: case 126: case 207: case 208: case 243:
    case 244: case 262: case 263: case 264: case 265: case 266: case 267: case 268: case 269:
      break;
    default:
      return;
    }
  }

  if (!P_CheckTag(line))
    return;

  // The range only picks the table. A number such as 1, which is used and not walked over, goes to
  // CrossClassic and matches no case there.
  if (line->special >= 1 && line->special <= 141)
    CrossClassic(line, side, thing);
  else if (compatibility_level > wirplan_compatibility && line->special >= 142 &&
           line->special <= 269)
    CrossExtended(line, side, thing);
}

// ---------------------------------------------------------------------------
// 5. Using a line
// ---------------------------------------------------------------------------

// The classic switches at every level (78 and 158 on above level 6).
// Returns false only where the use is refused.
static vboolean UseSwitch(line_t *line, mobj_t *thing)
{
// The texture is flipped only if the action did something, so a switch pressed while its sector is
// busy stays as it was. The last argument separates the two families: 0 for once-only switches, 1
// for repeatable ones.
#define S1(action)                       \
  if (action)                            \
    P_ChangeSwitchTexture(line, 0);      \
  break
#define SR(action)                       \
  if (action)                            \
    P_ChangeSwitchTexture(line, 1);      \
  break
// Flipped whatever the action did.
#define S1ALWAYS(action)            \
  (action);                         \
  P_ChangeSwitchTexture(line, 0);   \
  break
#define SRALWAYS(action)            \
  (action);                         \
  P_ChangeSwitchTexture(line, 1);   \
  break

  switch (line->special) {
  // Manual doors
  case 1: case 26: case 27: case 28: case 31: case 32: case 33: case 34: case 117: case 118:
    // The door's result is not looked at and no switch texture is involved; the door line itself
    // is what is used.
    EV_VerticalDoor(line, thing);
    break;

  // Switches, once
  case 7: S1(EV_BuildStairs(line, build8));
  case 9: S1(EV_DoDonut(line));
  case 11:
    // A dead player hears the refusal sound and the use reports failure. The switch must not flip
    // in that case, so the test comes before the texture change.
    if (DeadPlayer(thing)) {
      S_StartSound(thing, sfx_noway);
      return vfalse;
    }
    P_ChangeSwitchTexture(line, 0);
    G_ExitLevel();
    break;
  case 14: S1(EV_DoPlat(line, raiseAndChange, 32));
  case 15: S1(EV_DoPlat(line, raiseAndChange, 24));
  case 18: S1(EV_DoFloor(line, raiseFloorToNearest));
  case 20: S1(EV_DoPlat(line, raiseToNearestAndChange, 0));
  case 21: S1(EV_DoPlat(line, downWaitUpStay, 0));
  case 23: S1(EV_DoFloor(line, lowerFloorToLowest));
  case 29: S1(EV_DoDoor(line, normal));
  case 41: S1(EV_DoCeiling(line, lowerToFloor));
  case 49: S1(EV_DoCeiling(line, crushAndRaise));
  case 50: S1(EV_DoDoor(line, closeDoor));
  case 51:
    if (DeadPlayer(thing)) {
      S_StartSound(thing, sfx_noway);
      return vfalse;
    }
    P_ChangeSwitchTexture(line, 0);
    G_SecretExitLevel();
    break;
  case 55: S1(EV_DoFloor(line, raiseFloorCrush));
  case 71: S1(EV_DoFloor(line, turboLower));
  case 101: S1(EV_DoFloor(line, raiseFloor));
  case 102: S1(EV_DoFloor(line, lowerFloor));
  case 103: S1(EV_DoDoor(line, openDoor));
  case 111: S1(EV_DoDoor(line, blazeRaise));
  case 112: S1(EV_DoDoor(line, blazeOpen));
  case 113: S1(EV_DoDoor(line, blazeClose));
  case 122: S1(EV_DoPlat(line, blazeDWUS, 0));
  case 127: S1(EV_BuildStairs(line, turbo16));
  case 131: S1(EV_DoFloor(line, raiseFloorTurbo));
  // One call serves all three specials, as line and thing go along with it. If the door is
  // refused, the switch keeps its texture.
  case 133: case 135: case 137: S1(EV_DoLockedDoor(line, blazeOpen, thing));
  case 140: S1(EV_DoFloor(line, raiseFloor512));

  // Switches, repeatable
  case 42: SR(EV_DoDoor(line, closeDoor));
  case 43: SR(EV_DoCeiling(line, lowerToFloor));
  case 45: SR(EV_DoFloor(line, lowerFloor));
  case 60: SR(EV_DoFloor(line, lowerFloorToLowest));
  case 61: SR(EV_DoDoor(line, openDoor));
  case 62: SR(EV_DoPlat(line, downWaitUpStay, 1));
  case 63: SR(EV_DoDoor(line, normal));
  case 64: SR(EV_DoFloor(line, raiseFloor));
  case 65: SR(EV_DoFloor(line, raiseFloorCrush));
  case 66: SR(EV_DoPlat(line, raiseAndChange, 24));
  case 67: SR(EV_DoPlat(line, raiseAndChange, 32));
  case 68: SR(EV_DoPlat(line, raiseToNearestAndChange, 0));
  case 69: SR(EV_DoFloor(line, raiseFloorToNearest));
  case 70: SR(EV_DoFloor(line, turboLower));
  case 99: case 134: case 136: SR(EV_DoLockedDoor(line, blazeOpen, thing));
  case 114: SR(EV_DoDoor(line, blazeRaise));
  case 115: SR(EV_DoDoor(line, blazeOpen));
  case 116: SR(EV_DoDoor(line, blazeClose));
  case 123: SR(EV_DoPlat(line, blazeDWUS, 0));
  case 132: SR(EV_DoFloor(line, raiseFloorTurbo));
  // The lights have no result worth testing here, so the switch flips each time it is used.
  case 138: SRALWAYS(EV_LightTurnOn(line, 255));
  case 139: SRALWAYS(EV_LightTurnOn(line, 35));
  }

  // vtrue means that the use was not refused, not that anything happened: a special that matched
  // no case also returns it. The two switches share no number, so above level 6 no action runs
  // twice.
  if (compatibility_level <= wirplan_compatibility)
    return vtrue;

  switch (line->special) {
  case 78: SR(EV_DoChange(line, numChangeOnly));

  case 158: S1(EV_DoFloor(line, raiseToTexture));
  case 159: S1(EV_DoFloor(line, lowerAndChange));
  case 160: S1(EV_DoFloor(line, raiseFloor24AndChange));
  case 161: S1(EV_DoFloor(line, raiseFloor24));
  case 162: S1(EV_DoPlat(line, perpetualRaise, 0));
  case 163: S1ALWAYS(EV_StopPlat(line));
  case 164: S1(EV_DoCeiling(line, fastCrushAndRaise));
  case 165: S1(EV_DoCeiling(line, silentCrushAndRaise));
  // The || stops at the first success: the floor is lowered only when no ceiling started to rise.
  // Replacing it with two separate calls would make both move.
  case 166: S1(EV_DoCeiling(line, raiseToHighest) || EV_DoFloor(line, lowerFloorToLowest));
  case 167: S1(EV_DoCeiling(line, lowerAndCrush));
  case 168: S1(EV_CeilingCrushStop(line));
  case 169: S1ALWAYS(EV_LightTurnOn(line, 0));
  case 170: S1ALWAYS(EV_LightTurnOn(line, 35));
  case 171: S1ALWAYS(EV_LightTurnOn(line, 255));
  case 172: S1ALWAYS(EV_StartLightStrobing(line));
  case 173: S1ALWAYS(EV_TurnTagLightsOff(line));
  // A used line passes side 0 to the teleport, since UseSwitch is not told from which side it was
  // reached.
  case 174: S1(EV_Teleport(line, 0, thing));
  case 175: S1(EV_DoDoor(line, close30ThenOpen));
  case 189: S1(EV_DoChange(line, trigChangeOnly));
  case 203: S1(EV_DoCeiling(line, lowerToLowest));
  case 204: S1(EV_DoCeiling(line, lowerToMaxFloor));
  case 209: S1(EV_SilentTeleport(line, 0, thing));
  case 221: S1(EV_DoFloor(line, lowerFloorToNearest));
  case 229: S1(EV_DoElevator(line, elevateUp));
  case 233: S1(EV_DoElevator(line, elevateDown));
  case 237: S1(EV_DoElevator(line, elevateCurrent));
  case 241: S1(EV_DoChange(line, numChangeOnly));

  case 176: SR(EV_DoFloor(line, raiseToTexture));
  case 177: SR(EV_DoFloor(line, lowerAndChange));
  case 178: SR(EV_DoFloor(line, raiseFloor512));
  case 179: SR(EV_DoFloor(line, raiseFloor24AndChange));
  case 180: SR(EV_DoFloor(line, raiseFloor24));
  // The repeatable version flips its texture whatever the lift reports, while the once-only 162
  // flips only on success.
  case 181: SRALWAYS(EV_DoPlat(line, perpetualRaise, 0));
  case 182: SRALWAYS(EV_StopPlat(line));
  case 183: SR(EV_DoCeiling(line, fastCrushAndRaise));
  case 184: SR(EV_DoCeiling(line, crushAndRaise));
  case 185: SR(EV_DoCeiling(line, silentCrushAndRaise));
  case 186: SR(EV_DoCeiling(line, raiseToHighest) || EV_DoFloor(line, lowerFloorToLowest));
  case 187: SR(EV_DoCeiling(line, lowerAndCrush));
  case 188: SR(EV_CeilingCrushStop(line));
  case 190: SR(EV_DoChange(line, trigChangeOnly));
  case 191: SR(EV_DoDonut(line));
  case 192: SRALWAYS(EV_LightTurnOn(line, 0));
  case 193: SRALWAYS(EV_StartLightStrobing(line));
  case 194: SRALWAYS(EV_TurnTagLightsOff(line));
  case 195: SR(EV_Teleport(line, 0, thing));
  case 196: SR(EV_DoDoor(line, close30ThenOpen));
  case 205: SR(EV_DoCeiling(line, lowerToLowest));
  case 206: SR(EV_DoCeiling(line, lowerToMaxFloor));
  case 210: SR(EV_SilentTeleport(line, 0, thing));
  case 211: SR(EV_DoPlat(line, toggleUpDn, 0));
  case 222: SR(EV_DoFloor(line, lowerFloorToNearest));
  case 230: SR(EV_DoElevator(line, elevateUp));
  case 234: SR(EV_DoElevator(line, elevateDown));
  case 238: SR(EV_DoElevator(line, elevateCurrent));
  case 258: SR(EV_BuildStairs(line, build8));
  case 259: SR(EV_BuildStairs(line, turbo16));
  }
  return vtrue;
#undef S1
#undef SR
#undef S1ALWAYS
#undef SRALWAYS
}

// Returns whether the use was accepted. The order follows P_CrossSpecialLine: the side, then
// generalised lines, the monster list and the tag, before UseSwitch looks at the number.
vboolean P_UseSpecialLine(mobj_t *thing, line_t *line, int side)
{
  // Only one release let a line be used from behind.
  if (side && !(demoplayback ? demover == 201 : compatibility_level == zell_201_compatibility))
    return vfalse;

  if (compatibility_level > wirplan_compatibility && line->special >= GenCrusherBase) {
    genaction_t action = GenAction(line, thing, GEN_USE);
    if (!action)
      return vfalse;
    switch (line->special & TriggerType) {
    case PushOnce:
      // From behind, a pushed line does nothing but still reports the use as accepted. It carries
      // no switch texture to flip, so a once-only line is spent by clearing its special here.
      if (!side && action(line))
        line->special = 0;
      return vtrue;
    case PushMany:
      if (!side)
        action(line);
      return vtrue;
    case SwitchOnce:
      // Switches do not look at side, so at the level that admits use from behind they work from
      // both sides.
      if (action(line))
        P_ChangeSwitchTexture(line, 0);
      return vtrue;
    case SwitchMany:
      if (action(line))
        P_ChangeSwitchTexture(line, 1);
      return vtrue;
    // A walked or shot type cannot be set off by using it, and the use counts as refused.
    default:
      return vfalse;
    }
  }

  if (!thing->player) {
    // Monsters leave doors marked secret alone, so they do not give them away. GenAction has the
    // same rule for generalised doors.
    if (line->flags & ML_SECRET)
      return vfalse;
    switch (line->special) {
    case 1: case 32: case 33: case 34: case 174: case 195: case 209: case 210:
      break;
    default:
      return vfalse;
    }
  }

  if (!P_CheckTag(line))
    return vfalse;

  return UseSwitch(line, thing);
}

// ---------------------------------------------------------------------------
// 6. Shooting a line
// ---------------------------------------------------------------------------

void P_ShootSpecialLine(mobj_t *thing, line_t *line)
{
  // Shot generalised lines follow the same pattern as walked and used ones: GenAction decides who
  // may act, and the trigger type decides whether the line can be used again.
  if (compatibility_level > wirplan_compatibility && line->special >= GenCrusherBase) {
    genaction_t action = GenAction(line, thing, GEN_SHOOT);
    if (!action)
      return;
    switch (line->special & TriggerType) {
    case GunOnce:
      if (action(line))
        P_ChangeSwitchTexture(line, 0);
      break;
    case GunMany:
      if (action(line))
        P_ChangeSwitchTexture(line, 1);
      break;
    }
    return;
  }

  // A monster's shot can open the door of special 46 and no other classic line.
  if (!thing->player && line->special != 46)
    return;

  if (!P_CheckTag(line))
    return;

  const vboolean classic = compatibility_level <= wirplan_compatibility;
  switch (line->special) {
  case 24:
    // The action comes first in the condition, so it runs at every level; at levels 0-6 the switch
    // flips even when no floor could be started.
    if (EV_DoFloor(line, raiseFloor) || classic)
      P_ChangeSwitchTexture(line, 0);
    break;
  case 46:
    // The door's result is ignored: a hit flips the texture even if the door was already moving.
    EV_DoDoor(line, openDoor);
    P_ChangeSwitchTexture(line, 1);
    break;
  case 47:
    if (EV_DoPlat(line, raiseToNearestAndChange, 0) || classic)
      P_ChangeSwitchTexture(line, 0);
    break;
  case 197:
  case 198: {
    // Both exits belong to the levels above 6. A dead player is turned away silently here, without
    // the sound that UseSwitch plays.
    if (classic || DeadPlayer(thing))
      break;
    // The number is copied before the texture change, so the choice of exit does not depend on
    // what that call does to the line.
    const int special = line->special;
    P_ChangeSwitchTexture(line, 0);
    if (special == 197)
      G_ExitLevel();
    else
      G_SecretExitLevel();
    break;
  }
  }
}

// ---------------------------------------------------------------------------
// 7. Sector specials, level set-up and the per-tic update
// ---------------------------------------------------------------------------

vboolean levelTimer;
// Tics left, counted down by P_UpdateSpecials while levelTimer is set.
int levelTimeCount;
vboolean levelFragLimit;
int levelFragLimitCount;

// The number 9 must match the whole special, whereas the secret bit may be combined with other
// properties.
vboolean P_IsSecret(const sector_t *sec)
{
  return sec->special == 9 || (sec->special & SECRET_MASK);
}

// Asks the stored oldspecial. P_PlayerInSpecialSector clears a found secret in special only, so
// comparing the two answers shows which secrets have been found.
vboolean P_WasSecret(const sector_t *sec)
{
  return sec->oldspecial == 9 || (sec->oldspecial & SECRET_MASK);
}

// The number after an option of the command line, 0 when there is none.
static int ParmValue(int i)
{
  // i is the position of the option itself. A word that is not a number also gives 0, because atoi
  // does.
  return i + 1 < myargc ? atoi(myargv[i + 1]) : 0;
}

// The classic effect of a sector: the whole special in the first engine's
// versions, only its low five bits once the higher bits carry generalised
// properties.
static int ClassicSpecial(const sector_t *sec)
{
  // Special 33 shows the difference: above level 6 its low five bits are 1 and start a light
  // flash, while at level 6 or below 33 matches no case and starts nothing, unless the truncation
  // option is set.
  if (compatibility_level <= wirplan_compatibility && !turvel_comp[ZC_TRUNCATED_SECTOR_SPECIALS].state)
    return sec->special;
  return sec->special & 31;
}

// Runs after the sectors, sides and lines are in place, since it reads all three. The limits come
// first, then the sector effects, then the lists and tag chains, and last the line specials that
// need those chains.
void P_SpawnSpecials(void)
{
  levelTimer = vfalse;
  int i = M_CheckParm("-avg");
  if (i && deathmatch) {
    levelTimer = vtrue;
    // 35 tics a second make 2100 a minute, and 20 times 2100 is 42000.
    levelTimeCount = 42000;  // 20 minutes
  }
  i = M_CheckParm("-timer");
  if (i && deathmatch) {
    levelTimer = vtrue;
    // Read after -avg, so this value wins when both options are given. With -timer 5 the level
    // lasts 10500 tics.
    levelTimeCount = ParmValue(i) * 2100;  // minutes
  }
  levelFragLimit = vfalse;
  i = M_CheckParm("-frags");
  if (i && deathmatch) {
    int frags = ParmValue(i);
    levelFragLimit = vtrue;
    // A missing, zero or negative number falls back to 10 frags.
    levelFragLimitCount = frags > 0 ? frags : 10;
  }

  // The light thinkers draw their start from pr_lights as they are made:
  // sector order is part of the random stream.
  for (int s = 0; s < numsectors; s++) {
    sector_t *sector = &sectors[s];
    if (!sector->special)
      continue;
    // Counted before the effect is chosen, because the bit can accompany any of them.
    if (sector->special & SECRET_MASK)
      totalsecret++;
    switch (ClassicSpecial(sector)) {
    case 1:
      P_SpawnLightFlash(sector);
      break;
    case 2:
      P_SpawnStrobeFlash(sector, FASTDARK, 0);
      break;
    case 3:
      P_SpawnStrobeFlash(sector, SLOWDARK, 0);
      break;
    case 4:
      P_SpawnStrobeFlash(sector, FASTDARK, 0);
      // Gives the sector the strongest damage in its generalised form. The special is then no
      // longer below 32, so P_PlayerInSpecialSector handles it in its damage switch as case 3, and
      // the light number stays in the low bits. Damage bits of 1 or 2 that were already set also
      // become 3.
      sector->special |= 3 << DAMAGE_SHIFT;
      break;
    case 8:
      P_SpawnGlowingLight(sector);
      break;
    case 9:
      // A plain 9 is counted here. A special that combines 9 with the secret bit was already
      // counted above and is not below 32, so it does not count twice.
      if (sector->special < 32)
        totalsecret++;
      break;
    case 10:
      P_SpawnDoorCloseIn30(sector);
      break;
    case 12:
      P_SpawnStrobeFlash(sector, SLOWDARK, 1);
      break;
    case 13:
      P_SpawnStrobeFlash(sector, FASTDARK, 1);
      break;
    case 14:
      P_SpawnDoorRaiseIn5Mins(sector, s);
      break;
    case 17:
      P_SpawnFireFlicker(sector);
      break;
    }
  }

  // The lists still point at the last level's movers, whose memory the
  // level purge took.
  P_RemoveAllActiveCeilings();
  P_RemoveAllActivePlats();
  P_ClearButtons();

  // The tag loops below search these chains, so they have to be built before them.
  P_InitTagLists();
  P_SpawnScrollers();

  if (compatibility_level <= wirplan_compatibility)
    return;

  P_SpawnFriction();
  P_SpawnPushers();

  for (int l = 0; l < numlines; l++) {
    line_t *line = &lines[l];
    // The subtraction turns the sector pointer into its number. It is done for every line,
    // whatever its special, so every line needs a valid first side.
    int front = (int)(sides[line->sidenum[0]].sector - sectors);
    switch (line->special) {
    case 213:  // the floor lit like the front sector
      // The search result is assigned inside the condition, and the loop ends at -1. If two lines
      // tag the same sector, the one with the higher number wins, because it is handled later.
      for (int s = -1; (s = P_FindSectorFromLineTag(line, s)) >= 0;)
        sectors[s].floorlightsec = front;
      break;
    case 261:  // the ceiling lit like the front sector
      for (int s = -1; (s = P_FindSectorFromLineTag(line, s)) >= 0;)
        sectors[s].ceilinglightsec = front;
      break;
    case 242:  // heights and deep water of the front sector
      // The number stored here is the one hidden_by_water in p_sight.cpp uses as an index into
      // sectors; -1 there means that no such sector is set.
      for (int s = -1; (s = P_FindSectorFromLineTag(line, s)) >= 0;)
        sectors[s].heightsec = front;
      break;
    case 271:  // the sky of this line's side
    case 272:
      // The line number is kept, not a texture, and the PL_SKYFLAT bit marks it as such. Both
      // specials store the same form, so what tells them apart has to be read from the line.
      for (int s = -1; (s = P_FindSectorFromLineTag(line, s)) >= 0;)
        sectors[s].sky = l | PL_SKYFLAT;
      break;
    }
  }
}

// "A secret is revealed!" on the player's screen, when asked for.
static void AnnounceSecret(player_t *player)
{
  if (!hudadd_secretarea)
    return;
  // Falls back to another sound when the loaded files have no lump for the secret one.
  int sound = I_GetSfxLumpNum(&S_sfx[sfx_secret]) < 0 ? sfx_itmbk : sfx_secret;
  SetCustomMessage((int)(player - players), "A secret is revealed!", 0, 70, CR_GOLD, sound);
}

static void DamageEvery32(player_t *player, int amount)
{
  // The test is on the level's clock, not on how long the player has stood there: damage falls due
  // at tics 0, 32, 64 and so on, a little less than once a second.
  if (!(leveltime & 0x1f))
    P_DamageMobj(player->mo, NULL, NULL, amount);
}

// The strongest damage goes through the radiation suit now and then; the
// draw is made on every tic the suit is on, hurting or not.
static vboolean SuitKeepsOut(player_t *player)
{
  // The suit is tested first, so without one no number is drawn. With it, a draw below 5 lets the
  // damage through. Moving the call behind the 32-tic test would draw fewer numbers and put demos
  // out of step.
  return player->powers[pw_ironfeet] && P_Random(pr_slimehurt) >= 5;
}

void P_PlayerInSpecialSector(player_t *player)
{
  sector_t *sector = player->mo->subsector->sector;
  // A player above the floor is neither hurt nor credited with a secret; the effects begin on
  // landing.
  if (player->mo->z != sector->floorheight)
    return;

  // Below 32 no generalised bit is set and the number is the whole effect. From 32 up, damage and
  // secret are separate fields and both can apply in one tic.
  if (sector->special < 32) {
    switch (sector->special) {
    case 5:
      if (!player->powers[pw_ironfeet])
        DamageEvery32(player, 10);
      break;
    case 7:
      if (!player->powers[pw_ironfeet])
        DamageEvery32(player, 5);
      break;
    // P_SpawnSpecials has already moved a 4 present at the start to the generalised form, so this
    // case is for a sector that received the number later.
    case 4:
    case 16:
      if (!SuitKeepsOut(player))
        DamageEvery32(player, 20);
      break;
    case 9:
      player->secretcount++;
      // Clearing the special makes the secret count once, for the first player to stand in it.
      sector->special = 0;
      AnnounceSecret(player);
      break;
    case 11:
      if (comp[comp_god])
        player->cheats &= ~CF_GODMODE;
      DamageEvery32(player, 20);
      // Checked on every tic, not just when damage falls due, so a player who arrives with 10
      // health or less ends the level at once.
      if (player->health <= 10)
        G_ExitLevel();
      break;
    }
    return;
  }

  switch ((sector->special & DAMAGE_MASK) >> DAMAGE_SHIFT) {
  case 1:
    if (!player->powers[pw_ironfeet])
      DamageEvery32(player, 5);
    break;
  case 2:
    if (!player->powers[pw_ironfeet])
      DamageEvery32(player, 10);
    break;
  case 3:
    if (!SuitKeepsOut(player))
      DamageEvery32(player, 20);
    break;
  }
  if (sector->special & SECRET_MASK) {
    player->secretcount++;
    sector->special &= ~SECRET_MASK;
    // What is left below 32 is just the light number, whose effect already runs. It must not
    // survive, because the next tic would read it as a classic special: a secret combined with 9
    // would leave 9 and be counted again.
    if (sector->special < 32)
      sector->special = 0;
    AnnounceSecret(player);
  }
}

void P_UpdateSpecials(void)
{
  // The count moves only while the timer is on. Starting from 42000, the 42000th call brings it to
  // zero and ends the level.
  if (levelTimer && !--levelTimeCount)
    G_ExitLevel();

  if (levelFragLimit) {
    for (int i = 0; i < MAXPLAYERS; i++) {
      if (!playeringame[i])
        continue;
      int frags = 0;
      // A player's score is the frags on everyone else in the game less those on himself. With 7
      // and 4 on two others and 1 on himself the score is 10, which reaches a limit of 10.
      for (int k = 0; k < MAXPLAYERS; k++)
        if (playeringame[k] && k != i)
          frags += players[i].frags[k];
      frags -= players[i].frags[i];
      if (frags >= levelFragLimitCount) {
        G_ExitLevel();
        // One player at the limit is enough, so the exit is asked for once.
        break;
      }
    }
  }

  // Animations and buttons are still updated on the tic that ends the level.
  P_UpdateAnimations();
  P_UpdateButtons();
}
