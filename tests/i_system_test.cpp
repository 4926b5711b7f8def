// Process exit paths, fatal signals, a stuck engine's end, the version line,
// the entry's order and the end text screen.

#include <gtest/gtest.h>

#include <csignal>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "d_files.h"
#include "endpage.h"
#include "g_state.h"
#include "i_system.h"
#include "i_music.h"
#include "level_support.h"
#include "lprintf.h"
#include "m_random.h"
#include "run_until.h"
#include "test_support.h"
#include "txt_main.h"
#include "w_wad.h"
#include "wad_fixtures.h"

namespace {

TEST(System, TerminationIsCarriedOutByTheLoopThroughTheHandlers)
{
  for (int sig : {SIGTERM, SIGINT}) {
    EXPECT_EXIT(
        {
          I_InstallSignalHandlers();
          atexit([] { fprintf(stderr, "handlers ran\n"); });
          raise(sig);
          fprintf(stderr, "recorded\n");
          I_CheckTermination();
          fprintf(stderr, "not reached\n");
        },
        ::testing::ExitedWithCode(255),
        "^recorded\nExiting on signal " + std::to_string(sig) + "\nhandlers ran\n$")
        << sig;
  }
  // Nothing recorded: the loop goes on.
  EXPECT_EXIT(
      {
        I_InstallSignalHandlers();
        I_CheckTermination();
        exit(3);
      },
      ::testing::ExitedWithCode(3), "");
}

#ifndef OSTREL_SANITIZER_BUILD
// A fault ends the process at once: the exit handlers would run on a broken
// state, and stdio's locks may be held by the code that faulted.
TEST(System, FaultsWriteTheirMessageAndEndAtOnce)
{
  for (int sig : {SIGSEGV, SIGFPE, SIGILL, SIGABRT}) {
    EXPECT_EXIT(
        {
          I_InstallSignalHandlers();
          atexit([] { fprintf(stderr, "handlers ran\n"); });
          raise(sig);
        },
        ::testing::ExitedWithCode(255), "^Exiting on signal " + std::to_string(sig) + "\n$")
        << sig;
  }
}

// A mapped data file rewritten shorter under the running engine: the next
// read of a lump past its new end ends the engine with the reason.
TEST(System, ADataFileCutShortWhileInUseEndsWithTheReason)
{
  std::string path = MakeTempDir() + "/cut.wad";
  ww_wad_t w;
  WW_Init(&w, "PWAD");
  WW_AddLump(&w, "FIRST", std::vector<uint8_t>(16, 1));
  WW_AddLump(&w, "BIG", std::vector<uint8_t>(65536, 2));
  WriteWad(path, w);
  EXPECT_EXIT(
      {
        I_InstallSignalHandlers();
        W_ReleaseAllWads();
        D_AddFile(path.c_str(), source_pwad);
        W_Init();
        const volatile uint8_t *big = (const uint8_t *)W_CacheLumpNum(W_GetNumForName("BIG"));
        if (truncate(path.c_str(), 64) != 0)
          exit(3);
        fprintf(stderr, "%d\n", big[60000]);
      },
      ::testing::ExitedWithCode(255), "Exiting on signal 7: a data file was cut short while in use\n$");
}
#endif

TEST(System, SigpipeDoesNotKill)
{
  EXPECT_EXIT(
      {
        I_InstallSignalHandlers();
        raise(SIGPIPE);
        exit(3);
      },
      ::testing::ExitedWithCode(3), "");
}

TEST(System, SecondSafeExitReturns)
{
  EXPECT_EXIT(
      {
        atexit([] {
          I_SafeExit(5);
          fprintf(stderr, "has_exited=%d\n", has_exited);
        });
        I_SafeExit(0);
      },
      ::testing::ExitedWithCode(0), "has_exited=1");
}

TEST(System, VersionAndSignalStrings)
{
  char buf[200];
  EXPECT_TRUE(std::regex_match(I_GetVersionString(buf, sizeof(buf)),
                               std::regex("Ostrel v0 \\(.+\\)")));
  char small[6];
  EXPECT_STREQ(I_GetVersionString(small, sizeof(small)), "Ostre");
  EXPECT_STREQ(I_SigString(buf, sizeof(buf), 15), "signal 15");
}

TEST(System, ExceptionGuard)
{
  I_ExeptionBegin(EXEPTION_glFramebufferTexture2DEXT);
  EXPECT_EXIT((StdoutToStderr(), I_ExeptionBegin(EXEPTION_glFramebufferTexture2DEXT)),
              ::testing::ExitedWithCode(255), "I_SignalStateSet: signal_state set!");
  EXPECT_EXIT((StdoutToStderr(), I_ExeptionProcess()), ::testing::ExitedWithCode(255),
              "Access violation in glFramebufferTexture2DEXT");
  I_ExeptionEnd();
  I_ExeptionProcess();  // nothing stored: nothing happens
}

TEST(System, AffinityOnlyForTheSdlPlayer)
{
  const char *saved = snd_midiplayer;
  snd_midiplayer = "fluidsynth";
  I_SetAffinityMask();
  EXPECT_EQ(process_affinity_mask, 0);
  snd_midiplayer = "SDL";
  EXPECT_EXIT(
      {
        StdoutToStderr();
        I_SetAffinityMask();
        exit(process_affinity_mask);
      },
      ::testing::ExitedWithCode(1), "I_SetAffinityMask: manual affinity mask is 1");
  snd_midiplayer = saved;
}

TEST(Entry, ConflictingDemoSwitchesAreFatal)
{
  RunResult r = RunProgram({OSTREL_BINARY, "-record", "a", "-playdemo", "b"});
  EXPECT_EQ(r.status, 255);
  EXPECT_NE(r.out.find("Params are not matching: Can not being played back and recorded at the "
                       "same time."),
            std::string::npos)
      << r.out;
}

TEST(Entry, StartUpOrderAndOutputMask)
{
  RunResult r = RunProgram({OSTREL_BINARY, "-nodraw", "-nosound"});
  EXPECT_TRUE(std::regex_search(r.out, std::regex("M_LoadDefaults: Load system defaults\\.\n default file: [^\n]+\n\nOstrel v0 ")))
      << r.out;
  // The mask line itself is logged before the mask applies; the letters after
  // it are debug output and show only when "D" is among them.
  RunResult quiet = RunProgram({OSTREL_BINARY, "-nodraw", "-nosound", "-cout", "we"});
  // (The fatal message that follows starts a line of its own.)
  EXPECT_NE(quiet.out.find("console output: \nIdentifyVersion: IWAD not found"), std::string::npos)
      << quiet.out;
  RunResult debug = RunProgram({OSTREL_BINARY, "-nodraw", "-nosound", "-cout", "dwxe"});
  EXPECT_NE(debug.out.find("console output: DWE\n"), std::string::npos) << debug.out;
}

}  // namespace

