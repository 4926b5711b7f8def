// Node formats.
//
// Every index the node lumps carry is checked while they are read: what the
// formats repair (a seg side, a classic node's subsector child, classic seg
// vertices) is repaired with its message, and anything else that points
// outside its array is a fatal error naming the map and the lump. The tree
// is also checked to lead down to subsectors without coming round in a
// circle, so that point-in-subsector descents always end.

#include "p_nodes.h"

#include <cstring>
#include <vector>

#include "g_state.h"
#include "d_main.h"
#include "lprintf.h"
#include "p_overflow.h"
#include "p_setup.h"
#include "r_main.h"
#include "w_wad.h"
#include "z_zone.h"

// --- Choosing the format

void P_GetNodesVersion(int lumpnum, int gl_lumpnum)
{
  // This is reset first because only the version 2 branch below sets it again. P_LoadBSP takes the
  // GL lumps when it holds GL_NODES_V2 and otherwise turns to the map's own node lumps.
  nodesVersion = 0;

  // The GL marker's four lumps must all be there to be looked at.
  if (gl_lumpnum > lumpnum && gl_lumpnum + 4 < numlumps && !forceOldBsp &&
      compatibility_level >= turvel_2_compatibility) {
    int ver = -1;
    // A gNd2 signature in the first GL lump settles nothing by itself: the second lump may carry
    // gNd3, which makes the set version 3. The later tests for gNd4 and gNd5 then look at that
    // second lump, otherwise at the first.
    int examined = gl_lumpnum + 1;
    if (P_LumpHasSignature(gl_lumpnum + 1, "gNd2", 4)) {
      examined = gl_lumpnum + 2;
      if (P_LumpHasSignature(gl_lumpnum + 2, "gNd3", 4)) {
        ver = 3;
      } else {
        nodesVersion = GL_NODES_V2;
        lprintf(LO_DEBUG, "P_GetNodesVersion: found version 2 nodes\n");
      }
    }
    if (P_LumpHasSignature(examined, "gNd4", 4))
      ver = 4;
    if (P_LumpHasSignature(examined, "gNd5", 4))
      ver = 5;
    // Versions 3, 4 and 5 are only reported. nodesVersion stays 0, so the map still loads from its
    // ordinary nodes.
    if (nodesVersion == 0 && ver != -1) {
      lprintf(LO_DEBUG, "P_GetNodesVersion: found version %d nodes\n", ver);
      lprintf(LO_DEBUG, "P_GetNodesVersion: version %d nodes not supported\n", ver);
    }
    return;
  }

  lprintf(LO_DEBUG, "P_GetNodesVersion: using normal BSP nodes\n");
  P_CheckForYelnaNodes(lumpnum);
}

// Called for its effect: it either ends in I_Error or returns 0. Uncompressed XNOD nodes pass,
// since P_LoadZNodes can read them.
int P_CheckForYelnaNodes(int lumpnum)
{
  if (P_LumpHasSignature(lumpnum + ML_NODES, "ZNOD", 4))
    I_Error("P_CheckForYelnaNodes: compressed Yelna nodes not supported yet");
  if (P_LumpHasSignature(lumpnum + ML_SSECTORS, "ZGLN", 4))
    I_Error("P_CheckForYelnaNodes: Yelna GL nodes not supported yet");
  return 0;
}

vboolean P_CheckForYelnaUncompressedNodes(int lumpnum)
{
  if (!P_LumpHasSignature(lumpnum + ML_NODES, "XNOD", 4))
    return vfalse;
  lprintf(LO_INFO, "P_CheckForYelnaUncompressedNodes: Yelna uncompressed normal nodes are detected\n");
  return vtrue;
}

vboolean P_CheckForDeePBSPv4Nodes(int lumpnum)
{
  // The signature is eight bytes long, the four zeros included. P_LoadNodes_V4 skips the same
  // eight before its first record.
  if (!P_LumpHasSignature(lumpnum + ML_NODES, "xNd4\0\0\0\0", 8))
    return vfalse;
  lprintf(LO_INFO, "P_CheckForDeePBSPv4Nodes: DeePBSP v4 Extended nodes are detected\n");
  return vtrue;
}

