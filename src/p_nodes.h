// Node formats: the binary space partition of a map read from the classic
// lumps, the 32-bit version 4 lumps, the extended stream in NODES, or the GL
// nodes version 2 after a GL marker.
#ifndef P_NODES_H
#define P_NODES_H

#include "vtypes.h"

// "gNd2" read as a little-endian number.
#define GL_NODES_V2 0x32644E67

// Chooses between the GL nodes and the map's own lumps; sets nodesVersion.
void P_GetNodesVersion(int lumpnum, int gl_lumpnum);
// Refuses the compressed extended and the extended GL forms.
int P_CheckForYelnaNodes(int lumpnum);
vboolean P_CheckForYelnaUncompressedNodes(int lumpnum);
vboolean P_CheckForDeePBSPv4Nodes(int lumpnum);

// The GL vertices after the VERTEXES records.
void P_LoadVertexes2(int lump, int gllump);
// Loads subsectors, nodes and segs in the format chosen; then checks that
// every subsector's segs exist and that the tree's children exist and lead
// down to subsectors.
void P_LoadBSP(int lumpnum, int gl_lumpnum);

void P_LoadSubsectors(int lump);
void P_LoadSubsectors_V4(int lump);
void P_LoadNodes(int lump);
void P_LoadNodes_V4(int lump);
void P_LoadSegs(int lump);
void P_LoadSegs_V4(int lump);
void P_LoadGLSegs(int lump);
void P_LoadZNodes(int lump, int glnodes);

#endif
