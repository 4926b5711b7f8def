// The OpenGL renderer's start-up and state: what the driver offers, the
// extensions in use, the fixed GL state every drawing assumes, the cached
// enables of texture units and multisampling, the texture filters and
// format, the texture-environment modes, the definitions lumps, and the end
// of a frame.
#ifndef GL_MAIN_H
#define GL_MAIN_H

#include "gl_gamma.h"
#include "vtypes.h"

// --- Version and extensions

enum {
  OPENGL_VERSION_1_0,
  OPENGL_VERSION_1_1,
  OPENGL_VERSION_1_2,
  OPENGL_VERSION_1_3,
  OPENGL_VERSION_1_4,
  OPENGL_VERSION_1_5,
  OPENGL_VERSION_2_0,
  OPENGL_VERSION_2_1,
};
extern int gl_version;
extern vboolean gl_compatibility_mode;  // in effect for this context

// Availability of each extension for this context; the settings that may
// forbid them are the *_default variables of the configuration table.
extern vboolean gl_ext_texture_filter_anisotropic, gl_arb_texture_non_power_of_two,
    gl_arb_multitexture, gl_arb_texture_compression, gl_arb_framebuffer_object,
    gl_ext_packed_depth_stencil, gl_ext_blend_color, gl_ext_arb_vertex_buffer_object,
    gl_arb_pixel_buffer_object, gl_arb_shader_objects;
extern vboolean gl_paletted_texture, gl_shared_texture_palette;
extern vboolean gl_use_stencil;

extern int GLEXT_CLAMP_TO_EDGE;  // GL_CLAMP_TO_EDGE from OpenGL 1.2 on, else GL_CLAMP
extern int gl_max_texture_size;

// The 32-bit RGBA layout into which loaded images are converted: bytes R, G,
// B, A in memory.
typedef struct {
  void *palette;
  byte BitsPerPixel, BytesPerPixel;
  byte Rloss, Gloss, Bloss, Aloss;
  byte Rshift, Gshift, Bshift, Ashift;
  uint32_t Rmask, Gmask, Bmask, Amask;
  uint32_t colorkey;
  byte alpha;
} glq_pixelformat_t;
extern glq_pixelformat_t RGBAFormat;

// --- Cached enables, by texture unit minus GL_TEXTURE0

#define GLQ_TEXTURE_UNITS 32
extern int active_texture_enabled[GLQ_TEXTURE_UNITS];
extern int clieant_active_texture_enabled[GLQ_TEXTURE_UNITS];
void glq_EnableTexture2D(unsigned int unit, int enable);
void glq_EnableClientCoordArray(unsigned int unit, int enable);
void glq_EnableMultisample(int enable);

// --- Texture filters and format

enum { MIP_TEXTURE, MIP_SPRITE, MIP_PATCH, MIP_COUNT };
typedef struct {
  int mipmap;
  int mag_filter;
  int min_filter;
} tex_filter_t;
extern tex_filter_t tex_filter[MIP_COUNT];

enum {
  gl_anisotropic_off,
  gl_anisotropic_2x,
  gl_anisotropic_4x,
  gl_anisotropic_8x,
  gl_anisotropic_16x,
};

extern int gl_tex_format;  // internal format of every RGBA upload

// --- Texture-environment modes

enum { TMF_MASKBIT = 1, TMF_OPAQUEBIT = 2, TMF_INVERTBIT = 4 };
enum {
  TM_MODULATE = 0,
  TM_MASK = TMF_MASKBIT,
  TM_OPAQUE = TMF_OPAQUEBIT,
  TM_INVERT = TMF_INVERTBIT,
  TM_INVERTOPAQUE = TMF_INVERTBIT | TMF_OPAQUEBIT,
};
void SetTextureMode(int mode);
// The environment for the frame's invulnerability effect.
void SetFrameTextureMode(void);

// The 3-D frame's invulnerability method: a set of these bits.
enum { INVUL_COLORMAP = 1, INVUL_INVERT = 2, INVUL_GREY = 4 };
extern unsigned int invul_method;

// glFinish before each swap; always 1.
extern int gl_finish;

// --- Start-up

// After an OpenGL video mode has been set: logs the driver, detects the
// extensions, sets the fixed state and starts the renderer's other modules.
void glq_Init(void);
void glq_InitOpenGL(int compatibility_mode);
void glq_InitOpenGLVersion(void);
void glq_InitTextureParams(void);
void glq_InitCommandLine(void);

// Multisampling: asked for before the mode is set, switched per frame, and
// checked on request (a mismatch is fatal, after saving the configuration).
void glq_MultisamplingInit(void);
void glq_MultisamplingSet(void);
void glq_MultisamplingCheck(void);

// Reads "skybox" and "detail" definitions from a lump of the global
// namespace; false when no lump has the name. True when a keyword was met.
vboolean glq_LoadGLDefs(const char *lumpname);

// --- The end of a frame

// 2-D mode, glFinish and the swap. The frame being presented is kept for
// the read-back, since GL leaves the back buffer undefined after a swap.
void glq_Finish(void);
// The keeping and the swap alone, for presentations that draw their own frame.
void glq_SwapBuffers(void);

// --- Leftovers of the renderer that live here until their modules exist

typedef struct motion_blur_params_s {
  float curr_speed_pow2;
} motion_blur_params_t;

extern motion_blur_params_t motion_blur;
extern int show_alive;  // 0 off, 1 and 2 the two marking modes

#endif
