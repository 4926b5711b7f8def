// The neighbours that the video layer and the platform layer call but that are
// not built yet: the melt wipe's buffers, the automap and the OpenGL
// renderer. Each declaration moves to its own module's header, and its
// stand-in body out of v_standin.cpp, when that module is built.
#ifndef V_STANDIN_H
#define V_STANDIN_H

#include <cstdint>

#include "am_map.h"
#include "d_deh.h"
#include "g_state.h"
#include "gl_main.h"
#include "i_capture.h"
#include "m_menu.h"
#include "m_settings.h"
#include "m_settings.h"
#include "p_walkcam.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_data.h"
#include "r_main.h"
#include "r_patch.h"
#include "r_plane.h"
#include "r_things.h"
#include "s_sound.h"
#include "sounds.h"
#include "tables.h"
#include "v_patch.h"
#include "v_video.h"
#include "w_wad.h"
#include "vtypes.h"

// The melt wipe's per-resolution buffers.
void R_InitMeltRes(void);

// Screen multiply; while interlaced_scanning_requires_clearing is non-zero it
// clears the frame first.
extern int render_screen_multiply;
extern int screen_multiply;
extern int interlaced_scanning_requires_clearing;
void R_ProcessScreenMultiply(byte *src, byte *dest, int depth, int pitch_src, int pitch_dest);

// The automap.
void AM_SetResolution(void);

// The OpenGL renderer.
extern int gl_vsync;
void glq_CleanMemory(void);
void glq_CleanStaticMemory(void);
void glq_MultisamplingInit(void);
void glq_CheckHardwareGamma(void);
void glq_Init(void);
void glq_Init8InGLMode(void);
void glq_Finish(void);
void glq_Draw8InGL(void);
void glq_SetPalette(int palette);
void glq_FillBlock(int x, int y, int width, int height, int col);
void glq_FillFlat(int lump, int x, int y, int width, int height, patch_translation_e flags);
void glq_FillPatch(int lump, int x, int y, int width, int height, patch_translation_e flags);
void glq_DrawNumPatch(int x, int y, int lump, int cm, patch_translation_e flags);
void glq_DrawNumPatch_f(float x, float y, int lump, int cm, patch_translation_e flags);
void glq_DrawLine(int x0, int y0, int x1, int y1, int colour);
void glq_DrawLine_f(float x0, float y0, float x1, float y1, int colour);
// The OpenGL frame read back as packed RGB rows of the window, top first;
// null until the renderer exists.
const byte *glq_ReadScreen(void);

#endif
