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
  EXPECT_EQ(HU_MessageWidgetLineCount(mw), 2);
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
  EXPECT_EQ(HU_MessageWidgetLaidOutText(mw), "before\n<b>unclosed\n");

  hu_textbuf_t bad;
  HU_TextBufInit(&bad, 1000);
  bad.text = "kept line\n<b>broken";
  HU_MessageWidgetSetBuf(mw, &bad);
  HU_MessageWidgetDrawer(mw, canvas.cr);
  EXPECT_EQ(HU_MessageWidgetLaidOutText(mw), "kept line\n<b>broken");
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

// A long scroll-back is laid out in pieces of whole lines; stacked, they
// draw exactly what one layout of the whole text draws, and a piece of
// markup spanning lines is never cut.
TEST_F(MessageWidget, PiecesDrawAsOneLayout)
{
  TestCanvas pieces(320, 240, 0), whole(320, 240, 0);
  message_widget_t *mw = HU_MessageWidgetNew(pieces.cr, 0, 0, 320, 240, 10);
  HU_MessageWidgetSetAlignBottom(mw, 1);
  for (int i = 0; i < 300; i++) {
    if (i % 50 == 7)
      HU_MessageWidgetMEcho(mw, "<span color='red'>a piece\nof three\nlines</span>");
    else if (i % 9 == 0)
      HU_MessageWidgetEcho(mw, ("a longer line that wraps round at the widget's width, number " + std::to_string(i)).c_str());
    else
      HU_MessageWidgetPrintf(mw, "line %d <%d>\n", i, i * i);
  }
  HU_MessageWidgetDrawer(mw, pieces.cr);
  EXPECT_EQ(HU_MessageWidgetLaidOutText(mw), HU_MarkupToText(mw->buf->text.c_str()));

  PangoLayout *layout = pango_layout_new(mw->layout_context);
  pango_layout_set_markup(layout, mw->buf->text.c_str(), -1);
  PangoFontDescription *desc = pango_font_description_from_string(HU_DEFAULT_FONT);
  pango_layout_set_font_description(layout, desc);
  pango_font_description_free(desc);
  pango_layout_set_width(layout, 320 * PANGO_SCALE);
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_cairo_update_layout(whole.cr, layout);
  int w, h;
  pango_layout_get_pixel_size(layout, &w, &h);
  EXPECT_EQ(HU_MessageWidgetLineCount(mw), pango_layout_get_line_count(layout));
  cairo_set_source_rgba(whole.cr, 1, 1, 1, 1);
  cairo_move_to(whole.cr, 0, 240 - h + mw->offset);
  pango_cairo_show_layout(whole.cr, layout);
  g_object_unref(layout);
  int differ = 0;
  for (int y = 0; y < 240; y++)
    for (int x = 0; x < 320; x++)
      differ += pieces.At(x, y) != whole.At(x, y);
  EXPECT_EQ(differ, 0);
  EXPECT_GT(whole.ChangedInside(0, 0, 320, 240, 0), 1000);
}

// As the capped buffer drops lines from the front, the pieces follow it.
TEST_F(MessageWidget, PiecesFollowACappedBuffer)
{
  TestCanvas canvas(320, 100, 0);
  hu_textbuf_t *buf = new hu_textbuf_t;
  HU_TextBufInit(buf, 3000);
  message_widget_t *mw = HU_MessageWidgetNewBuf(canvas.cr, buf, 0, 0, 320, 100, 10);
  for (int i = 0; i < 2000; i++) {
    if (i % 37 == 0)
      HU_MessageWidgetMEcho(mw, "<b>two\nlines</b>");
    else
      HU_MessageWidgetPrintf(mw, "line %d\n", i);
    if (i % 13 == 0)
      HU_MessageWidgetDrawer(mw, canvas.cr);
  }
  HU_MessageWidgetDrawer(mw, canvas.cr);
  EXPECT_LE(buf->text.size(), 3000u);
  EXPECT_EQ(HU_MessageWidgetLaidOutText(mw), HU_MarkupToText(buf->text.c_str()));
  HU_MessageWidgetClear(mw);
  HU_MessageWidgetDrawer(mw, canvas.cr);
  EXPECT_EQ(HU_MessageWidgetLaidOutText(mw), "");
  HU_MessageWidgetEcho(mw, "after");
  HU_MessageWidgetDrawer(mw, canvas.cr);
  EXPECT_EQ(HU_MessageWidgetLaidOutText(mw), "after\n");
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
