// Data for the video tests: a main data file with the reference palette,
// light tables and test flats, loaded with the built ostrel.wad.

#include "video_data.h"

#include "d_files.h"
#include "palettegen.h"
#include "tables.h"
#include "test_support.h"
#include "w_wad.h"
#include "wad_fixtures.h"

// Builds a main data file whose colours and texels tests can predict, and makes it the engine's
// loaded data. LoadVideoData writes it to a new temporary folder, with TestPlaypal's colours
// unless told otherwise and always with TestFlat. It then replaces whatever WADs were loaded
// before.
std::vector<uint8_t> TestPlaypal(void)
{
  std::vector<uint8_t> pal = PG_Playpal();
  const uint8_t named[][4] = {{5, 255, 128, 0}, {200, 10, 20, 30}, {201, 10, 20, 30}};
  for (const auto &n : named)
    for (int ch = 0; ch < 3; ch++)
      pal[n[0] * 3 + ch] = n[1 + ch];
  return pal;
}

std::vector<uint8_t> TestFlat(void)
{
  std::vector<uint8_t> flat(64 * 64);
  // The largest value is 63 + 3 * 63 = 252, so nothing wraps; texel (10, 20) holds 70.
  for (int v = 0; v < 64; v++)
    for (int u = 0; u < 64; u++)
      flat[v * 64 + u] = (uint8_t)((u + 3 * v) & 255);
  return flat;
}

std::string LoadVideoData(const char *engine_wad, const std::vector<uint8_t> &playpal,
                          void (*extra)(ww_wad_t *wad))
{
  std::string dir = MakeTempDir();
  ww_wad_t wad;
  WW_Init(&wad, "IWAD");
  if (!playpal.empty())
    WW_AddLump(&wad, "PLAYPAL", playpal);
  std::vector<uint8_t> ref = PG_Playpal();
  // The light tables follow the given palette if it has 256 colours of three bytes, else the
  // reference one.
  WW_AddLump(&wad, "COLORMAP", PG_Colormap(playpal.size() >= 768 ? playpal.data() : ref.data()));
  WW_AddMarker(&wad, "F_START");
  WW_AddLump(&wad, "TESTFLAT", TestFlat());
  WW_AddMarker(&wad, "F_END");
  if (extra)
    extra(&wad);
  std::string path = WriteWad(dir + "/video.wad", wad);

  W_ReleaseAllWads();
  D_AddFile(path.c_str(), source_iwad);
  if (engine_wad)
    D_AddFile(engine_wad, source_auto_load);
  W_Init();
  if (engine_wad)
    R_LoadTrigTables();
  return dir;
}
