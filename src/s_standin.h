// The neighbours that the sound front end and the mixer call but that are not
// built yet: fixed-point helpers, game random numbers, the map object record,
// actor identifiers, the level numbers, the network client's state, the geometry's angle function, the lump directory's file origins
// and the PC speaker. Each declaration moves to its own module's header, and
// its stand-in body out of s_standin.cpp, when that module is built.
#ifndef S_STANDIN_H
#define S_STANDIN_H

#include <cstdint>

#include "d_player.h"
#include "d_standin.h"
#include "g_compat.h"
#include "g_state.h"
#include "p_mobj.h"
#include "v_standin.h"
#include "vtypes.h"

// Fixed point and angles.
#define FRACBITS 16
#define FRACUNIT (1 << FRACBITS)
typedef uint32_t angle_t;
#define ANGLETOFINESHIFT 19
#define ANG90 0x40000000u
#define ANG180 0x80000000u
#define ANG270 0xc0000000u
fixed_t FixedMul(fixed_t a, fixed_t b);
angle_t R_PointToAngle2(fixed_t x1, fixed_t y1, fixed_t x2, fixed_t y2);

// Random numbers: the cosmetic class of the synchronised generator, and the
// unsynchronised one.
enum { pr_misc = 48 };
int P_Random(int pr_class);
int D_RandomRange(int begin, int end);

// Map objects: only what the sound code reads, in the record's order.
struct mobj_s {
  fixed_t x, y, z;
  uint32_t id;
  angle_t angle;
};

// Actor identifiers.
void P_IdentGetID(void *object, uint32_t *id);
void P_IdentAssignID(void *object, uint32_t id);
void P_IdentReleaseID(uint32_t *id);
void *P_IdentLookup(uint32_t id);

// The level being played.
extern int gameepisode;
extern int gamemap;
extern vboolean doSkip;  // a demo is being skipped through

// Network synchronisation and the client's re-run state (CL_Synchronizing
// and CL_RePredicting are in d_standin.h).
enum { NET_SYNC_TYPE_NONE = 0, NET_SYNC_TYPE_COMMAND = 1, NET_SYNC_TYPE_DELTA = 2 };
extern int netsync;
extern vboolean cl_running_nonconsoleplayer_commands;
extern int cl_current_command_index;
vboolean CL_RunningNonConsoleplayerCommands(void);
int CL_GetCurrentCommandIndex(void);

// The lump directory: an in-memory stand-in behind the W_ calls of
// v_standin.h, filled by tests. Whether a lump comes from the main data file.
int W_StandinAddLump(const char *name, const void *data, int size, vboolean from_iwad);
void W_StandinClear(void);
int W_StandinLocks(int lump);  // locks held now
vboolean W_LumpFromIWAD(int lump);

// PC speaker.
void I_PCS_InitSound(void);
int I_PCS_StartSound(int id, int channel);
void I_PCS_StopSound(int handle);
vboolean I_PCS_SoundIsPlaying(int handle);
void PCSound_Mix_Callback(void *udata, uint8_t *stream, int len);

#endif
