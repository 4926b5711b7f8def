// Map loading and level set-up.
//
// Sections: 1. state and helpers, 2. vertices, sectors, sides and lines,
// 3. grouping, slime trails and the per-subsector lines, 4. things,
// 5. P_SetupLevel and P_Init.
//
// Every index read from the map lumps is checked. What the formats repair
// (a side number out of range, a missing front side, a sector number out of
// range) is repaired with its warning; anything else that points outside its
// array is a fatal error naming the map and the lump.

#include "p_setup.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "d_files.h"
#include "g_compat.h"
#include "g_demo.h"
#include "g_level.h"
#include "g_state.h"
#include "gl_main.h"
#include "gl_preprocess.h"
#include "gl_sky.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_bbox.h"
#include "m_configvars.h"
#include "m_misc.h"
#include "p_blockmap.h"
#include "p_enemy.h"
#include "p_heights.h"
#include "p_ident.h"
#include "p_map.h"
#include "p_mobj.h"
#include "p_nodes.h"
#include "p_overflow.h"
#include "p_spec.h"
#include "d_items.h"
#include "d_player.h"
#include "m_fixed.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "r_sky.h"
#include "vtypes.h"
#include "p_switch.h"
#include "p_things.h"
#include "p_user.h"
#include "p_walkcam.h"
#include "r_data.h"
#include "r_fps.h"
#include "r_main.h"
#include "s_sound.h"
#include <cstdint>
#include "am_map.h"
#include "d_deh.h"
#include "gl_2d.h"
#include "gl_gamma.h"
#include "gl_surface.h"
#include "gl_texture.h"
#include "i_capture.h"
#include "m_menu.h"
#include "m_settings.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_patch.h"
#include "r_plane.h"
#include "r_things.h"
#include "r_screenmultiply.h"
#include "sounds.h"
#include "tables.h"
#include "v_patch.h"
#include "v_video.h"
#include "w_wad.h"
#include "z_zone.h"

// ---------------------------------------------------------------------------
// 1. State and helpers
// ---------------------------------------------------------------------------

int numvertexes;
// Held in a PU_STATIC block, as are the sectors, sides and lines, so the purge of level tags
// leaves it alone. P_SetupLevel frees it when another map is loaded; a reload of the same map
// refills it in place.
vertex_t *vertexes;
int firstglvertex;
int numsegs;
seg_t *segs;
int numsectors;
sector_t *sectors;
int numsubsectors;
subsector_t *subsectors;
int numnodes;
node_t *nodes;
int numlines;
line_t *lines;
int numsides;
side_t *sides;
byte *map_subsectors;
// The distinct lines of each subsector, stored as one run per subsector. P_InitSubsectorsLines
// fills it.
ssline_t *sslines;
// Holds numsubsectors + 1 entries: the run of subsector i goes from entry i up to, not including,
// entry i + 1. Runs of 3, 0 and 2 lines give 0, 3, 3, 5.
int *sslines_indexes;

mapthing_t playerstarts[MAXPLAYERS];
mapthing_t *deathmatchstarts;
mapthing_t *deathmatch_p;
int num_deathmatchstarts;

int nodesVersion;
// True while the level being loaded has the same episode, map, nodes version and source as the
// last one. The loaders may then refill their old blocks.
vboolean samelevel;
static int current_episode = -1;
static int current_map = -1;
static int current_nodesVersion = -1;

// The map's name in upper case, at most eight characters and the terminator. The error messages
// use it, so P_SetupLevel sets it before the first check of the lumps.
char currentmap[9];

// Indexed by a lump's offset from the map marker, so the order must stay that of the ML_
// constants.
static const char *const ml_labels[] = {
  "ML_LABEL", "ML_THINGS", "ML_LINEDEFS", "ML_SIDEDEFS", "ML_VERTEXES", "ML_SEGS",
  "ML_SSECTORS", "ML_NODES", "ML_SECTORS", "ML_REJECT", "ML_BLOCKMAP",
};

// An empty lump and one that can't be cached look the same to the caller: NULL with a length of 0.
// Loops that run over length / record size then do nothing.
const byte *P_MapLump(int lump, int *length)
{
  *length = W_LumpLength(lump);
  const byte *data = (const byte *)W_CacheLumpNum(lump);
  if (!data)
    *length = 0;
  return *length ? data : NULL;
}

vboolean P_LumpHasSignature(int lump, const char *signature, int length)
{
  int len;
  const byte *data = P_MapLump(lump, &len);
  // The length is tested first, so memcmp never reads past the end of a short lump.
  return len >= length && !memcmp(data, signature, (size_t)length);
}

// Ends in I_Error, and callers count on not coming back: P_LoadLineDefs indexes the vertexes right
// after its check.
void P_MapError(const char *function, const char *lumpname, const char *fmt, ...)
{
  char text[512];
  va_list args;
  va_start(args, fmt);
  vorn_vsnprintf(text, sizeof(text), fmt, args);
  va_end(args);
  I_Error("%s: %s: %s: %s", function, currentmap, lumpname, text);
}

