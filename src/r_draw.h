// Column and span drawers: every textured pixel of the software renderer, as
// one routine per pipeline, texture filter and light filter, chosen per job.
#ifndef R_DRAW_H
#define R_DRAW_H

#include <cstdint>

#include "m_fixed.h"
#include "v_video.h"
#include "vtypes.h"

// One 256-byte colormap row: a palette index in, a palette index out.
typedef byte lighttable_t;

// As a texture filter NONE is no filter at all (not drawable); as a light
// filter it is full brightness, POINT one colormap and LINEAR the dither of
// two neighbouring colormaps.
typedef enum {
  RDRAW_FILTER_NONE,
  RDRAW_FILTER_POINT,
  RDRAW_FILTER_LINEAR,
  RDRAW_FILTER_ROUNDED,
  RDRAW_FILTER_MAXFILTERS
} draw_filter_type_e;

typedef enum {
  RDRAW_MASKEDCOLUMNEDGE_SQUARE,
  RDRAW_MASKEDCOLUMNEDGE_SLOPED
} sloped_edge_type_e;

typedef enum {
  RDC_PIPELINE_STANDARD,
  RDC_PIPELINE_TRANSLUCENT,
  RDC_PIPELINE_TRANSLATED,
  RDC_PIPELINE_FUZZ,
  RDC_PIPELINE_MAXPIPELINES
} column_pipeline_e;

// How a run's ends lean against the neighbouring columns; set per run by the
// picture cache and used to soften magnified edges.
typedef enum {
  RDRAW_EDGESLOPE_TOP_UP = 1,
  RDRAW_EDGESLOPE_TOP_DOWN = 2,
  RDRAW_EDGESLOPE_BOT_UP = 4,
  RDRAW_EDGESLOPE_BOT_DOWN = 8,
  RDRAW_EDGESLOPE_TOP_MASK = 3,
  RDRAW_EDGESLOPE_BOT_MASK = 12
} edgeslope_t;

#define DRAW_COLUMN_ISPATCH 1u  // draw_column_vars_t.flags: a screen-picture column

struct draw_column_vars_s;
typedef void (*R_DrawColumn_f)(struct draw_column_vars_s *dcvars);

// One column job. The second drawing thread copies it whole into its queue,
// so the field order is fixed.
typedef struct draw_column_vars_s {
  int x, yl, yh;                 // screen column, first and last row (inclusive)
  int dy;                        // screen pictures: the virtual screen's vertical pixel offset
  fixed_t z;                     // light position; bits 6..13 are the dither's fraction
  fixed_t iscale;                // texture rows per screen row
  fixed_t texturemid;            // texture row at the view's centre line
  int texheight;                 // wrap height; 0 does not wrap
  fixed_t texu;                  // horizontal texture position (the fraction feeds the filters)
  const byte *source;            // the texel column
  const byte *prevsource;        // its left neighbour (equal to source: none)
  const byte *nextsource;        // its right neighbour (equal to source: none)
  const lighttable_t *colormap;
  const lighttable_t *nextcolormap;
  const byte *translation;       // 256 bytes, for the translated pipeline
  int edgeslope;                 // edgeslope_t bits of the run
  int drawingmasked;             // masked sprite or picture column: sloped edges allowed
  sloped_edge_type_e edgetype;
  unsigned int flags;            // DRAW_COLUMN_ISPATCH
  R_DrawColumn_f colfunc;        // the drawer, for the drawing thread's queue
} draw_column_vars_t;

// One span job of a floor or ceiling.
typedef struct draw_span_vars_s {
  int y;                         // screen row
  int x1, x2;                    // first and last column (inclusive)
  fixed_t z;                     // light position; bits 12..19 are the dither's fraction
  fixed_t xfrac, yfrac, xstep, ystep;
  const byte *source;            // a 64x64 flat, row-major
  const lighttable_t *colormap;
  const lighttable_t *nextcolormap;
} draw_span_vars_t;

typedef void (*R_DrawSpan_f)(draw_span_vars_t *dsvars);

// The global drawing state. The filter and edge fields hold draw_filter_type_e
// and sloped_edge_type_e values in plain ints, because the configuration rows
// point straight at them.
typedef struct {
  byte *byte_topleft;            // the target's top-left pixel (unused by the 32-bit drawers)
  uint32_t *int_topleft;         // the same in 32-bit words
  int byte_pitch, int_pitch;
  int filterwall, filterfloor, filtersprite, filterz, filterpatch;
  int sprite_edges, patch_edges;
  fixed_t mag_threshold;         // the smooth filters only while the step is at most this
} draw_vars_t;

