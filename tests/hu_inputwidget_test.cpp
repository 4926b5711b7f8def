// The input line widget: editing by whole characters (a letter with its
// accents is one), the cursor as a byte index, typed characters that are no
// text (none, a lone surrogate, an unprintable one), Enter and the history
// keys, and the drawing: the prompt, the cursor kept in view and its blink.

#include <gtest/gtest.h>

#include <string>

#include "hu_inputwidget.h"
#include "i_timer.h"
#include "text_support.h"

namespace {

int tic;
int FakeTic(void)
{
  return tic;
}

struct InputWidget : ::testing::Test {
  TestCanvas canvas{320, 40, 0};
  input_widget_t *iw = nullptr;
  void SetUp() override
  {
    UseTestFonts();
    I_GetTime = FakeTic;
    tic = 100;
    iw = HU_InputWidgetNew(canvas.cr, 0, 0, 320, 16, nullptr);
  }
  bool Key(int key, uint16_t ch = 0, evtype_t type = ev_keydown)
  {
    event_t ev = {};
    ev.type = type;
    ev.data1 = key;
    ev.wchar = ch;
    return HU_InputWidgetResponder(iw, &ev);
  }
  void Type(const std::u16string &text)
  {
    for (char16_t c : text)
      Key('x', (uint16_t)c);
  }
  std::string Text() { return HU_InputWidgetGetText(iw); }
};

TEST_F(InputWidget, EditsByCharacterWithAByteCursor)
{
  Type(u"ab");
  Key(276);  // left
  Type(u"c");
  EXPECT_EQ(Text(), "acb");
  EXPECT_EQ(iw->cursor, 2u);
  Key(278);  // home
  EXPECT_EQ(iw->cursor, 0u);
  Key(8);  // backspace at the start: nothing
  Key(276);
  EXPECT_EQ(Text(), "acb");
  Key(127);  // delete
  EXPECT_EQ(Text(), "cb");
  Key(279);  // end
  EXPECT_EQ(iw->cursor, 2u);
  Key(127);  // delete at the end: nothing
  Key(275);
  EXPECT_EQ(iw->cursor, 2u);
  EXPECT_EQ(HU_InputWidgetGetTextLength(iw), 2u);
}

TEST_F(InputWidget, ALetterWithItsAccentIsOneCharacter)
{
  // Typed whole or as a letter and a combining accent, "é" is kept
  // decomposed; the cursor steps over it and Backspace takes it whole.
  for (const std::u16string &typed : {std::u16string(u"x\u00e9"), std::u16string(u"xe\u0301")}) {
    HU_InputWidgetClear(iw);
    Type(typed);
    EXPECT_EQ(Text(), "xe\xcc\x81");
    EXPECT_EQ(iw->cursor, 4u);
    Key(276);
    EXPECT_EQ(iw->cursor, 1u);
    Key(275);
    EXPECT_EQ(iw->cursor, 4u);
    Key(8);
    EXPECT_EQ(Text(), "x");
    EXPECT_EQ(iw->cursor, 1u);
  }
  Type(u"\u00e9z");
  Key(276);
  Key(276);
  Key(127);
  EXPECT_EQ(Text(), "xz");
}

TEST_F(InputWidget, KeysThatTypeNoTextInsertNothing)
{
  testing::internal::CaptureStdout();
  Key(304, 0);       // a key with no character
  Key('x', 0xD800);  // half of a surrogate pair
  Key('x', 0x0007);  // a control character
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(Text(), "");
  EXPECT_NE(out.find("C_Responder: Error converting local input to UTF-8: "), std::string::npos) << out;
  EXPECT_NE(out.find("Unprintable text in console input\n"), std::string::npos) << out;
}

TEST_F(InputWidget, EnterHandsTheLineOverThenClearsIt)
{
  static std::string handed;
  iw->handleInput = [](input_widget_t *w) { handed = HU_InputWidgetGetText(w); };
  Type(u"xf.quit");
  EXPECT_TRUE(Key(13));
  EXPECT_EQ(handed, "xf.quit");
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(iw->cursor, 0u);

  testing::internal::CaptureStdout();
  Key(273);
  Key(274);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Loading previous history line\nLoading next history line\n");
  // Key-down and mouse events are taken; others are not.
  EXPECT_TRUE(Key(0, 0, ev_mouse));
  EXPECT_FALSE(Key('a', 'a', ev_keyup));
  EXPECT_EQ(Text(), "");
}

TEST_F(InputWidget, HomeAndEndLeaveTheCursorTime)
{
  Type(u"abc");
  EXPECT_EQ(iw->cursor_active, 100u);
  tic = 200;
  Key(278);
  Key(279);
  EXPECT_EQ(iw->cursor_active, 100u);
  Key(276);
  EXPECT_EQ(iw->cursor_active, 200u);
}

// The cursor's column: the brightest pixels of the bar in its colour.
int CursorColumn(TestCanvas &c)
{
  for (int x = 0; x < c.width; x++)
    if (c.At(x, 8) == 0xCCCCCC)
      return x;
  return -1;
}

TEST_F(InputWidget, TheCursorBlinksAfterAnEditThenStays)
{
  HU_InputWidgetSetFGColor(iw, 0, 1, 0, 1);  // green text, grey cursor
  Type(u"abc");  // at tic 100: blinking, 18 tics of every 35, for 500 tics
  const struct {
    int tic;
    bool shown;
  } when[] = {{100, true}, {105, false}, {121, false}, {122, true}, {139, true}, {140, false}, {599, false},
              {600, true}, {630, true}};
  for (const auto &w : when) {
    tic = w.tic;
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0);
    HU_InputWidgetDrawer(iw, canvas.cr);
    EXPECT_EQ(CursorColumn(canvas) >= 0, w.shown) << "tic " << w.tic;
  }
}

TEST_F(InputWidget, TheTextSlidesToKeepTheCursorInView)
{
  const int h = iw->layout_height;
  ASSERT_EQ(h, 16);
  tic = 1000;  // long after the edits: the cursor shows
  Type(u"abc");
  HU_InputWidgetDrawer(iw, canvas.cr);
  EXPECT_EQ(CursorColumn(canvas), h + 3 * 8 - 1);  // the bar straddles its line
  // Sixty characters do not fit 320 pixels: the cursor stays at the right.
  Type(std::u16string(57, u'w'));
  std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0);
  HU_InputWidgetDrawer(iw, canvas.cr);
  EXPECT_EQ(CursorColumn(canvas), 320 - 1);
  Key(278);
  std::fill(canvas.pixels.begin(), canvas.pixels.end(), 0);
  HU_InputWidgetDrawer(iw, canvas.cr);
  EXPECT_EQ(CursorColumn(canvas), h - 1);
  // The prompt is drawn at the left.
  EXPECT_GT(canvas.ChangedInside(0, 0, h / 2 + 1, h, 0), 4);
}

}  // namespace
