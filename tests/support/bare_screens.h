// The screens over a bare main data file (the sample's twins without what
// main data files lack, tools/mksample.cpp), for the tests of either kind:
// the render harness's data over the kind's bare file and the engine's
// resource file, sound through SDL's disk audio driver, the first map
// started and the menus closed before each test.
#ifndef BARE_SCREENS_H
#define BARE_SCREENS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

struct BareScreenTest : ::testing::Test {
  // The file the disk driver writes.
  static const std::string &AudioFile(void);

  // Call first in SetUp: loads the data once per process.
  void StartOn(bool episodes);
  void TearDown() override;

  // Posts keys by name through the responder chain (see RS_PostKeys).
  void Keys(const std::string &names);
  // Draws the frame, and whether it shows more than the plain view of the
  // level drawn at the start.
  bool DrawsOverTheView(void);

  // Finishes map `map` of the first episode (all of the second game) and
  // goes through its intermission, drawn with `track` playing (null: none),
  // into its finale; returns the log of the way there.
  std::string ThroughTheIntermission(int map, const struct musicinfo_s *track);
  // Runs the finale a while, each tic drawn: it shows, with `track`
  // playing, and the device writes it out.
  void ExpectTheFinaleDrawnAndHeard(const struct musicinfo_s *track);

  std::vector<uint32_t> view;
};

#endif
