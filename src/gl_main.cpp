// The OpenGL renderer's start-up and state.
//
// Sections: version and extensions; cached enables; texture parameters;
// texture-environment modes; multisampling; the definitions lumps; start-up;
// the end of a frame.
//
// Every new context (each video-mode change makes one) goes through
// glq_Init, so detection and the caches are rebuilt per context. The caches
// of enables stand for GL's own state: code that switches those states must
// go through them, or the next cached call sends nothing.

#include "gl_main.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "am_map.h"
#include "gl_2d.h"
#include "gl_api.h"
#include "gl_detail.h"
#include "gl_hires.h"
#include "gl_light.h"
#include "gl_map.h"
#include "gl_shadow.h"
#include "gl_sky.h"
#include "gl_progress.h"
#include "gl_shader.h"
#include "gl_texture.h"
#include "gl_wipe.h"
#include "i_gl.h"
#include "i_system.h"
#include "i_video.h"
#include "lprintf.h"
#include "m_config.h"
#include "m_configvars.h"
#include "sc_man.h"
#include "v_video.h"
#include "w_wad.h"

// Brings a new GL context to the state the renderer expects, and keeps cached switches for texture
// units and multisampling. glq_Init loads the GL functions, has glq_InitOpenGL turn the version
// and extension strings into flags, then picks filters and sets the fixed state. Light, fog, sky
// and the definitions lumps are set up after that. The texture-environment functions serve later
// drawing, and glq_Finish ends a frame by swapping through glq_SwapBuffers. The order inside
// glq_Init matters, because a later step can clear a flag that detection has set.
int gl_version = OPENGL_VERSION_1_0;
vboolean gl_compatibility_mode;

// A set flag means that the setting allows the extension, the driver lists it and its listed entry
// points resolved. The version and compatibility steps of glq_InitOpenGL can still clear it, so
// read these after that function has returned.
vboolean gl_ext_texture_filter_anisotropic, gl_arb_texture_non_power_of_two, gl_arb_multitexture,
    gl_arb_texture_compression, gl_arb_framebuffer_object, gl_ext_packed_depth_stencil,
    gl_ext_blend_color, gl_ext_arb_vertex_buffer_object, gl_arb_pixel_buffer_object,
    gl_arb_shader_objects;
vboolean gl_paletted_texture, gl_shared_texture_palette;
vboolean gl_use_stencil;

int GLEXT_CLAMP_TO_EDGE = GL_CLAMP;
int gl_max_texture_size;
glq_pixelformat_t RGBAFormat;

int active_texture_enabled[GLQ_TEXTURE_UNITS];
int clieant_active_texture_enabled[GLQ_TEXTURE_UNITS];

tex_filter_t tex_filter[MIP_COUNT];
int gl_tex_format = GL_RGB5_A1;

unsigned int invul_method;
int gl_finish = 1;

motion_blur_params_t motion_blur;
int show_alive;

//
// Version and extensions
//

// GL's strings, a null (no context, or a broken driver) read as empty.
static const char *GLString(GLenum name)
{
  const GLubyte *s = glapi.GetString(name);
  return s ? (const char *)s : "";
}

void glq_InitOpenGLVersion(void)
{
  int major, minor;
  gl_version = OPENGL_VERSION_1_0;
  // An unreadable string leaves 1.0, which later forces the compatibility path. Text after the
  // second number is ignored.
  if (sscanf(GLString(GL_VERSION), "%d.%d", &major, &minor) != 2)
    return;
  // Newer contexts are folded into 2.0 or 2.1: 4.6 counts as 2.1 and 3.0 as 2.0. For major 1 the
  // constants must be consecutive, as 1.4 is found by adding 4 to OPENGL_VERSION_1_0.
  if (major >= 2)
    gl_version = minor > 0 ? OPENGL_VERSION_2_1 : OPENGL_VERSION_2_0;
  else
    gl_version = std::clamp(OPENGL_VERSION_1_0 + minor, (int)OPENGL_VERSION_1_0, (int)OPENGL_VERSION_1_5);
}

