// Map music changers: the "MUSINFO" lump's tracks for the current map, and
// the countdown that switches to a changer's track after the displayed
// player has stood in its sector for 30 tics.
//
// The lump comes from any add-on: bad numbers and unknown lump names are
// logged and skipped, never fatal.

#include <cstring>
#include <strings.h>

#include "d_player.h"
#include "g_state.h"
#include "lprintf.h"
#include "m_misc.h"
#include "p_mobj.h"
#include "r_defs.h"
#include "s_sound.h"
#include "sc_man.h"
#include "sounds.h"
#include "w_wad.h"

#define MAX_MUS_ENTRIES 64

// A token that begins another map's section: E1M1, MAP01 and the like.
static bool S_MusInfoSectionEnd(const char *token)
{
  return token[0] == 'E' || token[0] == 'e' || token[0] == 'M' || token[0] == 'm';
}

void S_ParseMusInfo(const char *mapid)
{
  musinfo.mapthing = musinfo.lastmapthing = NULL;
  musinfo.tics = 0;
  musinfo.current_item = -1;
  for (int &item : musinfo.items)
    item = -1;
  S_music[mus_musinfo].lumpnum = -1;

  const int lump = W_CheckNumForName("MUSINFO", ns_global);
  if (lump < 0)
    return;
  SC_OpenLumpByNum(lump);
  bool found = false;
  while (!found && SC_GetString())
    found = !strcasecmp(sc_String, mapid);
  while (found && SC_GetString()) {
    if (S_MusInfoSectionEnd(sc_String))
      break;
    int num;
    if (!M_StrToInt(sc_String, &num) || num <= 0 || num >= MAX_MUS_ENTRIES) {
      lprintf(LO_ERROR, "S_ParseMusInfo: Number not in range 1 to %d\n", MAX_MUS_ENTRIES);
      continue;
    }
    if (!SC_GetString())
      break;
    const int music = W_CheckNumForName(sc_String, ns_global);
    if (music < 0)
      lprintf(LO_ERROR, "S_ParseMusInfo: Unknown MUS lump %s\n", sc_String);
    else
      musinfo.items[num] = music;
  }
  SC_Close();
}

void MusInfoThinker(mobj_t *thing)
{
  // Nothing to stand in while the displayed player has no body.
  const mobj_t *viewer = players[displayplayer].mo;
  if (!viewer || musinfo.mapthing == thing || !thing->subsector || !viewer->subsector)
    return;
  if (thing->subsector->sector != viewer->subsector->sector)
    return;
  musinfo.lastmapthing = musinfo.mapthing;
  musinfo.mapthing = thing;
  musinfo.tics = 30;
}

void T_MAPMusic(void)
{
  if (musinfo.tics < 0 || !musinfo.mapthing)
    return;
  if (musinfo.tics > 0) {
    musinfo.tics--;
    return;
  }
  if (musinfo.mapthing != musinfo.lastmapthing) {
    const int number = musinfo.mapthing->iden_nums & 0xFFFF;
    if (number >= 0 && number < MAX_MUS_ENTRIES) {
      const int item = musinfo.items[number];
      if (item >= 0 && item < numlumps)
        S_ChangeMusInfoMusic(item, vtrue);
    }
  }
  musinfo.tics = -1;
}
