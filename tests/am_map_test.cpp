// The automap over a line zoo drawn by the map builder (one-sided walls;
// floor, ceiling and no height changes; a closed and a secret sector; blue,
// yellow, red and a generalised locked door; an exit, a teleporter, lines
// flagged secret and hidden; the six keys, a monster over an item, a plain
// thing and a friend), in the order of its vertices and in decreasing x,
// and over the sample's MAP01.
//
// State, through keys and real tics: the level's extent and the scale limits
// and start scale, full screen and as an overlay; a held zoom key's 4 % a tic
// (8 % with the run key), with and without interpolation, stopping exactly at
// the limits; zoom and pan that do not depend on the number of frames drawn
// between the tics; panning, following and the clamp to the level; reopening;
// the overlay rectangles; every key's message; the marks and their labels;
// the status bar's notices; closing at level completion and death; a saved
// game that brings the open map and its marks back.
//
// Drawing, by the palette colour at sample pixels: every line class, the
// computer map, the map cheat's lines and things, secrets shown after they
// are found, the grid on the blockmap's multiples, the arrow following and
// turning, the crosshair, a three-digit mark, clipping at each frame edge;
// golden frames of MAP01. A data file without the mark digits stops with the
// lookup's message.

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "am_map.h"
#include "d_event.h"
#include "d_player.h"
#include "d_strings.h"
#include "g_game.h"
#include "g_level.h"
#include "g_save.h"
#include "g_state.h"
#include "game_support.h"
#include "i_timer.h"
#include "m_pbuf.h"
#include "mapbuilder.h"
#include "p_blockmap.h"
#include "p_inter.h"
#include "p_mobj.h"
#include "p_setup.h"
#include "p_user.h"
#include "r_drawflush.h"
#include "r_fps.h"
#include "r_main.h"
#include "r_patch.h"
#include "render_support.h"
#include "screen_support.h"
#include "st_stuff.h"
#include "test_support.h"
#include "v_palette.h"
#include "v_patch.h"
#include "v_video.h"
#include "w_wad.h"
#include "wad_fixtures.h"

// The status bar's notices, heard through the linker's wrapping of
// ST_Responder (tests/CMakeLists.txt).
static std::vector<int> notices;
extern "C" vboolean __real__Z12ST_ResponderP7event_t(event_t *ev);
extern "C" vboolean __wrap__Z12ST_ResponderP7event_t(event_t *ev)
{
  if (ev->type == ev_keyup && ((unsigned)ev->data1 & 0xffff0000u) == 0x616d0000u)
    notices.push_back(ev->data1);
  return __real__Z12ST_ResponderP7event_t(ev);
}

namespace {

// The zoo: a hall of 1024 by 512 with five rooms along each long side, the
// things on the line between the rows.
const char *const kZoo = R"(
defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1 light=192
sector
  rect 0,0 1024,512
  holerect 64,64 192,192
  holerect 256,64 384,192
  holerect 448,64 576,192
  holerect 640,64 768,192
  holerect 832,64 960,192
  holerect 64,320 192,448
  holerect 256,320 384,448
  holerect 448,320 576,448
  holerect 640,320 768,448
  holerect 832,320 960,448
# a floor change, a ceiling change, no change, closed, secret
sector floor=16
  rect 64,64 192,192
sector ceil=96
  rect 256,64 384,192
sector
  rect 448,64 576,192
sector ceil=0
  rect 640,64 768,192
sector special=9
  rect 832,64 960,192
# doors: blue, yellow, red and a generalised one for the red skull (0x3900)
sector ceil=0 edgespecial=26
  rect 64,320 192,448
sector ceil=0 edgespecial=27
  rect 256,320 384,448
sector ceil=0 edgespecial=28
  rect 448,320 576,448
sector ceil=0 edgespecial=14592
  rect 640,320 768,448
sector edgespecial=39
  rect 832,320 960,448
line 1024,192 1024,320 special=11
line 64,192 192,192 flags=secret
line 64,64 192,64 flags=hidden
thing 1 512,256 angle=0
thing 5 64,256
thing 6 128,256
thing 13 192,256
thing 38 256,256
thing 39 320,256
thing 40 384,256
thing 2014 576,256
thing 3004 576,256
thing 2014 640,256
thing 2011 704,256
thing 3004 832,256 flags=friend
)";

// The map's own vertices in increasing or decreasing x (ties by y); the
// node builder's split points stay where they are.
void OrderVertices(mb_level_t *level, bool increasing)
{
  const int n = level->numorigvertices;
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const mb_vertex_t &va = level->vertices[a], &vb = level->vertices[b];
    if (va.x != vb.x)
      return increasing ? va.x < vb.x : va.x > vb.x;
    return va.y < vb.y;
  });
  std::vector<int> newindex(n);
  std::vector<mb_vertex_t> moved(n);
  for (int i = 0; i < n; i++) {
    newindex[order[i]] = i;
    moved[i] = level->vertices[order[i]];
  }
  std::copy(moved.begin(), moved.end(), level->vertices.begin());
  auto remap = [&](int &v) {
    if (v < n)
      v = newindex[v];
  };
  for (mb_linedef_t &l : level->linedefs)
    remap(l.v1), remap(l.v2);
  for (mb_seg_t &s : level->segs)
    remap(s.v1), remap(s.v2);
}

// MAP31 is the zoo with its vertices in increasing x, MAP32 the same in
// decreasing x.
std::string ZooWad(void)
{
  static std::string path;
  if (!path.empty())
    return path;
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  for (int m = 0; m < 2; m++) {
    mb_map_t map;
    mb_level_t level;
    std::string err;
    EXPECT_TRUE(MB_ParseText(kZoo, &map, &err) && MB_Build(&map, &level, &err)) << err;
    OrderVertices(&level, m == 0);
    EXPECT_TRUE(MB_WriteLevel(&level, m ? "MAP32" : "MAP31", MB_NODES_CLASSIC, MB_GL_NONE, &wad, nullptr, &err))
        << err;
  }
  path = WriteWad(MakeTempDir() + "/zoo.wad", wad);
  return path;
}

