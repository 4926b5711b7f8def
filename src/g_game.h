// Tic-command building, the game's responder, the game ticker with its
// deferred game actions, and the game options around them.
#ifndef G_GAME_H
#define G_GAME_H

#include "d_event.h"
#include <cstdint>
#include <cstddef>
#include "d_player.h"
#include "g_compat.h"
#include "info.h"
#include "m_fixed.h"
#include "m_md5.h"
#include "p_mobj.h"
#include "p_user.h"
#include "sounds.h"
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

// Configuration rows of the game: key, mouse and joystick bindings (of the
// game, the global hot keys, the menus and the automap), movement settings,
// the defaults of the game options and the weapon order. Their values come
// from the configuration table.
extern int default_compatibility_level, corpse_queue_size, defaultskill;
extern int default_weapon_recoil, vorn_weapon_toggles, default_player_bobbing,
    default_leave_weapons, default_monsters_remember, default_monster_infighting,
    default_monster_backing, default_monster_avoid_hazards, default_monkeys,
    default_monster_friction, default_help_friends, default_allow_pushers,
    default_variable_friction, default_dogs, default_distfriend, default_dog_jumping;
extern int autorun;
extern int mouseSensitivity_horiz, mouseSensitivity_vert, mouseSensitivity_mlook;
extern int mousebfire, mousebstrafe, mousebforward, mousebbackward, mousebuse;
extern int joybfire, joybstrafe, joybstrafeleft, joybstraferight, joybspeed, joybuse;
extern int key_right, key_left, key_up, key_down, key_strafeleft, key_straferight;
extern int key_flyup, key_flydown, key_fire, key_use, key_strafe, key_speed, key_reverse;
extern int key_weapontoggle, key_weapon1, key_weapon2, key_weapon3, key_weapon4, key_weapon5,
    key_weapon6, key_weapon7, key_weapon8, key_weapon9, key_nextweapon, key_prevweapon;
extern int key_spy, key_pause;
extern int key_autorun, key_help, key_savegame, key_loadgame, key_soundvolume, key_quicksave,
    key_endgame, key_messages, key_quickload, key_quit, key_gamma, key_zoomout, key_zoomin;
extern int key_speed_default, key_speed_up, key_speed_down;
extern int key_nextlevel, key_level_restart, key_demo_endlevel, key_demo_skip,
    key_demo_jointogame;
extern int key_walkcamera, key_showalive, key_mlook, key_hud, key_setup, key_screenshot;
extern int key_menu_toggle, key_menu_right, key_menu_left, key_menu_up, key_menu_down,
    key_menu_backspace, key_menu_escape, key_menu_enter;
extern int key_chat, key_backspace, key_enter;
extern int destination_keys[4];
extern int key_map, key_map_right, key_map_left, key_map_up, key_map_down, key_map_zoomin,
    key_map_zoomout, key_map_gobig, key_map_follow, key_map_mark, key_map_clear,
    key_map_grid, key_map_rotate, key_map_overlay, key_map_textured;
extern int speed_step;  // game-speed key step in percent; 0 steps by the value's size
extern int mouse_acceleration, mouse_doubleclick_as_use;
extern int movement_strafe50, movement_strafe50onturns, movement_shorttics;
extern int movement_mouselook, movement_maxviewpitch, movement_mouseinvert;

// Whether a bound key is held; a binding outside the key table never is.
vboolean G_KeyHeld(int key);
// The same for a mouse button (-1 to 4) and a joystick button (-1 to 7).
vboolean G_MouseButtonHeld(int b);
vboolean G_JoyButtonHeld(int b);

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
