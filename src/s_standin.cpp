// Stand-ins for the neighbours of the sound code that are not built yet.
// They keep the interfaces the sound code calls; each goes when its module
// is built.

#include "s_standin.h"

#include <cmath>

#include "s_sound.h"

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
