// Golden images of the software view: fixed views of the sample maps, each
// checked by eye once and kept as a PNG beside this file (tests/golden/), and
// pinned by the MD5 of its visible pixels. A view must match both, with the
// second drawing thread as without it.
//
// To accept changed pictures after checking them by eye:
//   OSTREL_UPDATE_GOLDEN=1 build/tests/r_golden_test
// rewrites the PNGs; then pin the MD5s it prints.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "d_player.h"
#include "info.h"
#include "p_mobj.h"
#include "r_drawflush.h"
#include "render_support.h"
#include "test_support.h"

namespace {

struct Golden {
  const char *name;
  int map, width, height;
  double x, y, angle, pitch;
  void (*extra)(void);  // things and the weapon, after the view is placed
  const char *md5;
};

void Pistol(void)
{
  RS_SetWeapon(S_PISTOL, 0, 32);
}

// A monster behind the barred window and one in front of it.
void BehindAndBeforeTheBars(void)
{
  RS_SpawnThing(MT_POSSESSED, 490, 867, 0);
  RS_SpawnThing(MT_SHOTGUY, 570, 880, 180);
}

// The three sprite pipelines besides the plain one: the shadow (fuzz), a
// player colour (translated) and a translucent object, lined up.
void SpritePipelines(void)
{
  RS_SpawnThing(MT_SHADOWS, 300, 200, 225);
  RS_SpawnThing(MT_PLAYER, 300, 280, 180, MF_TRANSLATION & (UINT64_C(1) << MF_TRANSSHIFT));
  RS_SpawnThing(MT_POSSESSED, 300, 360, 135, MF_TRANSLUCENT);
}

const Golden goldens[] = {
  // A one-sided room: the corner of MAP01's first hall.
  {"room", 1, 640, 400, 256, 256, 225, 0, nullptr, "4c89cc22b5325029b7b1d41d2f7f638b"},
  // Steps up out of the yard, under the sky.
  {"steps", 1, 640, 400, 700, 200, 80, 0, nullptr, "6e7de2c116cd1d05d0a4d02f469f399d"},
  // A window: a two-sided wall with upper and lower textures.
  {"window", 1, 640, 400, 300, 384, 0, 0, nullptr, "a70328a1f0dec41241e72718e34e10fe"},
  // The sky looked up into from the yard.
  {"sky", 1, 640, 400, 800, 256, 45, -25, nullptr, "d69dc4a6afb8346f21ed0bb4de54a55b"},
  // Lights and heights: steps down from a hall into a dim basement and its pool.
  {"heights", 2, 640, 400, 880, 1000, 0, 15, nullptr, "2bcfd4d0871490ceb7a907fccd4c4a78"},
  // A masked middle texture with sprites behind and in front of it.
  {"bars", 2, 640, 400, 650, 864, 180, 0, BehindAndBeforeTheBars, "8b79cb71adb8732692c0afdd45236905"},
  // Fuzz, translated and translucent sprites.
  {"sprites", 1, 640, 400, 128, 280, 0, 0, SpritePipelines, "a66c1fa0f89a8dcfe1237b0444ef1612"},
  // The weapon sprite, at 4:3.
  {"weapon", 1, 640, 480, 128, 128, 45, 0, Pistol, "6c4fb13394654856ee0860e6309d0a87"},
  // A wide screen, looking down into the pit.
  {"wide", 1, 1280, 720, 1000, 800, 10, 20, nullptr, "5da0c68e171ecf6c2ede67c342087f11"},
};

class GoldenView : public ::testing::TestWithParam<Golden> {};

TEST_P(GoldenView, MatchesItsPictureAndMD5)
{
  const Golden &g = GetParam();
  RS_SetResolution(g.width, g.height);
  RS_LoadData();
  RS_StartLevel(g.map);
  RS_SetView(g.x, g.y, g.angle, g.pitch);
  if (g.extra)
    g.extra();
  const int fuzz = fuzzpos;  // the shadows' pattern runs on from frame to frame
  RS_Render();
  RS_ExpectGolden(g.name, g.md5);

  // The second drawing thread draws the very same frame.
  const std::string md5 = RS_MD5();
  ASSERT_TRUE(RS_SetDrawingThread(true));
  fuzzpos = fuzz;
  RS_Render();
  EXPECT_EQ(RS_MD5(), md5) << "with the drawing thread";
  RS_SetDrawingThread(false);
}

INSTANTIATE_TEST_SUITE_P(SampleMaps, GoldenView, ::testing::ValuesIn(goldens),
                         [](const ::testing::TestParamInfo<Golden> &info) { return std::string(info.param.name); });

}  // namespace
