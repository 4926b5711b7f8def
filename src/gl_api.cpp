// The OpenGL entry points: the table of core functions and the extension
// globals, filled through one procedure lookup.

#include "gl_api.h"

#include "i_gl.h"

glq_api_t glapi;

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