// --- GL vertices

void P_LoadVertexes2(int lump, int gllump)
{
  int len, gllen;
  const byte *data = P_MapLump(lump, &len);
  const byte *gldata = P_MapLump(gllump, &gllen);
  // The map's own vertices come first and the GL vertices follow, so firstglvertex is both the
  // count of the former and the index of the first of the latter. checkGLVertex depends on this
  // layout.
  firstglvertex = len / 4;
  // Four signature bytes precede the 8-byte records: a lump of 84 bytes holds (84 - 4) / 8 = 10
  // vertices. A lump shorter than the signature counts as holding none, where the subtraction
  // would go negative.
  int glcount = gllen >= 4 ? (gllen - 4) / 8 : 0;
  numvertexes = firstglvertex + glcount;
  vertexes = (vertex_t *)calloc_IfSameLevel(vertexes, (size_t)numvertexes, sizeof(vertex_t));
  for (int i = 0; i < firstglvertex; i++) {
    vertexes[i].x = P_LE16s(data + 4 * i) << FRACBITS;
    vertexes[i].y = P_LE16s(data + 4 * i + 2) << FRACBITS;
  }
  for (int i = 0; i < glcount; i++) {
    // GL vertices are stored as 32-bit fixed point already, so they are not shifted like the
    // whole-unit coordinates above.
    vertexes[firstglvertex + i].x = P_LE32s(gldata + 4 + 8 * i);
    vertexes[firstglvertex + i].y = P_LE32s(gldata + 4 + 8 * i + 4);
  }
}

// --- Subsectors

static void P_AllocSubsectors(int count)
{
  // The node loaders compare against this count, so subsectors have to be loaded before nodes.
  numsubsectors = count;
  subsectors = (subsector_t *)calloc_IfSameLevel(subsectors, (size_t)count, sizeof(subsector_t));
}

void P_LoadSubsectors(int lump)
{
  int len;
  const byte *data = P_MapLump(lump, &len);
  if (len / 4 == 0)
    I_Error("P_LoadSubsectors: no subsectors in level");
  P_AllocSubsectors(len / 4);
  // The seg ranges are taken as they come, because the segs are not loaded yet. P_CheckBSP
  // compares them with numsegs at the end.
  for (int i = 0; i < numsubsectors; i++) {
    subsectors[i].numlines = P_LE16u(data + 4 * i);
    subsectors[i].firstline = P_LE16u(data + 4 * i + 2);
  }
}

void P_LoadSubsectors_V4(int lump)
{
  int len;
  const byte *data = P_MapLump(lump, &len);
  if (len / 6 == 0)
    I_Error("P_LoadSubsectors_V4: no subsectors in level");
  P_AllocSubsectors(len / 6);
  for (int i = 0; i < numsubsectors; i++) {
    subsectors[i].numlines = P_LE16u(data + 6 * i);
    // The first seg is 32 bits wide here, while the count keeps its 16. A value with the top bit
    // set turns negative and is refused by P_CheckBSP.
    subsectors[i].firstline = P_LE32s(data + 6 * i + 2);
  }
}

// --- Nodes

static void P_AllocNodes(int count)
{
  numnodes = count;
  // With a count of zero, as on a map of a single subsector, room for one node is still requested,
  // so the allocator is never asked for zero bytes.
  nodes = (node_t *)malloc_IfSameLevel(nodes, sizeof(node_t) * (size_t)(count ? count : 1));
}

// The partition and boxes of a node record, common to every format.
static void P_ReadNodeGeometry(node_t *no, const byte *mn)
{
  // The geometry fills the first 24 bytes: four 16-bit partition values, then two boxes of four
  // values at offsets 8 and 16. The children begin at 24, and each loader reads them in its own
  // width.
  no->x = P_LE16s(mn) << FRACBITS;
  no->y = P_LE16s(mn + 2) << FRACBITS;
  no->dx = P_LE16s(mn + 4) << FRACBITS;
  no->dy = P_LE16s(mn + 6) << FRACBITS;
  for (int j = 0; j < 2; j++)
    for (int k = 0; k < 4; k++)
      no->bbox[j][k] = P_LE16s(mn + 8 + 8 * j + 2 * k) << FRACBITS;
}

