// Overflow emulation: what each overrun writes at the first engine's levels,
// when it warns, and the memory read at address zero.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "d_player.h"
#include "g_compat.h"
#include "g_level.h"
#include "g_state.h"
#include "game_support.h"
#include "level_support.h"
#include "p_blockmap.h"
#include "p_maputl.h"
#include "p_overflow.h"
#include "p_setup.h"
#include "d_items.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "r_sky.h"
#include "vtypes.h"
#include "r_data.h"
#include "test_support.h"
#include "wad_fixtures.h"

namespace {

struct OverflowTest : ::testing::Test {
  void SetUp() override
  {
    memset(overflows, 0, sizeof(overflows));
    for (int i = 0; i < OVERFLOW_MAX; i++)
      overflows[i].emulate = 1;
  }
  void TearDown() override
  {
    compatibility_level = best_compatibility;
    memset(overflows, 0, sizeof(overflows));
  }
};

// Runs first: the memory dump is chosen once per run, at its first use.
TEST_F(OverflowTest, DumpChosenBySetmemFeedsTheDonutAndTheNullSector)
{
  SetCommandLine({"ostrel", "-setmem", "dosbox"});
  compatibility_level = vorn2_19_compatibility;
  numflats = 40;
  fixed_t height = 0;
  short pic = 0;
  EXPECT_TRUE(DonutOverrun(&height, &pic));
  EXPECT_EQ((uint32_t)height, 0xF1000000u);
  EXPECT_EQ(pic, 7);
  sector_t *null_sector = GetSectorAtNullAddress();
  ASSERT_NE(null_sector, nullptr);
  EXPECT_EQ(null_sector->flags, 8u);
  EXPECT_EQ((uint32_t)null_sector->floorheight, 0xF1000000u);
  EXPECT_EQ(null_sector->ceilingheight, 0);
  EXPECT_EQ(GetSectorAtNullAddress(), null_sector);
  SetCommandLine({"ostrel"});

  // Not at the later levels, and not without the emulation.
  compatibility_level = zell_compatibility_compatibility;
  EXPECT_FALSE(DonutOverrun(&height, &pic));
  EXPECT_EQ(GetSectorAtNullAddress(), nullptr);
  compatibility_level = vorn2_19_compatibility;
  overflows[OVERFLOW_MISSEDBACKSIDE].emulate = 0;
  EXPECT_EQ(GetSectorAtNullAddress(), nullptr);
}

TEST_F(OverflowTest, WarningsComeOnceAndOnlyWhenWanted)
{
  testing::internal::CaptureStdout();
  ShowOverflowWarning(OVERFLOW_DONUT, vfalse, "");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(overflows[OVERFLOW_DONUT].shit_happens);

  overflows[OVERFLOW_REJECT].warn = 1;
  testing::internal::CaptureStdout();
  ShowOverflowWarning(OVERFLOW_REJECT, vfalse, " (%d)", 7);
  ShowOverflowWarning(OVERFLOW_REJECT, vfalse, " (%d)", 8);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "REJECT overflow has been detected.\nYou can change Ostrel behaviour for this overflow "
            "through in-game menu. (7)\n");
  overflows[OVERFLOW_SPECHIT].warn = 1;
  overflows[OVERFLOW_SPECHIT].emulate = 0;
  testing::internal::CaptureStdout();
  ShowOverflowWarning(OVERFLOW_SPECHIT, vfalse, "");
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "The option responsible for emulation of this overflow is switched off"),
            std::string::npos);
}

// Ten special lines crossed at once; the last is line `last`.
struct Spechit {
  line_t lines_[16];
  line_t *spechit[16];
  int numspechit = 0;
  fixed_t tmbbox[4] = {1, 2, 3, 4};
  fixed_t tmfloorz = 5, tmceilingz = 6;
  vboolean crushchange = 0, nofit = 0;
  spechit_overrun_param_t params;
  Spechit()
  {
    for (int i = 0; i < 16; i++) {
      lines_[i].iLineID = i;
      spechit[i] = &lines_[i];
    }
    params = {nullptr, spechit, &numspechit, tmbbox, &tmfloorz, &tmceilingz, &crushchange, &nofit};
  }
};

