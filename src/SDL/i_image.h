// Decoding of replacement pictures with SDL_image into RGBA texels, rows
// top to bottom, 4 bytes a texel in the order the OpenGL renderer uploads.
#ifndef I_IMAGE_H
#define I_IMAGE_H

#include "vtypes.h"

// A picture in memory, in any format SDL_image knows; when that fails, read
// again as TGA (which carries no signature to be told by). A zone block of
// w x h x 4 bytes, or null with *error set to SDL's message.
byte *I_DecodeImage(const void *data, int size, int *width, int *height, const char **error);
// The same as packed R, G, B bytes (w x h x 3, no row padding: a surface
// pitch of odd widths is dropped here, so uploads need no row length).
// With `bmp_only` the data is read by SDL's own BMP reader.
byte *I_DecodeImageRGB(const void *data, int size, vboolean bmp_only, int *width, int *height,
                       const char **error);
// A picture file, by its contents.
byte *I_LoadImageFile(const char *path, int *width, int *height, const char **error);

#endif
