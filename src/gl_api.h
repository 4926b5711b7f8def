// The OpenGL entry points: one table through which the renderer makes every
// GL call, and the extension entry points kept as GLEXT_ globals. Both are
// filled by one lookup, the platform's procedure lookup in the engine or a
// recording fake in headless tests.
//
// Only the renderer's own .cpp files include this header (it brings in the
// GL headers); the interfaces they export use plain types.
#ifndef GL_API_H
#define GL_API_H

#include <GL/gl.h>
#include <GL/glext.h>

// The core functions (OpenGL 1.1 to 1.3), by name without the "gl" prefix:
// X(return type, name, parameter list).
#define GLQ_CORE_FUNCTIONS(X)                                                                      \
  X(void, AlphaFunc, (GLenum func, GLclampf ref))                                                  \
  X(void, Begin, (GLenum mode))                                                                    \
  X(void, BindTexture, (GLenum target, GLuint texture))                                            \
  X(void, BlendFunc, (GLenum sfactor, GLenum dfactor))                                             \
  X(void, CallList, (GLuint list))                                                                 \
  X(void, Clear, (GLbitfield mask))                                                                \
  X(void, ClearColor, (GLclampf r, GLclampf g, GLclampf b, GLclampf a))                           \
  X(void, ClearDepth, (GLclampd depth))                                                            \
  X(void, ClearStencil, (GLint s))                                                                 \
  X(void, Color3f, (GLfloat r, GLfloat g, GLfloat b))                                              \
  X(void, Color4f, (GLfloat r, GLfloat g, GLfloat b, GLfloat a))                                   \
  X(void, Color4ub, (GLubyte r, GLubyte g, GLubyte b, GLubyte a))                                  \
  X(void, ColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a))                         \
  X(void, ColorPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid *pointer))          \
  X(void, CopyTexSubImage2D,                                                                       \
    (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,    \
     GLsizei height))                                                                              \
  X(void, CullFace, (GLenum mode))                                                                 \
  X(void, DeleteLists, (GLuint list, GLsizei range))                                               \
  X(void, DeleteTextures, (GLsizei n, const GLuint *textures))                                     \
  X(void, DepthFunc, (GLenum func))                                                                \
  X(void, DepthMask, (GLboolean flag))                                                             \
  X(void, DepthRange, (GLclampd znear, GLclampd zfar))                                             \
  X(void, Disable, (GLenum cap))                                                                   \
  X(void, DisableClientState, (GLenum array))                                                      \
  X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count))                                   \
  X(void, Enable, (GLenum cap))                                                                    \
  X(void, EnableClientState, (GLenum array))                                                       \
  X(void, End, (void))                                                                             \
  X(void, EndList, (void))                                                                         \
  X(void, Finish, (void))                                                                          \
  X(void, Flush, (void))                                                                           \
  X(void, Fogf, (GLenum pname, GLfloat param))                                                     \
  X(void, Fogfv, (GLenum pname, const GLfloat *params))                                            \
  X(void, Fogi, (GLenum pname, GLint param))                                                       \
  X(GLuint, GenLists, (GLsizei range))                                                              \
  X(void, GenTextures, (GLsizei n, GLuint *textures))                                              \
  X(GLenum, GetError, (void))                                                                      \
  X(void, GetFloatv, (GLenum pname, GLfloat *params))                                              \
  X(void, GetIntegerv, (GLenum pname, GLint *params))                                              \
  X(const GLubyte *, GetString, (GLenum name))                                                     \
  X(void, GetTexImage, (GLenum target, GLint level, GLenum format, GLenum type, GLvoid *pixels))   \
  X(void, GetTexLevelParameteriv, (GLenum target, GLint level, GLenum pname, GLint *params))       \
  X(void, Hint, (GLenum target, GLenum mode))                                                      \
  X(void, LoadIdentity, (void))                                                                    \
  X(void, LoadMatrixf, (const GLfloat *m))                                                         \
  X(void, MatrixMode, (GLenum mode))                                                               \
  X(void, NewList, (GLuint list, GLenum mode))                                                     \
  X(void, Ortho,                                                                                   \
    (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble znear, GLdouble zfar)) \
  X(void, PixelStorei, (GLenum pname, GLint param))                                                \
  X(void, PolygonOffset, (GLfloat factor, GLfloat units))                                          \
  X(void, PopMatrix, (void))                                                                       \
  X(void, PushMatrix, (void))                                                                      \
  X(void, ReadBuffer, (GLenum mode))                                                               \
  X(void, ReadPixels,                                                                              \
    (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid *pixels)) \
  X(void, Rotatef, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z))                               \
  X(void, Scalef, (GLfloat x, GLfloat y, GLfloat z))                                               \
  X(void, Scissor, (GLint x, GLint y, GLsizei width, GLsizei height))                              \
  X(void, ShadeModel, (GLenum mode))                                                               \
  X(void, StencilFunc, (GLenum func, GLint ref, GLuint mask))                                      \
  X(void, StencilOp, (GLenum fail, GLenum zfail, GLenum zpass))                                    \
  X(void, TexCoord2f, (GLfloat s, GLfloat t))                                                      \
  X(void, TexCoord2fv, (const GLfloat *v))                                                         \
  X(void, TexCoordPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid *pointer))      \
  X(void, TexEnvf, (GLenum target, GLenum pname, GLfloat param))                                   \
  X(void, TexEnvi, (GLenum target, GLenum pname, GLint param))                                     \
  X(void, TexGenfv, (GLenum coord, GLenum pname, const GLfloat *params))                           \
  X(void, TexGeni, (GLenum coord, GLenum pname, GLint param))                                      \
  X(void, TexImage2D,                                                                              \
    (GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,              \
     GLint border, GLenum format, GLenum type, const GLvoid *pixels))                              \
  X(void, TexParameterf, (GLenum target, GLenum pname, GLfloat param))                             \
  X(void, TexParameteri, (GLenum target, GLenum pname, GLint param))                               \
  X(void, TexSubImage2D,                                                                           \
    (GLenum target, GLint level, GLint xoffset, GLint yoffset, GLsizei width, GLsizei height,      \
     GLenum format, GLenum type, const GLvoid *pixels))                                            \
  X(void, Translatef, (GLfloat x, GLfloat y, GLfloat z))                                           \
  X(void, Vertex2f, (GLfloat x, GLfloat y))                                                        \
  X(void, Vertex3f, (GLfloat x, GLfloat y, GLfloat z))                                             \
  X(void, Vertex3fv, (const GLfloat *v))                                                           \
  X(void, VertexPointer, (GLint size, GLenum type, GLsizei stride, const GLvoid *pointer))        \
  X(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height))

