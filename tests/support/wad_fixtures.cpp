// WAD fixtures for the tests.

#include "wad_fixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "d_files.h"
#include "m_argv.h"
#include "mapbuilder.h"
#include "palettegen.h"
#include "picture_lumps.h"
#include "tables.h"
#include "w_wad.h"
#include "z_zone.h"

// Builds the WAD files that tests run the engine on, and sets the loaded WADs and the command line
// to a known state. WriteCensusWad puts a whole main data file together from the Add functions and
// a shared room, then hands it to WriteWad. ResourceSuppliedNames and WriteResourceWithout each
// work on a new reading of the built resource file. A file that cannot be read or written, or a
// room that cannot be built, aborts the test program.
std::string WriteWad(const std::string &path, const ww_wad_t &wad)
{
  std::string err;
  if (!WW_WriteFile(&wad, path, &err)) {
    fprintf(stderr, "fixture: %s\n", err.c_str());
    abort();
  }
  return path;
}

void AddCensusMaps(ww_wad_t *wad, const std::string &mode)
{
  // This gives 9, 27 or 36 maps. An unknown mode matches neither this nor the commercial case and
  // adds nothing.
  int episodes = mode == "shareware" ? 1 : mode == "registered" ? 3 : mode == "retail" ? 4 : 0;
  for (int e = 1; e <= episodes; e++)
    for (int m = 1; m <= 9; m++)
      WW_AddMarker(wad, "E" + std::to_string(e) + "M" + std::to_string(m));
  if (mode == "commercial")
    for (int m = 1; m <= 32; m++) {
      char name[9];
      snprintf(name, sizeof(name), "MAP%02d", m);
      WW_AddMarker(wad, name);
    }
}

void AddPictureTables(ww_wad_t *wad)
{
  // No patch names. Texture 0 stands for "no texture"; the skies of every
  // episode follow. Each record: name, flags, width, height, column
  // directory, picture count (none).
  WW_AddLump(wad, "PNAMES", std::vector<uint8_t>{0, 0, 0, 0});
  const char *names[] = {"-NOTEX", "SKY1", "SKY2", "SKY3", "SKY4"};
  const int n = 5;
  std::vector<uint8_t> tex1 = {(uint8_t)n, 0, 0, 0};
  for (int i = 0; i < n; i++) {
    // Offsets count from the start of the lump: 4 bytes of count, 5 offsets of 4 bytes, then
    // records of 22 bytes. The records so begin at 24, 46, 68, 90 and 112, and must follow in the
    // order of names.
    uint32_t offset = 4 + 4 * n + 22 * i;
    for (int b = 0; b < 4; b++)
      tex1.push_back((uint8_t)(offset >> (8 * b)));
  }
  for (const char *name : names) {
    // The zeros pad the name to its 8 bytes and leave the flags and picture count at none. Width
    // and height are 16-bit little-endian, so values below 256 need only their low byte.
    uint8_t record[22] = {0};
    memcpy(record, name, strlen(name));
    record[12] = 64;  // width
    record[14] = 128; // height
    tex1.insert(tex1.end(), record, record + sizeof(record));
  }
  WW_AddLump(wad, "TEXTURE1", tex1);
  // No switches and no animations: each table is its end record alone.
  WW_AddLump(wad, "SWITCHES", std::vector<uint8_t>(20, 0));
  std::vector<uint8_t> animated(23, 0);
  // An all-zero record would not end this table as it does SWITCHES; the end mark is 0xFF in the
  // first byte.
  animated[0] = 0xFF;
  WW_AddLump(wad, "ANIMATED", animated);
  WW_AddMarker(wad, "S_START");  // no sprites
  WW_AddMarker(wad, "S_END");
  WW_AddMarker(wad, "F_START");
  // Each flat is 64 by 64 bytes. F_SKY1 and FLAT1 are the ones CensusRoom names, so renaming
  // either means changing both places.
  for (const char *flat : {"-N0_TEX-", "F_SKY1", "FLAT1"})
    WW_AddLump(wad, flat, std::vector<uint8_t>(4096, 0));
  WW_AddMarker(wad, "F_END");
}

void AddStatusBarPictures(ww_wad_t *wad)
{
  std::vector<std::string> names = {"STTPRCNT", "STTMINUS", "STARMS", "STFB0", "STBAR", "STFGOD0", "STFDEAD0",
                                    "brdr_t", "brdr_b", "brdr_l", "brdr_r", "brdr_tl", "brdr_tr", "brdr_bl",
                                    "brdr_br"};
  char name[16];
  for (int i = 0; i < 10; i++) {
    for (const char *f : {"STTNUM%d", "STYSNUM%d"}) {
      snprintf(name, sizeof(name), f, i);
      names.push_back(name);
    }
  }
  for (int i = 0; i < 9; i++) {
    snprintf(name, sizeof(name), "STKEYS%d", i);
    names.push_back(name);
  }
  for (int i = 2; i < 8; i++) {
    snprintf(name, sizeof(name), "STGNUM%d", i);
    names.push_back(name);
  }
  // p fills the first digit: for p = 2 the list gets STFST20, STFST21, STFST22, STFTR20 and so on,
  // eight names a round.
  for (int p = 0; p < 5; p++) {
    for (const char *f : {"STFST%d0", "STFST%d1", "STFST%d2", "STFTR%d0", "STFTL%d0", "STFOUCH%d", "STFEVL%d",
                          "STFKILL%d"}) {
      snprintf(name, sizeof(name), f, p);
      names.push_back(name);
    }
  }
  for (const std::string &n : names)
    WW_AddLump(wad, n, SolidPicture(n == "STBAR" ? 320 : 4, n == "STBAR" ? 32 : 4, 96));
}

