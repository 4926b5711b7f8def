// The neighbour of the software view that is not built yet: the OpenGL
// renderer's scene. Until its modules exist, the OpenGL calls do nothing.
// Each declaration moves to its own module's header when that is built.
#ifndef R_STANDIN_H
#define R_STANDIN_H

#include "d_player.h"
#include "r_defs.h"
#include "r_draw.h"
#include "tables.h"

struct visplane;
struct vissprite_s;

// The sky mode in effect ("gl_skymode" chooses it, auto follows mouse look).
enum { skytype_auto, skytype_none, skytype_standard, skytype_skydome, skytype_screen };
extern int gl_drawskys;

// Sprite clipping into the floor.
enum { spriteclip_const, spriteclip_always, spriteclip_smart };
extern float gl_sprite_offset, gl_spriteclip_threshold_f;


#endif
