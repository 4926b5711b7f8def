// Audio rendering speed at 44100 Hz, as multiples of real time: each
// iteration renders one second of output through the mixer's callback, so the
// "x_realtime" counter reads how many seconds of sound one second of one core
// renders.
//
// PC speaker: the sample data's effects as tones, one after another with no
// pause, through the tone source and the square-wave driver.
//
// OPL: the FM emulator alone with nine voices sounding (FM with feedback,
// vibrato and tremolo, held), and the OPL player playing the sample data's
// MIDI tracks, looping, in the audio callback's slices.
//
// Streamed music: the streamed sample PWAD's tracks (Ogg Vorbis at 22050 Hz
// resampled, MP3 at 44100 Hz, a module), looping. FluidSynth: a sample MIDI
// track on the generated SoundFont.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "PCSOUND/i_pcsound.h"
#include "PCSOUND/pcsound.h"
#include "d_files.h"
#include "dbopl.h"
#include "g_state.h"
#include "i_music.h"
#include "i_sound.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "oplplayer.h"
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

void BM_OplEmulatorNineVoices(benchmark::State &state)
{
  static Chip chip;
  DBOPL_InitTables();
  Chip__Chip(&chip);
  Chip__Setup(&chip, RATE);
  static const int op1[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
  for (int c = 0; c < 9; c++) {
    for (int op : {op1[c], op1[c] + 3}) {
      Chip__WriteReg(&chip, 0x20 + op, 0xe1);
      Chip__WriteReg(&chip, 0x40 + op, op == op1[c] ? 0x10 : 0x00);
      Chip__WriteReg(&chip, 0x60 + op, 0xf2);
      Chip__WriteReg(&chip, 0x80 + op, 0x24);
    }
    Chip__WriteReg(&chip, 0xc0 + c, 0x0a);
    Chip__WriteReg(&chip, 0xa0 + c, (uint8_t)(0x40 + 17 * c));
    Chip__WriteReg(&chip, 0xb0 + c, 0x31);
  }
  const int slice = 512 * RATE / 11025;
  std::vector<int32_t> buf((size_t)slice);
  for (auto _ : state) {
    for (int done = 0; done < RATE; done += slice) {
      int frames = RATE - done < slice ? RATE - done : slice;
      Chip__GenerateBlock2(&chip, (uint32_t)frames, buf.data());
      benchmark::DoNotOptimize(buf.data());
    }
  }
  state.counters["x_realtime"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OplEmulatorNineVoices)->Unit(benchmark::kMillisecond);

void BM_OplPlayer(benchmark::State &state, const char *track)
{
  cons_output_mask = 0;
  W_ReleaseAllWads();
  D_AddFile(OSTREL_BUILD_DIR "/ostrel-sample.wad", source_iwad);
  W_Init();
  I_OPL_ShutdownMusic();
  int lump = W_CheckNumForName(track);
  const void *song = nullptr;
  if (I_OPL_InitMusic(RATE) && lump >= 0)
    song = I_OPL_RegisterSong(W_CacheLumpNum(lump), (unsigned)W_LumpLength(lump));
  if (!song) {
    state.SkipWithError("the OPL player does not take the track");
    return;
  }
  I_OPL_SetMusicVolume(15);
  I_OPL_PlaySong(song, 1);
  const int slice = 512 * RATE / 11025;
  std::vector<int16_t> buf((size_t)slice * 2);
  for (auto _ : state) {
    for (int done = 0; done < RATE; done += slice) {
      int frames = RATE - done < slice ? RATE - done : slice;
      I_OPL_RenderSamples(buf.data(), (unsigned)frames);
      benchmark::DoNotOptimize(buf.data());
    }
  }
  state.counters["x_realtime"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  I_OPL_StopSong();
  I_OPL_UnRegisterSong(song);
}
BENCHMARK_CAPTURE(BM_OplPlayer, stalks, "D_STALKS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OplPlayer, countd, "D_COUNTD")->Unit(benchmark::kMillisecond);

// A player of the table on a lump of the sample data (over it the streamed
// PWAD, when asked), looping, in the audio callback's slices.
void PlayerBench(benchmark::State &state, const music_player_t *player, const char *track, bool streams = true)
{
  cons_output_mask = 0;
  W_ReleaseAllWads();
  D_AddFile(OSTREL_BUILD_DIR "/ostrel-sample.wad", source_iwad);
  if (streams)
    D_AddFile(OSTREL_BUILD_DIR "/ostrel-streams.wad", source_pwad);
  W_Init();
  int lump = W_CheckNumForName(track);
  const void *song = nullptr;
  if (player->init(RATE) && lump >= 0)
    song = player->registersong(W_CacheLumpNum(lump), (unsigned)W_LumpLength(lump));
  if (!song) {
    state.SkipWithError("the player does not take the track");
    return;
  }
  player->setvolume(15);
  player->play(song, 1);
  const int slice = 512 * RATE / 11025;
  std::vector<int16_t> buf((size_t)slice * 2);
  for (auto _ : state) {
    for (int done = 0; done < RATE; done += slice) {
      int frames = RATE - done < slice ? RATE - done : slice;
      player->render(buf.data(), (unsigned)frames);
      benchmark::DoNotOptimize(buf.data());
    }
  }
  state.counters["x_realtime"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
  player->stop();
  player->unregistersong(song);
  player->shutdown();
}

void BM_Vorbis(benchmark::State &state)
{
  PlayerBench(state, &vorb_player, "D_RUNNIN");
}
BENCHMARK(BM_Vorbis)->Unit(benchmark::kMillisecond);

void BM_Mp3(benchmark::State &state)
{
  PlayerBench(state, &mp_player, "D_STALKS");
}
BENCHMARK(BM_Mp3)->Unit(benchmark::kMillisecond);

void BM_Module(benchmark::State &state)
{
  PlayerBench(state, &db_player, "D_COUNTD");
}
BENCHMARK(BM_Module)->Unit(benchmark::kMillisecond);

// A MIDI track of the sample data, on the generated SoundFont.
void BM_FluidSynth(benchmark::State &state)
{
  snd_soundfont = OSTREL_BUILD_DIR "/ostrel-sample.sf2";
  mus_fluidsynth_gain = 50;
  PlayerBench(state, &fl_player, "D_COUNTD", false);
}
BENCHMARK(BM_FluidSynth)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
