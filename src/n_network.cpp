// Netplay as the tic runner sees it. Stand-ins until netplay is built: there
// are no peers, so every walk is empty and every service pass is idle.

#include "n_network.h"

vboolean N_PeerIter(netpeer_iter_t **, netpeer_t **peer)
{
  *peer = NULL;
  return vfalse;
}
netpeer_t *CL_GetServerPeer(void) { return NULL; }

void N_ServiceNetwork(void) {}
void N_Disconnect(void) {}
void N_SaveState(void) {}
void N_UpdateSync(void) {}
void SV_SendSetup(unsigned int) {}
void SV_CleanupOldCommandsAndStates(void) {}
void CL_CheckForStateUpdates(void) {}
vboolean cl_repredicting;
vboolean cl_synchronizing;
vboolean CL_RePredicting(void) { return cl_repredicting; }
vboolean CL_Synchronizing(void) { return cl_synchronizing; }
void CL_UpdateLatestTic(void) {}
void CL_SendColorIndexChange(int) {}
