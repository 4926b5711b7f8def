// The loaded map: vertices, sectors, sides, lines, the binary space partition
// and the sound origins, shared by the simulation, both renderers and the
// automap; and the map-thing record of the THINGS lump.
#ifndef R_DEFS_H
#define R_DEFS_H

#include <cstdint>

#include "m_fixed.h"
#include "p_tick.h"
#include "tables.h"
#include "vtypes.h"

struct mobj_s;
struct line_s;
struct msecnode_s;

// One record of the THINGS lump; also the copy of a start or spawn spot.
// Options bits are the MTO_ flags of p_things.h.
typedef struct {
  int16_t x, y;     // map units
  int16_t angle;    // degrees
  int16_t type;     // editor number
  int16_t options;
} mapthing_t;

// Linedef flag bits.
#define ML_BLOCKING 1
#define ML_BLOCKMONSTERS 2
#define ML_TWOSIDED 4
#define ML_DONTPEGTOP 8
#define ML_DONTPEGBOTTOM 16
#define ML_SECRET 32
#define ML_SOUNDBLOCK 64
#define ML_DONTDRAW 128
#define ML_MAPPED 256
#define ML_PASSUSE 512

#define NO_INDEX 0xffff  // a linedef side that does not exist

typedef struct {
  fixed_t x, y;
  angle_t viewangle;  // the renderers' per-frame cache
  int angletime;
} vertex_t;

// A sound origin that is not a map object. Its thinker is never linked.
typedef struct degenmobj_s {
  thinker_t thinker;
  fixed_t x, y, z;
  uint32_t id;
} degenmobj_t;

typedef struct sector_s {
  int iSectorID;
  unsigned int flags;  // renderer marks
  fixed_t floorheight;
  fixed_t ceilingheight;
  int nexttag, firsttag;  // the chain of sectors by tag
  int soundtraversed;
  struct mobj_s *soundtarget;
  int blockbox[4];  // after grouping: the blockmap cells things touching it can occupy
  int bbox[4];      // the bounding box of its lines, 12 fraction bits
  degenmobj_t soundorg;
  int validcount;
  struct mobj_s *thinglist;
  int friction, movefactor;
  void *floordata;
  void *ceilingdata;
  void *lightingdata;
  int stairlock;
  int prevsec;
  int nextsec;
  int heightsec;  // the control sector of a deep-water transfer, -1 none
  int bottommap, midmap, topmap;
  struct msecnode_s *touching_thinglist;
  int linecount;
  struct line_s **lines;
  int sky;
  fixed_t floor_xoffs, floor_yoffs;
  fixed_t ceiling_xoffs, ceiling_yoffs;
  int floorlightsec, ceilinglightsec;
  short floorpic;
  short ceilingpic;
  short lightlevel;
  short special;
  short oldspecial;
  short tag;
  int INTERP_SectorFloor;
  int INTERP_SectorCeiling;
  int INTERP_FloorPanning;
  int INTERP_CeilingPanning;
  int fakegroup[2];
} sector_t;

typedef struct {
  fixed_t textureoffset;
  fixed_t rowoffset;
  short toptexture;
  short bottomtexture;
  short midtexture;
  sector_t *sector;
  int special;  // while loading: the special of the line it fronts
  int INTERP_WallPanning;
  int skybox_index;
} side_t;

typedef enum {
  ST_HORIZONTAL,
  ST_VERTICAL,
  ST_POSITIVE,
  ST_NEGATIVE
} slopetype_t;

enum {
  RF_TOP_TILE = 1,
  RF_MID_TILE = 2,
  RF_BOT_TILE = 4,
  RF_IGNORE = 8,
  RF_CLOSED = 16,
  RF_ISOLATED = 32,
};

typedef struct line_s {
  int iLineID;
  vertex_t *v1, *v2;
  fixed_t dx, dy;
  float texel_length;
  unsigned short flags;
  short special;
  short tag;
  unsigned short sidenum[2];  // NO_INDEX: no side
  fixed_t bbox[4];
  slopetype_t slopetype;
  sector_t *frontsector;
  sector_t *backsector;
  int validcount;
  void *specialdata;
  int tranlump;  // -1 opaque, 0 the default table, else a lump number plus one
  int firsttag, nexttag;
  int r_validcount;
  int r_flags;
  degenmobj_t soundorg;
} line_t;

typedef struct {
  vertex_t *v1, *v2;
  fixed_t offset;
  angle_t angle;
  side_t *sidedef;
  line_t *linedef;  // NULL for a miniseg
  vboolean miniseg;
  sector_t *frontsector;
  sector_t *backsector;
} seg_t;

typedef struct subsector_s {
  sector_t *sector;
  int numlines;
  int firstline;
} subsector_t;

#define NF_SUBSECTOR 0x80000000u  // a node child that names a subsector

typedef struct {
  fixed_t x, y, dx, dy;  // the partition line
  fixed_t bbox[2][4];    // the children's boxes
  int children[2];
} node_t;

// One distinct linedef of a subsector, for the line-of-sight walk.
typedef struct ssline_s {
  seg_t *seg;
  line_t *linedef;
  fixed_t x1, y1, x2, y2;
  fixed_t bbox[4];
} ssline_t;

// A link between a thing and a sector its box touches.
typedef struct msecnode_s {
  sector_t *m_sector;
  struct mobj_s *m_thing;  // NULL: to be deleted while a list is rebuilt
  struct msecnode_s *m_tprev, *m_tnext;  // the thing's list
  struct msecnode_s *m_sprev, *m_snext;  // the sector's list
  vboolean visited;
} msecnode_t;

#endif
