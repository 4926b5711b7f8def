// Stand-ins for the settings screens and the setting appliers; see
// m_standin.h.

#include "m_standin.h"

void M_InitDefaults(void) {}
void M_KeyBindings(int) {}
void M_Weapons(int) {}
void M_StatusBar(int) {}
void M_Automap(int) {}
void M_Enemy(int) {}
void M_Messages(int) {}
void M_ChatStrings(int) {}
void M_General(int) {}
void M_Compat(int) {}
vboolean M_SetupResponder(event_t *, int) { return vfalse; }

void M_ChangeDemoSmoothTurns(void) {}