extern draw_vars_t drawvars;

// The configuration rows' names for the fields of drawvars.
extern int &drawvars_filter_wall, &drawvars_filter_floor, &drawvars_filter_sprite,
    &drawvars_filter_patch, &drawvars_filter_z, &drawvars_filter_threshold,
    &drawvars_sprite_edges, &drawvars_patch_edges;

extern R_DrawColumn_f const drawcolumnfuncs[VID_MODEMAX][RDRAW_FILTER_MAXFILTERS]
                                           [RDRAW_FILTER_MAXFILTERS][RDC_PIPELINE_MAXPIPELINES];
extern R_DrawSpan_f const drawspanfuncs[VID_MODEMAX][RDRAW_FILTER_MAXFILTERS]
                                       [RDRAW_FILTER_MAXFILTERS];

extern const byte filter_ditherMatrix[4][4];
extern byte filter_roundedRowMap[4 * 16];
extern byte filter_roundedUVMap[64 * 64];

// The lit rows of a frame: every row of the colormap in force turned into
// the 32-bit pixels of the current palette, so that the point drawers read
// one table per pixel instead of two. Built at the start of each frame, on
// the main thread; a colormap row outside it (or a palette changed since) is
// drawn through the palette as before, with the same pixels.
#define LIT_ROWS 34  // the rows of a colormap the drawers use
void R_InitLitColormap(const lighttable_t *colormap);
// The 256 pixels of a row of the frame's colormap, or null.
const uint32_t *R_LitColormap(const lighttable_t *map);

// The point span drawer's eight-wide loop (AVX2) for long spans, where the
// processor has it; off, the four-wide loop draws the same pixels. Returns
// whether the wide loop is now in use.
vboolean R_SetWideDrawers(vboolean on);

// [current mode][filterz][filter][pipeline]; a combination without a drawer is fatal.
R_DrawColumn_f R_GetDrawColumnFunc(int pipeline, int filter, int filterz);
R_DrawSpan_f R_GetDrawSpanFunc(int filter, int filterz);
// Draws a span with the floor filter and the light filter.
void R_DrawSpan(draw_span_vars_t *dsvars);
void R_SetDefaultDrawColumnVars(draw_column_vars_t *dcvars);
// Builds the rounded filter's maps; run at every video mode set-up.
void R_FilterInit(void);
// The scale2x corners of centre e among b (above), f (right), h (below) and
// d (left): top-left, top-right, bottom-left, bottom-right, then e. The array
// is the function's own and is rewritten by the next call.
const byte *filter_getScale2xQuadColors(byte e, byte b, byte f, byte h, byte d);

// The 36 column drawers: R_Draw + pipeline + Column32_ + texture + light.
#define R_DRAW_DECLARE_COLUMNS(pipe)                                  \
  void R_Draw##pipe##Column32_PointUV(draw_column_vars_t *);          \
  void R_Draw##pipe##Column32_PointUV_PointZ(draw_column_vars_t *);   \
  void R_Draw##pipe##Column32_PointUV_LinearZ(draw_column_vars_t *);  \
  void R_Draw##pipe##Column32_LinearUV(draw_column_vars_t *);         \
  void R_Draw##pipe##Column32_LinearUV_PointZ(draw_column_vars_t *);  \
  void R_Draw##pipe##Column32_LinearUV_LinearZ(draw_column_vars_t *); \
  void R_Draw##pipe##Column32_RoundedUV(draw_column_vars_t *);        \
  void R_Draw##pipe##Column32_RoundedUV_PointZ(draw_column_vars_t *); \
  void R_Draw##pipe##Column32_RoundedUV_LinearZ(draw_column_vars_t *);
R_DRAW_DECLARE_COLUMNS()
R_DRAW_DECLARE_COLUMNS(TL)
R_DRAW_DECLARE_COLUMNS(Translated)
R_DRAW_DECLARE_COLUMNS(Fuzz)
#undef R_DRAW_DECLARE_COLUMNS

// The six span drawers.
void R_DrawSpan32_PointUV_PointZ(draw_span_vars_t *);
void R_DrawSpan32_PointUV_LinearZ(draw_span_vars_t *);
void R_DrawSpan32_LinearUV_PointZ(draw_span_vars_t *);
void R_DrawSpan32_LinearUV_LinearZ(draw_span_vars_t *);
void R_DrawSpan32_RoundedUV_PointZ(draw_span_vars_t *);
void R_DrawSpan32_RoundedUV_LinearZ(draw_span_vars_t *);

#endif
