// OpenGL things: the software projection hands each thing here in the
// OpenGL mode; sprites are quads facing the viewer horizontally, item-like
// ones also tilted toward the view pitch; health bars are lines above
// wounded monsters.
#ifndef GL_SPRITE_H
#define GL_SPRITE_H

#include "p_mobj.h"

struct GLSprite;

// Sprite clipping into the floor ("gl_spriteclip"), and its offset and
// threshold in GL units.
enum { spriteclip_const, spriteclip_always, spriteclip_smart };
extern float gl_sprite_offset, gl_spriteclip_threshold_f;

// Decides whether the thing is seen and files its sprite, its shadow and
// its health bar. A frame past its sprite's frames is fatal.
void glq_ProjectSprite(mobj_t *thing);
void glq_DrawSprite(struct GLSprite *sprite);
// A bar for wounded monsters (none at full health with the defaults).
void glq_AddHealthBar(mobj_t *thing, struct GLSprite *sprite);
void glq_DrawHealthBars(void);

#endif
