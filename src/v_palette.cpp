// Palettes and colour translations: the 32-bit colour table with its 64
// brightness weights per colour, the nearest-colour search, the text colour
// ranges and the player colour tables.

#include "v_palette.h"

#include <algorithm>
#include <cstring>

#include "i_video.h"
#include "lprintf.h"
#include <cstdint>
#include "am_map.h"
#include "d_deh.h"
#include "g_state.h"
#include "gl_2d.h"
#include "gl_gamma.h"
#include "gl_main.h"
#include "gl_surface.h"
#include "gl_texture.h"
#include "i_capture.h"
#include "m_menu.h"
#include "m_settings.h"
#include "p_walkcam.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_data.h"
#include "r_main.h"
#include "r_patch.h"
#include "r_plane.h"
#include "r_things.h"
#include "s_sound.h"
#include "r_screenmultiply.h"
#include "sounds.h"
#include "tables.h"
#include "v_patch.h"
#include "v_video.h"
#include "w_wad.h"
#include "vtypes.h"
#include "z_zone.h"

int usegamma = 3;

uint32_t *Palettes32;
uint32_t *V_Palette32;
unsigned v_palette_serial;
int currentPaletteIndex;
int usegammaOnLastPaletteGeneration = -1;
static int palettes32_count;  // palettes in Palettes32

static byte *playpal_data;
static int playpal_count;

#define PALETTE_BYTES 768

//
// The private PLAYPAL copy
//

const byte *V_GetPlaypal(void)
{
  if (!playpal_data) {
    int lump = W_GetNumForName("PLAYPAL");
    int len = W_LumpLength(lump);
    // Every reader takes at least one whole palette.
    if (len < PALETTE_BYTES)
      I_Error("V_GetPlaypal: PLAYPAL holds no palette (%d bytes)", len);
    playpal_data = (byte *)Z_Malloc((size_t)len, PU_STATIC, NULL);
    memcpy(playpal_data, W_CacheLumpNum(lump), (size_t)len);
    playpal_count = len / PALETTE_BYTES;
  }
  return playpal_data;
}

int V_GetPlaypalCount(void)
{
  V_GetPlaypal();
  return playpal_count;
}

void V_FreePlaypal(void)
{
  Z_Free(playpal_data);
  playpal_data = NULL;
  playpal_count = 0;
}

//
// The 32-bit table
//

void V_SetPalette(int pal)
{
  currentPaletteIndex = pal;
  if (V_GetMode() == VID_MODEGL) {
    glq_SetPalette(pal);
    return;
  }
  I_SetPalette(pal);
  if (V_GetMode() == VID_MODE32 && W_CheckNumForName("PLAYPAL", ns_global) >= 0)
    V_UpdateTrueColorPalette(VID_MODE32);
}

// The gamma row in use; a resource file without it, or too short for the
// level, is a clear fatal error rather than a read past its end.
const byte *V_LockGammaTable(int *lump_out)
{
  int lump = W_CheckNumForName("GAMMATBL", ns_turvel);
  if (lump < 0)
    I_Error("V_LockGammaTable: GAMMATBL not found");
  if (usegamma < 0 || W_LumpLength(lump) < (usegamma + 1) * 256)
    I_Error("V_LockGammaTable: GAMMATBL has no table for gamma level %d", usegamma);
  *lump_out = lump;
  return (const byte *)W_LockLumpNum(lump) + usegamma * 256;
}

// Weight w scales a channel by w/63 in single precision; bright channels are
// truncated so that they never round up past their full-weight value.
static uint32_t V_WeightedChannel(int v, float t)
{
  float s = (float)v * t;
  return (uint32_t)(v <= 220 ? (int)(s + 0.5f) : (int)s);
}

void V_UpdateTrueColorPalette(video_mode_t mode)
{
  int playpal_lump = W_GetNumForName("PLAYPAL");
  int gamma_lump;
  const byte *pal = (const byte *)W_LockLumpNum(playpal_lump);
  const byte *gtable = V_LockGammaTable(&gamma_lump);
  int count = W_LumpLength(playpal_lump) / PALETTE_BYTES;
  if (count <= 0)
    I_Error("V_UpdateTrueColorPalette: PLAYPAL holds no palette");

  if (usegammaOnLastPaletteGeneration != usegamma || (Palettes32 && palettes32_count != count)) {
    V_DestroyTrueColorPalette(VID_MODE32);
    usegammaOnLastPaletteGeneration = usegamma;
  }

  if (mode == VID_MODE32) {
    if (!Palettes32) {
      Palettes32 = (uint32_t *)Z_Malloc((size_t)count * 256 * VID_NUMCOLORWEIGHTS * sizeof(uint32_t),
                                        PU_STATIC, NULL);
      palettes32_count = count;
      uint32_t *out = Palettes32;
      for (int p = 0; p < count; p++) {
        for (int c = 0; c < 256; c++) {
          const byte *rgb = pal + p * PALETTE_BYTES + c * 3;
          int r = gtable[rgb[0]], g = gtable[rgb[1]], b = gtable[rgb[2]];
          for (int w = 0; w < VID_NUMCOLORWEIGHTS; w++) {
            float t = (float)w / (float)VID_COLORWEIGHTMASK;
            *out++ = V_WeightedChannel(r, t) << 16 | V_WeightedChannel(g, t) << 8 |
                     V_WeightedChannel(b, t);
          }
        }
      }
    }
    // The status bar asks for up to 13 flashes; an add-on's PLAYPAL may have fewer.
    int p = std::clamp(currentPaletteIndex, 0, palettes32_count - 1);
    V_Palette32 = Palettes32 + (size_t)p * 256 * VID_NUMCOLORWEIGHTS;
    v_palette_serial++;
  }

  W_UnlockLumpNum(gamma_lump);
  W_UnlockLumpNum(playpal_lump);
}

