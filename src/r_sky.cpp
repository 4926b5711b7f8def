// The sky's scale and centre row. Under mouse look a short sky is stretched
// so that looking up does not run off its top.

#include "r_sky.h"

#include "m_settings.h"
#include "r_data.h"
#include "r_main.h"
#include "v_video.h"

int skytexture;
fixed_t skytexturemid = 100 * FRACUNIT;
fixed_t skyiscale;
vboolean skystretch;
int r_stretchsky;

static fixed_t R_SkyIScale(void)
{
  return (fixed_t)((uint64_t)SCREENWIDTH * (200u << FRACBITS) /
                   ((uint64_t)viewwidth * (uint64_t)SCREENHEIGHT));
}

void R_InitSkyMap(void)
{
  if (!GetMouseLook()) {
    skystretch = vfalse;
    skytexturemid = 100 * FRACUNIT;
    if (viewwidth)
      skyiscale = R_SkyIScale();
    return;
  }

  if (!textureheight || skytexture < 0 || skytexture >= numtextures)
    return;
  int h = textureheight[skytexture] >> FRACBITS;
  skystretch = r_stretchsky && h >= 128 && h < 200;
  if (viewwidth && viewheight)
    skyiscale = R_SkyIScale();
  if (skystretch) {
    skyiscale = (fixed_t)((int64_t)skyiscale * h / SKYSTRETCH_HEIGHT);
    skytexturemid = (fixed_t)((int64_t)-28 * FRACUNIT * h / SKYSTRETCH_HEIGHT);
  } else {
    skytexturemid = 100 * FRACUNIT;
  }
}
