// Looking at what the screens drew into screen 0, and listening to the
// effects they started: whether a picture or a text stands at a place
// (drawing it again changes nothing, drawing it a unit aside would), and the
// effects started since the last look.
#ifndef SCREEN_SUPPORT_H
#define SCREEN_SUPPORT_H

#include <cstdint>
#include <functional>
#include <vector>

// Screen 0's visible pixels, and putting them back.
std::vector<uint32_t> SS_Screen(void);
void SS_PutScreen(const std::vector<uint32_t> &pixels);
void SS_ClearScreen(void);

// draw(0) leaves the frame as it is and draw(1) (the same a unit aside)
// changes it; the frame is restored after each.
bool SS_Shows(const std::function<void(int)> &draw);
// A picture (a global lump) at 320x200 coordinates, untranslated.
bool SS_PictureAt(const char *name, int x, int y);

// Sound effects through the real channels, without a device.
void SS_EnableSound(void);
// The effects playing now, in channel order; all of them are stopped, so the
// next call lists only what started after this one.
std::vector<int> SS_TakeSounds(void);

#endif
