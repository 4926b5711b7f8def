// OpenGL walls: the items of a linedef side, and their drawing.
//
// Sections: adding a side; blended animations; drawing.
//
// A side is handled once per frame however many segs the BSP split it
// into, and every wall spans its whole linedef (the linedef's GLSeg), so
// light and fog are computed once per side and the walls meet the flats at
// the linedef's true end points.

#include <algorithm>
#include <cmath>

#include "g_compat.h"
#include "g_level.h"
#include "gl_2d.h"
#include "gl_api.h"
#include "gl_detail.h"
#include "gl_flood.h"
#include "gl_light.h"
#include "gl_main.h"
#include "gl_preprocess.h"
#include "gl_scene.h"
#include "gl_sky.h"
#include "gl_texture.h"
#include "gl_vertex.h"
#include "d_main.h"
#include "i_timer.h"
#include "m_configvars.h"
#include "p_setup.h"
#include "p_tick.h"
#include "r_bsp.h"
#include "r_data.h"
#include "r_main.h"

// The copies R_FakeFlat may fill for the two sides.
static sector_t fronttemp, backtemp;

//
// Adding a side
//

static float Height(fixed_t h)
{
  return (float)h / MAP_COEFF;
}

// Texture u from the side's offset along the whole linedef; the back side
// runs the other way over the same GLSeg.
static void SetU(GLWall *wall, const seg_t *seg, int side, const GLTexture *t)
{
  // Both ends are measured in widths of the texture buffer, so values above 1 mean repeats. With
  // an offset of 16 units, a texel_length of 128 and a buffer_width of 64, u0 is 0.25 and u1 is
  // 2.25.
  const float bw = (float)t->buffer_width;
  const float u0 = ((float)seg->sidedef->textureoffset / 65536.0f) / bw;
  const float u1 = u0 + seg->linedef->texel_length / bw;
  if (side == 0) {
    wall->ul = u0;
    wall->ur = u1;
  } else {
    // ul belongs to the x1 end of the GLSeg on both sides of the line, so the back side swaps the
    // two values instead of the end points.
    wall->ul = u1;
    wall->ur = u0;
  }
}

// The caller sets ytop and ybottom first. The calls here pass skytype 1 for a sky above and 2 for
// a sky below.
static void AddSky(GLWall *wall, int sky1, int sky2, int skytype)
{
  glq_AddSkyTexture(wall, sky1, sky2, skytype);
}

// A textured wall between two heights, its edges pushed 0.001 outwards:
// texture, heights, kind and u; the height in map units is returned.
static float SetSection(GLWall *wall, GLTexture *t, fixed_t top, fixed_t bottom, byte flag, const seg_t *seg,
                        int side)
{
  wall->gltexture = t;
  // glq_RecalcVertexHeights shifts ceilings up and floors down by the same 0.001, and the edge
  // splitting compares its heights with these; change the amounts together.
  wall->ytop = Height(top) + 0.001f;
  wall->ybottom = Height(bottom) - 0.001f;
  wall->flag = flag;
  SetU(wall, seg, side, t);
  // Taken from the unshifted heights, so the 0.001 does not stretch the texture. Callers divide it
  // by the buffer height to get the v span.
  return fabsf((float)top / 65536.0f - (float)bottom / 65536.0f);
}

// The flooded plane behind a missing upper or lower texture, drawn with the
// back sector's flat; only while the eye sees it from its open side.
static void AddFlooded(GLWall *wall, fixed_t top, fixed_t bottom, byte flag, int flatpic)
{
  wall->ytop = Height(top) + 0.001f;
  wall->ybottom = Height(bottom) - 0.001f;
  // The heights are filled in first because this test reads them. An upper flood is kept only with
  // the eye at or below its lower edge, a lower flood only with the eye at or above its upper
  // edge.
  if (flag == GLWF_UPPER_FLOOD ? zCamera > wall->ybottom : wall->ytop > zCamera)
    return;
  wall->flag = flag;
  wall->gltexture = glq_RegisterFlat(flattranslation[flatpic], 1);
  if (wall->gltexture)
    glq_AddDrawWallItem(GLDIT_FWALL, wall);
}

