// Frame interpolation.
//
// Sections: switches; the view; the world list; blending and restoring;
// thinkers.
//
// A frame between two tics shows every value v as p + (c - p) * frac, where
// p is the previous tic's value and c the current one; the world values are
// written into the sectors and sides for the frame and their true values put
// back right after it, so that nothing the game reads ever sees a blend. The
// game itself never depends on what is drawn: demos and network games stay in
// step whatever the frame rate.

#include "r_fps.h"

#include "d_loop.h"
#include "g_demo.h"
#include "g_state.h"
#include "gl_vertex.h"
#include "i_timer.h"
#include "m_settings.h"
#include <cstdint>
#include "d_player.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "tables.h"
#include "vtypes.h"
#include "p_setup.h"
#include "p_ceilng.h"
#include "p_doors.h"
#include "p_floor.h"
#include "p_plats.h"
#include "p_scroll.h"
#include "d_items.h"
#include "r_sky.h"
#include "p_walkcam.h"
#include "r_main.h"
#include "v_video.h"
#include "z_zone.h"

// ---------------------------------------------------------------------------
// Switches
// ---------------------------------------------------------------------------

int movement_smooth;
int renderer_fps;
int movement_smooth_default;
int interpolation_maxobjects;

void R_InitInterpolation(void)
{
  tic_vars.msec = (float)realtic_clock_rate * 35 / 100000;
}

void M_ChangeUncappedFrameRate(void)
{
  movement_smooth = singletics ? 0 : movement_smooth_default;
}

// ---------------------------------------------------------------------------
// The view
// ---------------------------------------------------------------------------

vboolean NoInterpolateView;
vboolean didInterp;
static mobj_t *oviewer;

static void R_DoAnInterpolation(int i, fixed_t frac);

static inline fixed_t Blend(fixed_t p, fixed_t c, fixed_t frac)
{
  return p + FixedMul(frac, c - p);
}

// Angles blend the short way round: their difference is taken as signed.
static inline angle_t BlendAngle(angle_t p, angle_t c, fixed_t frac)
{
  return p + (angle_t)FixedMul(frac, (fixed_t)(c - p));
}

void R_ResetViewInterpolation(void)
{
  NoInterpolateView = vtrue;
}

void R_InterpolateView(player_t *player)
{
  // A player between bodies has no view of its own; the last view stays
  // and nothing of the world is blended for it.
  viewplayer = player;
  mobj_t *mo = player->mo;
  if (!mo) {
    tic_vars.frac = FRACUNIT;
    return;
  }

  vboolean still = (paused && !walkcamera.type) || (menuactive && !demoplayback);
  tic_vars.frac = still ? FRACUNIT : I_GetTimeFrac();
  if (mo != oviewer || still) {
    R_ResetViewInterpolation();
    oviewer = mo;
  }
  const fixed_t frac = tic_vars.frac;
  const angle_t offset = (angle_t)viewangleoffset;

  if (movement_smooth) {
    if (NoInterpolateView) {
      NoInterpolateView = vfalse;
      player->prev_viewz = player->viewz;
      player->prev_viewangle = mo->angle + offset;
      player->prev_viewpitch = mo->pitch;
      P_ResetWalkcam();
    }
    if (walkcamera.type == 2) {
      viewx = Blend(walkcamera.PrevX, walkcamera.x, frac);
      viewy = Blend(walkcamera.PrevY, walkcamera.y, frac);
      viewz = Blend(walkcamera.PrevZ, walkcamera.z, frac);
    } else {
      viewx = Blend(mo->PrevX, mo->x, frac);
      viewy = Blend(mo->PrevY, mo->y, frac);
      viewz = Blend(player->prev_viewz, player->viewz, frac);
    }
    if (walkcamera.type) {
      viewangle = BlendAngle(walkcamera.PrevAngle, walkcamera.angle, frac);
      viewpitch = BlendAngle(walkcamera.PrevPitch, walkcamera.pitch, frac);
    } else {
      viewangle = BlendAngle(player->prev_viewangle, R_SmoothPlaying_Get(player) + offset, frac);
      viewpitch = BlendAngle(player->prev_viewpitch, mo->pitch, frac);
    }
  } else {
    if (walkcamera.type == 2) {
      viewx = walkcamera.x;
      viewy = walkcamera.y;
      viewz = walkcamera.z;
    } else {
      viewx = mo->x;
      viewy = mo->y;
      viewz = player->viewz;
    }
    if (walkcamera.type) {
      viewangle = walkcamera.angle;
      viewpitch = walkcamera.pitch;
    } else {
      viewangle = R_SmoothPlaying_Get(player) + offset;
      viewpitch = mo->pitch;
    }
  }

  if (!paused && movement_smooth) {
    didInterp = frac != FRACUNIT;
    if (didInterp)
      for (int i = numinterpolations - 1; i >= 0; i--)
        R_DoAnInterpolation(i, frac);
  }
}

