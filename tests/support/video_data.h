// Data for the video tests: a main data file with the reference palette,
// light tables and test flats, loaded with the built ostrel.wad.
#ifndef VIDEO_DATA_H
#define VIDEO_DATA_H

#include <cstdint>
#include <string>
#include <vector>

#include "wadwriter.h"

// The reference palette's first palette with a few colours the tests name:
// index 5 is (255, 128, 0); 200 and 201 are both (10, 20, 30).
std::vector<uint8_t> TestPlaypal(void);

// The flat "TESTFLAT": texel (u, v) holds (u + 3 * v) & 255.
std::vector<uint8_t> TestFlat(void);

// Writes a main data file holding PLAYPAL (unless `playpal` is empty),
// COLORMAP, the flats block with "TESTFLAT" and what `extra` adds, then
// builds the directory from it and the engine's resource file at
// `engine_wad` (none when null), whose trig tables are loaded. Returns the
// folder used.
std::string LoadVideoData(const char *engine_wad, const std::vector<uint8_t> &playpal = TestPlaypal(),
                          void (*extra)(ww_wad_t *wad) = nullptr);

#endif