static void AddOneSided(GLWall *wall, seg_t *seg, int side, const sector_t *fs)
{
  const side_t *sd = seg->sidedef;
  // The skies are queued before the texture is looked at, so a side without a usable middle
  // texture, or in a closed sector, still gets them.
  if (fs->ceilingpic == skyflatnum) {
    wall->ytop = GLQ_SKY_EDGE;
    wall->ybottom = Height(fs->ceilingheight);
    AddSky(wall, fs->sky, fs->sky, 1);
  }
  if (fs->floorpic == skyflatnum) {
    wall->ytop = Height(fs->floorheight);
    wall->ybottom = -GLQ_SKY_EDGE;
    AddSky(wall, fs->sky, fs->sky, 2);
  }

  GLTexture *t = glq_RegisterTexture(texturetranslation[sd->midtexture], 1, 0);
  if (!t || fs->floorheight >= fs->ceilingheight)
    return;
  const float h = SetSection(wall, t, fs->ceilingheight, fs->floorheight, GLWF_MIDDLE_ONESIDED, seg, side);
  const float bh = (float)t->buffer_height;
  const float row = ((float)sd->rowoffset / 65536.0f) / bh;
  if (!(seg->linedef->flags & ML_DONTPEGBOTTOM)) {
    wall->vt = row;
    wall->vb = wall->vt + h / bh;
  } else {
    // Pegged to the floor: the last row of the picture, not of its padding, sits at the bottom. A
    // 96 high picture in a 128 high texture has scaleyfac 0.75, so a wall 64 high runs from vt
    // 0.25 to vb 0.75 when there is no row offset.
    wall->vb = t->scaleyfac + row;
    wall->vt = wall->vb - h / bh;
  }
  glq_AddDrawWallItem(GLDIT_WALL, wall);
}

// The masked middle of a two-sided line, cut to the opening it shows in.
static void AddMaskedMiddle(GLWall *wall, seg_t *seg, int side, const sector_t *fs, const sector_t *bs, int top)
{
  const side_t *sd = seg->sidedef;
  const line_t *line = seg->linedef;
  // With comp_maskedanim set, the sidedef's own number is used without going through
  // texturetranslation, so the current animation frame is not looked up.
  GLTexture *t = comp[comp_maskedanim] ? glq_RegisterTexture(sd->midtexture, 1, 0)
                                       : glq_RegisterTexture(texturetranslation[sd->midtexture], 1, 1);
  if (!t || !sd->midtexture || fs->floorheight >= bs->ceilingheight)
    return;

  // These are the real sectors, while fs and bs come from R_FakeFlat. The picture is placed by the
  // real heights; the faked ones only take part in cutting it.
  const sector_t *rf = seg->frontsector, *rb = seg->backsector;
  const fixed_t texheight = (fixed_t)((uint32_t)t->realtexheight << 16);
  fixed_t textop, texbottom;
  // The picture hangs from the lower ceiling or stands on the higher floor. With ceilings at 128
  // and 96, a 64 high picture without offset covers 96 down to 32; pegged to floors at 0 and 16 it
  // covers 16 up to 80.
  if (!(line->flags & ML_DONTPEGBOTTOM)) {
    textop = std::min(rb->ceilingheight, rf->ceilingheight) + sd->rowoffset;
    texbottom = textop - texheight;
  } else {
    texbottom = std::max(rb->floorheight, rf->floorheight) + sd->rowoffset;
    textop = texbottom + texheight;
  }

  fixed_t opentop, openbottom;
  // With the same sector on both sides and no heightsec there is no opening to cut to, so the
  // whole picture shows even where it passes the floor or ceiling.
  if (rf == rb && rf->heightsec == -1) {
    opentop = textop;
    openbottom = texbottom;
  } else {
    const sector_t *F = rf->heightsec == -1 ? rf : fs;
    const sector_t *B = rb->heightsec == -1 ? rb : bs;
    // Between two sky ceilings the top is not cut. Otherwise an upper texture limits the opening
    // to the lower ceiling, and without one the picture may reach the higher ceiling. The bottom
    // follows the same idea, but its sky case also needs equal floor heights.
    if (fs->ceilingpic == skyflatnum && bs->ceilingpic == skyflatnum)
      opentop = textop;
    else if (!top)
      opentop = std::max(F->ceilingheight, B->ceilingheight);
    else
      opentop = std::min(F->ceilingheight, B->ceilingheight);
    if (fs->floorpic == skyflatnum && bs->floorpic == skyflatnum && fs->floorheight == bs->floorheight)
      openbottom = texbottom;
    else if (!sd->bottomtexture)
      openbottom = std::min(F->floorheight, B->floorheight);
    else
      openbottom = std::max(F->floorheight, B->floorheight);
    // The opening is limited to the picture's own extent, so a masked middle is never repeated
    // vertically.
    opentop = std::min(opentop, textop);
    openbottom = std::max(openbottom, texbottom);
  }
  if (openbottom >= opentop)
    return;

  wall->gltexture = t;
  wall->ytop = Height(opentop);
  wall->ybottom = Height(openbottom);
  wall->flag = GLWF_MIDDLE_TWOSIDED;
  SetU(wall, seg, side, t);
  // Whole map units first, then a fraction of the picture's height.
  wall->vt = (float)((textop - opentop) >> 16) / (float)t->realtexheight;
  // For a 64 high picture with textop 96 and an opening from 80 down to 32, vt is 16 / 64 = 0.25
  // and vb is 64 / 64 = 1.
  wall->vb = (float)((textop - openbottom) >> 16) / (float)t->realtexheight;
  if (line->tranlump >= 0 && general_translucency)
    wall->alpha = (float)tran_filter_pct / 100.0f;
  // Only a wall with alpha exactly 1 joins the opaque masked list. The alpha is put back
  // afterwards because AddTwoSided goes on to use the same GLWall for the lower sky and lower
  // wall.
  glq_AddDrawWallItem(wall->alpha == 1.0f ? GLDIT_MWALL : GLDIT_TWALL, wall);
  wall->alpha = 1.0f;
}