// A flat no data file has is drawn as "-N0_TEX-" (a fatal error when that
// one is missing too).
static short P_SectorFlat(const byte *name)
{
  // A name of full eight letters has no terminator in the lump, so it is copied out and given one.
  char text[9];
  memcpy(text, name, 8);
  text[8] = 0;
  return (short)R_FlatNumForName(text);
}

// A block held from an earlier load of the same level is reused when it is
// big enough; the WAD set a network client loads may differ, so size decides.
void *malloc_IfSameLevel(void *p, size_t size)
{
  if (samelevel && p && Z_BlockSize(p) >= size)
    return p;
  // The old block is gone after this, so the caller must store the result over the pointer it
  // passed in. The contents of the new block, like those of a reused one, are not cleared.
  Z_Free(p);
  return Z_Malloc(size ? size : 1, PU_STATIC, NULL);
}

void *calloc_IfSameLevel(void *p, size_t n, size_t size)
{
  if (samelevel && p && Z_BlockSize(p) >= n * size) {
    // The loaders rely on zeroed fields even in a reused block: P_GroupLines counts linecount up
    // from 0, and P_LoadLineDefs writes only the specials that are not 0.
    memset(p, 0, n * size);
    return p;
  }
  Z_Free(p);
  return Z_Calloc(n ? n : 1, size, PU_STATIC, NULL);
}

vboolean P_CheckLumpsForSameSource(int lump1, int lump2)
{
  // As unsigned, a negative lump number becomes a huge one, so a single comparison rejects both
  // ends of the range.
  if ((unsigned)lump1 >= (unsigned)numlumps || (unsigned)lump2 >= (unsigned)numlumps)
    return vfalse;
  int w1 = lumpinfo[lump1].wadfile, w2 = lumpinfo[lump2].wadfile;
  // -1 stands for no file, so two lumps without a file do not count as having the same source.
  return w1 != -1 && w2 != -1 && w1 == w2;
}

float GetTexelDistance(fixed_t dx, fixed_t dy)
{
  float fx = (float)dx / FRACUNIT, fy = (float)dy / FRACUNIT;
  // Rounds to the nearest whole unit: a line of 3 by 4 units gives 5, one of 1 by 1 gives 1.414 +
  // 0.5, cut to 1.
  return (float)(int)((float)sqrt(fx * fx + fy * fy) + 0.5f);
}

fixed_t GetOffset(const vertex_t *v1, const vertex_t *v2)
{
  // The unsigned subtraction lets far-apart vertexes wrap instead of overflowing a signed value.
  // Vertexes 3 and 4 units apart on the two axes give 5 * FRACUNIT.
  float a = (float)(fixed_t)((uint32_t)v1->x - (uint32_t)v2->x) / FRACUNIT;
  float b = (float)(fixed_t)((uint32_t)v1->y - (uint32_t)v2->y) / FRACUNIT;
  // Out of range gives what the original platform's conversion gave.
  return M_DoubleToInt(sqrt(a * a + b * b) * FRACUNIT);
}

// ---------------------------------------------------------------------------
// 2. Vertices, sectors, sides and lines
// ---------------------------------------------------------------------------

static void P_LoadVertexes(int lump)
{
  int len;
  const byte *data = P_MapLump(lump, &len);
  // A record is two signed 16-bit whole units. A partial record at the end of the lump is dropped
  // by the division.
  numvertexes = len / 4;
  vertexes = (vertex_t *)calloc_IfSameLevel(vertexes, (size_t)numvertexes, sizeof(vertex_t));
  for (int i = 0; i < numvertexes; i++) {
    vertexes[i].x = P_LE16s(data + 4 * i) << FRACBITS;
    vertexes[i].y = P_LE16s(data + 4 * i + 2) << FRACBITS;
  }
}

static void P_LoadSectors(int lump)
{
  int len;
  const byte *data = P_MapLump(lump, &len);
  numsectors = len / 26;
  // One sector must exist, because P_LoadSideDefs2 sends a side with a bad sector number to sector
  // 0.
  if (numsectors == 0)
    P_MapError("P_LoadSectors", "SECTORS", "no sectors in level");
  sectors = (sector_t *)calloc_IfSameLevel(sectors, (size_t)numsectors, sizeof(sector_t));
  for (int i = 0; i < numsectors; i++) {
    const byte *ms = data + 26 * i;
    sector_t *ss = &sectors[i];
    ss->iSectorID = i;
    ss->floorheight = P_LE16s(ms) << FRACBITS;
    ss->ceilingheight = P_LE16s(ms + 2) << FRACBITS;
    ss->floorpic = P_SectorFlat(ms + 4);
    ss->ceilingpic = P_SectorFlat(ms + 12);
    ss->lightlevel = P_LE16s(ms + 20);
    ss->special = P_LE16s(ms + 22);
    ss->oldspecial = ss->special;
    ss->tag = P_LE16s(ms + 24);
    ss->thinglist = NULL;
    ss->touching_thinglist = NULL;
    // Here and in the fields below, -1 means no sector, since 0 is a valid sector number.
    ss->nextsec = -1;
    ss->prevsec = -1;
    ss->heightsec = -1;
    ss->floorlightsec = -1;
    ss->ceilinglightsec = -1;
    ss->floor_xoffs = ss->floor_yoffs = 0;
    ss->ceiling_xoffs = ss->ceiling_yoffs = 0;
    // P_LoadSideDefs2 replaces these for sectors whose sides belong to a line with special 242.
    ss->bottommap = ss->midmap = ss->topmap = 0;
    ss->sky = 0;
  }
}

