// Pixel-art upscaling of the game's own pictures before they are uploaded:
// Scale2x, Scale3x and Scale4x (Scale2x twice), wrapping for tiles, clamped
// for patches and sprites.
#ifndef GL_HQRESIZE_H
#define GL_HQRESIZE_H

#include <cstdint>

#include "vtypes.h"

struct gl_texture_s;

// Pictures wider or higher than this are uploaded as they are.
extern int gl_texture_hqresize_maxinputsize;

// Texels are RGBA words compared whole; `out` holds N x width by N x height.
// A seamless axis wraps at the picture's edges, any other repeats its edge.
typedef void (*hq_scaler_f)(const uint32_t *in, uint32_t *out, int width, int height, vboolean seamless_width,
                            vboolean seamless_height);
void scale2x(const uint32_t *in, uint32_t *out, int width, int height, vboolean seamless_width,
             vboolean seamless_height);
void scale3x(const uint32_t *in, uint32_t *out, int width, int height, vboolean seamless_width,
             vboolean seamless_height);
void scale4x(const uint32_t *in, uint32_t *out, int width, int height, vboolean seamless_width,
             vboolean seamless_height);

// Runs a scaler into a new zone block of N x width by N x height texels and
// frees `input`.
byte *HQScaleHelper(hq_scaler_f scaler, int N, byte *input, int width, int height, int *out_width,
                    int *out_height, vboolean seamless_width, vboolean seamless_height);

// The buffer to upload for a texture the cache has just drawn: the given one,
// or an enlarged one by the texture kind's setting (the given one is then
// freed and the texture's GL size and scale factors follow the new picture).
// Either out-parameter may be null.
byte *glq_HQResize(struct gl_texture_s *t, byte *buffer, int width, int height, int *out_width, int *out_height);

#endif
