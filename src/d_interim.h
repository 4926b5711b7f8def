// Interim declarations of services whose own modules are being written in
// parallel (configuration rows, MD5, tables, the player and map-object
// records, messages, screenshots). Each entry goes away
// when its module lands; nothing here is meant to last.
#ifndef D_INTERIM_H
#define D_INTERIM_H

#include <cstdint>
#include <cstddef>

#include "d_ticcmd.h"
#include "p_tick.h"
#include "vtypes.h"

// --- fixed point and angles
typedef int32_t fixed_t;
typedef uint32_t angle_t;
#define FRACBITS 16
#define FRACUNIT (1 << FRACBITS)

// --- main data file identification
typedef enum { shareware, registered, commercial, retail, indetermined } GameMode_t;
typedef enum { vorn, vorn2, pack_rux, pack_kast, pack_vulme, dask, quop, none } GameMission_t;
extern GameMode_t gamemode;
extern GameMission_t gamemission;

// --- compatibility level
extern int compatibility_level;

// --- object and sound tables
typedef enum { MT_PLAYER = 0, MT_TFOG = 39, MT_SKULL = 18 } mobjtype_t;
typedef enum { sfx_telept = 35, sfx_swtchn = 23, sfx_stnmov = 22 } sfxenum_t;

typedef enum {
  wp_fist, wp_pistol, wp_shotgun, wp_chaingun, wp_missile, wp_plasma, wp_bfg,
  wp_chainsaw, wp_supershotgun, NUMWEAPONS, wp_nochange
} weapontype_t;

typedef enum {
  pw_invulnerability, pw_strength, pw_invisibility, pw_ironfeet, pw_allmap,
  pw_infrared, NUMPOWERS
} powertype_t;

// --- map objects
#define MF_JUSTATTACKED UINT64_C(0x80)
#define MF_COUNTKILL UINT64_C(0x400000)
#define MF_FRIEND UINT64_C(0x400000000)

struct player_s;

typedef struct mobj_s {
  thinker_t thinker;
  fixed_t x, y, z;
  uint32_t id;
  angle_t angle;
  mobjtype_t type;
  uint64_t flags;
  int health;
  struct mobj_s *target;
  struct player_s *player;
  struct mobj_s *tracer;
  struct mobj_s *lastenemy;
} mobj_t;

// --- players
typedef enum { PST_LIVE, PST_DEAD, PST_REBORN, PST_DISCONNECTED } playerstate_t;

typedef struct player_s {
  mobj_t *mo;
  playerstate_t playerstate;
  ticcmd_t cmd;
  fixed_t viewz;
  int health;
  int powers[NUMPOWERS];
  weapontype_t readyweapon;
  weapontype_t pendingweapon;
  vboolean weaponowned[NUMWEAPONS];
  int attackdown;
  char *name;
} player_t;

#define MAXPLAYERS 4

// Map objects' life and the players' thinking.
void P_MobjThinker(void *mobj);
mobj_t *P_SpawnMobj(fixed_t x, fixed_t y, fixed_t z, mobjtype_t type);
void P_RemoveMobj(mobj_t *mobj);
void P_RespawnSpecials(void);
void P_PlayerThink(player_t *player);

// Player messages.
void P_Echo(int playernum, const char *message);
void P_Printf(int playernum, const char *fmt, ...) VORN_PRINTF(2, 3);

// --- MD5
typedef struct MD5Context {
  uint32_t buf[4];
  uint32_t bytes[2];
  uint32_t in[16];
} MD5Context;
void MD5Init(MD5Context *ctx);
void MD5Update(MD5Context *ctx, const unsigned char *buf, unsigned len);
void MD5Final(unsigned char digest[16], MD5Context *ctx);

// --- configuration rows owned elsewhere
extern int movement_mouselook;
extern int show_alive;
extern int screenSize;
extern int hud_displayed;
extern int map_always_updates;
extern int speed_step;          // game-speed key step in percent, 0: by the value's size
extern int mouse_acceleration;

// --- replaceable texts
extern const char *s_GAMMALVL0, *s_GAMMALVL1, *s_GAMMALVL2, *s_GAMMALVL3;


// --- screenshots
void M_ScreenShot(void);
void M_DoScreenShot(const char *fname);

#endif