// The next space-separated name of an extension string: its start, its
// length in *len, and *p moved past it; null at the end.
static const char *NextExtension(const char **p, size_t *len)
{
  // Runs of spaces are skipped, so a doubled or trailing space does not yield an empty name. The
  // result points into the caller's string and has no terminator of its own; use it with *len.
  while (**p == ' ')
    (*p)++;
  const char *start = *p;
  while (**p && **p != ' ')
    (*p)++;
  *len = (size_t)(*p - start);
  return *len ? start : NULL;
}

// Whole names only: a substring search would find an extension inside a
// longer one ("..._compression" in "..._compression_bptc").
static bool HasExtension(const char *extensions, const char *name)
{
  const size_t want = strlen(name);
  size_t len;
  for (const char *p = extensions, *e; (e = NextExtension(&p, &len));)
    if (len == want && !strncmp(e, name, len))
      return true;
  return false;
}

// Resolves every named entry point into its global; false when one is missing.
typedef struct {
  const char *name;
  void *slot;  // the address of the GLEXT_ global
} glq_entry_t;

static bool ResolveEntries(const glq_entry_t *entries)
{
  bool all = true;
  // The loop goes on past a missing name, so the remaining slots are refreshed for this context
  // and a missing one becomes null. A null table counts as resolved.
  for (const glq_entry_t *e = entries; e && e->name; e++) {
    void *p = glq_GetProcAddress(e->name);
    memcpy(e->slot, &p, sizeof(p));
    all = all && p;
  }
  return all;
}

// ENTRY(glBlendColorEXT) expands to {"glBlendColorEXT", &GLEXT_glBlendColorEXT}, which ties the
// looked-up name to its global. A null name ends a table.
#define ENTRY(name) {#name, &GLEXT_##name}
static const glq_entry_t multitexture_entries[] = {
  ENTRY(glActiveTextureARB), ENTRY(glClientActiveTextureARB), ENTRY(glMultiTexCoord2fARB),
  ENTRY(glMultiTexCoord2fvARB), {NULL, NULL}};
static const glq_entry_t compression_entries[] = {ENTRY(glCompressedTexImage2DARB), {NULL, NULL}};
// The mipmap builder is looked up as "glGenerateMipmapEXT": a lookup that
// never fails would hand back a do-nothing stub for a misspelt name, and
// mipmapped textures would then sample black.
static const glq_entry_t framebuffer_entries[] = {
  ENTRY(glGenFramebuffersEXT), ENTRY(glBindFramebufferEXT), ENTRY(glGenRenderbuffersEXT),
  ENTRY(glBindRenderbufferEXT), ENTRY(glRenderbufferStorageEXT), ENTRY(glFramebufferRenderbufferEXT),
  ENTRY(glFramebufferTexture2DEXT), ENTRY(glCheckFramebufferStatusEXT), ENTRY(glDeleteFramebuffersEXT),
  ENTRY(glDeleteRenderbuffersEXT), ENTRY(glGenerateMipmapEXT), {NULL, NULL}};
static const glq_entry_t blend_color_entries[] = {ENTRY(glBlendColorEXT), {NULL, NULL}};
static const glq_entry_t vbo_entries[] = {ENTRY(glGenBuffersARB), ENTRY(glDeleteBuffersARB),
                                          ENTRY(glBindBufferARB), ENTRY(glBufferDataARB), {NULL, NULL}};
static const glq_entry_t pbo_entries[] = {
  ENTRY(glGenBuffersARB), ENTRY(glBindBufferARB), ENTRY(glBufferDataARB),
  ENTRY(glBufferSubDataARB), ENTRY(glDeleteBuffersARB), ENTRY(glGetBufferParameterivARB),
  ENTRY(glMapBufferARB), ENTRY(glUnmapBufferARB), {NULL, NULL}};
