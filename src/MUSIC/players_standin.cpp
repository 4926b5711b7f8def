// Stand-ins for the music players not built yet: the Ogg Vorbis, MP3 and
// tracker-module players and the FluidSynth and PortMidi MIDI players. Each
// keeps its name and its place in the player table; its init fails, so the
// dispatch logs that it "failed to init" and offers the song to the next
// player in the order. Each record moves to its own module when that player
// is built.

#include "musicplayer.h"

#include <cstring>

static int Standin_Init(int samplerate)
{
  (void)samplerate;
  return 0;
}
static void Standin_Nothing(void) {}
static void Standin_SetVolume(int v)
{
  (void)v;
}
static const void *Standin_RegisterSong(const void *data, unsigned len)
{
  (void)data, (void)len;
  return nullptr;
}
static void Standin_UnRegisterSong(const void *handle)
{
  (void)handle;
}
static void Standin_Play(const void *handle, int looping)
{
  (void)handle, (void)looping;
}
static void Standin_Render(void *dest, unsigned nsamp)
{
  memset(dest, 0, (size_t)nsamp * 4);
}

#define STANDIN_PLAYER(record, text)                                                              \
  static const char *record##_name(void) { return text; }                                          \
  const music_player_t record = {record##_name,        Standin_Init,      Standin_Nothing,          \
                                 Standin_SetVolume,    Standin_Nothing,   Standin_Nothing,          \
                                 Standin_RegisterSong, Standin_UnRegisterSong, Standin_Play,        \
                                 Standin_Nothing,      Standin_Render};

STANDIN_PLAYER(vorb_player, "vorbis player")
STANDIN_PLAYER(mp_player, "mad mp3 player")
STANDIN_PLAYER(db_player, "dumb tracker player")
STANDIN_PLAYER(fl_player, "fluidsynth midi player")
STANDIN_PLAYER(pm_player, "portmidi midi player")