// Turns two lists of GL functions into declarations: each core row becomes a function pointer in
// one table, each extension row a global pointer of its own. gl_api.cpp expands the same lists
// again to define the storage, to build the do-nothing start table and to look up the real
// addresses, so one row keeps all of these in step. Callers go through glapi from the start;
// glq_LoadAPI asks glq_GetProcAddress for each core function and replaces the table only when all
// were found. The lookup must therefore be in place before that call, and extension pointers must
// be resolved separately before use.
typedef struct {
// Builds one struct member from a row: X(void, Begin, (GLenum mode)) gives a pointer named Begin
// that takes a GLenum and returns void. The parameter list carries its own parentheses, which keep
// its commas inside a single macro argument and serve directly as the parameter list of the
// pointer type. APIENTRY stands inside the declarator because it is the calling convention of the
// GL library; where that differs from the compiler's default, as on 32-bit Windows, a pointer type
// without it would not match the function called.
#define GLQ_MEMBER(ret, name, params) ret(APIENTRY *name) params;
  // Every member must come from this list. StubAPI fills a table that has no initialiser, and
  // glq_LoadAPI resolves into a zeroed one, both by walking the same rows, so a member written by
  // hand into the struct would be indeterminate in the first and null in the second. A row also
  // makes its function mandatory: if the lookup returns null for it, glq_LoadAPI reports failure
  // and installs nothing. A function that some drivers lack therefore belongs in the extension
  // list below, where a missing entry does not stop the core table from loading.
  GLQ_CORE_FUNCTIONS(GLQ_MEMBER)
#undef GLQ_MEMBER
} glq_api_t;

