// The frame driver of the software view: start-up, the view window and its
// projection constants, the light tables, the per-frame set-up from the
// viewing player, the camera matrices, the angle and side routines, the
// frame itself and its statistics.
//
// Sections: globals; start-up; view size; light tables; frame set-up;
// camera matrices; angles and sides; the frame; statistics.

#include "r_main.h"

#include <cmath>
#include <cstring>

#include "am_map.h"
#include "d_player.h"
#include "g_state.h"
#include "gl_clipper.h"
#include "gl_scene.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "m_settings.h"
#include "p_setup.h"
#include "p_user.h"
#include "p_walkcam.h"
#include "r_bsp.h"
#include "r_data.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_patch.h"
#include "r_plane.h"
#include "r_sky.h"
#include "r_smp.h"
#include "r_things.h"
#include "i_timer.h"
#include "v_palette.h"
#include "v_patch.h"
#include <cstdint>
#include "d_deh.h"
#include "gl_2d.h"
#include "gl_gamma.h"
#include "gl_main.h"
#include "gl_surface.h"
#include "gl_texture.h"
#include "i_capture.h"
#include "m_menu.h"
#include "s_sound.h"
#include "r_screenmultiply.h"
#include "sounds.h"
#include "tables.h"
#include "w_wad.h"
#include "vtypes.h"
#include "v_video.h"
#include "z_zone.h"

// ---------------------------------------------------------------------------
// Globals
// ---------------------------------------------------------------------------

fixed_t viewx, viewy, viewz;
angle_t viewangle;
fixed_t viewsin, viewcos;
player_t *viewplayer;
int extralight;
// viewangleoffset is set by the start-up (d_main) from "-viewangle".
int validcount = 1;
int r_frame_count;

int setblocks = 10;
vboolean setsizeneeded;
int scaledviewwidth, viewwidth, viewheight, freelookviewheight;
fixed_t viewheightfrac;
int centerx, centery;
fixed_t centerxfrac, centeryfrac;
int wide_centerx;
fixed_t projection, projectiony;
float viewfocratio;
fixed_t pspritexscale, pspriteyscale, pspriteiscale;
float pspritexscale_f, pspriteyscale_f;

int FieldOfView;
fixed_t focallength;
int viewangletox[FINEANGLES / 2];
angle_t clipangle;

int LIGHTLEVELS = 32, LIGHTSEGSHIFT = 3, LIGHTBRIGHT = 2;
zlight_t *c_zlight;
scalelight_t *c_scalelight;
const lighttable_t *(*zlight)[MAXLIGHTZ];
const lighttable_t *(*scalelight)[MAXLIGHTSCALE];
int zell_cm;
const lighttable_t *fullcolormap;
int frame_fixedcolormap;
const lighttable_t *fixedcolormap;
const lighttable_t *scalelightfixed[MAXLIGHTSCALE];
const lighttable_t **walllights, **walllightsnext;
vboolean use_zell_cm;

int flashing_hom, precache, render_vorn_lightmaps, fake_contrast, render_fov;

float projMatrix[16], modelMatrix[16];
int viewport[4];

int rendered_segs, rendered_visplanes, rendered_vissprites;
vboolean rendering_stats;

vboolean r_have_internal_hires;

// The number of colormaps the light tables were built for.
static int light_tables_colormaps;

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

void R_Init(void)
{
  lprintf(LO_INFO, "\nR_LoadTrigTables: ");
  R_LoadTrigTables();
  lprintf(LO_INFO, "\nR_InitData: ");
  R_InitData();
  R_SetViewSize(screenblocks);
  lprintf(LO_INFO, "\nR_Init: R_InitPlanes ");
  R_InitPlanes();
  lprintf(LO_INFO, "R_InitLightTables ");
  R_InitLightTables();
  lprintf(LO_INFO, "R_InitSkyMap ");
  R_InitSkyMap();
  lprintf(LO_INFO, "R_InitTranslationsTables ");
  R_InitTranslationTables();
  lprintf(LO_INFO, "R_InitPatches ");
  R_InitPatches();
}

