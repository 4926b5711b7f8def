// Interim definitions of services whose own modules are being written in
// parallel; see d_interim.h. Each does the least its callers rely on.

#include "d_interim.h"

#include <cstring>

#include "p_ident.h"
#include "z_zone.h"

// --- players

void P_PlayerThink(player_t *) {}
