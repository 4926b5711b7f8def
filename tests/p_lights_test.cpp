// Light effects on a generated map: the line actions on tagged sectors
// (with comp_model's carried level), and the four light thinkers tic by tic
// with the pr_lights draws each spawn and each tic makes, against a model of
// their rules fed by the same random numbers.

#include <gtest/gtest.h>

#include <vector>

#include "g_compat.h"
#include "g_state.h"
#include "m_random.h"
#include "p_lights.h"
#include "p_map.h"
#include "p_setup.h"
#include "p_spec.h"
#include "r_main.h"
#include "sim_support.h"

namespace {

// Room R1 (light 200) with A (light 160, tag 1) and G (light 200, tag 3)
// inside; room R2 (light 150) with B (light 100, tag 1) and S (light 150,
// tag 4) inside.
const char *const kLights =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector light=200\n"
    "  rect 0,0 256,256\n"
    "  holerect 64,64 128,128\n"
    "  holerect 150,64 200,128\n"
    "sector light=160 tag=1\n"
    "  rect 64,64 128,128\n"
    "sector light=200 tag=3\n"
    "  rect 150,64 200,128\n"
    "sector light=150\n"
    "  rect 256,0 512,256\n"
    "  holerect 320,64 384,128\n"
    "  holerect 420,64 480,128\n"
    "sector light=100 tag=1\n"
    "  rect 320,64 384,128\n"
    "sector light=150 tag=4\n"
    "  rect 420,64 480,128\n"
    "thing 1 128,200\n";

const ticcmd_t kStand = SimCmd(0);

sector_t *At(int x, int y)
{
  return R_PointInSubsector(Units(x), Units(y))->sector;
}

int Light(int x, int y)
{
  return At(x, y)->lightlevel;
}

void Cross(int special, int tag)
{
  SimTriggerLine(special, tag, SimBody());
}

TEST(LightLines, TaggedSectorsTakeTheirLevelsCompModelCarriesTheFirst)
{
  struct {
    int special, model;
    int a, b;  // A's and B's light after
  } cases[] = {
      {12, 0, 200, 150},  // each its brightest neighbour
      {12, 1, 200, 200},  // the first tagged sector's, for all
      {13, 0, 255, 255},
      {35, 0, 35, 35},
      {104, 0, 160, 100},  // the darkest of itself and its neighbours
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.special << " model " << c.model);
    SimStart(kLights, best_compatibility);
    comp[comp_model] = c.model;
    Cross(c.special, 1);
    EXPECT_EQ(Light(96, 96), c.a);
    EXPECT_EQ(Light(352, 96), c.b);
  }
  // Part way, clamped to 0..1: between the darkest and the brightest.
  SimStart(kLights, best_compatibility);
  line_t line = {};
  line.tag = 1;
  EV_LightTurnOnPartway(&line, FRACUNIT / 4);
  EXPECT_EQ(Light(96, 96), (200 + 3 * 160) / 4);
  EV_LightTurnOnPartway(&line, 3 * FRACUNIT);
  EXPECT_EQ(Light(96, 96), 200);
  EXPECT_EQ(Light(352, 96), 150);
}

TEST(LightThinkers, StrobeAndGlowFollowTheirPeriods)
{
  SimStart(kLights, best_compatibility);
  sector_t *a = At(96, 96), *g = At(175, 96), *s = At(450, 96);
  a->special = 0x60 | 12;
  P_SpawnStrobeFlash(a, SLOWDARK, 1);  // in sync: 160 and the darkest neighbour, 0
  EXPECT_EQ(a->special, 0x60);         // the generalised bits stay
  P_SpawnStrobeFlash(s, FASTDARK, 1);  // as bright as its room: down to 0
  P_SpawnGlowingLight(g);              // as bright as its darkest neighbour
  P_SpawnGlowingLight(At(128, 200));   // R1: 200 down to R2's 150 and back
  int room = 200, dir = -1;
  for (int tic = 1; tic <= 120; tic++) {
    SCOPED_TRACE(tic);
    SimTic(kStand);
    // Dark from the first tic for 35 (15) tics, then bright for 5.
    int phase_a = (tic - 1) % 40, phase_s = (tic - 1) % 20;
    EXPECT_EQ(a->lightlevel, phase_a < 35 ? 0 : 160);
    EXPECT_EQ(s->lightlevel, phase_s < 15 ? 0 : 150);
    EXPECT_EQ(g->lightlevel, 200);
    room += 8 * dir;
    if (dir < 0 && room <= 150) {
      room += 8;
      dir = 1;
    } else if (dir > 0 && room >= 200) {
      room -= 8;
      dir = -1;
    }
    EXPECT_EQ(Light(128, 200), room);
  }
}

// The rules of the random thinkers, for the expected values.
struct Flicker {
  int count = 4, max, min;
  int Tic(int light)
  {
    if (--count)
      return light;
    int amount = (P_Random(pr_lights) & 3) * 16;
    count = 4;
    return light - amount < min ? min : max - amount;
  }
};
struct Flash {
  int count, max, min;
  int Tic(int light)
  {
    if (--count)
      return light;
    if (light == max) {
      count = (P_Random(pr_lights) & 7) + 1;
      return min;
    }
    count = (P_Random(pr_lights) & 64) + 1;
    return max;
  }
};

TEST(LightThinkers, FlickerAndFlashDrawFromPrLightsInTheirOrder)
{
  for (int level : {vorn2_19_compatibility, best_compatibility}) {
    SCOPED_TRACE(level);
    SimStart(kLights, level);
    sector_t *a = At(96, 96), *b = At(300, 200);  // A, and R2 between B's 100 and R1's 200
    int index = rng.rndindex;
    P_SpawnFireFlicker(a);  // no draw
    EXPECT_EQ(rng.rndindex, index);
    rng_t before_flash = rng;
    P_SpawnLightFlash(b);  // one draw for its first count
    EXPECT_EQ(rng.rndindex, index + 1);
    P_SpawnStrobeFlash(At(175, 96), SLOWDARK, 0);  // and one for an unsynchronised strobe
    EXPECT_EQ(rng.rndindex, index + 2);

    // The model runs on the same numbers, then the world runs them again.
    rng_t start = before_flash;
    rng = before_flash;
    Flicker flicker;
    flicker.max = 160;
    flicker.min = 160 + 16;  // no darker neighbour: its own level
    Flash flash;
    flash.max = 150;
    flash.min = 100;
    flash.count = (P_Random(pr_lights) & 64) + 1;
    P_Random(pr_lights);  // the strobe's
    std::vector<int> la, lb, draws;
    int light_a = 160, light_b = 150;
    const int tics = 300;
    for (int tic = 0; tic < tics; tic++) {
      int at = rng.rndindex;
      light_a = flicker.Tic(light_a);
      light_b = flash.Tic(light_b);
      la.push_back(light_a);
      lb.push_back(light_b);
      draws.push_back((rng.rndindex - at) & 255);
    }
    rng = start;
    P_Random(pr_lights);
    P_Random(pr_lights);
    for (int tic = 0; tic < tics; tic++) {
      SCOPED_TRACE(tic);
      int at = rng.rndindex;
      SimTic(kStand);
      ASSERT_EQ(a->lightlevel, la[tic]);
      ASSERT_EQ(b->lightlevel, lb[tic]);
      ASSERT_EQ((rng.rndindex - at) & 255, draws[tic]);
    }
  }
}

}  // namespace
