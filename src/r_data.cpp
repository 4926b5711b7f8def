// Textures, flats and colormaps: the name tables and translations.
//
// The texture directories come from the data files and are checked as they
// are read: a count, an offset or a picture number that points outside its
// lump is a clear fatal error rather than a read past the lump.

#include "r_data.h"

#include <cstring>
#include <strings.h>

#include "d_files.h"
#include "d_main.h"
#include "lprintf.h"
#include "p_standin.h"
#include "w_wad.h"
#include "z_zone.h"

int numtextures;
texture_t **textures;
fixed_t *textureheight;
int *texturetranslation;

int firstflat, lastflat, numflats;
int *flattranslation;

int firstcolormaplump = -1, lastcolormaplump = -1;

int default_translucency, tran_filter_pct;

static inline int32_t R_LE32(const byte *p)
{
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}
static inline int16_t R_LE16(const byte *p) { return (int16_t)(p[0] | p[1] << 8); }

// The data file of a lump, for messages; fatal when it has none.
static const char *R_LumpFileName(int lump)
{
  int w = lumpinfo[lump].wadfile;
  if (w < 0 || (size_t)w >= resource_files.size())
    I_Error("R_InitTextures: Bad wadfile for %s (%d)\n", lumpinfo[lump].name, w);
  return resource_files[(size_t)w]->name;
}

static const char *R_GameTitle(void) { return vornverstr && *vornverstr ? vornverstr : "VORN"; }

// --- Textures

void R_InitTextures(void)
{
  // The pictures named by PNAMES.
  int names_lump = W_GetNumForName("PNAMES");
  int names_len = W_LumpLength(names_lump);
  const byte *names = (const byte *)W_CacheLumpNum(names_lump);
  int nummappatches = names_len >= 4 ? R_LE32(names) : -1;
  if (nummappatches < 0 || (int64_t)nummappatches * 8 > names_len - 4)
    I_Error("R_InitTextures: Bad PNAMES lump (%d names in %d bytes)", nummappatches, names_len);
  int *patchlookup = (int *)Z_Malloc(sizeof(int) * (size_t)(nummappatches ? nummappatches : 1),
                                     PU_STATIC, NULL);
  for (int i = 0; i < nummappatches; i++) {
    char name[9];
    memcpy(name, names + 4 + 8 * i, 8);
    name[8] = 0;
    patchlookup[i] = W_CheckNumForName(name, ns_global);
    if (patchlookup[i] == -1)
      patchlookup[i] = W_CheckNumForName(name, ns_sprites);
  }

  int lumps[2] = {W_GetNumForName("TEXTURE1"), W_CheckNumForName("TEXTURE2", ns_global)};
  int counts[2] = {0, 0};
  for (int k = 0; k < 2; k++) {
    if (lumps[k] == -1)
      continue;
    int len = W_LumpLength(lumps[k]);
    const byte *data = (const byte *)W_CacheLumpNum(lumps[k]);
    counts[k] = len >= 4 ? R_LE32(data) : -1;
    if (counts[k] < 0 || (int64_t)counts[k] * 4 > len - 4)
      I_Error("R_InitTextures: Bad texture directory");
  }

  numtextures = counts[0] + counts[1];
  textures = (texture_t **)Z_Malloc(sizeof(*textures) * (size_t)(numtextures ? numtextures : 1),
                                    PU_STATIC, NULL);
  textureheight = (fixed_t *)Z_Malloc(sizeof(fixed_t) * (size_t)(numtextures ? numtextures : 1),
                                      PU_STATIC, NULL);

  int errors = 0;
  int t = 0;
  for (int k = 0; k < 2; k++) {
    if (lumps[k] == -1)
      continue;
    int len = W_LumpLength(lumps[k]);
    const byte *data = (const byte *)W_CacheLumpNum(lumps[k]);
    for (int j = 0; j < counts[k]; j++, t++) {
      int offset = R_LE32(data + 4 + 4 * j);
      // A record is 22 bytes, then 10 per picture.
      if (offset < 0 || offset > len || len - offset < 22)
        I_Error("R_InitTextures: Bad texture directory");
      const byte *mtex = data + offset;
      int patchcount = R_LE16(mtex + 20);
      if (patchcount < 0 || (int64_t)patchcount * 10 > len - offset - 22)
        I_Error("R_InitTextures: Bad texture directory");

      texture_t *tex = (texture_t *)Z_Malloc(sizeof(texture_t), PU_STATIC, NULL);
      textures[t] = tex;
      memcpy(tex->name, mtex, 8);
      tex->width = (unsigned short)R_LE16(mtex + 12);
      tex->height = (unsigned short)R_LE16(mtex + 14);
      tex->patchcount = (short)patchcount;
      tex->patches = (texpatch_t *)Z_Malloc(sizeof(texpatch_t) * (size_t)(patchcount ? patchcount : 1),
                                            PU_STATIC, NULL);
      for (int p = 0; p < patchcount; p++) {
        const byte *mpatch = mtex + 22 + 10 * p;
        texpatch_t *patch = &tex->patches[p];
        patch->originx = R_LE16(mpatch);
        patch->originy = R_LE16(mpatch + 2);
        int number = (uint16_t)R_LE16(mpatch + 4);
        patch->patch = number < nummappatches ? patchlookup[number] : -1;
        if (patch->patch == -1) {
          lprintf(LO_ERROR, "\nR_InitTextures: Missing patch %d in texture %.8s", number, tex->name);
          errors++;
        }
      }
      unsigned j2 = 1;
      while (j2 * 2 <= tex->width)
        j2 <<= 1;
      tex->widthmask = j2 - 1;
      textureheight[t] = tex->height << FRACBITS;
    }
  }
  Z_Free(patchlookup);

  if (errors) {
    lprintf(LO_INFO, "\nR_InitTextures: The file %s seems to be incompatible with \"%s\".\n",
            R_LumpFileName(names_lump), R_GameTitle());
    I_Error("R_InitTextures: %d errors", errors);
  }

  texturetranslation = (int *)Z_Malloc(sizeof(int) * (size_t)(numtextures + 1), PU_STATIC, NULL);
  for (int i = 0; i <= numtextures; i++)
    texturetranslation[i] = i;

  // Chains are built from the last texture down, so a lookup meets the
  // lowest-numbered texture of a name first.
  for (int i = 0; i < numtextures; i++)
    textures[i]->index = -1;
  for (int i = numtextures - 1; i >= 0; i--) {
    int b = (int)(W_LumpNameHash(textures[i]->name) % (unsigned)numtextures);
    textures[i]->next = textures[b]->index;
    textures[b]->index = i;
  }
}

