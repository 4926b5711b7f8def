// Looking at screen 0 and listening to the effect channels.

#include "screen_support.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "g_state.h"
#include "i_music.h"
#include "i_sound.h"
#include "s_sound.h"
#include "sounds.h"
#include "v_palette.h"
#include "v_video.h"
#include "w_wad.h"

// Copies screen 0 to and from tightly packed pixel arrays, and drives, lists and measures sound.
// The picture checks take a copy, draw over the screen, compare, and put the copy back. The sound
// half either plays into the channel table, which is read and then stopped, or into a file whose
// last samples are measured until they are loud enough.
std::vector<uint32_t> SS_Screen(void)
{
  std::vector<uint32_t> px((size_t)SCREENWIDTH * SCREENHEIGHT);
  // Goes row by row because a screen row spans byte_pitch bytes, which need not equal the visible
  // width times 4.
  for (int y = 0; y < SCREENHEIGHT; y++)
    memcpy(&px[(size_t)y * SCREENWIDTH], screens[0].data + (size_t)y * screens[0].byte_pitch,
           (size_t)SCREENWIDTH * 4);
  return px;
}

void SS_PutScreen(const std::vector<uint32_t> &px)
{
  for (int y = 0; y < SCREENHEIGHT; y++)
    memcpy(screens[0].data + (size_t)y * screens[0].byte_pitch, &px[(size_t)y * SCREENWIDTH],
           (size_t)SCREENWIDTH * 4);
  V_MarkDrawn(0, 0, 0, SCREENWIDTH, SCREENHEIGHT);
}

void SS_ClearScreen(void)
{
  SS_PutScreen(std::vector<uint32_t>((size_t)SCREENWIDTH * SCREENHEIGHT, 0));
}

bool SS_Shows(const std::function<void(int)> &draw)
{
  const std::vector<uint32_t> frame = SS_Screen();
  draw(0);
  bool there = SS_Screen() == frame;
  SS_PutScreen(frame);
  // The shifted drawing guards against an empty pass: a draw that changes no pixel at all would
  // satisfy the first comparison alone.
  draw(1);
  bool shifted_differs = SS_Screen() != frame;
  SS_PutScreen(frame);
  return there && shifted_differs;
}

bool SS_PictureAt(const char *name, int x, int y)
{
  return SS_Shows([&](int d) { V_DrawNumPatch(x + d, y, 0, W_GetNumForName(name), CR_RED, VPT_STRETCH); });
}

void SS_EnableSound(void)
{
  nosfxparm = vfalse;
  snd_card = 1;
  I_SetChannels();
  S_Init(15, 0);
  S_Stop();
}

void SS_EnableDeviceSound(const std::string &file)
{
  // SDL reads these variables when audio starts, so they are set before I_InitSound.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  snd_card = mus_card = 1;
  nosfxparm = nomusicparm = vfalse;
  use_experimental_music = 1;
  I_SetChannels();
  S_Init(15, 15);
  I_InitSound();
}

double SS_FileRms(const std::string &file, size_t frames)
{
  FILE *f = fopen(file.c_str(), "rb");
  if (!f)
    return 0;
  std::vector<int16_t> s;
  int16_t buf[4096];
  size_t got;
  while ((got = fread(buf, 2, 4096, f)) > 0)
    s.insert(s.end(), buf, buf + got);
  fclose(f);
  // A frame is two samples, so 44100 frames are the last 88200 samples; a shorter file is measured
  // whole.
  size_t from = frames && s.size() > frames * 2 ? s.size() - frames * 2 : 0;
  if (s.size() <= from)
    return 0;
  double sum = 0;
  for (size_t i = from; i < s.size(); i++)
    sum += (double)s[i] * s[i];
  return std::sqrt(sum / (double)(s.size() - from));
}

double SS_WaitForSound(const std::string &file, double rms, int seconds)
{
  double now = SS_FileRms(file, 44100);
  for (int wait = 0; wait < seconds * 10 && now <= rms; wait++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    now = SS_FileRms(file, 44100);
  }
  return now;
}

std::vector<int> SS_TakeSounds(void)
{
  std::vector<int> ids;
  for (const channel_t &c : channels)
    if (c.sfxinfo)
      ids.push_back((int)(c.sfxinfo - S_sfx));
  S_Stop();
  return ids;
}
