// Player messages: every member of the queueing family, what reaches the
// queue, the console and standard output (once, drawn or not, in the engine
// too), the queue bound, names and chat.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

#include "c_console.h"
#include "child_process.h"
#include "d_player.h"
#include "g_state.h"
#include "level_support.h"
#include "p_user.h"
#include "run_until.h"
#include "test_support.h"
#include "z_zone.h"

// Runs fn with standard output sent to a file; returns what it printed.
static std::string CaptureStdout(const std::function<void()> &fn)
{
  std::string path = MakeTempDir() + "/out.txt";
  fflush(stdout);
  int saved = dup(1);
  FILE *f = fopen(path.c_str(), "w");
  dup2(fileno(f), 1);
  fn();
  fflush(stdout);
  dup2(saved, 1);
  close(saved);
  fclose(f);
  return ReadFileText(path);
}

class Messages : public ::testing::Test {
 protected:
  void SetUp() override
  {
    nodrawers = vtrue;
    consoleplayer = 0;
    for (int i = 0; i < MAXPLAYERS; i++)
      P_ClearMessages(i);
  }
  static std::vector<player_message_t *> &Queue(int pn)
  {
    static std::vector<player_message_t *> none;
    return players[pn].messages ? *players[pn].messages : none;
  }
};

struct Variant {
  const char *name;
  bool centered, markup;
  int sfx;
  bool newline;  // Echo adds one
  std::function<void(int pn, const char *text)> call;
};

static void VCall(void (*fn)(int, const char *, va_list), int pn, const char *fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  fn(pn, fmt, args);
  va_end(args);
}

static void VSCall(void (*fn)(int, int, const char *, va_list), int pn, int sfx, const char *fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  fn(pn, sfx, fmt, args);
  va_end(args);
}

