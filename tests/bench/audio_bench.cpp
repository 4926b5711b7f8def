// Audio rendering speed at 44100 Hz, as multiples of real time: each
// iteration renders one second of output through the mixer's callback, so the
// "x_realtime" counter reads how many seconds of sound one second of one core
// renders.
//
// PC speaker: the sample data's effects as tones, one after another with no
// pause, through the tone source and the square-wave driver.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "PCSOUND/i_pcsound.h"
#include "PCSOUND/pcsound.h"
#include "d_files.h"
#include "g_state.h"
#include "i_music.h"
#include "i_sound.h"
#include "lprintf.h"
#include "sounds.h"
#include "w_wad.h"

namespace {

enum { RATE = 44100 };

void BM_PcSpeaker(benchmark::State &state)
{
  cons_output_mask = 0;
  W_ReleaseAllWads();
  D_AddFile(OSTREL_BUILD_DIR "/ostrel-sample.wad", source_iwad);
  W_Init();
  snd_card = 1;
  nosfxparm = vfalse;
  snd_pcspeaker = 1;
  use_experimental_music = 0;
  snd_samplerate = RATE;
  unsetenv("PCSOUND_DRIVER");
  I_PCS_InitSound();
  for (int i = 1; i < NUMSFX; i++)
    S_sfx[i].lumpnum = I_GetSfxLumpNum(&S_sfx[i]);

  // Rendered in device-sized slices, an effect started whenever one ends.
  const int slice = 512 * RATE / 11025;
  std::vector<int16_t> buf((size_t)slice * 2);
  int next = sfx_pistol;
  for (auto _ : state) {
    for (int done = 0; done < RATE; done += slice) {
      if (!I_SoundIsPlaying(0)) {
        while (I_StartSound(next, 0, 127, 128, 128, 64) < 0)
          next = next % (NUMSFX - 1) + 1;
        next = next % (NUMSFX - 1) + 1;
      }
      int frames = RATE - done < slice ? RATE - done : slice;
      std::fill(buf.begin(), buf.end(), 0);
      update_sound(nullptr, (uint8_t *)buf.data(), frames * 4);
      benchmark::DoNotOptimize(buf.data());
    }
  }
  state.counters["x_realtime"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  I_StopSound(0);
  snd_pcspeaker = 0;
}
BENCHMARK(BM_PcSpeaker)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
