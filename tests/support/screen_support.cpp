// Looking at screen 0 and listening to the effect channels.

#include "screen_support.h"

#include <cstring>

#include "g_state.h"
#include "i_sound.h"
#include "s_sound.h"
#include "sounds.h"
#include "v_palette.h"
#include "v_video.h"
#include "w_wad.h"

std::vector<uint32_t> SS_Screen(void)
{
  std::vector<uint32_t> px((size_t)SCREENWIDTH * SCREENHEIGHT);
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

std::vector<int> SS_TakeSounds(void)
{
  std::vector<int> ids;
  for (const channel_t &c : channels)
    if (c.sfxinfo)
      ids.push_back((int)(c.sfxinfo - S_sfx));
  S_Stop();
  return ids;
}
