// mksample: generates the sample main data file.
//
//   mksample [--demos DEMODIR] OUTPUT MAPDIR [EPISODE-OUTPUT]
//
// An IWAD of the second game's kind (30 maps named MAP01..MAP30, which is what
// identifies that game mode), and with EPISODE-OUTPUT a second IWAD of the
// first game's episode kind holding the same art with the maps named
// E1M1..E3M9 (the drawn maps first): the reference palette and its light maps
// (palettegen), the sound effects (sfxgen), the music and its OPL
// instruments (musicgen), wall textures with their patches
// (some composed of several), flats, switch pairs and animations, the screen
// pictures (fonts, status bar, menus, intermission, full screens;
// mksample_art) and the sprites of every frame of the state table: the
// player, monsters, weapons, items, decorations and effects
// (mksample_sprites), the
// drawn maps MAPDIR/map01.txt.. (text form, see mapbuilder.h) and generated
// ones (mksample_maps) up to MAP30. With DEMODIR the IWAD also holds the
// title loop's demos DEMO1..DEMO4, built from DEMODIR/demo1.txt.. by the demo
// writer (demowriter.h, the library of tools/mkdemo).
//
// Lump order: PLAYPAL, COLORMAP, SWITCHES, ANIMATED, the end page ENVORN
// (endpage.cpp), the maps, the demos, the sound effects, GENMIDI and the music,
// TEXTURE1, PNAMES, the wall patches, the screen pictures, the sprites
// between S_START and S_END, the (empty) extra colormap range, and the
// flats between F_START and F_END.

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "demowriter.h"
#include "endpage.h"
#include "mapbuilder.h"
#include "mksample_art.h"
#include "mksample_maps.h"
#include "musicgen.h"
#include "palettegen.h"
#include "sfxgen.h"
#include "sounds.h"

static const int NUM_MAPS = 30;

static bool FileExists(const std::string &path)
{
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Every track the engine may ask for, and the instruments of the OPL player:
// composed songs for the drawn maps, the title, the intermission, the finale
// and the cast, in MUS and in both MIDI formats; the other tracks share
// their bytes (musicgen).
static void AddMusicLumps(ww_wad_t *wad)
{
  std::vector<std::string> names;
  for (int i = 1; i < NUMMUSIC; i++)
    names.push_back(S_music[i].name);
  MG_AddMusicLumps(wad, names);
}

// The maps: the drawn ones of MAPDIR first, generated ones after them, named
// MAP01.. or, for the episode kind, E1M1..E3M9. Returns the number drawn, -1
// on failure.
static int AddMaps(ww_wad_t *wad, const std::string &mapdir, bool episodes)
{
  const int count = episodes ? 27 : NUM_MAPS;
  int drawn = 0;
  for (int m = 1; m <= count; m++) {
    char name[16], file[16];
    if (episodes)
      snprintf(name, sizeof(name), "E%dM%d", (m - 1) / 9 + 1, (m - 1) % 9 + 1);
    else
      snprintf(name, sizeof(name), "MAP%02d", m);
    snprintf(file, sizeof(file), "/map%02d.txt", m);
    std::string path = mapdir + file, err;
    mb_map_t map;
    if (FileExists(path)) {
      if (!MB_ParseFile(path, &map, &err)) {
        fprintf(stderr, "mksample: %s\n", err.c_str());
        return -1;
      }
      drawn++;
    } else {
      SM_MakeChainMap(m, &map);
    }
    mb_level_t level;
    if (!MB_Build(&map, &level, &err) ||
        !MB_WriteLevel(&level, name, MB_NODES_CLASSIC, MB_GL_NONE, wad, nullptr, &err)) {
      fprintf(stderr, "mksample: %s: %s\n", name, err.c_str());
      return -1;
    }
  }
  return drawn;
}

// The title demos DEMO1..DEMO4 from their scripts; false with a message.
static bool AddDemos(ww_wad_t *wad, const std::string &demodir)
{
  for (int n = 1; n <= 4; n++) {
    std::string path = demodir + "/demo" + std::to_string(n) + ".txt", script, err;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) {
      fprintf(stderr, "mksample: cannot read %s\n", path.c_str());
      return false;
    }
    char buf[4096];
    size_t got;
    while ((got = fread(buf, 1, sizeof(buf), f)) > 0)
      script.append(buf, got);
    fclose(f);
    std::vector<uint8_t> demo;
    if (!DW_Build(script, &demo, &err)) {
      fprintf(stderr, "mksample: %s: %s\n", path.c_str(), err.c_str());
      return false;
    }
    WW_AddLump(wad, "DEMO" + std::to_string(n), demo);
  }
  return true;
}

