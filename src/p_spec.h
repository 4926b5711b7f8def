// Line and sector specials: the questions movers ask of the map (tagged
// sectors, neighbours, their heights and lights, model sectors, attached
// movers), the walk over a line's tagged sectors, and the three dispatchers
// that turn a line's special into an action when a thing crosses, uses or
// shoots it.
#ifndef P_SPEC_H
#define P_SPEC_H

#include "d_player.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "r_defs.h"
#include "vtypes.h"

// ---------------------------------------------------------------------------
// Sector and line queries
// ---------------------------------------------------------------------------

// The kinds of mover P_SectorActive asks about.
typedef enum {
  floor_special,
  ceiling_special,
  lighting_special,
} special_e;

// Threads the sectors and the lines into chains by tag; at every level start.
void P_InitTagLists(void);
// The next sector (line) after `start` whose tag is the line's, -1 when none;
// `start` -1 begins the search.
int P_FindSectorFromLineTag(const line_t *line, int start);
int P_FindLineFromLineTag(const line_t *line, int start);

// The side `side` (0 front, 1 back) of line `line` of a sector, and its sector.
side_t *getSide(int currentSector, int line, int side);
sector_t *getSector(int currentSector, int line, int side);
// Whether line `line` of a sector has two sides the texture and model
// queries may read.
int twoSided(int sector, int line);
// The sector across the line from `sec`, or NULL.
sector_t *getNextSector(line_t *line, sector_t *sec);

fixed_t P_FindLowestFloorSurrounding(sector_t *sec);
fixed_t P_FindHighestFloorSurrounding(sector_t *sec);
fixed_t P_FindLowestCeilingSurrounding(sector_t *sec);
fixed_t P_FindHighestCeilingSurrounding(sector_t *sec);
fixed_t P_FindNextLowestFloor(sector_t *sec, fixed_t currentheight);
fixed_t P_FindNextLowestCeiling(sector_t *sec, fixed_t currentheight);
fixed_t P_FindNextHighestCeiling(sector_t *sec, fixed_t currentheight);
fixed_t P_FindNextHighestFloor(sector_t *sec, fixed_t currentheight);
int P_FindMinSurroundingLight(sector_t *sec, int max);
fixed_t P_FindShortestTextureAround(int secnum);
fixed_t P_FindShortestUpperAround(int secnum);
sector_t *P_FindModelFloorSector(fixed_t floordestheight, int secnum);
sector_t *P_FindModelCeilingSector(fixed_t ceildestheight, int secnum);
// Whether a mover of the kind is attached to the sector.
vboolean P_SectorActive(special_e kind, const sector_t *sec);

// The sectors a line's action works on: its tagged sectors, or under the
// zero-tag rule the one sector behind a tag-0 line (or none). Usage:
//   sectorwalk_t w;
//   P_StartSectorWalk(&w, line);
//   for (sector_t *sec; (sec = P_NextWalkSector(&w));) ... w.secnum ...
typedef struct {
  const line_t *line;
  int secnum;  // the sector last given, -1 before the first
  int mode;    // SW_TAGGED, SW_SINGLE (one sector still to give), SW_DONE
} sectorwalk_t;
enum { SW_TAGGED, SW_SINGLE, SW_DONE };
// False when the zero-tag rule chose the sectors (one or none): the callers
// that restart paused movers first skip that step then.
vboolean P_StartSectorWalk(sectorwalk_t *walk, line_t *line);
sector_t *P_NextWalkSector(sectorwalk_t *walk);

// ---------------------------------------------------------------------------
// Line triggers
// ---------------------------------------------------------------------------

// Whether a tag-0 line may act: false refuses the special.
int P_CheckTag(line_t *line);
// A thing crossed the line, coming from side `side` (0 front, 1 back).
void P_CrossSpecialLine(line_t *line, int side, mobj_t *thing);
// A thing uses a line from the side given; false when the use was refused.
vboolean P_UseSpecialLine(mobj_t *thing, line_t *line, int side);
// A shot hits a line with a special.
void P_ShootSpecialLine(mobj_t *thing, line_t *line);

// ---------------------------------------------------------------------------
// Level set-up and the per-tic update
// ---------------------------------------------------------------------------

// Sector special bits above the classic value of the low five bits.
#define DAMAGE_MASK 0x60
#define DAMAGE_SHIFT 5
#define SECRET_MASK 0x80

// The deathmatch limits of "-avg", "-timer" and "-frags"; kept in saved
// games.
extern vboolean levelTimer;
extern int levelTimeCount;  // tics left
extern vboolean levelFragLimit;
extern int levelFragLimitCount;

// The level start of the sector and line specials: the limits, the sectors'
// lights, doors and secrets, the tag chains, scrollers, and above level 6
// friction, pushers and the transfers of light, height and sky.
void P_SpawnSpecials(void);
// Damage and secrets of the sector under a player standing on its floor.
void P_PlayerInSpecialSector(player_t *player);
// The per-tic update: the level limits, then animations and buttons.
void P_UpdateSpecials(void);
// Whether a sector is a secret, or was one before it was found.
vboolean P_IsSecret(const sector_t *sec);
vboolean P_WasSecret(const sector_t *sec);

#endif
