// A recording fake of the OpenGL entry points, for tests without a context:
// every core and extension function the renderer resolves records its call
// (name and arguments as numbers); a few answer as a driver would (strings,
// integers, texture names). Installed as the renderer's procedure lookup.
#ifndef GL_FAKE_H
#define GL_FAKE_H

#include <set>
#include <string>
#include <vector>

struct FakeGLCall {
  std::string name;          // the GL name, "glBindTexture"
  std::vector<double> args;  // pointers as 0 (null) or 1
};

struct FakeGL {
  // What glGetString answers; a null answer for GL_VERSION when
  // null_strings is set.
  std::string vendor = "fake", renderer = "fake", version = "2.1", extensions;
  bool null_strings = false;
  int max_texture_size = 2048;
  int max_texture_units = 4;
  // Names the lookup does not resolve.
  std::set<std::string> missing;
  std::vector<FakeGLCall> calls;
  unsigned int next_texture = 1;
  unsigned int next_list = 1;
};

extern FakeGL fake_gl;

// Resets the fake to a driver of the given version and extensions (names
// separated by spaces) and installs it: lookup, swap and the GL table.
void FakeGL_Install(const std::string &version, const std::string &extensions);
// The same, then the renderer's context set-up on it (extensions, state,
// texture parameters) with its log kept out of the test's output.
void FakeGL_Start(const std::string &version, const std::string &extensions);
// Restores the platform's lookup and swap.
void FakeGL_Uninstall(void);
// Calls recorded under a name since the last clear.
int FakeGL_Count(const std::string &name);
void FakeGL_ClearCalls(void);

#endif
