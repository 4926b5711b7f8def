// Map builder: turns a map drawn as sector polygons, line attributes and
// things into the lumps the engine loads, with nodes of our own making.
//
// Sections of this header:
//   1. The text form of a map
//   2. The drawn map (input records, also filled by code)
//   3. The built level (output records)
//   4. Building and writing
//
// ---------------------------------------------------------------------------
// 1. The text form of a map
// ---------------------------------------------------------------------------
//
// One statement a line; '#' starts a comment; words are separated by blanks.
// Coordinates are whole map units written "x,y" (-32768..32767), y grows to
// the north. Keys are written key=value; unknown keys are errors.
//
//   defaults KEY=VALUE...     values every later sector starts from (sector
//                             keys only; a later "defaults" changes them again)
//   sector KEY=VALUE...       starts a sector; its outline follows:
//     poly x,y x,y x,y ...    an outer boundary (3 points at least, either
//                             winding; the last point joins the first)
//     rect x1,y1 x2,y2        an axis-aligned outer boundary
//     hole x,y x,y ...        a hole: void (a pillar) unless another sector
//     holerect x1,y1 x2,y2    fills it; its edges then become two-sided lines
//   line x1,y1 x2,y2 KEY=VALUE...
//                             attributes of the wall from (x1,y1) to (x2,y2)
//   thing TYPE x,y KEY=VALUE...
//
// Sector keys: floor, ceil (heights), floorflat, ceilflat (flat names), light,
// special, tag; wall (middle texture of its one-sided walls), upper, lower
// (its sides of two-sided lines; both default to wall); outerupper,
// outerlower (the faces this sector shows its neighbours: the upper face of a
// door, the riser of a step, the side of a lift; they win over the
// neighbour's own upper and lower); edgespecial, edgetag (given to every
// two-sided line around the sector, turned so that the neighbour is on the
// front: door, lift and teleporter pad triggers); wallflags (added to the
// flags of the sector's one-sided lines, e.g. lowerunpegged door tracks).
// Defaults before any "defaults": floor 0, ceil 128, floorflat and ceilflat
// "-", light 160, special 0, tag 0, all textures "-".
//
// Lines are not drawn separately: every polygon edge becomes a linedef, split
// wherever another polygon's corner or a line statement's end lies on it. An
// edge that two sectors share is one two-sided line. A "line" statement names
// the edges it covers, and its end points split edges. Its direction gives the
// linedef's direction, and the front (first) side is on the right of it, except
// that a one-sided line always faces into its sector. Without a line statement
// a two-sided line faces into the sector drawn first. A line statement that
// lies on no edge draws a free two-sided line inside one sector (a walk-over
// trigger). Line keys: special, tag, flags; front.upper, front.mid,
// front.lower, front.xoff, front.yoff and the same for back. A line's
// special and a sector's edgespecial may be a generalised special written
// "gen:" and its named fields (tools/genspecial.h), e.g.
// special=gen:door:trigger=SR:speed=fast.
//
// Line flags are a number or names joined by '+': impassable (1),
// blockmonsters (2), twosided (4), upperunpegged (8), lowerunpegged (16),
// secret (32), blocksound (64), hidden (128), mapped (256). One-sided lines
// are always impassable, two-sided lines always twosided.
//
// Thing keys: angle (degrees, default 0); skill, the skill groups it appears
// in, any of the digits 1 (easy), 2 (medium), 3 (hard), default 123; flags,
// names joined by '+': ambush, notsingle, notdm, notcoop, friend; options, a
// raw number that replaces everything skill and flags gave.
//
// Example, a room with a pillar and a teleporter pad:
//
//   defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1 light=176
//   sector ceil=160
//     rect 0,0 512,512
//     holerect 224,224 288,288
//     holerect 64,64 128,128
//   sector edgespecial=97 edgetag=3 light=255
//     rect 64,64 128,128
//   line 512,0 0,0 front.mid=STONE2
//   thing 1 256,96 angle=90
//
// ---------------------------------------------------------------------------
#ifndef MAPBUILDER_H
#define MAPBUILDER_H

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wadwriter.h"

// ---------------------------------------------------------------------------
// 2. The drawn map
// ---------------------------------------------------------------------------

struct mb_point_t {
  int x, y;
};

struct mb_sector_t {
  int floor = 0, ceiling = 128;
  std::string floorflat = "-", ceilingflat = "-";
  int light = 160, special = 0, tag = 0;
  std::string wall = "-";
  std::string upper, lower;             // empty: as wall
  std::string outerupper, outerlower;   // empty: none
  int edgespecial = 0, edgetag = 0, wallflags = 0;
  std::vector<std::vector<mb_point_t>> loops;  // outer boundaries
  std::vector<std::vector<mb_point_t>> holes;
  int srcline = 0;  // text line for messages, 0 when built in code
};

// Overrides of one side's textures and offsets.
struct mb_sidespec_t {
  std::optional<std::string> upper, middle, lower;
  std::optional<int> xoff, yoff;
};

struct mb_linespec_t {
  mb_point_t a, b;
  int flags = 0, special = 0, tag = 0;
  mb_sidespec_t front, back;
  int srcline = 0;
};

