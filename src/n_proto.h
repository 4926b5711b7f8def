// The protocol's behaviour: which side accepts which message, what each
// handler does with it, how the server admits a peer and hands it its first
// state, the sync messages packed for each peer every tic, and the send
// operations the rest of the engine calls to talk to the other side.
#ifndef N_PROTO_H
#define N_PROTO_H

#include <cstddef>

#include "vtypes.h"

// The message types' names for the log, indexed by type - 1.
extern const char *const nm_names[9];

// Handles every message of a packet a peer sent.
void N_HandlePacket(unsigned int peernum, const unsigned char *data, size_t size);

// Packs a fresh sync message for every peer that needs one.
void N_UpdateSync(void);

// Server side
void SV_SetupNewPeer(unsigned int peernum);
void SV_SendSetup(unsigned int playernum);
void SV_SendAuthResponse(unsigned int playernum, int level);
void SV_SendMessage(unsigned int playernum, const char *text);
void SV_BroadcastMessage(const char *text);
void SV_BroadcastPrintf(const char *fmt, ...) VORN_PRINTF(1, 2);
void SV_BroadcastPlayerNameChanged(int playernum, const char *name);
void SV_BroadcastPlayerTeamChanged(int playernum, int team);
void SV_BroadcastPlayerPWOChanged(int playernum);
void SV_BroadcastPlayerWSOPChanged(int playernum, int flags);
void SV_BroadcastPlayerBobbingChanged(int playernum, double amount);
void SV_BroadcastPlayerAutoaimChanged(int playernum, vboolean enabled);
void SV_BroadcastPlayerWeaponSpeedChanged(int playernum, int speed);
void SV_BroadcastPlayerColorChanged(int playernum, int red, int green, int blue);
void SV_BroadcastPlayerColorIndexChanged(int playernum, int index);
void SV_BroadcastPlayerSkinChanged(int playernum);
// Every peer gets a new setup; the level loader calls it.
void SV_ResyncPeers(void);

// Client side: each needs the server peer.
void CL_SendMessage(const char *text);
void CL_SendMessageToPlayer(int recipient, const char *text);
void CL_SendMessageToServer(const char *text);
void CL_SendMessageToTeam(int team, const char *text);
void CL_SendMessageToCurrentTeam(const char *text);
void CL_SendNameChange(const char *name);
void CL_SendTeamChange(int team);
void CL_SendPWOChange(void);
void CL_SendWSOPChange(int flags);
void CL_SendBobbingChange(double amount);
void CL_SendAutoaimChange(vboolean enabled);
void CL_SendWeaponSpeedChange(int speed);
void CL_SendColorChange(int red, int green, int blue);
void CL_SendColorIndexChange(int index);
void CL_SendSkinChange(void);
void CL_SendAuthRequest(const char *password);
void CL_SendRCONCommand(const char *command);
void CL_SendVoteRequest(const char *command);

#endif
