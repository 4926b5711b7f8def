// The title loop: pages and demos shown, one after the other, while no game
// runs.
#ifndef D_TITLE_H
#define D_TITLE_H

#include "vtypes.h"

extern int demosequence;       // the current step, -1 before the first
extern int pagetic;            // tics left on the current page
extern const char *pagename;   // the page's lump; null draws the credits

// Enters the attract sequence from its first step.
void D_StartTitle(void);
// Asks for the next step at the start of the next tic.
void D_AdvanceDemo(void);
// Takes the next step; the tic runner calls it when a step was asked for.
void D_DoAdvanceDemo(void);
void D_PageTicker(void);
void D_PageDrawer(void);

// The steps' actions, each given the step's lump name.
void D_SetPageName(const char *name);
void D_DrawTitle1(const char *name);
void D_DrawTitle2(const char *name);

#endif
