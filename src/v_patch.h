// Screen pictures in 320x200 virtual coordinates: the display's aspect, the
// 4:3 area, integer scale factors and borders, the placement tables for the
// three stretch modes and ten alignments, and the drawing of a converted
// picture through them.
#ifndef V_PATCH_H
#define V_PATCH_H

#include <cstdint>

#include "m_fixed.h"
#include "v_video.h"
#include "vtypes.h"

struct rpatch_s;

// Where the 320x200 screen goes on one pixel area.
typedef struct {
  fixed_t xstep, ystep;        // virtual units per screen pixel
  int width, height;           // the area the virtual screen covers
  // First and last pixel column (row) of each virtual column (row), from the
  // area's edge; entry 320 (200) is the area's width (height).
  int16_t x1lookup[321];
  int16_t y1lookup[201];
  int16_t x2lookup[321];
  int16_t y2lookup[201];
} cb_video_t;

// Where the virtual screen goes for one alignment. Both vertical edges take
// deltay1; deltay2 stays 0.
typedef struct {
  cb_video_t *video;
  int deltax1, deltay1, deltax2, deltay2;
} stretch_param_t;

extern cb_video_t video, video_stretch, video_full;
extern stretch_param_t stretch_params_table[3][VPT_ALIGN_MAX];
extern stretch_param_t *stretch_params;  // the row of the current stretch mode

// Stretch modes: 0 not adjusted (integer scaling, centred), 1 the 4:3 area,
// 2 the whole screen. render_stretch_hud is the working value, forced to 2
// on small screens; render_stretch_hud_default is the setting.
extern int render_stretch_hud, render_stretch_hud_default;
extern const char *render_stretch_list[];
extern int render_patches_scalex, render_patches_scaley;  // limits of the scales, 0 none
extern int render_aspect;                                 // 0 auto, 1 16:9, 2 16:10, 3 4:3, 4 5:4
extern const char *render_aspects_list[];

// Derived by SetRatio.
extern unsigned int ratio_multiplier, ratio_scale;
extern float gl_ratio;
extern vboolean tallscreen;
extern fixed_t psprite_offset;
extern int WIDE_SCREENWIDTH, WIDE_SCREENHEIGHT;
extern int patches_scalex, patches_scaley;
extern int ST_SCALED_WIDTH, ST_SCALED_HEIGHT;
extern int wide_offset2x, wide_offset2y;  // free width and height around the picture area
extern int wide_offsetx, wide_offsety;    // the left and top borders
extern vboolean SCREEN_320x200;

unsigned int gcd(unsigned int a, unsigned int b);
void ReduceFraction(unsigned int *num, unsigned int *den);
void swap(unsigned int *num, unsigned int *den);

// Derives the aspect globals from the rendering resolution, logging each step.
void SetRatio(int width, int height);
// Builds the placement tables for the current SetRatio results.
void R_SetupViewScaling(void);
// A rectangle of the virtual screen in screen pixels, for the alignment of
// the flags; coordinates outside 320x200 are held at its edges.
void V_GetWideRect(int *x, int *y, int *w, int *h, patch_translation_e flags);
// Draws a converted picture on a screen; cm is a colour range (0..10) or a
// player table (12..14) used with VPT_TRANS.
void V_DrawMemPatch(int x, int y, int scrn, const struct rpatch_s *patch, int cm,
                    patch_translation_e flags);

#endif
