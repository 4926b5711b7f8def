// Sound effects and music, as the game drives them.
#ifndef S_SOUND_H
#define S_SOUND_H

#include "d_interim.h"

// The origin is a map object, or null to be heard everywhere.
// (Re)initialises the channels and the volumes.
void S_Init(int sfxVolume, int musicVolume);
void S_StartSound(mobj_t *origin, int sfx_id);
void S_UpdateSounds(mobj_t *listener);
void S_PauseSound(void);
void S_ResumeSound(void);
// The music changer's countdown, once a tic.
void T_MAPMusic(void);

#endif
