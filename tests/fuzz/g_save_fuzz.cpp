// Fuzz target: load a damaged savegame into a set-up level of the sample
// data, on both roads. The stream is a real save of the sample's first map
// (at compatibility level 17 or 2) a while into a fight, changed by the
// input's records, or the input itself. The file road goes through the load
// action with the stream as a slot file (a fatal error is allowed there,
// nothing else); the network road reads it with errors bailing out, either
// starting the level afresh or over the running one, and must never stop.
// After each input a good save is loaded again, so every input starts from
// the same game.
//
// The input:
//   byte 0   bit 0 the network road, bit 1 (network road) over the running
//            level instead of a fresh one, bit 2 the rest of the input is
//            the whole stream, bit 3 the level-2 save instead of level 17's
//   records  op (0 XOR, 1 overwrite, 2 cut, 3 insert), a 16-bit
//            little-endian place scaled to the stream's length, a length and
//            that many bytes (none for a cut)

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
#include "g_save.h"
#include "g_state.h"
#include "lprintf.h"
#include "m_menu.h"
#include "m_pbuf.h"
#include "p_map.h"
#include "r_patch.h"
#include "sim_support.h"
#include "z_zone.h"

namespace {

struct FatalError {};

void Throw(const char *) { throw FatalError(); }

std::vector<uint8_t> base[2];  // the saves of level 17 and level 2
std::string folder;

std::vector<uint8_t> Save(void)
{
  pbuf_t pb;
  M_PBufInit(&pb);
  G_WriteSaveData(&pb);
  std::vector<uint8_t> bytes(M_PBufGetData(&pb), M_PBufGetData(&pb) + M_PBufGetSize(&pb));
  M_PBufFree(&pb);
  return bytes;
}

bool Read(const std::vector<uint8_t> &bytes, bool bail, bool init_new)
{
  pbuf_t pb;
  M_PBufInit(&pb);
  M_PBufSetData(&pb, bytes.data(), bytes.size());
  M_PBufSeek(&pb, 0);
  bool ok = false;
  try {
    ok = G_ReadSaveData(&pb, bail, init_new);
  } catch (FatalError &) {
    P_MapEnd();
  }
  M_PBufFree(&pb);
  return ok;
}

// A fight on the sample's first map: the player turns and fires, the
// monsters wake; two marks are set.
std::vector<uint8_t> Fight(int level)
{
  SimStartSample(1, level);
  R_InitPatches();
  SimPlayer()->cheats |= CF_GODMODE;
  SimReadyWeapon(wp_plasma);
  for (int t = 0; t < 140; t++)
    SimTic(SimCmd(t % 50 < 25 ? 20 : -20, 0, t % 70 < 35 ? 400 : -400, BT_ATTACK));
  AM_clearMarks();
  AM_addMark();
  AM_addMark();
  return Save();
}

bool Prepare(void)
{
  I_ErrorHook = Throw;
  cons_output_mask = 0;
  cons_error_mask = 0;
  folder = FuzzTempFolder();
  if (folder.empty())
    return false;
  try {
    base[1] = Fight(2);
    base[0] = Fight(best_compatibility);
  } catch (FatalError &) {
    return false;
  }
  basesavegame = Z_Strdup(folder.c_str(), PU_STATIC, NULL);
  return !base[0].empty() && Read(base[0], false, true);
}

std::vector<uint8_t> Damaged(const std::vector<uint8_t> &good, const uint8_t *data, size_t size)
{
  std::vector<uint8_t> s = good;
  for (size_t at = 1; at + 3 <= size;) {
    int op = data[at] & 3;
    size_t place = s.empty() ? 0 : (size_t)(data[at + 1] | data[at + 2] << 8) * s.size() >> 16;
    at += 3;
    if (op == 2) {
      s.resize(place);
      continue;
    }
    if (at >= size)
      break;
    size_t len = data[at];
    at++;
    len = std::min(len, size - at);
    const uint8_t *bytes = data + at;
    at += len;
    if (op == 3) {
      s.insert(s.begin() + (long)place, bytes, bytes + len);
      continue;
    }
    for (size_t i = 0; i < len && place + i < s.size(); i++)
      s[place + i] = op == 0 ? (uint8_t)(s[place + i] ^ bytes[i]) : bytes[i];
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool ready = Prepare();
  if (!ready || size < 1)
    return 0;
  const std::vector<uint8_t> &good = base[(data[0] >> 3) & 1];
  std::vector<uint8_t> stream =
      data[0] & 4 ? std::vector<uint8_t>(data + 1, data + size) : Damaged(good, data, size);

  if (data[0] & 1) {
    Read(stream, true, !(data[0] & 2));
  } else {
    std::string path = folder + "/ostrel-savegame5.dsg";
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
      return 0;
    fwrite(stream.data(), 1, stream.size(), f);
    fclose(f);
    savegameslot = 5;
    forced_loadgame = vfalse;
    command_loadgame = vfalse;
    try {
      G_DoLoadGame();
    } catch (FatalError &) {
      P_MapEnd();
    }
    M_StopMessage();
    unlink(path.c_str());
  }
  // The next input starts from the same game.
  Read(base[0], false, true);
  return 0;
}
