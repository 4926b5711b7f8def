// The OpenGL automap's icons and line batch.
//
// Headless, over a room of the map builder: the icon list the automap
// fills for a fixed frame and gametic (kinds, places, radii, colours and
// turns of players, monsters, corpses, table and unknown sprites; the
// shadows from 4 pixels on and never for corpses; things culled by their
// shadow circle; nothing below a pixel; marks held at 8..128 pixels and
// pulsing in alpha over 32 tics); the icon quad's corners. Over the
// recording fake: the draw calls of icons and lines, and the icon pictures
// of ostrel.wad made into textures by the driver's abilities. In a window on
// a private X server: the icon mode at 640x480 as an overlay, icons cut at
// the overlay's frame, pinned as a golden image.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "am_map.h"
#include "d_event.h"
#include "d_player.h"
#include "g_game.h"
#include "g_state.h"
#include "gl_2d.h"
#include "gl_api.h"
#include "gl_fake.h"
#include "gl_main.h"
#include "gl_map.h"
#include "gl_texture.h"
#include "info.h"
#include "m_configvars.h"
#include "p_mobj.h"
#include "r_fps.h"
#include "r_main.h"
#include "render_support.h"
#include "st_stuff.h"
#include "test_support.h"
#include "v_palette.h"
#include "v_video.h"

extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