static void AddTwoSided(GLWall *wall, seg_t *seg, int side, sector_t *fs)
{
  const side_t *sd = seg->sidedef;
  const line_t *line = seg->linedef;
  // The back side has its own buffer, since the front sector in fs may still live in fronttemp and
  // both are needed together below.
  sector_t *bs = R_FakeFlat(seg->backsector, &backtemp, NULL, NULL, 1);
  if (!bs)
    return;

  const fixed_t floor_max = std::max(fs->floorheight, bs->floorheight);
  const fixed_t floor_min = std::min(fs->floorheight, bs->floorheight);
  const fixed_t ceiling_max = std::max(fs->ceilingheight, bs->ceilingheight);
  const fixed_t ceiling_min = std::min(fs->ceilingheight, bs->ceilingheight);
  // lf and lb are the front and back of the linedef itself, whichever side is being added; fs and
  // bs follow the side.
  const sector_t *lf = side == 0 ? fs : bs;
  const sector_t *lb = side == 0 ? bs : fs;
  const int top = texturetranslation[sd->toptexture];
  const int mid = texturetranslation[sd->midtexture];
  const int bottom = texturetranslation[sd->bottomtexture];
  const bool fsky_ceiling = fs->ceilingpic == skyflatnum, bsky_ceiling = bs->ceilingpic == skyflatnum;
  const bool fsky_floor = fs->floorpic == skyflatnum, bsky_floor = bs->floorpic == skyflatnum;

  // Upper sky.
  if (fsky_ceiling) {
    wall->ytop = GLQ_SKY_EDGE;
    bool add = true;
    // The first matching case decides where the sky ends. A closed back sector with a sky brings
    // it down to that sector's floor, raised by a positive row offset. The second case can only
    // hold on the line's back side, since fs has a sky ceiling here. When no case matches, the
    // opening is left without a sky wall.
    if (bsky_ceiling && bs->ceilingheight <= bs->floorheight)
      wall->ybottom = Height(bs->floorheight + std::max(0, sd->rowoffset));
    else if (lb->ceilingpic == skyflatnum && lf->ceilingpic != skyflatnum && !top && !mid)
      wall->ybottom = Height(ceiling_min);
    else if ((top && !mid) || !bsky_ceiling || bs->ceilingheight <= fs->floorheight)
      wall->ybottom = Height(ceiling_max);
    else
      add = false;
    if (add)
      AddSky(wall, fs->sky, bs->sky, 1);
  }

  // Upper wall, or the flooded plane behind a missing upper texture.
  if (bs->ceilingheight < fs->ceilingheight && !(fsky_ceiling && bsky_ceiling)) {
    // Not reached when both ceilings are sky, so even a side with an upper texture shows no wall
    // between two skies.
    GLTexture *t = glq_RegisterTexture(top, 1, 0);
    if (!t && gl_use_stencil && !bsky_ceiling) {
      // The flat comes from the real back sector, while the heights come from the R_FakeFlat
      // results.
      AddFlooded(wall, fs->ceilingheight, bs->ceilingheight, GLWF_UPPER_FLOOD, seg->backsector->ceilingpic);
    } else if (t) {
      const float h = SetSection(wall, t, fs->ceilingheight, bs->ceilingheight, GLWF_UPPER, seg, side);
      const float bh = (float)t->buffer_height;
      const float row = ((float)sd->rowoffset / 65536.0f) / bh;
      if (!(line->flags & ML_DONTPEGTOP)) {
        // Hanging from the lower edge.
        wall->vb = t->scaleyfac + row;
        // The picture's last row lies on the back ceiling and the wall grows upwards from it, so
        // as that ceiling moves the texture moves along with it.
        wall->vt = wall->vb - h / bh;
      } else {
        wall->vt = row;
        wall->vb = wall->vt + h / bh;
      }
      glq_AddDrawWallItem(GLDIT_WALL, wall);
    }
  }

  AddMaskedMiddle(wall, seg, side, fs, bs, top);

  // Lower sky.
  if (fsky_floor) {
    wall->ybottom = -GLQ_SKY_EDGE;
    bool add = true;
    // Close to the upper sky cases turned over, but the row offset plays no part and the second
    // case does not look at lf.
    if (bs->ceilingheight == bs->floorheight && bsky_floor)
      wall->ytop = Height(bs->floorheight);
    else if (lb->floorpic == skyflatnum && !bottom && !mid)
      wall->ytop = Height(floor_max);
    else if ((bottom && !mid) || !bsky_floor || fs->ceilingheight <= bs->floorheight)
      wall->ytop = Height(floor_min);
    else
      add = false;
    if (add)
      AddSky(wall, fs->sky, bs->sky, 2);
  }

  // Lower wall, or the flooded plane behind a missing lower texture.
  if (fs->floorheight < bs->floorheight) {
    // Unlike the upper wall, a lower wall with a texture is added even when both floors are sky;
    // only the flood is held back by a sky floor.
    GLTexture *t = glq_RegisterTexture(bottom, 1, 0);
    if (!t && gl_use_stencil && !bsky_floor) {
      AddFlooded(wall, bs->floorheight, fs->floorheight, GLWF_LOWER_FLOOD, seg->backsector->floorpic);
    } else if (t) {
      const float h = SetSection(wall, t, bs->floorheight, fs->floorheight, GLWF_LOWER, seg, side);
      const float bh = (float)t->buffer_height;
      if (!(line->flags & ML_DONTPEGBOTTOM)) {
        wall->vt = ((float)sd->rowoffset / 65536.0f) / bh;
        wall->vb = wall->vt + h / bh;
      } else {
        // Pegged to the front ceiling.
        wall->vb = t->scaleyfac +
                   ((float)sd->rowoffset + (float)fs->ceilingheight - (float)fs->floorheight) / 65536.0f / bh;
        // With the front sector from 0 to 128, the back floor at 32, a full 128 high texture and
        // no offset, vb is 1 + 128 / 128 = 2 and vt is 2 - 32 / 128 = 1.75. The wall's top thus
        // shows row 96, which is its distance below the front ceiling.
        wall->vt = wall->vb - h / bh;
      }
      glq_AddDrawWallItem(GLDIT_WALL, wall);
    }
  }
}

