// The console and chat widgets: the console sliding open and shut by the
// millisecond clock (half open at 75 ms, full at 150, a toggle reversing a
// motion), which events it takes, its drawing limited to its visible height,
// its text on standard output while drawing is off; the chat line's keys.

#include <gtest/gtest.h>

#include <string>

#include "g_state.h"
#include "hu_conwidget.h"
#include "i_timer.h"
#include "text_support.h"
#include "v_video.h"

namespace {

uint32_t now_ms;
uint32_t FakeMilliseconds(void)
{
  return now_ms;
}
int FakeTic(void)
{
  return 1000;
}

event_t KeyDown(int key, uint16_t ch = 0)
{
  event_t ev = {};
  ev.type = ev_keydown;
  ev.data1 = key;
  ev.wchar = ch;
  return ev;
}

struct ConsoleWidget : ::testing::Test {
  TestCanvas canvas{640, 480, 0x404040};
  console_widget_t *c = nullptr;
  void SetUp() override
  {
    UseTestFonts();
    REAL_SCREENWIDTH = 640;
    REAL_SCREENHEIGHT = 480;
    I_MillisecondCounter = FakeMilliseconds;
    I_GetTime = FakeTic;
    nodrawers = vfalse;
    c = HU_ConsoleWidgetNew(canvas.cr, 0, 0, 640, 240, nullptr);
    now_ms = 5000;
    HU_ConsoleWidgetTicker(c);
  }
  void After(uint32_t ms)
  {
    now_ms += ms;
    HU_ConsoleWidgetTicker(c);
  }
  bool Send(event_t ev) { return HU_ConsoleWidgetResponder(c, &ev); }
};

TEST_F(ConsoleWidget, SlidesOpenAndShutInAHundredAndFiftyMilliseconds)
{
  EXPECT_EQ(c->height, 0);
  EXPECT_FALSE(HU_ConsoleWidgetActive(c));
  HU_ConsoleWidgetScrollDown(c);
  HU_ConsoleWidgetTicker(c);  // in the same millisecond: still opening
  EXPECT_GT(c->scroll_rate, 0);
  After(75);
  EXPECT_DOUBLE_EQ(c->height, 120);
  EXPECT_TRUE(HU_ConsoleWidgetActive(c));
  After(75);
  EXPECT_DOUBLE_EQ(c->height, 240);
  EXPECT_EQ(c->scroll_rate, 0);
  After(500);
  EXPECT_DOUBLE_EQ(c->height, 240);

  // A toggle shuts a full console, and one while it moves reverses it.
  HU_ConsoleWidgetToggleScroll(c);
  After(50);
  EXPECT_DOUBLE_EQ(c->height, 160);
  EXPECT_FALSE(HU_ConsoleWidgetActive(c));  // closing
  HU_ConsoleWidgetToggleScroll(c);
  After(25);
  EXPECT_DOUBLE_EQ(c->height, 200);
  HU_ConsoleWidgetToggleScroll(c);
  After(1000);
  EXPECT_EQ(c->height, 0);
  EXPECT_EQ(c->scroll_rate, 0);
  HU_ConsoleWidgetToggleScroll(c);
  EXPECT_GT(c->scroll_rate, 0);

  // Half open and still, a toggle does nothing.
  HU_ConsoleWidgetSummon(c);
  c->height = 100;
  HU_ConsoleWidgetToggleScroll(c);
  EXPECT_EQ(c->scroll_rate, 0);
  HU_ConsoleWidgetBanish(c);
  EXPECT_EQ(c->height, 0);
  HU_ConsoleWidgetSetFullScreen(c);
  After(10);
  EXPECT_EQ(c->height, 480);
}

TEST_F(ConsoleWidget, TakesKeysOnlyWhileOpen)
{
  EXPECT_FALSE(Send(KeyDown('a', 'a')));
  EXPECT_TRUE(Send(KeyDown('`')));
  After(150);
  EXPECT_TRUE(Send(KeyDown('a', 'a')));
  EXPECT_TRUE(Send(KeyDown('b', 'b')));
  EXPECT_STREQ(HU_ConsoleWidgetGetInputText(c), "ab");
  EXPECT_TRUE(Send(KeyDown('`')));
  EXPECT_FALSE(HU_ConsoleWidgetActive(c));
  EXPECT_FALSE(Send(KeyDown('c', 'c')));
  EXPECT_STREQ(HU_ConsoleWidgetGetInputText(c), "ab");
}

TEST_F(ConsoleWidget, DrawsOnlyItsVisibleHeight)
{
  HU_ConsoleWidgetEcho(c, "a line of the log");
  HU_ConsoleWidgetScrollDown(c);
  After(75);
  HU_ConsoleWidgetDrawer(c, canvas.cr);
  EXPECT_EQ(canvas.ChangedOutside(0, 0, 640, 120, 0x404040), 0);
  EXPECT_EQ(canvas.ChangedInside(0, 0, 640, 120, 0x404040), 640 * 120);
  // The command line sits at the bottom of what shows, the scroll-back above.
  EXPECT_EQ(c->input->y, 120 - (16 + 8));
  EXPECT_EQ(c->scrollback->y, 120 - 240);
  EXPECT_EQ(c->scrollback->height, 240 - 2 * 16 - 8);
}

TEST_F(ConsoleWidget, WithDrawingOffTextGoesToStandardOutput)
{
  nodrawers = vtrue;
  testing::internal::CaptureStdout();
  HU_ConsoleWidgetPrintf(c, "%s<%d>", "a", 1);
  HU_ConsoleWidgetMEcho(c, "<b>m</b>");
  HU_ConsoleWidgetWrite(c, "w");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "a<1><b>m</b>\nw");
  EXPECT_FALSE(HU_MessageWidgetHasContent(c->scrollback));
  nodrawers = vfalse;
  HU_ConsoleWidgetPrintf(c, "%s<%d>", "a", 1);
  EXPECT_EQ(c->scrollback->buf->text, "a&lt;1&gt;");
}

