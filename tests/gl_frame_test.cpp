// The whole OpenGL frame in a window on a private X server, beside the
// software frames of the same spots: golden images of the golden views with
// their things; through one colormap row each sprite where the software
// view has it and the level views' cells alike outside the sky; translucent
// and ghostly sprites over what lies behind them; no clear colour through
// seamless walls; the sky of a yard in each sky mode and a box of six
// faces; a missing lower texture's gap filled with and without the
// stencil; the health bar's colour; the engine's own -autoshot picture; and
// a demo's checksums in the OpenGL mode and without drawing.

#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "d_player.h"
#include "g_state.h"
#include "gl_api.h"
#include "gl_main.h"
#include "gl_sky.h"
#include "gl_sprite.h"
#include "gl_vertex.h"
#include "golden_views.h"
#include "info.h"
#include "level_support.h"
#include "lift_room.h"
#include "m_configvars.h"
#include "m_settings.h"
#include "p_maputl.h"
#include "p_mobj.h"
#include "p_setup.h"
#include "p_tick.h"
#include "picture_lumps.h"
#include "r_data.h"
#include "r_drawflush.h"
#include "r_main.h"
#include "r_patch.h"
#include "r_sky.h"
#include "render_support.h"
#include "run_until.h"
#include "test_support.h"
#include "v_palette.h"
#include "wad_fixtures.h"
#include "wadwriter.h"

extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

