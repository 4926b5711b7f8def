// Stand-ins for the neighbours of the start-up sequence and the message
// queue. Without a network there is nothing to send and no client state.

#include "d_standin.h"

void CL_SendMessage(const char *) {}
void CL_SendNameChange(const char *) {}

void SV_BroadcastMessage(const char *) {}
void SV_BroadcastPrintf(const char *, ...) {}
void SV_BroadcastPlayerNameChanged(int, const char *) {}
