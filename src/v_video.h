// Video layer: the six screen buffers, the video mode, and the table of
// drawing functions through which every 2-D picture reaches a screen.
#ifndef V_VIDEO_H
#define V_VIDEO_H

#include "vtypes.h"

typedef enum {
  VID_MODE32,   // software renderer, 32-bit pixels 0x00RRGGBB
  VID_MODEGL,   // OpenGL
  VID_MODEMAX
} video_mode_t;

extern video_mode_t current_videomode;  // written only by V_InitMode
extern const char *default_videomode;   // the setting "videomode"

typedef struct {
  byte *data;            // rows top first
  vboolean not_on_heap;  // memory owned by the platform layer: never allocated or freed here
  int width;
  int height;
  int byte_pitch;
  int int_pitch;         // the row distance in 32-bit words
} screeninfo_t;

// 0 the presented frame, 1 the back screen behind the view border, 2 and 3 the
// wipe's pictures, 4 the status-bar background, 5 unused.
#define NUM_SCREENS 6
extern screeninfo_t screens[NUM_SCREENS];

// Rendering resolution, and the window surface's (render size times the
// screen multiply factor). Pitches are in bytes.
extern int SCREENWIDTH, SCREENHEIGHT, SCREENPITCH;
extern int REAL_SCREENWIDTH, REAL_SCREENHEIGHT, REAL_SCREENPITCH;

// The flags word of the drawing table; the bit values are fixed.
typedef enum {
  VPT_ALIGN_LEFT = 1,
  VPT_ALIGN_RIGHT = 2,
  VPT_ALIGN_TOP = 3,
  VPT_ALIGN_LEFT_TOP = 4,
  VPT_ALIGN_RIGHT_TOP = 5,
  VPT_ALIGN_BOTTOM = 6,
  VPT_ALIGN_WIDE = 7,
  VPT_ALIGN_LEFT_BOTTOM = 8,
  VPT_ALIGN_RIGHT_BOTTOM = 9,
  VPT_ALIGN_MAX = 10,
  VPT_ALIGN_MASK = 15,
  VPT_STRETCH = 16,       // 320x200 virtual coordinates
  VPT_STRETCH_MASK = 31,  // any of these bits selects the virtual coordinates
  VPT_NONE = 128,         // screen pixels, no scaling
  VPT_FLIP = 256,
  VPT_TRANS = 512,
  VPT_NOOFFSET = 1024,
} patch_translation_e;

// The automap's screen-space line, which the two line slots take.
typedef struct {
  int x, y;
  float fx, fy;
} fpoint_t;

typedef struct {
  fpoint_t a, b;
} fline_t;

// The drawing-function table. Colours are palette indices.
typedef void (*V_CopyRect_f)(int srcscrn, int destscrn, int x, int y, int width, int height,
                             patch_translation_e flags);
typedef void (*V_FillRect_f)(int scrn, int x, int y, int width, int height, byte colour);
typedef void (*V_DrawNumPatch_f)(int x, int y, int scrn, int lump, int cm,
                                 patch_translation_e flags);
typedef void (*V_DrawNumPatchPrecise_f)(float x, float y, int scrn, int lump, int cm,
                                        patch_translation_e flags);
typedef void (*V_FillFlat_f)(int flat, int scrn, int x, int y, int width, int height,
                             patch_translation_e flags);
typedef void (*V_FillPatch_f)(int lump, int scrn, int x, int y, int width, int height,
                              patch_translation_e flags);
typedef void (*V_DrawBackground_f)(const char *flatname, int scrn);
typedef void (*V_PlotPixel_f)(int scrn, int x, int y, byte colour);
typedef void (*V_PlotPixelWu_f)(int scrn, int x, int y, byte colour, int weight);
typedef void (*V_DrawLine_f)(fline_t *fl, int colour);
typedef void (*V_DrawLineWu_f)(fline_t *fl, int colour);

extern V_CopyRect_f V_CopyRect;
extern V_FillRect_f V_FillRect;
extern V_DrawNumPatch_f V_DrawNumPatch;
extern V_DrawNumPatchPrecise_f V_DrawNumPatchPrecise;
extern V_FillFlat_f V_FillFlat;
extern V_FillPatch_f V_FillPatch;
extern V_DrawBackground_f V_DrawBackground;
extern V_PlotPixel_f V_PlotPixel;
extern V_PlotPixelWu_f V_PlotPixelWu;
extern V_DrawLine_f V_DrawLine;
extern V_DrawLineWu_f V_DrawLineWu;

void V_Init(void);
// Fills the drawing table for a mode; the only writer of the table and the mode.
void V_InitMode(video_mode_t mode);
video_mode_t V_GetMode(void);
int V_GetModePixelDepth(video_mode_t mode);
int V_GetPixelDepth(void);
int V_GetNumPixelBits(void);

void V_AllocScreen(screeninfo_t *scrn);
void V_AllocScreens(void);
void V_FreeScreen(screeninfo_t *scrn);
void V_FreeScreens(void);

// The menu-side entry points into the platform layer's mode rebuild.
void V_ToggleFullscreen(void);
void V_ChangeScreenResolution(void);

// Paints the frame outside the 320x200 area; a negative flat fills with the colour.
void V_FillBorder(int flat, byte colour);

// What was drawn on screen 0, for a layer that draws only what changed (the
// status bar) and must learn what others drew over it since its last frame.
// Every software entry of the table reports the rectangle it wrote on
// screen 0, and so does everything that writes it directly (the view, the
// border's restore, the melt, a presented surface that flips).
typedef struct {
  int x1, y1, x2, y2;  // x1, y1 inclusive; x2, y2 exclusive; empty when x2 <= x1
} v_rect_t;
#define V_MAXDRAWN 32
// A rectangle written on screen `scrn` (only screen 0 is followed).
void V_MarkDrawn(int scrn, int x, int y, int width, int height);
// Starts following the area: what is drawn in it from now on is kept, as up
// to V_MAXDRAWN rectangles clipped to it (more are merged into one).
void V_WatchArea(v_rect_t area);
// The rectangles drawn in the watched area since V_WatchArea; their number.
int V_WatchedDrawn(const v_rect_t **rects);
// The bounds of everything drawn on screen 0 between the two calls (empty
// when nothing was); they nest up to four deep.
void V_BeginBounds(void);
v_rect_t V_EndBounds(void);
// Rectangle helpers.
inline vboolean V_RectEmpty(const v_rect_t &r)
{
  return r.x2 <= r.x1 || r.y2 <= r.y1;
}
inline vboolean V_RectsMeet(const v_rect_t &a, const v_rect_t &b)
{
  return !V_RectEmpty(a) && !V_RectEmpty(b) && a.x1 < b.x2 && b.x1 < a.x2 && a.y1 < b.y2 && b.y1 < a.y2;
}
v_rect_t V_RectUnion(const v_rect_t &a, const v_rect_t &b);
v_rect_t V_RectIntersect(const v_rect_t &a, const v_rect_t &b);

// The window surface's pixel format, as Wu's line packs its blended pixels:
// per channel the bits lost and the shift. Set by the platform layer.
typedef struct {
  int rloss, gloss, bloss;
  int rshift, gshift, bshift;
} v_pixelformat_t;
extern v_pixelformat_t v_pixelformat;

#endif