void P_LoadNodes(int lump)
{
  int len;
  const byte *data = P_MapLump(lump, &len);
  // Compressed extended nodes are refused here too: read as classic records
  // they would be nothing but garbage.
  if (P_LumpHasSignature(lump, "ZNOD", 4))
    I_Error("P_CheckForYelnaNodes: compressed Yelna nodes not supported yet");
  P_AllocNodes(len / 28);
  if (numnodes == 0) {
    // A map that is one subsector needs no partition, so an empty lump is valid there. With more
    // subsectors nothing would tell them apart.
    if (numsubsectors == 1)
      lprintf(LO_INFO, "P_LoadNodes: trivial map (no nodes, one subsector)\n");
    else
      I_Error("P_LoadNodes: no nodes in level");
  }
  for (int i = 0; i < numnodes; i++) {
    const byte *mn = data + 28 * i;
    node_t *no = &nodes[i];
    P_ReadNodeGeometry(no, mn);
    for (int j = 0; j < 2; j++) {
      int child = P_LE16u(mn + 24 + 2 * j);
      // 0xFFFF (-1) names no subsector that exists: repaired like one.
      if (child == 0xffff || (child & 0x8000)) {
        // The 16-bit subsector flag is stripped here and replaced by NF_SUBSECTOR below: 0x8005
        // becomes subsector 5 with the wide flag. 0xFFFF needs its own case, since stripping it
        // would give 32767, a valid index on a map with that many subsectors. Any bad number falls
        // back to subsector 0.
        int ss = child == 0xffff ? -1 : child & ~0x8000;
        if (ss < 0 || ss >= numsubsectors) {
          lprintf(LO_ERROR, "P_LoadNodes: BSP tree references invalid subsector %d.\n", ss);
          ss = 0;
        }
        no->children[j] = (int)((unsigned)ss | NF_SUBSECTOR);
      } else {
        // A node number is stored unchecked. P_CheckBSP refuses it later if it lies outside the
        // array or closes a circle.
        no->children[j] = child;
      }
    }
  }
}

void P_LoadNodes_V4(int lump)
{
  int len;
  const byte *data = P_MapLump(lump, &len);
  P_AllocNodes(len >= 8 ? (len - 8) / 32 : 0);
  if (numnodes == 0) {
    if (numsubsectors == 1)
      lprintf(LO_INFO, "P_LoadNodes_V4: trivial map (no nodes, one subsector)\n");
    else
      I_Error("P_LoadNodes_V4: no nodes in level");
  }
  for (int i = 0; i < numnodes; i++) {
    const byte *mn = data + 8 + 32 * i;
    P_ReadNodeGeometry(&nodes[i], mn);
    // These children are 32 bits wide and are copied with their flag as stored. Nothing is
    // repaired as in P_LoadNodes: a subsector outside the array ends in the map error of
    // P_CheckBSP.
    for (int j = 0; j < 2; j++)
      nodes[i].children[j] = P_LE32s(mn + 24 + 4 * j);
  }
}

// --- Segs

// What the seg loaders of every format share: the linedef and side checks,
// the side, the front sector.
static line_t *P_SegLine(const char *function, int i, int linedef, int *side)
{
  if (linedef < 0 || linedef >= numlines)
    I_Error("%s: seg %d references a non-existent linedef %d", function, i, linedef);
  // The correction is written back through the pointer, so the caller goes on to pick the sidedef,
  // back sector and offset with the same repaired side.
  if (*side != 0 && *side != 1) {
    lprintf(LO_WARN, "%s: seg %d contains wrong side index %d. Replaced with 1.\n", function, i, *side);
    *side = 1;
  }
  line_t *ldef = &lines[linedef];
  // "None" passes only with more sidedefs than the 16-bit numbers reach.
  if (ldef->sidenum[*side] >= numsides)
    I_Error("%s: linedef %d for seg %d references a non-existent sidedef %d", function, linedef, i,
            ldef->sidenum[*side]);
  return ldef;
}

