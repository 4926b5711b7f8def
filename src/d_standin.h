// The neighbours that the start-up sequence and the message queue call but
// that are not built yet: the script host, the play set-up and the network
// client and server. Each
// declaration moves to its own module's header, and its stand-in body out of
// d_standin.cpp, when that module is built.
#ifndef D_STANDIN_H
#define D_STANDIN_H

#include "n_network.h"
#include "s_sound.h"
#include "vtypes.h"
#include "x_main.h"

// The network client.
void CL_SendMessage(const char *text);
void CL_SendNameChange(const char *name);

// The network server.
void SV_BroadcastMessage(const char *text);
void SV_BroadcastPrintf(const char *fmt, ...) VORN_PRINTF(1, 2);
void SV_BroadcastPlayerNameChanged(int playernum, const char *name);

#endif