// A room with the first player's start, built once.
static const mb_level_t &CensusRoom(void)
{
  // Kept for the life of the process, so up to 36 maps in a file, and later files too, reuse one
  // built level.
  static mb_level_t level;
  static bool built = false;
  if (!built) {
    mb_map_t map;
    std::string err;
    if (!MB_ParseText("sector floorflat=FLAT1 ceilflat=F_SKY1\n  rect 0,0 256,256\nthing 1 128,128\n",
                      &map, &err) ||
        !MB_Build(&map, &level, &err)) {
      fprintf(stderr, "fixture: %s\n", err.c_str());
      abort();
    }
    built = true;
  }
  return level;
}

std::string WriteCensusWad(const std::string &dir, const std::string &name, const std::string &mode,
                           const std::vector<ww_lump_t> &extra)
{
  ww_wad_t wad;
  WW_Init(&wad, "IWAD");
  std::vector<uint8_t> playpal = PG_Playpal();
  WW_AddLump(&wad, "PLAYPAL", playpal);
  WW_AddLump(&wad, "COLORMAP", PG_Colormap(playpal.data()));
  // The census maps, each a room a game can start in.
  ww_wad_t markers;
  // This WAD is never written. It only lends its marker names, so the mode's map list stays in
  // AddCensusMaps alone, and MB_WriteLevel puts a full level under each name.
  WW_Init(&markers, "PWAD");
  AddCensusMaps(&markers, mode);
  for (const ww_lump_t &m : markers.lumps) {
    std::string err;
    if (!MB_WriteLevel(&CensusRoom(), m.name, MB_NODES_CLASSIC, MB_GL_NONE, &wad, nullptr, &err)) {
      fprintf(stderr, "fixture: %s\n", err.c_str());
      abort();
    }
  }
  AddPictureTables(&wad);
  AddStatusBarPictures(&wad);
  for (const ww_lump_t &l : extra)
    wad.lumps.push_back(l);
  return WriteWad(dir + "/" + name, wad);
}

void LoadEngineTables(void)
{
  // Released first so that no lump of an earlier test remains. The tables are read last because
  // they come from the directory W_Init builds.
  W_ReleaseAllWads();
  D_AddFile(OSTREL_WAD_PATH, source_auto_load);
  W_Init();
  R_LoadTrigTables();
}

static ww_wad_t BuiltResourceFile(void)
{
  ww_wad_t wad;
  std::string err;
  if (!WW_ReadFile(OSTREL_WAD_PATH, &wad, &err)) {
    fprintf(stderr, "fixture: %s\n", err.c_str());
    abort();
  }
  return wad;
}

std::vector<std::string> ResourceSuppliedNames(void)
{
  const ww_wad_t wad = BuiltResourceFile();
  std::vector<std::string> names;
  bool after = false;
  for (const ww_lump_t &l : wad.lumps) {
    // Once set, the flag stays set, so SWITCHES itself and what follows it count. Lumps without
    // data are passed over, which leaves out the markers. The result thus depends on the lump
    // order of the built file.
    after = after || l.name == "SWITCHES";
    if (after && !l.data.empty())
      names.push_back(l.name);
  }
  return names;
}

std::string WriteResourceWithout(const std::string &dir, const std::vector<std::string> &names)
{
  ww_wad_t wad = BuiltResourceFile();
  std::vector<ww_lump_t> kept;
  // Drops each lump that bears a listed name, duplicates included, and keeps the rest in order. A
  // listed name the file lacks is ignored without an error.
  for (const ww_lump_t &l : wad.lumps)
    if (std::find(names.begin(), names.end(), l.name) == names.end())
      kept.push_back(l);
  wad.lumps = kept;
  return WriteWad(dir + "/ostrel.wad", wad);
}

// args[0] becomes myargv[0], the program's place, so real arguments start at args[1]. The zone
// must be set up before this call.
void SetCommandLine(const std::vector<std::string> &args)
{
  myargc = (int)args.size();
  myargv = (char **)Z_Malloc(sizeof(char *) * args.size(), PU_STATIC, NULL);
  for (size_t i = 0; i < args.size(); i++)
    myargv[i] = Z_Strdup(args[i].c_str(), PU_STATIC, NULL);
}

std::vector<std::string> CommandLine(void)
{
  std::vector<std::string> out;
  // Skips the program's name: after SetCommandLine({"test", "-warp", "1"}) this returns "-warp"
  // and "1". To restore a saved line, put a name in front again.
  for (int i = 1; i < myargc; i++)
    out.push_back(myargv[i]);
  return out;
}

// A PNAMES lump is a 32-bit little-endian count, then 8 bytes a name. With 3 names in pnames and 2
// added, the new count is 5, bytes 4 to 27 are copied, the new names follow and *first is 3. The
// old names keep their numbers, so texture records that use them stay valid.
std::vector<uint8_t> PNamesWith(const std::vector<uint8_t> &pnames, const std::vector<std::string> &names,
                                int *first)
{
  uint32_t n = pnames.size() >= 4 ? (uint32_t)(pnames[0] | pnames[1] << 8 | pnames[2] << 16 | pnames[3] << 24) : 0;
  std::vector<uint8_t> out;
  WW_PutLE32(&out, n + (uint32_t)names.size());
  out.insert(out.end(), pnames.begin() + 4, pnames.begin() + 4 + 8 * (size_t)n);
  for (const std::string &name : names)
    WW_PutName(&out, name);
  *first = (int)n;
  return out;
}
