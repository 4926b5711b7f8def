// Sound output: the audio device, the effect mixer that runs in its
// callback, sound capture for video, and the linear resampler.
//
// Sections:
//   1. State and settings
//   2. Channels: lump checks, step and volumes, start, stop, queries
//   3. The callback
//   4. Device opening and closing
//   5. Capture
//   6. Resampling

#include "i_sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PCSOUND/i_pcsound.h"
#include "PCSOUND/pcsound.h"
#include "g_state.h"
#include "i_music.h"
#include "lprintf.h"
#include "s_sound.h"
#include "w_wad.h"
#include "z_zone.h"

//
// 1. State and settings
//

int snd_card = 1;
int mus_card = 1;
int snd_samplerate = 11025;
int snd_pcspeaker;
int pitched_sounds;

int SAMPLECOUNT = 512;
vboolean sound_inited;
vboolean sound_inited_once;
int first_sound_init = 1;
vboolean dumping_sound;
SDL_mutex *sfxmutex;

channel_info_t channelinfo[MAX_CHANNELS];
int steptable[256];

static bool channels_hold_no_lump = [] {
  for (channel_info_t &ch : channelinfo)
    ch.lump = -1;
  return true;
}();

// The marker that lets a synchronous capture call pass the capture check.
static void *const GRAB_MARKER = (void *)(uintptr_t)0xdeadbeef;

// Effect lump layout: sample rate at bytes 2-3, sample count at 4-7,
// samples from byte 8; the last 8 bytes are padding that is never heard.
enum { SFX_HEADER = 8, SFX_TAIL = 9 };

vboolean I_SoundDisabled(void)
{
  return snd_card == 0 || nosfxparm;
}

// SDL's mutexes are recursive; a null mutex (device never opened, as in
// tests that render the mixer directly) is simply not taken.
static void LockSfx(void)
{
  if (sfxmutex)
    SDL_mutexP(sfxmutex);
}
static void UnlockSfx(void)
{
  if (sfxmutex)
    SDL_mutexV(sfxmutex);
}

//
// 2. Channels
//

// Main thread, with sfxmutex held: frees a channel and drops its lump lock.
static void StopChannel(channel_info_t *ch)
{
  ch->data.store(nullptr, std::memory_order_relaxed);
  if (ch->lump >= 0) {
    W_UnlockLumpNum(ch->lump);
    ch->lump = -1;
  }
}

// Main thread, with sfxmutex held: unlocks the lumps of channels that the
// audio thread ended since the last call.
static void ReapEndedChannels(void)
{
  for (channel_info_t &ch : channelinfo)
    if (ch.lump >= 0 && !ch.data.load(std::memory_order_relaxed))
      StopChannel(&ch);
}

void I_SetChannels(void)
{
  LockSfx();
  for (channel_info_t &ch : channelinfo) {
    StopChannel(&ch);
    ch.id = 0;
    ch.step = ch.stepremainder = ch.samplerate = 0;
    ch.enddata = nullptr;
    ch.starttime = ch.leftvol = ch.rightvol = 0;
  }
  UnlockSfx();
  for (int i = -128; i < 128; i++)
    steptable[i + 128] = (int)(pow(1.2, (double)i / (64.0 * snd_samplerate / 11025)) * 65536.0);
}

int I_GetSfxLumpNum(sfxinfo_t *sfx)
{
  // A linked row plays the sound data of the row it links to.
  if (sfx->link)
    sfx = sfx->link;
  if (!sfx->name)
    return -1;
  char namebuf[16];
  vorn_snprintf(namebuf, sizeof(namebuf), "%s%s", snd_pcspeaker ? "dp" : "ds", sfx->name);
  return W_CheckNumForName(namebuf, ns_global);
}

typedef struct {
  unsigned step;
  int leftvol, rightvol;
} channel_params_t;

