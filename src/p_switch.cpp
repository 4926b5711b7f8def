// Switch textures and buttons. Stand-in until the switch and animation
// tables are built: see P_ChangeSwitchTexture.

#include "p_switch.h"

// Stand-in: no texture flips and no button is pressed; only a once-only
// switch is used up, so that the dispatchers' once-only rules hold.
void P_ChangeSwitchTexture(line_t *line, int useAgain)
{
  if (!useAgain)
    line->special = 0;
}
