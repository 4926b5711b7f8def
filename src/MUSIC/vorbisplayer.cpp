// The Ogg Vorbis player.
//
// Sections:
//   1. State and the memory callbacks
//   2. Loop tags
//   3. Decoding
//   4. The player's operations
//
// Render runs on the audio thread, everything else on the main thread; the
// music mutex of the dispatch is held around every call, so nothing here
// locks. Render allocates nothing: the decoder hands out its own buffers.

#include "vorbisplayer.h"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <cstring>

#include "i_music.h"
#include "i_sound.h"
#include "lprintf.h"

// ---------------------------------------------------------------------------
// 1. State and the memory callbacks
// ---------------------------------------------------------------------------

static const uint8_t *vorb_data;
static size_t vorb_len, vorb_pos;
static OggVorbis_File vf;
static bool vorb_open;  // vf holds an opened stream
static unsigned vorb_samplerate_in, vorb_samplerate_target;
static int vorb_channels;
// The sample playback jumps back from (the end of the stream when it is
// 2^32 - 1), and the sample it jumps to.
static uint32_t vorb_loop_from = 0xffffffffu, vorb_loop_to;
static uint32_t vorb_total_pos;  // samples since the start or the last jump
static int vorb_playing, vorb_paused, vorb_looping, vorb_volume;
// No frame has come since the start or the last jump: reaching the loop
// point again would jump back for ever without a sound.
static bool vorb_pass_empty;

static size_t vread(void *dst, size_t size, size_t nmemb, void *src)
{
  (void)src;
  if (size == 0)
    return 0;
  size_t items = (vorb_len - vorb_pos) / size;
  if (items > nmemb)
    items = nmemb;
  if (items == 0)
    return 0;
  memcpy(dst, vorb_data + vorb_pos, items * size);
  vorb_pos += items * size;
  return items;
}

// Positions before the start or beyond the end are refused.
static int vseek(void *src, ogg_int64_t offset, int whence)
{
  (void)src;
  ogg_int64_t base;
  switch (whence) {
  case SEEK_SET:
    base = 0;
    break;
  case SEEK_CUR:
    base = (ogg_int64_t)vorb_pos;
    break;
  case SEEK_END:
    base = (ogg_int64_t)vorb_len;
    break;
  default:
    return -1;
  }
  // Both are far from the limits of 64 bits: the length is a lump's.
  if (offset < -base || offset > (ogg_int64_t)vorb_len - base)
    return -1;
  vorb_pos = (size_t)(base + offset);
  return 0;
}

static long vtell(void *src)
{
  (void)src;
  return (long)vorb_pos;
}

// ---------------------------------------------------------------------------
// 2. Loop tags
// ---------------------------------------------------------------------------

// Read from the last character backwards: `mult` is the place value of the
// next digit in the tag's current unit, `column` that of the next digit
// within the column being read. A dot turns what was read into a fraction of
// a second, in samples; a colon moves the unit from seconds to minutes to
// hours. A multiplier wrapped to 0 by 32 or more digits gives 0 rather than
// a division by it.
uint32_t parsetag(const char *str, uint32_t samplerate)
{
  uint32_t value = 0, mult = 1, column = 1;
  bool seendot = false;
  int colons = 0;
  for (const char *p = str + strlen(str); p-- > str;) {
    char c = *p;
    if (c >= '0' && c <= '9') {
      value += (uint32_t)(c - '0') * mult;
      mult *= 10;
      column *= 10;
    } else if (c == '.') {
      if (seendot || colons)
        return 0;
      seendot = true;
      if (mult == 0)
        return 0;
      value = value * samplerate / mult;
      mult = samplerate;
      column = 1;
    } else if (c == ':') {
      if (colons == 2)
        return 0;
      colons++;
      // mult is the unit times `column`: sixty units of this column make
      // one of the next.
      if (column == 0)
        return 0;
      if (column >= 10)
        mult = mult / (column / 10) * 6;
      else
        mult *= 60;
      column = 1;
    } else {
      return 0;
    }
  }
  // Minutes and seconds without a fraction were counted in seconds.
  if (colons && !seendot)
    value *= samplerate;
  return value;
}

// The loop points from the stream's comments, at its rate.
static void ReadLoopTags(void)
{
  vorb_loop_from = 0xffffffffu;
  vorb_loop_to = 0;
  vorbis_comment *vc = ov_comment(&vf, -1);
  if (!vc)
    return;
  uint32_t from = 0, to = 0;
  for (int i = 0; i < vc->comments; i++) {
    const char *text = vc->user_comments[i];
    if (!text)
      continue;
    if (!strncmp(text, "LOOP_START=", 11))
      to = parsetag(text + 11, vorb_samplerate_in);
    else if (!strncmp(text, "LOOP_END=", 9))
      from = parsetag(text + 9, vorb_samplerate_in);
  }
  if (from == 0)
    from = 0xffffffffu;
  if (to >= from)
    return;
  vorb_loop_from = from;
  vorb_loop_to = to;
}

// ---------------------------------------------------------------------------
// 3. Decoding
// ---------------------------------------------------------------------------

static void vorb_stop(void);

// Decoders overshoot full scale a little: the product is clamped.
static inline int16_t VorbSample(float v, float gain)
{
  float s = v * gain;
  if (s != s)
    return 0;
  if (s >= 32767.0f)
    return 32767;
  if (s <= -32768.0f)
    return -32768;
  return (int16_t)s;
}