namespace {

// A termination request that lands on another thread is carried out by the
// main thread, which is the one that runs the exit handlers.
TEST(System, TerminationOnAnotherThreadExitsOnTheMainThread)
{
  EXPECT_EXIT(
      {
        static pthread_t main_id = pthread_self();
        I_InstallSignalHandlers();
        atexit([] { fprintf(stderr, "main=%d\n", (int)pthread_equal(pthread_self(), main_id)); });
        pthread_t t;
        pthread_create(&t, nullptr, [](void *) -> void * {
          pthread_kill(pthread_self(), SIGTERM);
          return nullptr;
        }, nullptr);
        pthread_join(t, nullptr);
        for (;;) {
          usleep(1000);
          I_CheckTermination();
        }
      },
      ::testing::ExitedWithCode(255), "Exiting on signal 15\nmain=1\n");
}

}  // namespace

namespace {

// After a fatal signal the engine's exit handlers run, but teardown that was
// registered before them (libraries loaded at start) is skipped: it may wait
// on a lock the interrupted main thread holds.
TEST(System, SignalExitSkipsTeardownRegisteredBeforeTheEngine)
{
  EXPECT_EXIT(
      {
        atexit([] { fprintf(stderr, "library teardown\n"); });
        I_RegisterFirstExitHandler();
        I_InstallSignalHandlers();
        atexit([] { fprintf(stderr, "engine handler\n"); });
        raise(SIGTERM);
        I_CheckTermination();
      },
      ::testing::ExitedWithCode(255), "Exiting on signal 15\nengine handler\n$");
  EXPECT_EXIT(
      {
        atexit([] { fprintf(stderr, "library teardown\n"); });
        I_RegisterFirstExitHandler();
        exit(0);
      },
      ::testing::ExitedWithCode(0), "library teardown\n");
}

}  // namespace