static const glq_entry_t shader_entries[] = {
  ENTRY(glDeleteObjectARB), ENTRY(glGetHandleARB), ENTRY(glDetachObjectARB),
  ENTRY(glCreateShaderObjectARB), ENTRY(glShaderSourceARB), ENTRY(glCompileShaderARB),
  ENTRY(glCreateProgramObjectARB), ENTRY(glAttachObjectARB), ENTRY(glLinkProgramARB),
  ENTRY(glUseProgramObjectARB), ENTRY(glValidateProgramARB), ENTRY(glUniform1fARB),
  ENTRY(glUniform2fARB), ENTRY(glUniform1iARB), ENTRY(glGetObjectParameterfvARB),
  ENTRY(glGetObjectParameterivARB), ENTRY(glGetInfoLogARB), ENTRY(glGetAttachedObjectsARB),
  ENTRY(glGetUniformLocationARB), ENTRY(glGetActiveUniformARB), ENTRY(glGetUniformfvARB),
  {NULL, NULL}};
static const glq_entry_t colortable_entries[] = {ENTRY(glColorTableEXT), {NULL, NULL}};
#undef ENTRY

// One detection rule. The setting is reached through a pointer so that it is read when the context
// is detected, and names needs a free last place because its loop stops at null.
typedef struct {
  vboolean *flag;
  const int *allowed;         // the setting
  const char *names[5];       // all must be offered; null-terminated
  const glq_entry_t *entries; // all must resolve
} glq_extension_t;

static const glq_extension_t extension_rows_before_palettes[] = {
  {&gl_ext_texture_filter_anisotropic, &gl_ext_texture_filter_anisotropic_default,
   {"GL_EXT_texture_filter_anisotropic"}, NULL},
  {&gl_arb_texture_non_power_of_two, &gl_arb_texture_non_power_of_two_default,
   {"GL_ARB_texture_non_power_of_two"}, NULL},
};

static const glq_extension_t extension_rows_after_palettes[] = {
  {&gl_arb_multitexture, &gl_arb_multitexture_default, {"GL_ARB_multitexture"}, multitexture_entries},
  {&gl_arb_texture_compression, &gl_arb_texture_compression_default, {"GL_ARB_texture_compression"},
   compression_entries},
  {&gl_arb_framebuffer_object, &gl_arb_framebuffer_object_default, {"GL_ARB_framebuffer_object"},
   framebuffer_entries},
  {&gl_ext_packed_depth_stencil, &gl_ext_packed_depth_stencil_default, {"GL_EXT_packed_depth_stencil"},
   NULL},
  {&gl_ext_blend_color, &gl_ext_blend_color_default, {"GL_EXT_blend_color"}, blend_color_entries},
  {&gl_ext_arb_vertex_buffer_object, &gl_ext_arb_vertex_buffer_object_default,
   {"GL_ARB_vertex_buffer_object"}, vbo_entries},
  {&gl_arb_pixel_buffer_object, &gl_arb_pixel_buffer_object_default, {"GL_ARB_pixel_buffer_object"},
   pbo_entries},
};

static const glq_extension_t shader_row = {
  &gl_arb_shader_objects,
  &gl_arb_shader_objects_default,
  {"GL_ARB_shader_objects", "GL_ARB_vertex_shader", "GL_ARB_fragment_shader",
   "GL_ARB_shading_language_100"},
  shader_entries,
};

static void DetectExtension(const glq_extension_t *row, const char *extensions, bool extra_condition)
{
  // A setting of 0 or a false condition ends the test before the string is searched, and the first
  // absent name stops the loop. Entry points are looked up after the names have passed, because a
  // lookup can return a pointer for a function the context does not support.
  bool offered = *row->allowed && extra_condition;
  for (int i = 0; offered && row->names[i]; i++)
    offered = HasExtension(extensions, row->names[i]);
  *row->flag = offered;
  if (*row->flag && row->entries && !ResolveEntries(row->entries))
    *row->flag = vfalse;
  if (*row->flag)
    for (int i = 0; row->names[i]; i++)
      lprintf(LO_INFO, "using %s\n", row->names[i]);
}

