// Intermission screen. Stand-ins until the screens are built.

#include "wi_stuff.h"

void WI_Ticker(void) {}
void WI_Drawer(void) {}
void WI_End(void) {}
