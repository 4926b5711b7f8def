// A private X server for window tests, and window pictures taken from it.
#ifndef XVFB_H
#define XVFB_H

#include <cstdint>
#include <string>
#include <vector>

// Starts Xvfb on a free display with one 24-bit screen of the given size and
// returns its name (":N"), or "" when Xvfb is not installed or did not come
// up, with the reason in *why when given. Each call starts a server of its
// own; all are stopped at process exit.
std::string StartXvfb(int width = 1024, int height = 768, std::string *why = nullptr);

// Whether a program is found on PATH.
bool HaveProgram(const std::string &name);

// The display of a window test: a private X server, once xwd and xdotool
// are found; "" with the reason in *why when something is missing.
std::string StartWindowTestDisplay(std::string *why);

// A picture of a window: pixels as 0x00RRGGBB, rows top first.
struct WindowPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[(size_t)y * (size_t)width + (size_t)x]; }
};

// How many pixels of the top `rows` rows differ between two pictures of
// one size.
int DifferingPixels(const WindowPicture &a, const WindowPicture &b, int rows);

// Dumps the window of that title on the display with xwd and reads the
// picture; false when that fails.
bool CaptureWindow(const std::string &display, const std::string &title, WindowPicture *out,
                   std::string *err);

// A program run in the background with its output in a file.
struct Background {
  int pid = -1;
  std::string log;  // the file holding its standard output and error
  int status = -1;  // once it has ended: its exit code, or 128 + the signal
};
Background StartInBackground(const std::vector<std::string> &argv,
                             const std::vector<std::string> &env, const std::string &cwd);
// Whether it is still running.
bool StillRunning(Background *b);
// Sends it a signal; whether it has ended within `ms` milliseconds.
bool EndsOnSignal(Background *b, int sig, int ms);
// Ends it (if still running) and returns its output.
std::string StopBackground(Background *b);

// Starts the engine (`binary`) on MAP01 of the sample in a 640x480 window on
// the display, without sound, with the settings that the harness pins for
// comparable frames and then `settings` (configuration lines), and any
// further arguments. Its folder, configuration and HOME are a fresh
// temporary folder, given in *dir when asked for.
Background StartEngineWindow(const std::string &binary, const std::string &display, const std::string &settings,
                             const std::vector<std::string> &args = {}, std::string *dir = nullptr);

// Runs xdotool with the arguments on the display; its output in *out.
// False when it failed.
bool Xdotool(const std::string &display, const std::vector<std::string> &args, std::string *out = nullptr);

#endif
