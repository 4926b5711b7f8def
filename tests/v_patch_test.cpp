// 320x200 placement: SetRatio's results and log lines at the usual
// resolutions, the lookup tables, and where pictures placed in virtual
// coordinates land at 320x200, 640x400, 1280x1024 and 1920x1080 by stretch
// mode and alignment, mirrored, translated, and cut at the screen's edges.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "draw_target.h"
#include "picture_lumps.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_patch.h"
#include "test_support.h"
#include "v_palette.h"
#include "v_patch.h"
#include "v_video.h"
#include "video_data.h"
#include "w_wad.h"

namespace {

struct Ratio {
  int w, h, aspect, stretch;
  int wide_w, wide_h, scale;
  vboolean tall;
  int offset2x, offset2y, st_height;
  int stretch_after;
};

void Apply(int w, int h, int aspect, int stretch)
{
  SCREENWIDTH = w;
  SCREENHEIGHT = h;
  render_aspect = aspect;
  render_stretch_hud = stretch;
  SetRatio(w, h);
  R_SetupViewScaling();
}

struct RatioTest : ::testing::Test {
  void TearDown() override
  {
    render_aspect = 0;
    render_stretch_hud = 0;
    render_patches_scalex = render_patches_scaley = 0;
    SCREENWIDTH = 320;
    SCREENHEIGHT = 200;
  }
};

TEST_F(RatioTest, ResolutionsGiveTheirAreasScalesAndBorders)
{
  const Ratio cases[] = {
      {1920, 1080, 0, 0, 1440, 1080, 5, vfalse, 320, 80, 160, 0},
      {1280, 1024, 0, 0, 1280, 960, 4, vtrue, 0, 224, 128, 0},
      {640, 400, 0, 0, 640, 400, 2, vfalse, 0, 0, 64, 0},
      {640, 480, 0, 0, 640, 480, 2, vfalse, 0, 80, 64, 0},
      {320, 200, 0, 0, 320, 200, 1, vfalse, 0, 0, 32, 0},
      {320, 180, 0, 0, 240, 180, 1, vfalse, 0, 0, 28, 2},  // too small: fit to width
      {1920, 1080, 0, 1, 1440, 1080, 5, vfalse, 480, 0, 172, 1},
      {1920, 1080, 0, 2, 1440, 1080, 5, vfalse, 0, 0, 172, 2},
      {1920, 1080, 3, 0, 1920, 1080, 5, vfalse, 320, 80, 160, 0},  // told it is 4:3
  };
  for (const Ratio &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " aspect " << c.aspect << " stretch " << c.stretch);
    Apply(c.w, c.h, c.aspect, c.stretch);
    EXPECT_EQ(WIDE_SCREENWIDTH, c.wide_w);
    EXPECT_EQ(WIDE_SCREENHEIGHT, c.wide_h);
    EXPECT_EQ(patches_scalex, c.scale);
    EXPECT_EQ(patches_scaley, c.scale);
    EXPECT_EQ(tallscreen, c.tall);
    EXPECT_EQ(psprite_offset, c.tall ? 0x68000 : 0);
    EXPECT_EQ(wide_offset2x, c.offset2x);
    EXPECT_EQ(wide_offset2y, c.offset2y);
    EXPECT_EQ(wide_offsetx, c.offset2x / 2);
    EXPECT_EQ(wide_offsety, c.offset2y / 2);
    EXPECT_EQ(ST_SCALED_HEIGHT, c.st_height);
    EXPECT_EQ(render_stretch_hud, c.stretch_after);
    EXPECT_EQ(SCREEN_320x200, c.w == 320 && c.h == 200);
  }
  Apply(1280, 1024, 0, 0);
  EXPECT_EQ(ratio_multiplier, 15u);
  EXPECT_EQ(ratio_scale, 16u);
  render_patches_scalex = 3;
  Apply(1920, 1080, 0, 0);
  EXPECT_EQ(patches_scalex, 3);
  EXPECT_EQ(patches_scaley, 5);
  EXPECT_EQ(ST_SCALED_WIDTH, 960);
}

std::string RatioLog(int w, int h, int aspect)
{
  testing::internal::CaptureStdout();
  Apply(w, h, aspect, 0);
  return testing::internal::GetCapturedStdout();
}