// Sides are allocated before the lines, which write their specials into
// their front sides; the textures are read after, by those specials.
static void P_LoadSideDefs(int lump)
{
  numsides = W_LumpLength(lump) / 30;
  // One side must exist, because P_LoadLineDefs gives side 0 to a line that has no front side.
  if (numsides == 0)
    P_MapError("P_LoadSideDefs", "SIDEDEFS", "no sidedefs in level");
  sides = (side_t *)calloc_IfSameLevel(sides, (size_t)numsides, sizeof(side_t));
}

static void P_LoadLineDefs(int lump)
{
  int len;
  const byte *data = P_MapLump(lump, &len);
  numlines = len / 14;
  lines = (line_t *)calloc_IfSameLevel(lines, (size_t)numlines, sizeof(line_t));
  for (int i = 0; i < numlines; i++) {
    const byte *mld = data + 14 * i;
    line_t *ld = &lines[i];

    ld->flags = P_LE16u(mld + 4);
    ld->special = P_LE16s(mld + 6);
    ld->tag = P_LE16s(mld + 8);
    // Vertex numbers are read unsigned, so maps can use numbers above 32767.
    int v1 = P_LE16u(mld), v2 = P_LE16u(mld + 2);
    if (v1 >= numvertexes || v2 >= numvertexes)
      P_MapError("P_LoadLineDefs", "LINEDEFS", "linedef %d references a non-existent vertex %d", i,
                 v1 >= numvertexes ? v1 : v2);
    ld->v1 = &vertexes[v1];
    ld->v2 = &vertexes[v2];
    // Wraps at 32 bits: a line from x = -32768 to x = 32767 gets a dx of -1 unit, not 65535.
    ld->dx = (fixed_t)((uint32_t)ld->v2->x - (uint32_t)ld->v1->x);
    ld->dy = (fixed_t)((uint32_t)ld->v2->y - (uint32_t)ld->v1->y);
    ld->texel_length = GetTexelDistance(ld->dx, ld->dy);
    ld->tranlump = -1;

    // The vertical case comes first, so FixedDiv never gets a zero divisor; a line of no length
    // counts as vertical. With dx 64 and dy -32 the quotient is -0.5, which gives ST_NEGATIVE.
    ld->slopetype = !ld->dx ? ST_VERTICAL
                    : !ld->dy ? ST_HORIZONTAL
                    : FixedDiv(ld->dy, ld->dx) > 0 ? ST_POSITIVE
                                                   : ST_NEGATIVE;

    // The ends are sorted on each axis, so the box does not depend on the direction the line was
    // drawn in.
    if (ld->v1->x < ld->v2->x) {
      ld->bbox[BOXLEFT] = ld->v1->x;
      ld->bbox[BOXRIGHT] = ld->v2->x;
    } else {
      ld->bbox[BOXLEFT] = ld->v2->x;
      ld->bbox[BOXRIGHT] = ld->v1->x;
    }
    if (ld->v1->y < ld->v2->y) {
      ld->bbox[BOXBOTTOM] = ld->v1->y;
      ld->bbox[BOXTOP] = ld->v2->y;
    } else {
      ld->bbox[BOXBOTTOM] = ld->v2->y;
      ld->bbox[BOXTOP] = ld->v1->y;
    }

    // Each edge is halved before the addition, so the sum can't overflow at the far ends of the
    // map.
    ld->soundorg.x = ld->bbox[BOXLEFT] / 2 + ld->bbox[BOXRIGHT] / 2;
    ld->soundorg.y = ld->bbox[BOXTOP] / 2 + ld->bbox[BOXBOTTOM] / 2;
    P_IdentGetID(&ld->soundorg, &ld->soundorg.id);
    ld->iLineID = i;

    for (int j = 0; j < 2; j++) {
      ld->sidenum[j] = P_LE16u(mld + 10 + 2 * j);
      // An out-of-range number becomes NO_INDEX first, so the two checks after the loop handle it
      // like a side that was never given.
      if (ld->sidenum[j] != NO_INDEX && ld->sidenum[j] >= numsides) {
        ld->sidenum[j] = NO_INDEX;
        lprintf(LO_WARN, "P_LoadLineDefs: linedef %d has out-of-range sidedef number\n", i);
      }
    }
    // From here on sidenum[0] is a valid index, and later code uses it without a test.
    if (ld->sidenum[0] == NO_INDEX) {
      ld->sidenum[0] = 0;
      lprintf(LO_WARN, "P_LoadLineDefs: linedef %d missing first sidedef\n", i);
    }
    if ((ld->flags & ML_TWOSIDED) && ld->sidenum[1] == NO_INDEX) {
      MissedBackSideOverrun(ld);
      // The flag survives only when both the compatibility level and the emulation option ask for
      // it. Such a line stays marked two-sided while its backsector is NULL; otherwise the line
      // becomes one-sided.
      if (!(compatibility_level <= wirplan_compatibility && EMULATE(OVERFLOW_MISSEDBACKSIDE)))
        ld->flags &= ~ML_TWOSIDED;
      lprintf(LO_WARN, "P_LoadLineDefs: linedef %d has two-sided flag set, but no second sidedef\n", i);
    }
    // This tells P_LoadSideDefs2 how to read the side's texture names. Where lines share a front
    // side, the last one with a special decides.
    if (ld->special)
      sides[ld->sidenum[0]].special = ld->special;
  }
}

