// Helpers for tests that run game tics: a clean game state, and events.
#ifndef GAME_SUPPORT_H
#define GAME_SUPPORT_H

#include "d_event.h"

// Applies the configured defaults (no file is read) and clears the shared
// game state, the input state, the thinker rings, the level's zone blocks
// and the identifiers; leaves `gamestate` at GS_LEVEL
// with no player in the game and drawing off.
void ResetGameState(void);

// Posts one event through the whole responder chain.
void PostEvent(evtype_t type, int data1, int data2, int data3);
void PostKey(evtype_t type, int key);
void PostMouse(int buttons, int dx, int dy);
void PostJoystick(int buttons, int x, int y);

// The flags of a delta-synchronised network role: a server, or a client.
void SetDeltaRole(bool server);

// Brings up SDL with its dummy video driver, so the input layer's polling
// and modifier reads work headless; SDL_Quit ends it.
void StartDummyVideo(void);

#endif
