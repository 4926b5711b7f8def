// The player record.
#ifndef D_PLAYER_H
#define D_PLAYER_H

#include <vector>

#include "d_items.h"
#include "d_ticcmd.h"
#include "p_mobj.h"
#include "vtypes.h"

#define MAXPLAYERS 4

typedef enum {
  PST_LIVE,
  PST_DEAD,
  PST_REBORN,        // respawn wanted
  PST_DISCONNECTED,
} playerstate_t;

typedef enum {
  pw_invulnerability,
  pw_strength,
  pw_invisibility,
  pw_ironfeet,
  pw_allmap,
  pw_infrared,
  NUMPOWERS
} powertype_t;

struct player_message_s;

// A player sprite: the weapon and its muzzle flash.
typedef struct pspdef_s {
  state_t *state;  // null when the sprite is off
  int tics;        // -1: the state never ends
  fixed_t sx, sy;  // screen offsets; sy 32 units is fully raised, 128 fully lowered
} pspdef_t;

enum { ps_weapon, ps_flash, NUMPSPRITES };

// cheats
#define CF_NOCLIP 1
#define CF_GODMODE 2
#define CF_NOMOMENTUM 4
#define CF_NOTARGET 8
#define CF_FLY 16

typedef struct player_s {
  mobj_t *mo;  // the player's body in the world
  playerstate_t playerstate;
  ticcmd_t cmd;      // the tic command being run
  fixed_t viewz;     // eye height in the world; 1 until the level's first tic
  fixed_t viewheight;
  fixed_t deltaviewheight;
  fixed_t bob;
  int health;        // every change also sets the body's health
  int armorpoints;
  int armortype;
  int powers[NUMPOWERS];  // tics left; pw_strength counts up while held
  vboolean cards[6];
  vboolean backpack;
  int frags[MAXPLAYERS];
  weapontype_t readyweapon;
  weapontype_t pendingweapon;  // wp_nochange when none
  vboolean weaponowned[NUMWEAPONS];
  int ammo[4];
  int maxammo[4];
  int attackdown;    // fire was held at the last ready check
  int usedown;
  int cheats;
  int refire;
  int killcount, itemcount, secretcount;
  // Queued messages, owned; emptied when the body is next spawned.
  std::vector<struct player_message_s *> *messages;
  int damagecount, bonuscount;
  mobj_t *attacker;
  int extralight;
  int fixedcolormap;
  int colormap;
  pspdef_t psprites[NUMPSPRITES];
  vboolean didsecret;
  fixed_t momx, momy;
  int resurectedkillcount;
  char *centermessage;  // nothing sets it; it stays null
  fixed_t prev_viewz;
  angle_t prev_viewangle;
  angle_t prev_viewpitch;
  int jumpTics;
  char *name;  // a zone string owned by the record, null until set
  byte team;
  int missed_command_count;
} player_t;

// The level-end record of one player for the intermission.
typedef struct {
  vboolean in;     // whether the player is in the game
  int skills;      // kills
  int sitems;
  int ssecret;
  int stime;       // level tics
  int frags[4];
  int score;
} wbplayerstruct_t;

// The level-end record handed to the intermission.
typedef struct wbstartstruct_s {
  int epsd;        // episode - 1
  vboolean didsecret;
  int last, next;  // this map and the next, 0-based
  int maxkills, maxitems, maxsecret, maxfrags;
  int partime;     // tics
  int pnum;        // the console player
  wbplayerstruct_t plyr[MAXPLAYERS];
  int totaltimes;  // tics of the whole game
} wbstartstruct_t;

extern player_t players[MAXPLAYERS];
extern vboolean playeringame[MAXPLAYERS];

#endif
