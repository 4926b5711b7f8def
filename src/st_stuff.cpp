// Status bar. Stand-ins until the screens are built: nothing is drawn; the
// responder already hands key-downs to the cheat codes.

#include "st_stuff.h"

#include "m_cheat.h"

vboolean ST_Responder(event_t *ev)
{
  // Key-ups in 0x616d0000..0x616dffff are the automap's notices.
  if (ev->type == ev_keydown)
    return M_FindCheats(ev->data1);
  return vfalse;
}
void ST_Drawer(vboolean, vboolean, vboolean) {}
void ST_Ticker(void) {}
void ST_Start(void) {}
void ST_Init(void) {}
void M_ChangeApplyPalette(void) {}
