// Tic-command building, the game's responder, the game ticker with its
// deferred game actions, and the game options around them.
#ifndef G_GAME_H
#define G_GAME_H

#include "d_event.h"
#include "d_interim.h"
#include "d_ticcmd.h"
#include "vtypes.h"

#define NUMKEYS 512

// Input state kept between tics; read by the command builder, the walk
// camera and the player's pitch.
extern vboolean gamekeydown[NUMKEYS];
extern int mousearray[6];
extern int *mousebuttons;      // mousearray + 1, so binding -1 reads element 0
extern vboolean joyarray[9];
extern vboolean *joybuttons;   // joyarray + 1
extern int mousex, mousey, mlooky;
extern int joyxmove, joyymove;
extern int next_weapon;        // -1, 0 or 1
extern int special_event;      // a pending BT_SPECIAL event, 0 when none
extern int turnheld;
// Double-click state of the forward mouse button and of the strafe button.
extern int dclicktime, dclickstate, dclicks;
extern int dclicktime2, dclickstate2, dclicks2;
extern int upmove;             // fly speed asked for this tic
extern vboolean shorttics;

// Speed tables, indexed by 0 walk, 1 run (angleturn 2: the slow first tics).
extern fixed_t forwardmove[2];
extern fixed_t sidemove[2];
extern fixed_t angleturn[3];
extern fixed_t flyspeed[2];
extern const fixed_t forwardmove_normal[2];
extern const fixed_t sidemove_normal[2];
extern const fixed_t sidemove_strafe50[2];

typedef struct {
  weapontype_t weapon;
  int weapon_num;  // the number written into the command
} weapon_order_t;
extern const weapon_order_t weapon_order_table[9];

// Key, mouse and joystick bindings and the movement settings.
extern int key_right, key_left, key_up, key_down;
extern int key_straferight, key_strafeleft;
extern int key_fire, key_use, key_strafe, key_speed;
extern int key_reverse, key_weapontoggle;
extern int key_weapon1, key_weapon2, key_weapon3, key_weapon4, key_weapon5;
extern int key_weapon6, key_weapon7, key_weapon8, key_weapon9;
extern int key_flyup, key_flydown;
extern int key_nextweapon, key_prevweapon;
extern int key_pause, key_spy;
extern int mousebfire, mousebstrafe, mousebforward, mousebbackward, mousebuse;
extern int joybfire, joybstrafe, joybspeed, joybuse, joybstrafeleft, joybstraferight;
extern int autorun;
extern int mouse_doubleclick_as_use;
extern int movement_strafe50, movement_strafe50onturns;
extern int mouseSensitivity_horiz, mouseSensitivity_vert, mouseSensitivity_mlook;
extern int movement_mouseinvert;

// Whether a bound key is held; a binding outside the key table never is.
vboolean G_KeyHeld(int key);

// Game options, reloaded from their configured defaults for every new game.
extern int weapon_recoil;
extern int player_bobbing;
extern int leave_weapons;
extern int variable_friction;
extern int allow_pushers;
extern int monsters_remember;
extern int monster_infighting;
extern int dog_jumping;
extern int distfriend;
extern int monster_backing;
extern int monster_avoid_hazards;
extern int monster_friction;
extern int help_friends;
extern int monkeys;
extern int dogs;  // helper dogs that accompany a single player

void G_BuildTiccmd(ticcmd_t *cmd);
vboolean G_Responder(event_t *ev);
int G_NextWeapon(int direction);
vboolean WeaponSelectable(weapontype_t weapon);
void G_SetSpeed(void);
void G_RestartLevel(void);
int fudgef(int value);
int fudgea(int value);

void G_Ticker(void);

#endif
