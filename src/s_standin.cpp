// Stand-ins for the neighbours of the sound code that are not built yet.
// They keep the interfaces the sound code calls; each goes when its module
// is built.

#include "s_standin.h"

#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "lprintf.h"
#include "s_sound.h"

fixed_t FixedMul(fixed_t a, fixed_t b)
{
  return (fixed_t)(((int64_t)a * b) >> FRACBITS);
}

// The direction from (x1, y1) to (x2, y2) as a binary angle. Exact enough for
// stereo placement until the table-driven version arrives with the geometry.
angle_t R_PointToAngle2(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2)
{
  double dx = (double)x2 - x1, dy = (double)y2 - y1;
  if (dx == 0 && dy == 0)
    return 0;
  double turns = atan2(dy, dx) / (2 * M_PI);
  if (turns < 0)
    turns += 1;
  return (angle_t)(uint64_t)llround(turns * 4294967296.0);
}

static unsigned misc_index;
int P_Random(int pr_class)
{
  (void)pr_class;
  misc_index = (misc_index * 1103515245u + 12345u) & 0x7fffffffu;
  return (int)((misc_index >> 16) & 0xff);
}
int D_RandomRange(int begin, int end)
{
  if (end <= begin)
    return begin;
  return begin + rand() % (end - begin);
}

vboolean cl_running_nonconsoleplayer_commands;
int cl_current_command_index;
vboolean CL_RunningNonConsoleplayerCommands(void)
{
  return cl_running_nonconsoleplayer_commands;
}
int CL_GetCurrentCommandIndex(void)
{
  return cl_current_command_index;
}

typedef struct {
  char name[9];
  std::vector<byte> data;
  vboolean from_iwad;
  int locks;
} standin_lump_t;
static std::vector<standin_lump_t> standin_lumps;

int W_StandinAddLump(const char *name, const void *data, int size, vboolean from_iwad)
{
  standin_lump_t l = {};
  strncpy(l.name, name, 8);
  l.data.assign((const byte *)data, (const byte *)data + size);
  l.from_iwad = from_iwad;
  standin_lumps.push_back(l);
  return (int)standin_lumps.size() - 1;
}
void W_StandinClear(void)
{
  standin_lumps.clear();
}
int W_StandinLocks(int lump)
{
  return standin_lumps.at((size_t)lump).locks;
}

int W_CheckNumForName(const char *name, int ns)
{
  (void)ns;
  for (int i = (int)standin_lumps.size() - 1; i >= 0; i--)
    if (!strncasecmp(standin_lumps[(size_t)i].name, name, 8))
      return i;
  return -1;
}
int W_GetNumForName(const char *name)
{
  int i = W_CheckNumForName(name, 0);
  if (i < 0)
    I_Error("W_GetNumForName: %.8s not found", name);
  return i;
}
static standin_lump_t *Lump(int lump)
{
  if (lump < 0 || (size_t)lump >= standin_lumps.size())
    I_Error("W_LumpLength: %i >= numlumps", lump);
  return &standin_lumps[(size_t)lump];
}
const void *W_CacheLumpNum(int lump)
{
  return Lump(lump)->data.data();
}
const void *W_LockLumpNum(int lump)
{
  standin_lump_t *l = Lump(lump);
  l->locks++;
  return l->data.data();
}
void W_UnlockLumpNum(int lump)
{
  standin_lump_t *l = Lump(lump);
  if (l->locks > 0)
    l->locks--;
}
int W_LumpLength(int lump)
{
  return (int)Lump(lump)->data.size();
}
vboolean W_LumpFromIWAD(int lump)
{
  return Lump(lump)->from_iwad;
}

// The PC speaker is not built: in its mode effects are silent.
void I_PCS_InitSound(void) {}
int I_PCS_StartSound(int id, int channel)
{
  (void)id, (void)channel;
  return -1;
}
void I_PCS_StopSound(int handle)
{
  (void)handle;
}
vboolean I_PCS_SoundIsPlaying(int handle)
{
  (void)handle;
  return vfalse;
}
void PCSound_Mix_Callback(void *udata, uint8_t *stream, int len)
{
  (void)udata, (void)stream, (void)len;
}

// The map music changers are not built: no changer counts down.
void T_MAPMusic(void) {}
