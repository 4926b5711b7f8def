// Map lumps for tests: a plain WAD directory reader, decoders of every node
// format, a reference walk of the nodes with the classic point-on-side rule,
// and checks of a decoded map's soundness.
#ifndef MAP_LUMPS_H
#define MAP_LUMPS_H

#include <cstdint>
#include <string>
#include <vector>

#include "wadwriter.h"

struct ml_lump_t {
  std::string name;  // up to the first NUL of the 8 bytes
  std::vector<uint8_t> data;
};

// The lumps of a WAD file image; false when the header or directory is bad.
bool ML_ReadWad(const std::vector<uint8_t> &img, std::string *ident, std::vector<ml_lump_t> *out);
std::vector<ml_lump_t> ML_FromWriter(const ww_wad_t *wad);
// Index of the first lump of that name at or after `from`, -1 when none.
int ML_Find(const std::vector<ml_lump_t> &lumps, const std::string &name, int from = 0);

struct ml_vertex_t {
  double x, y;
};
struct ml_line_t {
  int v1, v2, flags, special, tag;
  int side[2];  // -1 none
};
struct ml_side_t {
  int xoff, yoff;
  std::string upper, lower, middle;
  int sector;
};
struct ml_sector_t {
  int floor, ceiling;
  std::string floorflat, ceilingflat;
  int light, special, tag;
};
struct ml_thing_t {
  int x, y, angle, type, options;
};
struct ml_seg_t {
  int v1, v2;
  int linedef;  // -1 for a miniseg
  int side;
};
struct ml_subsector_t {
  int first, count;
};
struct ml_node_t {
  int x, y, dx, dy;
  int bbox[2][4];  // top, bottom, left, right
  int32_t child[2];  // 0x80000000 marks a subsector
};

struct ml_map_t {
  std::vector<ml_thing_t> things;
  std::vector<ml_line_t> lines;
  std::vector<ml_side_t> sides;
  std::vector<ml_sector_t> sectors;
  std::vector<ml_vertex_t> verts;  // VERTEXES, then GL or extended vertices
  std::vector<ml_seg_t> segs;
  std::vector<ml_subsector_t> subsectors;
  std::vector<ml_node_t> nodes;
  std::vector<uint8_t> reject, blockmap;
};

enum ml_format_e {
  ML_CLASSIC,
  ML_V4,
  ML_XNOD,
  ML_GL,  // BSP from the GL lumps after `glmarker` in `gllumps`
};

// Decodes the map whose marker is lumps[marker]. False with a message when a
// lump is malformed or an index is out of range.
bool ML_DecodeMap(const std::vector<ml_lump_t> &lumps, int marker, ml_format_e format,
                  const std::vector<ml_lump_t> *gllumps, int glmarker, ml_map_t *out, std::string *err);

// The classic rule on 16.16 coordinates: 0 front, 1 back.
int ML_PointOnSide(int32_t x, int32_t y, const ml_node_t &node);
int ML_PointInSubsector(const ml_map_t &m, int32_t x, int32_t y);
// The sector of a subsector: that of its first seg with a side; -1 none.
int ML_SubsectorSector(const ml_map_t &m, int ss);
// The sector holding a whole-unit point by a ray cast to the nearest line:
// -1 in the void, -2 on a line.
int ML_RaySector(const ml_map_t &m, double x, double y);

// Soundness of the BSP: segs on their linedefs (within tol), node boxes
// holding their children, every child on its side of its partition, every
// subsector reached once from the root; with `closed`, every subsector's segs
// also close round a convex area. "" when sound, else the first fault.
std::string ML_CheckBsp(const ml_map_t &m, double tol, bool closed);
// The node walk agrees with the ray cast on a grid of whole-unit points
// (which the classic rule classifies exactly), every `step` units over the
// map, skipping points on lines. "" when it does.
std::string ML_CheckGrid(const ml_map_t &m, int step);
// The BLOCKMAP lump is sound and lists every line in every cell it passes.
std::string ML_CheckBlockmap(const ml_map_t &m);

#endif
