// The tracker player ("dumb tracker player"): IT, XM, S3M and MOD modules
// held in memory, rendered by DUMB straight at the output rate.
//
// DUMB loops a module by itself; here its loop callback ends the rendering
// instead, so that whether the song starts over or stops is this player's
// choice, as with the other players.
//
// Render runs on the audio thread, everything else on the main thread; the
// music mutex of the dispatch is held around every call, so nothing here
// locks. A restart on the audio thread allocates through DUMB (the C heap).

#include <dumb.h>

#include <cstring>

#include "i_music.h"
#include "lprintf.h"
#include "musicplayer.h"

static DUMBFILE *dfil;
static DUH *duh;
static DUH_SIGRENDERER *dsren;
static float db_delta;   // 65536 / output rate
static float db_volume;  // music volume / 15
static int db_playing, db_paused, db_looping;

static const char *db_name(void)
{
  return "dumb tracker player";
}

static int db_init(int samplerate)
{
  if (samplerate <= 0)
    return 0;
  db_delta = 65536.0f / (float)samplerate;
  return 1;
}

static void db_shutdown(void)
{
  dumb_exit();
}

static void db_setvolume(int v)
{
  db_volume = (float)v / 15.0f;
}

static void db_pause(void)
{
  db_paused = 1;
}

static void db_resume(void)
{
  db_paused = 0;
}

static void db_stop(void)
{
  if (dsren)
    duh_end_sigrenderer(dsren);
  dsren = nullptr;
  db_playing = 0;
}

// A renderer from the module's start that ends at its loop point.
static bool StartRenderer(void)
{
  dsren = duh_start_sigrenderer(duh, 0, 2, 0);
  if (!dsren)
    return false;
  if (DUMB_IT_SIGRENDERER *itsr = duh_get_it_sigrenderer(dsren))
    dumb_it_set_loop_callback(itsr, dumb_it_callback_terminate, nullptr);
  return true;
}

static void db_unregistersong(const void *handle);

// A song still held is dropped first: the module holds one song.
static const void *db_registersong(const void *data, unsigned len)
{
  db_unregistersong(nullptr);
  // The MOD reader takes data with no signature it knows as an old
  // fifteen-sample module, and a MIDI file is no such thing.
  if (len >= 4 && !memcmp(data, "MThd", 4))
    return nullptr;
  typedef DUH *(*reader_t)(DUMBFILE *);
  static const reader_t readers[] = {read_duh, dumb_read_it_quick, dumb_read_xm_quick, dumb_read_s3m_quick,
                                     dumb_read_mod_quick};
  for (reader_t reader : readers) {
    DUMBFILE *f = dumbfile_open_memory((const char *)data, (long)len);
    if (!f)
      break;
    if (DUH *d = reader(f)) {
      // DUMB divides by the initial tempo when it starts rendering.
      DUMB_IT_SIGDATA *sd = duh_get_it_sigdata(d);
      if (sd && dumb_it_sd_get_initial_tempo(sd) <= 0) {
        unload_duh(d);
        dumbfile_close(f);
        break;
      }
      dfil = f;
      duh = d;
      return data;
    }
    dumbfile_close(f);
  }
  lprintf(LO_WARN, "db_registersong: couldn't load as tracker\n");
  return nullptr;
}

static void db_unregistersong(const void *handle)
{
  (void)handle;
  db_stop();
  if (duh)
    unload_duh(duh);
  duh = nullptr;
  if (dfil)
    dumbfile_close(dfil);
  dfil = nullptr;
}

static void db_play(const void *handle, int looping)
{
  (void)handle;
  if (dsren)
    db_stop();
  if (duh && StartRenderer()) {
    db_looping = looping;
    db_playing = 1;
  } else {
    db_playing = 0;
  }
}

static void db_render(void *dest, unsigned nsamp)
{
  int16_t *out = (int16_t *)dest;
  unsigned done = 0;
  bool restarted = false;
  while (done < nsamp && db_playing && !db_paused) {
    long got = duh_render(dsren, 16, 0, db_volume, db_delta, (long)(nsamp - done), out + done * 2);
    if (got < 0)
      got = 0;
    done += (unsigned)got;
    if (done >= nsamp)
      break;
    if (!db_looping) {
      db_stop();
      break;
    }
    if (got == 0 && restarted) {
      I_MusicLog(LO_WARN, "db_render: problem (0 length tracker file on loop?\n");
      db_stop();
      break;
    }
    db_stop();
    if (!StartRenderer())
      break;
    db_playing = 1;
    restarted = true;
  }
  memset(out + done * 2, 0, (size_t)(nsamp - done) * 4);
}

const music_player_t db_player = {
  db_name,         db_init,           db_shutdown, db_setvolume, db_pause, db_resume,
  db_registersong, db_unregistersong, db_play,     db_stop,      db_render,
};
