// Stand-ins for the neighbours of movement that are not built yet; see
// p_moveinterim.h. Each does the least its callers rely on.

#include "p_moveinterim.h"

#include "d_interim.h"
#include "d_player.h"
#include "g_compat.h"
#include "g_state.h"
#include "m_random.h"
#include "p_heights.h"
#include "p_attack.h"
#include "p_maputl.h"
#include "p_player.h"
#include "p_pspr.h"
#include "s_sound.h"

// --- the line tracer

void CheckLinesCrossTracer(line_t *) {}
void ClearLinesCrossTracer(void) {}
