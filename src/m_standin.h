// The neighbours of the menus that are not built yet: the settings
// screens (their binding to the configuration table, their openers and
// their key handling) and the setting appliers of the extra-features module
// and of the menus themselves. Until then the setup entries open nothing and
// the appliers change nothing. Each declaration moves to its own module's
// header, and its stand-in body out of m_standin.cpp, when that module is
// built.
#ifndef M_STANDIN_H
#define M_STANDIN_H

#include "d_event.h"
#include "vtypes.h"

// Settings screens: binds their rows to the configuration table; opens each
// screen; takes the keys while one is open (never, until they exist).
void M_InitDefaults(void);
void M_KeyBindings(int choice);
void M_Weapons(int choice);
void M_StatusBar(int choice);
void M_Automap(int choice);
void M_Enemy(int choice);
void M_Messages(int choice);
void M_ChatStrings(int choice);
void M_General(int choice);
void M_Compat(int choice);
vboolean M_SetupResponder(event_t *ev, int ch);

// Setting appliers run once by the menus' start-up.
void M_ChangeDemoSmoothTurns(void);

#endif