void glq_AddWall(seg_t *seg)
{
  line_t *line = seg->linedef;
  // Both per-line tables are indexed below, so nothing is added until they exist.
  if (!line || !linerendered[0] || !gl_lines)
    return;
  const int linenum = (int)(line - lines);
  const int side = seg->sidedef == &sides[line->sidenum[0]] ? 0 : 1;
  if (linerendered[side][linenum] == rendermarker)
    return;
  // Stamped before the remaining checks, so a side that is turned down is not tried again for its
  // other segs while rendermarker stays the same.
  linerendered[side][linenum] = rendermarker;

  if (!seg->frontsector || !seg->sidedef)
    return;
  sector_t *fs = R_FakeFlat(seg->frontsector, &fronttemp, NULL, NULL, 0);
  if (!fs)
    return;

  int rel = 0;
  if (fake_contrast) {
    // Lines running along the y axis get gl_rellight added and lines along the x axis get it
    // subtracted; slanted lines keep the sector's light.
    if (line->dx == 0)
      rel = gl_rellight;
    else if (line->dy == 0)
      rel = -gl_rellight;
  }

  // One GLWall serves every item of the side. The fields set here are shared by all of them, while
  // heights, texture, flag and coordinates are overwritten from section to section.
  GLWall wall = {};
  wall.glseg = &gl_lines[linenum];
  wall.light = glq_CalcLightLevel(fs->lightlevel + rel + (extralight << 5));
  // Fog takes the contrast only in the fog based light mode and leaves out extralight, which the
  // line above adds in steps of 32.
  wall.fogdensity =
      glq_CalcFogDensity(fs, fs->lightlevel + (gl_lightmode == gl_lightmode_fogbased ? rel : 0), GLDIT_WALL);
  wall.alpha = 1.0f;
  wall.seg = seg;

  if (!seg->backsector)
    AddOneSided(&wall, seg, side, fs);
  else
    AddTwoSided(&wall, seg, side, fs);
}

