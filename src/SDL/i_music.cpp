// Music dispatch and the table of MIDI players.

#include "i_music.h"

const char *snd_midiplayer = "fluidsynth";
const char *midiplayers[] = {"sdl", "fluidsynth", "opl2", "portmidi", nullptr};
