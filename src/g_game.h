// The game options that come from the configuration and from demo and
// savegame headers, and the game's life cycle around them.
#ifndef G_GAME_H
#define G_GAME_H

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

#endif
