// Interim declarations of services whose own modules are being written in
// parallel; none is left. Its includes still serve the modules that took
// their declarations from here.
#ifndef D_INTERIM_H
#define D_INTERIM_H

#include <cstdint>
#include <cstddef>

#include "d_player.h"
#include "g_compat.h"
#include "info.h"
#include "m_fixed.h"
#include "m_md5.h"
#include "p_mobj.h"
#include "p_user.h"
#include "sounds.h"
#include "vtypes.h"

#endif
