// The status-bar widgets over the sample's bar digits, at 320x200 and
// 640x400: what a number field shows for each value (clamped negatives,
// digits cut to the field, zero, the blank value), that a widget switched off
// neither draws nor erases, and that an icon whose index goes to -1 erases
// the old picture and draws nothing. Each case compares the whole frame
// with the same pictures put there one by one.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "m_configvars.h"
#include "r_data.h"
#include "render_support.h"
#include "st_lib.h"
#include "v_palette.h"
#include "v_video.h"
#include "w_wad.h"

namespace {

std::vector<uint32_t> Screen(int scrn)
{
  std::vector<uint32_t> px;
  for (int y = 0; y < RS_Height(); y++) {
    const uint32_t *row = (const uint32_t *)(screens[scrn].data + (size_t)y * screens[scrn].byte_pitch);
    px.insert(px.end(), row, row + RS_Width());
  }
  return px;
}

// The background screen a pattern of its own, the frame another.
void Paint(void)
{
  for (int y = 0; y < RS_Height(); y++) {
    uint32_t *bg = (uint32_t *)(screens[ST_BG].data + (size_t)y * screens[ST_BG].byte_pitch);
    uint32_t *fg = (uint32_t *)(screens[ST_FG].data + (size_t)y * screens[ST_FG].byte_pitch);
    for (int x = 0; x < RS_Width(); x++) {
      bg[x] = 0x103050u + (uint32_t)((x ^ y) & 15);
      fg[x] = 0x602010u;
    }
  }
}

struct Digits {
  patchnum_t tall[10];
  Digits()
  {
    char name[16];
    for (int i = 0; i < 10; i++) {
      snprintf(name, sizeof(name), "STTNUM%d", i);
      R_SetPatchNum(&tall[i], name);
    }
  }
};

struct WidgetTest : ::testing::TestWithParam<int> {
  void SetUp() override
  {
    int scale = GetParam();
    RS_SetScreenBlocks(11);
    RS_SetResolution(320 * scale, 200 * scale);
    RS_LoadData();
    sts_always_red = 1;
  }
};

TEST_P(WidgetTest, NumberFieldsShowTheirValues)
{
  static const Digits d;
  const int w = d.tall[0].width, h = d.tall[0].height;
  struct Case {
    int value, places;
    const char *shown;  // null: the field is blank
  } cases[] = {
    {-150, 3, "-99"}, {-20, 2, "-9"}, {-5, 3, "-5"}, {1234, 3, "234"}, {0, 3, "0"}, {7, 2, "7"},
    {1994, 3, nullptr}, {-1994, 4, nullptr}, {-1994, 3, "-99"}, {42, 1, "2"},
  };
  const int x = 200, y = 100;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " in " + std::to_string(c.places));
    Paint();
    // By hand: the field erased, then the shown text's pictures from the
    // right edge leftwards.
    V_CopyRect(ST_BG, ST_FG, x - c.places * w, y, c.places * w, h,
               (patch_translation_e)(VPT_ALIGN_BOTTOM | VPT_STRETCH));
    if (c.shown) {
      int at = x;
      for (int i = (int)strlen(c.shown) - 1; i >= 0; i--) {
        at -= w;
        int lump = c.shown[i] == '-' ? W_GetNumForName("STTMINUS") : d.tall[c.shown[i] - '0'].lumpnum;
        V_DrawNumPatch(at, y, ST_FG, lump, CR_RED, (patch_translation_e)(VPT_NONE | VPT_ALIGN_BOTTOM));
      }
    }
    const std::vector<uint32_t> expected = Screen(ST_FG);

    Paint();
    int value = c.value;
    vboolean on = vtrue;
    st_number_t n;
    STlib_initNum(&n, x, y, d.tall, &value, &on, c.places);
    STlib_updateNum(&n, CR_RED, vtrue);
    EXPECT_TRUE(Screen(ST_FG) == expected);
  }
}

TEST_P(WidgetTest, AWidgetSwitchedOffNeitherDrawsNorErases)
{
  static const Digits d;
  Paint();
  const std::vector<uint32_t> untouched = Screen(ST_FG);
  int value = 123;
  vboolean off = vfalse;
  st_number_t n;
  STlib_initNum(&n, 200, 100, d.tall, &value, &off, 3);
  STlib_updateNum(&n, CR_RED, vtrue);
  st_percent_t per;
  STlib_initPercent(&per, 200, 100, d.tall, &value, &off, &d.tall[5]);
  STlib_updatePercent(&per, CR_RED, vtrue);
  st_multicon_t mi;
  int index = 3;
  STlib_initMultIcon(&mi, 100, 100, d.tall, &index, &off);
  STlib_updateMultIcon(&mi, vtrue);
  EXPECT_TRUE(Screen(ST_FG) == untouched);

  // Switched on, the same number draws, and then only when it changes.
  vboolean on = vtrue;
  n.on = &on;
  STlib_updateNum(&n, CR_RED, vfalse);
  EXPECT_FALSE(Screen(ST_FG) == untouched);
  Paint();
  STlib_updateNum(&n, CR_RED, vfalse);
  EXPECT_TRUE(Screen(ST_FG) == untouched);
}

TEST_P(WidgetTest, AnIconGoingToNoneErasesItsPicture)
{
  static const Digits d;
  Paint();
  const std::vector<uint32_t> before = Screen(ST_FG);
  int index = 4;
  vboolean on = vtrue;
  st_multicon_t mi;
  STlib_initMultIcon(&mi, 150, 170, d.tall, &index, &on);
  STlib_updateMultIcon(&mi, vfalse);
  std::vector<uint32_t> drawn = Screen(ST_FG);
  EXPECT_FALSE(drawn == before);

  // The rectangle the picture covered comes back from the background, and
  // nothing else changes.
  index = -1;
  STlib_updateMultIcon(&mi, vfalse);
  const std::vector<uint32_t> erased = Screen(ST_FG);
  Paint();
  V_CopyRect(ST_BG, ST_FG, 150 - d.tall[4].leftoffset, 170 - d.tall[4].topoffset, d.tall[4].width,
             d.tall[4].height, (patch_translation_e)(VPT_ALIGN_BOTTOM | VPT_STRETCH));
  EXPECT_TRUE(erased == Screen(ST_FG));
  EXPECT_EQ(mi.oldinum, -1);
}

INSTANTIATE_TEST_SUITE_P(Sizes, WidgetTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int> &info) {
                           return std::to_string(320 * info.param) + "x" + std::to_string(200 * info.param);
                         });

}  // namespace
