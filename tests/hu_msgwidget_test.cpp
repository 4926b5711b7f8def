// The rich-text message widget on a cairo surface of the engine's pixel
// format: text stored escaped or as checked markup, the layout growing as
// lines come, drawing that stays inside the widget's rectangle, markup that
// does not parse shown as it is, scrolling within its limits, the retractable
// offsets, and no drawing without a render context.

#include <gtest/gtest.h>

#include <pango/pangocairo.h>

#include <SDL.h>

#include <string>

#include "hu_msgwidget.h"
#include "text_support.h"

namespace {

struct MessageWidget : ::testing::Test {
  void SetUp() override { UseTestFonts(); }
};

TEST_F(MessageWidget, TextIsStoredEscapedOrAsCheckedMarkup)
{
  TestCanvas canvas(200, 100, 0);
  message_widget_t *mw = HU_MessageWidgetNew(canvas.cr, 0, 0, 200, 100, 10);
  EXPECT_FALSE(HU_MessageWidgetHasContent(mw));
  HU_MessageWidgetEcho(mw, "a<b");
  EXPECT_EQ(mw->buf->text, "a&lt;b\n");
  HU_MessageWidgetWrite(mw, "x&y ");
  HU_MessageWidgetMWrite(mw, "<b>bold</b>");
  HU_MessageWidgetMEcho(mw, "");
  HU_MessageWidgetPrintf(mw, "%d<%s\n", 1, "2");
  HU_MessageWidgetMPrintf(mw, "<i>%s</i>\n", "it");
  HU_MessageWidgetMEcho(mw, "<b>unclosed");
  HU_MessageWidgetEcho(mw, nullptr);
  HU_MessageWidgetMPrintf(mw, nullptr);
  EXPECT_EQ(mw->buf->text, "a&lt;b\nx&amp;y <b>bold</b>\n1&lt;2\n<i>it</i>\n&lt;b&gt;unclosed\n");
  EXPECT_TRUE(HU_MessageWidgetHasContent(mw));
  HU_MessageWidgetClear(mw);
  EXPECT_FALSE(HU_MessageWidgetHasContent(mw));
}

TEST_F(MessageWidget, DrawingStaysInsideItsRectangle)
{
  const uint32_t fill = 0x123456;
  TestCanvas canvas(320, 200, fill);
  message_widget_t *mw = HU_MessageWidgetNew(canvas.cr, 40, 30, 150, 60, 10);
  HU_MessageWidgetSetBGColor(mw, 0.5f, 0, 0, 1);
  for (int i = 0; i < 30; i++)
    HU_MessageWidgetEcho(mw, "a line long enough to wrap inside the widget's width");
  HU_MessageWidgetDrawer(mw, canvas.cr);
  EXPECT_EQ(canvas.ChangedOutside(40, 30, 150, 60, fill), 0);
  EXPECT_EQ(canvas.ChangedInside(40, 30, 150, 60, fill), 150 * 60);
  // The text itself is drawn over the background.
  EXPECT_GT(canvas.ChangedInside(40, 30, 150, 60, 0x800000), 0);
}

TEST_F(MessageWidget, TheLayoutGrowsLineByLineAndWrapsAtItsWidth)
{
  TestCanvas canvas(320, 200, 0);
  message_widget_t *mw = HU_MessageWidgetNew(canvas.cr, 0, 0, 300, 200, 10);
  HU_MessageWidgetEcho(mw, "one");
  HU_MessageWidgetDrawer(mw, canvas.cr);
  int w, h1, h2;
  HU_MessageWidgetGetLayoutSize(mw, &w, &h1);
  // The base line height is the last (empty) line's, measured on the first
  // draw; a bottom-free widget starts scrolled by it.
  EXPECT_EQ(mw->base_line_height, 16);
  EXPECT_EQ(mw->offset, 16);
  EXPECT_EQ(h1, 32);
  HU_MessageWidgetEcho(mw, "two");
  HU_MessageWidgetDrawer(mw, canvas.cr);
  HU_MessageWidgetGetLayoutSize(mw, &w, &h2);
  EXPECT_EQ(h2, h1 + 16);
  // Each glyph is 8 pixels wide: 40 fit on a line of 300.
  HU_MessageWidgetClear(mw);
  HU_MessageWidgetWrite(mw, std::string(50, 'x').c_str());
  HU_MessageWidgetDrawer(mw, canvas.cr);
  EXPECT_EQ(pango_layout_get_line_count(mw->layout), 2);
  HU_MessageWidgetSetHeightByLines(mw, 3);
  EXPECT_EQ(mw->height, 3 * 32);
}

// A buffer that does not parse is laid out as the text it is: one bad
// line never blanks what came before it.
TEST_F(MessageWidget, UnparsableMarkupShowsLiterally)
{
  TestCanvas canvas(320, 200, 0);
  message_widget_t *mw = HU_MessageWidgetNew(canvas.cr, 0, 0, 320, 200, 10);
  HU_MessageWidgetEcho(mw, "before");
  HU_MessageWidgetMEcho(mw, "<b>unclosed");
  HU_MessageWidgetDrawer(mw, canvas.cr);
  EXPECT_STREQ(pango_layout_get_text(mw->layout), "before\n<b>unclosed\n");

  hu_textbuf_t bad;
  HU_TextBufInit(&bad, 1000);
  bad.text = "kept line\n<b>broken";
  HU_MessageWidgetSetBuf(mw, &bad);
  HU_MessageWidgetDrawer(mw, canvas.cr);
  EXPECT_STREQ(pango_layout_get_text(mw->layout), "kept line\n<b>broken");
}

TEST_F(MessageWidget, ScrollingStaysWithinTheText)
{
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_NOPARACHUTE), 0);
  TestCanvas canvas(320, 200, 0);
  message_widget_t *mw = HU_MessageWidgetNew(canvas.cr, 0, 0, 320, 64, 40);
  HU_MessageWidgetSetAlignBottom(mw, 1);
  for (int i = 0; i < 10; i++)
    HU_MessageWidgetEcho(mw, "line");
  HU_MessageWidgetDrawer(mw, canvas.cr);
  ASSERT_EQ(mw->offset, 16);

  event_t up = {ev_keydown, 280, 0, 0, 0}, down = {ev_keydown, 281, 0, 0, 0}, other = {ev_keyup, 280, 0, 0, 0};
  SDL_SetModState(KMOD_LSHIFT);
  EXPECT_FALSE(HU_MessageWidgetResponder(mw, &up));  // not scrollable yet
  HU_MessageWidgetSetScrollable(mw, true);
  EXPECT_TRUE(HU_MessageWidgetResponder(mw, &up));
  EXPECT_EQ(mw->offset, 56);
  EXPECT_FALSE(HU_MessageWidgetResponder(mw, &other));
  for (int i = 0; i < 10; i++)
    HU_MessageWidgetResponder(mw, &up);
  HU_MessageWidgetDrawer(mw, canvas.cr);
  EXPECT_EQ(mw->offset, 11 * 16);  // no further than the whole text
  for (int i = 0; i < 10; i++)
    HU_MessageWidgetResponder(mw, &down);
  EXPECT_EQ(mw->offset, 0);
  SDL_SetModState(KMOD_NONE);
  EXPECT_FALSE(HU_MessageWidgetResponder(mw, &up));  // Shift is not held
  SDL_Quit();
}

