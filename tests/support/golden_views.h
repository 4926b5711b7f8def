// The fixed views of the sample maps that the golden images of both
// renderers show: where the viewer stands and looks, and the things and
// the weapon placed there.
#ifndef GOLDEN_VIEWS_H
#define GOLDEN_VIEWS_H

#include <cstddef>

struct GoldenView {
  const char *name;
  int map, width, height;
  double x, y, angle, pitch;
  void (*extra)(void);  // things and the weapon, after the view is placed
  const char *md5;      // of the software golden image
  int complevel = 0;    // the compatibility level its map is played at
};

extern const GoldenView golden_views[];
extern const size_t golden_view_count;

#endif
