// The OpenGL entry points: the table of core functions and the extension
// globals, filled through one procedure lookup.

#include "gl_api.h"

#include <type_traits>

#include "i_gl.h"

// Until a context exists every entry does nothing and answers zero: the
// video layer's OpenGL table may be drawn through before any window is made.
template <typename F>
struct glq_stub;
template <typename R, typename... A>
struct glq_stub<R(APIENTRY *)(A...)> {
  static R APIENTRY Call(A...)
  {
    if constexpr (!std::is_void_v<R>)
      return R{};
  }
};

static glq_api_t StubAPI(void)
{
  glq_api_t api;
#define GLQ_STUB(ret, name, params) api.name = &glq_stub<ret(APIENTRY *) params>::Call;
  GLQ_CORE_FUNCTIONS(GLQ_STUB)
#undef GLQ_STUB
  return api;
}

glq_api_t glapi = StubAPI();

#define GLQ_EXT_DEFINE(type, name) type GLEXT_##name;
GLQ_EXT_FUNCTIONS(GLQ_EXT_DEFINE)
#undef GLQ_EXT_DEFINE

glq_proc_lookup_f glq_GetProcAddress = I_GL_GetProcAddress;
void (*glq_SwapWindow)(void) = I_GL_SwapBuffers;

static bool api_loaded;

bool glq_LoadAPI(const char **missing)
{
  glq_api_t api = {};
  bool ok = true;
#define GLQ_RESOLVE(ret, name, params)                                         \
  if (ok) {                                                                    \
    api.name = (ret(APIENTRY *) params)glq_GetProcAddress("gl" #name);        \
    if (!api.name) {                                                           \
      ok = false;                                                              \
      if (missing)                                                             \
        *missing = "gl" #name;                                                 \
    }                                                                          \
  }
  GLQ_CORE_FUNCTIONS(GLQ_RESOLVE)
#undef GLQ_RESOLVE
  // A half-filled table is never installed: every call would need a check.
  if (ok) {
    glapi = api;
    api_loaded = true;
  }
  return ok;
}

bool glq_APILoaded(void)
{
  return api_loaded;
}
