// Frame composition, the screen wipe between game states, and the global
// hot keys.
#ifndef D_DISPLAY_H
#define D_DISPLAY_H

#include "d_event.h"
#include "g_state.h"
#include "vtypes.h"

extern gamestate_t wipegamestate;  // the state the screen shows
// A wipe's old frame is captured and waits for its new one.
extern vboolean wasWiped;
// The responder chain behind D_PostEvent.
void D_RespondToEvent(event_t *ev);
vboolean D_Responder(event_t *ev);
void D_Display(void);
void D_Wipe(void);

#endif
