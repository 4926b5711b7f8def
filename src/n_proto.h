// The protocol's behaviour: which side accepts which message, how the server
// admits a peer and hands it its first state, and the sync messages packed
// for each peer every tic.
#ifndef N_PROTO_H
#define N_PROTO_H

#include <cstddef>

#include "vtypes.h"

// The message types' names for the log, indexed by type - 1.
extern const char *const nm_names[9];

// Handles every message of a packet a peer sent.
void N_HandlePacket(unsigned int peernum, const unsigned char *data, size_t size);

// Server side
void SV_SetupNewPeer(unsigned int peernum);
void SV_SendSetup(unsigned int playernum);
void SV_ResyncPeers(void);

// Client side
void CL_SendColorIndexChange(int color);

// Packs a fresh sync message for every peer that needs one.
void N_UpdateSync(void);

#endif
