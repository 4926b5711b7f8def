// Text drawn in tests (see text_support.h).

#include "text_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cairo.h>

#include <filesystem>

#include "i_video.h"

// Loads the test fonts once per process and gives tests a pixel buffer that cairo draws into
// through cr. At reads one pixel back, and the two counting methods compare such readings with a
// fill colour inside or outside a rectangle.
void UseTestFonts(void)
{
  static bool done;
  if (done)
    return;
  done = true;
  // Fontconfig keeps the folder as the relative path it was given, so the
  // process stays in the folder that holds it.
  if (!std::filesystem::exists("fonts/fonts.conf") && chdir(OSTREL_TESTS_DIR) != 0)
    ADD_FAILURE() << "cannot enter " << OSTREL_TESTS_DIR;
  ASSERT_TRUE(std::filesystem::exists("fonts/MonkirtaPursuitNC.ttf")) << "the test font is not built";
  I_LoadCustomFonts();
}

TestCanvas::TestCanvas(int w, int h, uint32_t fill) : width(w), height(h), pixels((size_t)w * h, fill)
{
  // The surface draws straight into the vector's memory, so pixels must not be resized while cr
  // lives.
  cairo_surface_t *s = cairo_image_surface_create_for_data((unsigned char *)pixels.data(), CAIRO_FORMAT_RGB24, w, h,
                                                           w * 4);
  cr = cairo_create(s);
  // cr holds its own reference, so the surface lasts until cairo_destroy.
  cairo_surface_destroy(s);
}

TestCanvas::~TestCanvas()
{
  cairo_destroy(cr);
}

uint32_t TestCanvas::At(int x, int y)
{
  cairo_surface_flush(cairo_get_target(cr));
  // RGB24 leaves the top byte unused, so it is masked off; a fill to compare with must have it
  // zero.
  return pixels[(size_t)y * width + x] & 0xFFFFFF;
}

int TestCanvas::ChangedInside(int x, int y, int w, int h, uint32_t fill)
{
  int n = 0;
  for (int py = y; py < y + h; py++)
    for (int px = x; px < x + w; px++)
      n += At(px, py) != fill;
  return n;
}

int TestCanvas::ChangedOutside(int x, int y, int w, int h, uint32_t fill)
{
  int n = 0;
  for (int py = 0; py < height; py++)
    for (int px = 0; px < width; px++)
      if (px < x || px >= x + w || py < y || py >= y + h)
        n += At(px, py) != fill;
  return n;
}