uint32_t fake_ms;
uint32_t FakeMs(void) { return fake_ms; }

void Press(int key) { PostKey(ev_keydown, key); }
void Release(int key) { PostKey(ev_keyup, key); }
void Tap(int key)
{
  Press(key);
  Release(key);
}

// A frame num/den of the way from the last tic to the next, as the frame
// driver draws it: the view blended, then the automap.
void Frame(int num = 1, int den = 1)
{
  tic_vars.start = 1000;
  tic_vars.step = 100;
  fake_ms = 1000 + (uint32_t)(100 * num / den);
  R_InterpolateView(&players[0]);
  AM_Drawer();
  R_RestoreInterpolations();
}

// A tic, then the frames between it and the next.
void TicAndFrames(int frames = 1)
{
  RS_RunTics(1);
  for (int i = 1; i <= frames; i++)
    Frame(i, frames);
}

std::string LastMessage(void)
{
  const auto *q = players[consoleplayer].messages;
  return q && !q->empty() ? q->back()->content : "";
}

struct AutomapTest : ::testing::Test {
  uint32_t (*saved_counter)(void) = nullptr;

  void SetUp() override
  {
    saved_counter = I_MillisecondCounter;
    I_MillisecondCounter = FakeMs;
    displaytime = 0;
    interpolation_method = 0;
    RS_SetScreenBlocks(11);
    RS_SetResolution(320, 200);
    RS_LoadData({ZooWad()});
    Start(31);
  }
  void TearDown() override
  {
    if (automapmode & am_active)
      AM_Stop();
    I_MillisecondCounter = saved_counter;
    automapmode = 0;
    vmq_cheating = 0;
    movement_smooth = 0;
    map_scroll_speed = 8;
    map_use_multisamling = 1;
    map_secret_after = 0;
    mapcolor_exit = 0;
    mapcolor_flat = 88;
    mapcolor_wall = 23;
    map_overlay_pos_x = map_overlay_pos_y = 0;
    map_overlay_pos_width = 320;
    map_overlay_pos_height = 200;
    key_map_textured = 0;
    gamekeydown[key_speed] = vfalse;
  }

  // A fresh level with the automap closed, its window sized for the
  // resolution as after a mode change.
  static void Start(int map)
  {
    if (automapmode & am_active)
      AM_Stop();
    automapmode = 0;
    RS_StartLevel(map);
    players[0].cheats |= CF_GODMODE;  // the zoo's soldier shoots
    nodrawers = vfalse;
    RS_RunTics(1);
    AM_SetResolution();
  }
  static void Open(void)
  {
    Tap(key_map);
    ASSERT_TRUE(automapmode & am_active);
  }
};

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

TEST_F(AutomapTest, ExtentScaleLimitsAndStartScale)
{
  Open();
  // 1024 by 512 map units, 4096 automap units each.
  EXPECT_EQ(min_x, 0);
  EXPECT_EQ(max_x, 1024 << 12);
  EXPECT_EQ(min_y, 0);
  EXPECT_EQ(max_y, 512 << 12);
  EXPECT_EQ(f_w, 320);
  EXPECT_EQ(f_h, 200 - 32);
  // The whole level: its width fills the 320 pixels (5.0); 32 map units
  // over the 168 rows (84.0); the start is the fit divided by 0.7.
  EXPECT_EQ(min_scale_mtof, 5 * FRACUNIT);
  EXPECT_EQ(max_scale_mtof, 84 * FRACUNIT);
  EXPECT_EQ(scale_mtof, 468116);
  EXPECT_EQ(((int64_t)max_w * min_scale_mtof) >> 32, 320);
  EXPECT_EQ(((int64_t)(32 << 12) * max_scale_mtof) >> 32, 168);

  // As an overlay on a reduced view the limits follow the frame.
  AM_Stop();
  RS_SetScreenBlocks(8);
  AM_SetResolution();
  Open();
  Tap(key_map_overlay);
  EXPECT_EQ(f_x, viewwindowx);
  EXPECT_EQ(f_y, viewwindowy);
  EXPECT_EQ(f_w, viewwidth);
  EXPECT_EQ(f_h, viewheight);
  EXPECT_EQ(min_scale_mtof, FixedDiv(viewwidth << 16, 1024 << 12));
  EXPECT_EQ(max_scale_mtof, viewheight * FRACUNIT / 2);
  AM_Stop();
  RS_SetScreenBlocks(11);
}

// The smoothed lines' colour tables are not built by the setting's applier
// (start-up runs it, also without drawing) but by the first software frame
// that draws smoothed lines, with the same contents.
TEST_F(AutomapTest, SmoothedLineTablesAreBuiltByTheFirstSmoothedFrame)
{
  if (RGB32k[31][31][31] != 0 || Col2RGB8[64][255] != 0)
    GTEST_SKIP() << "an earlier test of this process drew smoothed lines";
  map_use_multisamling = 1;
  M_ChangeMapMultisamling();
  EXPECT_EQ(RGB32k[31][31][31], 0);
  Open();
  map_use_multisamling = 0;
  Frame();
  EXPECT_EQ(RGB32k[31][31][31], 0) << "plain lines need no table";
  map_use_multisamling = 1;
  Frame();
  const byte *pal = V_GetPlaypal();
  EXPECT_EQ(RGB32k[31][31][31], V_BestColor(pal, 255, 255, 255));
  EXPECT_EQ(RGB32k[2][20][9], V_BestColor(pal, 2 << 3 | 2 >> 2, 20 << 3 | 20 >> 2, 9 << 3 | 9 >> 2));
  const uint32_t red = pal[255 * 3], green = pal[255 * 3 + 1], blue = pal[255 * 3 + 2];
  EXPECT_EQ(Col2RGB8[64][255], ((64 * red) >> 4) << 20 | ((64 * blue) >> 4) << 10 | ((64 * green) >> 4));
}

