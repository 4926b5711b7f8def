// The PC-speaker driver that renders a square wave into the audio callback's
// output, at the device's rate, on top of what the callback wrote before it.
//
// The phase is counted in output frames from the tone's origin. When the
// frequency changes the count is rescaled by old / new, so that the product
// phase x frequency, which decides the half-wave, carries on without a jump.
// After a silence the rescale gives 0 and the next tone starts a fresh wave.
// The count only grows while tones play back to back, and the product is
// kept in 64 bits: in 32 it would wrap within seconds of a high tone.

#include "pcsound.h"

#include <atomic>

#include "i_sound.h"

// Amplitude of the square wave.
enum { SQUARE_WAVE_AMP = 8192 };

static pcsound_callback_func callback;
static int mixing_freq;
static int current_remaining;  // output frames left of the current tone
static int current_freq;
static int64_t phase_offset;   // frames since the tone's phase origin
// Set last by the main thread, after the state above, and read by the audio
// thread before it touches that state.
static std::atomic<int> pcsound_inited;

const pcsound_driver_t pcsound_sdl_driver = {
  "SDL",
  PCSound_SDL_Init,
  PCSound_SDL_Shutdown,
};

vboolean PCSound_SDL_Init(pcsound_callback_func cb)
{
  // A rate of 0 would divide by zero in the renderer.
  if (snd_samplerate <= 0)
    return vfalse;
  mixing_freq = snd_samplerate;
  callback = cb;
  current_freq = 0;
  current_remaining = 0;
  phase_offset = 0;
  pcsound_inited.store(1, std::memory_order_release);
  return vtrue;
}

void PCSound_SDL_Shutdown(void)
{
  pcsound_inited.store(0, std::memory_order_release);
}

void PCSound_Mix_Callback(void *udata, uint8_t *stream, int len)
{
  (void)udata;
  if (!pcsound_inited.load(std::memory_order_acquire) || !stream || len <= 0)
    return;

  int frames = len / 4;
  for (int f = 0; f < frames; f++) {
    while (current_remaining == 0) {
      int oldfreq = current_freq;
      int duration = 0, freq = 0;
      callback(&duration, &freq);
      current_freq = freq > 0 ? freq : 0;
      if (current_freq != 0)
        phase_offset = phase_offset * oldfreq / current_freq;
      current_remaining = (int)((int64_t)duration * mixing_freq / 1000);
      // A tone shorter than a frame still takes one, so no callback can
      // keep the audio thread asking forever.
      if (current_remaining <= 0)
        current_remaining = 1;
    }

    int value = 0;
    if (current_freq != 0) {
      int64_t frac = phase_offset * current_freq * 2 / mixing_freq;
      value = (frac & 1) == 0 ? SQUARE_WAVE_AMP : -SQUARE_WAVE_AMP;
      phase_offset++;
    }
    current_remaining--;

    // Added with clamping: a wrapped sum over loud music would click.
    uint8_t *out = stream + (size_t)f * 4;
    for (int c = 0; c < 2; c++) {
      int s = (int16_t)(uint16_t)(out[c * 2] | out[c * 2 + 1] << 8);
      s += value;
      if (s > 32767)
        s = 32767;
      else if (s < -32768)
        s = -32768;
      out[c * 2] = (uint8_t)(s & 0xff);
      out[c * 2 + 1] = (uint8_t)((s >> 8) & 0xff);
    }
  }
}