static void DetectPalettes(const char *extensions)
{
  gl_paletted_texture = gl_shared_texture_palette = vfalse;
  // The shared palette is tried when the driver does not list the paletted extension at all. If
  // that one is listed but switched off or unresolved, both flags stay false. Thus at most one of
  // the two is set.
  if (HasExtension(extensions, "GL_EXT_paletted_texture")) {
    if (gl_use_paletted_texture && ResolveEntries(colortable_entries)) {
      gl_paletted_texture = vtrue;
      lprintf(LO_INFO, "using GL_EXT_paletted_texture\n");
    }
  } else if (HasExtension(extensions, "GL_EXT_shared_texture_palette")) {
    if (gl_use_shared_texture_palette && ResolveEntries(colortable_entries)) {
      gl_shared_texture_palette = vtrue;
      lprintf(LO_INFO, "using GL_EXT_shared_texture_palette\n");
    }
  }
}

void glq_InitOpenGL(int compatibility_mode)
{
  const char *missing = "";
  if (!glq_LoadAPI(&missing))
    I_Error("glq_InitOpenGL: the OpenGL library has no %s", missing);

  gl_compatibility_mode = compatibility_mode != 0;
  glq_InitOpenGLVersion();

  const std::string extensions = GLString(GL_EXTENSIONS);
  const char *ext = extensions.c_str();
  for (const glq_extension_t &row : extension_rows_before_palettes)
    DetectExtension(&row, ext, true);
  DetectPalettes(ext);
  for (const glq_extension_t &row : extension_rows_after_palettes)
    DetectExtension(&row, ext, true);
  gl_use_stencil = gl_use_stencil_default != 0;
  // Needs gl_version from glq_InitOpenGLVersion above: a 1.5 context gets no shaders even when it
  // lists the four extensions.
  DetectExtension(&shader_row, ext, gl_version > OPENGL_VERSION_1_5);

  GLEXT_CLAMP_TO_EDGE = gl_version >= OPENGL_VERSION_1_2 ? GL_CLAMP_TO_EDGE : GL_CLAMP;
  // Cleared first because a failing query leaves the variable alone, and the size of the previous
  // context would then pass for this one's.
  gl_max_texture_size = 0;
  glapi.GetIntegerv(GL_MAX_TEXTURE_SIZE, &gl_max_texture_size);
  lprintf(LO_INFO, "GL_MAX_TEXTURE_SIZE=%i\n", gl_max_texture_size);
  // A driver answering nothing still gets pictures of the classic sizes.
  if (gl_max_texture_size <= 0)
    gl_max_texture_size = 256;

  if (gl_version <= OPENGL_VERSION_1_2) {
    gl_arb_framebuffer_object = vfalse;
    gl_ext_blend_color = vfalse;
  }

  // Runs after detection so that it overrides what the rows found. The version is lowered too, so
  // a 2.1 driver in compatibility mode is treated as 1.1 by later version tests; the palette flags
  // are kept.
  if (gl_compatibility_mode || gl_version <= OPENGL_VERSION_1_1) {
    lprintf(LO_INFO, "glq_InitOpenGL: Compatibility mode is used.\n");
    gl_arb_texture_non_power_of_two = vfalse;
    gl_arb_multitexture = vfalse;
    gl_arb_texture_compression = vfalse;
    gl_arb_framebuffer_object = vfalse;
    gl_ext_packed_depth_stencil = vfalse;
    gl_ext_blend_color = vfalse;
    gl_use_stencil = vfalse;
    gl_ext_arb_vertex_buffer_object = vfalse;
    gl_arb_pixel_buffer_object = vfalse;
    gl_arb_shader_objects = vfalse;
    GLEXT_CLAMP_TO_EDGE = GL_CLAMP;
    gl_version = OPENGL_VERSION_1_1;
  }

  // A new context starts with everything off; on and then off makes the
  // caches agree with it whatever they held for the previous one. Units the
  // context does not have are left out (GL would only report errors).
  glq_EnableMultisample(1);
  glq_EnableMultisample(0);
  int units = 1;
  // Without multitexture the count stays 1 and the limit is not queried. The clamp keeps the loop
  // inside the cache arrays, which have GLQ_TEXTURE_UNITS places.
  if (gl_arb_multitexture) {
    glapi.GetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    units = std::clamp(units, 1, GLQ_TEXTURE_UNITS);
  }
  for (int i = 0; i < units; i++) {
    glq_EnableTexture2D(GL_TEXTURE0_ARB + i, 1);
    glq_EnableTexture2D(GL_TEXTURE0_ARB + i, 0);
    glq_EnableClientCoordArray(GL_TEXTURE0_ARB + i, 1);
    glq_EnableClientCoordArray(GL_TEXTURE0_ARB + i, 0);
  }

  RGBAFormat = glq_pixelformat_t{};
  RGBAFormat.BitsPerPixel = 32;
  RGBAFormat.BytesPerPixel = 4;
  RGBAFormat.Rmask = 0xFF;
  RGBAFormat.Gmask = 0xFF00;
  RGBAFormat.Bmask = 0xFF0000;
  RGBAFormat.Amask = 0xFF000000;
  RGBAFormat.Rshift = 24;
  RGBAFormat.Gshift = 16;
  RGBAFormat.Bshift = 8;
  RGBAFormat.Ashift = 0;
}

