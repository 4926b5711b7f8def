// mksample: generates the sample main data file.
//
//   mksample [--demos DEMODIR] [--bare] OUTPUT MAPDIR [EPISODE-OUTPUT]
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
// With --bare each file also gets a bare twin beside it (NAME-bare.wad): the
// same file without what main data files of its kind do not carry. That is
// everything the engine's resource file supplies (mkostrelwad: the switch and
// animation lists and the engine's own pictures and flat), the pictures and
// lumps named in the engine's own vocabulary (the main menu's title M_VORN,
// the setup and mouse pages' pictures, the automap icon labels, the extended
// help pages, the end text screen ENVORN), and the music tracks the kind does
// not have: in the second kind the first game's tracks and thirteen names of
// the second game's, in the episode kind the second game's tracks.
//
// Lump order: PLAYPAL, COLORMAP, SWITCHES, ANIMATED, the end page ENVORN
// (endpage.cpp), the maps, the demos, the sound effects, GENMIDI and the music,
// TEXTURE1, PNAMES, the wall patches, the screen pictures, the sprites
// between S_START and S_END, the (empty) extra colormap range, and the
// flats between F_START and F_END. The engine's own pictures and flat follow
// the sample's.

#include <cctype>
#include <cstdio>
#include <set>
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

// The names a bare twin leaves out (see the top of this file).
static std::set<std::string> BareOmits(const sa_art_t &art, bool episodes)
{
  std::set<std::string> names = {
    "SWITCHES", "ANIMATED", "M_VORN", "ENVORN", "ENDZELL",
    "M_SETUP", "M_GENERL", "M_KEYBND", "M_WEAP", "M_STAT", "M_AUTO", "M_ENEM", "M_MESS", "M_CHAT",
    "M_COMPAT", "M_HORSEN", "M_VERSEN", "M_LOKSEN", "M_ACCEL",
    "M_HEALTH", "M_ARMOUR", "M_AMMO", "M_KEY", "M_POWER", "M_SHADOW", "M_NORMAL", "M_MARK", "M_ARROW",
    "HELP01", "HELP02",
  };
  for (const sa_named_picture_t &p : art.engine_graphics)
    names.insert(p.name);
  for (const sa_flat_t &f : art.engine_flats)
    names.insert(f.name);
  static const int vocabulary[] = {
    mus_vn2ttl, mus_vn2int, mus_vorn,   mus_tibal,  mus_vmqblu, mus_vorn2,  mus_vmqbl2,
    mus_kelmor, mus_tibal2, mus_vmqbl3, mus_pelurn, mus_kelmo2, mus_tibal3,
  };
  auto track = [](int n) {
    std::string lump = std::string("D_") + S_music[n].name;
    for (char &c : lump)
      c = (char)toupper((unsigned char)c);
    return lump;
  };
  for (int n = 1; n < NUMMUSIC; n++)
    if (episodes ? n >= mus_runnin : n < mus_runnin)
      names.insert(track(n));
  if (!episodes)
    for (int n : vocabulary)
      names.insert(track(n));
  return names;
}

// NAME.wad -> NAME-bare.wad
static std::string BarePath(const std::string &output)
{
  size_t dot = output.rfind('.');
  if (dot == std::string::npos || output.find('/', dot) != std::string::npos)
    return output + "-bare";
  return output.substr(0, dot) + "-bare" + output.substr(dot);
}

static bool WriteSample(const sa_art_t &art, const std::string &output, const std::string &mapdir,
                        const std::string &demodir, bool episodes, bool bare)
{
  ww_wad_t wad;
  WW_Init(&wad, "IWAD");
  std::vector<uint8_t> playpal = PG_Playpal();
  WW_AddLump(&wad, "PLAYPAL", playpal);
  WW_AddLump(&wad, "COLORMAP", PG_Colormap(playpal.data()));
  WW_AddLump(&wad, "SWITCHES", SA_SwitchesLump(art.switches));
  WW_AddLump(&wad, "ANIMATED", SA_AnimatedLump(art.anims));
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
  for (const sa_named_picture_t &p : art.engine_graphics)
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
  for (const sa_flat_t &f : art.engine_flats)
    WW_AddLump(&wad, f.name, f.pixels);
  WW_AddMarker(&wad, "F_END");

  std::string err;
  if (!WW_WriteFile(&wad, output, &err)) {
    fprintf(stderr, "mksample: %s\n", err.c_str());
    return false;
  }
  printf("mksample: %s: %d maps (%d drawn), %zu textures, %zu flats\n", output.c_str(),
         episodes ? 27 : NUM_MAPS, drawn, art.textures.size(), art.flats.size() + art.engine_flats.size());
  if (!bare)
    return true;

  std::set<std::string> omit = BareOmits(art, episodes);
  ww_wad_t twin = wad;
  twin.lumps.clear();
  for (const ww_lump_t &l : wad.lumps)
    if (!omit.count(l.name))
      twin.lumps.push_back(l);
  std::string twin_path = BarePath(output);
  if (!WW_WriteFile(&twin, twin_path, &err)) {
    fprintf(stderr, "mksample: %s\n", err.c_str());
    return false;
  }
  printf("mksample: %s: the bare twin, %zu lumps fewer\n", twin_path.c_str(), wad.lumps.size() - twin.lumps.size());
  return true;
}

int main(int argc, char **argv)
{
  std::string demodir;
  bool bare = false;
  for (;;) {
    if (argc > 2 && std::string(argv[1]) == "--demos") {
      demodir = argv[2];
      argc -= 2;
      argv += 2;
    } else if (argc > 1 && std::string(argv[1]) == "--bare") {
      bare = true;
      argc--;
      argv++;
    } else {
      break;
    }
  }
  if (argc != 3 && argc != 4) {
    fprintf(stderr, "usage: mksample [--demos DEMODIR] [--bare] OUTPUT MAPDIR [EPISODE-OUTPUT]\n");
    return 2;
  }
  sa_art_t art;
  SA_MakeArt(&art);
  // The title demos play the second game's maps: only its sample has them.
  if (!WriteSample(art, argv[1], argv[2], demodir, false, bare))
    return 1;
  if (argc == 4 && !WriteSample(art, argv[3], argv[2], "", true, bare))
    return 1;
  return 0;
}