TEST_F(AutomapTest, DecreasingXGivesTheSameExtent)
{
  Open();
  const fixed_t extent[] = {min_x, max_x, min_y, max_y, max_w, max_h, min_scale_mtof, max_scale_mtof, scale_mtof};
  AM_Stop();
  Start(32);
  ASSERT_GT(vertexes[0].x, vertexes[numvertexes - 1].x) << "the variant's vertices run in decreasing x";
  Open();
  const fixed_t variant[] = {min_x, max_x, min_y, max_y, max_w, max_h, min_scale_mtof, max_scale_mtof, scale_mtof};
  for (size_t i = 0; i < std::size(extent); i++)
    EXPECT_EQ(variant[i], extent[i]) << i;
}

TEST_F(AutomapTest, HeldZoomKeyStepsByTheTicAndStopsAtTheLimits)
{
  struct Case {
    int smooth;
    bool run;
    int factor;  // (int)((s / 200 + 1) * 65536)
  } cases[] = {{0, false, 68157}, {1, false, 68157}, {0, true, 70778}, {1, true, 70778}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "smooth " << c.smooth << " run " << c.run);
    Start(31);
    movement_smooth = c.smooth;
    Open();
    if (c.run)
      Press(key_speed);
    Press(key_map_zoomin);
    for (int tic = 0; tic < 5; tic++) {
      const fixed_t before = scale_mtof;
      TicAndFrames();
      EXPECT_EQ(scale_mtof, FixedMul(before, c.factor)) << tic;
    }
    for (int tic = 0; tic < 200; tic++)
      TicAndFrames();
    EXPECT_EQ(scale_mtof, max_scale_mtof);
    Release(key_map_zoomin);
    EXPECT_EQ(mtof_zoommul, FRACUNIT);

    Press(key_map_zoomout);
    const fixed_t before = scale_mtof;
    TicAndFrames();
    EXPECT_EQ(scale_mtof, FixedMul(before, (int)(65536.0f / (c.run ? 1.08f : 1.04f))));
    for (int tic = 0; tic < 200; tic++)
      TicAndFrames();
    EXPECT_EQ(scale_mtof, min_scale_mtof);
    Release(key_map_zoomout);
    if (c.run)
      Release(key_speed);
    AM_Stop();
  }
}

TEST_F(AutomapTest, ZoomAndPanDoNotDependOnTheFramesBetweenTics)
{
  movement_smooth = 1;
  std::vector<fixed_t> first;
  for (int frames : {1, 2, 5}) {
    SCOPED_TRACE(frames);
    Start(31);
    Open();
    Press(key_map_zoomin);
    Press(key_map_right);
    for (int tic = 0; tic < 12; tic++)
      TicAndFrames(frames);
    Release(key_map_right);
    Release(key_map_zoomin);
    std::vector<fixed_t> now = {scale_mtof, m_x, m_y, m_w, m_h};
    if (first.empty())
      first = now;
    EXPECT_EQ(now, first);
    AM_Stop();
  }
  // Half-way frames show half a step of the pan.
  Start(31);
  Open();
  Press(key_map_right);
  const fixed_t step = m_paninc.x;
  EXPECT_EQ(step, FixedMul(8 << 16, scale_ftom));
  RS_RunTics(1);
  const fixed_t at_tic = m_x;
  Frame(1, 2);
  EXPECT_EQ(m_x, at_tic + FixedMul(step, FRACUNIT / 2));
  Frame(1, 1);
  EXPECT_EQ(m_x, at_tic + step);
  Release(key_map_right);
}

TEST_F(AutomapTest, PanningFollowingAndTheClampToTheLevel)
{
  Open();
  // Following: the pan keys are not taken.
  Tap(key_map_follow);
  ASSERT_TRUE(automapmode & am_follow);
  event_t right = {ev_keydown, key_map_right, 0, 0, 0};
  EXPECT_FALSE(AM_Responder(&right));
  EXPECT_EQ(m_paninc.x, 0);
  Frame();
  EXPECT_EQ(m_x + m_w / 2, players[0].mo->x >> 4);
  // A pan started before following began turns it off at the next frame.
  Tap(key_map_follow);
  Press(key_map_right);
  Tap(key_map_follow);
  ASSERT_TRUE(automapmode & am_follow);
  TicAndFrames();
  EXPECT_FALSE(automapmode & am_follow);

  // The window's centre stops at the level's east end...
  for (int tic = 0; tic < 300; tic++)
    TicAndFrames();
  EXPECT_EQ(m_x + m_w / 2, max_x);
  Release(key_map_right);
  EXPECT_EQ(m_paninc.x, 0);
  Press(key_map_down);
  for (int tic = 0; tic < 300; tic++)
    TicAndFrames();
  EXPECT_EQ(m_y + m_h / 2, min_y);
  Release(key_map_down);

  // ...unless rotating: facing east, up on the screen is east on the map.
  Tap(key_map_rotate);
  Press(key_map_up);
  const fixed_t before = m_x;
  TicAndFrames();
  EXPECT_GT(m_x + m_w / 2, max_x);
  EXPECT_NEAR(m_x - before, m_paninc.y, 2);
  Release(key_map_up);
}