//
// Cached enables
//

static bool UnitIndex(unsigned int unit, int *index)
{
  *index = (int)unit - GL_TEXTURE0_ARB;
  // The range comes first, as the index goes straight into a cache array. Units past the first are
  // refused without multitexture, when the functions that select a unit may be unresolved.
  if (*index < 0 || *index >= GLQ_TEXTURE_UNITS)
    return false;
  return *index == 0 || gl_arb_multitexture;
}

// Switches one unit's state through its cache: the unit is made current
// (by `select`, for units past the first) and made current back.
static void CachedUnitState(int *cache, unsigned int unit, int enable, GLenum state, bool client)
{
  int i;
  enable = enable != 0;
  if (!UnitIndex(unit, &i) || cache[i] == enable)
    return;
  cache[i] = enable;
  PFNGLACTIVETEXTUREARBPROC select = client ? GLEXT_glClientActiveTextureARB : GLEXT_glActiveTextureARB;
  // Unit 0 is switched without a select, which is right as long as it is the current unit on
  // entry. The select back to GL_TEXTURE0_ARB below keeps that true for the next call.
  if (i)
    select(unit);
  if (client)
    (enable ? glapi.EnableClientState : glapi.DisableClientState)(state);
  else
    (enable ? glapi.Enable : glapi.Disable)(state);
  if (i)
    select(GL_TEXTURE0_ARB);
}

void glq_EnableTexture2D(unsigned int unit, int enable)
{
  CachedUnitState(active_texture_enabled, unit, enable, GL_TEXTURE_2D, false);
}

void glq_EnableClientCoordArray(unsigned int unit, int enable)
{
  CachedUnitState(clieant_active_texture_enabled, unit, enable, GL_TEXTURE_COORD_ARRAY, true);
}

static int multisample_enabled;

void glq_EnableMultisample(int enable)
{
  enable = enable != 0;
  if (multisample_enabled == enable)
    return;
  multisample_enabled = enable;
  if (enable)
    glapi.Enable(GL_MULTISAMPLE_ARB);
  else
    glapi.Disable(GL_MULTISAMPLE_ARB);
}

//
// Texture parameters
//

typedef struct {
  int mipmap;
  int tex_filter, mipmap_filter;
  const char *tex_filter_name, *mipmap_filter_name;
} filter_row_t;

// A row's position is the value of the filter settings, so reordering rows changes what a saved
// setting means. Setting 3 magnifies with GL_NEAREST and minifies with GL_NEAREST_MIPMAP_LINEAR.
static const filter_row_t filter_rows[] = {
  {0, GL_NEAREST, GL_NEAREST, "GL_NEAREST", "GL_NEAREST"},
  {0, GL_LINEAR, GL_LINEAR, "GL_LINEAR", "GL_LINEAR"},
  {1, GL_NEAREST, GL_NEAREST_MIPMAP_NEAREST, "GL_NEAREST", "GL_NEAREST_MIPMAP_NEAREST"},
  {1, GL_NEAREST, GL_NEAREST_MIPMAP_LINEAR, "GL_NEAREST", "GL_NEAREST_MIPMAP_LINEAR"},
  {1, GL_LINEAR, GL_LINEAR_MIPMAP_NEAREST, "GL_LINEAR", "GL_LINEAR_MIPMAP_NEAREST"},
  {1, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, "GL_LINEAR", "GL_LINEAR_MIPMAP_LINEAR"},
};

