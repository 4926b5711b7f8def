// WAD pictures written post by post.

#include "picture_lumps.h"

#include "wadwriter.h"

std::vector<uint8_t> PictureLump(int width, int height, int leftoffset, int topoffset,
                                 const std::vector<TestColumn> &columns)
{
  std::vector<uint8_t> out;
  WW_PutLE16(&out, (uint16_t)width);
  WW_PutLE16(&out, (uint16_t)height);
  WW_PutLE16(&out, (uint16_t)leftoffset);
  WW_PutLE16(&out, (uint16_t)topoffset);
  size_t dir = out.size();
  // Space for one 4-byte offset per column is reserved now and filled in below, when the start of
  // each column is known.
  out.resize(dir + 4 * (size_t)width);
  for (int x = 0; x < width; x++) {
    uint32_t at = (uint32_t)out.size();
    // Offsets count from the start of the lump, low byte first. A picture 2 wide has its first
    // column at 8 + 8 = 16, stored as 16, 0, 0, 0.
    for (int i = 0; i < 4; i++)
      out[dir + 4 * (size_t)x + (size_t)i] = (uint8_t)(at >> (8 * i));
    // A column missing from the list gets only the end marker, so it is fully transparent.
    if (x < (int)columns.size()) {
      for (const TestPost &p : columns[(size_t)x]) {
        out.push_back((uint8_t)p.topdelta);
        out.push_back((uint8_t)p.pixels.size());
        out.push_back(0);
        out.insert(out.end(), p.pixels.begin(), p.pixels.end());
        out.push_back(0);
      }
    }
    out.push_back(255);
  }
  return out;
}

TestPost PostRun(int topdelta, int length, uint8_t colour)
{
  return TestPost{topdelta, std::vector<uint8_t>((size_t)length, colour)};
}

std::vector<uint8_t> SolidPicture(int width, int height, uint8_t first, int leftoffset, int topoffset)
{
  std::vector<TestColumn> cols((size_t)width);
  for (int x = 0; x < width; x++)
    cols[(size_t)x] = {PostRun(0, height, (uint8_t)(first + x))};
  return PictureLump(width, height, leftoffset, topoffset, cols);
}