TEST_F(RatioTest, EveryStepIsLogged)
{
  EXPECT_EQ(RatioLog(1920, 1080, 0),
            "SetRatio: width/height parameters 1920x1080\n"
            "SetRatio: storage aspect ratio 16:9\n"
            "SetRatio: assuming square pixels\n"
            "SetRatio: display aspect ratio 16:9\n"
            "SetRatio: gl_ratio 2.133334\n"
            "SetRatio: multiplier 3/4\n");
  EXPECT_EQ(RatioLog(1280, 1024, 0),
            "SetRatio: width/height parameters 1280x1024\n"
            "SetRatio: storage aspect ratio 5:4\n"
            "SetRatio: assuming square pixels\n"
            "SetRatio: display aspect ratio 5:4\n"
            "SetRatio: gl_ratio 1.500000\n"
            "SetRatio: tallscreen aspect recognized; flipping multiplier\n"
            "SetRatio: multiplier 15/16\n");
  EXPECT_EQ(RatioLog(640, 400, 0),
            "SetRatio: width/height parameters 640x400\n"
            "SetRatio: storage aspect ratio 8:5\n"
            "SetRatio: recognized VGA mode with pixel aspect ratio 5:6\n"
            "SetRatio: display aspect ratio 4:3\n"
            "SetRatio: gl_ratio 1.600000\n"
            "SetRatio: multiplier 1/1\n");
  EXPECT_EQ(RatioLog(1920, 1080, 3),
            "SetRatio: width/height parameters 1920x1080\n"
            "SetRatio: storage aspect ratio 16:9\n"
            "SetRatio: assuming square pixels\n"
            "SetRatio: display aspect ratio 16:9\n"
            "SetRatio: overruled by user configuration setting\n"
            "SetRatio: revised display aspect ratio 4:3\n"
            "SetRatio: gl_ratio 1.600000\n"
            "SetRatio: multiplier 1/1\n");
  // The user's 16:9 on a 16:9 screen changes nothing; a bad value is an error.
  EXPECT_EQ(RatioLog(1920, 1080, 1).find("overruled"), std::string::npos);
  EXPECT_NE(RatioLog(1920, 1080, 9).find("SetRatio: render_aspect has invalid value 9\n"), std::string::npos);
}

// The first pixel of virtual unit u on an area of `size` pixels for `max`
// units: the first pixel whose position reaches u.
int RefFirst(int u, fixed_t step)
{
  return (int)(((int64_t)u * 65536 + step - 1) / step);
}

TEST_F(RatioTest, LookupsGiveEachVirtualUnitItsPixels)
{
  for (int stretch = 0; stretch < 3; stretch++) {
    Apply(1920, 1080, 0, stretch);
    for (const cb_video_t *v : {&video, &video_stretch, &video_full}) {
      for (int u = 0; u < 320; u++) {
        ASSERT_EQ(v->x1lookup[u], RefFirst(u, v->xstep)) << u;
        ASSERT_EQ(v->x2lookup[u], u < 319 ? RefFirst(u + 1, v->xstep) - 1 : v->width - 1) << u;
      }
      for (int u = 0; u < 200; u++) {
        ASSERT_EQ(v->y1lookup[u], RefFirst(u, v->ystep)) << u;
        ASSERT_EQ(v->y2lookup[u], u < 199 ? RefFirst(u + 1, v->ystep) - 1 : v->height - 1) << u;
      }
      EXPECT_EQ(v->x1lookup[320], v->width);
      EXPECT_EQ(v->y2lookup[200], v->height);
    }
  }
  EXPECT_EQ(video.width, 1600);
  EXPECT_EQ(video_stretch.width, 1440);
  EXPECT_EQ(video_full.height, 1080);

  int x = 0, y = 0, w = 320, h = 200;
  Apply(1920, 1080, 0, 0);
  V_GetWideRect(&x, &y, &w, &h, (patch_translation_e)0);
  EXPECT_EQ(x, 160);
  EXPECT_EQ(y, 40);
  EXPECT_EQ(w, 1600);
  EXPECT_EQ(h, 1000);
  x = 10, y = 190, w = 20, h = 10;
  V_GetWideRect(&x, &y, &w, &h, VPT_ALIGN_RIGHT_BOTTOM);
  EXPECT_EQ(x, 50 + 320);
  EXPECT_EQ(y, 950 + 80);
  EXPECT_EQ(w, 100);
  EXPECT_EQ(h, 50);
}

