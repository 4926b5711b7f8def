// Music dispatch and the table of MIDI players.
//
// No player is built yet, so music is silent: songs are accepted and
// forgotten, and the stream the callback asks for is silence.

#include "i_music.h"

#include <SDL.h>

#include <cstring>

#include "lprintf.h"

const char *snd_midiplayer = "fluidsynth";
const char *midiplayers[] = {"sdl", "fluidsynth", "opl2", "portmidi", nullptr};

int use_experimental_music = -1;
SDL_mutex *musmutex;

void I_InitMusic(void)
{
  if (!musmutex)
    musmutex = SDL_CreateMutex();
  lprintf(LO_INFO, "I_InitMusic: no music player in this build, music stays silent\n");
}

void I_ShutdownMusic(void) {}

int I_RegisterSong(const void *data, size_t len)
{
  (void)data, (void)len;
  return 0;
}

// No file can be played yet: the caller registers the music lump instead.
int I_RegisterMusic(const char *filename, musicinfo_t *song)
{
  (void)filename, (void)song;
  return 1;
}

void I_PlaySong(int handle, int looping)
{
  (void)handle, (void)looping;
}
void I_PauseSong(int handle)
{
  (void)handle;
}
void I_ResumeSong(int handle)
{
  (void)handle;
}
void I_StopSong(int handle)
{
  (void)handle;
}
void I_UnRegisterSong(int handle)
{
  (void)handle;
}
void I_SetMusicVolume(int volume)
{
  (void)volume;
}

void Exp_UpdateMusic(void *buff, unsigned nsamp)
{
  memset(buff, 0, (size_t)nsamp * 4);
}