// A colormap of that name goes to the sector's map and leaves no texture;
// otherwise the name must be a texture.
static void P_ColormapOrTexture(const char *name, int *map, short *texture)
{
  int cm = R_ColormapNumForName(name);
  if (cm < 0) {
    *map = 0;
    *texture = (short)R_TextureNumForName(name);
  } else {
    *map = cm;
    *texture = 0;
  }
}

// Second pass over the SIDEDEFS lump. It needs the sectors for the links and the lines for the
// specials, so it runs after both are loaded.
static void P_LoadSideDefs2(int lump)
{
  int len;
  const byte *data = P_MapLump(lump, &len);
  for (int i = 0; i < numsides; i++) {
    const byte *msd = data + 30 * i;
    const char *toptexture = (const char *)msd + 4;
    const char *bottomtexture = (const char *)msd + 12;
    const char *midtexture = (const char *)msd + 20;
    side_t *sd = &sides[i];

    sd->textureoffset = P_LE16s(msd) << FRACBITS;
    sd->rowoffset = P_LE16s(msd + 2) << FRACBITS;

    unsigned int sector_num = P_LE16u(msd + 28);
    if (sector_num >= (unsigned int)numsectors) {
      lprintf(LO_WARN, "P_LoadSideDefs2: sidedef %i has out-of-range sector num %u\n", i, sector_num);
      sector_num = 0;
    }
    // P_LoadLineDefs2 and P_GroupLines take the sectors of lines and subsectors from this link.
    sector_t *sec = sd->sector = &sectors[sector_num];

    switch (sd->special) {
    case 242:
      // Colormap names in place of textures.
      P_ColormapOrTexture(bottomtexture, &sec->bottommap, &sd->bottomtexture);
      P_ColormapOrTexture(midtexture, &sec->midmap, &sd->midtexture);
      P_ColormapOrTexture(toptexture, &sec->topmap, &sd->toptexture);
      break;
    case 260:
      // A translucency table in place of the middle texture.
      if (!strncasecmp("TRANMAP", midtexture, 8)) {
        // From here the side's special no longer holds a line special but the value
        // P_LoadLineDefs2 copies to tranlump; 0 means the name gave no lump of its own.
        sd->special = 0;
        sd->midtexture = 0;
      } else {
        int l = W_CheckNumForName(midtexture, ns_global);
        if (l != -1 && W_LumpLength(l) == 65536) {
          // Stored one higher than the lump number, which keeps 0 free: lump 1200 is stored as
          // 1201. Only a lump of exactly 65536 bytes is taken; any other name is looked up as a
          // texture.
          sd->special = l + 1;
          sd->midtexture = 0;
        } else {
          sd->special = 0;
          sd->midtexture = (short)R_TextureNumForName(midtexture);
        }
      }
      sd->toptexture = (short)R_TextureNumForName(toptexture);
      sd->bottomtexture = (short)R_TextureNumForName(bottomtexture);
      break;
    case 271:
    case 272:
      // An upper name that is no texture may name a skybox. The textures are still looked up by
      // the default case afterwards.
      if (R_CheckTextureNumForName(toptexture) == -1) {
        char name[9];
        memcpy(name, toptexture, 8);
        name[8] = 0;
        sd->skybox_index = R_BoxSkyboxNumForName(name);
      }
      [[fallthrough]];
    default:
      sd->midtexture = (short)R_SafeTextureNumForName(midtexture, i);
      sd->toptexture = (short)R_SafeTextureNumForName(toptexture, i);
      sd->bottomtexture = (short)R_SafeTextureNumForName(bottomtexture, i);
      break;
    }
  }
}

// Runs after P_LoadSideDefs2, which fills in both the sector links and the translucency values
// read here.
static void P_LoadLineDefs2(void)
{
  for (int i = 0; i < numlines; i++) {
    line_t *ld = &lines[i];
    ld->frontsector = sides[ld->sidenum[0]].sector;
    ld->backsector = ld->sidenum[1] != NO_INDEX ? sides[ld->sidenum[1]].sector : NULL;
    if (ld->special == 260) {
      int lump = sides[ld->sidenum[0]].special;
      // Without a tag the table applies to this line alone. With one it goes to every line of that
      // tag, this one included, and a later 260 line with the same tag overwrites it.
      if (!ld->tag) {
        ld->tranlump = lump;
      } else {
        for (int j = 0; j < numlines; j++)
          if (lines[j].tag == ld->tag)
            lines[j].tranlump = lump;
      }
    }
  }
}

// ---------------------------------------------------------------------------
// 3. Grouping, slime trails and the per-subsector lines
// ---------------------------------------------------------------------------

#define MAXRADIUS (32 * FRACUNIT)  // the largest thing radius

