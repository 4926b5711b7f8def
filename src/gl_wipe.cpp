// The melt wipe and screen capture in the OpenGL mode.
//
// A capture copies the frame buffer into a texture of the screen's GL
// sizes; the copy is bottom-up, so a captured frame is drawn with the
// texture's row SCREENHEIGHT at the top of the screen and row 0 at the
// bottom. Each old column is drawn as a quad of its own, one pixel wide and
// lowered by its offset: the melt then shows exactly what the software melt
// shows, and the last column moves like the others.

#include "gl_wipe.h"

#include <algorithm>

#include "gl_2d.h"
#include "gl_api.h"
#include "gl_main.h"
#include "gl_texture.h"
#include "v_video.h"

unsigned int wipe_scr_start_tex, wipe_scr_end_tex;

unsigned int CaptureScreenAsTexID(void)
{
  GLuint id = 0;
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 1);
  glapi.GenTextures(1, &id);
  glapi.BindTexture(GL_TEXTURE_2D, id);
  glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glapi.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glapi.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, glq_GetTexDimension(SCREENWIDTH), glq_GetTexDimension(SCREENHEIGHT), 0,
                   GL_RGB, GL_UNSIGNED_BYTE, NULL);
  glapi.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, SCREENWIDTH, SCREENHEIGHT);
  // The cache's idea of the bound texture is no longer true.
  glq_ResetLastTexture();
  return id;
}

unsigned int glq_CaptureLastFrame(void)
{
  if (!glq_DrawPresentedFrame()) {
    glapi.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glapi.Clear(GL_COLOR_BUFFER_BIT);
    glapi.ClearColor(0.0f, 0.5f, 0.5f, 1.0f);
  }
  return CaptureScreenAsTexID();
}

// The texture coordinates of the screen's right and top edges.
static float TexRight(void)
{
  return (float)SCREENWIDTH / (float)std::max(glq_GetTexDimension(SCREENWIDTH), 1);
}

static float TexTop(void)
{
  return (float)SCREENHEIGHT / (float)std::max(glq_GetTexDimension(SCREENHEIGHT), 1);
}

void glq_DrawCapturedFrame(unsigned int tex)
{
  const float fU2 = TexRight(), fV1 = TexTop();
  glq_Set2DMode();
  glq_EnableTexture2D(GL_TEXTURE0_ARB, 1);
  glapi.BindTexture(GL_TEXTURE_2D, tex);
  glapi.Color3f(1.0f, 1.0f, 1.0f);
  glapi.Begin(GL_TRIANGLE_STRIP);
  glapi.TexCoord2f(0.0f, fV1);
  glapi.Vertex2f(0.0f, 0.0f);
  glapi.TexCoord2f(0.0f, 0.0f);
  glapi.Vertex2f(0.0f, (float)SCREENHEIGHT);
  glapi.TexCoord2f(fU2, fV1);
  glapi.Vertex2f((float)SCREENWIDTH, 0.0f);
  glapi.TexCoord2f(fU2, 0.0f);
  glapi.Vertex2f((float)SCREENWIDTH, (float)SCREENHEIGHT);
  glapi.End();
  glq_ResetLastTexture();
}

void glq_wipe_StartScreen(void)
{
  if (wipe_scr_start_tex)
    glapi.DeleteTextures(1, &wipe_scr_start_tex);
  wipe_scr_start_tex = glq_CaptureLastFrame();
}

void glq_wipe_EndScreen(void)
{
  glapi.Flush();
  if (wipe_scr_end_tex)
    glapi.DeleteTextures(1, &wipe_scr_end_tex);
  wipe_scr_end_tex = CaptureScreenAsTexID();
}

void glq_wipe_doMelt(int, int *y_lookup)
{
  // A melt whose frames went with a context draws nothing.
  if (!wipe_scr_start_tex || !wipe_scr_end_tex || !y_lookup)
    return;
  glq_DrawCapturedFrame(wipe_scr_end_tex);

  const float tw = (float)std::max(glq_GetTexDimension(SCREENWIDTH), 1);
  const float fV1 = TexTop(), h = (float)SCREENHEIGHT;
  glapi.BindTexture(GL_TEXTURE_2D, wipe_scr_start_tex);
  glapi.Begin(GL_QUADS);
  for (int i = 0; i < SCREENWIDTH; i++) {
    const float y = (float)std::max(0, y_lookup[i]);
    const float u1 = (float)i / tw, u2 = (float)(i + 1) / tw;
    glapi.TexCoord2f(u1, fV1);
    glapi.Vertex2f((float)i, y);
    glapi.TexCoord2f(u2, fV1);
    glapi.Vertex2f((float)(i + 1), y);
    glapi.TexCoord2f(u2, 0.0f);
    glapi.Vertex2f((float)(i + 1), y + h);
    glapi.TexCoord2f(u1, 0.0f);
    glapi.Vertex2f((float)i, y + h);
  }
  glapi.End();
  glq_ResetLastTexture();
}

void glq_wipe_exitMelt(void)
{
  if (wipe_scr_start_tex)
    glapi.DeleteTextures(1, &wipe_scr_start_tex);
  if (wipe_scr_end_tex)
    glapi.DeleteTextures(1, &wipe_scr_end_tex);
  glq_wipe_ForgetTextures();
  glq_ResetLastTexture();
}

void glq_wipe_ForgetTextures(void)
{
  wipe_scr_start_tex = wipe_scr_end_tex = 0;
}
