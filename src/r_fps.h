// Frame interpolation: frames drawn between two game tics show the view, and
// the heights and texture offsets of moving sectors and scrolling walls, as a
// blend of the previous tic and the current one; the blended world values
// are put back after the frame, bit for bit. Also the frame-rate count.
#ifndef R_FPS_H
#define R_FPS_H

#include "d_player.h"
#include "m_fixed.h"
#include "p_tick.h"
#include "r_defs.h"
#include "vtypes.h"

extern int movement_smooth;   // frame interpolation on when non-zero
extern int renderer_fps;      // frames drawn in the last second
extern int movement_smooth_default;    // the configured choice ("uncapped_framerate")
extern int interpolation_maxobjects;   // 0: no limit

// What an entry of the world list blends. A single value uses the first
// slot of its pair; the vertex kind is never registered.
typedef enum {
  INTERP_SectorFloor,      // sector floor height
  INTERP_SectorCeiling,    // sector ceiling height
  INTERP_Vertex,
  INTERP_WallPanning,      // side: row offset, then texture offset
  INTERP_FloorPanning,     // sector floor x, then y offset
  INTERP_CeilingPanning,   // sector ceiling x, then y offset
} interpolation_type_e;

typedef struct {
  interpolation_type_e type;
  void *address;  // the sector_t or side_t
} interpolation_t;

typedef struct {
  fixed_t a, b;
} fixed2_t;

// The world list: three parallel arrays of numinterpolations entries.
extern int numinterpolations;
extern int interpolations_max;
extern interpolation_t *curipos;
extern fixed2_t *oldipos;
extern fixed2_t *bakipos;

extern vboolean NoInterpolateView;  // the next frame restarts the view blend
extern vboolean didInterp;          // world values are blended now and must be restored

// Sets the interpolation's tic rate, tics per millisecond, from the game speed.
void R_InitInterpolation(void);
// Interpolation follows the setting, and stays off in single-tic mode.
void M_ChangeUncappedFrameRate(void);

// Sets the view of the frame (viewx .. viewpitch, viewplayer, tic_vars.frac)
// and blends the world list; before each drawn frame. A player without a
// body leaves the view as it was and blends nothing.
void R_InterpolateView(player_t *player);
// Puts every blended world value back; after the frame.
void R_RestoreInterpolations(void);
// The next frame shows no motion from before (teleports, wipes, view jumps).
void R_ResetViewInterpolation(void);
// Before every game tic: the current values become the previous ones.
void R_UpdateInterpolations(void);

// Registers one value of a sector or side; nothing when it is registered
// already, for the vertex kind, or when the list is at its cap.
void R_SetInterpolation(interpolation_type_e type, void *address);
// Unregisters it (the last entry takes its place); nothing when not registered.
void R_StopInterpolation(interpolation_type_e type, void *address);
// Empties the list and clears every back reference; at level set-up.
void R_StopAllInterpolations(void);

// The hooks of the thinker list: a mover or scroller that starts to run
// registers what it drives, one that is removed unregisters it. Movers are
// told by their think functions (T_MoveFloor, T_PlatRaise: the floor;
// T_MoveCeiling, T_VerticalDoor: the ceiling; T_MoveElevator: both;
// T_Scroll by kind: a side's offsets, a floor's or a ceiling's); other
// thinkers change nothing.
void R_ActivateThinkerInterpolations(thinker_t *th);
void R_StopInterpolationIfNeeded(thinker_t *th);
// After a saved game or network state is loaded: every sector with an active
// floor or ceiling mover gets its entry.
void R_ActivateSectorInterpolations(void);

#endif
