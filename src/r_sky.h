// The sky: its texture, its scale and its centre row.
#ifndef R_SKY_H
#define R_SKY_H

#include "m_fixed.h"
#include "vtypes.h"

#define ANGLETOSKYSHIFT 22          // an angle shifted right by this is a sky column
#define SKYSTRETCH_HEIGHT 228       // rows a short sky is stretched to under mouse look

extern int skyflatnum;              // the flat number of "F_SKY1" (set with the level)
extern int skytexture;              // the level's sky texture
extern fixed_t skytexturemid;
extern fixed_t skyiscale;
extern vboolean skystretch;
extern int r_stretchsky;            // the setting "render_stretchsky"

// At start-up, after a view size change and when the sky or mouse look changes.
void R_InitSkyMap(void);

#endif