//
// Blended animations
//

float glq_AnimationAlpha(const anim_t *a)
{
  const int speed = a->speed > 0 ? a->speed : 1;
  // At leveltime 0 the remainder is -1, or 0 for a speed of 1; adding speed brings a negative step
  // back into 0..speed - 1.
  int step = (leveltime - 1) % speed;
  if (step < 0)
    step += speed;
  // Falls from 1 towards 0 as the frame runs out. With speed 8, leveltime 3 and a frac of 32768,
  // step is 2 and the result is 1 - 2.5 / 8 = 0.6875.
  return 1.0f - ((float)tic_vars.frac + (float)step * 65536.0f) / ((float)speed * 65536.0f);
}

int glq_AnimationNextFrame(const anim_t *a, int pic)
{
  const int n = a->numpics > 0 ? a->numpics : 1;
  // Wraps past the last frame: with basepic 10 and 3 pictures, picture 12 gives (12 - 10 + 1) % 3
  // = 0, which is picture 10 again.
  int k = (pic - a->basepic + 1) % n;
  if (k < 0)
    k += n;
  return a->basepic + k;
}

void glq_AddDrawWallItem(GLDrawItemType itemtype, GLWall *wall)
{
  GLTexture *t = wall->gltexture;
  // A blended animation becomes two items: the current frame goes to an overlay list with its
  // fading alpha, then the next frame is queued under the original type. Translucent GLDIT_TWALL
  // items match neither test and stay single.
  if (gl_blend_animations && t) {
    const anim_t *a = NULL;
    GLDrawItemType overlay = GLDIT_NONE;
    if ((itemtype == GLDIT_WALL || itemtype == GLDIT_MWALL) && anim_textures && t->index >= 0 &&
        t->index < numtextures) {
      a = anim_textures[t->index].anim;
      overlay = GLDIT_AWALL;
    } else if (itemtype == GLDIT_FWALL && anim_flats && t->index >= firstflat && t->index - firstflat < numflats) {
      // Flats carry lump numbers in index while anim_flats counts from the first flat, hence the
      // subtraction here and the plain flat number passed on below.
      a = anim_flats[t->index - firstflat].anim;
      overlay = GLDIT_FAWALL;
    }
    if (a) {
      const float alpha = wall->alpha;
      wall->alpha = glq_AnimationAlpha(a);
      glq_AddDrawItem(overlay, wall);
      GLTexture *next = overlay == GLDIT_AWALL ? glq_RegisterTexture(glq_AnimationNextFrame(a, t->index), 1, 0)
                                               : glq_RegisterFlat(glq_AnimationNextFrame(a, t->index - firstflat), 1);
      // If the next frame cannot be registered, the current one also serves as the base. Otherwise
      // the caller's wall comes back holding the next frame, so gltexture must be set again for
      // another section.
      if (next)
        wall->gltexture = next;
      wall->alpha = alpha;
    }
  }
  if (wall->gltexture && wall->gltexture->detail)
    scene_has_wall_details++;
  glq_AddDrawItem(itemtype, wall);
}

//
// Drawing
//

static void DrawFlooded(GLWall *wall)
{
  gl_strip_coords_t strip;
  glq_BindFlat(wall->gltexture, 0);
  // The stencil setup and its clearing must enclose the strip, which is drawn from coordinates
  // computed for this wall alone.
  glq_SetupFloodStencil(wall);
  glq_SetupFloodedPlaneCoords(wall, &strip);
  glq_SetupFloodedPlaneLight(wall);
  glq_DrawTriangleStrip(wall, &strip);
  glq_ClearFloodStencil(wall);
}

