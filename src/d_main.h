// Start-up sequence.
#ifndef D_MAIN_H
#define D_MAIN_H

void D_VornMain(void);
void L_SetupConsoleMasks(void);

#endif
