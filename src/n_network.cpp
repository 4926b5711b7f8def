// Netplay as the tic runner sees it. Stand-ins until netplay is built: there
// are no peers, so every walk is empty and every service pass is idle.

#include "n_network.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "d_player.h"
#include "g_state.h"
#include "lprintf.h"
#include "m_argv.h"
#include "p_user.h"
#include "z_zone.h"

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

#define DEFAULT_PORT 10666

// host[:port]; a missing or bad port stays 0.
static void N_ParseAddress(const char *address, char *host, size_t hostsize, unsigned *port)
{
  *port = 0;
  snprintf(host, hostsize, "%s", address);
  char *colon = strchr(host, ':');
  if (colon) {
    *colon = '\0';
    long p = strtol(colon + 1, NULL, 10);
    if (p > 0 && p <= 65535)
      *port = (unsigned)p;
  }
}

// The local part of the set-up is complete. The transport is not built, so
// a client cannot connect and a server cannot listen: both stop with the
// messages of those failures rather than run a game nobody can join.
void N_InitNetGame(void)
{
  netgame = solonet = netserver = vfalse;
  netsync = NET_SYNC_TYPE_NONE;
  consoleplayer = displayplayer = 0;
  playeringame[0] = vtrue;

  for (int i = 0; i < MAXPLAYERS; i++) {
    if (!players[i].messages)
      players[i].messages = new std::vector<player_message_t *>;
    players[i].name = NULL;
    char name[16];
    int len = snprintf(name, sizeof(name), "Player %d", i);
    char *zname = (char *)Z_Malloc((size_t)len + 1, PU_STATIC, NULL);
    memcpy(zname, name, (size_t)len + 1);
    P_SetName(i, zname);
  }

  if (M_CheckParm("-solo-net")) {
    netgame = solonet = vtrue;
    return;
  }

  int p = M_CheckParm("-net");
  if (p && p < myargc - 1) {
    netgame = vtrue;
    char host[512];
    unsigned port;
    N_ParseAddress(myargv[p + 1], host, sizeof(host), &port);
    P_Printf(consoleplayer, "N_InitNetGame: Connecting to server %s:%u...\n", host, port);
    I_Error("N_InitNetGame: Connection refused");
  }

  int command = M_CheckParm("-commandserve");
  int delta = M_CheckParm("-deltaserve");
  if (command && delta)
    I_Error("Cannot specify both '-commandserve' and '-deltaserve'");
  if (!command && !delta)
    return;
  netsync = command ? NET_SYNC_TYPE_COMMAND : NET_SYNC_TYPE_DELTA;
  netgame = netserver = vtrue;
  nodrawers = nosfxparm = nomusicparm = vtrue;
  I_Error("Startup aborted");
}

vboolean N_GetWad(const char *) { return vfalse; }
void N_LoadLatestState(vboolean) {}
