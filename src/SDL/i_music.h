// Music dispatch and the table of MIDI players.
#ifndef I_MUSIC_H
#define I_MUSIC_H

extern const char *snd_midiplayer;
extern const char *midiplayers[];

#endif
