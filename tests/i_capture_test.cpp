// Video capture: the placeholders of the commands and their limits; then the
// engine itself, under SDL's dummy video and its file audio driver (the dummy
// audio driver of this SDL writes past its buffers at 48000 Hz) at 48000 Hz,
// timing a demo into
// stand-in encoders (tests/helpers/capture_helper.cpp): exactly one tic of
// sound and one frame a tic, the file name one argument of the muxer however
// it looks, no shell, the dump files written and the temporary files gone;
// and the failures: a malformed command, an encoder that quits, an encoder
// that cannot start.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "demowriter.h"
#include "i_capture.h"
#include "i_sound.h"
#include "level_support.h"
#include "test_support.h"
#include "v_video.h"

namespace {

TEST(CaptureCommand, PlaceholdersAndTheirLimits)
{
  REAL_SCREENWIDTH = 640;
  REAL_SCREENHEIGHT = 400;
  snd_samplerate = 44100;
  char out[260];
  struct Case {
    const char *in;
    bool ok;
    const char *out;
  } cases[] = {
    {"enc --input-res %wx%h -r %s", true, "enc --input-res 640x400 -r 44100"},
    {"100%% sure", true, "100% sure"},
    {"%q", false, ""},
    {"trailing %", false, ""},
    {"", true, ""},
  };
  for (const Case &c : cases) {
    ASSERT_EQ((bool)parsecommand(out, c.in, sizeof(out)), c.ok) << c.in;
    if (c.ok) {
      EXPECT_STREQ(out, c.out);
    }
  }

  // 259 characters and the terminator fit; one more does not, nor does a
  // value that would end past the room.
  EXPECT_TRUE(parsecommand(out, std::string(259, 'a').c_str(), sizeof(out)));
  EXPECT_FALSE(parsecommand(out, std::string(260, 'a').c_str(), sizeof(out)));
  EXPECT_TRUE(parsecommand(out, (std::string(254, 'a') + "%w").c_str(), sizeof(out)));
  EXPECT_STREQ(out + 254, "640");
  EXPECT_FALSE(parsecommand(out, (std::string(257, 'a') + "%w").c_str(), sizeof(out)));
}

// ---------------------------------------------------------------------------
// The engine

const std::string kHelper = OSTREL_CAPTURE_HELPER;
const int kWidth = 320, kHeight = 200;

struct Capture {
  std::string dir;
  RunResult run;
  std::string File(const std::string &name) const { return ReadFileText(dir + "/" + name); }
  bool Exists(const std::string &name) const
  {
    struct stat st;
    return stat((dir + "/" + name).c_str(), &st) == 0;
  }
};

// Times a demo of `tics` tics on the sample with the capture commands given.
Capture RunCapture(const std::string &sound, const std::string &video, int tics = 70,
                   const std::string &file = "out/a b;$(touch x).mkv")
{
  Capture c;
  c.dir = MakeTempDir();
  std::string script = "complevel 17\nmap 1\nskill 2\ntic 50 0 320 0 x" + std::to_string(tics) + "\n";
  std::vector<uint8_t> demo;
  std::string err;
  EXPECT_TRUE(DW_Build(script, &demo, &err)) << err;
  WriteFileText(c.dir + "/d.lmp", std::string(demo.begin(), demo.end()));
  WriteFileText(c.dir + "/x.cfg", "screen_resolution \"" + std::to_string(kWidth) + "x" +
                                      std::to_string(kHeight) + "\"\nsamplerate 48000\n"
                                      "cap_soundcommand \"" + sound + "\"\n"
                                      "cap_videocommand \"" + video + "\"\n"
                                      "cap_muxcommand \"" + kHelper + " args %f vid.tmp snd.tmp\"\n"
                                      "cap_tempfile1 \"snd.tmp\"\ncap_tempfile2 \"vid.tmp\"\n");
  c.run = RunProgram({OSTREL_BINARY, "-iwad", SampleWadPath(), "-config", c.dir + "/x.cfg", "-timedemo",
                      c.dir + "/d.lmp", "-viddump", file},
                     {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null",
                      "HOME=" + c.dir},
                     c.dir);
  return c;
}

long long Counted(const std::string &dump)
{
  long long n = -1;
  sscanf(dump.c_str(), "stdin %lld", &n);
  return n;
}

TEST(CaptureRun, OneTicOfSoundAndOneFrameATicIntoTheEncoders)
{
  Capture c = RunCapture(kHelper + " count snd.tmp", kHelper + " count vid.tmp");
  ASSERT_EQ(c.run.status, 0) << c.run.out;
  EXPECT_NE(c.run.out.find("I_CapturePrep: video capture started\n"), std::string::npos) << c.run.out;
  EXPECT_NE(c.run.out.find("I_CapturePrep: opening pipe \"" + kHelper + " count snd.tmp\"\n"), std::string::npos);

  const long long frame = (long long)kWidth * kHeight * 3;
  long long video = Counted(c.File("video_stdout.txt")), sound = Counted(c.File("sound_stdout.txt"));
  ASSERT_GT(video, 0) << c.File("video_stdout.txt");
  ASSERT_EQ(video % frame, 0) << "whole frames only";
  long long tics = video / frame;
  EXPECT_GE(tics, 60);
  // 1371 samples a tic and one more on 15 of every 35: 48000 a second.
  EXPECT_EQ(sound, 4 * (1371 * tics + 15 * tics / 35)) << tics << " tics";
  if (tics % 35 == 0) {
    EXPECT_EQ(sound, 192000 * tics / 35);
  }

  // The muxer got the name as one argument and no shell ever saw it.
  EXPECT_EQ(c.File("mux_stdout.txt"), "out/a b;$(touch x).mkv\nvid.tmp\nsnd.tmp\n");
  EXPECT_FALSE(c.Exists("x"));
  for (const char *dump : {"sound_stdout.txt", "sound_stderr.txt", "video_stdout.txt", "video_stderr.txt",
                           "mux_stdout.txt", "mux_stderr.txt"})
    EXPECT_TRUE(c.Exists(dump)) << dump;
  EXPECT_EQ(c.File("video_stderr.txt"), "done\n");
  EXPECT_FALSE(c.Exists("snd.tmp") || c.Exists("vid.tmp")) << "the temporary files go";
  EXPECT_NE(c.run.out.find("I_CaptureFinish: opening pipe \"" + kHelper +
                           " args out/a b;$(touch x).mkv vid.tmp snd.tmp\"\n"),
            std::string::npos)
      << c.run.out;
}

TEST(CaptureRun, FailuresAreLoggedAndTheRunGoesOn)
{
  // An unknown placeholder: nothing is started.
  Capture c = RunCapture(kHelper + " count snd.tmp", kHelper + " count %q", 10);
  ASSERT_EQ(c.run.status, 0) << c.run.out;
  EXPECT_NE(c.run.out.find("I_CapturePrep: malformed command " + kHelper + " count %q\n"), std::string::npos)
      << c.run.out;
  EXPECT_FALSE(c.Exists("snd.tmp") || c.Exists("sound_stdout.txt"));

  // An expansion past 259 characters is malformed too.
  c = RunCapture(kHelper + " count snd.tmp", kHelper + " count vid.tmp", 10, std::string(300, 'n'));
  EXPECT_NE(c.run.out.find("I_CapturePrep: malformed command"), std::string::npos);

  // An encoder that ends at once: every frame's write fails, the run ends well.
  c = RunCapture(kHelper + " count snd.tmp", kHelper + " quit", 20);
  EXPECT_EQ(c.run.status, 0) << c.run.out;
  EXPECT_NE(c.run.out.find("I_CaptureFrame: error writing videopipe.\n"), std::string::npos) << c.run.out;
  EXPECT_TRUE(c.Exists("mux_stdout.txt"));

  // A video encoder that cannot start: the sound one is closed and waited
  // for then and there.
  c = RunCapture(kHelper + " count snd.tmp", c.dir + "/no-such-encoder", 40);
  EXPECT_EQ(c.run.status, 0) << c.run.out;
  EXPECT_NE(c.run.out.find("I_CapturePrep: video pipe failed\n"), std::string::npos) << c.run.out;
  EXPECT_EQ(c.File("snd.tmp"), "0 parent\n");
  EXPECT_EQ(c.run.out.find("video capture started"), std::string::npos);
}

// Ctrl+C at a terminal signals its whole foreground process group: the
// encoders, in a group of their own, go on until the game has finished the
// capture.
TEST(CaptureRun, AnInterruptOfTheTerminalsGroupEndsTheCaptureWell)
{
  const std::string dir = MakeTempDir();
  WriteFileText(dir + "/x.cfg", "screen_resolution \"320x200\"\nsamplerate 48000\n"
                                "cap_soundcommand \"" + kHelper + " count snd.tmp\"\n"
                                "cap_videocommand \"" + kHelper + " count vid.tmp\"\n"
                                "cap_muxcommand \"" + kHelper + " args %f\"\n");
  int out = open((dir + "/log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(out, 0);
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);  // the group a terminal would signal
    ExecProgram({OSTREL_BINARY, "-iwad", SampleWadPath(), "-config", dir + "/x.cfg", "-viddump", "v.mkv"},
                {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=/dev/null",
                 "HOME=" + dir},
                dir, out);
  }
  close(out);
  setpgid(pid, pid);
  bool started = false;
  for (int i = 0; i < 600 && !started; i++) {
    usleep(50000);
    started = ReadFileText(dir + "/log").find("X_Init") != std::string::npos;
  }
  usleep(300000);  // a few tics of capture
  kill(-pid, SIGINT);
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string log = ReadFileText(dir + "/log");
  ASSERT_TRUE(started) << log;
  EXPECT_NE(log.find("Exiting on signal 2"), std::string::npos) << log;
  EXPECT_EQ(ReadFileText(dir + "/mux_stdout.txt"), "v.mkv\n") << log;
  long long video = Counted(ReadFileText(dir + "/video_stdout.txt"));
  EXPECT_GT(video, 0);
  EXPECT_EQ(video % (kWidth * kHeight * 3), 0);
  EXPECT_GT(Counted(ReadFileText(dir + "/sound_stdout.txt")), 0);
}

}  // namespace
