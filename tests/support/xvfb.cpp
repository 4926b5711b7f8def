// A private X server for window tests, and window pictures taken from it.

#include "xvfb.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "level_support.h"
#include "test_support.h"

static std::vector<pid_t> xvfb_pids;
static pid_t xvfb_owner;  // a forked child exiting must not stop its parent's servers

static void StopXvfb(void)
{
  if (getpid() != xvfb_owner)
    return;
  for (pid_t pid : xvfb_pids) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  xvfb_pids.clear();
}

bool HaveProgram(const std::string &name)
{
  const char *path = getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= p.size()) {
    size_t end = p.find(':', start);
    std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0)
      return true;
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return false;
}

std::string StartWindowTestDisplay(std::string *why)
{
  for (const char *tool : {"xwd", "xdotool"})
    if (!HaveProgram(tool)) {
      *why = std::string(tool) + " is not installed";
      return "";
    }
  return StartXvfb(1024, 768, why);
}

// The process id a server wrote into its lock file; 0 while there is none.
static pid_t LockHolder(const std::string &lock)
{
  std::ifstream in(lock);
  long holder = 0;
  if (!(in >> holder))
    return 0;
  return (pid_t)holder;
}

std::string StartXvfb(int width, int height, std::string *why)
{
  std::string unused;
  if (!why)
    why = &unused;
  if (!HaveProgram("Xvfb")) {
    *why = "Xvfb is not installed";
    return "";
  }
  *why = "Xvfb did not come up on any of 20 free displays";
  // A display number of our own: the process id keeps parallel tests apart.
  for (int attempt = 0; attempt < 20; attempt++) {
    int n = 100 + (int)((getpid() * 7 + (int)xvfb_pids.size() * 13 + attempt) % 800);
    std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    if (std::filesystem::exists(lock))
      continue;
    std::string display = ":" + std::to_string(n);
    std::string size = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
      // The server ends with the test that started it, even one killed by a
      // time-out or a fault, and holds none of the test's descriptors (a
      // lock a test runner waits on among them).
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent)
        _exit(127);
      close_range(3, ~0U, 0);
      int devnull = open("/dev/null", O_RDWR);
      dup2(devnull, 0);
      dup2(devnull, 1);
      dup2(devnull, 2);
      // Without -noreset the server resets whenever its last client leaves
      // (a capture ending, the engine closing its window to open the end
      // screen), and a client that connects meanwhile is refused.
      execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", size.c_str(), "-nolisten", "tcp", "-noreset",
             (char *)nullptr);
      _exit(127);
    }
    std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
    for (int i = 0; i < 100; i++) {
      // Two tests can pick one number at once: the display is ours only when
      // the server's lock names our child, not when the socket merely exists.
      if (std::filesystem::exists(sock) && LockHolder(lock) == pid) {
        if (xvfb_pids.empty()) {
          xvfb_owner = getpid();
          atexit(StopXvfb);
        }
        xvfb_pids.push_back(pid);
        return display;
      }
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        *why = "Xvfb " + display + " ended at start-up with status " +
               std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        break;  // it failed to start on this display; try another
      }
      usleep(50000);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  return "";
}

static uint32_t Be32(const std::vector<uint8_t> &b, size_t at)
{
  return (uint32_t)b[at] << 24 | (uint32_t)b[at + 1] << 16 | (uint32_t)b[at + 2] << 8 | b[at + 3];
}

int DifferingPixels(const WindowPicture &a, const WindowPicture &b, int rows)
{
  int n = 0;
  for (int y = 0; y < rows; y++)
    for (int x = 0; x < a.width; x++)
      n += a.At(x, y) != b.At(x, y);
  return n;
}

