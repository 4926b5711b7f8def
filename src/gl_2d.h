// The OpenGL side of the video layer's drawing functions: patches as
// textured quads, flats and patches tiled over rectangles, filled
// rectangles, the automap's line queue, the palette flash, the 2-D
// projection, the player's weapon sprite, wall strips, and the read-back of
// the presented frame for screenshots and video capture.
#ifndef GL_2D_H
#define GL_2D_H

#include "m_fixed.h"
#include "m_misc.h"
#include "v_palette.h"
#include "v_video.h"
#include "vtypes.h"

struct vissprite_s;
struct GLWall;

// The colour of each colour range, RGBA: the tint of high-resolution font
// pictures and the colour of health bars.
extern const float cm2RGB[CR_LIMIT + 1][4];

// In screen pixels, or 320x200 virtual coordinates when the flags ask for
// alignment or stretching.
void glq_DrawNumPatch(int x, int y, int lump, int cm, patch_translation_e flags);
void glq_DrawNumPatch_f(float x, float y, int lump, int cm, patch_translation_e flags);
void glq_FillFlat(int flat, int x, int y, int width, int height, patch_translation_e flags);
void glq_FillPatch(int lump, int x, int y, int width, int height, patch_translation_e flags);
void glq_FillBlock(int x, int y, int width, int height, int colour);

// The automap's lines: queued here, drawn by the automap's OpenGL drawing.
typedef struct {
  float x, y;
  byte r, g, b, a;
} map_point_t;
typedef struct {
  map_point_t point[2];
} map_line_t;
extern array_t map_lines;
void glq_DrawLine(int x0, int y0, int x1, int y1, int colour);
void glq_DrawLine_f(float x0, float y0, float x1, float y1, int colour);

// The palette flash the end of a 3-D frame draws.
extern float extra_red, extra_green, extra_blue, extra_alpha;
extern int last_palette;
// A negative palette repeats the last one.
void glq_SetPalette(int palette);

void glq_Set2DMode(void);

// The top-down RGB pixels of the frame presented last, REAL_SCREENWIDTH x
// REAL_SCREENHEIGHT, in a buffer owned here; null without a kept frame.
byte *glq_ReadScreen(void);
// Keeps the frame about to be presented; called before every swap.
void glq_KeepPresentedFrame(void);
// Draws the kept frame over the whole frame buffer, as it was presented;
// false (nothing drawn) without one of the current size.
bool glq_DrawPresentedFrame(void);
// Forgets the kept frame: called for each new context, since its texture
// belonged to the one before.
void glq_ForgetPresentedFrame(void);

void glq_DrawWeapon(int weaponlump, struct vissprite_s *vis, int lightlevel);

typedef struct {
  float v[4][3];
  float t[4][2];
} gl_strip_coords_t;
void glq_DrawTriangleStrip(struct GLWall *wall, gl_strip_coords_t *c);

// The textured automap: the seen subsectors filled with their floors, in
// the automap's frame (position fx, fy, size fw, fh in pixels) from the map
// origin mx, my at `scale` pixels per automap unit (16.16).
struct player_s;
void glq_MapDrawSubsectors(struct player_s *plr, int fx, int fy, fixed_t mx, fixed_t my, int fw, int fh,
                           fixed_t scale);
// The seen list is rebuilt at the next drawing: after a level's
// preprocessing and after a savegame restored the seen marks.
void glq_ResetTexturedAutomap(void);

#endif
