// Game random numbers: the Part's examples and golden sequences at the table
// and seed levels, with demo insurance on and off.

#include <gtest/gtest.h>

#include <vector>

#include "g_compat.h"
#include "g_state.h"
#include "m_random.h"

namespace {

// The generator works on global state, so each test starts from the same seed, tic and level
// whatever the test before it left behind. With gametic equal to basetic the tic term is zero
// until a test moves one of them.
struct RandomTest : ::testing::Test {
  void SetUp() override
  {
    rngseed = 1993;
    gametic = basetic = 0;
    demo_insurance = 0;
    compatibility_level = best_compatibility;
  }
};

// A mix of classes, pr_misc among them, with gametic moving every third draw
// (starting below basetic, so the tic term wraps).
std::vector<int> Sequence(int level, int insurance, int n = 24)
{
  static const pr_class_t classes[] = {pr_damage,   pr_missile, pr_misc,    pr_damagemobj,
                                       pr_all_in_one, pr_defect, pr_misc,    pr_skullfly,
                                       pr_posattack, pr_posattack, pr_lights};
  compatibility_level = (complevel_t)level;
  demo_insurance = insurance;
  basetic = 1;
  // Starting over here makes each sequence independent of earlier draws. The seeds derive from
  // rngseed, so a caller that wants another seed sets it before calling.
  M_ClearRandom();
  std::vector<int> out;
  for (int k = 0; k < n; k++) {
    gametic = k / 3;
    out.push_back(P_Random(classes[k % 11]));
  }
  return out;
}

}  // namespace

TEST_F(RandomTest, SeedsFromTheGameSeed)
{
  M_ClearRandom();
  // 3987 is 2 * 1993 + 1. The second seed is the first multiplied by 69069 once more.
  EXPECT_EQ(3987u * 69069u, rng.seed[0]);
  EXPECT_EQ(3987u * 69069u * 69069u, rng.seed[1]);
  EXPECT_EQ(0, rng.rndindex);
  EXPECT_EQ(0, rng.prndindex);
}

TEST_F(RandomTest, TableLevelsUseTwoPositions)
{
  compatibility_level = wirplan_compatibility;
  M_ClearRandom();
  uint32_t before = rng.seed[pr_all_in_one];
  EXPECT_EQ(8, P_Random(pr_damage));
  EXPECT_EQ(8, P_Random(pr_misc));   // its own position 1
  // The 109 is the shared position's second entry: the pr_misc draw between did not advance it.
  // That leaves the shared position at 2 and the other at 1.
  EXPECT_EQ(109, P_Random(pr_missile));
  // The seeds advance at table levels too, so a saved game continues the same.
  EXPECT_NE(before, rng.seed[pr_all_in_one]);
  EXPECT_EQ(2, rng.rndindex);
  EXPECT_EQ(1, rng.prndindex);
}

TEST_F(RandomTest, WithoutInsuranceEveryClassSharesOneSeed)
{
  M_ClearRandom();
  uint32_t s = rng.seed[pr_all_in_one];
  uint32_t damage = rng.seed[pr_damage];
  // The draw returns bits 20 to 27 of the seed as it was before the step.
  EXPECT_EQ((int)((s >> 20) & 255), P_Random(pr_damage));
  s = s * 1664525u + 221297u + 2u * pr_all_in_one;  // the increment uses class 49
  EXPECT_EQ(s, rng.seed[pr_all_in_one]);
  EXPECT_EQ((int)((s >> 20) & 255), P_Random(pr_missile));
  // The class's own seed stays unused and must not move.
  EXPECT_EQ(damage, rng.seed[pr_damage]);
}

TEST_F(RandomTest, InsuranceAddsSevenPerTic)
{
  demo_insurance = 1;
  M_ClearRandom();
  // Restoring the whole state lets both draws start alike, so only the tic differs: (13 - 10) * 7
  // = 21, reduced to a byte.
  rng_t saved = rng;
  gametic = 10;
  basetic = 4;
  int a = P_Random(pr_damage);
  rng = saved;
  gametic = 13;
  int b = P_Random(pr_damage);
  EXPECT_EQ((a + 21) & 255, b);
  // The tic changes the result but not the stored seed, which steps by the class's own number.
  EXPECT_EQ(saved.seed[pr_damage] * 1664525u + 221297u + 2u * pr_damage, rng.seed[pr_damage]);
}

TEST_F(RandomTest, GoldenSequences)
{
  const std::vector<int> table = {8,   109, 8,   220, 222, 241, 109, 149, 107, 75,  248, 254,
                                  140, 220, 16,  66,  74,  222, 21,  211, 47,  80,  242, 154};
  const std::vector<int> shared = {36,  10,  219, 193, 98,  219, 223, 53,  91,  132, 22,  212,
                                   109, 101, 91,  151, 179, 18,  97,  117, 221, 121, 186, 117};
  const std::vector<int> insured = {84, 94, 212, 76,  36,  35, 230, 13,  150, 58,  43,  40,
                                    47, 122, 106, 38, 85, 46, 95, 90, 190, 141, 251, 5};
  // At these levels insurance must make no difference to the drawn numbers.
  for (int level : {0, 6})
    for (int insurance : {0, 1})
      EXPECT_EQ(table, Sequence(level, insurance)) << level << " " << insurance;
  for (int level : {7, 11, 17}) {
    EXPECT_EQ(shared, Sequence(level, 0)) << level;
    EXPECT_EQ(insured, Sequence(level, 1)) << level;
  }
  rngseed = 123456789;
  const std::vector<int> other = {236, 210, 37,  6,   2,   242, 86,  103, 56,  143, 191, 214,
                                  88,  228, 191, 185, 76,  17,  87,  250, 234, 189, 17,  190};
  EXPECT_EQ(other, Sequence(17, 1));
}

TEST_F(RandomTest, PositionsWrapAndLevelsShareThem)
{
  M_ClearRandom();
  for (int i = 0; i < 300; i++)
    P_Random(pr_damage);
  // The position advances at seed levels too: 300 draws leave it at 44, so the first table draw
  // reads entry 45.
  EXPECT_EQ(300 % 256, rng.rndindex);
  compatibility_level = wirplan_compatibility;
  EXPECT_EQ(rndtable[45], P_Random(pr_damage));
}

TEST(CosmeticRandom, RangeStaysInside)
{
  // The upper bound is excluded, so (0, 1) can only give 0. Equal bounds return that bound.
  for (int i = 0; i < 100; i++) {
    EXPECT_EQ(0, D_RandomRange(0, 1));
    int v = D_RandomRange(-3, 4);
    EXPECT_GE(v, -3);
    EXPECT_LT(v, 4);
  }
  EXPECT_EQ(5, D_RandomRange(5, 5));
}
