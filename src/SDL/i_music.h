// Music dispatch: the one interface through which the sound front end plays
// music, and the two back ends behind it, chosen once for the run from
// "snd_midiplayer" by M_ChangeMIDIPlayer:
//
// - the SDL_mixer path: SDL_mixer decodes and plays the song itself; bytes it
//   cannot take from memory go through a temporary file;
// - the player table: software players (music_players) that all render
//   into the stream the audio callback pulls; each I_ operation forwards to
//   its Exp_ twin, which offers a song to the players in the order of
//   music_player_order. MUS songs are converted to MIDI first.
//
// Every operation does nothing while "music_card" is 0 or music is off for
// the run (nomusicparm).
#ifndef I_MUSIC_H
#define I_MUSIC_H

#include <cstddef>

#include "lprintf.h"
#include "musicplayer.h"
#include "sounds.h"

struct SDL_mutex;

extern const char *snd_midiplayer;  // "snd_midiplayer"
extern int mus_pause_opt;           // "mus_pause_opt": 0 stop, 1 pause, 2 keep playing

// The values of "snd_midiplayer" that are recognised, null-terminated.
extern const char *midiplayers[];
enum {
  midi_player_sdl,
  midi_player_fluidsynth,
  midi_player_opl2,
  midi_player_portmidi,
  midi_player_last,
};

enum { NUM_MUSIC_PLAYERS = 6 };

// The players in their fixed order, null-terminated. Tests may put fakes in.
extern const music_player_t *music_players[NUM_MUSIC_PLAYERS + 1];
// Player names in the order a song is offered to them; entries 3..5 follow
// "snd_midiplayer".
extern const char *music_player_order[NUM_MUSIC_PLAYERS];
extern int music_player_was_init[NUM_MUSIC_PLAYERS];

// -1 until M_ChangeMIDIPlayer first runs; then 1 for the player table, 0
// for the SDL_mixer path, for the rest of the run.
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

void Exp_InitMusic(void);
void Exp_ShutdownMusic(void);
int Exp_RegisterSong(const void *data, size_t len);
// 1 when a player took the song (or music is off), else 0. With try_mus2mid
// data that no player takes is converted from MUS and offered again.
int Exp_RegisterSongEx(const void *data, size_t len, int try_mus2mid);
int Exp_RegisterMusic(const char *filename, musicinfo_t *song);
void Exp_PlaySong(int handle, int looping);
void Exp_PauseSong(int handle);
void Exp_ResumeSong(int handle);
void Exp_StopSong(int handle);
void Exp_UnRegisterSong(int handle);
void Exp_SetMusicVolume(int volume);

// Called by the audio callback with musmutex held: writes (not adds) nsamp
// stereo 16-bit frames of music.
void Exp_UpdateMusic(void *buff, unsigned nsamp);

// Applies "snd_midiplayer": the back end on the first call, the player order
// on every call; a later call restarts the music for a new order.
void M_ChangeMIDIPlayer(void);

// Logging for the music code: on the audio thread the text is kept until the
// main thread's next music operation (or I_FlushMusicLog), so that the log
// is only ever written from the main thread.
void I_MusicLog(unsigned level, const char *fmt, ...) VORN_PRINTF(2, 3);
void I_FlushMusicLog(void);

#endif
