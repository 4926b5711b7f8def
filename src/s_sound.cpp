// Sound effects and music. Stand-ins until the sound layer is built: nothing
// plays.

#include "s_sound.h"

void S_StartSound(mobj_t *, int) {}
void S_UpdateSounds(mobj_t *) {}
void S_PauseSound(void) {}
void S_ResumeSound(void) {}
void T_MAPMusic(void) {}
void S_Init(int, int) {}
