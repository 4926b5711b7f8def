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
// The milliseconds the frame composer rests after a frame: a paused game
// without the walk camera, or a window without the focus, does not need to
// be drawn as fast as the machine goes; a timed demo always does.
int D_FrameRestMs(void);
void D_Wipe(void);

#endif
