// Palettes and colour translations: the 32-bit colour table with its 64
// brightness weights per colour, the nearest-colour search, the text colour
// ranges and the player colour tables.
#ifndef V_PALETTE_H
#define V_PALETTE_H

#include <cstdint>

#include "v_video.h"
#include "vtypes.h"

extern int usegamma;  // the setting "usegamma", 0..4: the row of "GAMMATBL" in use

// Palettes32[(p * 256 + c) * 64 + w] is colour c of palette p at weight w/63.
extern uint32_t *Palettes32;
// The current palette's 16384 words; V_Palette32[c * 64 + 63] is colour c at
// full brightness.
extern uint32_t *V_Palette32;
// Counts the selections and rebuilds of the 32-bit table: a picture drawn
// under another count was drawn in other colours.
extern unsigned v_palette_serial;
extern int currentPaletteIndex;
extern int usegammaOnLastPaletteGeneration;

#define VID_NUMCOLORWEIGHTS 64
#define VID_COLORWEIGHTMASK (VID_NUMCOLORWEIGHTS - 1)
// The palette word of a colour at full brightness.
#define VID_PAL32(c) (V_Palette32[(c) * VID_NUMCOLORWEIGHTS + VID_COLORWEIGHTMASK])

// The private copy of "PLAYPAL", made on first use.
const byte *V_GetPlaypal(void);
int V_GetPlaypalCount(void);  // palettes in it (its length / 768)
void V_FreePlaypal(void);

// Locks "GAMMATBL" and returns the row of the current gamma level; unlock
// the lump given back when done. Fatal when the row is missing.
const byte *V_LockGammaTable(int *lump_out);

void V_SetPalette(int pal);
void V_UpdateTrueColorPalette(video_mode_t mode);
void V_DestroyTrueColorPalette(video_mode_t mode);
void V_DestroyUnusedTrueColorPalettes(void);

// The index of the palette colour nearest to (r, g, b); ties keep the lowest.
int V_BestColor(const unsigned char *palette, int r, int g, int b);

// Colour ranges, by colour number.
typedef enum {
  CR_BRICK,
  CR_TAN,
  CR_GRAY,
  CR_GREEN,
  CR_BROWN,
  CR_GOLD,
  CR_RED,  // the untranslated range
  CR_BLUE,
  CR_ORANGE,
  CR_YELLOW,
  CR_BLUE2,
  CR_LIMIT
} crange_idx_e;

typedef struct {
  const char *name;
  const byte **map;
} crdef_t;

extern crdef_t crdefs[];
extern const byte *colrngs[CR_LIMIT];

// Loads the colour-range lumps; a missing or short one is fatal.
void V_InitColorTranslation(void);

// The player colour tables: a patch colour number of 12 + k selects table k.
#define PLAYER_TRANSLATION_BASE 12
extern byte *translationtables;  // 3 tables of 256
extern byte playernumtotrans[4];  // 0 untranslated, else table number + 1
void R_InitTranslationTables(void);

// Lookup tables for the automap's smoothing, built once.
extern byte RGB32k[32][32][32];
extern uint32_t Col2RGB8[65][256];
void V_InitFlexTranTable(void);

#endif