void glq_DrawWall(GLWall *wall)
{
  rendered_segs++;
  GLTexture *t = wall->gltexture;
  const GLSeg *g = wall->glseg;

  // The comparison relies on the order of the GLWF values: kinds numbered above GLWF_LOWER_FLOOD
  // get no detail. The texture is tested for null before its detail is read.
  const vboolean detail = scene_has_details && gl_arb_multitexture && wall->flag <= GLWF_LOWER_FLOOD && t &&
                          t->detail && glq_IsDetailVisible(xCamera, yCamera, g->x1, g->z1, g->x2, g->z2);

  if (wall->flag == GLWF_UPPER_FLOOD || wall->flag == GLWF_LOWER_FLOOD) {
    if (detail)
      glq_DrawWallWithDetail(wall);
    else
      DrawFlooded(wall);
    return;
  }

  // A masked middle shows its picture once in height, so clamping v keeps filtering from mixing
  // the opposite edge into its top and bottom rows.
  glq_BindTexture(t, wall->flag == GLWF_MIDDLE_TWOSIDED ? GLTEXTURE_CLAMPY : 0);
  glq_BindDetailARB(t, detail);
  if (detail) {
    glq_DrawWallWithDetail(wall);
    return;
  }

  if (t)
    glq_StaticLightAlpha(wall->light, wall->alpha);
  else
    glapi.Color4f(1.0f, 0.0f, 0.0f, 1.0f);

  // The fan goes up the left edge, across the top and down the right edge. The extra vertices have
  // to be sent in exactly that order, which is why the left split ascends and the right one
  // descends.
  glapi.Begin(GL_TRIANGLE_FAN);
  glapi.TexCoord2f(wall->ul, wall->vb);
  glapi.Vertex3f(g->x1, wall->ybottom, g->z1);
  // The split heights belong to the linedef's end vertices, so they apply only where this end is
  // not marked as a fraction of the line.
  if (gl_seamless && !g->fracleft)
    glq_SplitLeftEdge(wall, vfalse);
  glapi.TexCoord2f(wall->ul, wall->vt);
  glapi.Vertex3f(g->x1, wall->ytop, g->z1);
  glapi.TexCoord2f(wall->ur, wall->vt);
  glapi.Vertex3f(g->x2, wall->ytop, g->z2);
  if (gl_seamless && !g->fracright)
    glq_SplitRightEdge(wall, vfalse);
  glapi.TexCoord2f(wall->ur, wall->vb);
  glapi.Vertex3f(g->x2, wall->ybottom, g->z2);
  glapi.End();
}

void glq_ProcessWall(GLWall *wall)
{
  // The heights have to be current before glq_DrawWall reads them. Calling this for each wall is
  // cheap, because a vertex already stamped with this rendermarker returns at once.
  if (gl_seamless) {
    wall->glseg->fracleft = vfalse;
    wall->glseg->fracright = vfalse;
    if (wall->seg && wall->seg->linedef) {
      glq_RecalcVertexHeights(wall->seg->linedef->v1);
      glq_RecalcVertexHeights(wall->seg->linedef->v2);
    }
  }
  glq_DrawWall(wall);
}

void glq_DrawProjectedWalls(GLDrawItemType itemtype)
{
  if (!gl_use_stencil || !glq_drawinfo.num_items[itemtype])
    return;
  // A positive offset moves the depth values away from the viewer, so these walls lose against
  // surfaces at the same depth.
  glapi.PolygonOffset(1.0f, 128.0f);
  glapi.Enable(GL_POLYGON_OFFSET_FILL);
  glapi.Enable(GL_STENCIL_TEST);
  glq_DrawItemsSortByTexture(itemtype);
  for (int i = glq_drawinfo.num_items[itemtype] - 1; i >= 0; i--) {
    GLWall *wall = glq_drawinfo.items[itemtype][i].wall;
    // On a two-sided line the fog is worked out again from the back sector's light, replacing the
    // value stored when the side was added.
    if (gl_use_fog && wall->seg && wall->seg->backsector) {
      wall->fogdensity = glq_CalcFogDensity(wall->seg->frontsector, wall->seg->backsector->lightlevel, itemtype);
      glq_SetFog(wall->fogdensity);
    }
    glq_ProcessWall(wall);
  }
  // GL keeps its state between draws, so the stencil test and the offset are undone here or they
  // would affect whatever is drawn next.
  glapi.Disable(GL_STENCIL_TEST);
  glapi.PolygonOffset(0.0f, 0.0f);
  glapi.Disable(GL_POLYGON_OFFSET_FILL);
}
