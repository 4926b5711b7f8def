// Actor identifiers: numbers that name map objects and sound origins across
// savegames and network states, handed out in creation order.
#ifndef P_IDENT_H
#define P_IDENT_H

#include <cstdint>

// Identity 0 means "none" and is never registered.
void P_IdentInit(void);
void P_IdentGetID(void *obj, uint32_t *obj_id);
void P_IdentAssignID(void *obj, uint32_t id);
void P_IdentReleaseID(uint32_t *obj_id);
void *P_IdentLookup(uint32_t id);
void P_IdentReset(void);
uint32_t P_IdentGetMaxID(void);
void P_IdentSetMaxID(uint32_t max_id);

#endif