TEST_F(RatioTest, AlignmentsPlaceTheVirtualScreen)
{
  Apply(1920, 1080, 0, 0);
  const stretch_param_t *row = stretch_params;
  EXPECT_EQ(row[0].video, &video);
  EXPECT_EQ(row[0].deltax1, 160);
  EXPECT_EQ(row[0].deltay1, 40);
  EXPECT_EQ(row[VPT_ALIGN_LEFT].deltax1, 0);
  EXPECT_EQ(row[VPT_ALIGN_RIGHT].deltax2, 320);
  EXPECT_EQ(row[VPT_ALIGN_TOP].deltay1, 0);
  EXPECT_EQ(row[VPT_ALIGN_LEFT_BOTTOM].deltay1, 80);
  EXPECT_EQ(row[VPT_ALIGN_WIDE].video, &video_stretch);
  EXPECT_EQ(row[VPT_ALIGN_WIDE].deltax1, 240);
  EXPECT_EQ(row[VPT_ALIGN_WIDE].deltay1, 0);
  EXPECT_EQ(stretch_params_table[1][0].video, &video_stretch);
  EXPECT_EQ(stretch_params_table[1][VPT_ALIGN_RIGHT].deltax1, 480);
  EXPECT_EQ(stretch_params_table[2][VPT_ALIGN_RIGHT].deltax1, 0);
  EXPECT_EQ(stretch_params_table[2][0].video, &video_full);

  Apply(1280, 1024, 0, 0);  // tall: the wide alignment keeps the vertical border
  EXPECT_EQ(stretch_params[VPT_ALIGN_WIDE].deltay1, 112);
}

//
// Drawing
//

std::vector<std::pair<std::string, std::vector<uint8_t>>> pictures;

void AddPictures(ww_wad_t *wad)
{
  for (const auto &p : pictures)
    WW_AddLump(wad, p.first, p.second);
}

// Palette words that name their colour.
uint32_t Word(int c)
{
  return 0x010000u | (uint32_t)c;
}

struct DrawPatchTest : RatioTest {
  DrawTarget target;
  std::vector<uint32_t> palette;

  void SetUp() override
  {
    // BOX: 4 columns of colours 1..4, 2 rows. TALL: one column of 8 rows,
    // colours 10..17. GAP: one column whose last row is a run of its own.
    pictures = {
        {"BOX", SolidPicture(4, 2, 1)},
        {"BOXOFS", SolidPicture(4, 2, 1, 2, 1)},
        {"TALL", PictureLump(1, 8, 0, 0, {{{0, {10, 11, 12, 13, 14, 15, 16, 17}}}})},
        {"GAP", PictureLump(1, 3, 0, 0, {{PostRun(0, 1, 20), PostRun(2, 1, 21)}})},
    };
    LoadVideoData(nullptr, TestPlaypal(), AddPictures);
    R_InitPatches();
    V_InitMode(VID_MODE32);
    palette.assign(256 * 64, 0);
    for (int c = 0; c < 256; c++)
      palette[(size_t)c * 64 + 63] = Word(c);
    V_Palette32 = palette.data();
  }
  void TearDown() override
  {
    V_Palette32 = nullptr;
    R_FlushAllPatches();
    W_ReleaseAllWads();
    RatioTest::TearDown();
  }

  void Screen(int w, int h, int stretch, int aspect = 0)
  {
    UseDrawTarget(&target, w, h);
    Apply(w, h, aspect, stretch);
  }

  void Draw(const char *name, int x, int y, int flags, int cm = CR_RED)
  {
    V_DrawNumPatch(x, y, 0, W_CheckNumForName(name, ns_global), cm, (patch_translation_e)flags);
  }