void R_SetViewSize(int blocks)
{
  setsizeneeded = vtrue;
  setblocks = blocks;
}

// ---------------------------------------------------------------------------
// View size and texture mapping
// ---------------------------------------------------------------------------

// The view angle of every column and the column of every view angle.
static void R_InitTextureMapping(void)
{
  FieldOfView = FINEANGLES / 4;
  if (wide_centerx != centerx) {
    double a = atan((double)centerx * tan(2048 * M_PI / FINEANGLES) / wide_centerx);
    FieldOfView = (int)(a * FINEANGLES / M_PI);
    if (FieldOfView > 3640)
      FieldOfView = 3640;
  }

  const fixed_t t = finetangent[FINEANGLES / 4 + FieldOfView / 2];
  focallength = FixedDiv(centerxfrac, t);

  for (int i = 0; i < FINEANGLES / 2; i++) {
    int x;
    if (finetangent[i] > t)
      x = -1;
    else if (finetangent[i] < -t)
      x = viewwidth + 1;
    else {
      x = (centerxfrac - FixedMul(finetangent[i], focallength) + FRACUNIT - 1) >> FRACBITS;
      if (x < -1)
        x = -1;
      else if (x > viewwidth + 1)
        x = viewwidth + 1;
    }
    viewangletox[i] = x;
  }

  // viewangletox falls as the angle grows, so the first angle at or left of
  // a column is its angle.
  for (int x = 0; x <= viewwidth; x++) {
    int i = 0;
    while (viewangletox[i] > x)
      i++;
    xtoviewangle[x] = ((angle_t)i << ANGLETOFINESHIFT) - ANG90;
  }

  for (int i = 0; i < FINEANGLES / 2; i++) {
    if (viewangletox[i] == -1)
      viewangletox[i] = 0;
    else if (viewangletox[i] == viewwidth + 1)
      viewangletox[i] = viewwidth;
  }
  clipangle = xtoviewangle[0];
}

static void R_SetLightConstants(void)
{
  if (render_vorn_lightmaps) {
    LIGHTLEVELS = 16;
    LIGHTSEGSHIFT = 4;
    LIGHTBRIGHT = 1;
  } else {
    LIGHTLEVELS = 32;
    LIGHTSEGSHIFT = 3;
    LIGHTBRIGHT = 2;
  }
}

static int R_StartMap(int level)
{
  return ((LIGHTLEVELS - LIGHTBRIGHT - level) * 64) / LIGHTLEVELS;
}

static int R_ClampLightRow(int level)
{
  return level < 0 ? 0 : level >= NUMCOLORMAPS ? NUMCOLORMAPS - 1 : level;
}

// The scale light does not depend on the view width; it is rebuilt with the
// view size because the light constants may have changed.
static void R_FillScaleLight(void)
{
  for (int t = 0; t < light_tables_colormaps; t++)
    for (int i = 0; i < LIGHTLEVELS; i++) {
      int startmap = R_StartMap(i);
      for (int j = 0; j < MAXLIGHTSCALE; j++)
        c_scalelight[t][i][j] = colormaps[t] + R_ClampLightRow(startmap - j / 2) * 256;
    }
}

static void R_FillZLight(void)
{
  for (int i = 0; i < LIGHTLEVELS; i++) {
    int startmap = R_StartMap(i);
    for (int j = 0; j < MAXLIGHTZ; j++) {
      int scale = FixedDiv(160 << FRACBITS, (j + 1) << LIGHTZSHIFT) >> LIGHTSCALESHIFT;
      int level = R_ClampLightRow(startmap - scale / 2);
      for (int t = 0; t < light_tables_colormaps; t++)
        c_zlight[t][i][j] = colormaps[t] + level * 256;
    }
  }
}