namespace {

// MAP31: one room of 2048 by 1024, the player in it at (512, 512).
const char *const kRoom =
    "sector floor=0 ceil=128 floorflat=RSRED ceilflat=RSBLUE wall=STONE1 light=255\n"
    "  rect 0,0 2048,1024\n"
    "thing 1 512,512\n";

void LoadData(void)
{
  static std::string wad;
  if (wad.empty()) {
    RS_SetScreenBlocks(11);
    RS_SetResolution(640, 400);
    wad = RS_WriteFixtureWad({{"MAP31", kRoom}});
  }
  RS_LoadData({wad});
}

// A key down and up, straight to the automap.
void PressKey(int key)
{
  event_t ev = {};
  ev.type = ev_keydown;
  ev.data1 = key;
  AM_Responder(&ev);
  ev.type = ev_keyup;
  AM_Responder(&ev);
}

// One queued icon as the automap asked for it.
struct Icon {
  int kind;
  float x, y, radius, angle;
  int r, g, b, a;
};

std::vector<Icon> Recorded(void)
{
  std::vector<Icon> out;
  for (int k = 0; k < am_icon_count; k++) {
    const map_nice_thing_t *q = (const map_nice_thing_t *)map_things[k].data;
    for (int i = 0; i < map_things[k].count; i++) {
      const vbo_xy_uv_rgba_t *v = q[i].v;
      const float x = (v[0].x + v[2].x) / 2, y = (v[0].y + v[2].y) / 2;
      // Corner 1 lies at (s + c, s - c) from the middle.
      const float dx = v[0].x - x, dy = v[0].y - y;
      const float s = (dx + dy) / 2, c = (dx - dy) / 2;
      out.push_back({k, x, y, sqrtf(s * s + c * c), atan2f(s, c), v[0].r, v[0].g, v[0].b, v[0].a});
    }
  }
  return out;
}

// The frame of a window at the map's origin, at `scale` (16.16 pixels per
// automap unit), neither following nor turning.
void SetWindow(fixed_t scale)
{
  automapmode = am_active;
  scale_mtof = scale;
  scale_ftom = FixedDiv(FRACUNIT, scale);
  m_x = m_y = 0;
  m_w = FixedMul(f_w << FRACBITS, scale_ftom);
  m_h = FixedMul(f_h << FRACBITS, scale_ftom);
  m_x2 = m_w;
  m_y2 = m_h;
}

// The software drawer sets the frame's variables; the icons are then
// listed as the OpenGL mode lists them, with float twins.
std::vector<Icon> ListIcons(void)
{
  AM_Drawer();
  am_frame.precise = 1;
  AM_DrawNiceThings();
  return Recorded();
}

struct IconList : ::testing::Test {
  void SetUp() override
  {
    LoadData();
    RS_StartLevel(31);
    RS_RemoveThings();
    players[0].mo->angle = 0;
    movement_smooth = 0;
    AM_SetResolution();
    PressKey(key_map);
    ASSERT_TRUE(automapmode & am_active);
  }
  void TearDown() override
  {
    AM_clearMarks();
    AM_Stop();
    automapmode = 0;
    vmq_cheating = 0;
    gametic = 0;
  }
};

TEST_F(IconList, KindsPlacesRadiiColoursAndShadows)
{
  // Half a pixel a map unit: x / 2 across, f_h - y / 2 down.
  SetWindow(1 << 19);
  RS_SpawnThing(MT_POSSESSED, 200, 300, 90);
  RS_SpawnThing(MT_POSSESSED, 300, 300, 0, MF_CORPSE);
  RS_SpawnThing(MT_MISC11, 400, 300, 90);     // a medikit: the table's radius 16, no turn
  RS_SpawnThing(MT_BARREL, 500, 300, 180);     // not in the table: its own radius 10, turning
  RS_SpawnThing(MT_MISC11, 1300, 300);         // its shadow circle reaches x 639.6
  RS_SpawnThing(MT_MISC11, 1302, 300);         // and this one's begins at 640.6
  vmq_cheating = 2;

  const float h = (float)f_h;
  const byte *pal = V_GetPlaypal() + mapcolor_plyr[0] * 3;
  const float kPi = 3.14159265f;
  const std::vector<Icon> want = {
    {am_icon_shadow, 100, h - 150, 13, -kPi / 2, 0, 0, 0, 128},   // the monster's
    {am_icon_shadow, 200, h - 150, 10.4f, 0, 0, 0, 0, 128},       // the medikit's
    {am_icon_shadow, 250, h - 150, 6.5f, kPi, 0, 0, 0, 128},      // the barrel's
    {am_icon_shadow, 650, h - 150, 10.4f, 0, 0, 0, 0, 128},
    {am_icon_shadow, 256, h - 256, 10.4f, 0, 0, 0, 0, 128},       // the player's
    {am_icon_corpse, 150, h - 150, 10, 0, 120, 0, 0, 128},
    {am_icon_normal, 250, h - 150, 5, kPi, 220, 180, 100, 255},
    {am_icon_health, 200, h - 150, 8, 0, 100, 100, 200, 255},
    {am_icon_health, 650, h - 150, 8, 0, 100, 100, 200, 255},
    {am_icon_monster, 100, h - 150, 10, -kPi / 2, 200, 0, 0, 255},
    {am_icon_player, 256, h - 256, 8, 0, pal[0], pal[1], pal[2], 255},
  };
  std::vector<Icon> got = ListIcons();
  // Within a kind the order is the sectors' thing lists'; compare as sets.
  auto key = [](const Icon &i) { return std::make_tuple(i.kind, lroundf(i.x * 10), lroundf(i.y * 10)); };
  std::sort(got.begin(), got.end(), [&](const Icon &a, const Icon &b) { return key(a) < key(b); });
  std::vector<Icon> sorted = want;
  std::sort(sorted.begin(), sorted.end(), [&](const Icon &a, const Icon &b) { return key(a) < key(b); });
  ASSERT_EQ(got.size(), sorted.size());
  for (size_t i = 0; i < got.size(); i++) {
    const Icon &g = got[i], &w = sorted[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(g.kind, w.kind);
    EXPECT_NEAR(g.x, w.x, 0.01);
    EXPECT_NEAR(g.y, w.y, 0.01);
    EXPECT_NEAR(g.radius, w.radius, 0.01);
    EXPECT_NEAR(std::remainder(g.angle - w.angle, 2 * kPi), 0, 0.001);
    EXPECT_EQ(std::make_tuple(g.r, g.g, g.b, g.a), std::make_tuple(w.r, w.g, w.b, w.a));
  }

  // Without the map cheat only the player.
  vmq_cheating = 0;
  got = ListIcons();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind, am_icon_shadow);
  EXPECT_EQ(got[1].kind, am_icon_player);
}

TEST_F(IconList, ShadowsFromFourPixelsAndNothingBelowOne)
{
  RS_SpawnThing(MT_BLOOD, 400, 300);  // the table's radius 8
  vmq_cheating = 2;
  struct Case {
    fixed_t scale;
    size_t blood, shadows;  // icons of the blood, shadows in all
  };
  // 0.5 pixels a map unit: 4 pixels, shadowed; an eighth: 1 pixel, and the
  // player's 2 pixels have no shadow either; a sixteenth: nothing but the
  // player at 1 pixel.
  for (const Case &c : {Case{1 << 19, 1, 2}, Case{1 << 17, 1, 0}, Case{1 << 16, 0, 0}}) {
    SCOPED_TRACE(c.scale);
    SetWindow(c.scale);
    const std::vector<Icon> got = ListIcons();
    size_t blood = 0, shadows = 0;
    for (const Icon &i : got) {
      blood += i.kind == am_icon_bullet;
      shadows += i.kind == am_icon_shadow;
    }
    EXPECT_EQ(blood, c.blood);
    EXPECT_EQ(shadows, c.shadows);
  }
}

TEST_F(IconList, MarksKeepTheirSizeAndPulse)
{
  SetWindow(1 << 19);
  AM_addMark();
  struct Case {
    fixed_t scale;
    int tic;
    float radius;
    int alpha;
  };
  for (const Case &c : {Case{1 << 19, 0, 8, 127}, Case{1 << 22, 8, 64, 191}, Case{1 << 24, 16, 128, 255},
                        Case{1 << 16, 24, 8, 191}, Case{1 << 19, 40, 8, 191}}) {
    SCOPED_TRACE(c.tic);
    SetWindow(c.scale);
    gametic = c.tic;
    const std::vector<Icon> got = ListIcons();
    const Icon *mark = nullptr;
    for (const Icon &i : got)
      if (i.kind == am_icon_mark)
        mark = &i;
    ASSERT_NE(mark, nullptr);
    EXPECT_NEAR(mark->radius, c.radius, 0.001);
    EXPECT_EQ(mark->a, c.alpha);
    EXPECT_EQ(std::make_tuple(mark->r, mark->g, mark->b), std::make_tuple(255, 255, 0));
    EXPECT_NEAR(mark->angle, 0, 1e-6);
  }
}

TEST_F(IconList, TurningTheMapTurnsEveryIcon)
{
  SetWindow(1 << 19);
  RS_SpawnThing(MT_MISC11, 400, 300, 45);
  vmq_cheating = 2;
  automapmode |= am_rotate;
  viewangle = 0;  // facing east: the map turns a quarter to put it up
  const float kPi = 3.14159265f;
  for (const Icon &i : ListIcons())
    EXPECT_NEAR(std::remainder(i.angle + kPi / 2, 2 * kPi), 0, 0.001) << i.kind;
}

// ---------------------------------------------------------------------------
// The quads and the draw calls
// ---------------------------------------------------------------------------

TEST(GLMapQuads, CornersAndTextureCoordinates)
{
  glq_ClearNiceThings();
  glq_AddNiceThing(am_icon_key, 100, 100, 8, 0, 1, 2, 3, 4);
  glq_AddNiceThing(am_icon_key, 100, 100, 8, 3.14159265f / 2, 1, 2, 3, 4);
  ASSERT_EQ(map_things[am_icon_key].count, 2);
  const map_nice_thing_t *q = (const map_nice_thing_t *)map_things[am_icon_key].data;
  struct Corner {
    float x, y, u, v;
  };
  // Unturned: 92..108 both ways, u to the right, v down.
  const Corner flat[4] = {{108, 92, 1, 0}, {92, 92, 0, 0}, {92, 108, 0, 1}, {108, 108, 1, 1}};
  // A quarter turn (s = 8, c = 0) moves each corner one place on.
  const Corner turned[4] = {{108, 108, 1, 0}, {108, 92, 0, 0}, {92, 92, 0, 1}, {92, 108, 1, 1}};
  for (int i = 0; i < 4; i++) {
    EXPECT_NEAR(q[0].v[i].x, flat[i].x, 1e-4) << i;
    EXPECT_NEAR(q[0].v[i].y, flat[i].y, 1e-4) << i;
    EXPECT_EQ(q[0].v[i].u, flat[i].u) << i;
    EXPECT_EQ(q[0].v[i].v, flat[i].v) << i;
    EXPECT_NEAR(q[1].v[i].x, turned[i].x, 1e-4) << i;
    EXPECT_NEAR(q[1].v[i].y, turned[i].y, 1e-4) << i;
    EXPECT_EQ(std::make_tuple(q[1].v[i].r, q[1].v[i].g, q[1].v[i].b, q[1].v[i].a),
              std::make_tuple(1, 2, 3, 4));
  }
  // A kind out of range queues nothing.
  glq_AddNiceThing(-1, 0, 0, 8, 0, 0, 0, 0, 0);
  glq_AddNiceThing(am_icon_count, 0, 0, 8, 0, 0, 0, 0, 0);
  int total = 0;
  for (int k = 0; k < am_icon_count; k++)
    total += map_things[k].count;
  EXPECT_EQ(total, 2);
  glq_ClearNiceThings();
  EXPECT_EQ(map_things[am_icon_key].count, 0);
  EXPECT_NE(map_things[am_icon_key].data, nullptr) << "storage is kept";
}

struct FakeMap : ::testing::Test {
  void SetUp() override
  {
    LoadData();
    FakeGL_Start("2.0", "GL_ARB_texture_non_power_of_two");
  }
  void TearDown() override
  {
    glq_ClearNiceThings();
    M_ArrayClear(&map_lines);
    FakeGL_Uninstall();
  }
};

std::vector<FakeGLCall> CallsNamed(const std::string &name)
{
  std::vector<FakeGLCall> out;
  for (const FakeGLCall &c : fake_gl.calls)
    if (c.name == name)
      out.push_back(c);
  return out;
}

TEST_F(FakeMap, IconsDrawByKindInsideTheScissor)
{
  glq_ClearNiceThings();
  glq_AddNiceThing(am_icon_monster, 10, 10, 4, 0, 255, 0, 0, 255);
  glq_AddNiceThing(am_icon_shadow, 10, 10, 5, 0, 0, 0, 0, 128);
  glq_AddNiceThing(am_icon_monster, 30, 10, 4, 0, 255, 0, 0, 255);
  FakeGL_ClearCalls();
  glq_DrawNiceThings(80, 72, 480, 336);

  const auto scissor = CallsNamed("glScissor");
  ASSERT_EQ(scissor.size(), 1u);
  EXPECT_EQ(scissor[0].args, (std::vector<double>{80, (double)SCREENHEIGHT - 72 - 336, 480, 336}));
  // Shadows first, then the monsters: 4 and 8 vertices of quads.
  const auto draws = CallsNamed("glDrawArrays");
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].args, (std::vector<double>{GL_QUADS, 0, 4}));
  EXPECT_EQ(draws[1].args, (std::vector<double>{GL_QUADS, 0, 8}));
  for (const char *name : {"glVertexPointer", "glTexCoordPointer", "glColorPointer"}) {
    const auto p = CallsNamed(name);
    ASSERT_EQ(p.size(), 2u) << name;
    EXPECT_EQ(p[0].args[2], 20) << name << ": the stride";
  }
  // The scissor test goes off at the end; the alpha test stays off.
  std::vector<double> last_scissor, alpha;
  for (const FakeGLCall &c : fake_gl.calls)
    if ((c.name == "glEnable" || c.name == "glDisable") && c.args[0] == GL_SCISSOR_TEST)
      last_scissor = {c.name == "glEnable" ? 1.0 : 0.0};
    else if ((c.name == "glEnable" || c.name == "glDisable") && c.args[0] == GL_ALPHA_TEST)
      alpha.push_back(c.name == "glEnable" ? 1.0 : 0.0);
  EXPECT_EQ(last_scissor, std::vector<double>{0});
  EXPECT_EQ(alpha, std::vector<double>{0});
  EXPECT_EQ(FakeGL_Count("glDisableClientState"), FakeGL_Count("glEnableClientState")) << "arrays left on";
}

