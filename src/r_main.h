// The software view: the renderer's start-up, the view window and the
// projection derived from it, the light tables, the per-frame set-up from the
// viewing player and the frame itself; and the geometry routines that both
// renderers and the play simulation share.
#ifndef R_MAIN_H
#define R_MAIN_H

#include <cstdint>
#include <cstddef>
#include "d_player.h"
#include "g_compat.h"
#include "info.h"
#include "m_fixed.h"
#include "m_md5.h"
#include "p_mobj.h"
#include "p_user.h"
#include "sounds.h"
#include "vtypes.h"
#include "p_tick.h"
#include "r_defs.h"
#include "r_draw.h"
#include "r_fps.h"
#include "tables.h"

// --- The view of the current frame

extern fixed_t viewx, viewy, viewz;
extern angle_t viewangle;
extern angle_t viewpitch;      // looking down is positive
extern fixed_t viewsin, viewcos;
extern player_t *viewplayer;
extern int extralight;
extern int viewangleoffset;    // a binary angle: the side-view screens' turn
extern int validcount;         // raised once per frame: lines and sectors seen
extern int r_frame_count;      // the vertex angle cache's frame key

// --- The view window and its projection

extern int setblocks;          // 3..11: the requested screen size
extern vboolean setsizeneeded;
extern int scaledviewwidth, viewwidth, viewheight, freelookviewheight;
extern fixed_t viewheightfrac;
extern int centerx, centery;   // centery moves with the pitch
extern fixed_t centerxfrac, centeryfrac;
extern int wide_centerx;       // centerx corrected for a wide screen
extern fixed_t projection, projectiony;
extern float viewfocratio;
extern fixed_t pspritexscale, pspriteyscale, pspriteiscale;
extern float pspritexscale_f, pspriteyscale_f;

extern int FieldOfView;        // fine angles
extern fixed_t focallength;
extern int viewangletox[FINEANGLES / 2];
extern angle_t *xtoviewangle;  // viewwidth + 1 entries (allocated with the sprites' arrays)
extern angle_t clipangle;

// --- Light tables

#define NUMCOLORMAPS 32        // light rows of one colormap
#define LIGHTLEVELS_MAX 32
#define MAXLIGHTSCALE 48
#define LIGHTSCALESHIFT 12
#define MAXLIGHTZ 128
#define LIGHTZSHIFT 20

// 32, 3, 2; or 16, 4, 1 with "render_vorn_lightmaps".
extern int LIGHTLEVELS, LIGHTSEGSHIFT, LIGHTBRIGHT;

typedef const lighttable_t *zlight_t[LIGHTLEVELS_MAX][MAXLIGHTZ];
typedef const lighttable_t *scalelight_t[LIGHTLEVELS_MAX][MAXLIGHTSCALE];
extern zlight_t *c_zlight;          // one per colormap, for planes
extern scalelight_t *c_scalelight;  // one per colormap, for walls and sprites
extern const lighttable_t *(*zlight)[MAXLIGHTZ];
extern const lighttable_t *(*scalelight)[MAXLIGHTSCALE];

extern int zell_cm;            // the extra colormap in force for the viewer
extern const lighttable_t *fullcolormap;
extern int frame_fixedcolormap;
extern const lighttable_t *fixedcolormap;  // null when the player has none
extern const lighttable_t *scalelightfixed[MAXLIGHTSCALE];
extern const lighttable_t **walllights, **walllightsnext;
extern vboolean use_zell_cm;

// --- Settings

extern int flashing_hom;           // "flashing_hom": the view's background flashes
extern int precache;               // "precache": a level's pictures are loaded at its start
extern int render_vorn_lightmaps;  // "render_vorn_lightmaps": 16 coarser light bands
extern int fake_contrast;          // "fake_contrast": walls along an axis lit apart
extern int render_fov;             // "render_fov": 20..160

// --- Camera matrices (column-major, as OpenGL takes them)

extern float projMatrix[16], modelMatrix[16];
extern int viewport[4];

// --- Statistics

extern int rendered_segs, rendered_visplanes, rendered_vissprites;
extern vboolean rendering_stats;

// Whether the lump directory holds internal high-resolution textures (a
// non-empty HI_START..HI_END block); set by W_Init each time it builds.
extern vboolean r_have_internal_hires;

// --- Start-up and view size

void R_Init(void);
void R_SetViewSize(int blocks);
void R_ExecuteSetViewSize(void);
void R_InitLightTables(void);

// --- The frame

void R_RenderPlayerView(player_t *player);
void R_SetupFrame(player_t *player);
void R_SetupFreelook(void);
void R_ClearStats(void);
void R_ShowStats(void);

// --- View border (r_draw.cpp)

// Paints the flat and bevels around a reduced view and beside the status bar
// of a wide screen into the back screen (1); OpenGL draws them at once.
void R_FillBackScreen(void);
// Restores the border area of screen 0 from the back screen; OpenGL paints
// it again.
void R_DrawViewBorder(void);
// Copies `count` pixels of row y from column x of the back screen (1) onto
// screen 0, clipped to the screen.
void R_VideoErase(int x, int y, int count);

// --- Camera matrices and projection

void R_SetupMatrix(void);
// The map point (in camera-space float units) on the screen; 0 when it
// projects to w = 0.
int R_Project(float objx, float objy, float objz, float *winx, float *winy, float *winz);

// --- Geometry. These are pure and bit-exact: object linking, sight and every
// facing angle of the simulation depend on their exact results.

// The direction from (x1, y1) to (x2, y2); 0 when the points are equal.
angle_t R_PointToAngle2(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2);
angle_t R_PointToAngle(fixed_t x, fixed_t y);
// From the view point, in floating point where the table angle would lose
// precision (or always with "render_precise").
angle_t R_PointToAngleEx(fixed_t x, fixed_t y);
// Monotonic in the true angle, for the OpenGL clipper.
angle_t R_PointToPseudoAngle(fixed_t x, fixed_t y);
angle_t R_GetVertexViewAngle(vertex_t *v);
angle_t R_GetVertexViewAngleGL(vertex_t *v);
// 0 when the point is in front of the node's partition, 1 behind it.
int R_PointOnSide(fixed_t x, fixed_t y, const node_t *node);
int R_PointOnSegSide(fixed_t x, fixed_t y, const seg_t *line);
// The subsector holding the point: the first one on a map without nodes.
subsector_t *R_PointInSubsector(fixed_t x, fixed_t y);

#endif
