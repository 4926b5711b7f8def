// Position checks and moves.
#ifndef P_MAP_H
#define P_MAP_H

// The bracket around every block of position checks.
void P_MapStart(void);
void P_MapEnd(void);

#endif
