// Stand-ins for the OpenGL scene: the OpenGL calls draw nothing. Each goes
// when its module is built.

#include "r_standin.h"

int gl_drawskys = skytype_standard;
float gl_sprite_offset, gl_spriteclip_threshold_f;
