// Drawing never changes the game: the same tic commands run on the same map,
// once with no frame drawn and once with whole frames drawn through the frame
// composer at several fractions between the tics (interpolation on, a door,
// a lift and a scroller registered and moving, the player walking, turning
// and opening the menu for a while), give the same world tic by tic. And the
// engine in a focused window (where frames are drawn between tics as fast
// as they come) playing a demo writes the same per-tic checksums with
// "uncapped_framerate" 1 as with 0. (Under the dummy video driver the window
// never has the focus, so no frame is drawn between tics there.)
//
// The movers of the line specials are stand-ins that move nothing yet, so
// the test moves their sectors and sides after each tic, as their thinks
// will inside it.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <unistd.h>
#include <string>
#include <vector>

#include "d_loop.h"
#include "g_state.h"
#include "i_timer.h"
#include "m_menu.h"
#include "p_doors.h"
#include "p_plats.h"
#include "p_setup.h"
#include "p_scroll.h"
#include "d_items.h"
#include "d_player.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "r_sky.h"
#include "vtypes.h"
#include "r_fps.h"
#include "render_support.h"
#include "sim_support.h"
#include "test_support.h"
#include "demo_support.h"
#include "level_support.h"
#include "xvfb.h"
#include "z_zone.h"

namespace {


uint32_t fake_ms;
uint32_t FakeMs(void) { return fake_ms; }
int blended_frames;  // frames that showed a fraction strictly between two tics


// The world after each of 60 tics, with frames drawn at the given
// millisecond offsets after every tic (none: nothing drawn).
std::vector<std::string> Play(const std::vector<int> &frames_at)
{
  RS_StartLevel(1);
  sector_t *door = SimTaggedSector(1), *lift = SimTaggedSector(2);
  SimAddThinker<vldoor_t>(T_VerticalDoor)->sector = door;
  SimAddThinker<plat_t>(T_PlatRaise)->sector = lift;
  scroll_t *scroller = SimAddThinker<scroll_t>(T_Scroll);
  scroller->type = sc_floor;
  scroller->affectee = 0;

  std::vector<std::string> dumps;
  for (int tic = 0; tic < 60; tic++) {
    fake_ms = 1000 + 100 * (uint32_t)tic;
    // Walk and turn; open the menu for ten tics halfway.
    if (tic == 30)
      M_StartControlPanel();
    if (tic == 40)
      M_ClearMenus();
    SimTic(SimCmd(tic < 50 ? 25 : -25, tic % 7 == 0 ? 10 : 0, 300));
    door->ceilingheight += FRACUNIT;
    lift->floorheight -= FRACUNIT / 2;
    sectors[0].floor_xoffs += 3 * FRACUNIT;
    for (int ms : frames_at) {
      fake_ms = 1000 + 100 * (uint32_t)tic + (uint32_t)ms;
      RS_RenderFrame();
      blended_frames += tic_vars.frac > 0 && tic_vars.frac < FRACUNIT;
    }
    dumps.push_back(SimDump());
  }
  return dumps;
}

TEST(InterpolatedFrames, DrawingNeverChangesTheGame)
{
  static const std::string wad = RS_WriteFixtureWad({{"MAP01", kSimMovers}});
  RS_SetScreenBlocks(11);
  RS_SetResolution(320, 200);
  RS_LoadData({wad});
  uint32_t (*saved)(void) = I_MillisecondCounter;
  I_MillisecondCounter = FakeMs;
  D_UseManualClock();
  movement_smooth = 1;
  // Tics 100 ms apart: frames at 0, 7, 13 and 20 ms show fractions 0 to 5/7.
  realtic_clock_rate = 100;
  tic_vars.msec = 0.01f;

  const std::vector<std::string> undrawn = Play({});
  ASSERT_GT(numinterpolations, 0);
  const std::vector<std::string> drawn = Play({0, 7, 13, 20});
  EXPECT_GT(blended_frames, 100);
  ASSERT_EQ(undrawn.size(), drawn.size());
  for (size_t i = 0; i < drawn.size(); i++)
    ASSERT_EQ(undrawn[i], drawn[i]) << "after tic " << i;
  EXPECT_NE(undrawn.front(), undrawn.back());

  movement_smooth = 0;
  I_MillisecondCounter = saved;
  R_InitInterpolation();
}

TEST(InterpolatedFrames, UncappedWindowKeepsTheChecksums)
{
  if (!HaveProgram("xdotool"))
    GTEST_SKIP() << "xdotool is not installed";
  std::string display = StartXvfb(1024, 768);
  if (display.empty())
    GTEST_SKIP() << "Xvfb is not available";
  const std::string dir = MakeTempDir();
  // Four seconds of walking, turning, strafing and shooting on MAP01.
  const std::string demo = WriteDemoScript(dir + "/walk.lmp", "complevel 17\nmap 1\nskill 2\n"
                                                              "tic 50 0 300 0 x40\ntic 25 -20 -600 1 x40\n"
                                                              "tic -40 30 900 0 x40\ntic 50 10 0 1 x40\n");
  std::vector<std::string> sums[2];
  for (int uncapped = 0; uncapped < 2; uncapped++) {
    SCOPED_TRACE(uncapped);
    const std::string file = dir + "/sums" + std::to_string(uncapped) + ".txt";
    Background run = StartEngineWindow(OSTREL_BINARY, display, "uncapped_framerate " + std::to_string(uncapped) + "\n",
                                       {"-playdemo", demo, "-checksum", file});
    std::string window;
    for (int i = 0; i < 100 && !Xdotool(display, {"search", "--name", "Ostrel v0"}, &window); i++)
      usleep(100000);
    window = window.substr(0, window.find('\n'));
    ASSERT_FALSE(window.empty()) << StopBackground(&run);
    // Focused, the window draws frames between the tics when uncapped.
    Xdotool(display, {"windowfocus", window});
    // The demo ends the engine at its end.
    for (int i = 0; i < 300 && StillRunning(&run); i++)
      usleep(50000);
    std::string out = StopBackground(&run);
    EXPECT_EQ(run.status, 0) << out;
    sums[uncapped] = SplitLines(ReadFileText(file));
    ASSERT_GE(sums[uncapped].size(), 160u) << out;
  }
  EXPECT_EQ(sums[0], sums[1]);
}

}  // namespace
