// Sound output: the audio device and the effect mixer.

#include "i_sound.h"

// The mixer comes with the sound issue; until then there is no device to open.
void I_InitSound(void) {}