void R_ExecuteSetViewSize(void)
{
  setsizeneeded = vfalse;
  SetRatio(SCREENWIDTH, SCREENHEIGHT);

  if (setblocks == 11) {
    scaledviewwidth = SCREENWIDTH;
    viewheight = SCREENHEIGHT;
    freelookviewheight = viewheight;
  } else if (setblocks == 10) {
    scaledviewwidth = SCREENWIDTH;
    viewheight = SCREENHEIGHT - ST_SCALED_HEIGHT;
    freelookviewheight = SCREENHEIGHT;
  } else {
    scaledviewwidth = setblocks * SCREENWIDTH / 10;
    viewheight = ((SCREENHEIGHT - ST_SCALED_HEIGHT) * setblocks / 10) & ~7;
    freelookviewheight = setblocks * SCREENHEIGHT / 10;
  }

  viewwidth = scaledviewwidth;
  viewheightfrac = viewheight << FRACBITS;
  centery = viewheight / 2;
  centerx = viewwidth / 2;
  centerxfrac = centerx << FRACBITS;
  centeryfrac = centery << FRACBITS;

  unsigned h;
  if (tallscreen) {
    wide_centerx = centerx;
    h = (unsigned)SCREENHEIGHT * ratio_multiplier / ratio_scale;
  } else {
    wide_centerx = (int)((unsigned)centerx * ratio_multiplier / ratio_scale);
    h = (unsigned)SCREENHEIGHT;
  }

  projection = wide_centerx << FRACBITS;
  // In 64 bits: the product leaves 32 bits from about 4096 pixels on.
  projectiony = (fixed_t)(((int64_t)h * centerx * 320 / 200) / SCREENWIDTH) << FRACBITS;
  viewfocratio = (1.6f * centerx / wide_centerx) / ((float)SCREENWIDTH / (float)h);

  R_SetupViewScaling();
  R_InitBuffer(scaledviewwidth, viewheight);
  R_InitTextureMapping();

  pspritexscale = (wide_centerx << FRACBITS) / 160;
  pspriteyscale = (((int)((int64_t)viewwidth * h / SCREENWIDTH)) << FRACBITS) / 200;
  pspriteiscale = FixedDiv(FRACUNIT, pspritexscale);
  pspritexscale_f = (float)wide_centerx / 160.0f;
  pspriteyscale_f = ((float)h * viewwidth / SCREENWIDTH) / 200.0f;

  skyiscale = (fixed_t)((uint64_t)SCREENWIDTH * (200u << FRACBITS) /
                        ((uint64_t)viewwidth * (uint64_t)SCREENHEIGHT));
  R_InitSkyMap();

  for (int x = 0; x < viewwidth; x++) {
    screenheightarray[x] = viewheight;
    fixed_t cosadj = D_abs(finecosine[xtoviewangle[x] >> ANGLETOFINESHIFT]);
    distscale[x] = FixedDiv(FRACUNIT, cosadj);
  }

  if (c_zlight) {
    R_SetLightConstants();
    R_FillZLight();
    R_FillScaleLight();
  }
}

// ---------------------------------------------------------------------------
// Light tables
// ---------------------------------------------------------------------------

void R_InitLightTables(void)
{
  if (c_zlight) {
    Z_Free(c_zlight);
    Z_Free(c_scalelight);
  }
  light_tables_colormaps = numcolormaps;
  c_zlight = (zlight_t *)Z_Calloc((size_t)numcolormaps, sizeof(*c_zlight), PU_STATIC, NULL);
  c_scalelight = (scalelight_t *)Z_Calloc((size_t)numcolormaps, sizeof(*c_scalelight), PU_STATIC, NULL);
  R_SetLightConstants();
  R_FillZLight();
  R_FillScaleLight();
  fullcolormap = colormaps[0];
  zlight = c_zlight[0];
  scalelight = c_scalelight[0];
}

// ---------------------------------------------------------------------------
// Frame set-up
// ---------------------------------------------------------------------------

