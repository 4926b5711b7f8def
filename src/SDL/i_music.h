// Music dispatch and the table of MIDI players.
//
// The players themselves are not built yet: every operation here keeps its
// signature and its part in the call order, registers nothing and plays
// nothing. The sound front end and the mixer call them as they will call the
// real dispatch.
#ifndef I_MUSIC_H
#define I_MUSIC_H

#include <cstddef>

#include "sounds.h"

struct SDL_mutex;

extern const char *snd_midiplayer;
extern const char *midiplayers[];

// -1 until the back end is chosen; 1: the player table renders into the raw
// device's stream; 0: SDL_mixer plays the music itself.
extern int use_experimental_music;

// Guards the current song between the main thread and the audio callback.
// Never held together with the effect mixer's lock.
extern struct SDL_mutex *musmutex;

void I_InitMusic(void);
void I_ShutdownMusic(void);
// Returns the song handle.
int I_RegisterSong(const void *data, size_t len);
// 0 when the file was taken; 1 makes the caller fall back to the music lump.
int I_RegisterMusic(const char *filename, musicinfo_t *song);
void I_PlaySong(int handle, int looping);
void I_PauseSong(int handle);
void I_ResumeSong(int handle);
void I_StopSong(int handle);
void I_UnRegisterSong(int handle);
void I_SetMusicVolume(int volume);

// Called by the audio callback with musmutex held: writes (not adds) nsamp
// stereo 16-bit frames of music.
void Exp_UpdateMusic(void *buff, unsigned nsamp);

#endif