// nsamp frames at the stream's rate, for the resampler.
static void vorb_render_ex(void *dest, unsigned nsamp)
{
  int16_t *out = (int16_t *)dest;
  unsigned done = 0;
  int holes = 0;
  const float gain = (float)(vorb_volume * 1092.2666666666666667);
  while (done < nsamp && vorb_playing && !vorb_paused) {
    unsigned want = nsamp - done;
    if (vorb_looping) {
      uint32_t left = vorb_total_pos < vorb_loop_from ? vorb_loop_from - vorb_total_pos : 0;
      if (left < want)
        want = left;
    }
    float **pcm = nullptr;
    int bitstream = 0;
    long got = want ? ov_read_float(&vf, &pcm, (int)want, &bitstream) : 0;
    if (got == OV_HOLE) {
      if (++holes >= 10) {
        I_MusicLog(LO_WARN, "vorb_render: many errors.  aborting\n");
        vorb_stop();
      }
      continue;
    }
    if (got < 0) {
      I_MusicLog(LO_WARN, "vorb_render: unrecoverable error\n");
      vorb_stop();
      break;
    }
    if (got > 0) {
      if (got > (long)want)
        got = (long)want;
      // Anything but stereo plays its first channel on both sides.
      const float *left = pcm[0];
      const float *right = vorb_channels == 2 ? pcm[1] : pcm[0];
      for (long i = 0; i < got; i++) {
        out[(done + i) * 2] = VorbSample(left[i], gain);
        out[(done + i) * 2 + 1] = VorbSample(right[i], gain);
      }
      done += (unsigned)got;
      vorb_total_pos += (uint32_t)got;
      vorb_pass_empty = false;
      continue;
    }
    // The loop point or the end of the stream.
    if (!vorb_looping) {
      vorb_stop();
      break;
    }
    if (vorb_pass_empty) {
      I_MusicLog(LO_WARN, "vorb_render: the loop plays nothing; the song stops\n");
      vorb_stop();
      break;
    }
    if (ov_pcm_seek_lap(&vf, vorb_loop_to) != 0) {
      I_MusicLog(LO_WARN, "vorb_render: cannot seek to the loop start %u; the song stops\n", vorb_loop_to);
      vorb_stop();
      break;
    }
    vorb_total_pos = vorb_loop_to;
    vorb_pass_empty = true;
  }
  memset(out + done * 2, 0, (size_t)(nsamp - done) * 4);
}

// ---------------------------------------------------------------------------
// 4. The player's operations
// ---------------------------------------------------------------------------

static const char *vorb_name(void)
{
  return "vorbis player";
}

static int vorb_init(int samplerate)
{
  if (samplerate <= 0)
    return 0;
  vorb_samplerate_target = (unsigned)samplerate;
  return 1;
}

static void vorb_shutdown(void) {}

static void vorb_setvolume(int v)
{
  vorb_volume = v;
}

static void vorb_pause(void)
{
  vorb_paused = 1;
}

static void vorb_resume(void)
{
  vorb_paused = 0;
}

static void vorb_stop(void)
{
  vorb_playing = 0;
}

static void vorb_unregistersong(const void *handle)
{
  (void)handle;
  vorb_stop();
  if (vorb_open)
    ov_clear(&vf);
  vorb_open = false;
  vorb_data = nullptr;
  vorb_len = vorb_pos = 0;
}

static const void *vorb_registersong(const void *data, unsigned len)
{
  if (vorb_open)
    vorb_unregistersong(vorb_data);
  vorb_data = (const uint8_t *)data;
  vorb_len = len;
  vorb_pos = 0;
  ov_callbacks callbacks = {vread, vseek, nullptr, vtell};
  // The source is module state; the pointer only has to be set, or the
  // decoder takes the stream for one it cannot seek in.
  if (ov_test_callbacks(&vorb_pos, &vf, nullptr, 0, callbacks) != 0) {
    lprintf(LO_WARN, "vorb_registersong: failed\n");
    vorb_data = nullptr;
    return nullptr;
  }
  if (ov_test_open(&vf) != 0) {
    ov_clear(&vf);
    lprintf(LO_WARN, "vorb_registersong: failed\n");
    vorb_data = nullptr;
    return nullptr;
  }
  vorb_open = true;
  vorbis_info *vi = ov_info(&vf, -1);
  if (!vi || vi->rate <= 0 || vi->rate > VORB_MAX_RATE || vi->channels < 1) {
    lprintf(LO_WARN, "vorb_registersong: failed\n");
    vorb_unregistersong(data);
    return nullptr;
  }
  vorb_samplerate_in = (unsigned)vi->rate;
  vorb_channels = vi->channels;
  ReadLoopTags();
  return data;
}

static void vorb_play(const void *handle, int looping)
{
  (void)handle;
  if (!vorb_open)
    return;
  ov_raw_seek_lap(&vf, 0);
  vorb_playing = 1;
  vorb_looping = looping;
  vorb_total_pos = 0;
  vorb_pass_empty = true;
}

static void vorb_render(void *dest, unsigned nsamp)
{
  if (!vorb_open) {
    memset(dest, 0, (size_t)nsamp * 4);
    return;
  }
  I_ResampleStream(dest, nsamp, vorb_render_ex, vorb_samplerate_in, vorb_samplerate_target);
}

const music_player_t vorb_player = {
  vorb_name,         vorb_init,           vorb_shutdown, vorb_setvolume, vorb_pause,  vorb_resume,
  vorb_registersong, vorb_unregistersong, vorb_play,     vorb_stop,      vorb_render,
};
