// High-resolution replacement pictures: where the external ones are
// looked for, and the ".cache" files that keep a decoded and rescaled
// external image as raw RGBA texels beside it.
#ifndef GL_HIRES_H
#define GL_HIRES_H

#include <cstddef>
#include <cstdint>

#include "vtypes.h"

struct gl_texture_s;

// Bit 1 a wall texture, 2 a flat, 4 a patch has been replaced since the
// last texture flush.
extern unsigned int gl_has_hires;
// Binds the replacement of a picture for colour range `cm`, loading it on
// first use (internal lump, else external DDS, cache file or image); true
// when one is bound and the texture cache builds nothing. A picture
// without one is not searched again until the next flush.
vboolean glq_LoadHiresTex(struct gl_texture_s *t, int cm);

// From the OpenGL start-up: the colour table, no picture replaced yet, and
// the menu pictures' replacements loaded.
void glq_InitHiRes(void);
// With external replacements: the menu and intermission pictures of the
// GUI list flagged to outlive levels, registered and bound, under the
// progress bar. Also at the end of a level's precache.
void glq_PrecacheGUIPatches(void);

// Paths are at most 260 characters; a longer one is never looked for.
#define HIRES_PATH_MAX 261

// The external replacement of a wall texture, flat or patch: the first
// image file of the search folders in *img_path (empty when none) and the
// first DDS file in *dds_path (empty when none or when the driver takes no
// compressed textures). True when either was found. Names holding "/", "\"
// or ".." have none, nor (unless "gl_hires_override_pwads") pictures of
// add-on files.
vboolean glq_HiRes_GetExternalName(struct gl_texture_s *t, char img_path[HIRES_PATH_MAX],
                                   char dds_path[HIRES_PATH_MAX]);
// Forgets the folder and the folders found, which are otherwise kept for the
// run: for a change of "gl_texture_hires_dir" under test.
void glq_HiRes_ResetSearch(void);

// The modification time of a file as the cache stores it (32 bits); false
// when the file cannot be examined.
vboolean glq_HiRes_FileTime(const char *path, int32_t *mtime);

// The texels of a cache file (a zone block of 4 x width x height bytes,
// top row first), or null when the file is missing, stale (another image
// time), of sizes outside 1 .. the largest texture, or not exactly as long as
// its sizes say. A stale or bad file is left where it is.
byte *glq_HiRes_ReadCache(const char *cache_path, int32_t image_mtime, int *width, int *height);
// The same over the bytes of a whole cache file.
byte *glq_HiRes_ParseCache(const byte *data, size_t size, int32_t image_mtime, int *width, int *height);
// Writes a cache file unless one is there already: to a temporary file
// beside it, renamed into place, so that a failed write leaves no file.
// Warns and returns false when it cannot be written.
vboolean glq_HiRes_WriteCache(const char *cache_path, int width, int height, int32_t image_mtime,
                              const byte *pixels);

// The nearest palette index of every colour, r the most significant: 5
// bits a channel, index (r / 8) x 1024 + (g / 8) x 32 + b / 8, or with
// "gl_hires_24bit_colormap" 8 bits, index r x 65536 + g x 256 + b. Null
// until built; it lives for the run.
#define RGB2PAL_5BIT_SIZE 32768
#define RGB2PAL_24BIT_SIZE 16777216
extern byte *RGB2PAL;
// The table for a palette (768 bytes) at 5 or 8 bits a channel: the entry of
// the least sum of squared channel differences, the lowest on ties, a 5-bit
// value v standing for v x 8 + v / 4. `progress` (may be null) hears each
// red value done.
void glq_HiRes_ComputeRGB2PAL(const byte *palette, int bits, byte *table, void (*progress)(int done, int total));
// Builds the table once, when sector colormaps and either kind of
// replacement are on: the 24-bit one from the lump "RGB2PAL", else a found
// "RGB2PAL.dat", else computed and written beside the executable (when that
// file cannot be made, sector colormaps are switched off).
void glq_HiRes_BuildTables(void);
// Recolours RGBA texels through the player's fixed colormap, else the
// viewer's sector colormap; alpha is kept. Nothing without the table.
void glq_HiRes_ProcessColormap(byte *buffer, int bufSize);

#endif