TEST_F(AutomapTest, ReopeningOnTheSameLevelKeepsTheScale)
{
  Open();
  const fixed_t limits[] = {min_scale_mtof, max_scale_mtof};
  Press(key_map_zoomin);
  for (int tic = 0; tic < 3; tic++)
    TicAndFrames();
  Press(key_map_left);
  TicAndFrames();
  const fixed_t zoomed = scale_mtof;
  Tap(key_map);
  EXPECT_FALSE(automapmode & am_active);
  Open();
  EXPECT_EQ(scale_mtof, zoomed);
  EXPECT_EQ(min_scale_mtof, limits[0]);
  EXPECT_EQ(max_scale_mtof, limits[1]);
  EXPECT_EQ(m_paninc.x, 0);
  EXPECT_EQ(mtof_zoommul, FRACUNIT);
  EXPECT_EQ(ftom_zoommul, FRACUNIT);
  EXPECT_EQ(m_x + m_w / 2, players[0].mo->x >> 4);
  EXPECT_EQ(m_y + m_h / 2, players[0].mo->y >> 4);
  Release(key_map_zoomin);
  Release(key_map_left);

  // The big map shows the whole level and gives the window back.
  const fixed_t window[] = {m_x, m_y, m_w, m_h};
  Tap(key_map_gobig);
  EXPECT_EQ(scale_mtof, min_scale_mtof);
  Tap(key_map_gobig);
  EXPECT_EQ(m_x, window[0]);
  EXPECT_EQ(m_y, window[1]);
  EXPECT_EQ(m_w, window[2]);
  EXPECT_EQ(m_h, window[3]);

  // Another level starts from its own fit.
  AM_Stop();
  Start(32);
  Open();
  EXPECT_EQ(scale_mtof, 468116);
}

TEST_F(AutomapTest, OverlayRectangles)
{
  struct Case {
    int width, height, blocks;
    int x, y, w, h;      // map_overlay_pos_*
    int fx, fy, fw, fh;  // the frame
  } cases[] = {
    {320, 200, 11, 0, 0, 320, 200, 0, 0, 320, 200},
    {640, 400, 11, 40, 20, 100, 50, 80, 40, 200, 100},
    // Past the screen's edge the size is cut to it.
    {640, 480, 11, 160, 100, 320, 200, 320, 240, 320, 240},
    // Into the view window of a reduced view.
    {640, 400, 8, 0, 0, 320, 200, 64, 36, 512, 264},
    {640, 400, 8, 160, 100, 160, 100, 320, 168, 256, 132},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " blocks " << c.blocks << " at " << c.x << ","
                                    << c.y);
    RS_SetScreenBlocks(c.blocks);
    RS_SetResolution(c.width, c.height);
    AM_SetResolution();
    map_overlay_pos_x = c.x;
    map_overlay_pos_y = c.y;
    map_overlay_pos_width = c.w;
    map_overlay_pos_height = c.h;
    Open();
    Tap(key_map_overlay);
    EXPECT_EQ(f_x, c.fx);
    EXPECT_EQ(f_y, c.fy);
    EXPECT_EQ(f_w, c.fw);
    EXPECT_EQ(f_h, c.fh);
    Tap(key_map_overlay);
    EXPECT_EQ(f_h, c.height - ST_SCALED_HEIGHT);
    AM_Stop();
  }
  RS_SetScreenBlocks(11);
  RS_SetResolution(320, 200);
}

