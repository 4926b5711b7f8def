// Player messages: every member of the queueing family, what reaches the
// queue, the console and standard output, the queue bound, names and chat.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <unistd.h>

#include "c_console.h"
#include "d_player.h"
#include "g_state.h"
#include "p_user.h"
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

TEST_F(Messages, EveryVariantReachesQueueConsoleAndStdout)
{
  const Variant variants[] = {
    VARIANTS(, false, false),
    VARIANTS(M, false, true),
    VARIANTS(Center, true, false),
    VARIANTS(CenterM, true, true),
  };
  ASSERT_EQ(std::size(variants), 32u);
  nodrawers = vfalse;  // with drawing on the console collects what it is sent
  for (const Variant &v : variants) {
    for (int pn : {0, 2}) {
      P_ClearMessages(pn);
      size_t console_before = C_PendingText().size();
      std::string out = CaptureStdout([&] { v.call(pn, "a<b"); });
      std::string plain = std::string("a<b") + (v.newline ? "\n" : "");
      std::string stored = std::string(v.markup ? "a<b" : "a&lt;b") + (v.newline ? "\n" : "");

      ASSERT_EQ(Queue(pn).size(), 1u) << v.name;
      const player_message_t *m = Queue(pn)[0];
      EXPECT_EQ(m->content, stored) << v.name;
      EXPECT_EQ(m->centered, v.centered) << v.name;
      EXPECT_EQ(m->sfx, v.sfx) << v.name;
      EXPECT_FALSE(m->processed) << v.name;
      EXPECT_EQ(Z_BlockTag(m->content), PU_STATIC) << v.name;

      // The console player's text reaches the console as plain text (kept
      // escaped for the console's markup); every message is printed as stored.
      std::string console = C_PendingText().substr(console_before);
      if (pn == consoleplayer) {
        EXPECT_EQ(console, "a&lt;b" + std::string(v.newline ? "\n" : "")) << v.name;
        EXPECT_EQ(out, plain + stored) << v.name;
      } else {
        EXPECT_EQ(console, "") << v.name;
        EXPECT_EQ(out, stored) << v.name;
      }
    }
  }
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
  EXPECT_EQ(out, "<Player 0>: hello <all>\n&lt;Player 0&gt;: hello &lt;all&gt;\n");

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