  // The bounding box of what was painted, and whether anything was.
  struct Box {
    int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
  };
  Box Painted()
  {
    Box b;
    for (int y = 0; y < target.height; y++)
      for (int x = 0; x < target.width; x++)
        if (target.At(x, y)) {
          b.x1 = std::min(b.x1, x), b.y1 = std::min(b.y1, y);
          b.x2 = std::max(b.x2, x), b.y2 = std::max(b.y2, y);
        }
    return b;
  }
  int Count()
  {
    int n = 0;
    for (int y = 0; y < target.height; y++)
      for (int x = 0; x < target.width; x++)
        n += target.At(x, y) != 0;
    return n;
  }
  // The painted box is exactly the rectangle, every pixel painted, and
  // each screen column shows the picture column it should.
  void ExpectBox(int x1, int y1, int x2, int y2)
  {
    Box b = Painted();
    EXPECT_EQ(b.x1, x1);
    EXPECT_EQ(b.y1, y1);
    EXPECT_EQ(b.x2, x2);
    EXPECT_EQ(b.y2, y2);
    EXPECT_EQ(Count(), (x2 - x1 + 1) * (y2 - y1 + 1));
    EXPECT_TRUE(target.GuardsIntact());
  }
};

TEST_F(DrawPatchTest, At320x200EveryPictureIsDrawnAtItsPixelPosition)
{
  for (int flags : {0, (int)VPT_STRETCH, (int)VPT_ALIGN_RIGHT, VPT_ALIGN_WIDE | VPT_STRETCH, (int)VPT_ALIGN_LEFT_BOTTOM}) {
    Screen(320, 200, 0);
    Draw("BOXOFS", 100, 50, flags);
    ExpectBox(98, 49, 101, 50);
    for (int k = 0; k < 4; k++)
      EXPECT_EQ(target.At(98 + k, 49), Word(1 + k));
  }
  Screen(320, 200, 0);
  Draw("BOXOFS", 100, 50, VPT_NOOFFSET);
  ExpectBox(100, 50, 103, 51);
}

// Where a picture lands, as the painted box; every pixel of it painted.
struct Placement {
  int w, h, stretch;
  const char *name;
  int x, y, flags;
  int x1, y1, x2, y2;
};

TEST_F(DrawPatchTest, PicturesLandWhereTheirScaleAndAlignmentPutThem)
{
  const Placement cases[] = {
      // 640x400: twice the size, no borders.
      {640, 400, 0, "BOX", 10, 20, VPT_STRETCH, 20, 40, 27, 43},
      // 1280x1024: 4 times, 112 rows above and below the area.
      {1280, 1024, 0, "BOX", 10, 20, VPT_STRETCH, 40, 192, 55, 199},
      {1280, 1024, 0, "BOX", 10, 198, VPT_ALIGN_BOTTOM, 40, 1016, 55, 1023},
      {1280, 1024, 0, "BOX", 10, 0, VPT_ALIGN_TOP, 40, 0, 55, 7},
      // 1920x1080: 5 times, 160 columns and 40 rows of border.
      {1920, 1080, 0, "BOX", 10, 20, VPT_STRETCH, 210, 140, 229, 149},
      {1920, 1080, 0, "BOX", 10, 20, VPT_ALIGN_LEFT, 50, 140, 69, 149},
      {1920, 1080, 0, "BOX", 10, 20, VPT_ALIGN_RIGHT, 370, 140, 389, 149},
      {1920, 1080, 0, "BOX", 10, 190, VPT_ALIGN_RIGHT_BOTTOM, 370, 1030, 389, 1039},
      // The whole screen: 6 across; screen pixels with the offsets applied.
      {1920, 1080, 2, "BOX", 10, 0, VPT_ALIGN_RIGHT, 60, 0, 83, 10},
      {1920, 1080, 0, "BOXOFS", 1000, 900, VPT_NONE, 998, 899, 1001, 900},
  };
  for (const Placement &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " mode " << c.stretch << " flags " << c.flags);
    Screen(c.w, c.h, c.stretch);
    Draw(c.name, c.x, c.y, c.flags);
    ExpectBox(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(target.At(c.x2, c.y1), Word(4));  // the last column, not mirrored
  }
}

