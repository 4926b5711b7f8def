// OpenGL floors and ceilings: one item per sector plane in view, drawn as
// the sector's whole triangulation lifted to the plane's height.
//
// The triangulation lies at height 0 in one vertex array uploaded once per
// level; the model-view matrix lifts it and the texture matrix applies the
// flat's offsets, so no vertex is ever rewritten.

#include "gl_api.h"
#include "gl_detail.h"
#include "gl_light.h"
#include "gl_main.h"
#include "gl_preprocess.h"
#include "gl_scene.h"
#include "gl_texture.h"
#include "i_timer.h"
#include "m_configvars.h"
#include "p_setup.h"
#include "p_tick.h"
#include "r_bsp.h"
#include "r_data.h"
#include "r_main.h"
#include "r_plane.h"
#include "r_sky.h"

// Queues the floors and ceilings in view and later draws them. glq_AddPlane drops planes the eye
// cannot see, and glq_AddFlat settles texture, light, fog and offsets into a GLFlat item.
// glq_DrawFlat then sets up the matrices for such an item and replays its sector's loops, from a
// display list when one exists and otherwise straight from the vertex array. The lists are
// numbered by sector, so glq_InitDisplayLists has to run after the level's loops are built.
static sector_t flattemp;

void glq_AddPlane(int subsectornum, visplane_t *floor, visplane_t *ceiling)
{
  if (subsectornum < 0 || subsectornum >= numsubsectors || !subsectors[subsectornum].sector)
    return;
  const int sectornum = subsectors[subsectornum].sector->iSectorID;
  // A floor shows only from above and a ceiling only from below; a plane exactly at eye height is
  // edge-on and is skipped.
  if (floor && floor->height < viewz)
    glq_AddFlat(sectornum, vfalse, floor);
  if (ceiling && ceiling->height > viewz)
    glq_AddFlat(sectornum, vtrue, ceiling);
}

void glq_AddFlat(int sectornum, vboolean ceiling, visplane_t *plane)
{
  if (sectornum < 0 || sectornum >= numsectors)
    return;
  int floorlight, ceilinglight;
  // The result may lie in the shared flattemp, which the next call overwrites, so nothing here
  // keeps the pointer.
  const sector_t *s = R_FakeFlat(&sectors[sectornum], &flattemp, &floorlight, &ceilinglight, 0);
  if (!s)
    return;
  // A sky plane of a line's upper texture carries no flat number.
  if ((plane->picnum & (int)PL_SKYFLAT) || plane->picnum < 0 || plane->picnum > numflats)
    return;

  GLFlat flat = {};
  flat.sectornum = sectornum;
  GLDrawItemType kind, overlay;
  fixed_t xoffs, yoffs;
  if (!ceiling) {
    if (s->floorpic == skyflatnum)
      return;
    kind = GLDIT_FLOOR;
    overlay = GLDIT_AFLOOR;
    xoffs = s->floor_xoffs;
    yoffs = s->floor_yoffs;
  } else {
    if (s->ceilingpic == skyflatnum)
      return;
    kind = GLDIT_CEILING;
    overlay = GLDIT_ACEILING;
    flat.flags = GLFLAT_CEILING;
    xoffs = s->ceiling_xoffs;
    yoffs = s->ceiling_yoffs;
  }
  flat.gltexture = glq_RegisterFlat(flattranslation[plane->picnum], 1);
  if (!flat.gltexture)
    return;
  // Lit by the plane (the weapon's flash included), fogged by its own level.
  flat.light = glq_CalcLightLevel(plane->lightlevel + (extralight << 5));
  flat.fogdensity = glq_CalcFogDensity((sector_t *)s, plane->lightlevel, kind);
  if (xoffs || yoffs) {
    flat.flags |= GLFLAT_HAVE_OFFSET;
    // Offsets are 16.16 fixed point and a flat repeats every 64 units, hence 64 * 65536: an offset
    // of 16 units is 1048576 and gives 0.25 of a repetition.
    flat.uoffs = (float)xoffs / 4194304.0f;
    flat.voffs = (float)yoffs / 4194304.0f;
  }
  flat.z = (float)plane->height / MAP_COEFF;

  // The current frame is queued as a translucent overlay and the next frame becomes the opaque
  // base beneath it. If the next frame fails to register, the base keeps the current one.
  if (gl_blend_animations && anim_flats) {
    const int pic = flat.gltexture->index - firstflat;
    const anim_t *a = pic >= 0 && pic < numflats ? anim_flats[pic].anim : NULL;
    if (a) {
      flat.alpha = glq_AnimationAlpha(a);
      glq_AddDrawItem(overlay, &flat);
      GLTexture *next = glq_RegisterFlat(glq_AnimationNextFrame(a, pic), 1);
      if (next)
        flat.gltexture = next;
    }
  }

  flat.alpha = 1.0f;
  // Tested after the animation step, so it is the base texture's detail that counts.
  if (flat.gltexture->detail)
    scene_has_flat_details++;
  glq_AddDrawItem(kind, &flat);
}

static void DrawSectorLoops(int sectornum)
{
  // Callers check sectorloops and the sector number first.
  const GLSector *s = &sectorloops[sectornum];
  for (int i = 0; i < s->loopcount; i++)
    glapi.DrawArrays((GLenum)s->loops[i].mode, s->loops[i].vertexindex, s->loops[i].vertexcount);
}

//
// Display lists of the flats: one per sector, recorded once per level
//

unsigned int flats_display_list, flats_detail_display_list;
// A size of 0 also means that no lists exist, which sends glq_DrawFlat to the arrays.
int flats_display_list_size, flats_detail_display_list_size;

