// The title loop: pages and demos shown while no game runs.
#ifndef D_TITLE_H
#define D_TITLE_H

extern int demosequence;  // the current step, -1 before the first

// Enters the attract sequence from its first step.
void D_StartTitle(void);
// Asks for the next step at the start of the next tic.
void D_AdvanceDemo(void);
void D_DoAdvanceDemo(void);
void D_PageTicker(void);
void D_PageDrawer(void);

#endif
