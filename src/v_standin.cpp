// Stand-ins for the neighbours of the video and platform layers that are not
// built yet. They keep the call order of the real modules and draw, size or
// play nothing; each goes when its module is built.

#include "v_standin.h"

#include <cmath>
#include <cstring>

#include "lprintf.h"

void R_InitMeltRes(void) {}

int render_screen_multiply = 1;
int screen_multiply = 1;
int interlaced_scanning_requires_clearing;
// Plain pixel repetition, enough to fill a window made larger by the factor.
void R_ProcessScreenMultiply(byte *src, byte *dest, int depth, int pitch_src, int pitch_dest)
{
  int f = screen_multiply;
  for (int y = SCREENHEIGHT * f - 1; y >= 0; y--) {
    const byte *s = src + (size_t)(y / f) * (size_t)pitch_src;
    byte *d = dest + (size_t)y * (size_t)pitch_dest;
    for (int x = SCREENWIDTH * f - 1; x >= 0; x--)
      memmove(d + (size_t)x * (size_t)depth, s + (size_t)(x / f) * (size_t)depth, (size_t)depth);
  }
}

void AM_SetResolution(void) {}



int gl_vsync = 1;
void glq_CleanMemory(void) {}
void glq_CleanStaticMemory(void) {}
void glq_MultisamplingInit(void) {}
void glq_CheckHardwareGamma(void) {}
void glq_Init(void) {}
void glq_Init8InGLMode(void) {}
void glq_Finish(void) {}
void glq_Draw8InGL(void) {}
void glq_SetPalette(int palette)
{
  (void)palette;
}
void glq_FillBlock(int x, int y, int width, int height, int col)
{
  (void)x, (void)y, (void)width, (void)height, (void)col;
}
void glq_FillFlat(int lump, int x, int y, int width, int height, patch_translation_e flags)
{
  (void)lump, (void)x, (void)y, (void)width, (void)height, (void)flags;
}
void glq_FillPatch(int lump, int x, int y, int width, int height, patch_translation_e flags)
{
  (void)lump, (void)x, (void)y, (void)width, (void)height, (void)flags;
}
void glq_DrawNumPatch(int x, int y, int lump, int cm, patch_translation_e flags)
{
  (void)x, (void)y, (void)lump, (void)cm, (void)flags;
}
void glq_DrawNumPatch_f(float x, float y, int lump, int cm, patch_translation_e flags)
{
  (void)x, (void)y, (void)lump, (void)cm, (void)flags;
}
void glq_DrawLine(int x0, int y0, int x1, int y1, int colour)
{
  (void)x0, (void)y0, (void)x1, (void)y1, (void)colour;
}
void glq_DrawLine_f(float x0, float y0, float x1, float y1, int colour)
{
  (void)x0, (void)y0, (void)x1, (void)y1, (void)colour;
}
const byte *glq_ReadScreen(void)
{
  return NULL;
}
