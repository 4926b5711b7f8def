// The title loop: pages and demos shown while no game runs.
#ifndef D_TITLE_H
#define D_TITLE_H

void D_DoAdvanceDemo(void);
void D_PageTicker(void);
void D_PageDrawer(void);

#endif