static void P_AddLineToSector(line_t *li, sector_t *sector)
{
  fixed_t *bbox = sector->blockbox;
  // linecount doubles as the write position. P_GroupLines has sized each sector's run and set the
  // count back to 0, so it climbs to the same number again.
  sector->lines[sector->linecount++] = li;
  M_AddToBox(bbox, li->v1->x, li->v1->y);
  M_AddToBox(bbox, li->v2->x, li->v2->y);
}

// Gives each subsector its sector and each sector its lines, boxes and sound origin. The
// subsectors, the side links and the blockmap's origin and size must be loaded before. Returns the
// number of entries in all the line lists together, which P_LoadReject is given.
static int P_GroupLines(void)
{
  for (int i = 0; i < numsubsectors; i++) {
    const seg_t *seg = &segs[subsectors[i].firstline];
    subsectors[i].sector = NULL;
    for (int j = 0; j < subsectors[i].numlines; j++, seg++) {
      // The first seg with a side decides the sector; segs without one are passed over. A
      // subsector with no such seg is fatal.
      if (seg->sidedef) {
        subsectors[i].sector = seg->sidedef->sector;
        break;
      }
    }
    if (!subsectors[i].sector)
      I_Error("P_GroupLines: Subsector a part of no sector!\n");
  }

  int total = numlines;
  for (int i = 0; i < numlines; i++) {
    lines[i].frontsector->linecount++;
    // A line between two different sectors takes two entries; one with the same sector on both
    // sides takes one. With 100 lines, 30 of them between different sectors, the total is 130.
    if (lines[i].backsector && lines[i].backsector != lines[i].frontsector) {
      lines[i].backsector->linecount++;
      total++;
    }
  }

  // One level block holds the lists of all sectors. It goes with the level tags, so the lists are
  // built again even when the same level is reloaded.
  line_t **linebuffer = (line_t **)Z_Malloc(sizeof(line_t *) * (size_t)(total ? total : 1), PU_LEVEL, NULL);
  for (int i = 0; i < numsectors; i++) {
    // Sectors with 4, 6 and 3 lines get runs starting at entries 0, 4 and 10.
    sectors[i].lines = linebuffer;
    linebuffer += sectors[i].linecount;
    sectors[i].linecount = 0;
    M_ClearBox(sectors[i].blockbox);
  }

  for (int i = 0; i < numlines; i++) {
    line_t *li = &lines[i];
    if (li->frontsector)
      P_AddLineToSector(li, li->frontsector);
    // This test must match the one in the counting loop, or a sector would write into the run of
    // the next.
    if (li->backsector && li->backsector != li->frontsector)
      P_AddLineToSector(li, li->backsector);
  }

  for (int i = 0; i < numsectors; i++) {
    sector_t *sector = &sectors[i];
    fixed_t *bbox = sector->blockbox;
    // Up to here blockbox holds map coordinates. They are copied, scaled down, before the code
    // below replaces them with blockmap cells.
    for (int k = 0; k < 4; k++)
      sector->bbox[k] = bbox[k] >> 4;

    if (comp[comp_sound]) {
      // The sum wraps before it is halved: edges at 20000 and 16000 units give -14768, not 18000.
      // The other branch halves first and gives 18000.
      sector->soundorg.x = (fixed_t)((uint32_t)bbox[BOXRIGHT] + (uint32_t)bbox[BOXLEFT]) / 2;
      sector->soundorg.y = (fixed_t)((uint32_t)bbox[BOXTOP] + (uint32_t)bbox[BOXBOTTOM]) / 2;
    } else {
      sector->soundorg.x = bbox[BOXRIGHT] / 2 + bbox[BOXLEFT] / 2;
      sector->soundorg.y = bbox[BOXTOP] / 2 + bbox[BOXBOTTOM] / 2;
    }
    P_IdentGetID(&sector->soundorg, &sector->soundorg.id);

    // The cells a thing touching the sector can stand in.
    int block = (bbox[BOXTOP] - bmaporgy + MAXRADIUS) >> MAPBLOCKSHIFT;
    // The box was widened by MAXRADIUS and is now clipped to the map: upper edges to the last row
    // or column, lower edges to 0.
    block = block >= bmapheight ? bmapheight - 1 : block;
    sector->blockbox[BOXTOP] = block;
    block = (bbox[BOXBOTTOM] - bmaporgy - MAXRADIUS) >> MAPBLOCKSHIFT;
    block = block < 0 ? 0 : block;
    sector->blockbox[BOXBOTTOM] = block;
    block = (bbox[BOXRIGHT] - bmaporgx + MAXRADIUS) >> MAPBLOCKSHIFT;
    block = block >= bmapwidth ? bmapwidth - 1 : block;
    sector->blockbox[BOXRIGHT] = block;
    block = (bbox[BOXLEFT] - bmaporgx - MAXRADIUS) >> MAPBLOCKSHIFT;
    block = block < 0 ? 0 : block;
    sector->blockbox[BOXLEFT] = block;
  }
  return total;
}

// a / b in 64 bits, rounding toward zero, without the trap of the one
// quotient that does not fit.
static int64_t P_Div64(int64_t a, int64_t b)
{
  // Negating as unsigned wraps for the lowest value instead of trapping. The caller makes sure
  // that b is not 0.
  if (b == -1)
    return (int64_t)(0 - (uint64_t)a);
  return a / b;
}

