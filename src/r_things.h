// Sprites: things projected during the BSP walk, sorted by distance and drawn
// far to near after the walls and planes, each clipped column by column by
// the wall ranges in front of it; the masked middle textures; the weapon.
#ifndef R_THINGS_H
#define R_THINGS_H

#include <cstdint>

#include "d_player.h"
#include "r_defs.h"
#include "r_draw.h"
#include "r_data.h"
#include "r_patch.h"
#include "r_segs.h"

// mobjflags of a weapon sprite.
#define MF_PLAYERSPRITE UINT64_C(0x8000000000)

typedef struct vissprite_s {
  short x1, x2;                     // first and last screen column
  fixed_t gx, gy;                   // position
  fixed_t gz, gzt;                  // foot and head height
  fixed_t startfrac;                // texture column at x1
  fixed_t scale;
  fixed_t xiscale;                  // texture step per column, negative when mirrored
  fixed_t texturemid;               // head height relative to viewz
  int patch;                        // sprite lump relative to firstspritelump
  uint64_t mobjflags;
  const lighttable_t *colormap;     // null: the fuzz effect
  int heightsec;                    // the thing's sector's control sector, -1 none
} vissprite_t;

// A wall range in one of the masked pass's column lists.
typedef struct {
  short x1, x2;
  drawseg_t *user;
} drawseg_xrange_item_t;

typedef struct {
  drawseg_xrange_item_t *items;
  int count;
} drawsegs_xrange_t;

extern vissprite_t *vissprites;
extern int num_vissprite, num_vissprite_alloc;

// Per screen column, rebuilt with the resolution.
extern int *negonearray;            // every entry -1
extern int *screenheightarray;      // every entry viewheight
// Column clips of the masked column being drawn, indexed by screen column.
extern int *mfloorclip, *mceilingclip;
extern fixed_t spryscale;
extern int64_t sprtopscreen;
extern const lighttable_t **spritelights;
extern fixed_t r_near_clip_plane;

// Settings: "sprites_vorn_order" (the sort starts from the last thing
// projected) and "render_paperitems" (items drawn upright).
extern int sprites_vorn_order, render_paperitems;
// The translucency map the translucent pipeline is set up with (the 32-bit
// drawers blend without it; a map lump a line names is locked meanwhile).
extern const byte *tranmap;

void R_InitSpritesRes(void);
void R_ClearSprites(void);
void R_SetClipPlanes(void);
void R_AddSprites(subsector_t *sub, int lightlevel);
void R_ProjectSprite(mobj_t *thing);
void R_AddAllAliveMonstersSprites(void);
// The frame of a thing's sprite; a sprite without frames, or a frame past
// its frames, is the fatal error "<caller>: Missing spriteframes".
// Where a thing is drawn this frame: between its last two tics' positions
// when movement is smoothed, else where it is. Both renderers use it.
void R_ThingDrawPosition(const mobj_t *thing, fixed_t *x, fixed_t *y, fixed_t *z);
const spriteframe_t *R_SpriteFrame(int sprite, int frame, const char *caller);
// The lump of the frame's rotation seen from the view (counted from
// firstspritelump), the thing drawn at (fx, fy); whether it is mirrored.
int R_SpriteFrameLump(const spriteframe_t *sprframe, const mobj_t *thing, fixed_t fx, fixed_t fy, vboolean *flip);
// The masked pass: its first half decides what is drawn and how it is
// clipped, drawing nothing (the frame calls it before waiting for the
// drawing thread); the second draws it, running the first half itself when
// it has not run since the last pass.
void R_PrepareMasked(void);
void R_DrawMasked(void);
void R_DrawPlayerSprites(void);
// Draws the posts of one converted picture column between mceilingclip and
// mfloorclip, with spryscale and sprtopscreen.
void R_DrawMaskedColumn(const rpatch_t *patch, R_DrawColumn_f colfunc, draw_column_vars_t *dcvars,
                        const rcolumn_t *column, const rcolumn_t *prevcolumn,
                        const rcolumn_t *nextcolumn);

#endif