static void P_SegSides(const char *function, seg_t *li, int i, line_t *ldef, int side)
{
  if (ldef->sidenum[side] == NO_INDEX) {
    li->sidedef = NULL;
    li->frontsector = NULL;
    lprintf(LO_WARN, "%s: front of seg %i has no sidedef\n", function, i);
  } else {
    li->sidedef = &sides[ldef->sidenum[side]];
    li->frontsector = sides[ldef->sidenum[side]].sector;
  }
}

// The distance along the linedef from the start of the seg's side to v1.
static fixed_t P_SegOffset(const seg_t *li, const line_t *ldef, int side)
{
  // Side 1 runs along the linedef the other way, from v2 to v1, so its start is v2. The seg's own
  // v1 must be set before this is called.
  return GetOffset(li->v1, side ? ldef->v2 : ldef->v1);
}

static void P_AllocSegs(int count)
{
  numsegs = count;
  segs = (seg_t *)calloc_IfSameLevel(segs, (size_t)count, sizeof(seg_t));
}

// Classic and version 4 segs: a bad vertex number takes the linedef's end points.
static void P_SegVertices(const char *function, seg_t *li, int i, int64_t v1, int64_t v2,
                          const line_t *ldef)
{
  // Both numbers must be good. If one is bad, the good one is dropped too and the seg is stretched
  // over the whole linedef.
  if (v1 >= 0 && v1 < numvertexes && v2 >= 0 && v2 < numvertexes) {
    li->v1 = &vertexes[v1];
    li->v2 = &vertexes[v2];
    return;
  }
  if (demorecording)
    I_Error("%s: compatibility loss - seg %d references a non-existent vertex %d\n"
            "Demo recording on levels with invalid nodes is not allowed",
            function, i, (int)(v1 >= 0 && v1 < numvertexes ? v2 : v1));
  if (v1 < 0 || v1 >= numvertexes)
    lprintf(LO_WARN, "%s: compatibility loss - seg %d references a non-existent vertex %d\n",
            function, i, (int)v1);
  if (v2 < 0 || v2 >= numvertexes)
    lprintf(LO_WARN, "%s: compatibility loss - seg %d references a non-existent vertex %d\n",
            function, i, (int)v2);
  // The sidedef tells the direction: a front seg runs from v1 to v2, any other the opposite way.
  // P_SegSides must therefore have filled in li->sidedef before this point.
  if (li->sidedef == &sides[ldef->sidenum[0]]) {
    li->v1 = ldef->v1;
    li->v2 = ldef->v2;
  } else {
    li->v1 = ldef->v2;
    li->v2 = ldef->v1;
  }
}

static void P_LoadSegsCommon(int lump, int recsize, const char *function)
{
  int len;
  const byte *data = P_MapLump(lump, &len);
  if (len / recsize == 0)
    I_Error("%s: no segs in level", function);
  P_AllocSegs(len / recsize);

  for (int i = 0; i < numsegs; i++) {
    const byte *ml = data + recsize * i;
    seg_t *li = &segs[i];
    int64_t v1, v2;
    int angle, linedef, side;
    // The record size selects the format: 12 bytes with 16-bit vertex numbers, or 16 bytes with
    // 32-bit ones. The last two bytes of either record are left unread, and the offset is computed
    // from the vertices instead.
    if (recsize == 12) {
      v1 = P_LE16u(ml);
      v2 = P_LE16u(ml + 2);
      angle = P_LE16u(ml + 4);
      linedef = P_LE16u(ml + 6);
      side = P_LE16s(ml + 8);
    } else {
      v1 = P_LE32s(ml);
      v2 = P_LE32s(ml + 4);
      angle = P_LE16u(ml + 8);
      linedef = P_LE16u(ml + 10);
      side = P_LE16s(ml + 12);
    }
    li->miniseg = vfalse;
    // The stored angle is the upper half of a 32-bit binary angle: 0x4000 becomes 0x40000000, a
    // quarter turn.
    li->angle = (angle_t)angle << 16;

    line_t *ldef = P_SegLine(function, i, linedef, &side);
    li->linedef = ldef;
    P_SegSides(function, li, i, ldef, side);

    li->backsector = NULL;
    if (ldef->flags & ML_TWOSIDED) {
      // The exclusive or turns side 0 into 1 and 1 into 0. When a two-sided line has no second
      // sidedef, classic segs get the sector from GetSectorAtNullAddress, while version 4 segs
      // keep NULL.
      int other = ldef->sidenum[side ^ 1];
      if (other != NO_INDEX)
        li->backsector = sides[other].sector;
      else if (recsize == 12)
        li->backsector = GetSectorAtNullAddress();
    }

    P_SegVertices(function, li, i, v1, v2, ldef);
    li->offset = P_SegOffset(li, ldef, side);
  }
}