TEST_F(FakeMap, LinesDrawInOneCallAndNothingWhenNoneAreQueued)
{
  M_ArrayClear(&map_lines);
  FakeGL_ClearCalls();
  glq_DrawMapLines();
  EXPECT_TRUE(fake_gl.calls.empty());

  glq_DrawLine(1, 2, 30, 40, 176);
  glq_DrawLine(5, 5, 6, 6, 4);
  glq_DrawLine(7, 7, 8, 8, 4);
  glq_DrawMapLines();
  const auto draws = CallsNamed("glDrawArrays");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].args, (std::vector<double>{GL_LINES, 0, 6}));
  const auto vp = CallsNamed("glVertexPointer"), cp = CallsNamed("glColorPointer");
  ASSERT_EQ(vp.size(), 1u);
  ASSERT_EQ(cp.size(), 1u);
  EXPECT_EQ(vp[0].args[2], 12);
  EXPECT_EQ(cp[0].args[2], 12);
  EXPECT_EQ(FakeGL_Count("glTexCoordPointer"), 0);
}

TEST_F(FakeMap, IconPicturesBecomeTexturesAsTheDriverAllows)
{
  struct Case {
    const char *extensions;
    int uploads;  // glTexImage2D of 32x32
    int generated;  // glGenerateMipmapEXT
  };
  // Every kind has a picture in ostrel.wad; the four arrow kinds share a
  // lump but each gets its texture. Without either extension the names
  // exist with nothing in them.
  for (const Case &c : {Case{"GL_ARB_texture_non_power_of_two", 14, 0},
                        Case{"GL_ARB_framebuffer_object", 14, 14}, Case{"", 0, 0}}) {
    SCOPED_TRACE(c.extensions);
    FakeGL_Start("2.0", c.extensions);
    FakeGL_ClearCalls();
    testing::internal::CaptureStdout();
    glq_InitMapPics();
    testing::internal::GetCapturedStdout();
    int uploads = 0;
    for (const FakeGLCall &call : CallsNamed("glTexImage2D"))
      uploads += call.args[3] == 32 && call.args[4] == 32;
    EXPECT_EQ(uploads, c.uploads);
    EXPECT_EQ(FakeGL_Count("glGenerateMipmapEXT"), c.generated);
    EXPECT_EQ(FakeGL_Count("glGenTextures"), 14);
    for (int k = 0; k < am_icon_count; k++) {
      EXPECT_GE(am_icons[k].lumpnum, 0) << am_icons[k].lumpname;
      EXPECT_GT(am_icons[k].tex_id, 0) << am_icons[k].name;
    }
  }
}

