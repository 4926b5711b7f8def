// Text drawn in tests: the project's own font, never the machine's.
#ifndef TEXT_SUPPORT_H
#define TEXT_SUPPORT_H

#include <cstdint>
#include <vector>

// Makes the build's test "fonts" folder (tools/mkglyphs: the font
// "Monkirta Pursuit NC" and a fontconfig file naming that folder alone) the
// fonts of this process, through the engine's own registration of the
// "fonts" folder in the working folder. Moves to the build's tests folder
// when started elsewhere. Once a process.
void UseTestFonts(void);

// A cairo context over a pixel buffer of 0x00RRGGBB words (cairo's RGB24,
// the engine's screen format), every pixel `fill` to begin with.
struct TestCanvas {
  int width, height;
  std::vector<uint32_t> pixels;
  struct _cairo *cr;
  TestCanvas(int w, int h, uint32_t fill);
  ~TestCanvas();
  uint32_t At(int x, int y);
  // Pixels that are no longer `fill` inside and outside a rectangle.
  int ChangedInside(int x, int y, int w, int h, uint32_t fill);
  int ChangedOutside(int x, int y, int w, int h, uint32_t fill);
};

#endif