// The largest shift of the centre row by the pitch: keeps every row's
// distance from the centre, in 16.16, inside 32 bits at any resolution.
#define MAX_CENTERY_SHIFT 16383

void R_SetupFreelook(void)
{
  if (V_GetMode() == VID_MODEGL)
    return;

  centery = viewheight / 2;
  if (GetMouseLook()) {
    // A pitch from a savegame or a peer may be anything: hold it inside the
    // tangent table, which covers less than half a turn.
    int32_t pitch = (int32_t)viewpitch;
    const int32_t lowest = -(int32_t)(ANG90 - (1u << ANGLETOFINESHIFT));
    if (pitch > (int32_t)ANG90)
      pitch = (int32_t)ANG90;
    else if (pitch < lowest)
      pitch = lowest;
    // In 64 bits: near a quarter turn the tangent overflows FixedMul.
    int64_t dy = ((int64_t)focallength * finetangent[(ANG90 - (angle_t)pitch) >> ANGLETOFINESHIFT]) >>
                 (2 * FRACBITS);
    if (dy > MAX_CENTERY_SHIFT)
      dy = MAX_CENTERY_SHIFT;
    else if (dy < -MAX_CENTERY_SHIFT)
      dy = -MAX_CENTERY_SHIFT;
    centery += (int)dy;
  }
  centeryfrac = centery << FRACBITS;

  for (int i = 0; i < viewheight; i++) {
    fixed_t dy = D_abs(((i - centery) << FRACBITS) + FRACUNIT / 2);
    yslope[i] = FixedDiv(projectiony, dy);
  }
}

void R_SetupFrame(player_t *player)
{
  viewplayer = player;
  extralight = player->extralight;
  viewsin = finesine[viewangle >> ANGLETOFINESHIFT];
  viewcos = finecosine[viewangle >> ANGLETOFINESHIFT];

  R_SetupFreelook();

  int cm = 0;
  const sector_t *sec = player->mo->subsector->sector;
  if (sec->heightsec != -1) {
    const sector_t *s = &sectors[sec->heightsec];
    cm = viewz < s->floorheight ? s->bottommap : viewz > s->ceilingheight ? s->topmap : s->midmap;
    if (cm < 0 || cm >= numcolormaps)
      cm = 0;
  }
  zell_cm = cm;
  fullcolormap = colormaps[cm];
  R_InitLitColormap(fullcolormap);
  zlight = c_zlight[cm];
  scalelight = c_scalelight[cm];

  frame_fixedcolormap = player->fixedcolormap;
  if (frame_fixedcolormap < 0 || frame_fixedcolormap > 32) {
    I_Error("<fixedcolormap> value out of range: %d\n", frame_fixedcolormap);
    return;
  }
  if (frame_fixedcolormap) {
    fixedcolormap = fullcolormap + frame_fixedcolormap * 256;
    walllights = scalelightfixed;
    walllightsnext = scalelightfixed;
    for (int i = 0; i < MAXLIGHTSCALE; i++)
      scalelightfixed[i] = fixedcolormap;
  } else {
    fixedcolormap = NULL;
  }

  R_SetClipPlanes();
  if (V_GetMode() == VID_MODEGL || hudadd_crosshair)
    R_SetupMatrix();

  validcount++;
}

// ---------------------------------------------------------------------------
// Camera matrices
// ---------------------------------------------------------------------------

static void R_SetupViewport(void)
{
  int h = screenblocks == 10 || screenblocks == 11 ? SCREENHEIGHT : (screenblocks * SCREENHEIGHT / 10) & ~7;
  viewport[0] = viewwindowx;
  viewport[1] = SCREENHEIGHT + (h - viewheight) / 2 - (h + viewwindowy);
  viewport[2] = viewwidth;
  viewport[3] = h;
}

static void R_SetupPerspective(float fovy, float aspect, float znear)
{
  float f = 1.0f / tanf(fovy * (float)M_PI / 360.0f);
  memset(projMatrix, 0, sizeof(projMatrix));
  projMatrix[0] = f / aspect;
  projMatrix[5] = f;
  projMatrix[10] = -1.0f;
  projMatrix[11] = -1.0f;
  projMatrix[14] = -2.0f * znear;
}