int R_CheckTextureNumForName(const char *name)
{
  if (*name == '-')
    return 0;
  if (numtextures <= 0)
    return -1;
  int i = textures[W_LumpNameHash(name) % (unsigned)numtextures]->index;
  while (i >= 0 && strncasecmp(textures[i]->name, name, 8))
    i = textures[i]->next;
  return i;
}

int R_TextureNumForName(const char *name)
{
  int i = R_CheckTextureNumForName(name);
  if (i == -1) {
    lprintf(LO_INFO, "R_TextureNumForName: The file %s seems incompatible with \"%s\".\n",
            R_LumpFileName(W_GetNumForName("TEXTURE1")), R_GameTitle());
    I_Error("R_TextureNumForName: %.8s not found", name);
  }
  return i;
}

int R_SafeTextureNumForName(const char *name, int sidenum)
{
  int i = R_CheckTextureNumForName(name);
  if (i == -1) {
    char text[9];
    strncpy(text, name, 8);
    text[8] = 0;
    lprintf(LO_DEBUG, "bad texture '%s' in sidedef %d\n", text, sidenum);
    i = 0;
  }
  return i;
}

// --- Flats

void R_InitFlats(void)
{
  firstflat = W_GetNumForName("F_START") + 1;
  lastflat = W_GetNumForName("F_END") - 1;
  numflats = lastflat - firstflat + 1;
  if (numflats < 0)
    numflats = 0;
  flattranslation = (int *)Z_Malloc(sizeof(int) * (size_t)(numflats + 1), PU_STATIC, NULL);
  for (int i = 0; i <= numflats; i++)
    flattranslation[i] = i;
}

int R_FlatNumForName(const char *name)
{
  int i = W_CheckNumForName(name, ns_flats);
  if (i == -1) {
    lprintf(LO_DEBUG, "R_FlatNumForName: %.8s not found\n", name);
    i = W_CheckNumForName("-N0_TEX-", ns_flats);
    if (i == -1)
      I_Error("R_FlatNumForName: -N0_TEX- not found");
  }
  return i - firstflat;
}

// --- Colormaps

int R_ColormapNumForName(const char *name)
{
  if (!strncasecmp(name, "COLORMAP", 8))
    return 0;
  int i = W_CheckNumForName(name, ns_colormaps);
  if (i == -1 || firstcolormaplump == -1)
    return -1;
  return i - firstcolormaplump;
}

// --- Start-up

void R_InitData(void)
{
  lprintf(LO_INFO, "Textures ");
  R_InitTextures();
  lprintf(LO_INFO, "Flats ");
  R_InitFlats();
  // The colormaps themselves, the sprites and the translucency map are read
  // by the renderer's own start-up; the names need only the markers.
  firstcolormaplump = W_CheckNumForName("C_START", ns_global);
  lastcolormaplump = W_CheckNumForName("C_END", ns_global);
}
