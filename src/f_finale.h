// Finale: the story text typed out over a flat after certain levels, then
// the end picture, the scrolling picture with its closing animation, the
// next level, or the cast call of the game's monsters.
#ifndef F_FINALE_H
#define F_FINALE_H

#include "d_event.h"
#include "info.h"
#include "vtypes.h"

// One row of the cast call: the name (a pointer to a replaceable text) and
// the monster shown.
typedef struct {
  const char **name;
  mobjtype_t type;
} castinfo_t;

// 17 rows and a terminating row with a null name.
extern castinfo_t castorder[18];

// 0 the text, 1 the end picture, 2 the cast call; tics in the stage.
extern int finalestage, finalecount;
extern const char *finaletext, *finaleflat;
// The player hurried the text once.
extern int midstage;

extern int castnum, casttics, castframes;
extern state_t *caststate;
extern vboolean castdeath, castonmelee, castattacking;

vboolean F_Responder(event_t *ev);
void F_Ticker(void);
void F_Drawer(void);
// Chooses the music, flat and text for the level just won and starts the text.
void F_StartFinale(void);

#endif
