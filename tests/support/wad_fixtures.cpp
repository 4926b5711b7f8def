// WAD fixtures for the tests.

#include "wad_fixtures.h"

#include <cstdio>
#include <cstdlib>

#include "d_files.h"
#include "m_argv.h"
#include "tables.h"
#include "w_wad.h"
#include "z_zone.h"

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

std::string WriteCensusWad(const std::string &dir, const std::string &name, const std::string &mode)
{
  ww_wad_t wad;
  WW_Init(&wad, "IWAD");
  WW_AddText(&wad, "PLAYPAL", "palette");
  AddCensusMaps(&wad, mode);
  return WriteWad(dir + "/" + name, wad);
}

void LoadEngineTables(void)
{
  W_ReleaseAllWads();
  D_AddFile(OSTREL_WAD_PATH, source_auto_load);
  W_Init();
  R_LoadTrigTables();
}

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
  for (int i = 1; i < myargc; i++)
    out.push_back(myargv[i]);
  return out;
}
