// WAD pictures written post by post, so that tests can craft exactly the
// runs, positions and damage they need.
#ifndef PICTURE_LUMPS_H
#define PICTURE_LUMPS_H

#include <cstdint>
#include <string>
#include <vector>

struct TestPost {
  int topdelta;
  std::vector<uint8_t> pixels;  // at most 255
};
typedef std::vector<TestPost> TestColumn;

// A picture lump: header, column offsets, then each column's posts and 255.
std::vector<uint8_t> PictureLump(int width, int height, int leftoffset, int topoffset,
                                 const std::vector<TestColumn> &columns);

// One post of `length` pixels of one colour.
TestPost PostRun(int topdelta, int length, uint8_t colour);

// A solid width x height picture: column x all of colour first + x.
std::vector<uint8_t> SolidPicture(int width, int height, uint8_t first, int leftoffset = 0,
                                  int topoffset = 0);

#endif
