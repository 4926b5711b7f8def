// Levels for tests.

#include "level_support.h"

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "d_files.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_level.h"
#include "g_state.h"
#include "game_support.h"
#include "p_setup.h"
#include "p_switch.h"
#include "r_data.h"
#include "tables.h"
#include "test_support.h"
#include "w_wad.h"
#include "wad_fixtures.h"

// Finds the WADs the build made, turns map texts into PWADs, and fills the engine's globals so
// that a map can be played. WriteMapWad builds a file through AddMaps, LoadLevelWads or
// ReloadLevelWad makes it part of the lump directory, and StartLevel then begins a game on one of
// its maps. The loaders must come before StartLevel, since a new game reads its map from the
// loaded lumps. They and PrepareGame write the same globals, so settings changed by a test have to
// be made again after another call.
std::string SampleWadPath(void)
{
  // The cut keeps the slash, so "/b/x.wad" gives "/b/ostrel-sample.wad". Without a slash, npos + 1
  // wraps to 0 and the bare file name is left.
  std::string path = OSTREL_WAD_PATH;
  return path.substr(0, path.rfind('/') + 1) + "ostrel-sample.wad";
}

std::string BareSampleWadPath(bool episodes)
{
  std::string path = OSTREL_WAD_PATH;
  return path.substr(0, path.rfind('/') + 1) + (episodes ? "ostrel-sample-ep-bare.wad" : "ostrel-sample-bare.wad");
}

std::string BenchWadPath(void)
{
  std::string path = OSTREL_WAD_PATH;
  return path.substr(0, path.rfind('/') + 1) + "ostrel-bench.wad";
}

std::string TestDataWadPath(void)
{
  std::string path = OSTREL_WAD_PATH;
  return path.substr(0, path.rfind('/') + 1) + "ostrel-testdata.wad";
}

void AddMaps(ww_wad_t *wad, const map_texts_t &maps, mb_nodes_e nodes, mb_gl_e gl)
{
  for (const auto &m : maps) {
    mb_map_t map;
    mb_level_t level;
    std::string err;
    // The steps run left to right and stop at the first that fails, so err holds that step's
    // message.
    if (!MB_ParseText(m.second, &map, &err) || !MB_Build(&map, &level, &err) ||
        !MB_WriteLevel(&level, m.first, nodes, gl, wad, nullptr, &err)) {
      fprintf(stderr, "fixture map %s: %s\n", m.first.c_str(), err.c_str());
      abort();
    }
  }
}

std::vector<uint8_t> &MapLump(ww_wad_t *wad, const std::string &marker, int offset)
{
  int i = WW_FindLump(wad, marker);
  if (i < 0 || i + offset >= (int)wad->lumps.size()) {
    fprintf(stderr, "fixture: no lump %d after %s\n", offset, marker.c_str());
    abort();
  }
  // This refers to the WAD's own bytes, so a test that writes through it changes what WriteWad
  // stores.
  return wad->lumps[(size_t)(i + offset)].data;
}

std::string WriteMapWad(const std::string &path, const map_texts_t &maps, mb_nodes_e nodes, mb_gl_e gl)
{
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  AddMaps(&wad, maps, nodes, gl);
  return WriteWad(path, wad);
}

std::string SampleMapText(int map)
{
  char name[64];
  snprintf(name, sizeof(name), "/tools/maps/map%02d.txt", map);
  return ReadFileText(std::string(OSTREL_SOURCE_DIR) + name);
}

void PrepareGame(int level)
{
  ResetGameState();
  gamemode = commercial;
  nomusicparm = nosfxparm = vtrue;
  playeringame[0] = vtrue;
  nomonsters = respawnmonsters = respawnparm = fastparm = vfalse;
  dogs = 0;
  // G_Compatibility takes no argument, so the level must be in the global before the call.
  compatibility_level = level;
  G_Compatibility();
}

void StartLevel(int map, int skill, int level)
{
  PrepareGame(level);
  G_InitNew((skill_t)skill, 1, map);
}

void LoadLevelWads(const std::vector<std::string> &pwads, const std::string &iwad)
{
  const std::string main_file = iwad.empty() ? SampleWadPath() : iwad;
  GameMode_t mode;
  vboolean secret;
  // The detected mode waits in a local until the new directory and tables are in place.
  CheckIWAD(main_file.c_str(), &mode, &secret);
  W_ReleaseAllWads();
  D_AddFile(main_file.c_str(), source_iwad);
  D_AddFile(OSTREL_WAD_PATH, source_auto_load);
  for (const std::string &p : pwads)
    D_AddFile(p.c_str(), source_pwad);
  W_Init();
  R_LoadTrigTables();
  R_InitData();
  // The mode must be set before P_InitSwitchList, which chooses switches by game edition.
  gamemode = mode;
  gamemission = mode == commercial ? vorn2 : vorn;
  // As the start-up's P_Init reads them: the game edition's switches.
  P_InitSwitchList();
  P_InitPicAnims();
  // The sample has no music and the tests play no sound.
  nomusicparm = nosfxparm = vtrue;
}

void ReloadLevelWad(const std::string &pwad)
{
  static bool tables;
  W_ReleaseAllWads();
  D_AddFile(SampleWadPath().c_str(), source_iwad);
  D_AddFile(OSTREL_WAD_PATH, source_auto_load);
  D_AddFile(pwad.c_str(), source_pwad);
  W_Init();
  gamemode = commercial;
  gamemission = vorn2;
  // Later calls keep the numbers from the first directory, which hold only while the PWADs have
  // the same lumps.
  if (!tables) {
    R_LoadTrigTables();
    R_InitData();
    P_InitSwitchList();
    P_InitPicAnims();
    tables = true;
  }
  nomusicparm = nosfxparm = vtrue;
}

void LoadBareLevel(void)
{
  // The static builds the WAD once per process; later calls only load it again.
  static std::string wad = WriteMapWad(MakeTempDir() + "/bare.wad",
                                       {{"MAP01",
                                         "sector floorflat=FLOOR1 ceilflat=CEIL1 wall=STONE1\n"
                                         "  rect 0,0 256,256\n"
                                         "thing 1 128,128\n"}});
  LoadLevelWads({wad});
  for (int i = 0; i < 4; i++)
    playeringame[i] = vfalse;
  P_SetupLevel(1, 1, 0, 2);
}
