// Switch textures, buttons and animated flats and textures.
//
// Sections:
//   1. The switch table (SWITCHES)
//   2. Switches and buttons
//   3. Animations (ANIMATED)
//
// Both lumps come from the WAD set, so their readers stay inside the lump
// and inside each record's 9-byte names. The order in which a used line's
// textures are matched against the table, and where its clicks are placed
// by level, are those of the engines whose demos this one replays.

#include "p_switch.h"

#include <cstdint>
#include <cstring>

#include "g_compat.h"
#include "g_state.h"
#include "lprintf.h"
#include "p_setup.h"
#include "p_tick.h"
#include "r_data.h"
#include "s_sound.h"
#include "sounds.h"
#include "w_wad.h"
#include "z_zone.h"

// A name field of a record: at most 8 characters, terminated here whatever
// the lump holds.
static void RecordName(char out[9], const uint8_t *field)
{
  memcpy(out, field, 8);
  out[8] = 0;
}

static int ReadLE16(const uint8_t *p)
{
  return (int16_t)(p[0] | p[1] << 8);
}

static int ReadLE32(const uint8_t *p)
{
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

// ---------------------------------------------------------------------------
// 1. The switch table
// ---------------------------------------------------------------------------

#define SWITCH_RECORD 20

int *switchlist;
int numswitches;
static int max_numswitches;

static void GrowSwitchList(int needed)
{
  if (needed < max_numswitches)
    return;
  max_numswitches = max_numswitches ? max_numswitches * 2 : 8;
  switchlist = (int *)Z_Realloc(switchlist, (size_t)max_numswitches * sizeof(*switchlist), PU_STATIC, NULL);
}

// The engine's own default lists name the pictures of every standard main
// data file, so that a file lacking some of them is expected: that is noted at
// the debug level only. A data file's own list that names what it lacks is
// warned of.
static int P_ListNoteLevel(int lump)
{
  return W_GetLumpInfoByNum(lump)->flags & LUMP_INTERNAL ? LO_DEBUG : LO_WARN;
}

void P_InitSwitchList(void)
{
  // The editions that have the textures: 1 the shareware game, 2 the
  // registered and retail games, 3 the second game.
  int episode = 1;
  if (gamemode == registered || gamemode == retail)
    episode = 2;
  else if (gamemode == commercial)
    episode = 3;

  int lump = W_GetNumForName("SWITCHES");
  const uint8_t *data = (const uint8_t *)W_CacheLumpNum(lump);
  size_t length = data ? (size_t)W_LumpLength(lump) : 0;
  const int note = P_ListNoteLevel(lump);

  int index = 0;
  vboolean ended = vfalse;
  for (size_t at = 0; at + SWITCH_RECORD <= length; at += SWITCH_RECORD) {
    GrowSwitchList(index + 1);
    const uint8_t *rec = data + at;
    int ep = ReadLE16(rec + 18);
    if (ep == 0) {
      ended = vtrue;
      break;
    }
    if (ep > episode)
      continue;
    char name1[9], name2[9];
    RecordName(name1, rec);
    RecordName(name2, rec + 9);
    int off = R_CheckTextureNumForName(name1);
    int on = R_CheckTextureNumForName(name2);
    if (off == -1)
      lprintf(note, "P_InitSwitchList: unknown texture %s\n", name1);
    if (on == -1)
      lprintf(note, "P_InitSwitchList: unknown texture %s\n", name2);
    if (off != -1 && on != -1) {
      switchlist[index++] = off;
      switchlist[index++] = on;
    }
  }
  // A lump without its end record is taken as far as its whole records go.
  if (!ended)
    lprintf(LO_WARN, "P_InitSwitchList: SWITCHES has no end record\n");
  GrowSwitchList(index);
  numswitches = index / 2;
  switchlist[index] = -1;
  W_UnlockLumpNum(lump);
}

// ---------------------------------------------------------------------------
// 2. Switches and buttons
// ---------------------------------------------------------------------------

button_t buttonlist[MAXBUTTONS];

void P_ClearButtons(void)
{
  memset(buttonlist, 0, sizeof(buttonlist));
}

void P_StartButton(line_t *line, bwhere_e w, int texture, int time)
{
  for (int i = 0; i < MAXBUTTONS; i++)
    if (buttonlist[i].btimer && buttonlist[i].line == line)
      return;
  for (int i = 0; i < MAXBUTTONS; i++) {
    if (!buttonlist[i].btimer) {
      buttonlist[i].line = line;
      buttonlist[i].where = w;
      buttonlist[i].btexture = texture;
      buttonlist[i].btimer = time;
      buttonlist[i].soundorg = (mobj_t *)&line->soundorg;
      return;
    }
  }
  // Buttons are not part of the world's state (a saved game drops them
  // too), so a switch that finds no slot just stays pressed.
  lprintf(LO_WARN, "P_StartButton: no button slots left!\n");
}

// Whether the clicks are placed at their line. The engines before this
// behaviour placed them at the storage of button slot 0, which has no real
// position: the press click takes the origin slot 0 holds, and the return
// click plays unplaced.
static vboolean ClicksPlaced(void)
{
  return compatibility_level > turvel_5_compatibility && !comp[comp_sound];
}

void P_ChangeSwitchTexture(line_t *line, int useAgain)
{
  mobj_t *soundorg = ClicksPlaced() ? (mobj_t *)&line->soundorg
                                    : (buttonlist[0].btimer ? buttonlist[0].soundorg : NULL);
  if (!useAgain)
    line->special = 0;

  side_t *side = &sides[line->sidenum[0]];
  for (int i = 0; i < numswitches * 2; i++) {
    short *texture;
    bwhere_e where;
    if (switchlist[i] == side->toptexture) {
      texture = &side->toptexture;
      where = top;
    } else if (switchlist[i] == side->midtexture) {
      texture = &side->midtexture;
      where = middle;
    } else if (switchlist[i] == side->bottomtexture) {
      texture = &side->bottomtexture;
      where = bottom;
    } else {
      continue;
    }
    *texture = (short)switchlist[i ^ 1];
    S_StartSound(soundorg, sfx_swtchn);
    if (useAgain)
      P_StartButton(line, where, switchlist[i], BUTTONTIME);
    return;
  }
}

int GetPairForSwitchTexture(side_t *side)
{
  for (int i = 0; i < numswitches * 2; i++)
    if (switchlist[i] == side->toptexture || switchlist[i] == side->midtexture ||
        switchlist[i] == side->bottomtexture)
      return switchlist[i ^ 1];
  return -1;
}

void P_UpdateButtons(void)
{
  for (int i = 0; i < MAXBUTTONS; i++) {
    button_t *b = &buttonlist[i];
    if (!b->btimer || --b->btimer)
      continue;
    side_t *side = &sides[b->line->sidenum[0]];
    switch (b->where) {
    case top:
      side->toptexture = (short)b->btexture;
      break;
    case middle:
      side->midtexture = (short)b->btexture;
      break;
    case bottom:
      side->bottomtexture = (short)b->btexture;
      break;
    }
    S_StartSound(ClicksPlaced() ? b->soundorg : NULL, sfx_swtchn);
    memset(b, 0, sizeof(*b));
  }
}

// ---------------------------------------------------------------------------
// 3. Animations
// ---------------------------------------------------------------------------

#define ANIM_RECORD 23

anim_t *anims;
anim_t *lastanim;
static size_t maxanims;

TAnimItemParam *anim_textures;
TAnimItemParam *anim_flats;

void P_InitPicAnims(void)
{
  int lump = W_GetNumForName("ANIMATED");
  const uint8_t *data = (const uint8_t *)W_CacheLumpNum(lump);
  size_t length = data ? (size_t)W_LumpLength(lump) : 0;
  const int note = P_ListNoteLevel(lump);

  lastanim = anims;
  vboolean ended = vfalse;
  for (size_t at = 0; at < length; at += ANIM_RECORD) {
    if (data[at] == 0xFF) {
      ended = vtrue;
      break;
    }
    if (at + ANIM_RECORD > length)
      break;  // a partial record at the end
    size_t n = (size_t)(lastanim - anims);
    if (n >= maxanims) {
      maxanims = maxanims ? maxanims * 2 : 32;
      anims = (anim_t *)Z_Realloc(anims, maxanims * sizeof(*anims), PU_STATIC, NULL);
      lastanim = anims + n;
    }
    const uint8_t *rec = data + at;
    char endname[9], startname[9];
    RecordName(endname, rec + 1);
    RecordName(startname, rec + 10);
    vboolean istexture = (int8_t)rec[0] != 0;
    // A cycle whose last picture is missing is left out too: the flat lookup
    // would put the stand-in flat there, and the cycle would then run over
    // every flat between.
    if (istexture) {
      if (R_CheckTextureNumForName(startname) == -1)
        continue;
      if (R_CheckTextureNumForName(endname) == -1) {
        lprintf(note, "P_InitPicAnims: no texture %s to end the cycle from %s\n", endname, startname);
        continue;
      }
      lastanim->picnum = R_TextureNumForName(endname);
      lastanim->basepic = R_TextureNumForName(startname);
    } else {
      if (W_CheckNumForName(startname, ns_flats) == -1)
        continue;
      if (W_CheckNumForName(endname, ns_flats) == -1) {
        lprintf(note, "P_InitPicAnims: no flat %s to end the cycle from %s\n", endname, startname);
        continue;
      }
      lastanim->picnum = R_FlatNumForName(endname);
      lastanim->basepic = R_FlatNumForName(startname);
    }
    lastanim->istexture = istexture;
    lastanim->numpics = lastanim->picnum - lastanim->basepic + 1;
    if (lastanim->numpics < 2)
      I_Error("P_InitPicAnims: bad cycle from %s to %s", startname, endname);
    // The step divides the level time by the speed.
    lastanim->speed = ReadLE32(rec + 19);
    if (lastanim->speed < 1) {
      lprintf(LO_WARN, "P_InitPicAnims: speed %d of %s taken as 1\n", lastanim->speed, startname);
      lastanim->speed = 1;
    }
    lastanim++;
  }
  // A lump without its end record is taken as far as its whole records go.
  if (!ended)
    lprintf(LO_WARN, "P_InitPicAnims: ANIMATED has no end record\n");
  W_UnlockLumpNum(lump);
  MarkAnimatedTextures();
}

void MarkAnimatedTextures(void)
{
  Z_Free(anim_textures);
  Z_Free(anim_flats);
  anim_textures = (TAnimItemParam *)Z_Calloc((size_t)numtextures + 1, sizeof(*anim_textures), PU_STATIC, NULL);
  anim_flats = (TAnimItemParam *)Z_Calloc((size_t)numflats + 1, sizeof(*anim_flats), PU_STATIC, NULL);
  for (anim_t *anim = anims; anim < lastanim; anim++) {
    TAnimItemParam *items = anim->istexture ? anim_textures : anim_flats;
    for (int i = 0; i < anim->numpics; i++) {
      items[anim->basepic + i].anim = anim;
      items[anim->basepic + i].index = i + 1;
    }
  }
}

static void SetAnimations(int time)
{
  for (anim_t *anim = anims; anim < lastanim; anim++) {
    int *translation = anim->istexture ? texturetranslation : flattranslation;
    for (int i = anim->basepic; i < anim->basepic + anim->numpics; i++)
      translation[i] = anim->basepic + (time / anim->speed + i) % anim->numpics;
  }
}

void P_UpdateAnimations(void)
{
  SetAnimations(leveltime);
}

void P_RestoreAnimations(void)
{
  // The step runs before the tic's level time is counted.
  SetAnimations(leveltime > 0 ? leveltime - 1 : 0);
}
