// The players' per-tic thinking: the movement a tic command asks for, the eye
// height and view bob, the view pitch and the dead player's view.
#ifndef P_PLAYER_H
#define P_PLAYER_H

#include "d_player.h"

// Whether the player being moved stands on its floor; computed by
// P_MovePlayer and P_DeathThink, read by P_CalcHeight right after.
extern vboolean onground;

void P_PlayerThink(int playernum);
void P_MovePlayer(player_t *player);
void P_CalcHeight(player_t *player);
void P_SetPitch(player_t *player);
void P_DeathThink(player_t *player);
void P_Thrust(player_t *player, angle_t angle, fixed_t move);
void P_SideThrust(player_t *player, angle_t angle, fixed_t move);
void P_Bob(player_t *player, angle_t angle, fixed_t move);

#endif