namespace {

// The end screen on the dummy video driver: a key waits in the queue before
// it opens, and the text screen's event hook takes a copy of what it shows.
struct EndScreen : ::testing::Test {
  static std::vector<uint8_t> shown;
  void SetUp() override
  {
    shown.clear();
    showenvorn = 1;
    demorecording = vfalse;
    nodrawers = vfalse;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0) << SDL_GetError();
    TXT_SDL_SetEventCallback(
        [](void *, void *) -> int {
          if (shown.empty() && TXT_GetScreenData())
            shown.assign(TXT_GetScreenData(), TXT_GetScreenData() + TXT_SCREEN_BYTES);
          return 0;
        },
        nullptr);
  }
  void TearDown() override
  {
    TXT_SDL_SetEventCallback(nullptr, nullptr);
    SDL_Quit();
    showenvorn = 0;
  }
  // The sample as the main data file and add-ons with the given lumps.
  static void Load(const std::vector<ww_wad_t> &addons)
  {
    W_ReleaseAllWads();
    D_AddFile(SampleWadPath().c_str(), source_iwad);
    std::string dir = MakeTempDir();
    for (size_t i = 0; i < addons.size(); i++)
      D_AddFile(WriteWad(dir + "/addon" + std::to_string(i) + ".wad", addons[i]).c_str(), source_pwad);
    W_Init();
  }
  static ww_wad_t AddOn(const std::vector<std::pair<std::string, std::vector<uint8_t>>> &lumps)
  {
    ww_wad_t w;
    WW_Init(&w, "PWAD");
    for (const auto &l : lumps)
      WW_AddLump(&w, l.first, l.second);
    return w;
  }
  static void PushKey(void)
  {
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = SDLK_SPACE;
    e.key.keysym.unicode = ' ';
    SDL_PushEvent(&e);
  }
};
std::vector<uint8_t> EndScreen::shown;

TEST_F(EndScreen, ShowsTheSamplePageUntilAKey)
{
  Load({});
  PushKey();
  I_EndVorn();
  EXPECT_EQ(shown, EP_SamplePage(true));
}

TEST_F(EndScreen, AnAddOnsPageBeatsTheMainFiles)
{
  std::vector<uint8_t> zell = EP_TextPage("ZELL", 0x1F);
  Load({AddOn({{"ENDZELL", zell}})});
  PushKey();
  I_EndVorn();
  EXPECT_EQ(shown, zell);
}

// Both pages from add-ons: the screens' own random numbers decide, ENVORN on
// an odd draw.
TEST_F(EndScreen, PagesOfTheSameKindAreDrawnFor)
{
  std::vector<uint8_t> zell = EP_TextPage("ZELL", 0x1F), vorn = EP_TextPage("VORN", 0x2F);
  Load({AddOn({{"ENDZELL", zell}, {"ENVORN", vorn}})});
  for (int i = 0; i < 4; i++) {
    rng_t saved = rng;
    bool odd = P_Random(pr_misc) & 1;
    rng = saved;
    shown.clear();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0);
    PushKey();
    I_EndVorn();
    EXPECT_EQ(shown, odd ? vorn : zell) << i;
  }
}

TEST_F(EndScreen, AShortPageFillsWhatItHolds)
{
  std::vector<uint8_t> page = {'H', 0x1E, 'i', 0x1E, '!'};
  Load({AddOn({{"ENDZELL", page}})});
  PushKey();
  I_EndVorn();
  ASSERT_EQ(shown.size(), (size_t)TXT_SCREEN_BYTES);
  EXPECT_TRUE(std::equal(page.begin(), page.end(), shown.begin()));
  EXPECT_TRUE(std::all_of(shown.begin() + 5, shown.end(), [](uint8_t b) { return b == 0; }));
}

// Nothing is shown, and so nothing waits for a key that never comes (a child
// that would wait is ended by its alarm): with drawing off, while recording,
// with the setting off, after a fatal error, after a termination signal.
TEST_F(EndScreen, NotShownWhenNobodyCouldAnswerIt)
{
  Load({});
  const struct {
    const char *what;
    void (*run)(void);
    int code;
  } cases[] = {
    {"drawing off", [] { nodrawers = vtrue; I_EndVorn(); exit(7); }, 7},
    {"recording", [] { demorecording = vtrue; I_EndVorn(); exit(7); }, 7},
    {"setting off", [] { showenvorn = 0; I_EndVorn(); exit(7); }, 7},
    {"fatal error", [] { atexit(I_Quit); I_Error("stopped"); }, 255},
    {"termination", [] { I_InstallSignalHandlers(); atexit(I_Quit); raise(SIGTERM); I_CheckTermination(); }, 255},
  };
  for (const auto &c : cases)
    EXPECT_EXIT(
        {
          alarm(10);
          c.run();
        },
        ::testing::ExitedWithCode(c.code), "")
        << c.what;
}

