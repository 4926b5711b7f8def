// A drawing target for the drawer, buffer and picture tests: a screen of
// 32-bit words inside guard bands, the column buffer sized for it, and a
// 64-weight palette table whose words never carry between channels.
#ifndef DRAW_TARGET_H
#define DRAW_TARGET_H

#include <cstddef>
#include <cstdint>
#include <vector>

struct DrawTarget {
  int width = 0, height = 0, guard = 0;
  std::vector<uint32_t> mem;

  int Pitch() const { return width + 2 * guard; }
  uint32_t &At(int x, int y) { return mem[(size_t)(y + guard) * (size_t)Pitch() + (size_t)(x + guard)]; }
  uint32_t *Topleft() { return &At(0, 0); }
  // Every word outside the screen still holds the guard.
  bool GuardsIntact();
  // Fills the screen (not the guards) with one word.
  void Fill(uint32_t word);
};

constexpr uint32_t DRAW_GUARDWORD = 0xDEADBEEF;

// Makes a width x height screen, points screen `scrn`, the rendering
// resolution, the column buffer and drawvars at it, and sets the view to
// the whole screen (viewheight, centery).
void UseDrawTarget(DrawTarget *t, int width, int height, int scrn = 0, int guard = 8);

// Palette colour c at weight w: each channel of a seeded colour times w / 63.
std::vector<uint32_t> TestPalette32(uint32_t seed);

#endif
