// Fuzz target: the HUD layout lump read as a script, then every layout read
// applied and each of its widgets built and drawn for a display player in
// odd states. The fonts are empty (no data files are loaded), so drawing
// walks the text without pictures; nothing may read or write out of bounds.
//
// The input is the layout lump itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

#include "d_files.h"
#include "d_player.h"
#include "g_state.h"
#include "hu_layout.h"
#include "i_timer.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "p_tracers.h"
#include "sc_man.h"
#include "w_wad.h"
#include "wadwriter.h"
#include "fuzz_wad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  FuzzQuiet(true);

  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  WW_AddLump(&wad, "HUDTEXT", std::vector<uint8_t>(data, data + size));
  std::string path = FuzzLoadOnly(&wad);
  if (path.empty())
    return 0;
  try {
    HU_ReadLayouts(W_GetNumForName("HUDTEXT"));
    HU_StartLayouts();
    HU_StartTracers();
    realframe = vtrue;
    playeringame[0] = vtrue;
    displayplayer = 0;
    player_t *p = &players[0];
    // States from the input's length: huge, negative and odd values.
    const int v = (int)(size * 2654435761u);
    p->health = v;
    p->armorpoints = -v;
    p->armortype = v;
    p->readyweapon = (weapontype_t)(size % 12);
    for (int a = 0; a < NUMAMMO; a++) {
      p->ammo[a] = v >> a;
      p->maxammo[a] = (int)(size % 3) - 1;
    }
    for (int w = 0; w < NUMWEAPONS; w++)
      p->weaponowned[w] = (vboolean)((size >> w) & 1);
    deathmatch = (int)(size & 1);
    hudadd_gamespeed = hudadd_leveltime = 1;
    hudadd_smarttotals = (int)((size >> 1) & 1);
    totalleveltimes = v & 0x7FFFFFF;
    leveltime = v & 0xFFFFFF;
    for (hud_num = 0; hud_num < huds_count && hud_num < 16; hud_num++) {
      HU_MoveHud(vtrue);
      for (int i = 0; i < hud_current->count; i++) {
        const hud_widget_t *item = &hud_current->items[i];
        if (item->build && item->draw) {
          item->build();
          item->draw();
        }
      }
    }
  } catch (FuzzFatal &) {
    SC_Close();
  }
  hud_num = 6;
  unlink(path.c_str());
  return 0;
}
