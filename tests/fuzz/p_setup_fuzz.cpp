// Fuzz target: set up a level whose map lumps are mutated, in each node
// format, then walk the loaded level: every index the lumps carry must be
// checked, repaired or refused with a fatal error, never read out of bounds.
//
// The input is a format byte (bits 0-1: classic, version 4, extended, GL;
// bit 2: compatibility level 6 instead of 17; bit 3: deathmatch), then any
// number of records: a lump number (0 the marker's THINGS ... 9 BLOCKMAP,
// 10 ... 13 the GL lumps), a 16-bit little-endian length and that many bytes,
// which replace the lump of a sound fixture map; with bit 7 of the lump
// number, a 16-bit offset follows and the bytes (at most 255) are laid over
// the lump from there instead.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "d_files.h"
#include "d_player.h"
#include "g_compat.h"
#include "g_state.h"
#include "level_support.h"
#include "lprintf.h"
#include "mapbuilder.h"
#include "p_ident.h"
#include "p_mobj.h"
#include "p_setup.h"
#include "r_data.h"
#include "r_main.h"
#include "tables.h"
#include "w_wad.h"

namespace {

const char *const kFixture = R"(
defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1
sector
  rect 0,0 512,512
  holerect 128,128 384,384
sector floor=24 special=9 tag=3
  rect 128,128 384,384
  hole 256,160 352,256 256,352 160,256
sector floor=48 light=255
  poly 256,160 352,256 256,352 160,256
line 64,448 448,448 special=88 tag=3
thing 1 64,64 angle=45
thing 11 100,400
thing 3001 448,448 angle=225
thing 2011 300,200
)";

struct FatalError {};

void Throw(const char *) { throw FatalError(); }

// The fixture's lumps after its marker in each format: ten map lumps, then a
// GL marker and four GL lumps (renamed away where the format has none, so
// that every WAD has the same number of lumps).
std::vector<ww_lump_t> base[4];

bool Prepare(void)
{
  mb_map_t map;
  mb_level_t level;
  std::string err;
  if (!MB_ParseText(kFixture, &map, &err) || !MB_Build(&map, &level, &err))
    return false;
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
    base[f] = wad.lumps;
  }
  I_ErrorHook = Throw;
  cons_output_mask = 0;
  cons_error_mask = 0;
  return true;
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
    size_t sel = (data[at] & 0x7f) % 14;
    size_t lump = sel < 10 ? 1 + sel : 2 + sel;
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

  // Two files in turn: a new file is a new level, so nothing is reused.
  static int turn;
  std::string path = "/tmp/ostrel-fuzz-" + std::to_string(getpid()) + "-" + std::to_string(turn++ & 1) + ".wad";
  std::string err;
  if (!WW_WriteFile(&wad, path, &err))
    return 0;
  // The PWAD always has the same number of lumps, so the pictures' numbers
  // stay those of the first directory.
  ReloadLevelWad(path);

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
  compatibility_level = (data[0] & 4) ? wirplan_compatibility : best_compatibility;
  G_Compatibility();

  try {
    // As a level load does: identifiers and node pools start afresh.
    P_IdentReset();
    P_SetupLevel(1, 1, 0, sk_medium);
    // Walk what was loaded: every subsector, every object's links.
    for (fixed_t x = -64 << 16; x <= 640 << 16; x += 37 << 16)
      for (fixed_t y = -64 << 16; y <= 640 << 16; y += 41 << 16)
        (void)R_PointInSubsector(x, y)->sector->floorheight;
    for (int i = 0; i < 8; i++)
      P_RunThinkers();
  } catch (FatalError &) {
  }
  unlink(path.c_str());
  return 0;
}