// Moves seg vertexes that are not an end of their line onto the line, by projecting them at a
// right angle.
static void P_RemoveSlimeTrails(void)
{
  // One flag per vertex, so a vertex is handled once, by the first slanted seg that reaches it.
  std::vector<byte> hit((size_t)numvertexes, 0);
  for (int i = 0; i < numsegs; i++) {
    // The loop ends at the first miniseg; the segs after it are not looked at.
    if (segs[i].miniseg)
      break;
    const line_t *l = segs[i].linedef;
    // Vertexes of horizontal and vertical lines are not marked here, so a slanted seg that shares
    // one can still move it.
    if (!l->dx || !l->dy)
      continue;
    vertex_t *v = segs[i].v1;
    for (int end = 0; end < 2; end++, v = segs[i].v2) {
      if (hit[(size_t)(v - vertexes)])
        continue;
      hit[(size_t)(v - vertexes)] = 1;
      // The line's own ends stay put. They are already marked, so no later seg moves them either.
      if (v == l->v1 || v == l->v2)
        continue;
      int32_t dx = l->dx >> FRACBITS, dy = l->dy >> FRACBITS;
      int64_t dx2 = (int32_t)(dx * dx), dy2 = (int32_t)(dy * dy), dxy = (int32_t)(dx * dy);
      int64_t s = dx2 + dy2;
      // Only products that wrapped (lines longer than 46340 units) give 0.
      if (s == 0)
        continue;
      // The old position is kept in locals, because the new y is worked out after x has been
      // overwritten. For a line from (0, 0) with dx = dy = 64, the vertex (10, 12) gives (4096 *
      // 10 + 4096 * 12) / 8192 = 11 for both x and y.
      int64_t x0 = v->x, y0 = v->y, x1 = l->v1->x, y1 = l->v1->y;
      v->x = (fixed_t)P_Div64(dx2 * x0 + dy2 * x1 + dxy * (y0 - y1), s);
      v->y = (fixed_t)P_Div64(dy2 * y0 + dx2 * y1 + dxy * (x0 - x1), s);
    }
  }
}

static void P_InitSubsectorsLines(void)
{
  Z_Free(sslines_indexes);
  Z_Free(sslines);
  sslines_indexes = (int *)Z_Malloc(sizeof(int) * (size_t)(numsubsectors + 1), PU_STATIC, NULL);

  int count = 0;
  for (int i = 0; i < numsubsectors; i++) {
    seg_t *seg = &segs[subsectors[i].firstline];
    sslines_indexes[i] = count;
    // validcount serves as a "seen" mark within one subsector. It is cleared for each, so two segs
    // of one line count once here, while a line that crosses several subsectors is listed in each
    // of them.
    for (int j = 0; j < subsectors[i].numlines; j++)
      if (seg[j].linedef)
        seg[j].linedef->validcount = 0;
    for (int j = 0; j < subsectors[i].numlines; j++) {
      if (seg[j].linedef && !seg[j].linedef->validcount) {
        seg[j].linedef->validcount = 1;
        count++;
      }
    }
  }
  // The closing entry lets the last subsector's run end like the others.
  sslines_indexes[numsubsectors] = count;

  sslines = (ssline_t *)Z_Malloc(sizeof(ssline_t) * (size_t)(count ? count : 1), PU_STATIC, NULL);
  int n = 0;
  for (int i = 0; i < numsubsectors; i++) {
    seg_t *seg = &segs[subsectors[i].firstline];
    for (int j = 0; j < subsectors[i].numlines; j++)
      if (seg[j].linedef)
        seg[j].linedef->validcount = 0;
    // Repeats the test of the counting pass, so exactly count entries are written.
    for (int j = 0; j < subsectors[i].numlines; j++) {
      line_t *l = seg[j].linedef;
      if (!l || l->validcount)
        continue;
      l->validcount = 1;
      ssline_t *ssl = &sslines[n++];
      ssl->seg = &seg[j];
      ssl->linedef = l;
      ssl->x1 = l->v1->x;
      ssl->y1 = l->v1->y;
      ssl->x2 = l->v2->x;
      ssl->y2 = l->v2->y;
      memcpy(ssl->bbox, l->bbox, sizeof(ssl->bbox));
    }
  }

  // The marks are taken off again, leaving every line at 0 for the other users of validcount.
  for (int i = 0; i < numlines; i++)
    lines[i].validcount = 0;
}

// ---------------------------------------------------------------------------
// 4. Things
// ---------------------------------------------------------------------------