// Step and volumes for a channel; computed before the lock is taken, so a
// fatal volume never leaves the audio thread waiting on a held mutex.
static channel_params_t ChannelParams(unsigned samplerate, int vol, int sep, int pitch)
{
  channel_params_t p;
  p.step = (samplerate << 16) / (unsigned)snd_samplerate;
  if (pitched_sounds) {
    if (pitch < 0)
      pitch = 0;
    if (pitch > 255)
      pitch = 255;
    p.step = (unsigned)steptable[pitch] + p.step - 65536u;
  }
  p.rightvol = vol - ((vol * (sep - 256) * (sep - 256)) >> 16);
  p.leftvol = vol - ((vol * (sep + 1) * (sep + 1)) >> 16);
  if (p.rightvol < 0 || p.rightvol > 127)
    I_Error("rightvol out of bounds");
  if (p.leftvol < 0 || p.leftvol > 127)
    I_Error("leftvol out of bounds");
  return p;
}

static void ApplyParams(channel_info_t *ch, const channel_params_t &p)
{
  ch->step = p.step;
  ch->leftvol = p.leftvol;
  ch->rightvol = p.rightvol;
}

static unsigned ReadLE16(const byte *p)
{
  return (unsigned)p[0] | (unsigned)p[1] << 8;
}
static uint32_t ReadLE32(const byte *p)
{
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// A damaged effect lump is refused once with a warning, then silently.
static bool warned_bad_lump[NUMSFX];

static void WarnBadLump(int id, const char *why)
{
  if (id >= 0 && id < NUMSFX && warned_bad_lump[id])
    return;
  if (id >= 0 && id < NUMSFX)
    warned_bad_lump[id] = true;
  lprintf(LO_WARN, "I_StartSound: effect %d (%s) refused: %s\n", id,
          id >= 0 && id < NUMSFX && S_sfx[id].name ? S_sfx[id].name : "?", why);
}

int I_StartSound(int id, int channel, int vol, int sep, int pitch, int priority)
{
  (void)priority;
  if (channel < 0 || channel >= MAX_CHANNELS)
    return -1;
  if (I_SoundDisabled())
    return 0;
  if (snd_pcspeaker)
    return I_PCS_StartSound(id, channel);
  if (id <= sfx_None || id >= NUMSFX || S_sfx[id].lumpnum < 0)
    return -1;

  int lump = S_sfx[id].lumpnum;
  int len = W_LumpLength(lump);
  if (len <= SFX_HEADER) {
    WarnBadLump(id, "shorter than its header");
    return -1;
  }
  const byte *bytes = (const byte *)W_LockLumpNum(lump);
  if (!bytes)
    return -1;
  unsigned samplerate = ReadLE16(bytes + 2);
  uint32_t count = ReadLE32(bytes + 4);
  const char *bad = nullptr;
  if (samplerate == 0)
    bad = "sample rate 0";  // a step of 0 would never end the channel
  else if (count > (uint32_t)(len - SFX_HEADER))
    bad = "sample count runs past the lump";
  if (bad) {
    W_UnlockLumpNum(lump);
    WarnBadLump(id, bad);
    return -1;
  }
  channel_params_t p = ChannelParams(samplerate, vol, sep, pitch);

  LockSfx();
  ReapEndedChannels();
  channel_info_t *ch = &channelinfo[channel];
  StopChannel(ch);
  ch->enddata = bytes + len - SFX_TAIL;
  ch->samplerate = samplerate;
  ch->stepremainder = 0;
  ch->starttime = gametic;
  ch->id = id;
  ch->lump = lump;
  ApplyParams(ch, p);
  ch->data.store(bytes + SFX_HEADER, std::memory_order_relaxed);
  UnlockSfx();
  return channel;
}

void I_UpdateSoundParams(int handle, int vol, int sep, int pitch)
{
  if (I_SoundDisabled() || snd_pcspeaker || handle < 0 || handle >= MAX_CHANNELS)
    return;
  channel_info_t *ch = &channelinfo[handle];
  channel_params_t p = ChannelParams(ch->samplerate ? ch->samplerate : (unsigned)snd_samplerate,
                                     vol, sep, pitch);
  LockSfx();
  ReapEndedChannels();
  ApplyParams(ch, p);
  UnlockSfx();
}

void I_StopSound(int handle)
{
  if (I_SoundDisabled() || handle < 0 || handle >= MAX_CHANNELS)
    return;
  if (snd_pcspeaker) {
    I_PCS_StopSound(handle);
    return;
  }
  LockSfx();
  StopChannel(&channelinfo[handle]);
  ReapEndedChannels();
  UnlockSfx();
}

vboolean I_SoundIsPlaying(int handle)
{
  if (I_SoundDisabled() || handle < 0 || handle >= MAX_CHANNELS)
    return vfalse;
  if (snd_pcspeaker)
    return I_PCS_SoundIsPlaying(handle);
  return channelinfo[handle].data.load(std::memory_order_relaxed) != nullptr;
}

vboolean I_AnySoundStillPlaying(void)
{
  if (I_SoundDisabled() || snd_pcspeaker)
    return vfalse;
  for (const channel_info_t &ch : channelinfo)
    if (ch.data.load(std::memory_order_relaxed))
      return vtrue;
  return vfalse;
}

//
// 3. The callback
//

void update_sound(void *userdata, uint8_t *stream, int len)
{
  if (I_SoundDisabled())
    return;
  if (dumping_sound && userdata != GRAB_MARKER)
    return;
  if (len <= 0)
    return;
  unsigned frames = (unsigned)len / 4;

  if (use_experimental_music != 0) {
    if (musmutex)
      SDL_mutexP(musmutex);
    Exp_UpdateMusic(stream, frames);
    if (musmutex)
      SDL_mutexV(musmutex);
  }

  if (snd_pcspeaker) {
    PCSound_Mix_Callback(nullptr, stream, len);
    return;
  }

  int nchan = numChannels;
  if (nchan > MAX_CHANNELS)
    nchan = MAX_CHANNELS;

  LockSfx();
  for (unsigned f = 0; f < frames; f++) {
    // The stream is little-endian 16-bit; read and write it byte-wise so
    // alignment and host order never matter.
    uint8_t *out = stream + (size_t)f * 4;
    int dl = (int16_t)(uint16_t)(out[0] | out[1] << 8);
    int dr = (int16_t)(uint16_t)(out[2] | out[3] << 8);

    for (int c = 0; c < nchan; c++) {
      channel_info_t *ch = &channelinfo[c];
      const byte *d = ch->data.load(std::memory_order_relaxed);
      if (!d)
        continue;
      // Lumps of 9 to 17 bytes start at or past their end: they end here,
      // before a byte beyond the lump could be read.
      if (d >= ch->enddata) {
        ch->data.store(nullptr, std::memory_order_relaxed);
        continue;
      }
      int sample = (int)d[0] * (int)(65536 - ch->stepremainder) + (int)d[1] * (int)ch->stepremainder -
                   0x800000;
      dl += ch->leftvol * sample / 49152;
      dr += ch->rightvol * sample / 49152;

      ch->stepremainder += ch->step;
      size_t advance = ch->stepremainder >> 16;
      ch->stepremainder &= 0xffff;
      if (advance >= (size_t)(ch->enddata - d))
        ch->data.store(nullptr, std::memory_order_relaxed);
      else
        ch->data.store(d + advance, std::memory_order_relaxed);
    }

    if (dl > 32767)
      dl = 32767;
    else if (dl < -32768)
      dl = -32768;
    if (dr > 32767)
      dr = 32767;
    else if (dr < -32768)
      dr = -32768;
    out[0] = (uint8_t)(dl & 0xff);
    out[1] = (uint8_t)((dl >> 8) & 0xff);
    out[2] = (uint8_t)(dr & 0xff);
    out[3] = (uint8_t)((dr >> 8) & 0xff);
  }
  UnlockSfx();
}

//
// 4. Device opening and closing
//

void I_ShutdownSound(void)
{
  if (I_SoundDisabled() || !sound_inited)
    return;
  lprintf(LO_INFO, "I_ShutdownSound: ");
  Mix_CloseAudio();
  SDL_CloseAudio();
  lprintf(LO_INFO, "\n");
  sound_inited = vfalse;
  if (sfxmutex) {
    SDL_DestroyMutex(sfxmutex);
    sfxmutex = nullptr;
  }
}

static void SoundOff(void)
{
  nosfxparm = vtrue;
  nomusicparm = vtrue;
}

void I_InitSound(void)
{
  if (I_SoundDisabled())
    return;

  if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
    lprintf(LO_INFO, "Couldn't initialize SDL audio (%s))\n", SDL_GetError());
    SoundOff();
    return;
  }

  if (sound_inited)
    I_ShutdownSound();
  lprintf(LO_INFO, "I_InitSound: ");

  // The lock exists before the device can first call back.
  if (!sfxmutex)
    sfxmutex = SDL_CreateMutex();

  int samples = 512 * snd_samplerate / 11025;
  if (use_experimental_music == 0) {
    SAMPLECOUNT = 512;
    if (Mix_OpenAudio(snd_samplerate, AUDIO_S16LSB, 2, samples) < 0) {
      lprintf(LO_INFO, "couldn't open audio with desired format (%s)\n", Mix_GetError());
      SoundOff();
      return;
    }
    SAMPLECOUNT = samples;
    Mix_SetPostMix(update_sound, nullptr);
  } else {
    SDL_AudioSpec audio;
    memset(&audio, 0, sizeof(audio));
    audio.freq = snd_samplerate;
    audio.format = AUDIO_S16LSB;
    audio.channels = 2;
    audio.samples = (Uint16)samples;
    audio.callback = update_sound;
    audio.userdata = nullptr;
    if (SDL_OpenAudio(&audio, nullptr) < 0) {
      lprintf(LO_INFO, "couldn't open audio with desired format (%s))\n", SDL_GetError());
      SoundOff();
      return;
    }
    SAMPLECOUNT = audio.samples;
  }

  sound_inited_once = vtrue;
  sound_inited = vtrue;
  lprintf(LO_INFO, " configured audio device with %d samples/slice\n", SAMPLECOUNT);

  if (first_sound_init) {
    atexit(I_ShutdownSound);
    first_sound_init = 0;
  }

  if (snd_pcspeaker)
    I_PCS_InitSound();
  if (!nomusicparm)
    I_InitMusic();

  lprintf(LO_INFO, "I_InitSound: sound module ready\n");
  SDL_PauseAudio(0);
}

