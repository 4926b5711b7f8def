// Intermission screen.
#ifndef WI_STUFF_H
#define WI_STUFF_H

void WI_Ticker(void);
void WI_Drawer(void);
void WI_End(void);

#endif