// ---------------------------------------------------------------------------
// The world list
// ---------------------------------------------------------------------------

int numinterpolations;
int interpolations_max;
interpolation_t *curipos;
fixed2_t *oldipos;
fixed2_t *bakipos;

// The back reference of a value: 0 when not registered, else the 1-based
// index of its entry. Null for the kinds that are never registered.
static int *BackReference(interpolation_type_e type, void *address)
{
  sector_t *sector = (sector_t *)address;
  switch (type) {
  case INTERP_SectorFloor:
    return &sector->INTERP_SectorFloor;
  case INTERP_SectorCeiling:
    return &sector->INTERP_SectorCeiling;
  case INTERP_WallPanning:
    return &((side_t *)address)->INTERP_WallPanning;
  case INTERP_FloorPanning:
    return &sector->INTERP_FloorPanning;
  case INTERP_CeilingPanning:
    return &sector->INTERP_CeilingPanning;
  default:
    return NULL;
  }
}

// The live value(s) of an entry: one for heights, two for offsets.
static int EntryValues(const interpolation_t *e, fixed_t **v)
{
  sector_t *sector = (sector_t *)e->address;
  side_t *side = (side_t *)e->address;
  switch (e->type) {
  case INTERP_SectorFloor:
    v[0] = &sector->floorheight;
    return 1;
  case INTERP_SectorCeiling:
    v[0] = &sector->ceilingheight;
    return 1;
  case INTERP_WallPanning:
    v[0] = &side->rowoffset;
    v[1] = &side->textureoffset;
    return 2;
  case INTERP_FloorPanning:
    v[0] = &sector->floor_xoffs;
    v[1] = &sector->floor_yoffs;
    return 2;
  case INTERP_CeilingPanning:
    v[0] = &sector->ceiling_xoffs;
    v[1] = &sector->ceiling_yoffs;
    return 2;
  default:
    return 0;
  }
}

static void CopyValues(const interpolation_t *e, fixed2_t *to)
{
  fixed_t *v[2];
  int n = EntryValues(e, v);
  if (n > 0)
    to->a = *v[0];
  if (n > 1)
    to->b = *v[1];
}

static void WriteValues(const interpolation_t *e, const fixed2_t *from)
{
  fixed_t *v[2];
  int n = EntryValues(e, v);
  if (n > 0)
    *v[0] = from->a;
  if (n > 1)
    *v[1] = from->b;
}

void R_SetInterpolation(interpolation_type_e type, void *address)
{
  int *ref = BackReference(type, address);
  if (!ref || *ref)
    return;

  if (numinterpolations >= interpolations_max) {
    int newmax = interpolations_max ? interpolations_max * 2 : 256;
    if (interpolation_maxobjects > 0 && newmax > interpolation_maxobjects)
      newmax = interpolation_maxobjects;
    if (newmax <= interpolations_max)
      return;
    curipos = (interpolation_t *)Z_Realloc(curipos, sizeof(*curipos) * (size_t)newmax, PU_STATIC, NULL);
    oldipos = (fixed2_t *)Z_Realloc(oldipos, sizeof(*oldipos) * (size_t)newmax, PU_STATIC, NULL);
    bakipos = (fixed2_t *)Z_Realloc(bakipos, sizeof(*bakipos) * (size_t)newmax, PU_STATIC, NULL);
    interpolations_max = newmax;
  }

  interpolation_t *e = &curipos[numinterpolations];
  e->type = type;
  e->address = address;
  CopyValues(e, &oldipos[numinterpolations]);
  bakipos[numinterpolations] = oldipos[numinterpolations];
  numinterpolations++;
  *ref = numinterpolations;
}

void R_StopInterpolation(interpolation_type_e type, void *address)
{
  int *ref = BackReference(type, address);
  if (!ref || !*ref)
    return;
  int k = *ref;
  int last = numinterpolations - 1;
  curipos[k - 1] = curipos[last];
  oldipos[k - 1] = oldipos[last];
  bakipos[k - 1] = bakipos[last];
  *BackReference(curipos[k - 1].type, curipos[k - 1].address) = k;
  *ref = 0;
  numinterpolations--;
}