TEST_F(AutomapTest, EveryKeyAndItsMessage)
{
  key_map_textured = 't';
  Open();
  struct Case {
    int *key;
    const char *message;
    int bit;  // the mode bit that is then on, or 0
  } cases[] = {
    {&key_map_follow, "Follow Mode ON\n", am_follow},      {&key_map_follow, "Follow Mode OFF\n", 0},
    {&key_map_grid, "Grid ON\n", am_grid},                 {&key_map_grid, "Grid OFF\n", 0},
    {&key_map_mark, "Marked Spot 0\n", 0},                 {&key_map_mark, "Marked Spot 1\n", 0},
    {&key_map_clear, "All Marks Cleared\n", 0},            {&key_map_mark, "Marked Spot 0\n", 0},
    {&key_map_rotate, "Rotate Mode ON\n", am_rotate},      {&key_map_rotate, "Rotate Mode OFF\n", 0},
    {&key_map_overlay, "Overlay Mode ON\n", am_overlay},   {&key_map_overlay, "Overlay Mode OFF\n", 0},
    {&key_map_textured, "Textured Mode OFF\n", 0},         {&key_map_textured, "Textured Mode ON\n", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    event_t ev = {ev_keydown, *c.key, 0, 0, 0};
    EXPECT_TRUE(AM_Responder(&ev));
    ev.type = ev_keyup;
    EXPECT_FALSE(AM_Responder(&ev));
    EXPECT_EQ(LastMessage(), c.message);
    if (c.bit) {
      EXPECT_TRUE(automapmode & c.bit);
    }
  }
  EXPECT_EQ(map_textured, 1);

  // Wheel zoom, and keys that are not the automap's.
  event_t wheel = {ev_keydown, KEYD_MWHEELUP, 0, 0, 0};
  EXPECT_TRUE(AM_Responder(&wheel));
  EXPECT_EQ(curr_mtof_zoommul, 68157);
  wheel.type = ev_keyup;
  EXPECT_FALSE(AM_Responder(&wheel));
  EXPECT_EQ(mtof_zoommul, FRACUNIT);
  map_wheel_zoom = 0;
  wheel.type = ev_keydown;
  EXPECT_FALSE(AM_Responder(&wheel));
  map_wheel_zoom = 1;
  event_t other = {ev_keydown, 'q', 0, 0, 0};
  EXPECT_FALSE(AM_Responder(&other));
  event_t mouse = {ev_mouse, KEYD_MWHEELUP, 0, 0, 0};  // the right button's bit
  EXPECT_FALSE(AM_Responder(&mouse));

  // The automap key closes; closed, only it counts.
  Tap(key_map);
  EXPECT_FALSE(automapmode & am_active);
  event_t follow = {ev_keydown, key_map_follow, 0, 0, 0};
  EXPECT_FALSE(AM_Responder(&follow));
  // Outside a level there is no map to open.
  gamestate = GS_DEMOSCREEN;
  event_t open = {ev_keydown, key_map, 0, 0, 0};
  EXPECT_FALSE(AM_Responder(&open));
  EXPECT_FALSE(automapmode & am_active);
  gamestate = GS_LEVEL;
}

TEST_F(AutomapTest, MarksAndTheirLabels)
{
  Open();
  for (int i = 0; i < 13; i++)
    Tap(key_map_mark);
  EXPECT_EQ(LastMessage(), "Marked Spot 12\n");
  EXPECT_EQ(markpointnum, 13);
  EXPECT_EQ(markpointnum_max, 16);
  const markpoint_t &m = markpoints[12];
  EXPECT_EQ(m.x, m_x + m_w / 2);
  EXPECT_EQ(m.y, m_y + m_h / 2);
  EXPECT_STREQ(m.label, "12");
  const int w1 = R_NumPatchWidth(W_GetNumForName("AMMNUM1")), w2 = R_NumPatchWidth(W_GetNumForName("AMMNUM2"));
  EXPECT_EQ(m.widths[0], w1);
  EXPECT_EQ(m.widths[1], w2);
  EXPECT_EQ(m.w, w1 + 1 + w2 + 1);
  EXPECT_EQ(m.h, std::max(R_NumPatchHeight(W_GetNumForName("AMMNUM1")),
                          R_NumPatchHeight(W_GetNumForName("AMMNUM2"))));
  EXPECT_STREQ(markpoints[0].label, "0");

  // The storage doubles when full and stays when the marks are cleared.
  for (int i = 0; i < 4; i++)
    Tap(key_map_mark);
  EXPECT_EQ(markpointnum_max, 32);
  const markpoint_t *storage = markpoints;
  Tap(key_map_clear);
  EXPECT_EQ(markpointnum, 0);
  EXPECT_EQ(markpoints, storage);
  EXPECT_EQ(markpointnum_max, 32);

  // Marks survive closing; the next level clears them.
  Tap(key_map_mark);
  Tap(key_map);
  Open();
  EXPECT_EQ(markpointnum, 1);
  AM_Stop();
  Start(32);
  EXPECT_EQ(markpointnum, 0);
}

TEST_F(AutomapTest, TheStatusBarHearsOfOpeningAndClosing)
{
  notices.clear();
  Open();
  EXPECT_EQ(notices, std::vector<int>{0x616d6500});
  Tap(key_map);
  EXPECT_EQ(notices, (std::vector<int>{0x616d6500, 0x616d7800}));
}

TEST_F(AutomapTest, LevelCompletionAndDeathCloseTheMap)
{
  notices.clear();
  Open();
  G_ExitLevel();
  RS_RunTics(1);
  EXPECT_EQ(gamestate, GS_INTERMISSION);
  EXPECT_FALSE(automapmode & am_active);
  EXPECT_EQ(notices.back(), 0x616d7800);

  Start(31);
  Open();
  notices.clear();
  players[0].cheats &= ~CF_GODMODE;
  P_DamageMobj(players[0].mo, NULL, NULL, 10000);
  EXPECT_FALSE(automapmode & am_active);
  EXPECT_EQ(notices, std::vector<int>{0x616d7800});
}

// A game saved with the automap open and two marks loads with the map open
// again and both marks drawn where they were made.
TEST_F(AutomapTest, ASavedGameKeepsTheOpenMapAndItsMarks)
{
  Open();
  Tap(key_map_mark);
  Press(key_map_right);
  for (int tic = 0; tic < 4; tic++)
    TicAndFrames();
  Release(key_map_right);
  Tap(key_map_mark);
  ASSERT_EQ(markpointnum, 2);
  const markpoint_t made[2] = {markpoints[0], markpoints[1]};
  ASSERT_NE(made[0].x, made[1].x);

  pbuf_t pb;
  M_PBufInit(&pb);
  G_WriteSaveData(&pb);
  const std::vector<uint8_t> bytes(M_PBufGetData(&pb), M_PBufGetData(&pb) + M_PBufGetSize(&pb));
  M_PBufFree(&pb);

  // Another level, the map closed and no marks: then the load.
  Start(32);
  ASSERT_FALSE(automapmode & am_active);
  ASSERT_EQ(markpointnum, 0);
  M_PBufInit(&pb);
  M_PBufSetData(&pb, bytes.data(), bytes.size());
  M_PBufSeek(&pb, 0);
  ASSERT_TRUE(G_ReadSaveData(&pb, vfalse, vtrue));
  M_PBufFree(&pb);
  EXPECT_EQ(gamemap, 31);
  EXPECT_TRUE(automapmode & am_active);
  ASSERT_EQ(markpointnum, 2);

  SS_ClearScreen();
  Frame();
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(i);
    const markpoint_t &m = markpoints[i];
    EXPECT_EQ(m.x, made[i].x);
    EXPECT_EQ(m.y, made[i].y);
    EXPECT_STREQ(m.label, made[i].label);
    EXPECT_EQ(m.w, made[i].w);
    const int x = f_x + (int)(((int64_t)m.x - m_x) * scale_mtof >> 32) - m.w / 2;
    const int y = f_y + f_h - (int)(((int64_t)m.y - m_y) * scale_mtof >> 32) - m.h / 2;
    ASSERT_TRUE(x >= 0 && x + m.w < 320 && y >= 0 && y + m.h < 168) << x << "," << y;
    EXPECT_TRUE(SS_PictureAt(i ? "AMMNUM1" : "AMMNUM0", x, y));
  }
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

struct AutomapDrawTest : AutomapTest {
  void SetUp() override
  {
    AutomapTest::SetUp();
    RS_SetResolution(640, 400);
    AM_SetResolution();
    Open();
    map_use_multisamling = 0;
    // Lines are seen as the renderer sees them.
    for (int i = 0; i < numlines; i++)
      lines[i].flags |= ML_MAPPED;
    // Half a pixel a map unit, the map's corner 32 units in from the frame's
    // lower left.
    SetWindow(-32, -32, 1 << 19);
  }
  void TearDown() override
  {
    RS_SetResolution(320, 200);
    AM_SetResolution();
    AutomapTest::TearDown();
  }

  static void SetWindow(int x, int y, fixed_t scale)
  {
    scale_mtof = scale;
    scale_ftom = FixedDiv(FRACUNIT, scale);
    m_w = FixedMul(f_w << 16, scale_ftom);
    m_h = FixedMul(f_h << 16, scale_ftom);
    m_x = x << 12;
    m_y = y << 12;
    m_x2 = m_x + m_w;
    m_y2 = m_y + m_h;
    AM_Ticker();
  }
  static void Draw(void)
  {
    SS_ClearScreen();
    Frame();
  }
  // The screen pixel of a map point.
  static int PX(int x) { return f_x + (int)((((int64_t)(x << 12)) - m_x) * scale_mtof >> 32); }
  static int PY(int y) { return f_y + f_h - (int)((((int64_t)(y << 12)) - m_y) * scale_mtof >> 32); }
  static uint32_t Colour(int c) { return VID_PAL32(c) & 0xFFFFFF; }
  static uint32_t At(int x, int y) { return RS_Pixel(PX(x), PY(y)); }
};

TEST_F(AutomapDrawTest, EveryLineClassInItsColour)
{
  mapcolor_exit = 176;
  Draw();
  struct Case {
    const char *what;
    int x, y;
    int colour;  // -1: the background shows
  } cases[] = {
    {"one-sided wall", 512, 0, mapcolor_wall},
    {"exit", 1024, 256, mapcolor_exit},
    {"floor change", 64, 128, mapcolor_fchg},
    {"ceiling change", 256, 128, mapcolor_cchg},
    {"no height change", 448, 128, -1},
    {"closed sector", 640, 128, mapcolor_clsd},
    {"secret sector", 832, 128, mapcolor_secr},
    {"blue door", 64, 384, mapcolor_bdor},
    {"yellow door", 256, 384, mapcolor_ydor},
    {"red door", 448, 384, mapcolor_rdor},
    {"generalised red skull door", 640, 384, mapcolor_rdor},
    {"teleporter", 832, 384, mapcolor_tele},
    {"flagged secret: a wall", 128, 192, mapcolor_wall},
    {"flagged hidden", 128, 64, -1},
  };
  for (const Case &c : cases)
    EXPECT_EQ(At(c.x, c.y), Colour(c.colour < 0 ? mapcolor_back : c.colour)) << c.what;

  // Without the exit colour the exit is a wall; 247 is drawn as 0.
  mapcolor_exit = 0;
  mapcolor_wall = 247;
  Draw();
  EXPECT_EQ(At(1024, 256), Colour(0));
  EXPECT_EQ(At(512, 0), Colour(0));
  EXPECT_NE(Colour(0), Colour(247));

  // The map cheat shows the hidden line and the lines without a change.
  vmq_cheating = 1;
  Draw();
  EXPECT_EQ(At(128, 64), Colour(mapcolor_fchg));
  EXPECT_EQ(At(448, 128), Colour(mapcolor_flat));
  mapcolor_flat = 0;
  Draw();
  EXPECT_EQ(At(448, 128), Colour(mapcolor_back));
}

TEST_F(AutomapDrawTest, UnseenLinesOnlyWithTheComputerMap)
{
  for (int i = 0; i < numlines; i++)
    lines[i].flags &= ~ML_MAPPED;
  Draw();
  EXPECT_EQ(At(512, 0), Colour(mapcolor_back));
  players[0].powers[pw_allmap] = 1;
  Draw();
  EXPECT_EQ(At(512, 0), Colour(mapcolor_unsn));
  EXPECT_EQ(At(640, 384), Colour(mapcolor_unsn));
  EXPECT_EQ(At(448, 128), Colour(mapcolor_unsn));
  EXPECT_EQ(At(128, 64), Colour(mapcolor_back)) << "never a hidden line";
  mapcolor_flat = 0;
  Draw();
  EXPECT_EQ(At(448, 128), Colour(mapcolor_back)) << "nor one without a change while those are not drawn";
  players[0].powers[pw_allmap] = 0;
}

TEST_F(AutomapDrawTest, SecretsShownAfterTheyAreFound)
{
  map_secret_after = 1;
  Draw();
  EXPECT_EQ(At(832, 128), Colour(mapcolor_back));
  sector_t *secret = R_PointInSubsector(896 << 16, 128 << 16)->sector;
  ASSERT_EQ(secret->special, 9);
  secret->special = 0;  // found: the loader's old special stays
  Draw();
  EXPECT_EQ(At(832, 128), Colour(mapcolor_secr));
  map_secret_after = 0;
  Draw();
  EXPECT_EQ(At(832, 128), Colour(mapcolor_secr));
}

TEST_F(AutomapDrawTest, GridOnTheBlockmapsMultiples)
{
  automapmode |= am_grid;
  for (int size : {128, 64}) {
    SCOPED_TRACE(size);
    map_grid_size = size;
    Draw();
    const int ox = bmaporgx >> 16, oy = bmaporgy >> 16;
    for (int x = ox + size; x < 1000; x += size) {
      EXPECT_EQ(At(x, 280), Colour(mapcolor_grid)) << x;
      EXPECT_EQ(At(x + size / 2, 280), Colour(mapcolor_back)) << x + size / 2;
    }
    for (int y = oy + size; y < 500; y += size) {
      if (y > 192 && y < 320) {
        EXPECT_EQ(At(20, y), Colour(mapcolor_grid)) << y;
        EXPECT_EQ(At(20, y + 8), Colour(mapcolor_back)) << y + 8;
      }
    }
  }
  map_grid_size = 128;
}

TEST_F(AutomapDrawTest, TheArrowFollowsCentredAndTurns)
{
  automapmode |= am_follow;
  struct Case {
    int angle;
    bool rotate;
    int dx, dy;  // a pixel on the arrow's shaft from the centre
  } cases[] = {{0, false, 6, 0}, {90, false, 0, -6}, {180, false, -6, 0}, {0, true, 0, -6}, {90, true, 0, -6}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.angle << (c.rotate ? " rotating" : ""));
    RS_SetView(512, 256, c.angle);
    automapmode = c.rotate ? automapmode | am_rotate : automapmode & ~am_rotate;
    Draw();
    // The window is centred on the player to the pixel the scale rounds to.
    const int cx = f_x + (int)(((int64_t)(viewx >> 4) - m_x) * scale_mtof >> 32);
    const int cy = f_y + f_h - (int)(((int64_t)(viewy >> 4) - m_y) * scale_mtof >> 32);
    EXPECT_LE(abs(cx - f_w / 2), 1);
    EXPECT_LE(abs(cy - f_h / 2), 1);
    // The turned shaft may fall a pixel aside where the table's sine rounds.
    auto on_shaft = [&](int x, int y) {
      for (int k = -1; k <= 1; k++)
        if (RS_Pixel(x + (c.dx ? 0 : k), y + (c.dy ? 0 : k)) == Colour(mapcolor_sngl))
          return true;
      return false;
    };
    EXPECT_TRUE(on_shaft(cx + c.dx, cy + c.dy)) << "the head";
    EXPECT_TRUE(on_shaft(cx - c.dx, cy - c.dy)) << "the tail";
    EXPECT_EQ(RS_Pixel(cx + c.dy, cy + c.dx), Colour(mapcolor_back)) << "across the shaft";
  }
}

