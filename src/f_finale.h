// Finale screens.
#ifndef F_FINALE_H
#define F_FINALE_H

#include "d_event.h"
#include "vtypes.h"

vboolean F_Responder(event_t *ev);
void F_Ticker(void);
void F_Drawer(void);
void F_StartFinale(void);

#endif
