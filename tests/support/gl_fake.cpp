// A recording fake of the OpenGL entry points.

#include "gl_fake.h"

#include <cstring>
#include <map>
#include <type_traits>

#include <gtest/gtest.h>

#include "gl_api.h"
#include "gl_main.h"
#include "i_gl.h"

// Stands in for an OpenGL driver by taking over the renderer's procedure lookup. The lookup hands
// out a few functions that give answers and, for other known names, recorders generated from the
// entry points' types; both log into this one shared object. A test installs the fake first, runs
// renderer code, then reads the logged calls. Answers are taken from the fields at the time of the
// call, but `missing` counts only when a name is looked up.
FakeGL fake_gl;

namespace {

// Carries a string literal as a template argument. N counts the terminating zero, so "glEnd" gives
// N = 6 and text reads as a C string.
template <size_t N>
struct Name {
  char text[N];
  constexpr Name(const char (&s)[N])
  {
    for (size_t i = 0; i < N; i++)
      text[i] = s[i];
  }
};

template <typename T>
double AsNumber(T v)
{
  if constexpr (std::is_pointer_v<T>)
    return v ? 1.0 : 0.0;
  else
    return (double)v;
}

void Record(const char *name, std::vector<double> args)
{
  fake_gl.calls.push_back({name, std::move(args)});
}

// One recording function per entry point, from the entry point's own type.
template <Name N, typename F>
struct Recorder;

// Splits the function pointer type into result and parameters, so Call has exactly the signature
// its caller expects.
template <Name N, typename R, typename... A>
struct Recorder<N, R(APIENTRY *)(A...)> {
  static R APIENTRY Call(A... a)
  {
    Record(N.text, {AsNumber(a)...});
    // A call with a result answers zero or null.
    if constexpr (!std::is_void_v<R>)
      return R{};
  }
};

// The calls that answer.
const GLubyte *APIENTRY FakeGetString(GLenum name)
{
  // Recorded before the null answer, so the query is counted either way.
  Record("glGetString", {(double)name});
  if (fake_gl.null_strings)
    return nullptr;
  switch (name) {
  case GL_VENDOR: return (const GLubyte *)fake_gl.vendor.c_str();
  case GL_RENDERER: return (const GLubyte *)fake_gl.renderer.c_str();
  case GL_VERSION: return (const GLubyte *)fake_gl.version.c_str();
  case GL_EXTENSIONS: return (const GLubyte *)fake_gl.extensions.c_str();
  default: return nullptr;
  }
}

void APIENTRY FakeGetIntegerv(GLenum pname, GLint *params)
{
  Record("glGetIntegerv", {(double)pname});
  // For other names *params is left untouched and the caller keeps its own value.
  if (pname == GL_MAX_TEXTURE_SIZE)
    *params = fake_gl.max_texture_size;
  else if (pname == GL_MAX_TEXTURE_UNITS_ARB)
    *params = fake_gl.max_texture_units;
  else if (pname == GL_PACK_ALIGNMENT || pname == GL_UNPACK_ALIGNMENT)
    *params = 4;
}

// List names count up from 1 like texture names.
GLuint APIENTRY FakeGenLists(GLsizei range)
{
  Record("glGenLists", {(double)range});
  // With next_list at 1, a range of 3 returns 1 and the next call gets 4.
  GLuint first = fake_gl.next_list;
  fake_gl.next_list += (GLuint)range;
  return first;
}

// Buffer names share the texture names' counter: both are only told apart
// by the call that uses them.
void APIENTRY FakeGenBuffers(GLsizei n, GLuint *buffers)
{
  Record("glGenBuffersARB", {(double)n});
  for (GLsizei i = 0; i < n; i++)
    buffers[i] = fake_gl.next_texture++;
}

void APIENTRY FakeGenTextures(GLsizei n, GLuint *textures)
{
  Record("glGenTextures", {(double)n});
  for (GLsizei i = 0; i < n; i++)
    textures[i] = fake_gl.next_texture++;
}

void APIENTRY FakeGetTexLevelParameteriv(GLenum target, GLint level, GLenum pname, GLint *params)
{
  Record("glGetTexLevelParameteriv", {(double)target, (double)level, (double)pname});
  *params = 0;
}

void FakeSwap(void)
{
  Record("SwapBuffers", {});
}

const std::map<std::string, void *> &Answering(void)
{
  static const std::map<std::string, void *> table = {
    {"glGetString", (void *)FakeGetString},
    {"glGetIntegerv", (void *)FakeGetIntegerv},
    {"glGenTextures", (void *)FakeGenTextures},
    {"glGenLists", (void *)FakeGenLists},
    {"glGenBuffersARB", (void *)FakeGenBuffers},
    {"glGetTexLevelParameteriv", (void *)FakeGetTexLevelParameteriv},
  };
  return table;
}

const std::map<std::string, void *> &Recording(void)
{
  static std::map<std::string, void *> table;
  if (table.empty()) {
// Core names come without their prefix: BindTexture is stored as "glBindTexture". Extension names
// are stored as they stand.
#define FAKE_CORE(ret, name, params) table["gl" #name] = (void *)&Recorder<"gl" #name, ret(APIENTRY *) params>::Call;
    GLQ_CORE_FUNCTIONS(FAKE_CORE)
#undef FAKE_CORE
#define FAKE_EXT(type, name) table[#name] = (void *)&Recorder<#name, type>::Call;
    GLQ_EXT_FUNCTIONS(FAKE_EXT)
#undef FAKE_EXT
  }
  return table;
}

void *FakeLookup(const char *name)
{
  // Checked first, so even an answering function can be withheld. The answering table then goes
  // before the recorders, whose plain zero would hide its answer.
  if (fake_gl.missing.count(name))
    return nullptr;
  auto a = Answering().find(name);
  if (a != Answering().end())
    return a->second;
  auto r = Recording().find(name);
  return r == Recording().end() ? nullptr : r->second;
}

}  // namespace

void FakeGL_Install(const std::string &version, const std::string &extensions)
{
  // The reset comes before the load, which must already find the new lookup and strings.
  fake_gl = FakeGL();
  fake_gl.version = version;
  fake_gl.extensions = extensions;
  glq_GetProcAddress = FakeLookup;
  glq_SwapWindow = FakeSwap;
  glq_LoadAPI(nullptr);
}

void FakeGL_Start(const std::string &version, const std::string &extensions)
{
  FakeGL_Install(version, extensions);
  testing::internal::CaptureStdout();
  // The set-up's calls stay in the log; clear it before counting a test's own.
  glq_InitOpenGL(0);
  glq_InitTextureParams();
  testing::internal::GetCapturedStdout();
}

void FakeGL_Uninstall(void)
{
  glq_GetProcAddress = I_GL_GetProcAddress;
  glq_SwapWindow = I_GL_SwapBuffers;
}

int FakeGL_Count(const std::string &name)
{
  int n = 0;
  for (const FakeGLCall &c : fake_gl.calls)
    n += c.name == name;
  return n;
}

void FakeGL_ClearCalls(void)
{
  // The name counters run on, so later textures and lists still get new names.
  fake_gl.calls.clear();
}