static bool WriteSample(const sa_art_t &art, const std::string &output, const std::string &mapdir,
                        const std::string &demodir, bool episodes)
{
  ww_wad_t wad;
  WW_Init(&wad, "IWAD");
  std::vector<uint8_t> playpal = PG_Playpal();
  WW_AddLump(&wad, "PLAYPAL", playpal);
  WW_AddLump(&wad, "COLORMAP", PG_Colormap(playpal.data()));
  WW_AddLump(&wad, "SWITCHES", SA_SwitchesLump(&art));
  WW_AddLump(&wad, "ANIMATED", SA_AnimatedLump(&art));
  WW_AddLump(&wad, "ENVORN", EP_SamplePage(true));
  // Main data files made elsewhere may carry a patch as a lump; the engine
  // queues it and a network server names it to its clients.
  WW_AddText(&wad, "DEHACKED", "Patch File for DeHackEd v3.0\n");

  int drawn = AddMaps(&wad, mapdir, episodes);
  if (drawn < 0)
    return false;
  if (!demodir.empty() && !AddDemos(&wad, demodir))
    return false;

  SG_AddEffectLumps(&wad);
  AddMusicLumps(&wad);
  WW_AddLump(&wad, "TEXTURE1", SA_Texture1Lump(&art));
  WW_AddLump(&wad, "PNAMES", SA_PnamesLump(&art));
  for (const sa_named_picture_t &p : art.patches)
    WW_AddLump(&wad, p.name, SA_PictureLump(p.pic));
  for (const sa_named_picture_t &p : art.graphics)
    WW_AddLump(&wad, p.name, SA_PictureLump(p.pic));
  if (episodes)
    for (const sa_named_picture_t &p : art.episode_graphics)
      WW_AddLump(&wad, p.name, SA_PictureLump(p.pic));
  WW_AddMarker(&wad, "S_START");
  for (const sa_named_picture_t &p : art.sprites)
    WW_AddLump(&wad, p.name, SA_PictureLump(p.pic));
  WW_AddMarker(&wad, "S_END");
  WW_AddMarker(&wad, "C_START");
  WW_AddMarker(&wad, "C_END");
  WW_AddMarker(&wad, "F_START");
  for (const sa_flat_t &f : art.flats)
    WW_AddLump(&wad, f.name, f.pixels);
  WW_AddMarker(&wad, "F_END");

  std::string err;
  if (!WW_WriteFile(&wad, output, &err)) {
    fprintf(stderr, "mksample: %s\n", err.c_str());
    return false;
  }
  printf("mksample: %s: %d maps (%d drawn), %zu textures, %zu flats\n", output.c_str(),
         episodes ? 27 : NUM_MAPS, drawn, art.textures.size(), art.flats.size());
  return true;
}

int main(int argc, char **argv)
{
  std::string demodir;
  if (argc > 2 && std::string(argv[1]) == "--demos") {
    demodir = argv[2];
    argc -= 2;
    argv += 2;
  }
  if (argc != 3 && argc != 4) {
    fprintf(stderr, "usage: mksample [--demos DEMODIR] OUTPUT MAPDIR [EPISODE-OUTPUT]\n");
    return 2;
  }
  sa_art_t art;
  SA_MakeArt(&art);
  // The title demos play the second game's maps: only its sample has them.
  if (!WriteSample(art, argv[1], argv[2], demodir, false))
    return 1;
  if (argc == 4 && !WriteSample(art, argv[3], argv[2], "", true))
    return 1;
  return 0;
}
