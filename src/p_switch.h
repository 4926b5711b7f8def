// Switch textures, buttons and animated flats and textures: the SWITCHES and
// ANIMATED tables read at start-up, a used switch's texture flip with the
// timed return of repeatable ones, and the per-tic steps that advance the
// animations and the buttons.
#ifndef P_SWITCH_H
#define P_SWITCH_H

#include "p_mobj.h"
#include "r_defs.h"
#include "vtypes.h"

// ---------------------------------------------------------------------------
// Switches and buttons
// ---------------------------------------------------------------------------

// The side texture a button swapped.
typedef enum { top, middle, bottom } bwhere_e;

typedef struct {
  line_t *line;
  bwhere_e where;
  int btexture;      // the texture to put back
  int btimer;        // tics left; 0: the slot is free
  mobj_t *soundorg;  // the line's sound origin
} button_t;

#define MAXBUTTONS 16
#define BUTTONTIME 35  // tics a repeatable switch stays pressed

extern button_t buttonlist[MAXBUTTONS];

// Texture numbers in pairs (off, on), ended by -1.
extern int *switchlist;
extern int numswitches;

// Reads SWITCHES, the pairs of the game edition's episode and below; a
// name that is no texture is left out with a warning (a debug line for the
// engine's own default list). A missing lump is fatal.
void P_InitSwitchList(void);
// A used switch line: its front side's texture flips to the other of its
// pair with a click; a repeatable one (useAgain) comes back after a second,
// a once-only one loses its special.
void P_ChangeSwitchTexture(line_t *line, int useAgain);
// Records a pressed switch to put back after `time` tics; nothing when the
// line is pressed already.
void P_StartButton(line_t *line, bwhere_e w, int texture, int time);
// The other texture of the pair of the side's top, middle or bottom
// texture, -1 when none.
int GetPairForSwitchTexture(side_t *side);
// Frees every button slot; at each level start.
void P_ClearButtons(void);
// The per-tic button step: the timers run down and pressed switches return.
void P_UpdateButtons(void);

// ---------------------------------------------------------------------------
// Animations
// ---------------------------------------------------------------------------

typedef struct {
  vboolean istexture;
  int picnum;   // the last picture of the cycle
  int basepic;  // the first
  int numpics;
  int speed;    // tics per picture
} anim_t;

extern anim_t *anims;
extern anim_t *lastanim;  // one past the last animation

// Per wall texture and per flat: the animation it belongs to (NULL when
// none) and its 1-based position in it; read by the OpenGL renderer.
typedef struct {
  int index;
  anim_t *anim;
} TAnimItemParam;

extern TAnimItemParam *anim_textures;
extern TAnimItemParam *anim_flats;

// Reads ANIMATED; a cycle whose first picture does not exist is left out,
// one whose last does not is left out with a warning (a debug line for the
// engine's own default list), one of fewer than two pictures is fatal, as is
// a missing lump.
void P_InitPicAnims(void);
void MarkAnimatedTextures(void);
// The per-tic animation step: every picture of a cycle is drawn as the one
// the level time has reached from its place in the cycle.
void P_UpdateAnimations(void);
// The translations are not archived: a loaded game gets those its level
// time would have left, as if it had been played up to it.
void P_RestoreAnimations(void);

#endif