// Line flag bits of the LINEDEFS records.
enum {
  MB_ML_BLOCKING = 1,
  MB_ML_BLOCKMONSTERS = 2,
  MB_ML_TWOSIDED = 4,
  MB_ML_DONTPEGTOP = 8,
  MB_ML_DONTPEGBOTTOM = 16,
  MB_ML_SECRET = 32,
  MB_ML_SOUNDBLOCK = 64,
  MB_ML_DONTDRAW = 128,
  MB_ML_MAPPED = 256,
};

// Thing option bits of the THINGS records.
enum {
  MB_MTO_EASY = 1,
  MB_MTO_MEDIUM = 2,
  MB_MTO_HARD = 4,
  MB_MTO_AMBUSH = 8,
  MB_MTO_NOTSINGLE = 16,
  MB_MTO_NOTDEATHMATCH = 32,
  MB_MTO_NOTCOOP = 64,
  MB_MTO_FRIEND = 128,
};

struct mb_thing_t {
  int x = 0, y = 0, angle = 0, type = 0;
  int options = MB_MTO_EASY | MB_MTO_MEDIUM | MB_MTO_HARD;
  int srcline = 0;
};

struct mb_map_t {
  std::vector<mb_sector_t> sectors;
  std::vector<mb_linespec_t> lines;
  std::vector<mb_thing_t> things;
};

// ---------------------------------------------------------------------------
// 3. The built level
// ---------------------------------------------------------------------------

struct mb_linedef_t {
  int v1, v2;
  int flags, special, tag;
  int side[2];  // sidedef numbers, -1 for none
};

struct mb_sidedef_t {
  int xoff, yoff;
  std::string upper, lower, middle;
  int sector;
};

struct mb_sectordef_t {
  int floor, ceiling;
  std::string floorflat, ceilingflat;
  int light, special, tag;
};

// Vertices are exact where the formats allow: the map's own vertices are whole
// units; split points and subsector corners are the nearest doubles to the
// exact intersections.
struct mb_vertex_t {
  double x, y;
};

struct mb_seg_t {
  int v1, v2;
  int linedef;  // -1 for a miniseg (an edge of a subsector on a partition line)
  int side;     // 0 front, 1 back
  int partner;  // the seg on the other side of the same edge, -1 none
};

// A subsector's segs run clockwise round its convex area and close: the end of
// each is the start of the next. Only the GL lumps carry the minisegs.
struct mb_subsector_t {
  int firstseg, numsegs;
  int sector;
};

// Node children: MB_CHILD_SUBSECTOR marks a subsector number.
enum { MB_CHILD_SUBSECTOR = (int)0x80000000 };

struct mb_node_t {
  int x, y, dx, dy;      // the partition, whole units; front is on the right
  int bbox[2][4];        // per child: top, bottom, left, right
  int child[2];
};

struct mb_level_t {
  std::vector<mb_thing_t> things;
  std::vector<mb_linedef_t> linedefs;
  std::vector<mb_sidedef_t> sidedefs;
  std::vector<mb_sectordef_t> sectors;
  int numorigvertices = 0;            // vertices[0..n) are the VERTEXES ones
  std::vector<mb_vertex_t> vertices;  // then the split points and corners
  std::vector<mb_seg_t> segs;
  std::vector<mb_subsector_t> subsectors;
  std::vector<mb_node_t> nodes;       // children before parents; the root last
  std::vector<uint8_t> reject;        // the REJECT lump
  std::vector<uint8_t> blockmap;      // the BLOCKMAP lump; empty when too big
};

// ---------------------------------------------------------------------------
// 4. Building and writing
// ---------------------------------------------------------------------------

// Parses the text form; false with "line N: ..." in *err.
bool MB_ParseText(const std::string &text, mb_map_t *map, std::string *err);
// Reads and parses a file; messages are prefixed with its path.
bool MB_ParseFile(const std::string &path, mb_map_t *map, std::string *err);

// Checks the drawing, makes lines, sides and sectors, the nodes, the blockmap
// and the reject table. False with a message on a drawing no map can come
// from (open or crossing outlines, overlapping sectors, bad names, ...).
bool MB_Build(const mb_map_t *map, mb_level_t *level, std::string *err);

// The formats of the SEGS, SSECTORS and NODES lumps.
enum mb_nodes_e {
  MB_NODES_CLASSIC,  // 16-bit indexes; split points rounded to whole units
  MB_NODES_V4,       // "xNd4": 32-bit indexes, split points rounded
  MB_NODES_XNOD,     // "XNOD" stream in NODES with exact split points;
                     // SEGS and SSECTORS are empty
};

// Where GL nodes (version 2) go: nowhere, after the map's lumps in the same
// WAD, or into a companion WAD (the ".gwa" file beside the map's WAD).
enum mb_gl_e {
  MB_GL_NONE,
  MB_GL_INLINE,
  MB_GL_GWA,
};

// Appends the marker and the map's ten lumps to *wad, and with GL nodes the
// GL marker ("GL_" + marker) and its four lumps to *wad or *gwa. False when
// the level exceeds a limit of the chosen format.
bool MB_WriteLevel(const mb_level_t *level, const std::string &marker, mb_nodes_e nodes,
                   mb_gl_e gl, ww_wad_t *wad, ww_wad_t *gwa, std::string *err);

// "classic", "v4", "xnod" / "none", "inline", "gwa".
bool MB_ParseNodesFormat(const std::string &word, mb_nodes_e *out);
bool MB_ParseGlMode(const std::string &word, mb_gl_e *out);

#endif
