// The MP3 player ("mad mp3 player"): MPEG audio held in memory, decoded
// frame by frame by libmad at the stream's own rate and resampled to the
// output rate. Registration probes the data with a run of header reads, so
// that bytes which only happen to hold a frame sync now and then are not
// taken for a song.
//
// Render runs on the audio thread, everything else on the main thread; the
// music mutex of the dispatch is held around every call, so nothing here
// locks. The decoder's state and its last frame's samples are module state:
// render allocates nothing.

#include <mad.h>

#include <cstring>

#include "i_music.h"
#include "i_sound.h"
#include "lprintf.h"
#include "musicplayer.h"

static struct mad_stream mp_stream;
static struct mad_frame mp_frame;
static struct mad_synth mp_synth;
static struct mad_header mp_header;
static bool mp_ready;  // the decoder state is initialised

static const uint8_t *mp_data;
static unsigned mp_len;
static unsigned mp_samplerate_in, mp_samplerate_target;
static int mp_playing, mp_paused, mp_looping, mp_volume;
// Samples of the last synthesised frame not yet delivered, and the next.
static unsigned mp_leftoversamps, mp_leftoversamppos;
// A frame has been decoded since the data was last handed to the decoder:
// restarting without one would go round for ever.
static bool mp_decoded_since_start;

// libmad's fixed point (28 fraction bits) to a sample at the music volume.
static inline int16_t mp_fixtoshort(mad_fixed_t f)
{
  if (f < -MAD_F_ONE)
    f = -MAD_F_ONE;
  if (f > MAD_F_ONE)
    f = MAD_F_ONE;
  f /= 15;
  f *= mp_volume;
  return (int16_t)(f >> 13);
}

static void mp_stop(void)
{
  mp_playing = 0;
}

static void mp_restart(void)
{
  mad_stream_buffer(&mp_stream, mp_data, mp_len);
  mp_leftoversamps = mp_leftoversamppos = 0;
  mp_decoded_since_start = false;
}

// nsamp frames at the stream's rate, for the resampler.
static void mp_render_ex(void *dest, unsigned nsamp)
{
  int16_t *out = (int16_t *)dest;
  unsigned done = 0;
  int errors = 0;
  while (done < nsamp && mp_playing && !mp_paused) {
    if (mp_leftoversamps) {
      const mad_fixed_t *left = mp_synth.pcm.samples[0];
      const mad_fixed_t *right = mp_synth.pcm.channels == 2 ? mp_synth.pcm.samples[1] : left;
      while (mp_leftoversamps && done < nsamp) {
        out[done * 2] = mp_fixtoshort(left[mp_leftoversamppos]);
        out[done * 2 + 1] = mp_fixtoshort(right[mp_leftoversamppos]);
        mp_leftoversamppos++;
        mp_leftoversamps--;
        done++;
      }
      continue;
    }
    if (mad_frame_decode(&mp_frame, &mp_stream) != 0) {
      if (MAD_RECOVERABLE(mp_stream.error)) {
        if (++errors >= 10) {
          I_MusicLog(LO_WARN, "mad_frame_decode: Lots of errors.  Most recent %s\n",
                     mad_stream_errorstr(&mp_stream));
          mp_stop();
        }
        continue;
      }
      if (mp_stream.error == MAD_ERROR_BUFLEN) {
        if (!mp_looping) {
          mp_stop();
          break;
        }
        if (!mp_decoded_since_start) {
          I_MusicLog(LO_WARN, "mad_frame_decode: no frame decodes before the end; the song stops\n");
          mp_stop();
          break;
        }
        mp_restart();
        continue;
      }
      I_MusicLog(LO_WARN, "mad_frame_decode: Unrecoverable error %s\n", mad_stream_errorstr(&mp_stream));
      mp_stop();
      break;
    }
    mad_synth_frame(&mp_synth, &mp_frame);
    mp_leftoversamps = mp_synth.pcm.length;
    mp_leftoversamppos = 0;
    mp_decoded_since_start = true;
  }
  memset(out + done * 2, 0, (size_t)(nsamp - done) * 4);
}

static const char *mp_name(void)
{
  return "mad mp3 player";
}

static int mp_init(int samplerate)
{
  if (samplerate <= 0)
    return 0;
  mad_stream_init(&mp_stream);
  mad_frame_init(&mp_frame);
  mad_synth_init(&mp_synth);
  mad_header_init(&mp_header);
  mp_ready = true;
  mp_samplerate_target = (unsigned)samplerate;
  return 1;
}

static void mp_shutdown(void)
{
  if (!mp_ready)
    return;
  mad_synth_finish(&mp_synth);
  mad_frame_finish(&mp_frame);
  mad_stream_finish(&mp_stream);
  mp_ready = false;
}

static void mp_setvolume(int v)
{
  mp_volume = v;
}

static void mp_pause(void)
{
  mp_paused = 1;
}

static void mp_resume(void)
{
  mp_paused = 0;
}

static void mp_unregistersong(const void *handle);

// A song still held is dropped first: the probe uses the decoder's stream.
static const void *mp_registersong(const void *data, unsigned len)
{
  if (!mp_ready)
    return nullptr;
  mp_unregistersong(nullptr);
  int tries = len >= 3 && !memcmp(data, "ID3", 3) ? 100 : 20;
  int successes = 0;
  mad_stream_buffer(&mp_stream, (const uint8_t *)data, len);
  for (int i = 0; i < tries; i++) {
    if (mad_header_decode(&mp_header, &mp_stream) != 0) {
      if (MAD_RECOVERABLE(mp_stream.error))
        continue;
      lprintf(LO_WARN, "mad_registersong failed: %s\n", mad_stream_errorstr(&mp_stream));
      return nullptr;
    }
    successes++;
  }
  if (successes < tries * 8 / 10) {
    lprintf(LO_WARN, "mad_registersong failed\n");
    return nullptr;
  }
  lprintf(LO_INFO, "mad_registersong succeed. bitrate %lu samplerate %d\n", mp_header.bitrate,
          (int)mp_header.samplerate);
  mp_data = (const uint8_t *)data;
  mp_len = len;
  mp_samplerate_in = mp_header.samplerate;
  return data;
}

static void mp_unregistersong(const void *handle)
{
  (void)handle;
  mp_stop();
  mp_data = nullptr;
  mp_len = 0;
}

static void mp_play(const void *handle, int looping)
{
  (void)handle;
  if (!mp_data)
    return;
  // The overlap of a song played before is no part of this one.
  mad_frame_mute(&mp_frame);
  mad_synth_mute(&mp_synth);
  mp_restart();
  mp_playing = 1;
  mp_looping = looping;
}

static void mp_render(void *dest, unsigned nsamp)
{
  if (!mp_data) {
    memset(dest, 0, (size_t)nsamp * 4);
    return;
  }
  I_ResampleStream(dest, nsamp, mp_render_ex, mp_samplerate_in, mp_samplerate_target);
}

const music_player_t mp_player = {
  mp_name,         mp_init,           mp_shutdown, mp_setvolume, mp_pause,  mp_resume,
  mp_registersong, mp_unregistersong, mp_play,     mp_stop,      mp_render,
};
