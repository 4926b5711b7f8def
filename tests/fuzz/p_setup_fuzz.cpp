// Fuzz target: set up a level whose map lumps are mutated, in each node
// format (with its specials), then walk the loaded level, preprocess it
// for the OpenGL renderer (its flats carved, headless over the fake driver),
// set off every line's special, play a second and draw a frame of it and
// one of its automap: every index the lumps carry must be checked, repaired
// or refused with a fatal error, never read out of bounds, and the pictures
// the frame draws (a texture directory, a wall picture and a flat of the
// fixture's own, which records may mutate too) must be checked at load,
// since only drawing reaches them.
//
// The input is a format byte (bits 0-1: classic, version 4, extended, GL;
// bit 2: compatibility level 6 instead of 17; bit 3: deathmatch), then any
// number of records: a lump selector (0 the marker's THINGS ... 9 BLOCKMAP,
// 10 ... 13 the GL lumps, 14 PNAMES, 15 TEXTURE2, 16 the wall picture, 17
// the flat), a 16-bit little-endian length and that many bytes, which
// replace the lump of a sound fixture map; with bit 7 of the selector, a
// 16-bit offset follows and the bytes (at most 255) are laid over the lump
// from there instead.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "am_map.h"
#include "d_files.h"
#include "d_player.h"
#include "fuzz_temp.h"
#include "g_compat.h"
#include "g_level.h"
#include "g_state.h"
#include "gl_fake.h"
#include "gl_main.h"
#include "gl_preprocess.h"
#include "gl_texture.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_config.h"
#include "mapbuilder.h"
#include "p_ident.h"
#include "p_mobj.h"
#include "p_map.h"
#include "p_setup.h"
#include "p_spec.h"
#include "p_tick.h"
#include "picture_lumps.h"
#include "r_data.h"
#include "r_main.h"
#include "r_patch.h"
#include "render_support.h"
#include "tables.h"
#include "v_palette.h"
#include "w_wad.h"
#include "z_zone.h"

namespace {

const char *const kFixture = R"(
defaults wall=FZWALL1 floorflat=FZFLAT ceilflat=CEIL1
sector
  rect 0,0 512,512
  holerect 128,128 384,384
sector floor=24 special=9 tag=3 wall=FZWALL2
  rect 128,128 384,384
  hole 256,160 352,256 256,352 160,256
sector floor=48 light=255 floorflat=FLOOR1 wall=STONE1 special=1
  poly 256,160 352,256 256,352 160,256
line 64,448 448,448 special=88 tag=3
line 32,32 96,32 special=48
line 32,480 96,480 special=97 tag=3
line 400,32 480,32 special=223 tag=3
line 400,480 480,480 special=226 tag=3
line 400,64 480,64 special=gen:floor:trigger=WR:dir=up:target=NnF:model=numeric:change=type
line 400,96 480,96 special=gen:stairs:trigger=SR:step=8:dir=up tag=3
line 0,200 0,300 special=138 tag=3 front.mid=SW1METAL
line 512,300 512,200 special=254 tag=3
thing 1 64,64 angle=45
thing 11 100,400
thing 3001 448,448 angle=225
thing 2011 300,200
thing 14 150,150
thing 5001 200,140
)";

// The lumps a record may change, by selector: after the map's marker its
// ten lumps, past the GL marker its four, then the picture lumps that
// follow them.
const size_t kLumps[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17, 18, 20};
const size_t kSelectors = sizeof(kLumps) / sizeof(kLumps[0]);

// The fixture's own pictures: PNAMES (the sample's names and "FZWALL"), two
// textures of that picture (one of them overlapping itself, so that runs
// are merged), the picture (columns of one and of two runs) and a flat.
void AddPictures(ww_wad_t *wad, const std::vector<uint8_t> &sample_pnames)
{
  std::vector<uint8_t> pnames = sample_pnames;
  uint32_t n = pnames.size() >= 4 ? (uint32_t)(pnames[0] | pnames[1] << 8 | pnames[2] << 16) : 0;
  pnames.resize(4 + 8 * (size_t)n);
  WW_PutName(&pnames, "FZWALL");
  pnames[0] = (uint8_t)(n + 1);
  pnames[1] = (uint8_t)((n + 1) >> 8);
  pnames[2] = (uint8_t)((n + 1) >> 16);
  WW_AddLump(wad, "PNAMES", pnames);

  const int pic = (int)n;
  std::vector<uint8_t> t = WW_TextureLump(
      {{"FZWALL1", 64, 128, {{0, 0, pic}}}, {"FZWALL2", 96, 72, {{0, 0, pic}, {40, -20, pic}}}});
  WW_AddLump(wad, "TEXTURE2", t);

  std::vector<TestColumn> cols(64);
  for (int x = 0; x < 64; x++)
    cols[(size_t)x] = x % 3 ? TestColumn{PostRun(0, 128, (uint8_t)(96 + x))}
                            : TestColumn{PostRun(0, 40, 100), PostRun(60, 68, (uint8_t)(160 + x))};
  WW_AddLump(wad, "FZWALL", PictureLump(64, 128, 0, 0, cols));
  WW_AddMarker(wad, "F_START");
  std::vector<uint8_t> flat(4096);
  for (size_t i = 0; i < flat.size(); i++)
    flat[i] = (uint8_t)(64 + (i ^ (i >> 6)) % 32);
  WW_AddLump(wad, "FZFLAT", flat);
  WW_AddMarker(wad, "F_END");
}