void P_LoadSegs(int lump) { P_LoadSegsCommon(lump, 12, "P_LoadSegs"); }
void P_LoadSegs_V4(int lump) { P_LoadSegsCommon(lump, 16, "P_LoadSegs_V4"); }

// A GL seg's vertex number: bit 15 marks a GL vertex.
static int checkGLVertex(int num)
{
  // With 10 map vertices, 0x8003 becomes 3 + 10 = 13, while 3 stays 3. The result cannot be
  // negative, so the caller tests only the upper bound.
  if (num & 0x8000)
    num = (num & 0x7fff) + firstglvertex;
  return num;
}

void P_LoadGLSegs(int lump)
{
  int len;
  const byte *data = P_MapLump(lump, &len);
  P_AllocSegs(len / 10);
  if (numsegs == 0)
    I_Error("P_LoadGLSegs: no glsegs in level");
  // Minisegs leave the loop early with only their vertices and flag set. Clearing the array gives
  // them a null linedef, sidedef and sectors whatever the memory held before.
  memset(segs, 0, sizeof(seg_t) * (size_t)numsegs);

  for (int i = 0; i < numsegs; i++) {
    const byte *ml = data + 10 * i;
    seg_t *li = &segs[i];
    int v1 = checkGLVertex(P_LE16u(ml));
    int v2 = checkGLVertex(P_LE16u(ml + 2));
    int linedef = P_LE16u(ml + 4);
    int side = P_LE16u(ml + 6);
    if (v1 >= numvertexes || v2 >= numvertexes)
      P_MapError("P_LoadGLSegs", "GL_SEGS", "seg %d references a non-existent vertex %d", i,
                 v1 >= numvertexes ? v1 : v2);
    li->v1 = &vertexes[v1];
    li->v2 = &vertexes[v2];

    // 0xffff marks a seg that lies along no linedef and only closes the outline of a subsector. It
    // must be caught before the range check, which would otherwise refuse it on ordinary maps.
    if (linedef == 0xffff) {
      li->miniseg = vtrue;
      continue;
    }
    if (linedef >= numlines)
      P_MapError("P_LoadGLSegs", "GL_SEGS", "seg %d references a non-existent linedef %d", i,
                 linedef);
    if (side != 0 && side != 1)
      P_MapError("P_LoadGLSegs", "GL_SEGS", "seg %d contains wrong side index %d", i, side);
    line_t *ldef = &lines[linedef];
    // Stricter than P_SegLine: a missing sidedef is fatal too, so every seg that gets past this
    // point has a sidedef to take its front sector from.
    if (ldef->sidenum[side] == NO_INDEX || ldef->sidenum[side] >= numsides)
      P_MapError("P_LoadGLSegs", "GL_SEGS", "linedef %d for seg %d references a non-existent sidedef %d",
                 linedef, i, ldef->sidenum[side]);
    li->linedef = ldef;
    li->miniseg = vfalse;
    li->angle = R_PointToAngle2(li->v1->x, li->v1->y, li->v2->x, li->v2->y);
    li->sidedef = &sides[ldef->sidenum[side]];
    li->frontsector = li->sidedef->sector;
    li->backsector = NULL;
    if ((ldef->flags & ML_TWOSIDED) && ldef->sidenum[side ^ 1] != NO_INDEX)
      li->backsector = sides[ldef->sidenum[side ^ 1]].sector;
    li->offset = P_SegOffset(li, ldef, side);
  }
}