// Starts as the stub table, so a call made before loading does nothing and returns zero or null.
// Stubs do not write through pointer arguments either: GetIntegerv leaves its output as it was,
// which is why output variables need a sensible value beforehand, like the 4 that glq_ReadScreen
// gives its pack alignment before asking for the real one. glq_LoadAPI assigns the whole struct at
// once after every row has resolved, so a failed load leaves the previous contents, stubs or real
// functions, in place. Call through the table each time; a pointer copied out of it earlier would
// still lead to the stub.
extern glq_api_t glapi;

// The extension entry points, each kept in GLEXT_<name>: X(pointer type, name).
#define GLQ_EXT_FUNCTIONS(X)                                        \
  X(PFNGLACTIVETEXTUREARBPROC, glActiveTextureARB)                  \
  X(PFNGLCLIENTACTIVETEXTUREARBPROC, glClientActiveTextureARB)      \
  X(PFNGLMULTITEXCOORD2FARBPROC, glMultiTexCoord2fARB)              \
  X(PFNGLMULTITEXCOORD2FVARBPROC, glMultiTexCoord2fvARB)            \
  X(PFNGLCOMPRESSEDTEXIMAGE2DARBPROC, glCompressedTexImage2DARB)    \
  X(PFNGLGENFRAMEBUFFERSEXTPROC, glGenFramebuffersEXT)              \
  X(PFNGLBINDFRAMEBUFFEREXTPROC, glBindFramebufferEXT)              \
  X(PFNGLGENRENDERBUFFERSEXTPROC, glGenRenderbuffersEXT)            \
  X(PFNGLBINDRENDERBUFFEREXTPROC, glBindRenderbufferEXT)            \
  X(PFNGLRENDERBUFFERSTORAGEEXTPROC, glRenderbufferStorageEXT)      \
  X(PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC, glFramebufferRenderbufferEXT) \
  X(PFNGLFRAMEBUFFERTEXTURE2DEXTPROC, glFramebufferTexture2DEXT)    \
  X(PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC, glCheckFramebufferStatusEXT) \
  X(PFNGLDELETEFRAMEBUFFERSEXTPROC, glDeleteFramebuffersEXT)        \
  X(PFNGLDELETERENDERBUFFERSEXTPROC, glDeleteRenderbuffersEXT)      \
  X(PFNGLGENERATEMIPMAPEXTPROC, glGenerateMipmapEXT)                \
  X(PFNGLBLENDCOLOREXTPROC, glBlendColorEXT)                        \
  X(PFNGLGENBUFFERSARBPROC, glGenBuffersARB)                        \
  X(PFNGLDELETEBUFFERSARBPROC, glDeleteBuffersARB)                  \
  X(PFNGLBINDBUFFERARBPROC, glBindBufferARB)                        \
  X(PFNGLBUFFERDATAARBPROC, glBufferDataARB)                        \
  X(PFNGLBUFFERSUBDATAARBPROC, glBufferSubDataARB)                  \
  X(PFNGLGETBUFFERPARAMETERIVARBPROC, glGetBufferParameterivARB)    \
  X(PFNGLMAPBUFFERARBPROC, glMapBufferARB)                          \
  X(PFNGLUNMAPBUFFERARBPROC, glUnmapBufferARB)                      \
  X(PFNGLDELETEOBJECTARBPROC, glDeleteObjectARB)                    \
  X(PFNGLGETHANDLEARBPROC, glGetHandleARB)                          \
  X(PFNGLDETACHOBJECTARBPROC, glDetachObjectARB)                    \
  X(PFNGLCREATESHADEROBJECTARBPROC, glCreateShaderObjectARB)        \
  X(PFNGLSHADERSOURCEARBPROC, glShaderSourceARB)                    \
  X(PFNGLCOMPILESHADERARBPROC, glCompileShaderARB)                  \
  X(PFNGLCREATEPROGRAMOBJECTARBPROC, glCreateProgramObjectARB)      \
  X(PFNGLATTACHOBJECTARBPROC, glAttachObjectARB)                    \
  X(PFNGLLINKPROGRAMARBPROC, glLinkProgramARB)                      \
  X(PFNGLUSEPROGRAMOBJECTARBPROC, glUseProgramObjectARB)            \
  X(PFNGLVALIDATEPROGRAMARBPROC, glValidateProgramARB)              \
  X(PFNGLUNIFORM1FARBPROC, glUniform1fARB)                          \
  X(PFNGLUNIFORM2FARBPROC, glUniform2fARB)                          \
  X(PFNGLUNIFORM1IARBPROC, glUniform1iARB)                          \
  X(PFNGLGETOBJECTPARAMETERFVARBPROC, glGetObjectParameterfvARB)    \
  X(PFNGLGETOBJECTPARAMETERIVARBPROC, glGetObjectParameterivARB)    \
  X(PFNGLGETINFOLOGARBPROC, glGetInfoLogARB)                        \
  X(PFNGLGETATTACHEDOBJECTSARBPROC, glGetAttachedObjectsARB)        \
  X(PFNGLGETUNIFORMLOCATIONARBPROC, glGetUniformLocationARB)        \
  X(PFNGLGETACTIVEUNIFORMARBPROC, glGetActiveUniformARB)            \
  X(PFNGLGETUNIFORMFVARBPROC, glGetUniformfvARB)                    \
  X(PFNGLCOLORTABLEEXTPROC, glColorTableEXT)

