// The screen wipe between game states.
#ifndef F_WIPE_H
#define F_WIPE_H

void wipe_StartScreen(void);
void wipe_EndScreen(void);
// Advances the melt; 1 when it finished.
int wipe_ScreenWipe(int tics);

#endif