static void SetFilter(int kind, int row)
{
  const filter_row_t &f = filter_rows[std::clamp(row, 0, (int)(sizeof(filter_rows) / sizeof(*filter_rows)) - 1)];
  tex_filter[kind].mipmap = f.mipmap;
  tex_filter[kind].mag_filter = f.tex_filter;
  tex_filter[kind].min_filter = f.mipmap_filter;
}

static const struct {
  const char *name;
  int format;
} tex_formats[] = {
  {"GL_RGBA2", GL_RGBA2}, {"GL_RGBA4", GL_RGBA4}, {"GL_RGB5_A1", GL_RGB5_A1},
  {"GL_RGBA8", GL_RGBA8}, {"GL_RGBA", GL_RGBA},
};

void glq_InitTextureParams(void)
{
  SetFilter(MIP_TEXTURE, gl_texture_filter);
  SetFilter(MIP_SPRITE, gl_sprite_filter);
  SetFilter(MIP_PATCH, gl_patch_filter);

  // Must come after glq_InitOpenGL, whose palette detection sets the flag anew; with mipmapped
  // textures the shared palette is given up.
  if (tex_filter[MIP_TEXTURE].mipmap)
    gl_shared_texture_palette = vfalse;

  for (const auto &f : tex_formats) {
    // Case is ignored. A null or unknown name matches nothing and leaves gl_tex_format as it was,
    // GL_RGB5_A1 at the start.
    if (gl_tex_format_string && !strcasecmp(gl_tex_format_string, f.name)) {
      gl_tex_format = f.format;
      lprintf(LO_INFO, "Using texture format %s.\n", f.name);
      break;
    }
  }
}

//
// Texture-environment modes
//

static void TexEnv(GLenum pname, GLint param)
{
  glapi.TexEnvi(GL_TEXTURE_ENV, pname, param);
}

