// Binary angles and the trigonometric tables of fine angles, read at renderer
// start-up from the engine's own resource file.
#ifndef TABLES_H
#define TABLES_H

#include <cstdint>

#include "m_fixed.h"

typedef uint32_t angle_t;  // a full turn is 2^32

#define FINEANGLES 8192
#define FINEMASK (FINEANGLES - 1)
#define ANGLETOFINESHIFT 19  // an angle shifted right by this is a fine angle

#define ANG45 0x20000000u
#define ANG90 0x40000000u
#define ANG180 0x80000000u
#define ANG270 0xc0000000u
#define ANGLE_MAX 0xffffffffu
#define ANG1 (ANG45 / 45)

#define SLOPERANGE 2048
#define SLOPEBITS 11
#define DBITS (FRACBITS - SLOPEBITS)

// The sine over a turn and a quarter, so that the cosine shares it.
extern fixed_t finesine[5 * FINEANGLES / 4];
// The tangent of the fine angles of half a turn, -90 to +90 degrees.
extern fixed_t finetangent[FINEANGLES / 2];
// The angle of the slopes 0 to 1 in SLOPERANGE steps, indexed by SlopeDiv.
extern angle_t tantoangle[SLOPERANGE + 1];

// Each module carries its own constant pointer; all point at the same place.
static const fixed_t *const finecosine = &finesine[FINEANGLES / 4];

// An index into tantoangle for the slope num / den, at most SLOPERANGE.
int SlopeDiv(uint32_t num, uint32_t den);

// Reads SINETABL, TANGTABL and TANTOANG from the engine-extras namespace of
// the lump directory; a missing or wrongly sized lump is fatal.
void R_LoadTrigTables(void);

#endif
