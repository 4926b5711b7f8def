// The walk camera. Stand-ins until the camera is built: it never moves.

#include "p_walkcam.h"

camera_t walkcamera;

void P_WalkTicker(void) {}
void P_SyncWalkcam(vboolean, vboolean) {}
void P_ResetWalkcam(void) {}