// --- The extended stream

typedef struct {
  // The next unread byte and the number of bytes after it. ZTake moves both together, so their sum
  // stays at the end of the lump.
  const byte *p;
  int64_t left;
} znodes_reader_t;

// Takes n records of size bytes from the stream; false when they are not there.
static const byte *ZTake(znodes_reader_t *r, uint64_t n, uint64_t size)
{
  // Dividing what is left avoids multiplying a count from the file, which could overflow. With 100
  // bytes left and records of 32, three pass and four end in I_Error. Callers can therefore use
  // the returned pointer without a test.
  if (size && n > (uint64_t)r->left / size)
    I_Error("P_LoadZNodes: incorrect nodes");
  const byte *at = r->p;
  r->p += n * size;
  r->left -= (int64_t)(n * size);
  return at;
}

static uint32_t ZCount(znodes_reader_t *r) { return P_LE32u(ZTake(r, 1, 4)); }

static void P_LoadZSegs(const byte *data)
{
  // Records are 11 bytes: two 32-bit vertex numbers, a 16-bit linedef and a side byte. They carry
  // no angle or offset, so both are computed once the vertices are set. P_LoadZNodes has already
  // made sure that numsegs records are there.
  for (int i = 0; i < numsegs; i++) {
    const byte *ml = data + 11 * i;
    seg_t *li = &segs[i];
    uint32_t v1 = P_LE32u(ml);
    uint32_t v2 = P_LE32u(ml + 4);
    int linedef = P_LE16u(ml + 8);
    int side = ml[10];

    line_t *ldef = P_SegLine("P_LoadZSegs", i, linedef, &side);
    li->linedef = ldef;
    li->miniseg = vfalse;
    P_SegSides("P_LoadZSegs", li, i, ldef, side);
    li->backsector = NULL;
    if ((ldef->flags & ML_TWOSIDED) && ldef->sidenum[side ^ 1] != NO_INDEX)
      li->backsector = sides[ldef->sidenum[side ^ 1]].sector;

    // The comparison is unsigned, so a number of 2^31 or more cannot pass as negative. Unlike
    // P_SegVertices, this format has no fallback to the linedef's end points.
    if (v1 >= (uint32_t)numvertexes || v2 >= (uint32_t)numvertexes)
      P_MapError("P_LoadZSegs", "NODES", "seg %d references a non-existent vertex %u", i,
                 v1 >= (uint32_t)numvertexes ? v1 : v2);
    li->v1 = &vertexes[v1];
    li->v2 = &vertexes[v2];
    li->offset = P_SegOffset(li, ldef, side);
    li->angle = R_PointToAngle2(li->v1->x, li->v1->y, li->v2->x, li->v2->y);
  }
}