TEST_F(MessageWidget, ScrollableAndRetractableExcludeEachOther)
{
  TestCanvas canvas(320, 200, 0);
  message_widget_t *mw = HU_MessageWidgetNew(canvas.cr, 0, 10, 320, 40, 10);
  HU_MessageWidgetEcho(mw, "x");
  HU_MessageWidgetDrawer(mw, canvas.cr);
  HU_MessageWidgetSetScrollable(mw, true);
  HU_MessageWidgetSetRetractable(mw, true);
  EXPECT_FALSE(mw->scrollable);
  EXPECT_DOUBLE_EQ(mw->retraction_rate, 32 / 666.0);
  EXPECT_EQ(mw->offset, 16);
  // Text appended adds the layout's line heights, up to the widget's height
  // (and then its y).
  HU_MessageWidgetEcho(mw, "y");
  EXPECT_EQ(mw->offset, 50);
  EXPECT_EQ(mw->retraction_timeout, 2000);
  HU_MessageWidgetRetract(mw);
  EXPECT_EQ(mw->offset, 16);
  HU_MessageWidgetSetScrollable(mw, true);
  EXPECT_FALSE(mw->retractable);
}

TEST_F(MessageWidget, NoRenderContextDrawsNothing)
{
  message_widget_t *mw = HU_MessageWidgetNew(nullptr, 0, 0, 100, 100, 10);
  HU_MessageWidgetEcho(mw, "text");
  HU_MessageWidgetDrawer(mw, nullptr);
  HU_MessageWidgetReset(mw, nullptr);
  EXPECT_EQ(mw->base_line_height, -1);
}

}  // namespace