// Map units in 16.16 to the OpenGL renderer's camera space (map units / 128).
#define MAP_TO_GL (1.0f / 8388608.0f)

static void R_BuildModelViewMatrix(void)
{
  float yaw = (270.0f - (float)(viewangle >> ANGLETOFINESHIFT) * 360.0f / FINEANGLES) * (float)M_PI / 180.0f;
  float pitch = 0.0f;
  if (V_GetMode() == VID_MODEGL)
    pitch = (float)(viewpitch >> ANGLETOFINESHIFT) * 360.0f / FINEANGLES * (float)M_PI / 180.0f;

  float cy = cosf(yaw), sy = sinf(yaw), cp = cosf(pitch), sp = sinf(pitch);
  float r[3][3] = {
    {cy, 0.0f, sy},
    {sy * sp, cp, -sp * cy},
    {-sy * cp, sp, cp * cy},
  };
  float eye[3] = {-(float)viewx * MAP_TO_GL, (float)viewz * MAP_TO_GL, (float)viewy * MAP_TO_GL};

  memset(modelMatrix, 0, sizeof(modelMatrix));
  for (int row = 0; row < 3; row++) {
    for (int col = 0; col < 3; col++)
      modelMatrix[col * 4 + row] = r[row][col];
    modelMatrix[12 + row] = -(r[row][0] * eye[0] + r[row][1] * eye[1] + r[row][2] * eye[2]);
  }
  modelMatrix[15] = 1.0f;
}

void R_SetupMatrix(void)
{
  R_SetupViewport();
  if (V_GetMode() == VID_MODEGL) {
    R_SetupPerspective(render_fovy, render_ratio, (float)gl_nearclip / 100.0f);
  } else {
    double half = tan((double)FieldOfView * 360.0 / FINEANGLES * M_PI / 180.0 / 2.0) / 1.6;
    R_SetupPerspective((float)(2.0 * atan(half) * 180.0 / M_PI), 1.6f, 0.05f);
  }
  R_BuildModelViewMatrix();
}

static void R_MultMatrixVecd(const float m[16], const float in[4], float out[4])
{
  for (int i = 0; i < 4; i++)
    out[i] = in[0] * m[i] + in[1] * m[i + 4] + in[2] * m[i + 8] + in[3] * m[i + 12];
}

int R_Project(float objx, float objy, float objz, float *winx, float *winy, float *winz)
{
  float in[4] = {objx, objy, objz, 1.0f}, out[4];
  R_MultMatrixVecd(modelMatrix, in, out);
  R_MultMatrixVecd(projMatrix, out, in);
  if (in[3] == 0.0f)
    return 0;
  for (int i = 0; i < 3; i++)
    in[i] = in[i] / in[3] * 0.5f + 0.5f;
  *winx = in[0] * viewport[2] + viewport[0];
  *winy = in[1] * viewport[3] + viewport[1];
  *winz = in[2];
  return 1;
}

// ---------------------------------------------------------------------------
// Angles and sides
// ---------------------------------------------------------------------------

// The angle of the slope a / b for 0 <= a <= b, from the arctangent table.
static inline angle_t R_TanToAngle(uint32_t a, uint32_t b)
{
  return tantoangle[SlopeDiv(a, b)];
}

// Negation that wraps: the comparisons below are those of 32-bit signed
// numbers, the most negative one included.
static inline int32_t R_Neg(int32_t v) { return (int32_t)(0u - (uint32_t)v); }

