// The view border: what the back screen gets painted and which pixels of
// the frame are restored from it, for reduced, full-width and whole-screen
// views on 4:3 and wide screens, with and without the automap; an erased
// heads-up line; and kept pictures of a reduced view.
//
// To accept changed pictures after checking them by eye:
//   OSTREL_UPDATE_GOLDEN=1 build/tests/r_border_test

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "am_map.h"
#include "hu_lib.h"
#include "hu_stuff.h"
#include "m_configvars.h"
#include "r_drawflush.h"
#include "r_main.h"
#include "render_support.h"
#include "st_stuff.h"
#include "v_palette.h"
#include "v_patch.h"
#include "v_video.h"

namespace {

// No palette colour has its top byte set: a pixel still holding this was
// not written.
const uint32_t kUntouched = 0xFF00FF00u;

uint32_t &Px(int scrn, int x, int y)
{
  return ((uint32_t *)(screens[scrn].data + (size_t)y * screens[scrn].byte_pitch))[x];
}

void Fill(int scrn, uint32_t v)
{
  for (int y = 0; y < SCREENHEIGHT; y++)
    for (int x = 0; x < SCREENWIDTH; x++)
      Px(scrn, x, y) = v;
}

struct BorderCase {
  int width, height, blocks;
  bool automap;
};

void Prepare(const BorderCase &s)
{
  RS_SetScreenBlocks(s.blocks);
  RS_SetResolution(s.width, s.height);
  RS_LoadData();
  automapmode = s.automap ? am_active : 0;
}

bool Wide()
{
  return ratio_multiplier != ratio_scale || wide_offsety != 0;
}

bool InView(int x, int y)
{
  return x >= viewwindowx && x < viewwindowx + scaledviewwidth && y >= viewwindowy &&
         y < viewwindowy + viewheight;
}

bool BesideBar(int x, int y)
{
  return y >= SCREENHEIGHT - ST_SCALED_HEIGHT && (x < wide_offsetx || x >= SCREENWIDTH - wide_offsetx);
}

class Border : public ::testing::TestWithParam<BorderCase> {
  void TearDown() override { automapmode = 0; }
};

// The back screen is painted everywhere for a reduced view, only beside a
// wide screen's full-width status bar, or not at all; the frame gets back
// the rows above and below a reduced view and the bands beside it, and a
// wide screen's strips beside the bar, and nothing else.
TEST_P(Border, PaintsAndRestoresOnlyTheBorder)
{
  const BorderCase s = GetParam();
  Prepare(s);
  const bool wide = Wide();
  if (s.width == 1280) {
    ASSERT_TRUE(wide && wide_offsetx > 0);
  }
  const bool hides = s.automap;
  const int bar_top = SCREENHEIGHT - ST_SCALED_HEIGHT;

  Fill(1, kUntouched);
  R_FillBackScreen();
  Fill(0, kUntouched);
  R_DrawViewBorder();

  long painted_wrong = 0, restored_wrong = 0;
  for (int y = 0; y < SCREENHEIGHT; y++)
    for (int x = 0; x < SCREENWIDTH; x++) {
      bool paint = wide && s.blocks > 9 ? BesideBar(x, y) : scaledviewwidth != SCREENWIDTH;
      painted_wrong += (Px(1, x, y) != kUntouched) != paint;
      bool restore = (wide && (viewheight != SCREENHEIGHT || hides) && BesideBar(x, y)) ||
                     (bar_top > viewheight && y < bar_top && !InView(x, y));
      bool restored = Px(0, x, y) != kUntouched;
      restored_wrong += restored != restore;
      if (restored)
        restored_wrong += Px(0, x, y) != Px(1, x, y);
    }
  EXPECT_EQ(painted_wrong, 0);
  EXPECT_EQ(restored_wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(SizesAndViews, Border,
                         ::testing::Values(BorderCase{320, 200, 8, false}, BorderCase{320, 200, 10, false},
                                           BorderCase{320, 200, 11, false}, BorderCase{640, 480, 8, false},
                                           BorderCase{640, 480, 10, false}, BorderCase{640, 480, 11, false},
                                           BorderCase{1280, 720, 8, false}, BorderCase{1280, 720, 10, false},
                                           BorderCase{1280, 720, 11, false}, BorderCase{1280, 720, 8, true},
                                           BorderCase{1280, 720, 10, true}, BorderCase{640, 480, 8, true}),
                         [](const ::testing::TestParamInfo<BorderCase> &i) {
                           return std::to_string(i.param.width) + "x" + std::to_string(i.param.height) +
                                  "_blocks" + std::to_string(i.param.blocks) + (i.param.automap ? "_automap" : "");
                         });

// With the automap hiding the view of a wide screen, the bottom bevel runs
// across the whole width above the status bar.
TEST(BorderAutomap, WideScreenGetsTheBottomEdgeAcrossTheBar)
{
  Prepare({1280, 720, 8, false});
  const int y = SCREENHEIGHT - ST_SCALED_HEIGHT + 2;
  const int x = SCREENWIDTH / 2;
  Fill(1, kUntouched);
  R_FillBackScreen();
  uint32_t plain = Px(1, x, y);
  automapmode = am_active;
  R_FillBackScreen();
  uint32_t edged = Px(1, x, y);
  automapmode = am_active | am_overlay;  // the view shows through: no edge
  Fill(1, kUntouched);
  R_FillBackScreen();
  uint32_t overlay = Px(1, x, y);
  automapmode = 0;
  EXPECT_NE(plain, edged);
  EXPECT_EQ(plain, overlay);
}

// An odd width left beside the view: the right band reaches the last column.
TEST(BorderOddWidth, RightBandReachesTheLastColumn)
{
  Prepare({321, 200, 7, false});
  ASSERT_EQ((SCREENWIDTH - scaledviewwidth) % 2, 1);
  Fill(1, 0x123456);
  Fill(0, kUntouched);
  R_DrawViewBorder();
  EXPECT_EQ(Px(0, SCREENWIDTH - 1, viewwindowy + 1), 0x123456u);
  EXPECT_EQ(Px(0, viewwindowx + scaledviewwidth - 1, viewwindowy + 1), kUntouched);
  // A piece of a row that reaches past the screen is cut at its edge.
  Fill(0, kUntouched);
  R_VideoErase(SCREENWIDTH - 4, 3, 100);
  R_VideoErase(-5, 4, 7);
  R_VideoErase(0, SCREENHEIGHT, 10);
  EXPECT_EQ(Px(0, SCREENWIDTH - 1, 3), 0x123456u);
  EXPECT_EQ(Px(0, SCREENWIDTH - 5, 3), kUntouched);
  EXPECT_EQ(Px(0, 1, 4), 0x123456u);
  EXPECT_EQ(Px(0, 2, 4), kUntouched);
}

// A heads-up line that was shown over a reduced view's border is erased to
// the border picture, and the view under it is left alone.
TEST(BorderErase, AnErasedLineShowsTheBorder)
{
  Prepare({640, 480, 8, false});
  R_FillBackScreen();
  Fill(0, kUntouched);
  hu_textline_t line;
  HUlib_initTextLine(&line, 0, viewwindowy - 4, hu_font, HU_FONTSTART, CR_RED, VPT_NONE);
  line.needsupdate = 4;
  HUlib_eraseTextLine(&line);
  const int y = viewwindowy - 4;  // line.y is in screen rows here
  EXPECT_EQ(Px(0, 10, y), Px(1, 10, y));
  EXPECT_NE(Px(0, 10, y), kUntouched);
  EXPECT_EQ(Px(0, viewwindowx + 5, viewwindowy + 2), kUntouched);
  EXPECT_EQ(Px(0, viewwindowx - 3, viewwindowy + 2), Px(1, viewwindowx - 3, viewwindowy + 2));
}

// A reduced view through the whole frame, as kept pictures.
TEST(BorderGolden, ReducedViewFrames)
{
  static const struct {
    int width, height;
    const char *name, *md5;
  } frames[] = {
    {320, 200, "border_8_320x200", "3129bb87d0445b7d46867da869aac922"},
    {1280, 720, "border_8_1280x720", "e42bcc6195f48c2f95af511150a1cc02"},
  };
  for (const auto &f : frames) {
    Prepare({f.width, f.height, 8, false});
    RS_StartLevel(1);
    RS_SetView(256, 256, 225);
    R_FillBackScreen();
    RS_RenderFrame();
    RS_ExpectGolden(f.name, f.md5);
  }
}

}  // namespace