namespace {

// MAP29: the lift room (lift_room.h). MAP30: a yard under the sky, 2048
// square, walls 256 high.
const char *const kYard =
    "sector floor=0 ceil=256 floorflat=RSRED ceilflat=F_SKY1 wall=STONE1 light=255\n"
    "  rect 0,0 2048,2048\n"
    "thing 1 1024,1024\n";
// MAP28: the yard with a sky floor too, for a box seen up and down.
const char *const kSkyYard =
    "sector floor=0 ceil=256 floorflat=F_SKY1 ceilflat=F_SKY1 wall=STONE1 light=255\n"
    "  rect 0,0 2048,2048\n"
    "thing 1 1024,1024\n";

// The six faces of the box "BOXSKY", each one palette colour far from the
// others.
uint8_t face_index[6];
uint32_t face_rgb[6];

std::string BoxWad(void)
{
  ww_wad_t sample, wad;
  std::string err;
  EXPECT_TRUE(WW_ReadFile(SampleWadPath(), &sample, &err)) << err;
  std::vector<uint8_t> pnames = sample.lumps[(size_t)WW_FindLump(&sample, "PNAMES")].data;
  const std::vector<uint8_t> &pal = sample.lumps[(size_t)WW_FindLump(&sample, "PLAYPAL")].data;
  auto rgb = [&](int i) {
    return (uint32_t)pal[(size_t)i * 3] << 16 | (uint32_t)pal[(size_t)i * 3 + 1] << 8 | pal[(size_t)i * 3 + 2];
  };
  auto dist = [](uint32_t a, uint32_t b) {
    int d = 0;
    for (int s = 0; s < 24; s += 8)
      d += std::abs((int)(a >> s & 255) - (int)(b >> s & 255));
    return d;
  };
  // Greedily the colours farthest from those already taken.
  for (int f = 0; f < 6; f++) {
    int best = 0, best_d = -1;
    for (int i = 0; i < 256; i++) {
      int d = f ? 1 << 30 : dist(rgb(i), 0);
      for (int g = 0; g < f; g++)
        d = std::min(d, dist(rgb(i), face_rgb[g]));
      if (d > best_d) {
        best_d = d;
        best = i;
      }
    }
    face_index[f] = (uint8_t)best;
    face_rgb[f] = rgb(best);
  }
  const uint32_t n = (uint32_t)(pnames[0] | pnames[1] << 8 | pnames[2] << 16);
  pnames.resize(4 + 8 * (size_t)n);
  std::vector<ww_texture_t> textures;
  WW_Init(&wad, "PWAD");
  std::string defs = "skybox BOXSKY {";
  for (int f = 0; f < 6; f++) {
    const std::string pic = "BOXP" + std::to_string(f), tex = "BOXF" + std::to_string(f);
    WW_PutName(&pnames, pic);
    textures.push_back({tex, 64, 64, {{0, 0, (int)n + f}}});
    WW_AddLump(&wad, pic, PictureLump(64, 64, 0, 0, std::vector<TestColumn>(64, {PostRun(0, 64, face_index[f])})));
    defs += " " + tex;
  }
  pnames[0] = (uint8_t)(n + 6);
  pnames[1] = (uint8_t)((n + 6) >> 8);
  pnames[2] = (uint8_t)((n + 6) >> 16);
  WW_AddLump(&wad, "PNAMES", pnames);
  WW_AddLump(&wad, "TEXTURE2", WW_TextureLump(textures));
  WW_AddText(&wad, "GLDEFS", defs + " }\n");
  return WriteWad(MakeTempDir() + "/box.wad", wad);
}

typedef std::vector<uint32_t> Frame;

int R(uint32_t p) { return (int)(p >> 16 & 255); }
int G(uint32_t p) { return (int)(p >> 8 & 255); }
int B(uint32_t p) { return (int)(p & 255); }
bool Near(uint32_t a, uint32_t b, int tolerance)
{
  return std::abs(R(a) - R(b)) <= tolerance && std::abs(G(a) - G(b)) <= tolerance &&
         std::abs(B(a) - B(b)) <= tolerance;
}
// The clear colour (0, 0.5, 0.5) as read back.
bool IsClearColour(uint32_t p)
{
  return R(p) == 0 && std::abs(G(p) - 128) <= 1 && std::abs(B(p) - 128) <= 1;
}

struct Box {
  int x1 = 1 << 30, y1 = 1 << 30, x2 = -1, y2 = -1;
  bool Empty() const { return x2 < 0; }
};
// The box of the pixels where two frames differ.
Box Differing(const Frame &a, const Frame &b)
{
  Box r;
  const int w = RS_Width();
  for (size_t i = 0; i < a.size(); i++)
    if (a[i] != b[i]) {
      const int x = (int)(i % (size_t)w), y = (int)(i / (size_t)w);
      r.x1 = std::min(r.x1, x), r.x2 = std::max(r.x2, x);
      r.y1 = std::min(r.y1, y), r.y2 = std::max(r.y2, y);
    }
  return r;
}

std::vector<mobj_t *> Things(void)
{
  std::vector<mobj_t *> r;
  for (thinker_t *th = P_NextThinker(NULL, th_all); th; th = P_NextThinker(th, th_all))
    if (th->function == P_MobjThinker && (mobj_t *)th != players[0].mo)
      r.push_back((mobj_t *)th);
  return r;
}

void Place(const GoldenView &v)
{
  RS_SetResolution(v.width, v.height);
  RS_StartLevel(v.map);
  RS_SetView(v.x, v.y, v.angle, v.pitch);
  if (v.extra)
    v.extra();
}

// Renders with each thing in turn lifted out of the map: the boxes of the
// pixels each thing covers, by thing order (empty when unseen).
std::vector<Box> SpriteBoxes(void)
{
  // The software shadows' pattern runs on from frame to frame.
  const int fuzz = fuzzpos;
  RS_Render();
  const Frame all = RS_Frame();
  std::vector<Box> r;
  for (mobj_t *mo : Things()) {
    P_UnsetThingPosition(mo);
    fuzzpos = fuzz;
    RS_Render();
    P_SetThingPosition(mo);
    r.push_back(Differing(all, RS_Frame()));
  }
  return r;
}

// The pixels showing sky: those that change with the sky texture.
std::vector<bool> SkyMask(void)
{
  const int fuzz = fuzzpos;
  RS_Render();
  const Frame a = RS_Frame();
  const int sky = skytexture;
  skytexture = R_TextureNumForName("STONE1");
  fuzzpos = fuzz;
  RS_Render();
  skytexture = sky;
  const Frame b = RS_Frame();
  std::vector<bool> r(a.size());
  for (size_t i = 0; i < a.size(); i++)
    r[i] = a[i] != b[i];
  return r;
}

// The mean colour of each 32 x 32 cell without sky; the share within
// `tolerance` on every channel.
double CellsAgreeing(const Frame &a, const Frame &b, const std::vector<bool> &sky, int tolerance, int w, int h)
{
  int cells = 0, agree = 0;
  for (int cy = 0; cy + 32 <= h; cy += 32)
    for (int cx = 0; cx + 32 <= w; cx += 32) {
      long sa[3] = {}, sb[3] = {};
      int n = 0;
      bool skyed = false;
      for (int y = cy; y < cy + 32; y++)
        for (int x = cx; x < cx + 32; x++) {
          const size_t i = (size_t)y * w + x;
          skyed = skyed || sky[i];
          sa[0] += R(a[i]), sa[1] += G(a[i]), sa[2] += B(a[i]);
          sb[0] += R(b[i]), sb[1] += G(b[i]), sb[2] += B(b[i]);
          n++;
        }
      if (skyed)
        continue;
      bool ok = true;
      for (int c = 0; c < 3; c++)
        ok = ok && std::abs(sa[c] - sb[c]) / n <= tolerance;
      cells++;
      agree += ok;
    }
  return cells ? (double)agree / cells : 1.0;
}

// What the software view showed, taken before the window opens.
struct Soft {
  Frame fixed;             // through colormap row 1
  std::vector<bool> sky;   // sky pixels
  std::vector<Box> boxes;  // the things' sprites, through colormap row 1
};
std::map<std::string, Soft> soft;
std::set<uint32_t> yard_sky_colours;
std::vector<bool> yard_sky;
bool have_gl;
std::string no_gl;

bool Level(const GoldenView &v)
{
  return v.pitch == 0;
}

void OpenWindow(void)
{
  static bool done;
  if (done)
    return;
  done = true;
  RS_SetResolution(640, 400);
  RS_LoadData({RS_WriteFixtureWad({{"MAP28", kSkyYard}, {"MAP29", lift_room_map}, {"MAP30", kYard}}), BoxWad()});
  for (size_t i = 0; i < golden_view_count; i++) {
    const GoldenView &v = golden_views[i];
    if (!Level(v))
      continue;
    Soft &s = soft[v.name];
    Place(v);
    players[0].fixedcolormap = 1;
    RS_Render();
    s.fixed = RS_Frame();
    s.boxes = SpriteBoxes();
    players[0].fixedcolormap = 0;
    s.sky = SkyMask();
  }
  RS_SetResolution(640, 400);
  RS_StartLevel(30);
  RS_SetView(1024, 1024, 0);
  yard_sky = SkyMask();
  // The sky texture's own colours.
  const rpatch_t *sky = R_CacheTextureCompositePatchNum(skytexture);
  const byte *pal = V_GetPlaypal();
  for (int i = 0; i < sky->width * sky->height; i++) {
    const byte *c = pal + 3 * sky->pixels[i];
    yard_sky_colours.insert((uint32_t)c[0] << 16 | (uint32_t)c[1] << 8 | c[2]);
  }
  R_UnlockTextureCompositePatchNum(skytexture);
  have_gl = RS_SetVideoMode(RS_MODE_GL, &no_gl);
}

struct GLFrame : ::testing::Test {
  void SetUp() override
  {
    OpenWindow();
    if (!have_gl)
      GTEST_SKIP() << no_gl;
    use_zell_cm = vtrue;
  }
  void TearDown() override
  {
    use_zell_cm = vfalse;
    players[0].fixedcolormap = 0;
    gl_spriteclip = spriteclip_smart;
    M_ChangeSpriteClip();
    gl_drawskys = skytype_standard;
    gl_use_stencil = vtrue;
    health_bar = 0;
    if (render_precise) {
      render_precise = 0;
      M_ChangeRenderPrecise();
    }
    BoxSkybox_default = NULL;
    RS_SetWeapon(0);
  }
};

// The nine golden views with their things and weapon, in the OpenGL mode.
const std::map<std::string, std::string> kGLGoldens = {
  {"room", "f666076dce5f8e04aec5a06c610d1e26"},
  {"steps", "a3780a323063cee669ca8cade2a92c33"},
  {"window", "30c1a923d4791ee9e2bf1fa37a0e4bfb"},
  {"sky", "ae2caf7c87e4ed661d9f626a177d02b3"},
  {"heights", "f6d6e8b8c70ab0090349ec74d458f3ed"},
  {"bars", "910db6423b19b00e691a082deb3daeac"},
  {"sprites", "c013ffddf91a3943111592b97baa7448"},
  {"weapon", "f505219015503f36697e8f8c33f8c85a"},
  {"wide", "b8f7be7a0fdf2c810dd4acf9a83e1807"},
};

// Under a loaded machine one pixel on the edge where the wide view's floor
// meets the pit's wall has been seen to take the wall's colour instead of
// the floor's; a few such pixels are allowed.
const int kEdgePixels = 4;

TEST_F(GLFrame, GoldenViewsWithTheirThings)
{
  for (size_t i = 0; i < golden_view_count; i++) {
    const GoldenView &v = golden_views[i];
    Place(v);
    RS_Render();
    RS_ExpectGLGolden(std::string("frame_") + v.name, kGLGoldens.at(v.name), kEdgePixels);
  }
}

// Through one colormap row and with sprites never clipped into the floor,
// each thing covers the software view's box give or take two pixels, and
// the cells outside the sky agree.
TEST_F(GLFrame, SpritesWhereTheSoftwareViewHasThem)
{
  gl_spriteclip = spriteclip_const;
  M_ChangeSpriteClip();
  int seen = 0;
  for (size_t i = 0; i < golden_view_count; i++) {
    const GoldenView &v = golden_views[i];
    if (!Level(v))
      continue;
    const Soft &s = soft[v.name];
    Place(v);
    players[0].fixedcolormap = 1;
    RS_Render();
    EXPECT_GE(CellsAgreeing(s.fixed, RS_Frame(), s.sky, 24, RS_Width(), RS_Height()), 0.95) << v.name;
    const std::vector<Box> boxes = SpriteBoxes();
    ASSERT_EQ(boxes.size(), s.boxes.size()) << v.name;
    for (size_t t = 0; t < boxes.size(); t++) {
      const Box &a = s.boxes[t], &b = boxes[t];
      // Slivers of a pixel or two at the frame's edge are the rasterisers'.
      if (a.Empty() || (a.x2 - a.x1 < 3 && b.Empty()))
        continue;
      seen++;
      ASSERT_FALSE(b.Empty()) << v.name << " thing " << t << " type " << Things()[t]->type << " soft " << a.x1 << "," << a.y1 << " " << a.x2 << "," << a.y2;
      EXPECT_LE(std::abs(a.x1 - b.x1), 2) << v.name << " thing " << t;
      EXPECT_LE(std::abs(a.x2 - b.x2), 2) << v.name << " thing " << t;
      EXPECT_LE(std::abs(a.y1 - b.y1), 2) << v.name << " thing " << t;
      EXPECT_LE(std::abs(a.y2 - b.y2), 2) << v.name << " thing " << t;
    }
  }
  EXPECT_GE(seen, 5);
}

// The "sprites" view's translucent trooper lies between its own colours and
// the wall's behind; the ghost darkens what it covers.
TEST_F(GLFrame, TranslucentAndGhostPixels)
{
  const GoldenView *v = nullptr;
  for (size_t i = 0; i < golden_view_count; i++)
    if (std::string(golden_views[i].name) == "sprites")
      v = &golden_views[i];
  ASSERT_NE(v, nullptr);
  Place(*v);
  mobj_t *ghost = nullptr, *translucent = nullptr;
  for (mobj_t *mo : Things()) {
    if (mo->type == MT_SHADOWS)
      ghost = mo;
    if (mo->flags & MF_TRANSLUCENT)
      translucent = mo;
  }
  ASSERT_TRUE(ghost && translucent);
  RS_Render();
  const Frame with = RS_Frame();
  translucent->flags &= ~MF_TRANSLUCENT;
  RS_Render();
  const Frame opaque = RS_Frame();
  translucent->flags |= MF_TRANSLUCENT;
  for (mobj_t *mo : {ghost, translucent})
    P_UnsetThingPosition(mo);
  RS_Render();
  const Frame behind = RS_Frame();
  P_SetThingPosition(ghost);
  RS_Render();
  const Frame ghosted = RS_Frame();

  // Where the opaque trooper shows, the translucent one lies within its
  // colours and those behind, and differs from the opaque one mostly.
  int covered = 0, between = 0, mixed = 0;
  for (size_t i = 0; i < with.size(); i++) {
    if (opaque[i] == ghosted[i])
      continue;
    covered++;
    bool in = true;
    for (int s = 0; s < 24; s += 8) {
      const int t = (int)(with[i] >> s & 255), o = (int)(opaque[i] >> s & 255), b = (int)(ghosted[i] >> s & 255);
      in = in && t >= std::min(o, b) - 2 && t <= std::max(o, b) + 2;
    }
    between += in;
    mixed += with[i] != opaque[i];
  }
  EXPECT_GT(covered, 200);
  EXPECT_EQ(between, covered);
  EXPECT_GT(mixed, covered / 2);

  // The ghost alone, over what lies behind it.
  int shaded = 0, darker = 0;
  for (size_t i = 0; i < ghosted.size(); i++)
    if (ghosted[i] != behind[i]) {
      shaded++;
      darker += R(ghosted[i]) + G(ghosted[i]) + B(ghosted[i]) < R(behind[i]) + G(behind[i]) + B(behind[i]);
    }
  EXPECT_GT(shaded, 200);
  EXPECT_EQ(darker, shaded);
  P_SetThingPosition(translucent);
}

// With seamless walls, views without sky show no pixel of the clear colour.
TEST_F(GLFrame, NoClearColourInClosedViewsWithSeamlessWalls)
{
  render_precise = 1;
  M_ChangeRenderPrecise();
  ASSERT_TRUE(gl_seamless);
  int closed = 0;
  for (size_t i = 0; i < golden_view_count; i++) {
    const GoldenView &v = golden_views[i];
    if (!Level(v) || std::count(soft[v.name].sky.begin(), soft[v.name].sky.end(), true))
      continue;
    closed++;
    Place(v);
    RS_Render();
    const Frame f = RS_Frame();
    EXPECT_EQ(std::count_if(f.begin(), f.end(), IsClearColour), 0) << v.name;
  }
  EXPECT_GE(closed, 3);
}

// The yard viewed level: above its walls mode 1 paints red, the standard,
// dome and screen skies the sky texture's colours.
TEST_F(GLFrame, TheYardsSkyInEachMode)
{
  RS_SetResolution(640, 400);
  RS_StartLevel(30);
  RS_SetView(1024, 1024, 0);
  // The sky region less a margin of three pixels.
  const int w = RS_Width(), h = RS_Height();
  std::vector<size_t> region;
  for (int y = 3; y < h - 3; y++)
    for (int x = 3; x < w - 3; x++) {
      bool all = true;
      for (int d = -3; d <= 3 && all; d++)
        all = yard_sky[(size_t)(y + d) * w + x] && yard_sky[(size_t)y * w + x + d];
      if (all)
        region.push_back((size_t)y * w + x);
    }
  ASSERT_GT(region.size(), 10000u);
  int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
  for (uint32_t c : yard_sky_colours)
    for (int s = 0; s < 24; s += 8) {
      lo[s / 8] = std::min(lo[s / 8], (int)(c >> s & 255));
      hi[s / 8] = std::max(hi[s / 8], (int)(c >> s & 255));
    }
  for (int mode : {skytype_none, skytype_standard, skytype_skydome, skytype_screen}) {
    gl_drawskys = mode;
    RS_Render();
    EXPECT_EQ(glapi.GetError(), (GLenum)GL_NO_ERROR) << mode;
    const Frame f = RS_Frame();
    int wrong = 0, exacts = 0;
    for (size_t i : region) {
      const uint32_t p = f[i];
      bool ok = !IsClearColour(p), exact = false;
      if (mode == skytype_none) {
        ok = ok && Near(p, 0xFF0000, 2);
      } else {
        // Within the texture's range of colours on every channel (the
        // dome's caps blend them), and mostly one of them.
        for (int s = 0; s < 24; s += 8)
          ok = ok && (int)(p >> s & 255) >= lo[s / 8] - 3 && (int)(p >> s & 255) <= hi[s / 8] + 3;
        for (auto it = yard_sky_colours.begin(); !exact && it != yard_sky_colours.end(); ++it)
          exact = Near(p, *it, 3);
      }
      exacts += exact;
      if (!ok && wrong++ < 3)
        ADD_FAILURE() << "mode " << mode << ": pixel " << i % (size_t)w << "," << i / (size_t)w << " is " << std::hex
                      << p;
    }
    EXPECT_EQ(wrong, 0) << "mode " << mode << " of " << region.size();
    if (mode != skytype_none) {
      EXPECT_GT(exacts, (int)region.size() * 9 / 10) << "mode " << mode;
    }
  }
}

// A box of six faces: looking along each axis, up and down, the centre of
// the view shows that face's colour.
TEST_F(GLFrame, ABoxOfSixFaces)
{
  RS_SetResolution(640, 400);
  RS_StartLevel(28);
  BoxSkybox_default = R_GetBoxSkybox(R_BoxSkyboxNumForName("BOXSKY"));
  ASSERT_NE(BoxSkybox_default, nullptr);
  struct Look {
    double angle, pitch;
    int face;
  };
  // Walls A..D face south, west, north and east; the top is up.
  for (const Look &l : {Look{270, 0, 0}, Look{180, 0, 1}, Look{90, 0, 2}, Look{0, 0, 3}, Look{0, -80, 4},
                        Look{0, 80, 5}}) {
    // A pitch up or down looks past the walls at the middle of the yard.
    RS_SetView(1024, 1024, l.angle, l.pitch);
    RS_Render();
    // Above the walls (looking level), or at the centre.
    const int y = l.pitch == 0 ? RS_Height() / 8 : RS_Height() / 2;
    const uint32_t p = RS_Pixel(RS_Width() / 2, y);
    EXPECT_TRUE(Near(p, face_rgb[l.face], 3)) << "face " << l.face << ": " << std::hex << p << " not "
                                              << face_rgb[l.face];
  }
}

// The lift's gap below the neighbour's floor: the centre columns show A's
// floor from the bottom of the view up to the far wall's foot, as they do
// with the lift raised to A's height and given A's flat, with the stencil
// and without.
TEST_F(GLFrame, AMissingLowerGapShowsTheNeighboursFlat)
{
  RS_SetResolution(640, 400);
  const int w = RS_Width(), h = RS_Height();
  // The top row of the run of the bottom row's colour in column x.
  auto red_run_top = [&](int x) {
    const uint32_t floor = RS_Pixel(x, h - 1);
    int y = h - 1;
    while (y > 0 && RS_Pixel(x, y - 1) == floor)
      y--;
    return y;
  };
  for (bool stencil : {true, false}) {
    gl_use_stencil = stencil;
    RS_StartLevel(29);
    RS_SetView(64, 256, 0);
    sector_t *lift = R_PointInSubsector(256 << 16, 256 << 16)->sector;
    const fixed_t low = lift->floorheight;
    const short flat = lift->floorpic;
    lift->floorheight = 64 << 16;
    lift->floorpic = sectors[0].floorpic;
    RS_Render();
    std::vector<int> level;
    for (int dx : {-40, 0, 40})
      level.push_back(red_run_top(w / 2 + dx));
    lift->floorheight = low;
    lift->floorpic = flat;
    RS_Render();
    for (size_t c = 0; c < 3; c++) {
      const int x = w / 2 + (int)(c * 40) - 40;
      EXPECT_LE(std::abs(red_run_top(x) - level[c]), 2) << "stencil " << stencil << " column " << x;
      EXPECT_LT(level[c], h / 2 + 40) << "column " << x;
    }
  }
}

// A monster at 60 % of its health carries a yellow bar over its head.
TEST_F(GLFrame, HealthBarColour)
{
  RS_SetResolution(640, 400);
  RS_StartLevel(29);
  RS_RemoveThings();
  RS_SetView(64, 256, 0);
  mobj_t *mo = RS_SpawnThing(MT_POSSESSED, 160, 256, 180);
  auto yellow = [](void) {
    const Frame f = RS_Frame();
    return std::count_if(f.begin(), f.end(), [](uint32_t p) { return R(p) > 200 && G(p) > 200 && B(p) < 60; });
  };
  health_bar = 1;
  RS_Render();
  const long full = yellow();
  mo->health = mo->info->spawnhealth * 60 / 100;
  RS_Render();
  EXPECT_GT(yellow(), full + 20);
}

// The engine run as a player runs it: a whole frame in the picture.
TEST_F(GLFrame, AutoshotLeavesAWholeFrame)
{
  const std::string dir = MakeTempDir();
  // No gamma: the X server's ramps are not applied to what is read back.
  const std::string cfg = dir + "/ostrel.cfg";
  WriteFileText(cfg, "usegamma 0\nuseglgamma 0\n");
  std::vector<std::vector<uint32_t>> shots;
  for (bool gl : {true, false}) {
    const std::string shot = dir + (gl ? "/gl.png" : "/soft.png");
    std::vector<std::string> argv = {OSTREL_BINARY, "-iwad", SampleWadPath(), "-width", "640", "-height", "480",
                                     "-nosound", "-warp", "1", "-autoshot", "35", shot, "-config", cfg};
    if (gl)
      argv.insert(argv.begin() + 1, {"-vidmode", "gl"});
    // The picture is taken every 35 tics until the program is stopped; a
    // loaded machine may need longer for the first one.
    for (int linger = 3000; linger <= 12000 && access(shot.c_str(), R_OK) != 0; linger *= 2)
      RunProgramUntil(argv, "P_GetNodesVersion", {"DISPLAY=" + RS_Display(), "SDL_VIDEODRIVER=x11", "HOME=" + dir},
                      dir, 60, linger);
    int sw = 0, sh = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(RS_ReadPNG(shot, &sw, &sh, &pixels)) << shot;
    ASSERT_EQ(sw, 640);
    ASSERT_EQ(sh, 480);
    shots.push_back(pixels);
  }
  // The status bar is the software one's, cell by cell; above it the view
  // (its light is the OpenGL mode's own) is drawn everywhere, never
  // showing the clear colour.
  const std::vector<uint32_t> &g = shots[0], &s = shots[1];
  const size_t bar = (size_t)640 * 416;
  EXPECT_GE(CellsAgreeing(std::vector<uint32_t>(g.begin() + bar, g.end()),
                          std::vector<uint32_t>(s.begin() + bar, s.end()), std::vector<bool>(g.size() - bar), 8, 640,
                          64),
            0.9);
  std::set<uint32_t> colours(g.begin(), g.begin() + bar);
  EXPECT_GT(colours.size(), 100u);
  EXPECT_EQ(std::count_if(g.begin(), g.end(), IsClearColour), 0);
}

// A title demo played in the OpenGL mode leaves the checksums it leaves
// without drawing.
TEST_F(GLFrame, DemoChecksumsWithAndWithoutDrawing)
{
  const std::string dir = MakeTempDir();
  std::string sums[2];
  for (int run = 0; run < 2; run++) {
    const std::string file = dir + "/sums" + std::to_string(run) + ".txt";
    std::vector<std::string> argv = {OSTREL_BINARY, "-iwad", SampleWadPath(), "-nosound", "-timedemo", "DEMO1",
                                     "-checksum", file};
    if (run == 0)
      argv.insert(argv.end(), {"-vidmode", "gl", "-width", "640", "-height", "480"});
    else
      argv.push_back("-nodraw");
    RunResult r = RunProgram(argv, {"DISPLAY=" + RS_Display(), "SDL_VIDEODRIVER=x11", "HOME=" + dir}, dir, 120);
    EXPECT_EQ(r.status, 0) << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    if (run == 0) {
      EXPECT_NE(r.out.find("using OpenGL video mode"), std::string::npos);
    }
    sums[run] = ReadFileText(file);
  }
  EXPECT_GE(SplitLines(sums[0]).size(), 100u);
  EXPECT_EQ(sums[0], sums[1]);
}

}  // namespace
