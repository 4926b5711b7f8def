// Stand-ins for the neighbours of the sound code that are not built yet.
// They keep the interfaces the sound code calls; each goes when its module
// is built.

#include "s_standin.h"

#include <cmath>

#include "s_sound.h"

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

// The map music changers are not built: no map names a changer track and no
// changer counts down.
void S_ParseMusInfo(const char *mapid)
{
  (void)mapid;
  musinfo.mapthing = musinfo.lastmapthing = nullptr;
  musinfo.tics = 0;
  musinfo.current_item = -1;
  for (int &item : musinfo.items)
    item = -1;
  S_music[mus_musinfo].lumpnum = -1;
}
void MusInfoThinker(mobj_t *thing)
{
  (void)thing;
}
void T_MAPMusic(void) {}

void M_ChangeMIDIPlayer(void) {}
