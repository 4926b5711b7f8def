// Node builder: the binary space partition of a level, its segs, convex
// subsectors and nodes, computed in exact arithmetic.
//
// Every partition runs along a linedef, so node lines are whole map units and
// the engine's point-on-side test classifies whole-unit points exactly as the
// builder did. Split points and subsector corners are exact rationals while
// building; each subsector's outline is closed with minisegs along the
// partitions it lies against.
#ifndef NODEBUILDER_H
#define NODEBUILDER_H

#include <string>

#include "mapbuilder.h"

// Reads level->vertices[0..numorigvertices), linedefs and sidedefs; appends
// the new vertices and fills segs, subsectors and nodes. False with a message
// when the lines do not make a map (a convex area would hold two sectors).
bool NB_BuildNodes(mb_level_t *level, std::string *err);

#endif
