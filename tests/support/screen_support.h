// Looking at what the screens drew into screen 0, and listening to the
// effects they started: whether a picture or a text stands at a place
// (drawing it again changes nothing, drawing it a unit aside would), and the
// effects started since the last look.
#ifndef SCREEN_SUPPORT_H
#define SCREEN_SUPPORT_H

#include <cstdint>
#include <functional>
#include <string>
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

// Effects and music through the real device: SDL's disk audio driver writes
// what the mixer makes into `file` (music on the player table's players).
void SS_EnableDeviceSound(const std::string &file);
// The loudness (root mean square) of the last `frames` stereo frames of such
// a file (all of it with 0); 0 for an empty or missing file.
double SS_FileRms(const std::string &file, size_t frames = 0);
// Waits up to `seconds` for the last second of the file to be louder than
// `rms` (the driver writes a little behind the mixer); the loudness reached.
double SS_WaitForSound(const std::string &file, double rms, int seconds = 5);

#endif