void P_LoadZNodes(int lump, int glnodes)
{
  (void)glnodes;
  int len;
  znodes_reader_t r;
  r.p = P_MapLump(lump, &len);
  r.left = len;

  ZTake(&r, 1, 4);  // the signature
  uint32_t orgVerts = ZCount(&r);
  uint32_t newVerts = ZCount(&r);
  const byte *newvertdata = ZTake(&r, newVerts, 8);
  // The stream builds on the VERTEXES records; it cannot assume more of them.
  if (orgVerts > (uint32_t)numvertexes || (uint64_t)orgVerts + newVerts > INT32_MAX / sizeof(vertex_t))
    I_Error("P_LoadZNodes: incorrect nodes");

  int total = (int)(orgVerts + newVerts);
  // On a reload the array still holds the new vertices of the first load.
  if (samelevel && vertexes && Z_BlockSize(vertexes) >= sizeof(vertex_t) * (size_t)total) {
    // Only the count is restored. The coordinates and the pointers held by the lines already refer
    // to this array.
    numvertexes = total;
  } else {
    if (total == numvertexes) {
      // Written in place from orgVerts on.
    } else {
      vertex_t *newvertarray = (vertex_t *)Z_Calloc((size_t)(total ? total : 1), sizeof(vertex_t),
                                                    PU_STATIC, NULL);
      memcpy(newvertarray, vertexes, sizeof(vertex_t) * orgVerts);
      // The lines point into the old array, so each pointer is turned into an index and applied to
      // the new one: a line on vertex 7 moves to newvertarray + 7. This has to happen before the
      // old array is freed, and the lines must be loaded by now.
      for (int i = 0; i < numlines; i++) {
        // A line on a vertex the stream drops would point past the new array.
        if (lines[i].v1 - vertexes >= total || lines[i].v2 - vertexes >= total)
          I_Error("P_LoadZNodes: incorrect nodes");
        lines[i].v1 = newvertarray + (lines[i].v1 - vertexes);
        lines[i].v2 = newvertarray + (lines[i].v2 - vertexes);
      }
      Z_Free(vertexes);
      vertexes = newvertarray;
      numvertexes = total;
    }
    for (uint32_t i = 0; i < newVerts; i++) {
      // New vertices are in fixed point already and are appended after the orgVerts taken from the
      // map.
      vertexes[orgVerts + i].x = P_LE32s(newvertdata + 8 * i);
      vertexes[orgVerts + i].y = P_LE32s(newvertdata + 8 * i + 4);
    }
  }

  uint32_t numSubs = ZCount(&r);
  if (numSubs == 0)
    I_Error("P_LoadZNodes: no subsectors in level");
  const byte *subdata = ZTake(&r, numSubs, 4);
  P_AllocSubsectors((int)numSubs);
  // The stream gives only a seg count for each subsector, so the first seg is the running sum:
  // counts 4, 3 and 5 give first segs 0, 4 and 7 and a total of 12, which the seg count read next
  // must equal. The sum is 64-bit so that it cannot wrap before the limit is tested.
  int64_t currSeg = 0;
  for (uint32_t i = 0; i < numSubs; i++) {
    uint32_t n = P_LE32u(subdata + 4 * i);
    subsectors[i].firstline = (int)currSeg;
    subsectors[i].numlines = (int)n;
    currSeg += n;
    if (currSeg > INT32_MAX || n > INT32_MAX)
      I_Error("P_LoadZNodes: Incorrect number of segs in nodes.");
  }

  uint32_t numSegs = ZCount(&r);
  if ((int64_t)numSegs != currSeg)
    I_Error("P_LoadZNodes: Incorrect number of segs in nodes.");
  const byte *segdata = ZTake(&r, numSegs, 11);
  P_AllocSegs((int)numSegs);
  P_LoadZSegs(segdata);

  uint32_t numNodes = ZCount(&r);
  // These 32-byte records match those of P_LoadNodes_V4, but follow directly on their count
  // instead of an 8-byte signature.
  const byte *nodedata = ZTake(&r, numNodes, 32);
  P_AllocNodes((int)numNodes);
  for (uint32_t i = 0; i < numNodes; i++) {
    const byte *mn = nodedata + 32 * i;
    P_ReadNodeGeometry(&nodes[i], mn);
    for (int j = 0; j < 2; j++)
      nodes[i].children[j] = P_LE32s(mn + 24 + 4 * j);
  }
}

// --- Checks of the whole tree, and the loading entry

