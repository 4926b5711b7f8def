// The music players behind the player table of the music dispatch: each one
// a record of eleven operations, all rendering into the same 16-bit stereo
// stream that the audio callback pulls.
#ifndef MUSICPLAYER_H
#define MUSICPLAYER_H

#include <cstddef>

typedef struct {
  // The player's fixed name, as the preferred-player order names it.
  const char *(*name)(void);
  // Prepares for the output rate; nonzero on success.
  int (*init)(int samplerate);
  void (*shutdown)(void);
  // Music volume 0..15.
  void (*setvolume)(int v);
  void (*pause)(void);
  void (*resume)(void);
  // A song handle when this player can play the bytes, else null. The bytes
  // stay valid until unregistersong.
  const void *(*registersong)(const void *data, unsigned len);
  void (*unregistersong)(const void *handle);
  // From the beginning of the registered song.
  void (*play)(const void *handle, int looping);
  void (*stop)(void);
  // Writes (does not add) nsamp frames of signed 16-bit little-endian
  // stereo; silence when nothing plays.
  void (*render)(void *dest, unsigned nsamp);
} music_player_t;

extern const music_player_t vorb_player;       // "vorbis player"
extern const music_player_t mp_player;         // "mad mp3 player"
extern const music_player_t db_player;         // "dumb tracker player"
extern const music_player_t fl_player;         // "fluidsynth midi player"
extern const music_player_t opl_synth_player;  // "opl2 synth player"
extern const music_player_t pm_player;         // "portmidi midi player"

#endif
