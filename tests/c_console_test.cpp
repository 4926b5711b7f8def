// The console front end: where each kind of console text goes (standard
// output always, as plain text; the collecting buffer or the console, as
// markup, while drawing is on; nowhere while re-predicting), the capped
// buffer, the shorthand command lines, and the console itself as C_Init
// creates it, drawn over a frame of the sample's first map and pinned by
// golden pictures after keys handed to its widget.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "c_console.h"
#include "cl_main.h"
#include "g_state.h"
#include "i_timer.h"
#include "i_video.h"
#include "lprintf.h"
#include "n_network.h"
#include "render_support.h"
#include "text_support.h"
#include "x_main.h"

namespace {

struct Routed {
  std::string out, kept;
};

bool EndsWith(const std::string &s, const std::string &end)
{
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

Routed Route(const std::function<void()> &call)
{
  size_t before = C_PendingText().size();
  testing::internal::CaptureStdout();
  call();
  Routed r;
  r.out = testing::internal::GetCapturedStdout();
  r.kept = C_PendingText().substr(before);
  return r;
}

struct Case {
  const char *what;
  std::function<void()> call;
  const char *out, *kept;
};

const Case cases[] = {
  {"Printf", [] { C_Printf("%s", "a<b"); }, "a<b", "a&lt;b"},
  {"Printf's own text", [] { C_Printf("a<%s>", "b"); }, "a<b>", "a&lt;b&gt;"},
  {"Echo", [] { C_Echo("a<b"); }, "a<b\n", "a&lt;b\n"},
  {"Write", [] { C_Write("it's \"a<b\""); }, "it's \"a<b\"", "it&apos;s &quot;a&lt;b&quot;"},
  {"MPrintf", [] { C_MPrintf("<b>%s</b> &amp;", "x"); }, "x &", "<b>x</b> &amp;"},
  {"MEcho", [] { C_MEcho("<span color='red'>red</span>"); }, "red\n", "<span color='red'>red</span>\n"},
  {"MWrite", [] { C_MWrite("<i>a</i>"); }, "a", "<i>a</i>"},
  // Markup that does not parse prints as it is and is kept escaped.
  {"MPrintf unparsable", [] { C_MPrintf("%s", "a<b"); }, "a<b", "a&lt;b"},
  {"MEcho unclosed", [] { C_MEcho("<b>open"); }, "<b>open\n", "&lt;b&gt;open\n"},
  // Bytes that are not UTF-8 reach the terminal untouched and the console
  // as replacement characters.
  {"Write bad bytes", [] { C_Write("a\xff" "z"); }, "a\xff" "z", "a\xef\xbf\xbd" "z"},
  {"MWrite bad bytes", [] { C_MWrite("<b>\xff</b>"); }, "<b>\xff</b>", "<b>\xef\xbf\xbd</b>"},
  {"null", [] { C_Printf(nullptr); C_MPrintf(nullptr); C_Echo(nullptr); C_MEcho(nullptr); C_Write(nullptr);
                C_MWrite(nullptr); }, "", ""},
};

TEST(ConsoleText, EachKindReachesStandardOutputAndTheBuffer)
{
  for (bool drawing : {true, false}) {
    nodrawers = drawing ? vfalse : vtrue;
    for (const Case &c : cases) {
      Routed r = Route(c.call);
      EXPECT_EQ(r.out, c.out) << c.what;
      EXPECT_EQ(r.kept, drawing ? c.kept : "") << c.what << (drawing ? "" : ", drawing off");
    }
  }
  nodrawers = vfalse;
}

TEST(ConsoleText, NothingIsWrittenWhileRePredicting)
{
  nodrawers = vfalse;
  // Only a network client re-predicts.
  netgame = vtrue;
  cl_repredicting = vtrue;
  for (const Case &c : cases) {
    Routed r = Route(c.call);
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.kept, "") << c.what;
  }
  cl_repredicting = vfalse;
  netgame = vfalse;
}

TEST(ConsoleText, TheLogGoesThroughTheConsole)
{
  nodrawers = vfalse;
  Routed r = Route([] { lprintf(LO_WARN, "W_GetNumForName: %s not found <%d>\n", "A&B", 3); });
  EXPECT_EQ(r.out, "W_GetNumForName: A&B not found <3>\n");
  EXPECT_EQ(r.kept, "W_GetNumForName: A&amp;B not found &lt;3&gt;\n");
}

// The buffer keeps its newest bytes by whole lines, and never cuts a piece
// of markup whose lines belong together.
TEST(ConsoleText, TheCappedBufferKeepsWholeLinesAndValidMarkup)
{
  hu_textbuf_t b;
  HU_TextBufInit(&b, 40);
  for (int i = 0; i < 10; i++)
    HU_TextBufAppend(&b, "line " + std::to_string(i) + "\n");
  EXPECT_EQ(b.text, "line 5\nline 6\nline 7\nline 8\nline 9\n");

  HU_TextBufAppend(&b, "<span color='red'>one\ntwo\nthree</span>\n");
  HU_TextBufAppend(&b, "four\n");
  // The cut would fall after "one\n" and "two\n": it moves past the piece.
  EXPECT_EQ(b.text, "four\n");
  HU_TextBufAppend(&b, "<b>a\nb</b>\n");
  EXPECT_EQ(b.text, "four\n<b>a\nb</b>\n");
  EXPECT_EQ(HU_MarkupToText(b.text.c_str()), "four\na\nb\n");

  // A line longer than the cap leaves nothing of itself half kept.
  HU_TextBufAppend(&b, std::string(100, 'x'));
  EXPECT_EQ(b.text, "");
  HU_TextBufAppend(&b, "next\n");
  EXPECT_EQ(b.text, "next\n");
}

TEST(ConsoleText, TheCollectingBufferStaysUnderItsCap)
{
  nodrawers = vfalse;
  std::string line(1000, 'x');
  line += "<\n";
  testing::internal::CaptureStdout();
  for (int i = 0; i < 400; i++)
    C_Write(line.c_str());
  testing::internal::GetCapturedStdout();
  EXPECT_LE(C_PendingText().size(), (size_t)C_PENDING_MAX);
  EXPECT_TRUE(EndsWith(C_PendingText(), "xx&lt;\n"));
}

TEST(ConsoleShorthand, LinesBecomeCallsOfTheScriptFunctions)
{
  const struct {
    const char *line, *chunk;
  } table[] = {
    {"/give 1 2 3", "xf.give(1, 2, 3)"},
    {"//quit", "xf.quit()"},
    {"/", ""},
    {"///", ""},
    {"/say hello", "xf.say(hello)"},
    {"/say \"hello there\"", "xf.say(\"hello there\")"},
    {"/say 'one two' three", "xf.say('one two', three)"},
    {"/say it's", "xf.say(it's)"},
    {"/echo \"hi\"", "xf.echo(\"hi\")"},
    {"/name  spaced   out ", "xf.name(spaced, out)"},
    // An unclosed quote is a piece of its own between the tokens.
    {"/say \"open", "xf.say(\", open)"},
    {"/say 'open", "xf.say(', open)"},
    {"/say \"\"", "xf.say(\"\")"},
  };
  for (const auto &t : table)
    EXPECT_EQ(C_ParseShorthand(t.line), t.chunk) << t.line;
}

TEST(ConsoleControl, WithoutAConsoleNothingIsTakenOrShown)
{
  nodrawers = vfalse;
  event_t ev = {};
  ev.type = ev_keydown;
  ev.data1 = '`';
  EXPECT_FALSE(C_Responder(&ev));
  C_ToggleScroll();
  C_Summon();
  C_Ticker();
  C_Drawer();
  EXPECT_FALSE(C_Active());
  EXPECT_EQ(cons, nullptr);
}

//
// The console as C_Init creates it
//

uint32_t now_ms;
uint32_t FakeMilliseconds(void)
{
  return now_ms;
}
int FakeTic(void)
{
  return 1000;  // past any blink: the cursor shows
}

void Key(int key, uint16_t ch = 0)
{
  event_t ev = {};
  ev.type = ev_keydown;
  ev.data1 = key;
  ev.wchar = ch;
  HU_ConsoleWidgetResponder(cons, &ev);
}

void Type(const char *text)
{
  for (const char *p = text; *p; p++)
    Key((unsigned char)*p, (unsigned char)*p);
}

// The frame, then the console opened over it by the back-quote and given a
// session: log lines, an echo typed in shorthand, a chunk that fails in red,
// and a line left on the command line.
void DrawConsoleOverTheFirstMap(int width, int height)
{
  UseTestFonts();
  RS_SetResolution(width, height);
  RS_LoadData();
  RS_StartLevel(1);
  RS_SetView(256, 256, 225);
  RS_Render();
  nodrawers = vfalse;
  I_MillisecondCounter = FakeMilliseconds;
  I_GetTime = FakeTic;
  // A console left by an earlier test starts as a new one would: a reset
  // measures its command line from the text it holds.
  if (cons)
    HU_InputWidgetClear(cons->input);
  I_ResetRenderContext();
  if (!cons) {
    C_Init();
    X_Init();
  }
  ASSERT_NE(cons, nullptr);
  // The log of this process names its folders: the pictures start afresh.
  HU_MessageWidgetClear(cons->scrollback);

  now_ms = 1000;
  C_Ticker();
  Key('`');
  EXPECT_FALSE(C_Active());  // opening, but nothing shows yet
  now_ms += 150;
  C_Ticker();
  ASSERT_TRUE(C_Active());

  lprintf(LO_INFO, "W_Init: Init WADfiles.\n");
  lprintf(LO_INFO, "P_Init: Init Playloop state.\n");
  C_Printf("Player %d disconnected\n", 2);
  Type("/echo \"hi\"");
  Key(13);
  Type("xf.nosuch()");
  Key(13);
  Type("/say hello");
  C_Drawer();
}

TEST(ConsoleWidget, ItTakesOverTheCollectedTextAndRunsItsLines)
{
  UseTestFonts();
  nodrawers = vfalse;
  C_Write("collected <before>\n");
  RS_SetResolution(640, 480);
  I_ResetRenderContext();
  I_GetTime = FakeTic;
  C_Init();
  X_Init();
  ASSERT_NE(cons, nullptr);
  EXPECT_EQ(C_PendingText(), "");
  const std::string &kept = cons->scrollback->buf->text;
  EXPECT_NE(kept.find("collected &lt;before&gt;\n"), std::string::npos);

  // From now on text goes to the console.
  C_Summon();
  ASSERT_TRUE(C_Active());
  testing::internal::CaptureStdout();
  C_Echo("after");
  Type("/echo \"a<b\"");
  Key(13);
  Type("x = ");
  Key(13);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(C_PendingText(), "");
  EXPECT_TRUE(EndsWith(kept, "after\na&lt;b\n<span color='red'>Error: [string &quot;x = &quot;]:1: unexpected "
                            "symbol near &lt;eof&gt;</span>\n"))
      << kept;
  EXPECT_EQ(out, "after\na<b\nError: [string \"x = \"]:1: unexpected symbol near <eof>\n");
  EXPECT_EQ(HU_ConsoleWidgetGetInputText(cons), std::string());
}

TEST(ConsoleWidget, GoldenConsoleOverTheFirstMap)
{
  DrawConsoleOverTheFirstMap(640, 480);
  RS_ExpectGolden("console", "3bab6f53d27d274a54fe59f053804420");
}

TEST(ConsoleWidget, GoldenConsoleOverTheFirstMapWide)
{
  DrawConsoleOverTheFirstMap(1280, 720);
  RS_ExpectGolden("console_wide", "4bbbb46fb31cd17c1e8354d42e7cd458");
}

}  // namespace