bool CaptureWindow(const std::string &display, const std::string &title, WindowPicture *out,
                   std::string *err)
{
  std::string file = MakeTempDir() + "/window.xwd";
  RunResult r = RunProgram({"/usr/bin/env", "xwd", "-display", display, "-name", title, "-silent",
                            "-out", file});
  if (r.status != 0) {
    *err = "xwd failed: " + r.out;
    return false;
  }
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 100) {
    *err = "short xwd file";
    return false;
  }
  // The XWD header: 25 big-endian words.
  uint32_t header_size = Be32(b, 0), format = Be32(b, 8), width = Be32(b, 16),
           height = Be32(b, 20), byte_order = Be32(b, 28), bpp = Be32(b, 44),
           bytes_per_line = Be32(b, 48), rmask = Be32(b, 56), gmask = Be32(b, 60),
           bmask = Be32(b, 64), ncolors = Be32(b, 76);
  if (format != 2 || bpp != 32 || rmask != 0xff0000 || gmask != 0xff00 || bmask != 0xff) {
    *err = "unexpected xwd pixel format";
    return false;
  }
  size_t data = header_size + (size_t)ncolors * 12;
  if (b.size() < data + (size_t)bytes_per_line * height) {
    *err = "truncated xwd file";
    return false;
  }
  out->width = (int)width;
  out->height = (int)height;
  out->pixels.resize((size_t)width * height);
  for (uint32_t y = 0; y < height; y++)
    for (uint32_t x = 0; x < width; x++) {
      size_t at = data + (size_t)y * bytes_per_line + (size_t)x * 4;
      uint32_t v = byte_order == 0 ? (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 |
                                       (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24
                                   : Be32(b, at);
      out->pixels[(size_t)y * width + x] = v & 0xffffff;
    }
  return true;
}

Background StartInBackground(const std::vector<std::string> &argv,
                             const std::vector<std::string> &env, const std::string &cwd)
{
  Background b;
  b.log = MakeTempDir() + "/output.txt";
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open(b.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ExecProgram(argv, env, cwd, fd);
  }
  b.pid = pid;
  return b;
}

bool StillRunning(Background *b)
{
  if (b->pid <= 0)
    return false;
  int status;
  if (waitpid(b->pid, &status, WNOHANG) == b->pid) {
    b->pid = -1;
    b->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

bool EndsOnSignal(Background *b, int sig, int ms)
{
  if (!StillRunning(b))
    return true;
  kill(b->pid, sig);
  for (int waited = 0; waited < ms; waited += 10) {
    if (!StillRunning(b))
      return true;
    usleep(10000);
  }
  return false;
}

std::string StopBackground(Background *b)
{
  if (StillRunning(b)) {
    kill(b->pid, SIGTERM);
    for (int i = 0; i < 50 && StillRunning(b); i++)
      usleep(20000);
    if (b->pid > 0) {
      kill(b->pid, SIGKILL);
      waitpid(b->pid, nullptr, 0);
      b->pid = -1;
    }
  }
  return ReadFileText(b->log);
}

bool Xdotool(const std::string &display, const std::vector<std::string> &args, std::string *out)
{
  std::vector<std::string> argv = {"/usr/bin/env", "xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  RunResult r = RunProgram(argv, {"DISPLAY=" + display});
  if (out)
    *out = r.out;
  return r.status == 0;
}

Background StartEngineWindow(const std::string &binary, const std::string &display, const std::string &settings,
                             const std::vector<std::string> &args, std::string *dir)
{
  const std::string home = MakeTempDir();
  WriteFileText(home + "/ostrel.cfg",
                "screen_resolution \"640x480\"\nuse_fullscreen 0\nusegamma 0\nrender_precise 0\n"
                "uncapped_framerate 0\nmovement_mouselook 1\n" +
                    settings);
  std::vector<std::string> argv = {binary, "-iwad", SampleWadPath(), "-warp", "1", "-config",
                                   home + "/ostrel.cfg", "-nosound", "-window"};
  argv.insert(argv.end(), args.begin(), args.end());
  if (dir)
    *dir = home;
  // The X and D-Bus client libraries keep blocks until exit that a
  // sanitizer build would report as the engine's leaks.
  return StartInBackground(
      argv, {"DISPLAY=" + display, "SDL_VIDEODRIVER=x11", "HOME=" + home, "ASAN_OPTIONS=detect_leaks=0"}, home);
}