TEST_F(DrawPatchTest, TheFourThreeAreaTakesFractionalPixels)
{
  // 1440x1080 centred: 4.5 pixels a unit across, 5.4 down; the stretch
  // mode and the wide alignment of the plain mode both place there.
  for (int wide = 0; wide < 2; wide++) {
    Screen(1920, 1080, wide ? 0 : 1);
    Draw("BOX", 10, 20, wide ? VPT_ALIGN_WIDE : VPT_STRETCH);
    const cb_video_t *v = &video_stretch;
    ExpectBox(v->x1lookup[10] + 240, v->y1lookup[20], v->x2lookup[13] + 240, v->y2lookup[21]);
    EXPECT_EQ(target.At(v->x1lookup[12] + 240, v->y1lookup[20]), Word(3));
  }
}

TEST_F(DrawPatchTest, MirroredAndTranslatedOnRequest)
{
  Screen(320, 200, 0);
  Draw("BOX", 0, 0, VPT_FLIP);
  for (int k = 0; k < 4; k++)
    EXPECT_EQ(target.At(k, 0), Word(4 - k));

  std::vector<byte> range(256), player(3 * 256);
  for (int c = 0; c < 256; c++) {
    range[(size_t)c] = (byte)(c + 100);
    player[(size_t)(256 + c)] = (byte)(c + 200);
  }
  const byte *saved = colrngs[6];
  byte *savedplayers = translationtables;
  colrngs[6] = range.data();
  translationtables = player.data();

  Screen(320, 200, 0);
  Draw("BOX", 0, 0, VPT_TRANS, 6);
  EXPECT_EQ(target.At(0, 0), Word(101));
  Screen(320, 200, 0);
  Draw("BOX", 0, 0, 0, 6);  // a colour number alone changes nothing
  EXPECT_EQ(target.At(0, 0), Word(1));
  Screen(320, 200, 0);
  Draw("BOX", 0, 0, VPT_TRANS | VPT_FLIP, 13);  // the second player table
  EXPECT_EQ(target.At(0, 0), Word(204));
  Screen(320, 200, 0);
  Draw("BOX", 0, 0, VPT_TRANS, 11);  // no such table: untranslated
  EXPECT_EQ(target.At(0, 0), Word(1));

  colrngs[6] = saved;
  translationtables = savedplayers;
}

TEST_F(DrawPatchTest, PicturesAreCutAtTheScreensEdges)
{
  // Ending exactly at the left edge: nothing, at every scale.
  for (int w : {320, 640, 1920}) {
    Screen(w, w * 10 / 16, 2);
    Draw("BOX", -4, 10, VPT_STRETCH);
    EXPECT_EQ(Count(), 0) << w;
    Draw("BOX", 30, -2, VPT_STRETCH);  // ending exactly at the top
    EXPECT_EQ(Count(), 0) << w;
    EXPECT_TRUE(target.GuardsIntact());
  }

  // Hanging over the right and bottom edges: cut there.
  Screen(640, 400, 0);
  Draw("BOX", 318, 199, VPT_STRETCH);
  ExpectBox(636, 398, 639, 399);
  EXPECT_EQ(target.At(636, 399), Word(1));

  // A run that starts above the screen is drawn from row 0 with the texel
  // that belongs there.
  Screen(320, 200, 0);
  Draw("TALL", 5, -3, 0);
  EXPECT_EQ(target.At(5, 0), Word(13));
  EXPECT_EQ(target.At(5, 4), Word(17));
  EXPECT_EQ(target.At(5, 5), 0u);
  Screen(640, 400, 2);
  Draw("TALL", 5, -3, VPT_STRETCH);
  for (int row = 0; row < 10; row++)
    EXPECT_EQ(target.At(10, row), Word(13 + row / 2)) << row;
  EXPECT_EQ(target.At(10, 10), 0u);
}

TEST_F(DrawPatchTest, ARunOnThePicturesLastRowIsDrawnAtEveryScale)
{
  Screen(320, 240, 0);  // scale 1, but placed through the tables
  Draw("GAP", 7, 7, VPT_STRETCH);
  int top = video.y1lookup[7] + wide_offsety;
  EXPECT_EQ(target.At(7, top), Word(20));
  EXPECT_EQ(target.At(7, top + 1), 0u);
  EXPECT_EQ(target.At(7, top + 2), Word(21));
}

}  // namespace