static void P_CheckBSP(const char *sslump, const char *nodelump)
{
  // Runs once subsectors, segs and nodes are all loaded, since it compares each with the counts of
  // the others. The sum is 64-bit: first seg 10 with 4 lines needs at least 14 segs.
  for (int i = 0; i < numsubsectors; i++) {
    int64_t first = subsectors[i].firstline, n = subsectors[i].numlines;
    if (first < 0 || n < 0 || first + n > numsegs)
      P_MapError("P_LoadSubsectors", sslump,
                 "subsector %d references segs %lld to %lld of %d", i, (long long)first,
                 (long long)(first + n - 1), numsegs);
  }
  for (int i = 0; i < numnodes; i++) {
    for (int j = 0; j < 2; j++) {
      // As unsigned, a negative child without the subsector flag becomes a huge number and fails
      // the node test. The walk below indexes mark with children directly, so this loop has to
      // finish first.
      unsigned child = (unsigned)nodes[i].children[j];
      if (child & NF_SUBSECTOR) {
        if ((child & ~NF_SUBSECTOR) >= (unsigned)numsubsectors)
          P_MapError("P_LoadNodes", nodelump, "node %d references a non-existent subsector %u", i,
                     child & ~NF_SUBSECTOR);
      } else if (child >= (unsigned)numnodes) {
        P_MapError("P_LoadNodes", nodelump, "node %d references a non-existent node %u", i, child);
      }
    }
  }
  if (numnodes == 0)
    return;
  // Depth-first from the root: a node met again on its own path is a circle.
  std::vector<unsigned char> mark((size_t)numnodes, 0);  // 1 on the path, 2 done
  // Each entry is a node and the next child to visit: 0, 1, or 2 when both are done. The explicit
  // stack lets a very deep tree pass without deep recursion.
  std::vector<std::pair<int, int>> stack;
  // The root is the last node of the array.
  stack.push_back({numnodes - 1, 0});
  mark[(size_t)(numnodes - 1)] = 1;
  while (!stack.empty()) {
    std::pair<int, int> &top = stack.back();
    if (top.second == 2) {
      mark[(size_t)top.first] = 2;
      stack.pop_back();
      continue;
    }
    // The child is fetched and the counter advanced before anything is pushed, because push_back
    // may move the stack's storage and leave top dangling.
    unsigned child = (unsigned)nodes[top.first].children[top.second++];
    if (child & NF_SUBSECTOR)
      continue;
    if (mark[child] == 1)
      P_MapError("P_LoadNodes", nodelump, "node %d leads back to node %u", top.first, child);
    // A node marked 2 was fully walked by another path. Meeting it again is no circle, and
    // skipping it means that each node is expanded at most once.
    if (mark[child] == 0) {
      mark[child] = 1;
      stack.push_back({(int)child, 0});
    }
  }
}

// P_GetNodesVersion must have run, and the vertices, sides and lines must be loaded, because the
// seg loaders index them. In each branch subsectors come before nodes, and P_CheckBSP comes last.
void P_LoadBSP(int lumpnum, int gl_lumpnum)
{
  if (nodesVersion == GL_NODES_V2) {
    P_LoadSubsectors(gl_lumpnum + 3);
    P_LoadNodes(gl_lumpnum + 4);
    P_LoadGLSegs(gl_lumpnum + 2);
    P_CheckBSP("GL_SSECT", "GL_NODES");
  } else if (P_CheckForYelnaUncompressedNodes(lumpnum)) {
    P_LoadZNodes(lumpnum + ML_NODES, 0);
    // Subsectors, segs and nodes all came from one lump, so errors in any of them name NODES.
    P_CheckBSP("NODES", "NODES");
  } else {
    // Tested again because P_GetNodesVersion returns before its own check when GL lumps are
    // present but of an unsupported version. P_LoadNodes repeats the ZNOD test for the same case.
    if (P_LumpHasSignature(lumpnum + ML_SSECTORS, "ZGLN", 4))
      I_Error("P_CheckForYelnaNodes: Yelna GL nodes not supported yet");
    if (P_CheckForDeePBSPv4Nodes(lumpnum)) {
      P_LoadSubsectors_V4(lumpnum + ML_SSECTORS);
      P_LoadNodes_V4(lumpnum + ML_NODES);
      P_LoadSegs_V4(lumpnum + ML_SEGS);
    } else {
      P_LoadSubsectors(lumpnum + ML_SSECTORS);
      P_LoadNodes(lumpnum + ML_NODES);
      P_LoadSegs(lumpnum + ML_SEGS);
    }
    P_CheckBSP("SSECTORS", "NODES");
  }
}