TEST_F(OverflowTest, SpecialLinesWriteTheFakeAddressOfTheLine)
{
  // The fake value is the first engine's line address: the base plus 62 per line.
  line_t *saved = lines;
  Spechit s;
  lines = s.lines_;
  compatibility_level = vorn2_19_compatibility;
  s.numspechit = 10;
  s.params.line = &s.lines_[7];
  SpechitOverrun(&s.params);
  EXPECT_EQ((uint32_t)s.tmbbox[1], 29400216u + 434u);
  EXPECT_EQ(s.tmbbox[0], 1);

  // At level 5 the tenth goes to the ceiling; the eleventh cannot be emulated.
  compatibility_level = frelmot_compatibility;
  SpechitOverrun(&s.params);
  EXPECT_EQ((uint32_t)s.tmceilingz, 29400216u + 434u);
  s.numspechit = 11;
  testing::internal::CaptureStderr();
  SpechitOverrun(&s.params);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "SpechitOverrun: Warning: unable to emulatean overrun where numspechit=11\n");

  // Above level 6 nothing changes.
  compatibility_level = zell_compatibility_compatibility;
  s.numspechit = 9;
  s.tmfloorz = 5;
  SpechitOverrun(&s.params);
  EXPECT_EQ(s.tmfloorz, 5);
  lines = saved;
}

TEST_F(OverflowTest, InterceptsPastTheArrayLandInTheVariablesBehindIt)
{
  compatibility_level = vorn_12_compatibility;
  line_t *saved = lines;
  line_t line[4];
  lines = line;
  intercept_t in;
  in.frac = 0x1234;
  in.isaline = vtrue;
  in.d.line = &line[3];
  lowfloor = openbottom = opentop = -1;
  InterceptsOverrun(128, &in);
  InterceptsOverrun(129, &in);  // location 0: nothing there
  EXPECT_EQ(lowfloor, -1);
  InterceptsOverrun(130, &in);  // location 12
  EXPECT_EQ(lowfloor, 0x1234);
  EXPECT_EQ(openbottom, 1);
  // Not the real address: the first engine's line address, the same on every run.
  EXPECT_EQ((uint32_t)opentop, 29400216u + 3 * 62u);
  lines = saved;

  // The player starts take 16-bit halves: location 176 is the first start's x and y.
  mapthing_t savedstarts[MAXPLAYERS];
  memcpy(savedstarts, playerstarts, sizeof(playerstarts));
  InterceptsMemoryOverrun(176, 0x00050004);
  EXPECT_EQ(playerstarts[0].x, 4);
  EXPECT_EQ(playerstarts[0].y, 5);
  InterceptsMemoryOverrun(186, 0x00090008);  // the second start's x, y
  EXPECT_EQ(playerstarts[1].x, 8);
  EXPECT_EQ(playerstarts[1].y, 9);
  memcpy(playerstarts, savedstarts, sizeof(playerstarts));
}

TEST_F(OverflowTest, PlayerStartOfTypeZero)
{
  mapthing_t start = {};
  EXPECT_TRUE(PlayeringameOverrun(&start));
  overflows[OVERFLOW_PLYERINGAME].emulate = 0;
  EXPECT_FALSE(PlayeringameOverrun(&start));
  start.type = 1;
  overflows[OVERFLOW_PLYERINGAME].emulate = 1;
  EXPECT_FALSE(PlayeringameOverrun(&start));
}

TEST_F(OverflowTest, ShortRejectIsFilledWithTheFirstEnginesMemory)
{
  // Ten sectors in a row need 13 bytes; the lump has 12.
  std::string text = "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n";
  for (int i = 0; i < 10; i++)
    text += "sector floor=" + std::to_string(i * 8) + "\n  rect " + std::to_string(i * 64) + ",0 " +
            std::to_string(i * 64 + 64) + ",128\n";
  text += "thing 1 32,32\n";
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  AddMaps(&wad, {{"MAP01", text}});
  MapLump(&wad, "MAP01", ML_REJECT).assign(12, 0);
  LoadLevelWads({WriteWad(MakeTempDir() + "/row.wad", wad)});
  PrepareGame(xovvorn_compatibility);
  overflows[OVERFLOW_REJECT].emulate = 1;
  G_InitNew(sk_medium, 1, 1);
  int total = 0;
  for (int i = 0; i < numsectors; i++)
    total += sectors[i].linecount;
  EXPECT_EQ(rejectmatrix[12], (uint8_t)(4 * total + 24));
}

}  // namespace