TEST_F(AutomapDrawTest, TheCrosshair)
{
  mapcolor_hair = 100;
  SetWindow(4000, 4000, 1 << 19);  // nothing of the level
  Draw();
  const int cx = f_w / 2, cy = f_h / 2;
  for (auto [dx, dy] : {std::pair{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}})
    EXPECT_EQ(RS_Pixel(cx + dx, cy + dy), Colour(100)) << dx << "," << dy;
  for (auto [dx, dy] : {std::pair{-1, -1}, {1, 1}, {2, 0}, {0, 2}})
    EXPECT_EQ(RS_Pixel(cx + dx, cy + dy), Colour(mapcolor_back)) << dx << "," << dy;
  mapcolor_hair = 208;
}

TEST_F(AutomapDrawTest, ThingsAtCheatLevelTwo)
{
  // Colours of their own for every kind.
  mapcolor_bkey = 195, mapcolor_ykey = 100, mapcolor_rkey = 180;
  mapcolor_item = 70, mapcolor_sprt = 150, mapcolor_enemy = 185, mapcolor_frnd = 120;
  struct Key {
    int x;
    int *colour;
  } keys[] = {{64, &mapcolor_bkey}, {128, &mapcolor_ykey}, {192, &mapcolor_rkey},
              {256, &mapcolor_rkey}, {320, &mapcolor_ykey}, {384, &mapcolor_bkey}};
  // A triangle's back edge lies 8 units behind its thing.
  struct Thing {
    const char *what;
    int x;
    int *colour;
  } things[] = {{"the monster over the item", 576, &mapcolor_enemy},
                {"an item", 640, &mapcolor_item},
                {"a plain thing", 704, &mapcolor_sprt},
                {"a friend", 832, &mapcolor_frnd}};
  // The loader makes friends only from the levels that know them.
  mobj_t *frnd = R_PointInSubsector(832 << 16, 256 << 16)->sector->thinglist;
  for (; frnd && frnd->x != 832 << 16; frnd = frnd->snext) {
  }
  ASSERT_NE(frnd, nullptr);
  frnd->flags |= MF_FRIEND;
  for (int level = 0; level <= 2; level++) {
    SCOPED_TRACE(level);
    vmq_cheating = level;
    Draw();
    for (const Key &k : keys) {
      // A cross: its upright arm shows 10 units above the key.
      EXPECT_EQ(At(k.x, 266), Colour(level == 2 ? *k.colour : mapcolor_back)) << k.x;
    }
    for (const Thing &t : things)
      EXPECT_EQ(At(t.x - 8, 256), Colour(level == 2 ? *t.colour : mapcolor_back)) << t.what;
  }
  mapcolor_bkey = 204, mapcolor_ykey = 231, mapcolor_rkey = 175;
  mapcolor_item = 231, mapcolor_sprt = 112, mapcolor_enemy = 177, mapcolor_frnd = 112;
}

