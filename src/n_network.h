// Netplay as the tic runner sees it: peers, state updates and the service
// pass.
#ifndef N_NETWORK_H
#define N_NETWORK_H

#include "d_interim.h"
#include "vtypes.h"

typedef struct netsync_s {
  vboolean initialized;  // server: the peer has been sent its setup
  vboolean outdated;     // a new sync message is due
  int tic;
} netsync_t;

typedef struct netpeer_s {
  unsigned int playernum;
  netsync_t sync;
} netpeer_t;

typedef struct netpeer_iter_s netpeer_iter_t;

// Walks the peer table; start with a null iterator, every walk runs to its end.
vboolean N_PeerIter(netpeer_iter_t **it, netpeer_t **peer);
netpeer_t *CL_GetServerPeer(void);

// Decides the network role at start-up and prepares every player's message
// queue and name.
void N_InitNetGame(void);
// Fetching a missing data file from the server is not offered: always false.
vboolean N_GetWad(const char *name);
// A client takes the newest state the server sent.
void N_LoadLatestState(vboolean force);

void N_ServiceNetwork(void);
void N_Disconnect(void);
void N_SaveState(void);
void N_UpdateSync(void);
void SV_SendSetup(unsigned int playernum);
void SV_CleanupOldCommandsAndStates(void);
void CL_CheckForStateUpdates(void);
// The client re-runs its own unacknowledged commands; it loads a server state.
extern vboolean cl_repredicting;
extern vboolean cl_synchronizing;
vboolean CL_RePredicting(void);
vboolean CL_Synchronizing(void);
void CL_UpdateLatestTic(void);
void CL_SendColorIndexChange(int color);

#endif
