// Demos for tests.

#include "demo_support.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>
#include <unistd.h>

#include "d_loop.h"
#include "demowriter.h"
#include "g_demo.h"
#include "g_state.h"
#include "sim_support.h"
#include "test_support.h"

std::string WriteDemoScript(const std::string &path, const std::string &script)
{
  std::vector<uint8_t> bytes;
  std::string err;
  if (!DW_Build(script, &bytes, &err)) {
    fprintf(stderr, "demo script for %s: %s\n", path.c_str(), err.c_str());
    abort();
  }
  WriteBytes(path, bytes);
  return path;
}

std::vector<uint8_t> ReadBytes(const std::string &path)
{
  std::string text = ReadFileText(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

void WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes)
{
  // The length comes from the iterators, so zero bytes inside a demo do not cut it short.
  WriteFileText(path, std::string(bytes.begin(), bytes.end()));
}

std::vector<std::string> RecordDemo(const std::string &path, const std::string &maptext, int complevel,
                                    const std::vector<ticcmd_t> &cmds)
{
  // Recording starts with no file at the path, whatever an earlier run left there.
  unlink(path.c_str());
  SimStart(maptext, complevel);
  G_RecordDemo(path.c_str());
  G_BeginRecording();
  std::vector<std::string> dumps;
  for (const ticcmd_t &cmd : cmds) {
    SimTic(cmd);
    // Dumped after the tic, so dumps[i] is the world that cmds[i] led to.
    dumps.push_back(SimDump());
  }
  // Captured and dropped to keep the engine's end-of-recording message out of the test's output.
  testing::internal::CaptureStdout();
  G_CheckDemoStatus();
  testing::internal::GetCapturedStdout();
  // Closing writes out buffered bytes, so the caller can read the whole file; the cleared pointer
  // keeps later code off the closed stream.
  fclose(demofp);
  demofp = nullptr;
  return dumps;
}

std::vector<std::string> PlayDemo(const std::string &path, std::string *log)
{
  // Static, so the pointer handed to G_DeferedPlayDemo stays valid after this function returns.
  static std::string name;
  name = path;
  // With singledemo set the engine quits at the end of a demo, which would end the test process.
  singledemo = vfalse;
  advancedemo = vfalse;  // the end of an earlier demo asked for the title loop
  G_DeferedPlayDemo(name.c_str());

  std::vector<std::string> dumps;
  testing::internal::CaptureStdout();
  // This tic starts the deferred demo and plays its first record. The loop dumps before running
  // the next tic, so three records give three dumps and the tic that meets the end gives none.
  N_RunTic();
  for (int guard = 0; demoplayback && guard < 1000000; guard++) {
    dumps.push_back(SimDump());
    N_RunTic();
  }
  std::string out = testing::internal::GetCapturedStdout();
  if (log)
    *log = out;
  return dumps;
}

std::vector<ticcmd_t> WalkCommands(int tics)
{
  std::vector<ticcmd_t> cmds;
  for (int i = 0; i < tics; i++) {
    // Four phases of ten tics repeat every 40. Tic 25 is in phase 2: forward 50, side -40, turn
    // 640.
    int phase = i / 10 % 4;
    int forward = phase == 3 ? -25 : 50;
    int side = phase == 1 ? 24 : phase == 2 ? -40 : 0;
    int turn = phase == 2 ? 640 : phase == 3 ? -1280 + 77 : 0;
    // Use is down for single tics (5, 22, 39 and so on), with a release between presses.
    int buttons = i % 17 == 5 ? BT_USE : 0;
    cmds.push_back(SimCmd(forward, side, turn, buttons));
  }
  return cmds;
}

std::string TicLines(const std::vector<ticcmd_t> &cmds)
{
  std::string out;
  char line[80];
  for (const ticcmd_t &c : cmds) {
    snprintf(line, sizeof(line), "tic %d %d %d %d\n", c.forwardmove, c.sidemove, c.angleturn, c.buttons);
    out += line;
  }
  return out;
}
