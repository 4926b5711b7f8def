// The software renderer's frames shown through OpenGL.

#include "gl_surface.h"

#include <cstring>

#include "gl_2d.h"
#include "gl_api.h"
#include "gl_main.h"
#include "gl_texture.h"
#include "i_gl.h"
#include "i_video.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "v_video.h"
#include "z_zone.h"

// The buffer object uploaded from in the current frame.
static int pbo_index;

static int SurfaceTextureSize(int size)
{
  return gl_arb_texture_non_power_of_two ? size : glq_NextPowerOfTwo(size);
}

void glq_Init8InGLMode(void)
{
  // Names of the context before: deleting them here touches nothing of this
  // one, which has made no object yet.
  if (vid_8ingl.texid && glq_APILoaded())
    glapi.DeleteTextures(1, &vid_8ingl.texid);
  vid_8ingl.texid = 0;
  if (vid_8ingl.pboids[0] && GLEXT_glDeleteBuffersARB)
    GLEXT_glDeleteBuffersARB(2, vid_8ingl.pboids);
  vid_8ingl.pboids[0] = vid_8ingl.pboids[1] = 0;
  Z_Free(vid_8ingl.buf);
  vid_8ingl.buf = NULL;

  glq_InitOpenGL(gl_compatibility);
  glq_InitTextureParams();
  glq_ForgetPresentedFrame();
  glq_ResetLastTexture();
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 1);
  // The platform may keep the context of an OpenGL mode before: the state
  // this drawing relies on is set, not assumed. The surface's fourth byte is
  // 0, so neither alpha test nor blending may see it.
  glapi.Disable(GL_ALPHA_TEST);
  glapi.Disable(GL_BLEND);
  glapi.Disable(GL_SCISSOR_TEST);
  glapi.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glapi.Color4f(1.0f, 1.0f, 1.0f, 1.0f);
  glapi.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glapi.Viewport(0, 0, REAL_SCREENWIDTH, REAL_SCREENHEIGHT);
  glq_Set2DMode();

  vid_8ingl.width = SurfaceTextureSize(REAL_SCREENWIDTH);
  vid_8ingl.height = SurfaceTextureSize(REAL_SCREENHEIGHT);
  if (vid_8ingl.width > gl_max_texture_size || vid_8ingl.height > gl_max_texture_size)
    I_Error("glq_Init8InGLMode: a %dx%d window needs a %dx%d texture, larger than the driver's %d",
            REAL_SCREENWIDTH, REAL_SCREENHEIGHT, vid_8ingl.width, vid_8ingl.height, gl_max_texture_size);
  vid_8ingl.size = vid_8ingl.width * vid_8ingl.height * 4;
  vid_8ingl.fU1 = 0.0f;
  vid_8ingl.fU2 = (float)REAL_SCREENWIDTH / vid_8ingl.width;
  vid_8ingl.fV1 = 0.0f;
  vid_8ingl.fV2 = (float)REAL_SCREENHEIGHT / vid_8ingl.height;

  glapi.GenTextures(1, &vid_8ingl.texid);
  glapi.BindTexture(GL_TEXTURE_2D, vid_8ingl.texid);
  glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glapi.TexImage2D(GL_TEXTURE_2D, 0, gl_tex_format, vid_8ingl.width, vid_8ingl.height, 0, GL_BGRA,
                   GL_UNSIGNED_BYTE, NULL);

  // Cleared storage: the first frame shown through the buffer objects is
  // the one before any frame was drawn, black rather than whatever the
  // driver's memory held.
  byte *zeros = (byte *)Z_Calloc((size_t)vid_8ingl.size, 1, PU_STATIC, NULL);
  if (gl_arb_pixel_buffer_object) {
    GLEXT_glGenBuffersARB(2, vid_8ingl.pboids);
    for (int i = 0; i < 2; i++) {
      GLEXT_glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, vid_8ingl.pboids[i]);
      GLEXT_glBufferDataARB(GL_PIXEL_UNPACK_BUFFER_ARB, vid_8ingl.size, zeros, GL_STREAM_DRAW_ARB);
    }
    GLEXT_glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
    Z_Free(zeros);
  } else {
    vid_8ingl.buf = zeros;
  }
  pbo_index = 0;
}

void UpdatePixels(uint32_t *dst)
{
  if (V_GetMode() != VID_MODE32)
    return;
  int pitch = 0;
  const byte *src = I_GetSoftwareSurface(&pitch);
  if (!src)
    return;
  const size_t row = (size_t)REAL_SCREENWIDTH * 4;
  for (int y = 0; y < REAL_SCREENHEIGHT; y++)
    memcpy((byte *)dst + (size_t)y * vid_8ingl.width * 4, src + (size_t)y * pitch, row);
}

void glq_Draw8InGL(void)
{
  glapi.BindTexture(GL_TEXTURE_2D, vid_8ingl.texid);
  if (vid_8ingl.pboids[0]) {
    // The texture takes the previous frame from one buffer while the current
    // frame is written into the other.
    pbo_index = (pbo_index + 1) % 2;
    int next = (pbo_index + 1) % 2;
    GLEXT_glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, vid_8ingl.pboids[pbo_index]);
    glapi.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, vid_8ingl.width, vid_8ingl.height, GL_BGRA,
                        GL_UNSIGNED_BYTE, 0);
    GLEXT_glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, vid_8ingl.pboids[next]);
    // New storage first, so the map does not wait for the transfer.
    GLEXT_glBufferDataARB(GL_PIXEL_UNPACK_BUFFER_ARB, vid_8ingl.size, NULL, GL_STREAM_DRAW_ARB);
    void *p = GLEXT_glMapBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, GL_WRITE_ONLY_ARB);
    if (p) {
      UpdatePixels((uint32_t *)p);
      GLEXT_glUnmapBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB);
    }
    GLEXT_glBindBufferARB(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
  } else if (vid_8ingl.buf) {
    UpdatePixels((uint32_t *)vid_8ingl.buf);
    glapi.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, vid_8ingl.width, vid_8ingl.height, GL_BGRA,
                        GL_UNSIGNED_BYTE, vid_8ingl.buf);
  }

  glapi.Begin(GL_TRIANGLE_STRIP);
  glapi.TexCoord2f(vid_8ingl.fU1, vid_8ingl.fV1);
  glapi.Vertex2f(0.0f, 0.0f);
  glapi.TexCoord2f(vid_8ingl.fU1, vid_8ingl.fV2);
  glapi.Vertex2f(0.0f, (float)REAL_SCREENHEIGHT);
  glapi.TexCoord2f(vid_8ingl.fU2, vid_8ingl.fV1);
  glapi.Vertex2f((float)REAL_SCREENWIDTH, 0.0f);
  glapi.TexCoord2f(vid_8ingl.fU2, vid_8ingl.fV2);
  glapi.Vertex2f((float)REAL_SCREENWIDTH, (float)REAL_SCREENHEIGHT);
  glapi.End();
  glapi.BindTexture(GL_TEXTURE_2D, 0);

  if (gl_finish)
    glapi.Finish();
  glq_SwapBuffers();
}