// Also with interpolation off: the list must never outlive the level whose
// sectors it points into. Only registered values hold a back reference, and
// a level's sectors and sides are loaded with none, so clearing those of
// the list clears them all; the arrays themselves may be gone already when
// a level failed to load.
void R_StopAllInterpolations(void)
{
  for (int i = 0; i < numinterpolations; i++)
    *BackReference(curipos[i].type, curipos[i].address) = 0;
  numinterpolations = 0;
  didInterp = vfalse;
}

void R_UpdateInterpolations(void)
{
  if (!movement_smooth)
    return;
  for (int i = 0; i < numinterpolations; i++)
    CopyValues(&curipos[i], &oldipos[i]);
}

// ---------------------------------------------------------------------------
// Blending and restoring
// ---------------------------------------------------------------------------

static void R_DoAnInterpolation(int i, fixed_t frac)
{
  const interpolation_t *e = &curipos[i];
  fixed_t *v[2];
  int n = EntryValues(e, v);
  const fixed_t old[2] = {oldipos[i].a, oldipos[i].b};
  fixed_t *bak[2] = {&bakipos[i].a, &bakipos[i].b};
  for (int k = 0; k < n; k++) {
    *bak[k] = *v[k];
    *v[k] = old[k] + FixedMul(*v[k] - old[k], frac);
  }
  // Seamless OpenGL walls split at the heights of their neighbours.
  if ((e->type == INTERP_SectorFloor || e->type == INTERP_SectorCeiling) && gl_seamless &&
      V_GetMode() == VID_MODEGL)
    glq_UpdateSplitData((sector_t *)e->address);
}

void R_RestoreInterpolations(void)
{
  if (!didInterp)
    return;
  didInterp = vfalse;
  for (int i = numinterpolations - 1; i >= 0; i--)
    WriteValues(&curipos[i], &bakipos[i]);
}

// ---------------------------------------------------------------------------
// Thinkers
// ---------------------------------------------------------------------------

// What a thinker drives: up to two entries.
static int R_InterpolationGetData(thinker_t *th, interpolation_type_e *type, void **address)
{
  think_t f = th->function;
  if (f == T_MoveFloor || f == T_PlatRaise) {
    // Both records keep the sector in the same field name.
    type[0] = INTERP_SectorFloor;
    address[0] = f == T_MoveFloor ? (void *)((floormove_t *)th)->sector
                                           : (void *)((plat_t *)th)->sector;
    return 1;
  }
  if (f == T_MoveCeiling || f == T_VerticalDoor) {
    type[0] = INTERP_SectorCeiling;
    address[0] = f == T_MoveCeiling ? (void *)((ceiling_t *)th)->sector
                                             : (void *)((vldoor_t *)th)->sector;
    return 1;
  }
  if (f == T_MoveElevator) {
    sector_t *sector = ((elevator_t *)th)->sector;
    type[0] = INTERP_SectorFloor;
    address[0] = sector;
    type[1] = INTERP_SectorCeiling;
    address[1] = sector;
    return 2;
  }
  if (f == T_Scroll) {
    const scroll_t *s = (const scroll_t *)th;
    switch (s->type) {
    case sc_side:
      type[0] = INTERP_WallPanning;
      address[0] = &sides[s->affectee];
      return 1;
    case sc_floor:
      type[0] = INTERP_FloorPanning;
      address[0] = &sectors[s->affectee];
      return 1;
    case sc_ceiling:
      type[0] = INTERP_CeilingPanning;
      address[0] = &sectors[s->affectee];
      return 1;
    default:
      return 0;
    }
  }
  return 0;
}

// Registers or unregisters every value the thinker drives.
static void ForEachDrivenValue(thinker_t *th, void (*apply)(interpolation_type_e type, void *address))
{
  if (!movement_smooth)
    return;
  interpolation_type_e type[2];
  void *address[2];
  int n = R_InterpolationGetData(th, type, address);
  for (int i = 0; i < n; i++)
    apply(type[i], address[i]);
}

void R_ActivateThinkerInterpolations(thinker_t *th)
{
  ForEachDrivenValue(th, R_SetInterpolation);
}

void R_StopInterpolationIfNeeded(thinker_t *th)
{
  ForEachDrivenValue(th, R_StopInterpolation);
}

void R_ActivateSectorInterpolations(void)
{
  if (!movement_smooth)
    return;
  for (int i = 0; i < numsectors; i++) {
    if (sectors[i].floordata)
      R_SetInterpolation(INTERP_SectorFloor, &sectors[i]);
    if (sectors[i].ceilingdata)
      R_SetInterpolation(INTERP_SectorCeiling, &sectors[i]);
  }
}