// Alpha: the primary colour's times texture unit 0's.
static void ModulateAlphaByTexture(void)
{
  // These settings act while the environment mode is GL_COMBINE_ARB, which SetTextureMode selects
  // before calling here. A primary alpha of 0.5 over a texel alpha of 0.5 gives 0.25.
  TexEnv(GL_COMBINE_ALPHA_ARB, GL_MODULATE);
  TexEnv(GL_SOURCE0_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
  TexEnv(GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
  TexEnv(GL_SOURCE1_ALPHA_ARB, GL_TEXTURE0_ARB);
  TexEnv(GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);
}

void SetTextureMode(int mode)
{
  // The combiner modes below are skipped in compatibility mode, so masks and inverted pictures
  // come out as plainly modulated ones.
  if (gl_compatibility_mode)
    mode = TM_MODULATE;

  switch (mode) {
  case TM_MASK:
    TexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    // The colour comes from the primary colour alone and the texture supplies just its alpha,
    // which gives a silhouette of the picture.
    TexEnv(GL_COMBINE_RGB_ARB, GL_REPLACE);
    TexEnv(GL_SOURCE0_RGB_ARB, GL_PRIMARY_COLOR_ARB);
    TexEnv(GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    ModulateAlphaByTexture();
    break;
  case TM_OPAQUE:
  case TM_INVERTOPAQUE:
  case TM_INVERT:
    // The texture's colour (or its inverse) times the primary colour.
    TexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    TexEnv(GL_COMBINE_RGB_ARB, GL_MODULATE);
    TexEnv(GL_SOURCE0_RGB_ARB, GL_TEXTURE0_ARB);
    TexEnv(GL_OPERAND0_RGB_ARB, (mode & TMF_INVERTBIT) ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR);
    TexEnv(GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB);
    TexEnv(GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
    // Opaque modes ignore the texture's alpha, so its holes are drawn as well; a primary alpha of
    // 1.0 then passes the alpha test everywhere.
    if (mode & TMF_OPAQUEBIT) {
      TexEnv(GL_COMBINE_ALPHA_ARB, GL_REPLACE);
      TexEnv(GL_SOURCE0_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
      TexEnv(GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
    } else {
      ModulateAlphaByTexture();
    }
    break;
  default:
    TexEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE);
    break;
  }
}

void SetFrameTextureMode(void)
{
  // The dot product writes one value to red, green and blue, which makes the grey; its weights are
  // the primary colour that glq_StaticLightAlpha sets. A SetTextureMode call after this replaces
  // the combination.
  if (invul_method & INVUL_GREY) {
    TexEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    TexEnv(GL_COMBINE_RGB_ARB, GL_DOT3_RGB_ARB);
    TexEnv(GL_SOURCE0_RGB_ARB, GL_PRIMARY_COLOR_ARB);
    TexEnv(GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    TexEnv(GL_SOURCE1_RGB_ARB, GL_TEXTURE);
    TexEnv(GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
  }
  TexEnv(GL_COMBINE_ALPHA_ARB, GL_MODULATE);
  TexEnv(GL_SOURCE0_ALPHA_ARB, GL_TEXTURE);
  TexEnv(GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
  TexEnv(GL_SOURCE1_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);
  TexEnv(GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);
}

//
// Multisampling
//

void glq_MultisamplingInit(void)
{
  if (!render_multisampling)
    return;
  gl_colorbuffer_bits = 32;
  I_GL_SetAttribute(I_GL_BUFFER_SIZE, gl_colorbuffer_bits);
  if (gl_depthbuffer_bits != 8 && gl_depthbuffer_bits != 16 && gl_depthbuffer_bits != 24)
    gl_depthbuffer_bits = 16;
  I_GL_SetAttribute(I_GL_DEPTH_SIZE, gl_depthbuffer_bits);
  I_GL_SetAttribute(I_GL_MULTISAMPLEBUFFERS, 1);
  I_GL_SetAttribute(I_GL_MULTISAMPLESAMPLES, render_multisampling);
}

void glq_MultisamplingSet(void)
{
  if (!render_multisampling)
    return;
  // Unless map_use_multisamling is set, multisampling is off for a full-screen automap and on for
  // the 3-D view, including one with the map laid over it.
  if (map_use_multisamling)
    glq_EnableMultisample(1);
  else
    glq_EnableMultisample(!((automapmode & am_active) && !(automapmode & am_overlay)));
}

void glq_MultisamplingCheck(void)
{
  int samples = I_GL_GetAttribute(I_GL_MULTISAMPLESAMPLES);
  if (render_multisampling && samples != render_multisampling) {
    // The old value is kept for the message, then zero is saved before I_Error, so that the next
    // start does not ask for the same unsupported count.
    int asked = render_multisampling;
    render_multisampling = 0;
    M_SaveDefaults();
    I_Error("Couldn't set %dX multisamples for %dx%d video mode", asked, SCREENWIDTH, SCREENHEIGHT);
  }
}

//
// The definitions lumps
//

vboolean glq_LoadGLDefs(const char *lumpname)
{
  int lump = W_CheckNumForName(lumpname, ns_global);
  // An absent lump gives false, as does one with neither keyword, and glq_Init uses that to try
  // its second lump name.
  if (lump < 0)
    return vfalse;

  vboolean found = vfalse;
  SC_OpenLumpByNum(lump);
  // After a keyword the parser reads on from the same script, so the loop resumes wherever it
  // stopped. Other words are passed over.
  while (SC_GetString()) {
    if (SC_Compare("skybox")) {
      found = vtrue;
      glq_ParseSkybox();
    } else if (SC_Compare("detail")) {
      found = vtrue;
      glq_ParseDetail();
    }
  }
  SC_Close();
  return found;
}

void glq_InitCommandLine(void) {}

//
// Start-up
//

static void LogExtensions(void)
{
  lprintf(LO_INFO, "GL_EXTENSIONS:\n");
  size_t len;
  for (const char *p = GLString(GL_EXTENSIONS), *e; (e = NextExtension(&p, &len));)
    lprintf(LO_INFO, "\t%.*s\n", (int)std::min<size_t>(len, 255), e);
}

// A context whose display has gone (or that a signal interrupted) is not
// touched again.
static void glq_CleanMemoryAtExit(void)
{
  if (I_PlatformUsableAtExit())
    glq_CleanMemory();
}

void glq_Init(void)
{
  const char *missing = "";
  if (!glq_LoadAPI(&missing))
    I_Error("glq_Init: the OpenGL library has no %s", missing);
  // What the context before held is gone with it.
  glq_ForgetPresentedFrame();
  glq_wipe_ForgetTextures();
  glq_ProgressForget();
  glsl_Forget();

  lprintf(LO_INFO, "GL_VENDOR: %s\n", GLString(GL_VENDOR));
  lprintf(LO_INFO, "GL_RENDERER: %s\n", GLString(GL_RENDERER));
  lprintf(LO_INFO, "GL_VERSION: %s\n", GLString(GL_VERSION));
  LogExtensions();

  glq_InitOpenGL(gl_compatibility);
  glq_InitPalettedTextures();
  glq_InitTextureParams();

  glapi.Viewport(0, 0, SCREENWIDTH, SCREENHEIGHT);
  glapi.ClearColor(0.0f, 0.5f, 0.5f, 1.0f);
  glapi.ClearDepth(1.0);
  glapi.Enable(GL_BLEND);
  glapi.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glapi.Enable(GL_DEPTH_CLAMP);
  // Rows of pixels are read as tightly packed; the GL default of 4 would skew a picture whose row
  // length in bytes is not a multiple of four.
  glapi.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glapi.Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  glapi.ShadeModel(GL_FLAT);
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 1);
  glapi.DepthFunc(GL_LEQUAL);
  glapi.Enable(GL_ALPHA_TEST);
  // Fragments with alpha below 0.5 are dropped before they reach colour or depth.
  glapi.AlphaFunc(GL_GEQUAL, 0.5f);
  glapi.Disable(GL_CULL_FACE);
  glapi.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  // Eye-linear generation with q the eye-space depth, for the standard sky,
  // which alone switches it on.
  static const GLfloat qplane[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  glapi.TexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
  glapi.TexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
  glapi.TexGeni(GL_Q, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
  glapi.TexGenfv(GL_Q, GL_EYE_PLANE, qplane);

  // Black is cleared on both sides of a swap so that neither of two buffers shows old contents,
  // then the usual clear colour returns.
  glapi.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glapi.Clear(GL_COLOR_BUFFER_BIT);
  glq_Finish();
  glapi.Clear(GL_COLOR_BUFFER_BIT);
  glapi.ClearColor(0.0f, 0.5f, 0.5f, 1.0f);

  glq_ResetGammaRamp();
  // The tables must be there before the first light lookup. M_ChangeLightMode may start the
  // shaders, so it needs the extension flags, and M_ChangeAllowFog resends the fog state that a
  // new context does not have.
  glq_InitLightTable();
  glq_InitSky();
  M_ChangeLightMode();
  M_ChangeAllowFog();
  glq_InitDetail();
  glq_InitShadows();
  glq_InitMapPics();
  glq_InitHiRes();

  // GLDEFS is a fallback, read when GLKDEFS is absent or defines neither a skybox nor a detail.
  if (!glq_LoadGLDefs("GLKDEFS"))
    glq_LoadGLDefs("GLDEFS");

  glq_ResetLastTexture();
  // The handler cleans whatever context exists at exit; once is enough.
  static bool registered;
  if (!registered) {
    registered = true;
    atexit(glq_CleanMemoryAtExit);
  }
}

//
// The end of a frame
//

void glq_SwapBuffers(void)
{
  // Called before the swap, because the back buffer's contents are undefined after it.
  glq_KeepPresentedFrame();
  glq_SwapWindow();
}

void glq_Finish(void)
{
  glq_Set2DMode();
  // With gl_finish set, the CPU waits until GL has carried out the frame's commands before
  // swapping; zero skips the wait.
  if (gl_finish)
    glapi.Finish();
  glq_SwapBuffers();
}
