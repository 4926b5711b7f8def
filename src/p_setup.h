// Map loading and level set-up: turns one map of the WAD set into the level
// the simulation, the renderers and the automap work on, and resets the
// per-level state around it.
#ifndef P_SETUP_H
#define P_SETUP_H

#include <cstdint>

#include "d_player.h"
#include "r_defs.h"
#include "vtypes.h"

// Offsets of a map's lumps from its marker.
enum {
  ML_LABEL,
  ML_THINGS,
  ML_LINEDEFS,
  ML_SIDEDEFS,
  ML_VERTEXES,
  ML_SEGS,
  ML_SSECTORS,
  ML_NODES,
  ML_SECTORS,
  ML_REJECT,
  ML_BLOCKMAP,
};

// The map arrays (PU_STATIC, reused in place when the same map is set up again).
extern int numvertexes;
extern vertex_t *vertexes;
extern int firstglvertex;  // VERTEXES records before the GL vertices
extern int numsegs;
extern seg_t *segs;
extern int numsectors;
extern sector_t *sectors;
extern int numsubsectors;
extern subsector_t *subsectors;
extern int numnodes;
extern node_t *nodes;
extern int numlines;
extern line_t *lines;
extern int numsides;
extern side_t *sides;
extern byte *map_subsectors;  // one mark per subsector for the renderers and the automap
extern ssline_t *sslines;
extern int *sslines_indexes;  // numsubsectors + 1 entries

// The starts, filled while the things spawn.
extern mapthing_t playerstarts[MAXPLAYERS];
extern mapthing_t *deathmatchstarts;
extern mapthing_t *deathmatch_p;
extern int num_deathmatchstarts;

// The node format in use: 0, or the bytes "gNd2" read as a little-endian number.
extern int nodesVersion;
extern vboolean samelevel;

// The marker name of the map being set up, for messages.
extern char currentmap[9];

// Loads and starts a map. playermask and skill are not used: the things
// read the skill from the game state. Every failure is fatal.
void P_SetupLevel(int episode, int map, int playermask, int skill);
// Start-up initialisation of the play loop.
void P_Init(void);
// Both lumps exist and come from the same WAD file.
vboolean P_CheckLumpsForSameSource(int lump1, int lump2);

// Allocation of the map arrays: reused when the same level is set up again.
void *malloc_IfSameLevel(void *p, size_t size);
void *calloc_IfSameLevel(void *p, size_t n, size_t size);

// --- For the map lump loaders (p_setup, p_nodes, p_blockmap)

// Little-endian fields of the map lumps.
static inline uint16_t P_LE16u(const byte *p) { return (uint16_t)(p[0] | p[1] << 8); }
static inline int16_t P_LE16s(const byte *p) { return (int16_t)P_LE16u(p); }
static inline uint32_t P_LE32u(const byte *p)
{
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
static inline int32_t P_LE32s(const byte *p) { return (int32_t)P_LE32u(p); }

// The bytes of a map lump and their count; null for an empty lump.
const byte *P_MapLump(int lump, int *length);
// Whether a lump begins with the signature (a shorter lump does not).
vboolean P_LumpHasSignature(int lump, const char *signature, int length);
// A fatal error in a map lump: names the function, the map and the lump.
void P_MapError(const char *function, const char *lumpname, const char *fmt, ...) VORN_PRINTF(3, 4);

// The length of a vector in whole map units, rounded, as a float.
float GetTexelDistance(fixed_t dx, fixed_t dy);
// The distance from v2 to v1 as a fixed-point number.
fixed_t GetOffset(const vertex_t *v1, const vertex_t *v2);

#endif
