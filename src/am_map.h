// Automap: the level drawn as lines seen from above, full screen above the
// status bar or as an overlay on the view, with the player arrows, the
// things under the map cheat, a grid, numbered marks and a centre cross.
//
// Automap units are map coordinates shifted right by 4: one map unit is 4096
// automap units. The scale `scale_mtof` is 16.16: L automap units cover
// L * scale_mtof / 2^32 pixels of screen 0.
#ifndef AM_MAP_H
#define AM_MAP_H

#include "d_event.h"
#include "m_fixed.h"
#include "tables.h"
#include "vtypes.h"

typedef enum {
  am_active = 1,
  am_overlay = 2,
  am_rotate = 4,
  am_follow = 8,
  am_grid = 16,
} automapmode_e;

// A point in automap units with its float twin (the OpenGL mode's precise
// placement), and a line of two of them.
typedef struct {
  fixed_t x, y;
  float fx, fy;
} mpoint_t;

typedef struct {
  mpoint_t a, b;
} mline_t;

// A numbered mark: its place in automap units (x -1 is an empty slot) and
// its label measured in 320x200 pixels.
typedef struct {
  fixed_t x, y;
  int w, h;
  char label[16];
  int widths[16];
} markpoint_t;

// The frame being drawn, also read by the OpenGL automap.
typedef struct {
  fixed_t centerx, centery;
  fixed_t sin, cos;
  float centerx_f, centery_f;
  float sin_f, cos_f;
  fixed_t bbox[4];  // top, bottom, left, right: the part of the map to consider
  int precise;      // every point also carries float coordinates
} am_frame_t;

extern am_frame_t am_frame;

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------

extern int automapmode;
extern int mapcolor_back, mapcolor_grid, mapcolor_wall, mapcolor_fchg, mapcolor_cchg,
    mapcolor_clsd, mapcolor_rkey, mapcolor_bkey, mapcolor_ykey, mapcolor_rdor, mapcolor_bdor,
    mapcolor_ydor, mapcolor_tele, mapcolor_secr, mapcolor_exit, mapcolor_unsn, mapcolor_flat,
    mapcolor_sprt, mapcolor_item, mapcolor_hair, mapcolor_sngl, mapcolor_enemy, mapcolor_frnd;
extern int mapcolor_me;  // the local player's chosen colour
extern int mapcolor_plyr[4];
extern int map_secret_after, map_always_updates, map_grid_size, map_scroll_speed, map_wheel_zoom,
    map_use_multisamling, map_textured, map_textured_trans, map_textured_overlay_trans,
    map_lines_overlay_trans, map_overlay_pos_x, map_overlay_pos_y, map_overlay_pos_width,
    map_overlay_pos_height, map_things_appearance;
// The names of map_things_appearance 0..2 on the settings screen, ending
// in a null.
extern const char *map_things_appearance_list[4];

// The map cheat's level: 1 shows every line, 2 the things too.
extern int vmq_cheating;

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

extern int f_x, f_y, f_w, f_h;                     // the frame in screen pixels
extern fixed_t m_x, m_y, m_w, m_h, m_x2, m_y2;     // the window on the map
extern fixed_t prev_m_x, prev_m_y, prev_scale_mtof;
extern fixed_t min_x, min_y, max_x, max_y, max_w, max_h;  // the level's extent
extern fixed_t scale_mtof, scale_ftom, min_scale_mtof, max_scale_mtof;
extern fixed_t mtof_zoommul, ftom_zoommul, curr_mtof_zoommul;
extern mpoint_t m_paninc;
extern markpoint_t *markpoints;
extern int markpointnum, markpointnum_max;
extern vboolean bigstate;

// The status bar's notices of the automap opening and closing: key-ups
// with these codes.
#define AM_MSGENTERED 0x616d6500
#define AM_MSGEXITED 0x616d7800

// ---------------------------------------------------------------------------
// Entry points
// ---------------------------------------------------------------------------

vboolean AM_Responder(event_t *ev);
void AM_Ticker(void);
void AM_Drawer(void);
void AM_Start(void);
void AM_Stop(void);
void AM_clearMarks(void);
void AM_addMark(void);
// Measures mark `num`'s label; a missing digit picture is fatal.
void AM_setMarkParams(int num);
// After a video mode change: the frame rectangle, then the bounds and scales.
void AM_SetResolution(void);
void AM_SetPosition(void);
void AM_SetScale(void);

// The OpenGL icon mode: one icon per sprite (kind, radius in map units,
// whether it turns with its thing, colour).
typedef struct {
  int sprite;
  int icon;
  int radius;
  int rotate;
  byte r, g, b;
} map_nice_icon_param_t;
// Fills the icon list of one frame: players, things under the map cheat,
// marks.
void AM_DrawNiceThings(void);
// Adds a thing's icon (and its shadow) at a placed point in automap units,
// facing `angle`.
struct mobj_s;
void AM_ProcessNiceThing(const struct mobj_s *mobj, angle_t angle, fixed_t x, fixed_t y);

// The appliers of "map_textured" and "map_use_multisamling".
void M_ChangeMapTextured(void);
void M_ChangeMapMultisamling(void);

#endif