// ---------------------------------------------------------------------------
// In a window
// ---------------------------------------------------------------------------

TEST(GLMapWindow, IconModeOverlayCutAtItsFrame)
{
  LoadData();
  std::string why;
  RS_SetResolution(640, 480);
  if (!RS_SetVideoMode(RS_MODE_GL, &why))
    GTEST_SKIP() << why;
  RS_SetResolution(640, 480);
  RS_StartLevel(31);
  RS_RemoveThings();
  RS_SetView(900, 512, 0);
  RS_Render();
  const int appearance = map_things_appearance, textured = map_textured;
  map_things_appearance = 2;
  map_textured = 0;
  map_overlay_pos_x = 40;
  map_overlay_pos_y = 30;
  map_overlay_pos_width = 240;
  map_overlay_pos_height = 140;
  vmq_cheating = 2;
  AM_SetResolution();
  PressKey(key_map);
  PressKey(key_map_overlay);
  ASSERT_TRUE(automapmode & am_overlay);
  AM_SetPosition();
  ASSERT_EQ(std::make_tuple(f_x, f_y, f_w, f_h), std::make_tuple(80, 72, 480, 336));
  // A pixel a map unit, the window on the player: map x 660..1140 and y
  // 344..680 in the frame.
  scale_mtof = 1 << 20;
  scale_ftom = FixedDiv(FRACUNIT, scale_mtof);
  m_x = 660 << 12;
  m_y = 344 << 12;
  m_w = 480 << 12;
  m_h = 336 << 12;
  m_x2 = m_x + m_w;
  m_y2 = m_y + m_h;
  RS_SpawnThing(MT_POSSESSED, 820, 600, 135);
  RS_SpawnThing(MT_MISC11, 1000, 560);
  RS_SpawnThing(MT_BARREL, 780, 420);
  RS_SpawnThing(MT_POSSESSED, 1040, 450, 0, MF_CORPSE);
  RS_SpawnThing(MT_MISC11, 664, 500);  // across the frame's left edge
  RS_SpawnThing(MT_BLOOD, 1100, 660);
  AM_addMark();

  // Black around the frame, grey in it, so that the shadows show.
  const byte *pal = V_GetPlaypal();
  int grey = 0;
  for (int i = 0; i < 256; i++)
    if (std::abs(pal[i * 3] + pal[i * 3 + 1] + pal[i * 3 + 2] - 384) <
        std::abs(pal[grey * 3] + pal[grey * 3 + 1] + pal[grey * 3 + 2] - 384))
      grey = i;
  V_FillRect(0, 0, 0, SCREENWIDTH, SCREENHEIGHT, 0);
  V_FillRect(0, f_x, f_y, f_w, f_h, (byte)grey);
  AM_Drawer();
  // Some icon reaches past the frame's left edge.
  float leftmost = 1e9f;
  for (const Icon &i : Recorded())
    leftmost = std::min(leftmost, i.x - i.radius);
  EXPECT_LT(leftmost, 80.0f);

  ASSERT_TRUE(RS_PresentAndRead());
  int outside = 0, inside = 0;
  for (int y = 0; y < RS_Height(); y++)
    for (int x = 0; x < RS_Width(); x++) {
      const bool in = x >= 80 && x < 560 && y >= 72 && y < 408;
      (in ? inside : outside) += RS_Pixel(x, y) != 0;
    }
  EXPECT_EQ(outside, 0) << "pixels drawn outside the overlay's frame";
  EXPECT_GT(inside, 480 * 336 / 2);
  RS_ExpectGLGolden("automap_icons_overlay", "6faa7b9ce4fe4028d024af16bfbcc548");

  AM_clearMarks();
  AM_Stop();
  automapmode = 0;
  vmq_cheating = 0;
  map_things_appearance = appearance;
  map_textured = textured;
  map_overlay_pos_x = map_overlay_pos_y = 0;
  map_overlay_pos_width = 320;
  map_overlay_pos_height = 200;
}

}  // namespace
