// Visplanes and the sky: skies merge whatever their height and light, a
// plane reaching a column it already covers splits, a short sky stretches
// under mouse look, and precise spans keep the horizon row finite.

#include <gtest/gtest.h>

#include <string>

#include "g_game.h"
#include "r_data.h"
#include "r_main.h"
#include "r_plane.h"
#include "r_sky.h"
#include "render_support.h"
#include "v_palette.h"
#include <cstdint>
#include "am_map.h"
#include "d_deh.h"
#include "g_state.h"
#include "gl_2d.h"
#include "gl_gamma.h"
#include "gl_main.h"
#include "gl_surface.h"
#include "gl_texture.h"
#include "i_capture.h"
#include "m_menu.h"
#include "m_settings.h"
#include "p_walkcam.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_patch.h"
#include "r_things.h"
#include "s_sound.h"
#include "r_screenmultiply.h"
#include "sounds.h"
#include "tables.h"
#include "v_patch.h"
#include "v_video.h"
#include "w_wad.h"
#include "vtypes.h"

namespace {

// MAP31: a room floored with a flat lump shorter than a flat.
const char *const kShortFlatRoom =
    "sector floor=0 ceil=128 floorflat=RSSHORT ceilflat=RSBLUE wall=STONE1 light=255\n"
    "  rect 0,-256 512,256\n"
    "thing 1 128,0\n";

class Planes : public ::testing::Test {
protected:
  void SetUp() override
  {
    static std::string wad = RS_WriteFixtureWad({{"MAP31", kShortFlatRoom}});
    RS_SetResolution(640, 480);
    RS_LoadData({wad});
    RS_StartLevel(1);
  }
};

TEST_F(Planes, SkiesMergeAndAUsedColumnSplits)
{
  R_ClearPlanes();
  visplane_t *low = R_FindPlane(128 * FRACUNIT, skyflatnum, 160, 0, 0);
  visplane_t *high = R_FindPlane(256 * FRACUNIT, skyflatnum, 224, 0, 0);
  EXPECT_EQ(low, high);
  EXPECT_EQ(low->minx, viewwidth);
  EXPECT_EQ(low->maxx, -1);

  // A flat plane differs by height and light.
  visplane_t *floor = R_FindPlane(0, 1, 160, 0, 0);
  EXPECT_NE(R_FindPlane(0, 1, 176, 0, 0), floor);
  EXPECT_EQ(R_FindPlane(0, 1, 160, 0, 0), floor);

  // Widening over unused columns keeps the plane; over a used one splits.
  EXPECT_EQ(R_CheckPlane(floor, 10, 20), floor);
  floor->top[15] = 5;
  floor->bottom[15] = 9;
  EXPECT_EQ(R_CheckPlane(floor, 30, 40), floor);
  EXPECT_EQ(floor->minx, 10);
  EXPECT_EQ(floor->maxx, 40);
  visplane_t *dup = R_CheckPlane(floor, 12, 18);
  EXPECT_NE(dup, floor);
  EXPECT_EQ(dup->minx, 12);
  EXPECT_EQ(dup->maxx, 18);
  EXPECT_EQ(dup->top[15], VISPLANE_UNUSED);
  EXPECT_EQ(R_FindPlane(0, 1, 160, 0, 0), dup);  // the newest of the chain is found first
}

TEST_F(Planes, ShortSkiesStretchUnderMouseLook)
{
  const fixed_t saved = textureheight[skytexture];
  struct Case {
    int mouselook, height;
    vboolean stretch;
    fixed_t mid;
  } cases[] = {
    {1, 150, vtrue, (fixed_t)(-28LL * FRACUNIT * 150 / 228)},
    {1, 128, vtrue, (fixed_t)(-28LL * FRACUNIT * 128 / 228)},
    {1, 200, vfalse, 100 * FRACUNIT},
    {0, 150, vfalse, 100 * FRACUNIT},
  };
  const fixed_t plain = (fixed_t)((uint64_t)SCREENWIDTH * (200u << FRACBITS) / ((uint64_t)viewwidth * SCREENHEIGHT));
  for (const Case &c : cases) {
    movement_mouselook = c.mouselook;
    textureheight[skytexture] = c.height << FRACBITS;
    R_InitSkyMap();
    EXPECT_EQ(skystretch, c.stretch) << c.height;
    EXPECT_EQ(skytexturemid, c.mid) << c.height;
    EXPECT_EQ(skyiscale, c.stretch ? (fixed_t)((int64_t)plain * c.height / 228) : plain) << c.height;
  }
  textureheight[skytexture] = saved;
  movement_mouselook = 1;
  R_InitSkyMap();
}

// The precise span mapping divides by the row's distance from the centre;
// on the horizon row it takes half a row, as yslope does, and the frame
// comes out the same twice.
TEST_F(Planes, PreciseSpansKeepTheHorizonRow)
{
  render_precise = 1;
  RS_SetView(800, 256, 90, 0, 41);
  RS_Render();
  std::string first = RS_MD5();
  RS_Render();
  EXPECT_EQ(RS_MD5(), first);
  render_precise = 0;
  RS_Render();
  EXPECT_NE(RS_MD5(), first);
}

// The short flat is drawn from its bytes and zeros after them, never from
// past the lump's end.
TEST_F(Planes, ShortFlatIsNotOverRead)
{
  RS_StartLevel(31);
  RS_SetView(128, 0, 0, 30);
  RS_Render();
  int green = 0, padded = 0;
  const uint32_t zero = VID_PAL32(0) & 0xFFFFFF;
  for (int y = 300; y < 480; y++)
    for (int x = 0; x < 640; x++) {
      green += RS_Pixel(x, y) == RS_FlatColourPixel(RS_GREEN);
      padded += RS_Pixel(x, y) == zero;
    }
  EXPECT_GT(green, 0);
  EXPECT_GT(padded, green);
}

}  // namespace