// Pastes the prefix onto the row's name: the row for glActiveTextureARB declares
// GLEXT_glActiveTextureARB. Extension rows keep the "gl" in their names, unlike core rows, where
// it is added only when the lookup string is made. The prefix also keeps the variable from
// clashing with a prototype of the same GL name in the system headers. The pointer type comes from
// glext.h, so the signature is not repeated here. The declaration is extern because several source
// files include this header, while the single definition of each pointer is expanded in
// gl_api.cpp.
#define GLQ_EXT_GLOBAL(type, name) extern type GLEXT_##name;
// These pointers have no stubs. They are defined without an initialiser, so they start out null,
// and glq_LoadAPI does not touch them; calling one that is unresolved is a call through null. Code
// must first test the pointer or a flag that implies it, as UploadSharedPalette does when it
// returns early without GLEXT_glColorTableEXT. A new row here only declares and defines the
// variable: its address still has to be looked up and stored elsewhere. No semicolon follows the
// list because each expanded row ends with its own.
GLQ_EXT_FUNCTIONS(GLQ_EXT_GLOBAL)
#undef GLQ_EXT_GLOBAL

// The lookup: an entry point's address by its GL name, or null. The engine
// installs the platform's; tests install a fake.
typedef void *(*glq_proc_lookup_f)(const char *name);
// Starts as the platform's I_GL_GetProcAddress. glq_LoadAPI passes full GL names, so the row Begin
// is asked for as "glBegin", and it stops asking at the first null, which makes the name in
// *missing the first absent one in list order. The returned address is cast to the row's pointer
// type with no check possible, so a wrong signature in a row compiles and fails only when called.
// Changing this pointer does not alter entries already resolved: a replacement takes effect at the
// next glq_LoadAPI. The swap below is a separate pointer and has to be replaced as well when no
// real window exists.
extern glq_proc_lookup_f glq_GetProcAddress;
// Presents the back buffer: the platform's swap, or a fake's.
extern void (*glq_SwapWindow)(void);

// Fills the core table through glq_GetProcAddress; false when a core
// function is missing (its name in *missing). The extension globals are
// resolved one row at a time by the extension detection.
bool glq_LoadAPI(const char **missing);
// Whether the core table has been filled (a context existed at some time).
bool glq_APILoaded(void);

#endif
