// The sample end page (see endpage.h).

#include "endpage.h"

namespace {

// Composes text-screen pages in memory. Both page makers first fill a page_t with blanks of one
// attribute and then write over it, so the order of the writes decides what shows. Every write
// ends in Put, and the finished cells are returned as the page.
const int W = 80, H = 25;

struct page_t {
  std::vector<uint8_t> cells = std::vector<uint8_t>(W * H * 2, 0);
  void Put(int x, int y, uint8_t ch, uint8_t attr)
  {
    // Clipping here lets Text and Centre pass any position; what falls outside is dropped.
    if (x < 0 || x >= W || y < 0 || y >= H)
      return;
    cells[(size_t)(y * W + x) * 2] = ch;
    cells[(size_t)(y * W + x) * 2 + 1] = attr;
  }
  void Text(int x, int y, const std::string &s, uint8_t attr)
  {
    for (size_t i = 0; i < s.size(); i++)
      Put(x + (int)i, y, (uint8_t)s[i], attr);
  }
  // A text of 11 characters starts at column 34. One wider than the page gets a negative start and
  // loses both ends.
  void Centre(int y, const std::string &s, uint8_t attr) { Text((W - (int)s.size()) / 2, y, s, attr); }
};

// Attributes: foreground in the low four bits, background in the next three,
// blink in the top bit.
uint8_t Attr(int fg, int bg, bool blink = false)
{
  // Attr(15, 4, true) gives 15 + 64 + 128 = 207.
  return (uint8_t)(fg | bg << 4 | (blink ? 0x80 : 0));
}

}  // namespace

std::vector<uint8_t> EP_SamplePage(bool blink)
{
  page_t p;
  const uint8_t fill = Attr(7, 1), frame = Attr(11, 1);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      p.Put(x, y, ' ', fill);
  // A double frame with a single rule under the title.
  for (int x = 1; x < W - 1; x++) {
    p.Put(x, 0, 205, frame);
    p.Put(x, H - 1, 205, frame);
    p.Put(x, 4, 196, frame);
  }
  for (int y = 1; y < H - 1; y++) {
    p.Put(0, y, 186, frame);
    p.Put(W - 1, y, 186, frame);
  }
  p.Put(0, 0, 201, frame);
  p.Put(W - 1, 0, 187, frame);
  p.Put(0, H - 1, 200, frame);
  p.Put(W - 1, H - 1, 188, frame);
  // These two replace side pieces that the loop above drew in row 4, so they have to come after
  // it.
  p.Put(0, 4, 199, frame);
  p.Put(W - 1, 4, 182, frame);

  p.Centre(2, "O S T R E L", Attr(14, 1));
  p.Centre(7, "Thank you for playing.", Attr(15, 1));
  p.Centre(9, "The sample data you played was drawn by the engine's own tools:", fill);
  p.Centre(10, "every map, wall, sound and this page were computed, not copied.", fill);
  // A row of shades and blocks, and the box characters, as a test card.
  std::string card;
  for (int c : {176, 177, 178, 219, 223, 220, 221, 222})
    card += (char)c;
  p.Centre(13, card, Attr(10, 1));
  p.Centre(15, "\xda\xc4\xc2\xc4\xbf \xc9\xcd\xcb\xcd\xbb \xd5\xcd\xd1\xcd\xb8", Attr(13, 1));
  p.Centre(16, "\xc3\xc4\xc5\xc4\xb4 \xcc\xcd\xce\xcd\xb9 \xc6\xcd\xd8\xcd\xb5", Attr(13, 1));
  p.Centre(17, "\xc0\xc4\xc1\xc4\xd9 \xc8\xcd\xca\xcd\xbc \xd4\xcd\xcf\xcd\xbe", Attr(13, 1));
  p.Centre(21, "Press any key to return to the shell.", Attr(15, 4, blink));
  return p.cells;
}

std::vector<uint8_t> EP_TextPage(const std::string &text, uint8_t attribute)
{
  page_t p;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++)
      p.Put(x, y, ' ', attribute);
  int x = 0, y = 0;
  for (char c : text) {
    if (c == '\n') {
      x = 0;
      y++;
      continue;
    }
    // x runs on until a newline, so a long row is cut off at the page's edge and not wrapped.
    p.Put(x++, y, (uint8_t)c, attribute);
  }
  return p.cells;
}
