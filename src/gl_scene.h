// The OpenGL renderer's 3-D frame: the draw items the BSP walk collects
// (walls, flats, sprites, shadows, health bars) in one list per kind over
// reused pools, the camera and per-frame decisions made before the walk,
// and the end of the frame (weapon, invulnerability and flash overlays).
//
// GL coordinates: one unit is 128 map units; a map point (x, y) at height z
// is (-x / 2^23, z / 2^23, y / 2^23).
#ifndef GL_SCENE_H
#define GL_SCENE_H

#include <cstdint>

#include "gl_texture.h"
#include "d_player.h"
#include "p_switch.h"
#include "r_defs.h"
#include "vtypes.h"

// Map units in 16.16 per GL unit.
#define MAP_COEFF 8388608.0f
// The height of a sky wall's open edge, 255 + 127/128.
#define GLQ_SKY_EDGE 255.99219f

// --- Item kinds, each with a list of its own

typedef enum {
  GLDIT_NONE,      // no kind: adding it is fatal
  GLDIT_WALL,      // solid walls: upper and lower textures, one-sided middles
  GLDIT_MWALL,     // opaque masked middles of two-sided lines
  GLDIT_FWALL,     // flooded planes behind missing upper or lower textures
  GLDIT_TWALL,     // translucent middles
  GLDIT_SWALL,     // sky walls
  GLDIT_AWALL,     // blended animation overlay of a wall texture
  GLDIT_FAWALL,    // blended animation overlay of a flooded plane's flat
  GLDIT_CEILING,
  GLDIT_FLOOR,
  GLDIT_ACEILING,  // blended animation overlays of ceilings and floors
  GLDIT_AFLOOR,
  GLDIT_SPRITE,
  GLDIT_TSPRITE,   // translucent sprites
  GLDIT_ASPRITE,   // live monsters shown by the show-alive mode
  GLDIT_SHADOW,
  GLDIT_HBAR,      // health bars
  GLDIT_TYPES
} GLDrawItemType;

// --- Records

// A linedef's end points in GL x and z. While an end's frac flag is clear,
// seamless drawing splits that edge at the neighbouring plane heights.
typedef struct GLSeg {
  float x1, x2;
  float z1, z2;
  vboolean fracleft, fracright;
} GLSeg;

// Wall kinds; up to GLWF_LOWER_FLOOD they are textured, 5 and 6 flooded planes.
enum {
  GLWF_UPPER = 1,
  GLWF_MIDDLE_ONESIDED,
  GLWF_MIDDLE_TWOSIDED,
  GLWF_LOWER,
  GLWF_UPPER_FLOOD,
  GLWF_LOWER_FLOOD,
  GLWF_SKY,
  GLWF_SKYFLIP,  // the sky drawn mirrored
};

typedef struct GLWall {
  GLSeg *glseg;  // the linedef's: a wall always spans its whole linedef
  float ytop, ybottom;
  float ul, ur, vt, vb;  // texture u at x1 and x2, v at the top and bottom
  float light;           // 0..1
  float fogdensity;
  float alpha;           // 1 opaque
  float skyymid, skyyaw;
  GLTexture *gltexture;
  byte flag;
  seg_t *seg;  // the seg that produced it
} GLWall;

enum { GLFLAT_CEILING = 1, GLFLAT_HAVE_OFFSET = 2 };

typedef struct GLFlat {
  int sectornum;
  float light;
  float fogdensity;
  float uoffs, voffs;  // in flat widths of 64 map units
  float z;
  GLTexture *gltexture;
  unsigned int flags;
  float alpha;
} GLFlat;

typedef struct GLSprite {
  int cm;
  float x, y, z;  // the thing's origin, y the height
  float vt, vb, ul, ur;
  float x1, y1, x2, y2;  // corners about the origin: left, top, right, bottom
  float light;
  float fogdensity;
  fixed_t scale;  // depth, for sorting
  GLTexture *gltexture;
  uint64_t flags;  // the thing's
  int index;       // order of projection in the frame
  int xy;          // position key for sprites at one spot
} GLSprite;

typedef struct GLShadow {
  float x, y, z, radius, light;
} GLShadow;

typedef struct GLHealthBar {
  int cm;
  float x1, x2, x3;
  float z1, z2, z3;
  float y;
} GLHealthBar;

typedef union {
  void *item;
  GLWall *wall;
  GLFlat *flat;
  GLSprite *sprite;
  GLShadow *shadow;
  GLHealthBar *hbar;
} GLDrawItem;

// One pool of copied records.
typedef struct {
  byte *data;
  int maxsize;  // bytes
  int size;     // bytes used
} GLDrawDataItem_t;

