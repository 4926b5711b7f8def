// Blob shadows: a soft dark disc laid on the floor under each visible thing
// that stands on it or a little above, from the engine's own "GLSHADOW"
// picture, darker in brighter sectors and fading as the thing rises.
#ifndef GL_SHADOW_H
#define GL_SHADOW_H

#include "p_mobj.h"
#include "vtypes.h"

typedef struct {
  int enable;     // "gl_shadows"
  int loaded;     // the texture exists
  int tex_id;     // -1 before loading
  int width, height;
  int max_radius;  // map units
  int max_dist;    // "gl_shadows_maxdist", map units
  float factor;    // "gl_shadows_factor" / 256
  float bias;      // the near end of the depth range while shadows draw
} simple_shadow_params_t;
extern simple_shadow_params_t simple_shadows;

struct GLShadow;

// At GL start-up: the settings and the shadow texture.
void glq_InitShadows(void);
// Adds the shadow item of a projected thing, if it casts one.
void glq_ProcessThingShadow(mobj_t *mo);
// Draws the frame's shadow items over the opaque scene.
void glq_RenderShadows(void);
void glq_DrawShadow(struct GLShadow *shadow);

#endif
