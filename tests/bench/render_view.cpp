// render_view: draws one frame of a map headless and writes it as a PNG,
// printing the MD5 of its visible pixels.
//
//   render_view [-iwad FILE] [-file PWAD]... [-warp MAP] [-width W] [-height H]
//               [-x X -y Y] [-angle DEG] [-pitch DEG] [-eye HEIGHT] [-weapon STATE]
//               [-nothings 1] [-frames N] [-smp 1] [-blocks N] [-keys K1,K2,...]
//               [-tics N] [-vidmode gl] [-use_gl_surface 1] [-complevel L] [-o OUT.png]
//
// Positions are map units; the angle is 0 east, 90 north; a positive pitch
// looks down. The eye is HEIGHT (41) above the floor under it; without -x
// and -y the view is the player's start. "-frames" draws the frame N times
// (the first one also fills the picture cache), for profiling, e.g. the
// instructions of ten steady frames:
//
//   valgrind --tool=callgrind --toggle-collect='R_RenderPlayerView*'
//       build/tests/bench/render_view ... -frames 11
//
// less those of the same command with "-frames 1". "-smp 1" draws with the
// second drawing thread, "-smp 2" with every frame handed over to it.
//
// With -keys or -tics the level's first tic runs, the keys are pressed
// (platform key names: escape, down, return, y, f1 ...), the tics run, and
// the whole frame is drawn through the frame composer, the menus and screens
// over the view; -blocks sets the screen size (3..11).
//
// "-complevel" plays the map at that compatibility level (0 by default;
// -1 the best), as "-complevel" does for the engine: from level 7 on, the
// level's transfer lines (lights, heights and deep water, line skies) apply.
//
// "-vidmode gl" draws through the OpenGL renderer and "-use_gl_surface 1"
// shows the software frame through OpenGL, each in a window on a private X
// server, read back from the presented frame; without an OpenGL context the
// program says "no OpenGL context: " and why, and ends with status 3.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "r_smp.h"
#include "render_support.h"

static void Usage(void)
{
  fprintf(stderr,
          "usage: render_view [-iwad FILE] [-file PWAD]... [-warp MAP] [-width W] [-height H]\n"
          "                   [-x X -y Y] [-angle DEG] [-pitch DEG] [-eye HEIGHT] [-weapon STATE]\n"
          "                   [-nothings 1] [-frames N] [-smp 1] [-blocks N] [-keys K1,K2,...]\n"
          "                   [-tics N] [-vidmode gl] [-use_gl_surface 1] [-complevel L] [-o OUT.png]\n");
  exit(2);
}

int main(int argc, char **argv)
{
  std::string iwad, out, keys;
  std::vector<std::string> pwads;
  int map = 1, width = 640, height = 480, weapon = 0, frames = 1, tics = 0, blocks = 11, complevel = 0;
  double x = 0, y = 0, angle = 0, pitch = 0, eye = 41;
  bool have_x = false, have_y = false, nothings = false, smp = false, frame = false;
  RS_VideoMode mode = RS_MODE_SOFTWARE;

  for (int i = 1; i < argc; i++) {
    const char *a = argv[i];
    if (i + 1 >= argc)
      Usage();
    const char *v = argv[++i];
    if (!strcmp(a, "-iwad"))
      iwad = v;
    else if (!strcmp(a, "-file"))
      pwads.push_back(v);
    else if (!strcmp(a, "-warp"))
      map = atoi(v);
    else if (!strcmp(a, "-width"))
      width = atoi(v);
    else if (!strcmp(a, "-height"))
      height = atoi(v);
    else if (!strcmp(a, "-x"))
      x = atof(v), have_x = true;
    else if (!strcmp(a, "-y"))
      y = atof(v), have_y = true;
    else if (!strcmp(a, "-angle"))
      angle = atof(v);
    else if (!strcmp(a, "-pitch"))
      pitch = atof(v);
    else if (!strcmp(a, "-eye"))
      eye = atof(v);
    else if (!strcmp(a, "-weapon"))
      weapon = atoi(v);
    else if (!strcmp(a, "-nothings"))
      nothings = atoi(v) != 0;
    else if (!strcmp(a, "-smp")) {
      smp = atoi(v) != 0;
      smp_always_handover = atoi(v) == 2;
    }
    else if (!strcmp(a, "-frames"))
      frames = atoi(v);
    else if (!strcmp(a, "-keys"))
      keys = v, frame = true;
    else if (!strcmp(a, "-tics"))
      tics = atoi(v), frame = true;
    else if (!strcmp(a, "-blocks"))
      blocks = atoi(v);
    else if (!strcmp(a, "-vidmode"))
      mode = !strcmp(v, "gl") || !strcmp(v, "opengl") ? RS_MODE_GL : RS_MODE_SOFTWARE;
    else if (!strcmp(a, "-use_gl_surface"))
      mode = atoi(v) ? RS_MODE_SURFACE : mode;
    else if (!strcmp(a, "-complevel"))
      complevel = atoi(v);
    else if (!strcmp(a, "-o"))
      out = v;
    else
      Usage();
  }
  if (have_x != have_y || width < 320 || height < 200 || width > 8192 || height > 8192 || frames < 1 ||
      blocks < 3 || blocks > 11 || tics < 0 || complevel < -1 || complevel > 17)
    Usage();

  RS_SetScreenBlocks(blocks);
  RS_SetResolution(width, height);
  RS_LoadData(pwads, iwad);
  std::string why;
  if (mode != RS_MODE_SOFTWARE && !RS_SetVideoMode(mode, &why)) {
    fprintf(stderr, "render_view: %s\n", why.c_str());
    return 3;
  }
  RS_SetCompatibilityLevel(complevel);
  RS_StartLevel(map);
  if (nothings)
    RS_RemoveThings();
  if (have_x)
    RS_SetView(x, y, angle, pitch, eye);
  RS_SetWeapon(weapon);
  if (smp && !RS_SetDrawingThread(true)) {
    fprintf(stderr, "render_view: the drawing thread did not start\n");
    return 1;
  }
  if (frame) {
    // The level's first tic runs before any key, as in the engine.
    RS_RunTics(1);
    std::string err;
    if (!RS_PostKeys(keys, &err)) {
      fprintf(stderr, "render_view: %s\n", err.c_str());
      return 2;
    }
    RS_RunTics(tics);
    for (int i = 0; i < frames; i++)
      RS_RenderFrame();
  } else {
    for (int i = 0; i < frames; i++)
      RS_Render();
  }
  printf("MD5 %s\n", RS_MD5().c_str());
  if (!out.empty() && !RS_WritePNG(out)) {
    fprintf(stderr, "render_view: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