typedef struct {
  GLDrawDataItem_t *data;  // the pools
  int maxsize;             // their number
  int size;                // the pool being filled
  GLDrawItem *items[GLDIT_TYPES];
  int num_items[GLDIT_TYPES];
  int max_items[GLDIT_TYPES];
} GLDrawInfo;

extern GLDrawInfo glq_drawinfo;

// The bytes a record of each kind takes in the pools: its size rounded up
// to 8, so that every record stays 8-byte aligned; 0 for GLDIT_NONE.
extern const int glq_itemsizes[GLDIT_TYPES];

// Copies the record into the pools and lists it under its kind; the caller
// may reuse its record.
void glq_AddDrawItem(GLDrawItemType dit, void *itemdata);
// Empties the lists and pools, keeping their memory.
void glq_ResetDrawInfo(void);
// Frees everything and zeroes glq_drawinfo.
void glq_FreeDrawInfo(void);

// --- The frame

// The camera, following the map's naming: xCamera the GL x, yCamera the map
// y (GL z), zCamera the eye height (GL y).
extern float xCamera, yCamera, zCamera;
// Degrees.
extern float yaw, inv_yaw, cos_inv_yaw, sin_inv_yaw;
extern float pitch, viewPitch, paperitems_pitch, cos_paperitems_pitch, sin_paperitems_pitch;
extern vboolean mlook_or_fov;
extern float skyXShift, skyYShift;

extern byte rendermarker;  // the frame stamp, wrapping at 256
extern int gl_use_fog;
extern float gl_mask_sprite_threshold_f;
extern int gl_spriteindex;
extern int scene_has_overlapped_sprites, scene_has_wall_details, scene_has_flat_details;

// The depth trick's state: each frame uses the other half of the range.
extern int gl_ztrickframe;
extern float gldepthmin, gldepthmax;

void glq_InitDrawScene(void);
// Before the walk: palette, viewport and scissor, camera, fog, sky shifts,
// sprite threshold, invulnerability, clear, matrices, frame stamp.
void glq_StartDrawScene(void);
void glq_Clear(void);
// After the passes: weapon, invulnerability or palette-flash overlay.
void glq_EndDrawScene(void);
// The overlays of the frame end.
void glq_InvertScene(void);
void glq_ProcessExtraAlpha(void);

// --- Walls

struct visplane;

// The light step of fake contrast, set by the light mode.
extern int gl_rellight;

// From the BSP walk: the items of the seg's linedef side, once per frame
// however many segs the side has.
void glq_AddWall(seg_t *seg);
// Adds a wall with its blended animation overlay and the detail count.
void glq_AddDrawWallItem(GLDrawItemType itemtype, GLWall *wall);
// Blended animations: the alpha of the current frame's overlay (1 at the
// frame's first tic, near 0 at its last) and the picture of the next frame.
float glq_AnimationAlpha(const anim_t *a);
int glq_AnimationNextFrame(const anim_t *a, int pic);
void glq_DrawWall(GLWall *wall);
void glq_ProcessWall(GLWall *wall);
// The flooded planes of a list, with the stencil.
void glq_DrawProjectedWalls(GLDrawItemType itemtype);

// --- Flats

// From the BSP walk, on a sector's first visit in the frame: a floor below
// the eye, a ceiling above it.
void glq_AddPlane(int subsectornum, struct visplane *floor, struct visplane *ceiling);
void glq_AddFlat(int sectornum, vboolean ceiling, struct visplane *plane);
void glq_DrawFlat(GLFlat *flat);

// --- Sorting and passes

// Sorts a list by texture, when its kind has an order.
void glq_DrawItemsSortByTexture(GLDrawItemType itemtype);
void glq_DrawItemsSort(GLDrawItemType itemtype, int (*itemsfunc)(const void *a, const void *b));
// Cleared by the sort by spot when two sprites share one.
extern int no_overlapped_sprites;
// The show-alive tint at a millisecond time: 0.1 .. 1 and back every half
// second.
float glq_ShowAliveAlpha(unsigned int ms);
// Separates sprites that share a spot (setting "sprites_vorn_order"), then
// sorts the list by texture.
void glq_DrawItemsSortSprites(GLDrawItemType itemtype);
// After the walk: the lists in their passes.
void glq_DrawScene(player_t *player);

// Display lists of the flats, one per sector (setting
// "gl_use_display_lists"): recorded by the level preprocessing, deleted by
// the level clean-up.
extern unsigned int flats_display_list, flats_detail_display_list;
extern int flats_display_list_size, flats_detail_display_list_size;
void glq_InitDisplayLists(void);
void glq_CleanDisplayLists(void);

#endif
