// A drawing target for the drawer, buffer and picture tests.

#include "draw_target.h"

#include <random>

#include "r_draw.h"
#include "r_drawflush.h"
#include "r_main.h"
#include "v_video.h"

bool DrawTarget::GuardsIntact()
{
  // Negative coordinates are valid here because At adds the guard: with width 320 and guard 8 the
  // pitch is 336, At(-8, -8) is word 0 and At(0, 0) is word 2696.
  for (int y = -guard; y < height + guard; y++)
    for (int x = -guard; x < width + guard; x++)
      if ((x < 0 || y < 0 || x >= width || y >= height) && At(x, y) != DRAW_GUARDWORD)
        return false;
  return true;
}

void DrawTarget::Fill(uint32_t word)
{
  for (int y = 0; y < height; y++)
    for (int x = 0; x < width; x++)
      At(x, y) = word;
}

void UseDrawTarget(DrawTarget *t, int width, int height, int scrn, int guard)
{
  t->width = width;
  t->height = height;
  t->guard = guard;
  // Everything gets the guard word first; Fill then clears the screen alone.
  t->mem.assign((size_t)t->Pitch() * (size_t)(height + 2 * guard), DRAW_GUARDWORD);
  t->Fill(0);

  screeninfo_t *s = &screens[scrn];
  // The screen borrows t->mem, so the target must outlive the drawing and its vector must not be
  // resized meanwhile.
  s->data = (byte *)t->Topleft();
  s->not_on_heap = vtrue;
  s->width = width;
  s->height = height;
  s->byte_pitch = t->Pitch() * 4;
  s->int_pitch = t->Pitch();

  SCREENWIDTH = width;
  SCREENHEIGHT = height;
  // Comes after SCREENWIDTH and SCREENHEIGHT are set, as the buffer is sized for them.
  R_InitBuffersRes();
  drawvars.byte_topleft = s->data;
  drawvars.int_topleft = (uint32_t *)s->data;
  drawvars.byte_pitch = s->byte_pitch;
  drawvars.int_pitch = s->int_pitch;
  // The original offsets count rows; here they become words.
  for (int i = 0; i < FUZZTABLE; i++)
    fuzzoffset[i] = fuzzoffset_org[i] * s->int_pitch;
  viewheight = height;
  centery = height / 2;
}

std::vector<uint32_t> TestPalette32(uint32_t seed)
{
  std::mt19937 rng(seed);
  std::vector<uint32_t> pal(256 * 64);
  for (int c = 0; c < 256; c++) {
    uint32_t r = rng() & 255, g = rng() & 255, b = rng() & 255;
    // Weight 63 gives the full colour; a channel of 200 at weight 31 gives 98.
    for (int w = 0; w < 64; w++)
      pal[(size_t)c * 64 + (size_t)w] = (r * w / 63) << 16 | (g * w / 63) << 8 | (b * w / 63);
  }
  return pal;
}