struct FatalError {};

void Throw(const char *) { throw FatalError(); }

// The fixture's lumps after its marker in each format: ten map lumps, then a
// GL marker and four GL lumps (renamed away where the format has none, so
// that every WAD has the same number of lumps).
std::vector<ww_lump_t> base[4];

bool StartRenderer(void);

// The configured defaults (the automap's colours and grid among them),
// with no configuration file read.
void ApplyConfigDefaults(void)
{
  static char none[] = "/nonexistent/ostrel-fuzz.cfg";
  static char *args[] = {(char *)"ostrel", (char *)"-config", none};
  int argc = myargc;
  char **argv = myargv;
  myargc = 3;
  myargv = args;
  M_LoadDefaults();
  myargc = argc;
  myargv = argv;
}

bool Prepare(void)
{
  mb_map_t map;
  mb_level_t level;
  std::string err;
  if (!MB_ParseText(kFixture, &map, &err) || !MB_Build(&map, &level, &err))
    return false;
  ww_wad_t sample;
  if (!WW_ReadFile(OSTREL_BUILD_DIR "/ostrel-sample.wad", &sample, &err) || WW_FindLump(&sample, "PNAMES") < 0)
    return false;
  const std::vector<uint8_t> &pnames = sample.lumps[(size_t)WW_FindLump(&sample, "PNAMES")].data;
  const mb_nodes_e nodes[4] = {MB_NODES_CLASSIC, MB_NODES_V4, MB_NODES_XNOD, MB_NODES_CLASSIC};
  for (int f = 0; f < 4; f++) {
    ww_wad_t wad;
    WW_Init(&wad, "PWAD");
    if (!MB_WriteLevel(&level, "MAP01", nodes[f], f == 3 ? MB_GL_INLINE : MB_GL_NONE, &wad, nullptr, &err))
      return false;
    if (f != 3) {
      WW_AddMarker(&wad, "GL_MAP09");
      for (int i = 0; i < 4; i++)
        WW_AddMarker(&wad, "GL_NONE");
    }
    AddPictures(&wad, pnames);
    base[f] = wad.lumps;
  }
  FakeGL_Install("2.0", "");
  glq_InitOpenGL(0);
  glq_InitTextureParams();
  I_ErrorHook = Throw;
  cons_output_mask = 0;
  ApplyConfigDefaults();
  cons_error_mask = 0;
  return StartRenderer();
}

// The texture directory and every conversion of the last input go, and
// the new input's are read: its texture lumps may differ.
void ReloadTextures(void)
{
  if (patches)
    for (int i = 0; i < numlumps; i++)
      patches[i].locks = 0;  // a fatal error may have left a lock behind
  if (texture_composites)
    for (int i = 0; i < numtextures; i++)
      texture_composites[i].locks = 0;
  R_FlushAllPatches();
  for (int i = 0; textures && i < numtextures; i++) {
    if (textures[i]) {
      Z_Free(textures[i]->patches);
      Z_Free(textures[i]);
    }
  }
  Z_Free(textures);
  Z_Free(textureheight);
  Z_Free(texturetranslation);
  textures = NULL;
  textureheight = NULL;
  texturetranslation = NULL;
  numtextures = 0;
  R_InitTextures();
  R_InitPatches();
}

void LoadDirectory(const std::string &pwad)
{
  W_ReleaseAllWads();
  D_AddFile(OSTREL_BUILD_DIR "/ostrel-sample.wad", source_iwad);
  D_AddFile(OSTREL_BUILD_DIR "/ostrel.wad", source_auto_load);
  D_AddFile(pwad.c_str(), source_pwad);
  W_Init();
}

// A new lump directory maps its files anew, maybe elsewhere: the tables that
// point into the mapped lumps (the light maps and what is built from them,
// the colour ranges) are taken again from the new mappings.
void RefreshMappedTables(void)
{
  Z_Free(colormaps);
  R_InitColormaps();
  R_InitLightTables();
  V_InitColorTranslation();
  R_ExecuteSetViewSize();
}

