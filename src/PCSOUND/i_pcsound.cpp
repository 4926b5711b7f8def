// Effects as PC-speaker tones: starting, stopping and the tone source.
//
// "dp" lump: bytes 0-1 zero, bytes 2-3 the number of tones (little-endian,
// at most the lump length minus 4), then one tone byte each. The lump is
// read in place from the mapped data file, which stays open for the run, so
// the audio thread never waits on the zone.

#include "i_pcsound.h"

#include <atomic>
#include <mutex>

#include "lprintf.h"
#include "pcsound.h"
#include "sounds.h"
#include "w_wad.h"

const float frequencies[PCS_NUM_FREQUENCIES] = {
  0,       175,     180.02,  185.01,  190.02,  196.02,  202.02,  208.01,  214.02,  220.02,
  226.02,  233.04,  240.02,  247.03,  254.03,  262,     269.03,  277.03,  285.04,  294.03,
  302.07,  311.04,  320.05,  330.06,  339.06,  349.08,  359.06,  370.09,  381.08,  392.1,
  403.1,   415.01,  427.05,  440.12,  453.16,  466.08,  480.15,  494.07,  508.16,  523.09,
  539.16,  554.19,  571.17,  587.19,  604.14,  622.09,  640.11,  659.21,  679.1,   698.17,
  719.21,  740.18,  762.41,  784.47,  807.29,  831.48,  855.32,  880.57,  906.67,  932.17,
  960.69,  988.55,  1017.2,  1046.64, 1077.85, 1109.93, 1141.79, 1175.54, 1210.12, 1244.19,
  1281.61, 1318.43, 1357.42, 1397.16, 1439.3,  1480.37, 1523.85, 1569.97, 1614.58, 1661.81,
  1711.87, 1762.45, 1813.34, 1864.34, 1921.38, 1975.46, 2036.14, 2093.29, 2157.64, 2217.8,
  2285.78, 2353.41, 2420.24, 2490.98, 2565.97, 2639.77,
};

enum { PCS_HEADER = 4 };

static std::mutex sound_lock;
static bool pcs_initialised;
// Written under the lock; the "is playing" query reads them without it.
static std::atomic<const byte *> current_sound_lump;
static std::atomic<int> current_sound_remaining;
static std::atomic<int> current_sound_handle{-1};
static const byte *current_sound_pos;  // under the lock only

// The tone source, on the audio thread: the next tone byte of the effect.
static void PCSCallbackFunc(int *duration, int *freq)
{
  *duration = PCS_TONE_MS;
  std::lock_guard<std::mutex> guard(sound_lock);
  int remaining = current_sound_remaining.load(std::memory_order_relaxed);
  if (remaining > 0 && current_sound_lump.load(std::memory_order_relaxed)) {
    byte tone = *current_sound_pos++;
    current_sound_remaining.store(remaining - 1, std::memory_order_relaxed);
    *freq = tone < PCS_NUM_FREQUENCIES ? (int)frequencies[tone] : 0;
  } else {
    *freq = 0;
  }
}

void I_PCS_InitSound(void)
{
  pcs_initialised = PCSound_Init(PCSCallbackFunc);
}

// These sound as a drone or a rattle on the speaker; they stay off it.
static bool IsDisabledSound(int id)
{
  return id == sfx_sawidl || id == sfx_dmpain || id == sfx_popain || id == sfx_posact ||
         id == sfx_bgact || id == sfx_dmact;
}

// A damaged lump is refused once with a warning, then silently.
static bool warned_bad_lump[NUMSFX];

static void WarnBadLump(int id, const char *why)
{
  if (warned_bad_lump[id])
    return;
  warned_bad_lump[id] = true;
  lprintf(LO_WARN, "I_PCS_StartSound: effect %d (%s) refused: %s\n", id, S_sfx[id].name ? S_sfx[id].name : "?",
          why);
}

int I_PCS_StartSound(int id, int channel)
{
  if (!pcs_initialised)
    return -1;
  if (id <= sfx_None || id >= NUMSFX || IsDisabledSound(id))
    return -1;

  int lump = S_sfx[id].lumpnum;
  if (lump < 0 || lump >= numlumps)
    return -1;
  int len = W_LumpLength(lump);
  const byte *data = (const byte *)W_CacheLumpNum(lump);
  if (!data)
    return -1;
  if (len < PCS_HEADER) {
    WarnBadLump(id, "shorter than its header");
    return -1;
  }
  if (data[0] != 0 || data[1] != 0) {
    WarnBadLump(id, "not a PC-speaker lump");
    return -1;
  }
  int count = data[2] | data[3] << 8;
  if (count > len - PCS_HEADER) {
    WarnBadLump(id, "tone count runs past the lump");
    return -1;
  }

  std::lock_guard<std::mutex> guard(sound_lock);
  current_sound_lump.store(data, std::memory_order_relaxed);
  current_sound_pos = data + PCS_HEADER;
  current_sound_remaining.store(count, std::memory_order_relaxed);
  current_sound_handle.store(channel, std::memory_order_relaxed);
  return channel;
}

void I_PCS_StopSound(int handle)
{
  if (!pcs_initialised)
    return;
  std::lock_guard<std::mutex> guard(sound_lock);
  if (handle == current_sound_handle.load(std::memory_order_relaxed))
    current_sound_remaining.store(0, std::memory_order_relaxed);
}

vboolean I_PCS_SoundIsPlaying(int handle)
{
  return pcs_initialised && handle == current_sound_handle.load(std::memory_order_relaxed) &&
         current_sound_lump.load(std::memory_order_relaxed) &&
         current_sound_remaining.load(std::memory_order_relaxed) > 0;
}