TEST_F(AutomapDrawTest, AThreeDigitMarkAdvancesDigitByDigit)
{
  RS_SetResolution(320, 200);
  AM_SetResolution();
  SetWindow(-32, -32, 1 << 18);
  for (int i = 0; i <= 100; i++)
    AM_addMark();
  for (int i = 0; i < 100; i++)
    markpoints[i].x = -1;  // empty slots
  const markpoint_t &m = markpoints[100];
  ASSERT_STREQ(m.label, "100");
  const int w1 = m.widths[0], w0 = m.widths[1];
  ASSERT_NE(w1, w0) << "digits of different widths show the steps";
  Draw();
  const int x = f_x + (int)(((int64_t)m.x - m_x) * scale_mtof >> 32) - m.w / 2;
  const int y = f_y + f_h - (int)(((int64_t)m.y - m_y) * scale_mtof >> 32) - m.h / 2;
  EXPECT_TRUE(SS_PictureAt("AMMNUM1", x, y));
  EXPECT_TRUE(SS_PictureAt("AMMNUM0", x + w1 + 1, y));
  EXPECT_TRUE(SS_PictureAt("AMMNUM0", x + w1 + 1 + w0 + 1, y));
}

TEST_F(AutomapDrawTest, LinesClippedAtEachEdgeOfTheFrame)
{
  RS_SetResolution(320, 200);
  AM_SetResolution();
  map_overlay_pos_x = 80, map_overlay_pos_y = 50, map_overlay_pos_width = 160, map_overlay_pos_height = 100;
  Tap(key_map_overlay);
  ASSERT_EQ(f_x, 80);
  ASSERT_EQ(f_w, 160);
  for (int i = 0; i < numlines; i++)
    lines[i].flags |= ML_MAPPED;
  struct Case {
    const char *what;
    int cx, cy;  // the window's centre, map units
  } cases[] = {{"the west wall across the top and the bottom", 0, 256},
               {"the south wall across the left and the right", 512, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // 2 pixels a map unit: the frame shows 80 by 50 map units.
    SetWindow(c.cx - 40, c.cy - 25, 1 << 21);
    const uint32_t sentinel = 0x123456;
    for (int y = 0; y < SCREENHEIGHT; y++)
      for (int x = 0; x < SCREENWIDTH; x++)
        ((uint32_t *)(screens[0].data + (size_t)y * screens[0].byte_pitch))[x] = sentinel;
    Frame();
    const uint32_t wall = Colour(mapcolor_wall);
    if (c.cy == 256) {
      const int x = PX(0);
      EXPECT_EQ(RS_Pixel(x, f_y), wall);
      EXPECT_EQ(RS_Pixel(x, f_y + f_h - 1), wall);
      EXPECT_EQ(RS_Pixel(x, f_y - 1), sentinel);
      EXPECT_EQ(RS_Pixel(x, f_y + f_h), sentinel);
    } else {
      const int y = PY(0);
      EXPECT_EQ(RS_Pixel(f_x, y), wall);
      EXPECT_EQ(RS_Pixel(f_x + f_w - 1, y), wall);
      EXPECT_EQ(RS_Pixel(f_x - 1, y), sentinel);
      EXPECT_EQ(RS_Pixel(f_x + f_w, y), sentinel);
    }
    int outside = 0;
    for (int y = 0; y < SCREENHEIGHT; y++)
      for (int x = 0; x < SCREENWIDTH; x++)
        if ((x < f_x || x >= f_x + f_w || y < f_y || y >= f_y + f_h) && RS_Pixel(x, y) != sentinel)
          outside++;
    EXPECT_EQ(outside, 0) << "pixels drawn outside the frame";
  }
}

// Golden frames of the sample's MAP01 through the frame composer (see
// r_golden_test.cpp for accepting new ones): the lines the first view saw,
// full above the status bar and as an overlay, turned with the grid, and
// the map cheat's things.
struct Golden {
  const char *name;
  int width, height;
  const char *keys;  // after the automap key
  int cheat;
  const char *md5;
};

struct AutomapGolden : AutomapTest, ::testing::WithParamInterface<Golden> {};

TEST_P(AutomapGolden, MatchesItsPicture)
{
  const Golden &g = GetParam();
  RS_SetScreenBlocks(10);
  RS_SetResolution(g.width, g.height);
  Start(1);
  RS_Render();  // sees the lines in view
  vmq_cheating = g.cheat;
  std::string err;
  ASSERT_TRUE(RS_PostKeys(std::string("tab,") + g.keys, &err)) << err;
  ASSERT_TRUE(automapmode & am_active);
  ST_Start();  // the face as a level starts, whatever earlier tests did
  RS_RenderFrame();
  RS_ExpectGolden(g.name, g.md5);
  RS_SetScreenBlocks(11);
}

const Golden goldens[] = {
  {"automap", 640, 480, "", 0, "9d8dbd57a70d1d80ed0d437a80f36609"},
  {"automap_overlay", 640, 480, "o", 0, "5cac29a45b3e2156126b2dc8afd337fa"},
  {"automap_rotated_grid", 1280, 720, "r,g", 0, "3083efe38520068d05cbe812e44e86f6"},
  {"automap_cheat", 320, 200, "", 2, "7a8c02f4239e6300766bd88a57543430"},
};

INSTANTIATE_TEST_SUITE_P(Frames, AutomapGolden, ::testing::ValuesIn(goldens),
                         [](const ::testing::TestParamInfo<Golden> &info) { return std::string(info.param.name); });

// A main data file without the mark digits: the first mark stops the
// engine with the lookup's message. The child starts afresh (threadsafe
// style), so that it loads that file in place of the whole sample.
TEST(AutomapDeathTest, AMarkWithoutTheDigitsIsFatal)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ww_wad_t wad;
  std::string err;
  ASSERT_TRUE(WW_ReadFile(OSTREL_BUILD_DIR "/ostrel-sample.wad", &wad, &err)) << err;
  std::erase_if(wad.lumps, [](const ww_lump_t &l) { return l.name.rfind("AMMNUM", 0) == 0; });
  const std::string iwad = WriteWad(MakeTempDir() + "/nodigits.wad", wad);
  EXPECT_EXIT(
    {
      StdoutToStderr();
      RS_SetResolution(320, 200);
      RS_LoadData({ZooWad()}, iwad);
      RS_StartLevel(31);
      nodrawers = vfalse;
      RS_RunTics(1);
      Tap(key_map);
      if (automapmode & am_active)
        Tap(key_map_mark);
      exit(0);
    },
    ::testing::ExitedWithCode(255), "W_GetNumForName: AMMNUM0 not found");
}

}  // namespace
