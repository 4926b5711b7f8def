// Pixel-art upscaling of the game's own pictures before they are uploaded.
// The rules compare whole texels and never blend, so that edges stay sharp
// and a picture of one colour stays one colour.

#include "gl_hqresize.h"

#include <algorithm>

#include "gl_texture.h"
#include "m_configvars.h"
#include "z_zone.h"

int gl_texture_hqresize_maxinputsize = 512;

namespace {

// A neighbour's coordinate: wrapped to the opposite edge on a seamless axis,
// else held at the edge.
inline int Edge(int v, int size, vboolean seamless)
{
  if (v < 0)
    return seamless ? size - 1 : 0;
  if (v >= size)
    return seamless ? 0 : size - 1;
  return v;
}

// The 3 x 3 neighbourhood of a texel.
struct Around {
  uint32_t ul, u, ur, l, e, r, dl, d, dr;
};

inline Around Fetch(const uint32_t *in, int width, int height, int x, int y, vboolean sw, vboolean sh)
{
  const uint32_t *up = in + (size_t)Edge(y - 1, height, sh) * width;
  const uint32_t *mid = in + (size_t)y * width;
  const uint32_t *down = in + (size_t)Edge(y + 1, height, sh) * width;
  const int xl = Edge(x - 1, width, sw), xr = Edge(x + 1, width, sw);
  return {up[xl], up[x], up[xr], mid[xl], mid[x], mid[xr], down[xl], down[x], down[xr]};
}

}  // namespace

void scale2x(const uint32_t *in, uint32_t *out, int width, int height, vboolean sw, vboolean sh)
{
  const size_t pitch = (size_t)width * 2;
  for (int y = 0; y < height; y++) {
    uint32_t *o0 = out + (size_t)y * 2 * pitch;
    uint32_t *o1 = o0 + pitch;
    for (int x = 0; x < width; x++) {
      const Around n = Fetch(in, width, height, x, y, sw, sh);
      uint32_t *a = o0 + x * 2, *b = o1 + x * 2;
      if (n.l == n.r || n.u == n.d) {
        a[0] = a[1] = b[0] = b[1] = n.e;
        continue;
      }
      a[0] = n.l == n.u ? n.u : n.e;
      a[1] = n.u == n.r ? n.u : n.e;
      b[0] = n.l == n.d ? n.d : n.e;
      b[1] = n.d == n.r ? n.d : n.e;
    }
  }
}

void scale3x(const uint32_t *in, uint32_t *out, int width, int height, vboolean sw, vboolean sh)
{
  const size_t pitch = (size_t)width * 3;
  for (int y = 0; y < height; y++) {
    uint32_t *o0 = out + (size_t)y * 3 * pitch;
    uint32_t *o1 = o0 + pitch;
    uint32_t *o2 = o1 + pitch;
    for (int x = 0; x < width; x++) {
      const Around n = Fetch(in, width, height, x, y, sw, sh);
      uint32_t *a = o0 + x * 3, *b = o1 + x * 3, *c = o2 + x * 3;
      if (n.l == n.r || n.u == n.d) {
        a[0] = a[1] = a[2] = b[0] = b[1] = b[2] = c[0] = c[1] = c[2] = n.e;
        continue;
      }
      const bool lu = n.l == n.u, ur = n.u == n.r, ld = n.l == n.d, dr = n.d == n.r;
      a[0] = lu ? n.u : n.e;
      a[1] = (lu && n.e != n.ur) || (ur && n.e != n.ul) ? n.u : n.e;
      a[2] = ur ? n.u : n.e;
      b[0] = (lu && n.e != n.dl) || (ld && n.e != n.ul) ? n.l : n.e;
      b[1] = n.e;
      b[2] = (ur && n.e != n.dr) || (dr && n.e != n.ur) ? n.r : n.e;
      c[0] = ld ? n.d : n.e;
      c[1] = (ld && n.e != n.dr) || (dr && n.e != n.dl) ? n.d : n.e;
      c[2] = dr ? n.d : n.e;
    }
  }
}

void scale4x(const uint32_t *in, uint32_t *out, int width, int height, vboolean sw, vboolean sh)
{
  uint32_t *twice = (uint32_t *)Z_Malloc((size_t)width * height * 4 * sizeof(uint32_t), PU_STATIC, NULL);
  scale2x(in, twice, width, height, sw, sh);
  scale2x(twice, out, width * 2, height * 2, sw, sh);
  Z_Free(twice);
}

byte *HQScaleHelper(hq_scaler_f scaler, int N, byte *input, int width, int height, int *out_width,
                    int *out_height, vboolean seamless_width, vboolean seamless_height)
{
  const int nw = width * N, nh = height * N;
  byte *out = (byte *)Z_Malloc((size_t)nw * nh * 4, PU_STATIC, NULL);
  scaler((const uint32_t *)input, (uint32_t *)out, width, height, seamless_width, seamless_height);
  Z_Free(input);
  if (out_width)
    *out_width = nw;
  if (out_height)
    *out_height = nh;
  return out;
}

byte *glq_HQResize(GLTexture *t, byte *buffer, int width, int height, int *out_width, int *out_height)
{
  if (out_width)
    *out_width = width;
  if (out_height)
    *out_height = height;
  if (!gl_texture_hqresize || !t || !buffer || width <= 0 || height <= 0 ||
      width > gl_texture_hqresize_maxinputsize || height > gl_texture_hqresize_maxinputsize)
    return buffer;

  int mode;
  vboolean wrap;
  switch (t->textype) {
  case GLDT_PATCH:
    wrap = vfalse;
    mode = (t->flags & GLTEXTURE_SPRITE) ? gl_texture_hqresize_sprites : gl_texture_hqresize_patches;
    break;
  case GLDT_TEXTURE:
  case GLDT_FLAT:
    wrap = vtrue;
    mode = gl_texture_hqresize_textures;
    break;
  default:
    return buffer;
  }

  static const hq_scaler_f scalers[] = {NULL, scale2x, scale3x, scale4x};
  if (mode < 1 || mode > 3)
    return buffer;
  const int N = mode + 1;
  int nw, nh;
  buffer = HQScaleHelper(scalers[mode], N, buffer, width, height, &nw, &nh, wrap, wrap);

  // The GL size and the part of it the picture covers follow the enlarged
  // buffer; they are worked out from the unscaled sizes so that building
  // another colour variant of the same texture gives the same values. A
  // mipmapped texture is stretched over its whole GL size.
  t->tex_width = glq_GetTexDimension(nw);
  t->tex_height = glq_GetTexDimension(nh);
  if (t->flags & GLTEXTURE_MIPMAP) {
    t->width = t->tex_width;
    t->height = t->tex_height;
  } else {
    t->width = std::min(std::min(t->realtexwidth, width) * N, t->tex_width);
    t->height = std::min(std::min(t->realtexheight, height) * N, t->tex_height);
  }
  t->scalexfac = (float)t->width / t->tex_width;
  t->scaleyfac = (float)t->height / t->tex_height;

  if (out_width)
    *out_width = nw;
  if (out_height)
    *out_height = nh;
  return buffer;
}