angle_t R_PointToAngle2(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2)
{
  int32_t x = (int32_t)((uint32_t)x2 - (uint32_t)x1);
  int32_t y = (int32_t)((uint32_t)y2 - (uint32_t)y1);
  if (!x && !y)
    return 0;
  if (x >= 0) {
    if (y >= 0)
      return y < x ? R_TanToAngle(y, x) : ANG90 - 1 - R_TanToAngle(x, y);
    y = R_Neg(y);
    return y < x ? 0u - R_TanToAngle(y, x) : ANG270 + R_TanToAngle(x, y);
  }
  x = R_Neg(x);
  if (y >= 0)
    return y < x ? ANG180 - 1 - R_TanToAngle(y, x) : ANG90 + R_TanToAngle(x, y);
  y = R_Neg(y);
  return y < x ? ANG180 + R_TanToAngle(y, x) : ANG270 - 1 - R_TanToAngle(x, y);
}

int R_PointOnSide(fixed_t x, fixed_t y, const node_t *node)
{
  if (!node->dx)
    return x <= node->x ? node->dy > 0 : node->dy < 0;
  if (!node->dy)
    return y <= node->y ? node->dx < 0 : node->dx > 0;
  x = (fixed_t)((uint32_t)x - (uint32_t)node->x);
  y = (fixed_t)((uint32_t)y - (uint32_t)node->y);
  // Opposite signs decide without a multiplication.
  if ((node->dy ^ node->dx ^ x ^ y) < 0)
    return (node->dy ^ x) < 0;
  return FixedMul(y, node->dx >> FRACBITS) >= FixedMul(node->dy >> FRACBITS, x);
}

// The loader refuses trees whose children name nodes or subsectors that do not
// exist, or that lead round in a circle, so the descent always ends.
subsector_t *R_PointInSubsector(fixed_t x, fixed_t y)
{
  if (numnodes == 0)
    return subsectors;
  int nodenum = numnodes - 1;
  while (!((unsigned)nodenum & NF_SUBSECTOR))
    nodenum = nodes[nodenum].children[R_PointOnSide(x, y, nodes + nodenum)];
  return &subsectors[(unsigned)nodenum & ~NF_SUBSECTOR];
}

angle_t R_PointToAngle(fixed_t x, fixed_t y)
{
  return R_PointToAngle2(viewx, viewy, x, y);
}

angle_t R_PointToAngleEx(fixed_t x, fixed_t y)
{
  static int32_t old_dx, old_dy;
  static angle_t old_result;
  static vboolean cached;

  int32_t dx = (int32_t)((uint32_t)x - (uint32_t)viewx);
  int32_t dy = (int32_t)((uint32_t)y - (uint32_t)viewy);
  if (!render_precise && V_GetMode() == VID_MODE32 && dx < 0x1FFFFFFE && dx > -0x1FFFFFFE &&
      dy < 0x1FFFFFFE && dy > -0x1FFFFFFE)
    return R_PointToAngle(x, y);

  if (cached && dx == old_dx && dy == old_dy)
    return old_result;
  float a = (float)atan2((double)dy, (double)dx);
  // +pi is 2^31, which only a wider integer holds before it wraps to a turn.
  int64_t t = (int64_t)((double)a * (2147483648.0 / M_PI));
  old_dx = dx;
  old_dy = dy;
  old_result = (angle_t)(uint32_t)t;
  cached = vtrue;
  return old_result;
}

angle_t R_PointToPseudoAngle(fixed_t x, fixed_t y)
{
  double dx = (double)x - viewx;
  double dy = (double)y - viewy;
  if (dx == 0 && dy == 0)
    return 0;
  double p = dy / (fabs(dx) + fabs(dy));
  if (dx < 0)
    p = 2 - p;
  return (angle_t)(uint32_t)(int64_t)(p * 1073741824.0);
}

angle_t R_GetVertexViewAngle(vertex_t *v)
{
  if (v->angletime != r_frame_count) {
    v->angletime = r_frame_count;
    v->viewangle = R_PointToAngleEx(v->x, v->y);
  }
  return v->viewangle;
}

