// The neighbours that the sound front end calls but that are not built yet:
// the map music changers (S_ParseMusInfo, MusInfoThinker and T_MAPMusic,
// declared in s_sound.h). Each declaration
// moves to its own module's header, and its stand-in body out of
// s_standin.cpp, when that module is built.
#ifndef S_STANDIN_H
#define S_STANDIN_H

#include <cstdint>

#include "d_interim.h"
#include "d_player.h"
#include "g_compat.h"
#include "g_demo.h"
#include "g_state.h"
#include "n_network.h"
#include "p_ident.h"
#include "p_mobj.h"
#include "p_walkcam.h"
#include "r_main.h"
#include "tables.h"
#include "vtypes.h"

#endif