TEST_F(ConsoleWidget, ChatTakesKeysWhileActiveAndEndsOnEscapeOrEnter)
{
  static std::string sent;
  sent.clear();
  chat_widget_t *cw = HU_ChatWidgetNew(canvas.cr, 0, 0, 640, 16, [](chat_widget_t *w) {
    sent = HU_ChatWidgetGetInputText(w);
  });
  event_t a = KeyDown('a', 'a'), esc = KeyDown(27), enter = KeyDown(13);
  EXPECT_FALSE(HU_ChatWidgetResponder(cw, &a));
  HU_ChatWidgetActivate(cw);
  EXPECT_TRUE(HU_ChatWidgetResponder(cw, &a));
  EXPECT_EQ(HU_ChatWidgetGetTextLength(cw), 1u);
  EXPECT_TRUE(HU_ChatWidgetResponder(cw, &esc));
  EXPECT_FALSE(HU_ChatWidgetActive(cw));
  EXPECT_EQ(HU_ChatWidgetGetTextLength(cw), 0u);
  EXPECT_EQ(sent, "");

  HU_ChatWidgetActivate(cw);
  HU_ChatWidgetResponder(cw, &a);
  HU_ChatWidgetResponder(cw, &a);
  EXPECT_TRUE(HU_ChatWidgetResponder(cw, &enter));
  EXPECT_EQ(sent, "aa");
  EXPECT_FALSE(HU_ChatWidgetActive(cw));
  EXPECT_EQ(HU_ChatWidgetGetTextLength(cw), 0u);

  EXPECT_EQ(cw->input->width, 640);
  HU_ChatWidgetMoveToBottom(cw, 200);
  EXPECT_EQ(cw->input->y + cw->input->height, 200);
}

}  // namespace
