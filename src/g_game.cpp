// The game options and the game's life cycle around them.

#include "g_game.h"

#include "d_player.h"

int weapon_recoil;
int player_bobbing;
int leave_weapons;
int variable_friction;
int allow_pushers;
int monsters_remember;
int monster_infighting;
int dog_jumping;
int distfriend;
int monster_backing;
int monster_avoid_hazards;
int monster_friction;
int help_friends;
int monkeys;
int dogs;

player_t players[MAXPLAYERS];
vboolean playeringame[MAXPLAYERS];
