// Setting handlers: the functions that make a changed setting take effect,
// the limits of the view pitch, mouse acceleration, the step rule of the
// game-speed keys, the projection values that follow from the field of view,
// and the edge smoothing of transparent textures.
#ifndef M_SETTINGS_H
#define M_SETTINGS_H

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

// Mouse acceleration: mouse_acceleration / 100 + 1 ("mouse_acceleration" 0 is
// off).
extern float mouse_accelfactor;

// The current pitch and its limits: angles compared as signed numbers, the
// upward limit positive.
extern angle_t viewpitch;
extern int maxViewPitch, minViewPitch;

// Set by M_ChangeFOV, read by both renderers.
extern float render_fovratio, render_ratio, render_multiplier, render_fovy;
extern float screen_skybox_zplane, skyUpAngle, skyUpShift, skyscale;

// "render_precise": exact wall and plane arithmetic.
extern int render_precise;
// While non-zero, screen multiply clears the frame first (1, 2, then 0).
extern int interlaced_scanning_requires_clearing;

int GetMouseLook(void);
vboolean HaveMouseLook(void);
void CheckPitch(angle_t *pitch);

int AccelerateMouse(int val);
void MouseAccelChanging(void);

// The appliers, each called after its setting changed.
void M_ChangeSpeed(void);
void M_ChangeMouseLook(void);
void M_ChangeMouseInvert(void);
void M_ChangeMaxViewPitch(void);
void M_ChangeRenderPrecise(void);
void M_ChangeScreenMultipleFactor(void);
void M_ChangeInterlacedScanning(void);
void M_ChangeMultiSample(void);
void M_ChangeFOV(void);
void M_ChangeAspectRatio(void);
void M_ChangeStretch(void);
void M_ChangeSpriteClip(void);
void M_ChangeAllowZellColormaps(void);
void M_ChangeTextureUseHires(void);
void M_ChangeTextureHQResize(void);
void ResolveColormapsHiresConflict(void);

// The mouse page's look and acceleration sliders: 0 lowers, 1 raises.
void M_MouseMLook(int choice);
void M_MouseAccel(int choice);

// The next value of a setting stepped by a key: by step, or with step 0 by
// the size of the value; a step back undoes the previous one, and a step
// never jumps over defval.
int StepwiseSum(int value, int direction, int step, int minval, int maxval, int defval);

// Gives the fully transparent texels of a w x h RGBA image the colour of an
// opaque neighbour, so filtering does not bleed black into the edges. True
// when the first texel is transparent or a texel was filled; nothing for
// images of 8 texels or fewer across or down.
vboolean SmoothEdges(byte *buffer, int w, int h);

#endif