angle_t R_GetVertexViewAngleGL(vertex_t *v)
{
  if (v->angletime != r_frame_count) {
    v->angletime = r_frame_count;
    v->viewangle = R_PointToPseudoAngle(v->x, v->y);
  }
  return v->viewangle;
}

int R_PointOnSegSide(fixed_t x, fixed_t y, const seg_t *line)
{
  fixed_t lx = line->v1->x, ly = line->v1->y;
  fixed_t ldx = (fixed_t)((uint32_t)line->v2->x - (uint32_t)lx);
  fixed_t ldy = (fixed_t)((uint32_t)line->v2->y - (uint32_t)ly);
  if (!ldx)
    return x <= lx ? ldy > 0 : ldy < 0;
  if (!ldy)
    return y <= ly ? ldx < 0 : ldx > 0;
  x = (fixed_t)((uint32_t)x - (uint32_t)lx);
  y = (fixed_t)((uint32_t)y - (uint32_t)ly);
  // Opposite signs decide without a multiplication.
  if ((ldy ^ ldx ^ x ^ y) < 0)
    return (ldy ^ x) < 0;
  return FixedMul(y, ldx >> FRACBITS) >= FixedMul(ldy >> FRACBITS, x);
}

// ---------------------------------------------------------------------------
// The frame
// ---------------------------------------------------------------------------

void R_RenderPlayerView(player_t *player)
{
  // A player between bodies (a network state mid-respawn) has no view.
  if (!player->mo || !player->mo->subsector)
    return;

  vboolean automap_full = (automapmode & am_active) && !(automapmode & am_overlay);
  r_frame_count++;

  R_SetupFrame(player);
  R_ClearClipSegs();
  R_ClearDrawSegs();
  R_ClearPlanes();
  R_ClearSprites();

  const vboolean gl = V_GetMode() == VID_MODEGL;
  if (gl) {
    glq_InitDrawScene();
    if (!automap_full)
      glq_StartDrawScene();
  } else if (flashing_hom) {
    V_FillRect(0, viewwindowx, viewwindowy, viewwidth, viewheight, gametic % 20 <= 8 ? 176 : 0);
    R_DrawViewBorder();
  }

  if (gl) {
    angle_t a = glq_FrustumAngle();
    glq_clipper_Clear();
    glq_clipper_SafeAddClipRangeRealAngles(viewangle + a, viewangle - a);
    glq_FrustrumSetup();
  }

  if (!gl)
    V_MarkDrawn(0, viewwindowx, viewwindowy, viewwidth, viewheight);
  SMP_WakeRenderer();
  R_RenderBSPNode(numnodes - 1);
  if (!gl) {
    R_DrawPlanes();
    R_PrepareMasked();
  }
  SMP_FrontEndSleep();
  R_ResetColumnBuffer();

  if (!gl) {
    R_DrawMasked();
    R_ResetColumnBuffer();
  }

  if (gl && !automap_full) {
    glq_DrawScene(player);
    glq_EndDrawScene();
  }
}

// ---------------------------------------------------------------------------
// Statistics
// ---------------------------------------------------------------------------

void R_ClearStats(void)
{
  rendered_segs = 0;
  rendered_visplanes = 0;
  rendered_vissprites = 0;
}

void R_ShowStats(void)
{
  static unsigned lasttime;
  static unsigned frames;

  frames++;
  unsigned now = I_GetTicks();
  if (now - lasttime < 1000)
    return;
  renderer_fps = (int)(frames * 1000u / (now - lasttime));
  if (rendering_stats) {
    if (V_GetMode() == VID_MODEGL)
      P_Printf(consoleplayer, "Frame rate %d fps\nWalls %d, Flats %d, Sprites %d\n", renderer_fps,
               rendered_segs, rendered_visplanes, rendered_vissprites);
    else
      P_Printf(consoleplayer, "Frame rate %d fps\nSegs %d, Visplanes %d, Sprites %d\n", renderer_fps,
               rendered_segs, rendered_visplanes, rendered_vissprites);
  }
  lasttime = now;
  frames = 0;
}