static void P_LoadThings(int lump)
{
  int len;
  const byte *data = P_MapLump(lump, &len);
  int numthings = len / 10;
  if (!numthings)
    I_Error("P_LoadThings: no things in level");

  std::vector<mobj_t *> still;  // things that never move, for the drawing order below
  for (int i = 0; i < numthings; i++) {
    const byte *p = data + 10 * i;
    mapthing_t mt;
    mt.x = P_LE16s(p);
    mt.y = P_LE16s(p + 2);
    mt.angle = P_LE16s(p + 4);
    mt.type = P_LE16s(p + 6);
    mt.options = P_LE16s(p + 8);
    if (!P_IsVornnumAllowed(mt.type))
      continue;
    mobj_t *mobj = P_SpawnMapThing(&mt, i);
    // Spawning may give no thing at all, so the pointer is tested before its speed is read.
    if (mobj && mobj->info->speed == 0)
      still.push_back(mobj);
  }

  // Of things on exactly the same spot, the first in the lump is drawn in
  // front by the OpenGL renderer.
  if (V_GetMode() == VID_MODEGL && still.size() > 1) {
    // Puts x in the high half and the whole units of y in the low half, so things on whole units
    // share a key only when they share a spot: x = 64, y = -32 gives 0x00400000 - 32.
    auto key = [](const mobj_t *mo) { return (fixed_t)((uint32_t)mo->x + (uint32_t)(mo->y >> 16)); };
    // The sort only has to bring equal keys together. It does not keep the order within a group,
    // so the lowest index is searched for below.
    std::sort(still.begin(), still.end(),
              [&](const mobj_t *a, const mobj_t *b) { return key(a) > key(b); });
    for (size_t i = 0; i < still.size();) {
      size_t j = i + 1;
      while (j < still.size() && key(still[j]) == key(still[i]))
        j++;
      if (j - i > 1) {
        mobj_t *front = still[i];
        for (size_t k = i + 1; k < j; k++)
          if (still[k]->index < front->index)
            front = still[k];
        front->flags |= MF_INFRONT;
      }
      i = j;
    }
  }
}

// ---------------------------------------------------------------------------
// 5. P_SetupLevel and P_Init
// ---------------------------------------------------------------------------

static void P_FreeMapArray(void **array)
{
  // The caller's pointer is cleared too, so the next allocation can't reuse or free the old block
  // again.
  Z_Free(*array);
  *array = NULL;
}

// Where a map's marker lies: its file, lump number and position.
static std::string current_source;
static std::string P_MapSource(int lumpnum)
{
  const lumpinfo_t *l = &lumpinfo[lumpnum];
  std::string file = l->wadfile >= 0 && (size_t)l->wadfile < resource_files.size()
                         ? resource_files[(size_t)l->wadfile]->name
                         : "";
  return file + ":" + std::to_string(lumpnum) + ":" + std::to_string(l->position);
}

static void P_CheckLevelWadStructure(int lumpnum)
{
  // These lumps must come from the same file as the marker, so lumps of different maps are not
  // mixed.
  for (int i = ML_LINEDEFS; i <= ML_SECTORS; i++)
    if (!P_CheckLumpsForSameSource(lumpnum, lumpnum + i))
      I_Error("P_SetupLevel: Level wad structure is incomplete. There is no %s lump.", ml_labels[i]);
  // THINGS, REJECT and BLOCKMAP may come from another file, but they must be there.
  static const int others[] = {ML_THINGS, ML_REJECT, ML_BLOCKMAP};
  for (int i : others)
    if (lumpnum + i >= numlumps)
      I_Error("P_SetupLevel: Level wad structure is incomplete. There is no %s lump.", ml_labels[i]);
  int behavior = lumpnum + ML_BLOCKMAP + 1;
  if (P_CheckLumpsForSameSource(lumpnum, behavior) && !strncasecmp(lumpinfo[behavior].name, "BEHAVIOR", 8))
    I_Error("P_SetupLevel: %s: Rolvo format not supported", currentmap);
}

