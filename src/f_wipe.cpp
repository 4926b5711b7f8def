// The screen wipe. Stand-in until the video layer's melt exists: there is no
// picture to melt, so every wipe is finished at once.

#include "f_wipe.h"

void wipe_StartScreen(void) {}
void wipe_EndScreen(void) {}
int wipe_ScreenWipe(int) { return 1; }
