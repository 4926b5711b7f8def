// Network messages: the body of each of the nine message types, field by
// field. A packer opens a message in one of the peer's output channels and
// writes its fields; an unpacker reads them from the peer's incoming channel,
// which the packet handler has positioned at the message, enforcing every
// bound on the way. Everything an unpacker reads came from a peer.
#ifndef N_MSG_H
#define N_MSG_H

#include <cstdint>

#include "cl_main.h"
#include "m_buf.h"
#include "vtypes.h"

// Weapon-switch option flags; valid values are 0 to WSOP_MAX - 1.
enum { WSOP_NONE = 0, WSOP_WEAPON = 1, WSOP_AMMO = 2, WSOP_MAX = 4 };

// Longest texts and lists the readers accept. A data file's base name may be
// as long as the file system allows ("ostrel-sample-ep-bare.wad" is 25 bytes);
// a shorter bound would keep clients off a server for its file's name alone.
#define N_MAX_IWAD_NAME 255
#define N_MAX_RESOURCE_NAMES 1000
#define N_MAX_RESOURCE_NAME 255
#define N_MAX_MESSAGE_LENGTH 256
#define N_MAX_RECIPIENTS 5
#define N_MAX_PREFERENCE_KEY 32
#define N_MAX_PLAYER_NAME 32
#define N_MAX_PASSWORD 256
#define N_MAX_COMMAND_TEXT 32
// Commands a player's run queue on the server holds at most; later ones stay
// unreceived and the client sends them again.
#define N_MAX_QUEUED_COMMANDS 256
// Another player's commands the server keeps for a peer that has not
// acknowledged them, at most.
#define N_MAX_FORWARDED_COMMANDS 1024

// Packers (server to client)
void N_PackSetup(unsigned int peernum);
void N_PackAuthResponse(unsigned int peernum, auth_level_e level);
void N_PackServerMessage(unsigned int peernum, const char *text);
// Both directions
void N_PackSync(unsigned int peernum);
// recipients holds 16-bit player slots (-1: the server itself).
void N_PackPlayerMessage(unsigned int peernum, int sender, const buf_t *recipients,
                         const char *text);
void N_PackRelayedPlayerMessage(unsigned int peernum, int sender, int recipient, const char *text);
void N_PackNameChange(unsigned int peernum, int playernum, const char *name);
void N_PackTeamChange(unsigned int peernum, int playernum, unsigned char team);
void N_PackPWOChange(unsigned int peernum, int playernum);
void N_PackWSOPChange(unsigned int peernum, int playernum, unsigned char flags);
void N_PackBobbingChange(unsigned int peernum, int playernum, double amount);
void N_PackAutoaimChange(unsigned int peernum, int playernum, vboolean enabled);
void N_PackWeaponSpeedChange(unsigned int peernum, int playernum, unsigned char speed);
void N_PackColorChange(unsigned int peernum, int playernum, unsigned char red, unsigned char green,
                       unsigned char blue);
void N_PackColorIndexChange(unsigned int peernum, int playernum, int index);
void N_PackSkinChange(unsigned int peernum, int playernum);
// Client to server
void N_PackAuthRequest(unsigned int peernum, const char *password);
void N_PackRCONCommand(unsigned int peernum, const char *command);
void N_PackVoteRequest(unsigned int peernum, const char *command);

// Unpackers: true on success; text buffers are cleared before reading and
// hold a terminated string after.
vboolean N_UnpackSetup(unsigned int peernum, int *sync_type, unsigned short *player_count,
                       short *playernum);
vboolean N_UnpackAuthResponse(unsigned int peernum, auth_level_e *level);
vboolean N_UnpackServerMessage(unsigned int peernum, buf_t *buffer);
vboolean N_UnpackSync(unsigned int peernum);
vboolean N_UnpackPlayerMessage(unsigned int peernum, short *sender, buf_t *recipients,
                               buf_t *buffer);
vboolean N_UnpackPlayerPreferenceChange(unsigned int peernum, int *tic, short *playernum,
                                        unsigned int *count);
vboolean N_UnpackPlayerPreferenceName(unsigned int peernum, buf_t *buffer);
vboolean N_UnpackNameChange(unsigned int peernum, buf_t *buffer);
vboolean N_UnpackTeamChange(unsigned int peernum, unsigned char *team);
vboolean N_UnpackPWOChange(unsigned int peernum);
vboolean N_UnpackWSOPChange(unsigned int peernum, unsigned char *flags);
vboolean N_UnpackBobbingChanged(unsigned int peernum, double *amount);
vboolean N_UnpackAutoaimChange(unsigned int peernum, vboolean *enabled);
vboolean N_UnpackWeaponSpeedChange(unsigned int peernum, unsigned char *speed);
vboolean N_UnpackColorChange(unsigned int peernum, unsigned char *red, unsigned char *green,
                             unsigned char *blue);
vboolean N_UnpackColorIndexChange(unsigned int peernum, int *index);
vboolean N_UnpackSkinChange(unsigned int peernum);
vboolean N_UnpackAuthRequest(unsigned int peernum, buf_t *buffer);
vboolean N_UnpackRCONCommand(unsigned int peernum, buf_t *buffer);
vboolean N_UnpackVoteRequest(unsigned int peernum, buf_t *buffer);

// A file name a peer sent is usable only as a base name: not empty, no
// folder separator and no "..".
vboolean N_IsSafeBaseName(const char *name);

#endif
