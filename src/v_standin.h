// The neighbours that the video layer and the platform layer call but that are
// not built yet: the melt wipe's buffers and the automap. Each declaration
// moves to its own module's header, and its
// stand-in body out of v_standin.cpp, when that module is built.
#ifndef V_STANDIN_H
#define V_STANDIN_H

#include <cstdint>

#include "am_map.h"
#include "d_deh.h"
#include "g_state.h"
#include "gl_2d.h"
#include "gl_gamma.h"
#include "gl_main.h"
#include "gl_surface.h"
#include "gl_texture.h"
#include "i_capture.h"
#include "m_menu.h"
#include "m_settings.h"
#include "p_walkcam.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_data.h"
#include "r_main.h"
#include "r_patch.h"
#include "r_plane.h"
#include "r_things.h"
#include "s_sound.h"
#include "r_screenmultiply.h"
#include "sounds.h"
#include "tables.h"
#include "v_patch.h"
#include "v_video.h"
#include "w_wad.h"
#include "vtypes.h"


#endif