std::string TempPath(int turn)
{
  return FuzzTempPath(std::to_string(turn) + ".wad");
}

// The renderer starts once, over the fixture as it is; the PWAD always has
// the same number of lumps, so the pictures' numbers stay those of this
// first directory and only the textures are read again for each input.
bool StartRenderer(void)
{
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  wad.lumps = base[0];
  std::string path = TempPath(2), err;
  if (!WW_WriteFile(&wad, path, &err))
    return false;
  bool ok = true;
  try {
    LoadDirectory(path);
    R_LoadTrigTables();
    RS_SetResolution(320, 200);
    RS_InitRenderer();
  } catch (FatalError &) {
    ok = false;
  }
  unlink(path.c_str());
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool ready = Prepare();
  if (!ready || size < 1)
    return 0;

  int format = data[0] & 3;
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  wad.lumps = base[format];
  for (size_t at = 1; at + 3 <= size;) {
    // After the marker: THINGS .. BLOCKMAP, then past the GL marker its lumps.
    size_t lump = kLumps[(data[at] & 0x7f) % kSelectors];
    vboolean patch = (data[at] & 0x80) != 0;
    size_t len = (size_t)(data[at + 1] | data[at + 2] << 8);
    at += 3;
    if (patch) {
      // Bytes laid over the lump from an offset, which keeps the rest of it
      // sound and reaches the checks deep inside the records.
      if (at + 2 > size)
        break;
      size_t offset = (size_t)(data[at] | data[at + 1] << 8);
      at += 2;
      len &= 0xff;
      if (len > size - at)
        len = size - at;
      std::vector<uint8_t> &bytes = wad.lumps[lump].data;
      for (size_t i = 0; i < len && !bytes.empty(); i++)
        bytes[(offset + i) % bytes.size()] ^= data[at + i];
    } else {
      if (len > size - at)
        len = size - at;
      wad.lumps[lump].data.assign(data + at, data + at + len);
    }
    at += len;
  }

  // A new file for every input: a new file is a new level, so nothing is
  // reused. (Two files in turn were not enough: an input whose load stops
  // before the level's source is taken leaves the one before it current, and
  // the next input's file, of that same name but other contents, was then
  // taken for the level already loaded, its arrays kept.)
  static int turn = 3;
  std::string path = TempPath(turn++);
  std::string err;
  if (!WW_WriteFile(&wad, path, &err))
    return 0;

  gamemode = commercial;
  gamemission = vorn2;
  nomusicparm = nosfxparm = vtrue;
  for (int i = 0; i < MAXPLAYERS; i++)
    playeringame[i] = i == 0;
  players[0].playerstate = PST_REBORN;
  consoleplayer = displayplayer = 0;
  netgame = vfalse;
  deathmatch = (data[0] & 8) ? 1 : 0;
  gameskill = sk_medium;
  gamestate = GS_LEVEL;
  compatibility_level = (data[0] & 4) ? wirplan_compatibility : best_compatibility;
  G_Compatibility();

  try {
    LoadDirectory(path);
    RefreshMappedTables();
    ReloadTextures();
    // The level life cycle's load: the sky, identifiers, the level itself.
    gameepisode = gamemap = 1;
    G_DoLoadLevel();
    // Walk what was loaded: every subsector, every object's links.
    for (fixed_t x = -64 << 16; x <= 640 << 16; x += 37 << 16)
      for (fixed_t y = -64 << 16; y <= 640 << 16; y += 41 << 16)
        (void)R_PointInSubsector(x, y)->sector->floorheight;
    // The OpenGL preprocessing carves every leaf (through the fake driver).
    FakeGL_ClearCalls();
    gl_preprocessed = vfalse;
    glq_PreprocessLevel();
    // Every line through the three dispatchers, then a second of play.
    if (mobj_t *mo = players[0].mo) {
      for (int i = 0; i < numlines && players[0].mo == mo; i++) {
        P_MapStart();
        P_CrossSpecialLine(&lines[i], i & 1, mo);
        P_UseSpecialLine(mo, &lines[i], 0);
        P_ShootSpecialLine(mo, &lines[i]);
        P_MapEnd();
      }
    }
    for (int i = 0; i < 35; i++)
      P_Ticker();
    // And draw it from the first player's eyes, then as the automap with
    // the grid, rotation and every thing shown: its extent and scales come
    // from the vertices, which may lie anywhere.
    if (players[0].mo) {
      players[0].viewz = players[0].mo->z + 41 * FRACUNIT;
      RS_Render();
      AM_SetResolution();
      automapmode = am_grid | am_rotate;
      vmq_cheating = 2;
      AM_Start();
      AM_Drawer();
      AM_Stop();
      vmq_cheating = 0;
    }
  } catch (FatalError &) {
  }
  unlink(path.c_str());
  return 0;
}