void V_DestroyTrueColorPalette(video_mode_t mode)
{
  if (mode != VID_MODE32)
    return;
  Z_Free(Palettes32);
  Palettes32 = NULL;
  V_Palette32 = NULL;
  v_palette_serial++;
  palettes32_count = 0;
}

void V_DestroyUnusedTrueColorPalettes(void)
{
  if (V_GetMode() != VID_MODE32)
    V_DestroyTrueColorPalette(VID_MODE32);
}

int V_BestColor(const unsigned char *palette, int r, int g, int b)
{
  int best = 0;
  int bestdist = 3 * 257 * 257;  // above any possible distance
  for (int i = 0; i < 256; i++, palette += 3) {
    int dr = r - palette[0], dg = g - palette[1], db = b - palette[2];
    int dist = dr * dr + dg * dg + db * db;
    if (dist < bestdist) {
      if (dist == 0)
        return i;
      bestdist = dist;
      best = i;
    }
  }
  return best;
}

//
// Colour ranges
//

const byte *colrngs[CR_LIMIT];

crdef_t crdefs[] = {
  {"CRBRICK", &colrngs[CR_BRICK]},   {"CRTAN", &colrngs[CR_TAN]},
  {"CRGRAY", &colrngs[CR_GRAY]},     {"CRGREEN", &colrngs[CR_GREEN]},
  {"CRBROWN", &colrngs[CR_BROWN]},   {"CRGOLD", &colrngs[CR_GOLD]},
  {"CRRED", &colrngs[CR_RED]},       {"CRBLUE", &colrngs[CR_BLUE]},
  {"CRORANGE", &colrngs[CR_ORANGE]}, {"CRYELLOW", &colrngs[CR_YELLOW]},
  {"CRBLUE2", &colrngs[CR_BLUE2]},   {NULL, NULL},
};

void V_InitColorTranslation(void)
{
  for (const crdef_t *p = crdefs; p->name; p++) {
    int lump = W_GetNumForName(p->name);
    // Translations index all 256 entries.
    if (W_LumpLength(lump) < 256)
      I_Error("V_InitColorTranslation: %s is shorter than 256 bytes", p->name);
    *p->map = (const byte *)W_CacheLumpNum(lump);
  }
}

//
// Player colour tables
//

byte *translationtables;
byte playernumtotrans[4];

void R_InitTranslationTables(void)
{
  if (!translationtables)
    translationtables = (byte *)Z_Malloc(3 * 256, PU_STATIC, NULL);

  // 255 marks a free slot. The first player's green (112) is drawn untranslated.
  byte transtocolour[3] = {255, 255, 255};
  for (int i = 0; i < 4; i++) {
    int c = mapcolor_plyr[i];
    playernumtotrans[i] = 0;
    if (c == 112)
      continue;
    for (int k = 0; k < 3; k++) {
      if (transtocolour[k] == 255) {
        transtocolour[k] = (byte)c;
        playernumtotrans[i] = (byte)(k + 1);
        break;
      }
    }
  }

  // The sprites' green ramp 112..127 becomes the slot colour at light levels 0, 2, ... 30.
  const lighttable_t *cm = colormaps ? colormaps[0] : NULL;
  for (int i = 0; i < 256; i++) {
    for (int k = 0; k < 3; k++) {
      byte v = (byte)i;
      if (i >= 112 && i <= 127 && cm)
        v = cm[(2 * (i & 15)) * 256 + transtocolour[k]];
      translationtables[k * 256 + i] = v;
    }
  }
}

byte RGB32k[32][32][32];
uint32_t Col2RGB8[65][256];

void V_InitFlexTranTable(void)
{
  static vboolean built;
  if (built)
    return;
  built = vtrue;
  const byte *pal = V_GetPlaypal();
  for (int r = 0; r < 32; r++)
    for (int g = 0; g < 32; g++)
      for (int b = 0; b < 32; b++)
        RGB32k[r][g][b] = (byte)V_BestColor(pal, r << 3 | r >> 2, g << 3 | g >> 2, b << 3 | b >> 2);
  for (int x = 0; x < 65; x++)
    for (int y = 0; y < 256; y++) {
      uint32_t red = pal[y * 3], green = pal[y * 3 + 1], blue = pal[y * 3 + 2];
      Col2RGB8[x][y] = ((x * red) >> 4) << 20 | ((x * blue) >> 4) << 10 | ((x * green) >> 4);
    }
}
