// The generated effects of the sample data: for every effect row a digital
// lump in a form the mixer takes, audible, of the pitch asked for, and a
// PC-speaker lump of tones near the same pitches; each, read from the built
// sample data file, plays through the sound code for its length.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <strings.h>
#include <string>
#include <vector>

#include "PCSOUND/i_pcsound.h"
#include "PCSOUND/pcsound.h"
#include "d_files.h"
#include "g_state.h"
#include "i_music.h"
#include "i_sound.h"
#include "s_sound.h"
#include "sfxgen.h"
#include "sounds.h"
#include "tables.h"
#include "w_wad.h"

namespace {

TEST(SfxGen, OneLumpPerEffectRowInTheMixersForm)
{
  ASSERT_EQ(sg_num_effects, NUMSFX - 2) << "every row but none and the linked chgun";
  int e = 0;
  for (int i = 1; i < NUMSFX; i++) {
    if (S_sfx[i].link)
      continue;
    ASSERT_STREQ(sg_effects[e].name, S_sfx[i].name);
    std::vector<uint8_t> b = SG_MakeEffect(sg_effects[e]);
    size_t n = (size_t)sg_effects[e].ms * SG_RATE / 1000;
    ASSERT_EQ(b.size(), 8 + n + 8) << sg_effects[e].name;
    EXPECT_EQ(b[0] | b[1] << 8, 3);
    EXPECT_EQ(b[2] | b[3] << 8, SG_RATE);
    EXPECT_EQ((size_t)(b[4] | b[5] << 8 | b[6] << 16 | b[7] << 24), b.size() - 8);
    for (size_t k = b.size() - 8; k < b.size(); k++)
      EXPECT_EQ(b[k], 128) << "the unheard tail is silence";
    int peak = 0;
    for (size_t k = 8; k < b.size(); k++)
      peak = std::max(peak, abs(b[k] - 128));
    EXPECT_GE(peak, 30) << sg_effects[e].name << " is audible";
    EXPECT_LE(peak, 100) << sg_effects[e].name;
    e++;
  }
}

TEST(SfxGen, TonesHaveTheirPitch)
{
  for (const char *name : {"tink", "radio"}) {
    const sg_effect_t *fx = nullptr;
    for (int i = 0; i < sg_num_effects; i++)
      if (std::string(sg_effects[i].name) == name)
        fx = &sg_effects[i];
    ASSERT_NE(fx, nullptr);
    ASSERT_EQ(fx->f0, fx->f1);
    std::vector<uint8_t> b = SG_MakeEffect(*fx);
    // Sign changes over the first 40 ms, while the click is still loud.
    int changes = 0, last = 0;
    size_t n = (size_t)SG_RATE * 40 / 1000;
    for (size_t k = 8; k < 8 + n; k++) {
      int s = b[k] - 128;
      if (s && last && (s > 0) != (last > 0))
        changes++;
      if (s)
        last = s;
    }
    double expected = 2.0 * fx->f0 * 0.040;
    EXPECT_NEAR(changes, expected, expected * 0.05) << name;
  }
}

TEST(SfxGen, PcSpeakerLumpsHoldTonesNearTheirPitch)
{
  // The generator's tone bytes stand for the engine's table: at most one
  // step (2.93%) below the frequency asked for; low tones go up by octaves.
  for (int hz = 175; hz < 2600; hz += 7) {
    int b = SG_PcsTone(hz);
    ASSERT_GE(b, 1);
    ASSERT_LE(b, 95);
    double got = (int)frequencies[b];
    EXPECT_LE(got, hz + 1) << hz;
    EXPECT_GE(got, hz * 0.965) << hz;
  }
  EXPECT_EQ(SG_PcsTone(0), 0);
  EXPECT_EQ(SG_PcsTone(110), SG_PcsTone(220));
  EXPECT_EQ(SG_PcsTone(9000), 95);

  for (int e = 0; e < sg_num_effects; e++) {
    const sg_effect_t &fx = sg_effects[e];
    std::vector<uint8_t> b = SG_MakePcSpeakerEffect(fx);
    int count = std::max(1, fx.ms / SG_PCS_TONE_MS);
    ASSERT_EQ(b.size(), (size_t)(4 + count)) << fx.name;
    EXPECT_EQ(b[0] | b[1] << 8, 0);
    EXPECT_EQ(b[2] | b[3] << 8, count);
    int sounding = 0;
    for (size_t k = 4; k < b.size(); k++) {
      EXPECT_LE(b[k], 95) << fx.name;
      sounding += b[k] != 0;
    }
    EXPECT_GE(sounding, count / 2) << fx.name;
    if (fx.kind == SG_TONE || fx.kind == SG_CLICK) {
      EXPECT_EQ(b[4], SG_PcsTone(fx.f0)) << fx.name;
    }
  }
}

// Starts an effect without a source; its front-end channel, or null.
const channel_t *StartFromNowhere(int id)
{
  S_StartSound(nullptr, id);
  for (const channel_t &ch : channels)
    if (ch.sfxinfo == &S_sfx[id])
      return &ch;
  return nullptr;
}

// The sample main data file, as built, carries them: each is found and plays.
TEST(SfxGen, EachPlaysFromTheSampleDataForItsLength)
{
  snd_card = 1;
  nosfxparm = vfalse;
  snd_samplerate = 22050;
  pitched_sounds = 0;
  use_experimental_music = 0;
  W_ReleaseAllWads();
  D_AddFile(OSTREL_BUILD_DIR "/ostrel-sample.wad", source_iwad);
  D_AddFile(OSTREL_BUILD_DIR "/ostrel.wad", source_auto_load);
  W_Init();
  R_LoadTrigTables();
  default_numChannels = 8;
  S_Init(15, 8);

  std::vector<int16_t> buf;
  for (int i = 1; i < NUMSFX; i++) {
    const channel_t *c = StartFromNowhere(i);
    ASSERT_NE(c, nullptr) << S_sfx[i].name;
    int handle = c->handle;
    int lump = S_sfx[i].lumpnum;
    EXPECT_EQ(W_GetLumpInfoByNum(lump)->source, source_iwad);
    int frames = 2 * (W_LumpLength(lump) - 17);  // half steps at twice the rate
    buf.assign((size_t)frames * 2, 0);
    update_sound(nullptr, (uint8_t *)buf.data(), (frames - 1) * 4);
    EXPECT_TRUE(I_SoundIsPlaying(handle)) << S_sfx[i].name;
    update_sound(nullptr, (uint8_t *)buf.data(), 4);
    EXPECT_FALSE(I_SoundIsPlaying(handle)) << S_sfx[i].name;
  }

  // As PC-speaker tones: 154 frames a tone at 22050 Hz, all but the six
  // effects kept off the speaker. A tone is taken as it starts.
  snd_pcspeaker = 1;
  unsetenv("PCSOUND_DRIVER");
  PCSound_Shutdown();
  I_PCS_InitSound();
  S_Init(15, 8);
  const int off[] = {sfx_sawidl, sfx_dmpain, sfx_popain, sfx_posact, sfx_bgact, sfx_dmact};
  buf.assign(154 * 2, 0);
  update_sound(nullptr, (uint8_t *)buf.data(), 154 * 4);  // to a tone boundary
  for (int i = 1; i < NUMSFX; i++) {
    const channel_t *c = StartFromNowhere(i);
    if (std::find(std::begin(off), std::end(off), i) != std::end(off)) {
      EXPECT_EQ(c, nullptr) << S_sfx[i].name;
      continue;
    }
    ASSERT_NE(c, nullptr) << S_sfx[i].name;
    int lump = S_sfx[i].lumpnum;
    EXPECT_EQ(W_GetLumpInfoByNum(lump)->source, source_iwad);
    EXPECT_EQ(strncasecmp(W_GetLumpInfoByNum(lump)->name, "dp", 2), 0);
    int tones = W_LumpLength(lump) - 4;
    buf.assign((size_t)tones * 154 * 2, 0);
    update_sound(nullptr, (uint8_t *)buf.data(), ((tones - 1) * 154) * 4);
    EXPECT_TRUE(I_SoundIsPlaying(c->handle)) << S_sfx[i].name;
    update_sound(nullptr, (uint8_t *)buf.data(), 154 * 4);
    EXPECT_FALSE(I_SoundIsPlaying(c->handle)) << S_sfx[i].name;
    S_StopSound(nullptr);
  }
  snd_pcspeaker = 0;
}

}  // namespace