// Termination requests at random moments of runs that write a checksum line
// every tic: each run ends within a second, with the message and the status,
// through the exit handlers (which close the checksum file). In the handler
// itself the exit once waited for ever on the stream lock of the write the
// signal interrupted.
TEST(System, TerminationDuringChecksumWritesEndsEveryRun)
{
  std::string dir = MakeTempDir();
  const int kRuns = 24, kAtOnce = 8;
  unsigned seed = 16;
  for (int batch = 0; batch < kRuns; batch += kAtOnce) {
    std::vector<std::thread> runs;
    std::vector<SignalledRun> results(kAtOnce);
    for (int i = 0; i < kAtOnce; i++) {
      seed = seed * 1103515245 + 12345;
      int delay = (int)((seed >> 8) % 400);
      std::string sum = dir + "/sum" + std::to_string(batch + i) + ".txt";
      runs.emplace_back([&, i, delay, sum] {
        results[i] = RunProgramSignalled({OSTREL_BINARY, "-iwad", SampleWadPath(), "-warp", "1", "-nodraw",
                                          "-nosound", "-config", dir + "/x.cfg", "-checksum", sum},
                                         {}, "P_GetNodesVersion", delay, SIGTERM);
      });
    }
    for (auto &t : runs)
      t.join();
    for (const SignalledRun &r : results) {
      ASSERT_TRUE(r.signalled) << r.result.out;
      EXPECT_LT(r.end_s, 1.0) << r.result.out;
      EXPECT_EQ(r.result.status, 255) << r.result.out;
      EXPECT_NE(r.result.out.find("Exiting on signal 15\n"), std::string::npos) << r.result.out;
    }
  }
}

// An engine stuck inside a frame (the test hook never returns) cannot act on
// a termination request: a few seconds later the process ends at once with
// the message, without saving its settings, and the demo it records ends
// after its last tic.
TEST(System, AStuckEngineEndsWithinSecondsOfATerminationRequest)
{
  std::string dir = MakeTempDir();
  const int sigs[] = {SIGTERM, SIGINT};
  SignalledRun results[2];
  std::vector<std::thread> runs;
  for (int i = 0; i < 2; i++)
    runs.emplace_back([&, i] {
      std::string d = dir + "/" + std::to_string(i);
      mkdir(d.c_str(), 0755);
      results[i] = RunProgramSignalled({OSTREL_BINARY, "-iwad", SampleWadPath(), "-warp", "1", "-nodraw", "-nosound",
                                        "-config", d + "/x.cfg", "-record", d + "/r"},
                                       {"OSTREL_TEST_HANG_AT_TIC=20"}, "I_TestHangPoint: stuck at tic 20", 100,
                                       sigs[i]);
    });
  for (auto &t : runs)
    t.join();
  for (int i = 0; i < 2; i++) {
    SCOPED_TRACE(sigs[i]);
    const SignalledRun &r = results[i];
    std::string d = dir + "/" + std::to_string(i);
    ASSERT_TRUE(r.signalled) << r.result.out;
    EXPECT_LT(r.end_s, 5.0) << r.result.out;
    EXPECT_EQ(r.result.status, 255) << r.result.out;
    EXPECT_NE(r.result.out.find("Exiting on signal " + std::to_string(sigs[i]) +
                                ": the engine did not stop in 3 seconds; ending at once\n"),
              std::string::npos)
        << r.result.out;
    EXPECT_NE(access((d + "/x.cfg").c_str(), F_OK), 0) << "no settings are saved";
    // The tics due when the frame began all ran first.
    std::string demo = ReadFileText(d + "/r.lmp");
    ASSERT_GE(demo.size(), 109u + 20 * 5 + 1);
    EXPECT_EQ((demo.size() - 110) % 5, 0u);
    EXPECT_EQ((uint8_t)demo.back(), 0x80);
  }
}

}  // namespace
