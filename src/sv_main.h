// The server's command limits and its clean-up after each pass of tics.
#ifndef SV_MAIN_H
#define SV_MAIN_H

// How many queued commands the player may run in this tic: a few, a little
// more while the queue is long, so a client whose packets come in bursts
// catches up smoothly instead of jumping.
unsigned int SV_GetPlayerCommandLimit(int playernum);

// After each pass of tics: drops the commands and snapshots no peer needs.
void SV_CleanupOldCommandsAndStates(void);

#endif
