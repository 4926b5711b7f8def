// render_music: renders a music track of a WAD through the music dispatch
// and its players into a WAV file, and prints the MD5 of its samples.
//
//   render_music [-iwad FILE] [-file PWAD]... -track NAME [-seconds S] [-rate R]
//                [-volume V] [-loop 0|1] [-player P] [-soundfont SF2] [-o OUT.wav]
//
// NAME is the track without its "D_" prefix ("runnin"); the main data file
// defaults to the build's sample. The song is offered to the player table in
// the order "snd_midiplayer" P gives ("opl2", the default, "fluidsynth" or
// "portmidi"), exactly as the engine does: recorded and tracker music goes to
// its streamed player first whatever P says. The FluidSynth player loads
// SF2 ("snd_soundfont"). The song is rendered in the audio callback's slices
// of 1024 frames (16-bit stereo at R Hz, default 22050, for S seconds,
// default 10, at music volume V, 0..15, default 15).

#include <SDL.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "d_files.h"
#include "g_state.h"
#include "i_music.h"
#include "i_sound.h"
#include "lprintf.h"
#include "m_config.h"
#include "m_configvars.h"
#include "m_md5.h"
#include "s_sound.h"
#include "w_wad.h"

static void Usage(void)
{
  fprintf(stderr,
          "usage: render_music [-iwad FILE] [-file PWAD]... -track NAME [-seconds S] [-rate R]\n"
          "                    [-volume V] [-loop 0|1] [-player P] [-soundfont SF2] [-o OUT.wav]\n");
  exit(2);
}

static void Put32(FILE *f, uint32_t v)
{
  for (int i = 0; i < 4; i++)
    fputc((int)(v >> (8 * i)) & 0xff, f);
}
static void Put16(FILE *f, uint16_t v)
{
  fputc(v & 0xff, f);
  fputc(v >> 8, f);
}

static bool WriteWav(const std::string &path, const std::vector<int16_t> &samples, unsigned rate)
{
  FILE *f = fopen(path.c_str(), "wb");
  if (!f)
    return false;
  uint32_t bytes = (uint32_t)(samples.size() * 2);
  fputs("RIFF", f);
  Put32(f, 36 + bytes);
  fputs("WAVEfmt ", f);
  Put32(f, 16);
  Put16(f, 1);  // PCM
  Put16(f, 2);
  Put32(f, rate);
  Put32(f, rate * 4);
  Put16(f, 4);
  Put16(f, 16);
  fputs("data", f);
  Put32(f, bytes);
  for (int16_t s : samples)
    Put16(f, (uint16_t)s);
  return fclose(f) == 0;
}

int main(int argc, char **argv)
{
  std::string iwad = std::string(OSTREL_BUILD_DIR) + "/ostrel-sample.wad", track, out;
  std::string player = "opl2", soundfont = "QorGM6mb.sf2";
  std::vector<std::string> pwads;
  double seconds = 10;
  int rate = 22050, volume = 15, loop = 1;
  for (int i = 1; i < argc; i++) {
    const char *a = argv[i];
    if (i + 1 >= argc)
      Usage();
    const char *v = argv[++i];
    if (!strcmp(a, "-iwad"))
      iwad = v;
    else if (!strcmp(a, "-file"))
      pwads.push_back(v);
    else if (!strcmp(a, "-track"))
      track = v;
    else if (!strcmp(a, "-seconds"))
      seconds = atof(v);
    else if (!strcmp(a, "-rate"))
      rate = atoi(v);
    else if (!strcmp(a, "-volume"))
      volume = atoi(v);
    else if (!strcmp(a, "-loop"))
      loop = atoi(v) != 0;
    else if (!strcmp(a, "-player"))
      player = v;
    else if (!strcmp(a, "-soundfont"))
      soundfont = v;
    else if (!strcmp(a, "-o"))
      out = v;
    else
      Usage();
  }
  if (track.empty() || seconds <= 0 || seconds > 3600 || rate < 11025 || rate > 48000 || volume < 0 || volume > 15)
    Usage();

  // The log goes to standard error: standard output carries the result.
  cons_output_mask = 0;
  cons_error_mask = LO_WARN | LO_ERROR | LO_FATAL | LO_INFO;
  D_AddFile(iwad.c_str(), source_iwad);
  for (const std::string &p : pwads)
    D_AddFile(p.c_str(), source_pwad);
  W_Init();
  std::string name = "D_" + track;
  for (char &c : name)
    c = (char)toupper((unsigned char)c);
  int lump = W_CheckNumForName(name.c_str());
  if (lump < 0) {
    fprintf(stderr, "render_music: no lump %s\n", name.c_str());
    return 1;
  }

  mus_card = 1;
  nomusicparm = vfalse;
  snd_samplerate = rate;
  snd_MusicVolume = volume;
  snd_midiplayer = player.c_str();
  snd_soundfont = soundfont.c_str();
  mus_fluidsynth_gain = M_LookupDefault("mus_fluidsynth_gain")->defaultvalue.i;
  M_ChangeMIDIPlayer();
  I_InitMusic();
  I_RegisterSong(W_CacheLumpNum(lump), (size_t)W_LumpLength(lump));
  I_PlaySong(0, loop);

  size_t frames = (size_t)(seconds * rate);
  std::vector<int16_t> samples(frames * 2);
  for (size_t done = 0; done < frames;) {
    unsigned n = (unsigned)std::min<size_t>(1024, frames - done);
    SDL_mutexP(musmutex);
    Exp_UpdateMusic(samples.data() + done * 2, n);
    SDL_mutexV(musmutex);
    done += n;
  }
  I_StopSong(0);
  I_UnRegisterSong(0);

  MD5Context ctx;
  unsigned char digest[16];
  MD5Init(&ctx);
  MD5Update(&ctx, samples.data(), samples.size() * 2);
  MD5Final(digest, &ctx);
  for (unsigned char b : digest)
    printf("%02x", b);
  printf("  %s %zu frames at %d Hz\n", name.c_str(), frames, rate);
  if (!out.empty() && !WriteWav(out, samples, (unsigned)rate)) {
    fprintf(stderr, "render_music: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
