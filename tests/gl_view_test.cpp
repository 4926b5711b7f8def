// The OpenGL 3-D view in a window on a private X server, beside the software
// view of the same spot: the exact flat colours of a room at full light and
// a marker column of its wall; level views through one colormap row agreeing
// in the mean colours of 32 x 32 cells; the angle clipper hiding no wall the
// software view draws; the flashing background, the invulnerability looks,
// the palette flash, fog by distance and the weapon's side-view rule; and
// golden images, the same with one rasteriser thread as with eight.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "am_map.h"
#include "benchmap.h"
#include "d_event.h"
#include "d_main.h"
#include "d_player.h"
#include "g_game.h"
#include "g_state.h"
#include "gl_2d.h"
#include "gl_light.h"
#include "gl_main.h"
#include "gl_preprocess.h"
#include "gl_scene.h"
#include "gl_texture.h"
#include "info.h"
#include "level_support.h"
#include "m_configvars.h"
#include "p_setup.h"
#include "picture_lumps.h"
#include "r_bsp.h"
#include "r_main.h"
#include "r_segs.h"
#include "render_support.h"
#include "test_support.h"
#include "v_video.h"
#include "wad_fixtures.h"

extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

namespace {

// MAP32: a room at full light, floor "RSRED", ceiling "RSBLUE", its walls
// the marker texture (grey with one white column at x 20).
// MAP33: a long corridor at light 160 with a red floor, for fog by distance.
const char *const kMarkerRoom =
    "sector floor=0 ceil=128 floorflat=RSRED ceilflat=RSBLUE wall=MARKWALL light=255\n"
    "  rect 0,-256 512,256\n"
    "thing 1 128,0\n";
const char *const kCorridor =
    "sector floor=0 ceil=128 floorflat=RSRED ceilflat=RSBLUE wall=STONE1 light=160\n"
    "  rect 0,-64 4096,64\n"
    "thing 1 32,0\n";

// Palette indexes of the marker texture: a dark one and the brightest.
uint8_t grey_index, white_index;

// The sample's picture names and "MARKPIC", the texture "MARKWALL" of it.
std::string MarkerWad(void)
{
  ww_wad_t sample, wad;
  std::string err;
  EXPECT_TRUE(WW_ReadFile(SampleWadPath(), &sample, &err)) << err;
  int n;
  std::vector<uint8_t> pnames = PNamesWith(sample.lumps[(size_t)WW_FindLump(&sample, "PNAMES")].data, {"MARKPIC"}, &n);
  const std::vector<uint8_t> &pal = sample.lumps[(size_t)WW_FindLump(&sample, "PLAYPAL")].data;
  int best = -1, dark = 1000;
  for (int i = 0; i < 256; i++) {
    const int sum = pal[(size_t)i * 3] + pal[(size_t)i * 3 + 1] + pal[(size_t)i * 3 + 2];
    if (sum > best) {
      best = sum;
      white_index = (uint8_t)i;
    }
    if (std::abs(sum - 200) < dark) {
      dark = std::abs(sum - 200);
      grey_index = (uint8_t)i;
    }
  }
  WW_Init(&wad, "PWAD");
  WW_AddLump(&wad, "PNAMES", pnames);
  WW_AddLump(&wad, "TEXTURE2", WW_TextureLump({{"MARKWALL", 64, 128, {{0, 0, n}}}}));
  std::vector<TestColumn> cols(64);
  for (int x = 0; x < 64; x++)
    cols[(size_t)x] = {PostRun(0, 128, x == 20 ? white_index : grey_index)};
  WW_AddLump(&wad, "MARKPIC", PictureLump(64, 128, 0, 0, cols));
  return WriteWad(MakeTempDir() + "/marker.wad", wad);
}

void LoadData(void)
{
  static std::vector<std::string> pwads;
  if (pwads.empty()) {
    RS_SetResolution(640, 400);
    pwads = {BenchWadPath(), MarkerWad(), RS_WriteFixtureWad({{"MAP32", kMarkerRoom}, {"MAP33", kCorridor}})};
  }
  RS_LoadData(pwads);
}

typedef std::vector<uint32_t> Frame;

Frame Capture(void)
{
  Frame f;
  for (int y = 0; y < RS_Height(); y++)
    for (int x = 0; x < RS_Width(); x++)
      f.push_back(RS_Pixel(x, y));
  return f;
}

int R(uint32_t p) { return (int)(p >> 16 & 255); }
int G(uint32_t p) { return (int)(p >> 8 & 255); }
int B(uint32_t p) { return (int)(p & 255); }

struct View {
  const char *name;
  int map;
  double x, y, angle, pitch;
  const char *md5;  // of the OpenGL golden image
};

// The golden "room" viewpoint of the software renderer, fixture rooms, and
// (for the clipper) the level-scale map's viewpoints.
const View kViews[] = {
  {"room", 1, 256, 256, 225, 0, "f666076dce5f8e04aec5a06c610d1e26"},
  {"marker", 32, 240, 0, 0, 0, "bb9522b30a570d0a3edabee9497031d4"},
  {"marker_corner", 32, 64, -200, 45, 0, "85db18f9d84bd86681e5c0598d9d0e57"},
  {"window", 1, 300, 384, 0, 0, "8cc1612f36533b6fe87371c51cf32fac"},
};

// The linedef sides the software view draws over more than two columns.
std::set<std::pair<int, int>> WideSides(void)
{
  std::set<std::pair<int, int>> r;
  for (const drawseg_t *ds = drawsegs; ds < ds_p; ds++) {
    const seg_t *seg = ds->curline;
    if (!seg || !seg->linedef || ds->x2 - ds->x1 + 1 <= 2)
      continue;
    const int side = seg->sidedef == &sides[seg->linedef->sidenum[0]] ? 0 : 1;
    r.insert({(int)(seg->linedef - lines), side});
  }
  return r;
}

void Place(const View &v)
{
  RS_StartLevel(v.map);
  RS_RemoveThings();
  RS_SetView(v.x, v.y, v.angle, v.pitch);
}

// The software frames of the views and their wide sides, taken before the
// window opens; the window is then open for every test after.
struct Soft {
  Frame frame;
  std::set<std::pair<int, int>> sides;
};
std::vector<Soft> soft_views, soft_fixed, soft_bench;
Frame soft_invul;  // the marker view through the inverse colormap
bool have_gl;
std::string no_gl;
uint32_t flat_pixel[3];  // of the fixture flats, taken in software

void OpenWindow(void)
{
  static bool done;
  if (done)
    return;
  done = true;
  LoadData();
  RS_SetResolution(640, 400);
  for (int c = 0; c < 3; c++)
    flat_pixel[c] = RS_FlatColourPixel(c);
  for (const View &v : kViews) {
    Place(v);
    RS_Render();
    soft_views.push_back({Capture(), WideSides()});
    players[0].fixedcolormap = 1;
    RS_Render();
    soft_fixed.push_back({Capture(), {}});
    players[0].fixedcolormap = 0;
  }
  Place(kViews[1]);
  players[0].fixedcolormap = 32;
  RS_Render();
  soft_invul = Capture();
  players[0].fixedcolormap = 0;
  for (const bw_view_t &b : bw_views) {
    Place({b.name, BW_MAPNUM, b.x, b.y, b.angle, b.pitch, ""});
    RS_Render();
    soft_bench.push_back({{}, WideSides()});
  }
  have_gl = RS_SetVideoMode(RS_MODE_GL, &no_gl);
  if (have_gl)
    RS_SetResolution(640, 400);
}

struct GLView : ::testing::Test {
  void SetUp() override
  {
    OpenWindow();
    if (!have_gl)
      GTEST_SKIP() << no_gl;
    // As the frame driver has it for the 3-D view: colormapped textures.
    use_zell_cm = vtrue;
  }
  void TearDown() override
  {
    use_zell_cm = vfalse;
    players[0].fixedcolormap = 0;
    flashing_hom = 0;
    viewangleoffset = 0;
    gl_lightmode_default = 0;
    M_ChangeLightMode();
    RS_SetWeapon(0);
  }
};

// Pixels whose 5 x 5 neighbourhood in the software frame all has one colour.
std::vector<int> Interior(const Frame &f, uint32_t colour)
{
  std::vector<int> r;
  const int w = RS_Width(), h = RS_Height();
  for (int y = 2; y < h - 2; y++)
    for (int x = 2; x < w - 2; x++) {
      bool all = true;
      for (int dy = -2; dy <= 2 && all; dy++)
        for (int dx = -2; dx <= 2 && all; dx++)
          all = f[(size_t)(y + dy) * w + x + dx] == colour;
      if (all)
        r.push_back(y * w + x);
    }
  return r;
}

TEST_F(GLView, FlatColoursAndTheMarkerColumn)
{
  const size_t index = 1;  // "marker"
  Place(kViews[index]);
  RS_Render();
  const Frame gl = Capture();
  const Frame &soft = soft_views[index].frame;
  for (int colour : {RS_RED, RS_BLUE}) {
    const std::vector<int> inside = Interior(soft, flat_pixel[colour]);
    ASSERT_GT(inside.size(), 1000u) << colour;
    int wrong = 0;
    for (int i : inside)
      wrong += gl[(size_t)i] != flat_pixel[colour];
    EXPECT_EQ(wrong, 0) << "flat " << colour << " of " << inside.size();
  }

  // The marker column: on every row where the software view shows it, the
  // OpenGL view shows it within two pixels.
  const int w = RS_Width(), h = RS_Height();
  int rows = 0, missed = 0;
  for (int y = 0; y < h; y++) {
    // The wall's first and last rows are left out: where its edge falls
    // is the rasteriser's, not the texture's.
    std::vector<int> xs;
    auto white = [&](int x, int yy) {
      const uint32_t p = soft[(size_t)yy * w + x];
      return R(p) > 200 && G(p) > 200 && B(p) > 200;
    };
    for (int x = 0; x < w; x++)
      if (y > 0 && y < h - 1 && white(x, y) && white(x, y - 1) && white(x, y + 1))
        xs.push_back(x);
    for (int x : xs) {
      rows++;
      bool found = false;
      for (int dx = -2; dx <= 2 && !found; dx++) {
        if (x + dx < 0 || x + dx >= w)
          continue;
        const uint32_t p = gl[(size_t)y * w + x + dx];
        found = R(p) > 200 && G(p) > 200 && B(p) > 200;
      }
      if (!found && missed++ < 5)
        ADD_FAILURE() << "marker at " << x << "," << y << " not within two pixels";
    }
  }
  EXPECT_GT(rows, 50);
  EXPECT_EQ(missed, 0) << "of " << rows;
  RS_ExpectGLGolden("scene_marker", "bb9522b30a570d0a3edabee9497031d4");
}

// The mean colour of each 32 x 32 cell; the share of cells within `tolerance`
// on every channel.
double CellsAgreeing(const Frame &a, const Frame &b, int tolerance)
{
  const int w = RS_Width(), h = RS_Height();
  int cells = 0, agree = 0;
  for (int cy = 0; cy + 32 <= h; cy += 32)
    for (int cx = 0; cx + 32 <= w; cx += 32) {
      long sa[3] = {}, sb[3] = {};
      for (int y = cy; y < cy + 32; y++)
        for (int x = cx; x < cx + 32; x++) {
          const uint32_t pa = a[(size_t)y * w + x], pb = b[(size_t)y * w + x];
          sa[0] += R(pa), sa[1] += G(pa), sa[2] += B(pa);
          sb[0] += R(pb), sb[1] += G(pb), sb[2] += B(pb);
        }
      bool ok = true;
      for (int c = 0; c < 3; c++)
        ok = ok && std::abs(sa[c] - sb[c]) / 1024 <= tolerance;
      cells++;
      agree += ok;
    }
  return (double)agree / cells;
}

void WriteFrames(const std::string &name, const Frame &soft, const Frame &gl)
{
  const std::string dir = MakeTempDir();
  // The picture drawn last is the OpenGL one; write it, then the others
  // through the harness's PNG writer on a copy in screen order.
  RS_WritePNG(dir + "/" + name + "_gl.png");
  Frame diff(soft.size());
  for (size_t i = 0; i < soft.size(); i++)
    diff[i] = (uint32_t)(std::abs(R(soft[i]) - R(gl[i])) << 16 | std::abs(G(soft[i]) - G(gl[i])) << 8 |
                         std::abs(B(soft[i]) - B(gl[i])));
  FILE *f = fopen((dir + "/" + name + ".txt").c_str(), "w");
  if (f) {
    fprintf(f, "software and difference frames as hex rows\n");
    for (const Frame *fr : {&soft, (const Frame *)&diff})
      for (size_t i = 0; i < fr->size(); i++)
        fprintf(f, "%06x%c", (*fr)[i], (i + 1) % (size_t)RS_Width() ? ' ' : '\n');
    fclose(f);
  }
  ADD_FAILURE() << name << ": frames written to " << dir;
}

TEST_F(GLView, LevelViewsThroughOneColormapRowAgree)
{
  for (size_t i = 0; i < std::size(kViews); i++) {
    Place(kViews[i]);
    players[0].fixedcolormap = 1;
    RS_Render();
    const Frame gl = Capture();
    const double share = CellsAgreeing(soft_fixed[i].frame, gl, 24);
    EXPECT_GE(share, 0.95) << kViews[i].name;
    if (share < 0.95)
      WriteFrames(kViews[i].name, soft_fixed[i].frame, gl);
  }
}

TEST_F(GLView, TheClipperHidesNoVisibleWall)
{
  auto check = [](const View &v, const std::set<std::pair<int, int>> &wide) {
    Place(v);
    RS_Render();
    ASSERT_FALSE(wide.empty()) << v.name;
    int hidden = 0;
    for (const auto &s : wide)
      if (linerendered[s.second][s.first] != rendermarker && hidden++ < 5)
        ADD_FAILURE() << v.name << ": line " << s.first << " side " << s.second << " never reached the walls";
  };
  for (size_t i = 0; i < std::size(kViews); i++)
    check(kViews[i], soft_views[i].sides);
  for (int i = 0; i < bw_numviews; i++)
    check({bw_views[i].name, BW_MAPNUM, bw_views[i].x, bw_views[i].y, bw_views[i].angle, bw_views[i].pitch, ""},
          soft_bench[(size_t)i].sides);
}

TEST_F(GLView, GoldenViews)
{
  for (const View &v : kViews) {
    Place(v);
    RS_Render();
    RS_ExpectGLGolden(std::string("scene_") + v.name, v.md5);
  }
}

// One frame of nothing but its background.
Frame EmptyScene(void)
{
  R_SetupFrame(&players[0]);
  glq_InitDrawScene();
  glq_StartDrawScene();
  glq_EndDrawScene();
  RS_PresentAndRead();
  return Capture();
}

TEST_F(GLView, FlashingBackground)
{
  Place(kViews[1]);
  flashing_hom = 1;
  const int tic = gametic;
  for (int t : {0, 8, 9, 19, 20, 28, 29}) {
    gametic = t;
    const uint32_t p = EmptyScene()[(size_t)(RS_Height() / 2 * RS_Width() + RS_Width() / 2)];
    EXPECT_EQ(p, t % 20 <= 8 ? 0xFF0000u : 0u) << t;
  }
  gametic = tic;
}

TEST_F(GLView, InvulnerabilityLooks)
{
  const int zell = gl_zell_colormaps;
  Place(kViews[1]);
  const std::vector<int> floor = Interior(soft_views[1].frame, flat_pixel[RS_RED]);
  ASSERT_GT(floor.size(), 1000u);

  // Colormapped textures: the inverse colormap's colours, as in software.
  gl_zell_colormaps = 1;
  players[0].fixedcolormap = 32;
  RS_Render();
  Frame gl = Capture();
  EXPECT_EQ(invul_method, (unsigned)INVUL_COLORMAP);
  int wrong = 0;
  for (int i : floor)
    wrong += gl[(size_t)i] != soft_invul[(size_t)i];
  EXPECT_EQ(wrong, 0);

  // Without them, a grey image wherever the view draws.
  gl_zell_colormaps = 0;
  RS_Render();
  gl = Capture();
  ASSERT_EQ(invul_method, (unsigned)INVUL_GREY);
  int coloured = 0;
  for (size_t i = 0; i < gl.size(); i++) {
    const uint32_t p = gl[i];
    if (!(R(p) == G(p) && G(p) == B(p)) && coloured++ < 5)
      ADD_FAILURE() << "pixel " << i % (size_t)RS_Width() << "," << i / (size_t)RS_Width() << " is " << std::hex << p;
  }
  EXPECT_EQ(coloured, 0);
  gl_zell_colormaps = zell;
}

// In a child process whose driver claims OpenGL 1.2: the inverted image.
TEST_F(GLView, InvertedInvulnerabilityOnOpenGL12)
{
  const char *override_version = getenv("MESA_GL_VERSION_OVERRIDE");
  if (!override_version || std::string(override_version) != "1.2") {
    RunResult r = RunProgram({"/proc/self/exe", "--gtest_filter=GLView.InvertedInvulnerabilityOnOpenGL12"},
                             {"MESA_GL_VERSION_OVERRIDE=1.2", "OSTREL_TEST_DISPLAY=" + RS_Display()});
    EXPECT_EQ(r.status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_NE(r.out.find("[  PASSED  ] 1 test"), std::string::npos);
    if (r.out.find("[  SKIPPED ]") != std::string::npos)
      GTEST_SKIP() << "no OpenGL 1.2 context in the child";
    return;
  }
  if (gl_version > OPENGL_VERSION_1_2)
    GTEST_SKIP() << "the driver did not take the override: " << RS_GLVersion();
  const int zell = gl_zell_colormaps;
  gl_zell_colormaps = 0;
  Place(kViews[1]);
  RS_Render();
  const Frame normal = Capture();
  players[0].fixedcolormap = 32;
  RS_Render();
  const Frame inverted = Capture();
  EXPECT_EQ(invul_method, (unsigned)INVUL_INVERT);
  // The flats at full light (the walls' fake contrast is not drawn under a
  // fixed colormap).
  std::vector<int> flats = Interior(soft_views[1].frame, flat_pixel[RS_RED]);
  const std::vector<int> ceiling = Interior(soft_views[1].frame, flat_pixel[RS_BLUE]);
  flats.insert(flats.end(), ceiling.begin(), ceiling.end());
  ASSERT_GT(flats.size(), 1000u);
  int wrong = 0;
  for (int i : flats)
    for (int c = 0; c < 3; c++) {
      const int n = (int)(normal[(size_t)i] >> (8 * c) & 255), v = (int)(inverted[(size_t)i] >> (8 * c) & 255);
      wrong += std::abs(255 - n - v) > 1;
    }
  EXPECT_EQ(wrong, 0);
  gl_zell_colormaps = zell;
}

TEST_F(GLView, PaletteFlashBlendsOverTheView)
{
  Place(kViews[1]);
  const std::vector<int> floor = Interior(soft_views[1].frame, flat_pixel[RS_RED]);
  ASSERT_GT(floor.size(), 1000u);
  glq_SetPalette(12);
  RS_Render();
  const Frame gl = Capture();
  glq_SetPalette(0);
  const double a = 4 / 11.0, flash[3] = {1, 1, 0.4};
  const uint32_t base = flat_pixel[RS_RED];
  const int want[3] = {(int)lround(R(base) * (1 - a) + 255 * flash[0] * a),
                       (int)lround(G(base) * (1 - a) + 255 * flash[1] * a),
                       (int)lround(B(base) * (1 - a) + 255 * flash[2] * a)};
  int wrong = 0;
  for (int i : floor) {
    const uint32_t p = gl[(size_t)i];
    wrong += std::abs(R(p) - want[0]) > 2 || std::abs(G(p) - want[1]) > 2 || std::abs(B(p) - want[2]) > 2;
  }
  EXPECT_EQ(wrong, 0) << "want " << want[0] << "," << want[1] << "," << want[2];
}

// The floor of the long corridor near the viewer and far down it.
std::pair<int, int> NearAndFarFloor(void)
{
  Place({"corridor", 33, 32, 0, 0, 0, ""});
  RS_Render();
  const Frame f = Capture();
  const int w = RS_Width(), h = RS_Height();
  auto brightness = [&](int y) {
    const uint32_t p = f[(size_t)y * w + w / 2];
    return R(p) + G(p) + B(p);
  };
  return {brightness(h - 4), brightness(h / 2 + 6)};
}

TEST_F(GLView, FogDarkensWithDistanceOnlyInTheFogMode)
{
  const auto plain = NearAndFarFloor();
  EXPECT_EQ(plain.first, plain.second);
  gl_lightmode_default = gl_lightmode_fogbased;
  M_ChangeLightMode();
  const auto fogged = NearAndFarFloor();
  EXPECT_GT(fogged.first, fogged.second + 30);
}

TEST_F(GLView, WeaponOnlyWithinAnEighthOfATurnAside)
{
  for (const auto &c : std::vector<std::pair<int, bool>>{{1 << 29, true}, {1 << 30, false}}) {
    Place(kViews[0]);
    viewangleoffset = c.first;
    RS_Render();
    const Frame bare = Capture();
    RS_SetWeapon(S_PISTOL);
    RS_Render();
    const Frame armed = Capture();
    RS_SetWeapon(0);
    EXPECT_EQ(bare != armed, c.second) << c.first;
  }
}

TEST_F(GLView, TexturedAutomap)
{
  const int textured = map_textured;
  map_textured = 1;
  Place(kViews[0]);
  RS_Render();  // marks what the view sees
  RS_RunTics(1);
  AM_SetResolution();
  event_t ev = {};
  ev.type = ev_keydown;
  ev.data1 = key_map;
  ASSERT_TRUE(AM_Responder(&ev));
  ev.type = ev_keyup;
  AM_Responder(&ev);
  ASSERT_TRUE(automapmode & am_active);
  // The automap's own background is not drawn through OpenGL yet: the
  // frame is cleared to black first, so that no earlier frame shows.
  auto draw = [](void) {
    V_FillRect(0, 0, 0, SCREENWIDTH, SCREENHEIGHT, 0);
    AM_Drawer();
    RS_PresentAndRead();
    return Capture();
  };
  const Frame first = draw();
  RS_ExpectGLGolden("scene_automap_textured", "5dcdf519be25628d71782f4f0556cac0");

  // The same number seen, other subsectors: the list stands until reset.
  const int here = (int)(players[0].mo->subsector - subsectors);
  int other = -1;
  for (int i = 0; i < numsubsectors && other < 0; i++)
    if (!map_subsectors[i])
      other = i;
  ASSERT_TRUE(map_subsectors[here] && other >= 0);
  map_subsectors[here] = 0;
  map_subsectors[other] = 1;
  EXPECT_EQ(draw(), first);
  glq_ResetTexturedAutomap();
  EXPECT_NE(draw(), first);
  AM_Stop();
  automapmode = 0;
  map_textured = textured;
}

// The golden images come out the same with one rasteriser thread as with
// eight.
TEST_F(GLView, GoldensWithOneAndEightThreads)
{
  if (getenv("LP_NUM_THREADS"))
    GTEST_SKIP() << "the child runs";
  for (const char *threads : {"1", "8"}) {
    RunResult r = RunProgram({"/proc/self/exe", "--gtest_filter=GLView.GoldenViews:GLView.TexturedAutomap"},
                             {std::string("LP_NUM_THREADS=") + threads, "OSTREL_TEST_DISPLAY=" + RS_Display()});
    EXPECT_EQ(r.status, 0) << threads << ": " << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
  }
}

}  // namespace