//
// 5. Capture
//

void I_SetSoundCap(void)
{
  dumping_sound = vtrue;
}

void *I_GrabSound(int len)
{
  static uint8_t *buffer;
  static size_t buffer_size;
  if (!dumping_sound || len <= 0)
    return nullptr;
  size_t need = (size_t)len * 4;
  if (!buffer || buffer_size < need) {
    buffer_size = (size_t)len * 16;
    Z_Free(buffer);
    buffer = (uint8_t *)Z_Malloc(buffer_size, PU_STATIC, nullptr);
  }
  memset(buffer, 0, need);
  update_sound(GRAB_MARKER, buffer, (int)need);
  return buffer;
}

//
// 6. Resampling
//

// Runs on the audio thread, so its buffer comes from the C++ heap, never
// from the zone.
void I_ResampleStream(void *dest, unsigned nsamp, void (*proc)(void *dest, unsigned nsamp),
                      unsigned sratein, unsigned srateout)
{
  static std::vector<int16_t> in;  // input frames; frame 0 is the last of the previous call
  static unsigned fraction;
  if (srateout == 0 || nsamp == 0)
    return;
  uint64_t step = ((uint64_t)sratein << 16) / srateout;
  size_t needed = (size_t)((step * nsamp + fraction) >> 16);
  // One frame more than the Part's count: when upsampling, the last output
  // frame can stand on the last input frame, whose right partner is not
  // fetched yet; it holds the last frame's value instead of reading past.
  size_t frames = needed + 2;
  if (in.empty())
    in.assign(frames * 2, 0);
  else if (in.size() < frames * 2)
    in.resize(frames * 2, 0);
  if (needed)
    proc(in.data() + 2, (unsigned)needed);
  in[(needed + 1) * 2] = in[needed * 2];
  in[(needed + 1) * 2 + 1] = in[needed * 2 + 1];

  int16_t *out = (int16_t *)dest;
  size_t j = 0;
  for (unsigned i = 0; i < nsamp; i++) {
    for (int c = 0; c < 2; c++)
      out[i * 2 + c] = (int16_t)(((int64_t)(65536 - fraction) * in[j * 2 + c] +
                                  (int64_t)fraction * in[(j + 1) * 2 + c]) >> 16);
    uint64_t f = fraction + step;
    j += (size_t)(f >> 16);
    fraction = (unsigned)(f & 0xffff);
  }
  in[0] = in[needed * 2];
  in[1] = in[needed * 2 + 1];
}