// The eight members of one prefix: Printf, VPrintf, Echo, Write, and their S
// forms with sound 7.
#define VARIANTS(P, C, M)                                                                      \
  {#P "Printf", C, M, 0, false, [](int pn, const char *t) { P_##P##Printf(pn, "%s", t); }},    \
  {#P "VPrintf", C, M, 0, false, [](int pn, const char *t) { VCall(P_##P##VPrintf, pn, "%s", t); }}, \
  {#P "Echo", C, M, 0, true, [](int pn, const char *t) { P_##P##Echo(pn, t); }},               \
  {#P "Write", C, M, 0, false, [](int pn, const char *t) { P_##P##Write(pn, t); }},            \
  {#P "SPrintf", C, M, 7, false, [](int pn, const char *t) { P_##P##SPrintf(pn, 7, "%s", t); }}, \
  {#P "SVPrintf", C, M, 7, false,                                                              \
   [](int pn, const char *t) { VSCall(P_##P##SVPrintf, pn, 7, "%s", t); }},                    \
  {#P "SEcho", C, M, 7, true, [](int pn, const char *t) { P_##P##SEcho(pn, 7, t); }},          \
  {#P "SWrite", C, M, 7, false, [](int pn, const char *t) { P_##P##SWrite(pn, 7, t); }}

// Drawn or not, every message reaches standard output once, as a line of
// its own (a text formatted without its line end gets one there, so that
// "Messages OFF" and the next message are two lines); the console player's
// goes through the console, which keeps it (escaped for its markup) while
// drawing is on. The queued copy is the text as formatted.
TEST_F(Messages, EveryVariantReachesQueueConsoleAndStdoutOnce)
{
  const Variant variants[] = {
    VARIANTS(, false, false),
    VARIANTS(M, false, true),
    VARIANTS(Center, true, false),
    VARIANTS(CenterM, true, true),
  };
  ASSERT_EQ(std::size(variants), 32u);
  for (bool drawing : {true, false}) {
    nodrawers = drawing ? vfalse : vtrue;
    for (const Variant &v : variants) {
      for (int pn : {0, 2}) {
        SCOPED_TRACE(std::string(v.name) + (drawing ? ", drawn" : ", not drawn") + ", player " +
                     std::to_string(pn));
        P_ClearMessages(pn);
        size_t console_before = C_PendingText().size();
        std::string out = CaptureStdout([&] { v.call(pn, "it's a<b"); });
        std::string nl = v.newline ? "\n" : "";
        std::string stored = (v.markup ? "it's a<b" : "it&apos;s a&lt;b") + nl;

        ASSERT_EQ(Queue(pn).size(), 1u);
        const player_message_t *m = Queue(pn)[0];
        EXPECT_EQ(m->content, stored);
        EXPECT_EQ(m->centered, v.centered);
        EXPECT_EQ(m->sfx, v.sfx);
        EXPECT_FALSE(m->processed);
        EXPECT_EQ(Z_BlockTag(m->content), PU_STATIC);

        EXPECT_EQ(out, "it's a<b\n");
        std::string console = C_PendingText().substr(console_before);
        EXPECT_EQ(console, pn == consoleplayer && drawing ? "it&apos;s a&lt;b\n" : "");
      }
    }
  }
  nodrawers = vtrue;
}

TEST_F(Messages, EmptyFormatQueuesNothing)
{
  CaptureStdout([] {
    P_Printf(0, "%s", "");  // a format that formats to nothing still queues
    VCall(P_VPrintf, 1, "");
    P_Echo(3, "");
  });
  ASSERT_EQ(Queue(0).size(), 1u);
  EXPECT_STREQ(Queue(0)[0]->content, "");
  EXPECT_EQ(Queue(1).size(), 0u);
  ASSERT_EQ(Queue(3).size(), 1u);
  EXPECT_STREQ(Queue(3)[0]->content, "\n");
}

TEST_F(Messages, EscapingCoversMarkupAndControlCharacters)
{
  CaptureStdout([] { P_Write(1, "&'\"\x01\t\n>"); });
  ASSERT_EQ(Queue(1).size(), 1u);
  EXPECT_STREQ(Queue(1)[0]->content, "&amp;&apos;&quot;&#x1;\t\n&gt;");
}

TEST_F(Messages, QueueKeepsTheNewestWhenFull)
{
  CaptureStdout([] {
    for (int i = 0; i < P_MAXMESSAGES + 44; i++)
      P_Printf(0, "m%d", i);
  });
  ASSERT_EQ(Queue(0).size(), (size_t)P_MAXMESSAGES);
  EXPECT_STREQ(Queue(0).front()->content, "m44");
  EXPECT_EQ(std::string(Queue(0).back()->content), "m" + std::to_string(P_MAXMESSAGES + 43));
  P_ClearMessages(0);
  EXPECT_EQ(Queue(0).size(), 0u);
}

TEST_F(Messages, NamesAndChat)
{
  P_SetName(0, nullptr);
  std::string out = CaptureStdout([] { P_SendMessage("hello <all>"); });
  EXPECT_EQ(out, "<Player 0>: hello <all>\n");

  P_SetName(0, Z_Strdup("Player 0", PU_STATIC, NULL));
  P_ClearMessages(0);
  out = CaptureStdout([] {
    P_SetPlayerName(0, "Ada");
    P_SetPlayerName(0, "Ada");  // the same name still prints
    P_SetPlayerName(0, "");     // ignored
    P_SetPlayerName(0, nullptr);
    P_SendMessage("hi");
  });
  EXPECT_STREQ(players[0].name, "Ada");
  ASSERT_EQ(Queue(0).size(), 3u);
  EXPECT_STREQ(Queue(0)[0]->content, "Player 0 is now Ada.\n");
  EXPECT_STREQ(Queue(0)[1]->content, "Ada is now Ada.\n");
  EXPECT_STREQ(Queue(0)[2]->content, "&lt;Ada&gt;: hi\n");

  // Renaming another player tells the console player.
  P_SetName(2, Z_Strdup("Player 2", PU_STATIC, NULL));
  P_ClearMessages(0);
  CaptureStdout([] { P_SetPlayerName(2, "Bo"); });
  EXPECT_STREQ(players[2].name, "Bo");
  ASSERT_EQ(Queue(0).size(), 1u);
  EXPECT_STREQ(Queue(0)[0]->content, "Player 2 is now Bo.\n");
  EXPECT_EQ(Queue(2).size(), 0u);
}

// The engine, drawn (through SDL's dummy video driver) and with "-nodraw",
// prints each player message once and as plain text: a pickup in the first
// title demo, and the failed load from an empty save folder.
TEST(MessagesInTheEngine, EachIsPrintedOnceDrawnOrNot)
{
  const std::vector<std::string> env = {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
  for (bool drawn : {true, false}) {
    SCOPED_TRACE(drawn ? "drawn" : "-nodraw");
    std::string dir = MakeTempDir();
    // Translucency off: its table's cache file beside the program is shared.
    WriteFileText(dir + "/x.cfg", "translucency 0\n");
    std::vector<std::string> base = {OSTREL_BINARY, "-iwad", SampleWadPath(), "-nosound", "-config",
                                     dir + "/x.cfg"};
    if (!drawn)
      base.push_back("-nodraw");

    std::vector<std::string> demo = base;
    demo.insert(demo.end(), {"-fastdemo", "demo1"});
    RunResult r = RunProgram(demo, env);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(CountOf(r.out, "You got the shotgun!\n"), 1u) << r.out;

    std::vector<std::string> load = base;
    load.insert(load.end(), {"-save", dir, "-loadgame", "3"});
    r = RunProgramUntil(load, "No such file or directory\n", env, "", 60, 200);
    EXPECT_EQ(CountOf(r.out, "Couldn't read file " + dir + "/ostrel-savegame3.dsg: No such file or directory\n"), 1u)
        << r.out;
    EXPECT_EQ(r.out.find("&apos;"), std::string::npos) << r.out;
  }
}