// Records every sector's loops into consecutive lists from `first`.
static void RecordSectorLists(unsigned int first)
{
  for (int i = 0; i < numsectors; i++) {
    // A list is recorded even when there are no loops, so that first + sector number stays valid
    // for each sector.
    glapi.NewList((GLuint)(first + (unsigned)i), GL_COMPILE);
    if (sectorloops)
      DrawSectorLoops(i);
    glapi.EndList();
  }
}

void glq_InitDisplayLists(void)
{
  if (!gl_use_display_lists || numsectors <= 0)
    return;
  glq_CleanDisplayLists();

  flats_display_list_size = numsectors;
  flats_display_list = glapi.GenLists(numsectors);
  if (!flats_display_list) {
    // The driver gave no names: flats keep drawing from the arrays.
    flats_display_list_size = 0;
    return;
  }

  // DrawArrays reads the arrays while a list is being recorded, so they must be set up by now. The
  // colour array stays off, or recorded colours would override the light set before CallList.
  glq_EnableClientCoordArray(GL_TEXTURE0_ARB, 1);
  glapi.EnableClientState(GL_VERTEX_ARRAY);
  glapi.DisableClientState(GL_COLOR_ARRAY);
  glq_SetFlatArrays();
  RecordSectorLists(flats_display_list);

  // A list holds just the coordinates enabled at recording, so detailed flats need a second set
  // that includes unit 1.
  if (details_count > 0 && gl_arb_multitexture) {
    flats_detail_display_list = glapi.GenLists(numsectors);
    if (flats_detail_display_list) {
      flats_detail_display_list_size = numsectors;
      glq_EnableClientCoordArray(GL_TEXTURE1_ARB, 1);
      RecordSectorLists(flats_detail_display_list);
      glq_EnableClientCoordArray(GL_TEXTURE1_ARB, 0);
    }
  }

  // With a buffer still bound, later array pointers would be taken as offsets into it.
  if (flats_vbo_id)
    GLEXT_glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  glq_EnableClientCoordArray(GL_TEXTURE0_ARB, 0);
  glapi.DisableClientState(GL_VERTEX_ARRAY);
  glapi.DisableClientState(GL_COLOR_ARRAY);
}

void glq_CleanDisplayLists(void)
{
  if (flats_display_list_size > 0)
    glapi.DeleteLists((GLuint)flats_display_list, flats_display_list_size);
  if (flats_detail_display_list_size > 0)
    glapi.DeleteLists((GLuint)flats_detail_display_list, flats_detail_display_list_size);
  flats_display_list = flats_detail_display_list = 0;
  flats_display_list_size = flats_detail_display_list_size = 0;
}

void glq_DrawFlat(GLFlat *flat)
{
  rendered_visplanes++;
  GLTexture *t = flat->gltexture;
  const vboolean detail = scene_has_details && gl_arb_multitexture && t && t->detail;
  // Detail forces this branch even without an offset, because unit 1's matrix calls below rely on
  // the GL_TEXTURE matrix mode set here.
  const vboolean offset = detail || (flat->flags & GLFLAT_HAVE_OFFSET);

  unsigned int flags = 0;
  if (flat->sectornum >= 0 && sectorloops && (sectorloops[flat->sectornum].flags & GLSECTOR_CLAMPED) && !detail &&
      !(flat->flags & GLFLAT_HAVE_OFFSET) &&
      (tex_filter[MIP_TEXTURE].mag_filter == GL_NEAREST || (t && (t->flags & GLTEXTURE_HIRES))))
    flags = GLTEXTURE_CLAMPXY;
  glq_BindFlat(t, flags);
  glq_StaticLightAlpha(flat->light, flat->alpha);

  glapi.PushMatrix();
  glapi.Translatef(0.0f, flat->z, 0.0f);
  if (offset) {
    glapi.MatrixMode(GL_TEXTURE);
    glapi.PushMatrix();
    glapi.Translatef(flat->uoffs, flat->voffs, 0.0f);
  }
  glq_BindDetailARB(t, detail);
  if (detail) {
    // Unit 1's texture matrix repeats the detail over the flat.
    const detail_t *d = t->detail;
    glq_StaticLightAlpha(flat->light, flat->alpha);
    GLEXT_glActiveTextureARB(GL_TEXTURE1_ARB);
    glapi.PushMatrix();
    // The base offset is scaled into detail repetitions, since this translation applies after the
    // scaling. With detail_width 4, uoffs 0.25 and offsetx 0, u = 0.5 becomes 0.5 * 4 + 1 = 3, the
    // same as (0.5 + 0.25) * 4.
    if ((flat->flags & GLFLAT_HAVE_OFFSET) || d->offsetx != 0.0f || d->offsety != 0.0f)
      glapi.Translatef(d->offsetx + flat->uoffs * t->detail_width, d->offsety + flat->voffs * t->detail_height,
                       0.0f);
    glapi.Scalef(t->detail_width, t->detail_height, 1.0f);
  }

  if (flat->sectornum >= 0 && flat->sectornum < flats_display_list_size) {
    const unsigned int base =
        detail && flats_detail_display_list_size > 0 ? flats_detail_display_list : flats_display_list;
    glapi.CallList((GLuint)(base + flat->sectornum));
  } else if (flat->sectornum >= 0 && sectorloops) {
    DrawSectorLoops(flat->sectornum);
  }

  if (detail) {
    // Each texture unit has its own matrix stack, so unit 1 is popped while still active, then
    // unit 0, and the model-view matrix last.
    glapi.PopMatrix();
    GLEXT_glActiveTextureARB(GL_TEXTURE0_ARB);
  }
  if (offset) {
    glapi.PopMatrix();
    glapi.MatrixMode(GL_MODELVIEW);
  }
  glapi.PopMatrix();
}
