// Sound output: the audio device and the effect mixer.
#ifndef I_SOUND_H
#define I_SOUND_H

void I_InitSound(void);

#endif