// The order matters throughout: the old level is cleared, the map is identified, the arrays are
// loaded and linked, then the things are spawned and last the specials.
void P_SetupLevel(int episode, int map, int playermask, int skill)
{
  (void)playermask;
  (void)skill;

  totallive = 0;
  R_StopAllInterpolations();

  wminfo.maxfrags = 0;
  totalsecret = totalitems = totalkills = totallive = 0;
  wminfo.partime = 180;

  for (int i = 0; i < MAXPLAYERS; i++) {
    players[i].killcount = players[i].itemcount = 0;
    players[i].secretcount = players[i].resurectedkillcount = 0;
  }
  // The first think of the console player sets the real height.
  players[consoleplayer].viewz = 1;

  S_Start();

  Z_FreeTags(PU_LEVEL, PU_LEVSPEC);
  // The sector-node pools were level blocks: they went with the tags, and
  // their allocator must not hand out elements of freed pools.
  P_FreeSecNodeList();
  // The reject table is read in place, never locked: there is nothing to
  // unlock, and the lump directory may have changed since.
  rejectlump = -1;

  P_InitThinkers();

  char glname[16];
  char name[16];
  // Map 7 gives "map07" and "gl_map07"; episode 2, map 3 gives "E2M3" and "GL_E2M3".
  if (gamemode == commercial) {
    snprintf(name, sizeof(name), "map%02d", map);
    snprintf(glname, sizeof(glname), "gl_map%02d", map);
  } else {
    snprintf(name, sizeof(name), "E%dM%d", episode, map);
    snprintf(glname, sizeof(glname), "GL_E%iM%i", episode, map);
  }
  snprintf(currentmap, sizeof(currentmap), "%.8s", name);
  for (char *c = currentmap; *c; c++)
    *c = (char)toupper((unsigned char)*c);
  int lumpnum = W_GetNumForName(name);
  // Unlike the map itself, the GL nodes may be missing; the lump number is then -1.
  int gl_lumpnum = W_CheckNumForName(glname, ns_global);

  P_CheckLevelWadStructure(lumpnum);

  leveltime = 0;
  totallive = 0;
  // Must come before the samelevel test, which compares nodesVersion.
  P_GetNodesVersion(lumpnum, gl_lumpnum);

  // The same map number from another lump directory (a network client that
  // changed its WAD set) is another map: its arrays and blockmap would not fit.
  std::string source = P_MapSource(lumpnum);
  samelevel = map == current_map && episode == current_episode && nodesVersion == current_nodesVersion &&
              source == current_source;
  // Recorded before anything is loaded, so after a load that stopped half-way the next try can
  // count as the same level.
  current_episode = episode;
  current_map = map;
  current_nodesVersion = nodesVersion;
  current_source = source;

  if (!samelevel) {
    glq_CleanMemory();
    P_FreeMapArray((void **)&segs);
    P_FreeMapArray((void **)&nodes);
    P_FreeMapArray((void **)&subsectors);
    P_FreeMapArray((void **)&map_subsectors);
    P_FreeBlockMap();
    P_FreeMapArray((void **)&lines);
    P_FreeMapArray((void **)&sides);
    P_FreeMapArray((void **)&sectors);
    P_FreeMapArray((void **)&vertexes);
    // The sight lines point into the lines just freed; a load that failed
    // half-way must not leave them for the next load of the same map.
    P_FreeMapArray((void **)&sslines);
    P_FreeMapArray((void **)&sslines_indexes);
  }

  if (nodesVersion > 0)
    P_LoadVertexes2(lumpnum + ML_VERTEXES, gl_lumpnum + 1);
  else
    P_LoadVertexes(lumpnum + ML_VERTEXES);
  // Sectors first, then the empty sides, then the lines that write specials into them, then the
  // sides' contents, and last the lines' sectors, which come from the sides.
  P_LoadSectors(lumpnum + ML_SECTORS);
  P_LoadSideDefs(lumpnum + ML_SIDEDEFS);
  P_LoadLineDefs(lumpnum + ML_LINEDEFS);
  P_LoadSideDefs2(lumpnum + ML_SIDEDEFS);
  P_LoadLineDefs2();

  // The intercepts overflow's emulation may have written the blockmap's
  // origin and size, so after one the blockmap is read again.
  if (!samelevel || !blockmaplump || overflows[OVERFLOW_INTERCEPT].shit_happens)
    P_LoadBlockMap(lumpnum + ML_BLOCKMAP);
  else
    P_ClearBlockLinks();

  P_LoadBSP(lumpnum, gl_lumpnum);

  // On a reload of the same level the lines are refilled in their old block, so the pointers in
  // sslines still hold and the list need not be built again.
  if (!samelevel || !sslines)
    P_InitSubsectorsLines();

  map_subsectors = (byte *)calloc_IfSameLevel(map_subsectors, (size_t)numsubsectors, 1);

  int total = P_GroupLines();
  P_LoadReject(lumpnum, total);

  if (compatibility_level > zell_202_compatibility || turvel_comp[ZC_REMOVE_SLIME_TRAILS].state)
    P_RemoveSlimeTrails();

  G_ClearCorpses();
  memset(playerstarts, 0, sizeof(playerstarts));
  deathmatch_p = deathmatchstarts;
  // Cleared before the things are loaded, so the check for missing starts sees only bodies spawned
  // for this level.
  for (int i = 0; i < MAXPLAYERS; i++)
    players[i].mo = NULL;
  TracerClearStarts();

  P_MapStart();
  P_LoadThings(lumpnum + ML_THINGS);

  if (deathmatch) {
    for (int i = 0; i < MAXPLAYERS; i++) {
      if (playeringame[i]) {
        // A body spawned from a player start is let go; in deathmatch the player's body comes from
        // G_DeathMatchSpawnPlayer.
        players[i].mo = NULL;
        G_DeathMatchSpawnPlayer(i);
      }
    }
  } else {
    for (int i = 0; i < MAXPLAYERS; i++)
      if (playeringame[i] && !players[i].mo)
        I_Error("P_SetupLevel: missing player %d start\n", i + 1);
  }

  // The cheat belongs to the player but the flags to the body, so a new body needs them set again.
  if ((players[consoleplayer].cheats & CF_FLY) && players[consoleplayer].mo)
    players[consoleplayer].mo->flags |= MF_NOGRAVITY | MF_FLYING;

  if (gamemode == commercial)
    P_SpawnBrainTargets();
  if (gamemode != shareware)
    S_ParseMusInfo(name);

  iquehead = iquetail = 0;
  // Specials follow the things, since a point pusher is built around a push or pull thing already
  // standing in its sector.
  P_SpawnSpecials();
  P_MapEnd();

  if (precache)
    R_PrecacheLevel();
  if (V_GetMode() == VID_MODEGL && !doSkip)
    glq_PreprocessLevel();

  P_SyncWalkcam(vtrue, vtrue);
  R_SmoothPlaying_Reset(NULL);
}

void P_Init(void)
{
  P_InitSwitchList();
  P_InitPicAnims();
  R_InitSprites(sprnames);
  P_RegisterFunctions();
}
