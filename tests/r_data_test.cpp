// Picture resources beyond the name tables: the start-up's log and the
// translucency cache file of the program itself; sprite definitions from
// crafted sprite lumps; colormaps, the TRANMAP lump, the screens' picture
// records, textures without a size, and precaching a real level.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "d_items.h"
#include "d_main.h"
#include "g_state.h"
#include "info.h"
#include "level_support.h"
#include "map_lumps.h"
#include "palettegen.h"
#include "picture_lumps.h"
#include "r_data.h"
#include "r_patch.h"
#include "render_support.h"
#include "run_until.h"
#include "test_support.h"
#include "video_data.h"
#include "w_wad.h"
#include "z_zone.h"
#include "d_files.h"
#include "wad_fixtures.h"

namespace {

//
// The program's start-up and "tranmap.dat"
//

const char kStartedUp[] = "X_Init: Init script engine.\n";

// The format must hold exactly one int conversion, and the compiler cannot check it here. A result
// over 15 characters is cut by snprintf, which leaves ample room for the 8 characters of a lump
// name: "MAP%02d" with 7 gives "MAP07".
std::string Num(const char *format, int n)
{
  char s[16];
  snprintf(s, sizeof(s), format, n);
  return s;
}

// A file that cannot be opened yields an empty vector, because an iterator on a failed stream
// equals the end iterator. Callers that go on to index the bytes have to check the size first.
std::vector<uint8_t> ReadBytes(const std::string &path)
{
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The map of the Part's rule, computed the plain way: the nearest palette
// colour to the weighted mix, highest index on ties.
int RefTranEntry(const uint8_t *pal, int pct, int row, int col)
{
  // The percentage is cut to whole 4096ths before it becomes a weight: 66 gives 66 * 4096 / 100 =
  // 2703, so 0.6599 and not 0.66. The column's colour takes this weight and the row's colour takes
  // the rest.
  double w1 = (double)(pct * 4096 / 100) / 4096, w2 = 1 - w1;
  double mix[3];
  for (int ch = 0; ch < 3; ch++)
    mix[ch] = pal[3 * col + ch] * w1 + pal[3 * row + ch] * w2;
  int best = -1;
  double bestd = 1e30;
  // Counting down with a strict comparison leaves the highest index standing on a tie. The 1e-9
  // margin keeps floating-point noise between two equal distances from handing the tie to a lower
  // index.
  for (int c = 255; c >= 0; c--) {
    double d = 0;
    for (int ch = 0; ch < 3; ch++)
      d += (pal[3 * c + ch] - mix[ch]) * (pal[3 * c + ch] - mix[ch]);
    if (d < bestd - 1e-9) {
      bestd = d;
      best = c;
    }
  }
  return best;
}

// Runs the real program from a temporary directory. Runs of one Program share that directory, so a
// later run finds the cache file an earlier one wrote, while a new Program starts without one.
struct Program {
  // Members are initialised in the order they are declared, so dir has to stay above binary, which
  // is built from it.
  std::string dir = MakeTempDir();
  std::string binary = dir + "/ostrel";
  Program()
  {
    // A copy of its own: the cache file goes beside the program.
    std::filesystem::copy_file(OSTREL_BINARY, binary);
  }
  // The config file is rewritten on each call, so a setting made for one run does not carry over
  // to the next. An empty text leaves the program on its defaults.
  RunResult Run(const std::string &config_text = "")
  {
    WriteFileText(dir + "/x.cfg", config_text);
    return RunProgramUntil({binary, "-iwad", SampleWadPath(), "-nodraw", "-nosound", "-config",
                            dir + "/x.cfg"},
                           kStartedUp, {"VORNWADDIR=" OSTREL_BUILD_DIR});
  }
};

TEST(TranMapFile, WrittenOnTheFirstRunAndReusedOnTheNext)
{
  Program p;
  RunResult r = p.Run();
  // The empty bar is ten characters wide, and nine backspaces bring the cursor back to just after
  // the opening bracket. The eight dots then fill the eight blanks.
  const std::string log = "R_InitData: Textures Flats Sprites Tranmap build [        ]"
                          "\b\b\b\b\b\b\b\b\b........"
                          "\nR_Init: R_InitPlanes R_InitLightTables R_InitSkyMap R_InitTranslationsTables R_InitPatches ";
  EXPECT_NE(r.out.find(log), std::string::npos) << r.out;

  std::vector<uint8_t> file = ReadBytes(p.dir + "/tranmap.dat");
  // The layout is one byte of percentage, the first 256 bytes of the palette (not the whole 768)
  // and the 256 x 256 map, 65793 bytes in all. The map therefore starts at offset 257.
  ASSERT_EQ(file.size(), 1u + 256 + 65536);
  std::vector<uint8_t> pal = PG_Playpal();
  EXPECT_EQ(file[0], 66);  // the default tran_filter_pct
  EXPECT_TRUE(std::equal(pal.begin(), pal.begin() + 256, file.begin() + 1));
  const uint8_t *map = file.data() + 257;
  // Each reference entry searches the whole palette, so 37 columns of each row are sampled (0, 7,
  // ... 252) instead of all 256.
  for (int i = 0; i < 256; i++)
    for (int j = 0; j < 256; j += 7)
      ASSERT_EQ(map[i * 256 + j], RefTranEntry(pal.data(), 66, i, j)) << i << "," << j;
  // The colour's first component is compared and not its index: if the palette holds a colour
  // twice, the tie rule picks the higher index, which may differ from c.
  for (int c = 0; c < 256; c++)
    ASSERT_EQ(pal[3 * map[c * 256 + c]], pal[3 * c]);  // a colour through itself

  // With the same settings the newline follows directly on "Sprites ", so no build was logged, and
  // the file must still hold the same bytes.
  r = p.Run();
  EXPECT_NE(r.out.find("R_InitData: Textures Flats Sprites \nR_Init: R_InitPlanes R_InitLightTables R_InitSkyMap R_InitTranslationsTables R_InitPatches "), std::string::npos) << r.out;
  EXPECT_EQ(ReadBytes(p.dir + "/tranmap.dat"), file);

  // Another percentage makes the file stale: built and written again.
  r = p.Run("tran_filter_pct 50\n");
  EXPECT_NE(r.out.find("Tranmap build"), std::string::npos) << r.out;
  std::vector<uint8_t> again = ReadBytes(p.dir + "/tranmap.dat");
  ASSERT_EQ(again.size(), file.size());
  EXPECT_EQ(again[0], 50);
  // Row 3, column 200 of the map, at 257 + 3 * 256 + 200 = byte 1225 of the file.
  EXPECT_EQ(again[257 + 3 * 256 + 200], RefTranEntry(pal.data(), 50, 3, 200));

  // A cut file is stale too.
  std::filesystem::resize_file(p.dir + "/tranmap.dat", 1000);
  // The 1000 bytes left still hold the right percentage and palette, which end at byte 257, so the
  // length alone gives the cut away. The percentage stays at 50 so that the rebuilt file can be
  // compared with the previous one.
  r = p.Run("tran_filter_pct 50\n");
  EXPECT_NE(r.out.find("Tranmap build"), std::string::npos) << r.out;
  EXPECT_EQ(ReadBytes(p.dir + "/tranmap.dat"), again);

  // Translucency off: no map at all.
  r = p.Run("translucency 0\n");
  // This run is back at the default of 66 per cent while the file on disk was made for 50. Making
  // a map would thus need a build, and a log without one shows that the step was skipped.
  EXPECT_NE(r.out.find("R_InitData: Textures Flats Sprites \nR_Init: R_InitPlanes R_InitLightTables R_InitSkyMap R_InitTranslationsTables R_InitPatches "), std::string::npos) << r.out;
}

//
// Crafted data in the process
//

std::vector<std::pair<std::string, std::vector<uint8_t>>> lumps;

// Passed to LoadVideoData() as a callback that receives nothing but the WAD, so the lumps travel
// through the global list. Tests fill that list before they call Load().
void AddLumps(ww_wad_t *wad)
{
  for (const auto &l : lumps)
    WW_AddLump(wad, l.first, l.second);
}

std::vector<uint8_t> Pic(uint8_t colour)
{
  return SolidPicture(1, 1, colour);
}

// Lumps between S_START and S_END, in this order.
void Sprites(const std::vector<std::string> &names)
{
  lumps.push_back({"S_START", {}});
  // Each picture is one pixel of colour i + 1. The lump order is kept because a later lump can
  // replace an earlier one for the same rotation.
  for (size_t i = 0; i < names.size(); i++)
    lumps.push_back({names[i], Pic((uint8_t)(i + 1))});
  lumps.push_back({"S_END", {}});
}

// Tests in this fixture load a small WAD and then call the one initialiser they are about. Results
// live in the engine's globals, which is why teardown has to clear them.
struct DataTest : ::testing::Test {
  void TearDown() override
  {
    // Patches are recorded by lump number, so they are dropped while those numbers still belong to
    // the loaded WAD. main_tranmap can point straight into a cached lump and would dangle after
    // the release if it were not cleared below.
    R_FlushAllPatches();
    W_ReleaseAllWads();
    lumps.clear();
    sprites = nullptr;
    numsprites = 0;
    main_tranmap = nullptr;
  }

  // Static, so that the free functions run inside death tests can call it without a fixture
  // object. Sprites, textures, flats and colormaps are not set up here.
  static void Load()
  {
    LoadVideoData(nullptr, TestPlaypal(), AddLumps);
    R_InitPatches();
  }

  // Sprite frames store lump numbers counted from firstspritelump, so expected values need the
  // same subtraction. Use it after R_InitSpriteLumps().
  static int Rel(const char *name) { return W_CheckNumForName(name, ns_sprites) - firstspritelump; }
};

TEST_F(DataTest, SpriteFramesTakeTheirRotationsAndMirrors)
{
  Sprites({"TROOA1A5", "TROOA2A8", "TROOA3A7", "TROOA4A6", "TROOA2", "GAPSA0", "GAPSC0",
           "MIRRA0B0", "SIXTA1", "SIXTA2", "SIXTA3", "SIXTA4", "SIXTA5", "SIXTA6", "SIXTA7",
           "SIXTA8", "SIXTA9", "SIXTAA"});
  Load();
  R_InitSpriteLumps();
  // The position in this list is the sprite's number, and the null pointer ends it. NONE matches
  // no lump on purpose and still takes number 1.
  const char *names[] = {"TROO", "NONE", "GAPS", "MIRR", "SIXT", nullptr};
  R_InitSprites(names);
  ASSERT_EQ(numsprites, 5);

  // Rotation 1 and, mirrored, 5 from one picture; a later lump for rotation
  // 2 wins over the earlier one; rotations 9..16 copy their pairs.
  const spriteframe_t *a = &sprites[0].spriteframes[0];
  EXPECT_EQ(sprites[0].numframes, 1);
  EXPECT_EQ(a->rotate, 1);
  EXPECT_EQ(a->lump[0], Rel("TROOA1A5"));
  EXPECT_EQ(a->lump[8], Rel("TROOA1A5"));
  EXPECT_EQ(a->lump[2], Rel("TROOA2"));
  EXPECT_EQ(a->lump[14], Rel("TROOA2A8"));
  EXPECT_EQ(a->lump[1], a->lump[0]);
  EXPECT_EQ(a->lump[9], a->lump[8]);
  // Bit n tells that slot n is drawn mirrored. Rotations 5 to 8 come from the second half of a
  // name, so slots 8 to 15 are set, odd copies included: 0xFF00.
  EXPECT_EQ(a->flip, (1 << 8 | 1 << 9) | (1 << 10 | 1 << 11) | (1 << 12 | 1 << 13) | (1 << 14 | 1 << 15));

  EXPECT_EQ(sprites[1].numframes, 0);  // no pictures
  EXPECT_EQ(sprites[1].spriteframes, nullptr);

  // Frames A and C: B is empty.
  ASSERT_EQ(sprites[2].numframes, 3);
  const spriteframe_t *g = sprites[2].spriteframes;
  for (int k = 0; k < 16; k++) {
    EXPECT_EQ(g[0].lump[k], Rel("GAPSA0"));
    // An empty frame reads as 0 and not -1. Zero is also the relative number of the lump at
    // firstspritelump, so the lump field alone does not reveal a gap.
    EXPECT_EQ(g[1].lump[k], 0);
    EXPECT_EQ(g[2].lump[k], Rel("GAPSC0"));
  }
  EXPECT_EQ(g[0].rotate, 0);
  EXPECT_EQ(g[1].rotate, 0);
  EXPECT_EQ(g[1].flip, 0);

  // One picture for all angles, mirrored as frame B.
  ASSERT_EQ(sprites[3].numframes, 2);
  EXPECT_EQ(sprites[3].spriteframes[0].flip, 0);
  // Rotation 0 fills all 16 slots, so the mirrored half of the name sets all 16 bits.
  EXPECT_EQ(sprites[3].spriteframes[1].flip, 0xFFFF);
  EXPECT_EQ(sprites[3].spriteframes[1].lump[5], Rel("MIRRA0B0"));

  // Rotation 9 is position 1, 10 ('A') position 3.
  const spriteframe_t *six = sprites[4].spriteframes;
  EXPECT_EQ(six->lump[1], Rel("SIXTA9"));
  EXPECT_EQ(six->lump[3], Rel("SIXTAA"));
  // Rotation 11 would be slot 5. No lump supplies it, so it takes the picture of slot 4, which is
  // rotation 3.
  EXPECT_EQ(six->lump[5], Rel("SIXTA3"));
  EXPECT_EQ(six->lump[4], Rel("SIXTA3"));

  patchnum_t pn;
  EXPECT_TRUE(R_SetSpriteByIndex(&pn, 2));
  // The record holds the real lump number, not the one relative to firstspritelump that the frame
  // keeps.
  EXPECT_EQ(pn.lumpnum, W_CheckNumForName("GAPSA0", ns_sprites));
  EXPECT_EQ(pn.width, 1);
  EXPECT_FALSE(R_SetSpriteByIndex(&pn, 1));  // a sprite without frames
  // Only five sprites are defined here, so this index lies past the table and has to be refused
  // before it is used.
  EXPECT_FALSE(R_SetSpriteByIndex(&pn, 144));
  EXPECT_TRUE(R_SetSpriteByName(&pn, "SIXTA2"));
  EXPECT_FALSE(R_SetSpriteByName(&pn, "SIXTA0"));
  // The call before had left the number of SIXTA2 in the record, so this shows that a failed
  // lookup overwrites it with -1.
  EXPECT_EQ(pn.lumpnum, -1);
}

// Meant for the child process of a death test, so what it adds to the global list never reaches
// the parent and each call starts from an empty one. Death tests match standard error, hence the
// redirection before anything is printed.
void LoadSprites(const std::vector<std::string> &names, const char *sprite)
{
  StdoutToStderr();
  Sprites(names);
  DataTest::Load();
  R_InitSpriteLumps();
  const char *list[] = {sprite, nullptr};
  R_InitSprites(list);
}

TEST_F(DataTest, BadSpriteNamesAreFatal)
{
  // Once a frame has one numbered rotation it needs all of 1 to 8; here 3 to 8 are absent.
  EXPECT_EXIT(LoadSprites({"BADSA1", "BADSA2"}, "BADS"), testing::ExitedWithCode(255),
              "R_InitSprites: Sprite BADS frame A is missing rotations");
  // Rotation letters continue after 9, with A as 10 and G as 16. H would be 17, one past the last
  // slot.
  EXPECT_EXIT(LoadSprites({"BADSAH"}, "BADS"), testing::ExitedWithCode(255),
              "R_InstallSpriteLump: Bad frame characters in lump [0-9]+");
  // The character '^' is 29 places after 'A', which is beyond the frames a sprite may have.
  EXPECT_EXIT(LoadSprites({"BADS^0"}, "BADS"), testing::ExitedWithCode(255),
              "R_InstallSpriteLump: Bad frame characters in lump");
}

// 33 rows of 256 bytes make 8448, one row less than the 34 of a full colormap. The child inherits
// the WADs the parent has open, so they are released before the new load.
void LoadThinColormap()
{
  StdoutToStderr();
  W_ReleaseAllWads();
  lumps = {{"C_START", {}}, {"THINMAP", std::vector<uint8_t>(256 * 33, 1)}, {"C_END", {}}};
  DataTest::Load();
  R_InitColormaps();
}

void LoadShortTranmap()
{
  StdoutToStderr();
  W_ReleaseAllWads();
  // One byte short of the 256 x 256 entries a map needs.
  lumps = {{"TRANMAP", std::vector<uint8_t>(65535)}};
  DataTest::Load();
  R_InitTranMap(0);
}

TEST_F(DataTest, ColormapsStayMappedAndAreChecked)
{
  std::vector<uint8_t> fog(34 * 256, 7);
  lumps = {{"C_START", {}}, {"FOGMAP", fog}, {"C_END", {}}};
  Load();
  R_InitColormaps();
  ASSERT_EQ(numcolormaps, 2);
  // The table holds the address of the cached lump itself and no copy, so the lump must stay
  // cached for as long as the table is used. Entry 0 is COLORMAP, and lumps between the markers
  // follow.
  EXPECT_EQ(colormaps[0], W_CacheLumpNum(W_GetNumForName("COLORMAP")));
  // The last byte of the last of the 34 rows, offset 8703.
  EXPECT_EQ(colormaps[1][33 * 256 + 255], 7);
  EXPECT_EQ(R_ColormapNumForName("FOGMAP"), 1);
  EXPECT_EQ(R_ColormapNumForName("colormap"), 0);

  EXPECT_EXIT(LoadThinColormap(), testing::ExitedWithCode(255),
              "R_InitColormaps: colormap THINMAP holds 8448 bytes");
}

TEST_F(DataTest, ATranmapLumpIsTakenAsItIs)
{
  std::vector<uint8_t> tranmap(65536);
  // A recognisable pattern that no colour mixing would produce, so a map computed from the palette
  // could not pass for it. Entry 1000 is 31000 modulo 256, which is 24.
  for (size_t i = 0; i < tranmap.size(); i++)
    tranmap[i] = (uint8_t)(i * 31);
  lumps = {{"TRANMAP", tranmap}};
  Load();
  R_InitTranMap(0);
  ASSERT_NE(main_tranmap, nullptr);
  // The same address means that the lump is used in place.
  EXPECT_EQ(main_tranmap, W_CacheLumpNum(W_CheckNumForName("TRANMAP", ns_global)));
  EXPECT_EQ(main_tranmap[1000], (uint8_t)(1000 * 31));

  EXPECT_EXIT(LoadShortTranmap(), testing::ExitedWithCode(255), "R_InitTranMap: TRANMAP holds 65535 bytes");
}

TEST_F(DataTest, PictureRecordsForTheScreens)
{
  lumps = {{"M_DOOR", SolidPicture(5, 3, 1, -2, 4)}};
  Load();
  R_InitFlats();
  patchnum_t pn;
  R_SetPatchNum(&pn, "M_DOOR");
  EXPECT_EQ(pn.width, 5);
  EXPECT_EQ(pn.height, 3);
  EXPECT_EQ(pn.leftoffset, -2);
  EXPECT_EQ(pn.topoffset, 4);
  EXPECT_EQ(pn.lumpnum, W_GetNumForName("M_DOOR"));
  EXPECT_EQ(patches[pn.lumpnum].locks, 0u);  // locked only for the copy
  EXPECT_FALSE(R_SetPatchByName(&pn, "M_NONE"));
  R_SetFloorNum(&pn, "TESTFLAT");
  EXPECT_EQ(pn.width, 64);
  EXPECT_EQ(pn.leftoffset, 0);
  // For a flat, lumpnum holds the flat's own number, counted from firstflat, and not a WAD lump
  // number as in the picture record above.
  EXPECT_EQ(pn.lumpnum, R_FlatNumForName("TESTFLAT"));
}

// A texture directory of one texture of the given size and no pictures.
std::vector<uint8_t> OneTexture(const char *name, int width, int height)
{
  // The directory is a count of 1 and the offset 8, both little-endian, followed by the 22-byte
  // record. Width and height go into their low bytes alone, so sizes up to 255 work, and the name
  // may have at most 8 characters.
  std::vector<uint8_t> t = {1, 0, 0, 0, 8, 0, 0, 0};
  std::vector<uint8_t> rec(22, 0);
  memcpy(rec.data(), name, strlen(name));
  rec[12] = (uint8_t)width;
  rec[14] = (uint8_t)height;
  t.insert(t.end(), rec.begin(), rec.end());
  return t;
}

TEST_F(DataTest, ATextureWithoutASizeIsTakenAsOnePixel)
{
  lumps = {{"PNAMES", {0, 0, 0, 0}}, {"TEXTURE1", OneTexture("FLATWALL", 64, 0)}};
  Load();
  R_InitTextures();
  ASSERT_EQ(numtextures, 1);
  EXPECT_EQ(textures[0]->height, 1);
  EXPECT_EQ(textureheight[0], FRACUNIT);
  // Load() set up the patch tables before any texture was known. They are built again now that
  // numtextures is 1, so that the composite below has an entry.
  R_FlushAllPatches();
  R_InitPatches();
  const rpatch_t *t = R_CacheTextureCompositePatchNum(0);
  EXPECT_EQ(t->height, 1);
  // Columns wrap for negative numbers too: 12345 % 64 is 57, and 64 - 57 gives column 7. The outer
  // remainder covers a multiple of 64, which would otherwise give column 64.
  EXPECT_EQ(R_GetTextureColumn(t, -12345), t->columns[(64 - 12345 % 64) % 64].pixels);
  R_UnlockTextureCompositePatchNum(0);
}

TEST(Precache, ALevelsFlatsAndPicturesAreLoaded)
{
  LoadBareLevel();
  int floor = firstflat + R_FlatNumForName("FLOOR1");
  int wall = textures[R_TextureNumForName("STONE1")]->patches[0].patch;
  // Loading the level may already have cached these lumps. Purging them first, with the assertion
  // to prove it, makes precaching the one cause of what is found afterwards.
  Z_FreeTags(PU_CACHE, PU_CACHE);
  ASSERT_EQ(cachelump[floor].cache, nullptr);
  R_PrecacheLevel();
  EXPECT_NE(cachelump[floor].cache, nullptr);
  // No lock may remain, or the zone could not reclaim the flat when memory runs short.
  EXPECT_EQ(cachelump[floor].locks, 0);
  EXPECT_NE(cachelump[wall].cache, nullptr);
  // Looks for a flat that is neither the floor nor the ceiling: with FLOOR1 as 0 and CEIL1 as 1
  // this ends at 2.
  int other = R_FlatNumForName("FLOOR1") == 0 ? 1 : 0;
  if (other == R_FlatNumForName("CEIL1"))
    other = 2;
  EXPECT_EQ(cachelump[firstflat + other].cache, nullptr);  // not in the level

  timingdemo = vtrue;  // a timed demo loads nothing ahead
  Z_FreeTags(PU_CACHE, PU_CACHE);
  R_PrecacheLevel();
  EXPECT_EQ(cachelump[floor].cache, nullptr);
  // The flag is global and would switch off precaching for later tests.
  timingdemo = vfalse;
  W_ReleaseAllWads();
}

//
// The sample main data file's pictures
//

// Every state reachable from a set of states, following their next states.
void Reachable(std::vector<int> starts, std::set<int> *out)
{
  // State 0 ends a chain. A state already in the set ends it too, which stops animations that loop
  // (5 to 6 and back to 5) and avoids walking a tail shared with an earlier start again.
  for (int s : starts)
    while (s > 0 && s < NUMSTATES && out->insert(s).second)
      s = states[s].nextstate;
}

TEST(SamplePictures, EveryThingOfTheMapsHasTheSpriteFramesItShows)
{
  LoadLevelWads();
  R_FlushAllPatches();
  R_InitPatches();
  R_InitSprites(sprnames);

  // The things of every map, the player, what monsters fire and drop, the
  // effects, and the weapons the player starts with and picks up.
  std::set<int> types = {MT_PLAYER, MT_CLIP, MT_TROOPSHOT, MT_HEADSHOT, MT_BRUISERSHOT,
                         MT_PUFF, MT_BLOOD, MT_TFOG, MT_IFOG};
  for (int m = 1; m <= 30; m++) {
    int lump = W_GetNumForName(Num("MAP%02d", m).c_str()) + 1;  // THINGS follows the marker
    ASSERT_STREQ(W_GetLumpInfoByNum(lump)->name, "THINGS");
    const uint8_t *t = (const uint8_t *)W_CacheLumpNum(lump);
    // A thing record is 10 bytes with its type number at bytes 6 and 7, low byte first: 0xB9 0x0B
    // is 3001. A number that matches no type, as a player start's may, adds nothing.
    for (int i = 0; i + 10 <= W_LumpLength(lump); i += 10) {
      int ednum = t[i + 6] | t[i + 7] << 8;
      for (int k = 0; k < NUMMOBJTYPES; k++)
        if (mobjinfo[k].vornednum == ednum)
          types.insert(k);
    }
  }
  std::set<int> reach;
  for (int k : types) {
    const mobjinfo_t &mi = mobjinfo[k];
    // Fields that hold state 0, for instance a thing that cannot attack, drop out inside
    // Reachable().
    Reachable({mi.spawnstate, mi.seestate, mi.painstate, mi.meleestate, mi.missilestate, mi.deathstate,
               mi.xdeathstate, mi.raisestate},
              &reach);
  }
  for (int w : {wp_fist, wp_pistol, wp_shotgun, wp_chaingun}) {
    const weaponinfo_t &wi = weaponinfo[w];
    Reachable({wi.upstate, wi.downstate, wi.readystate, wi.atkstate, wi.flashstate}, &reach);
  }
  // Guards against a passing test that looked at nothing: nine types are listed by hand, so at
  // least 22 must have come from the maps.
  EXPECT_GT(types.size(), 30u);

  for (int s : reach) {
    // Bit 15 of the frame marks it as full bright and is not part of the frame number; 0x8001
    // means frame 1.
    int sprite = states[s].sprite, frame = states[s].frame & 0x7FFF;
    ASSERT_LT(frame, sprites[sprite].numframes) << sprnames[sprite] << " state " << s;
    const spriteframe_t *f = &sprites[sprite].spriteframes[frame];
    // Converts the picture of each slot, mirrored or copied ones too. Each cached patch is
    // unlocked again so that the final flush finds no locks.
    for (int r = 0; r < 16; r++) {
      const rpatch_t *p = R_CachePatchNum(firstspritelump + f->lump[r]);
      EXPECT_GT(p->width, 0);
      R_UnlockPatchNum(firstspritelump + f->lump[r]);
    }
  }
  // The player turns: eight pictures, the far side mirrored.
  const spriteframe_t *walk = &sprites[SPR_PLAY].spriteframes[0];
  EXPECT_EQ(walk->rotate, 1);
  EXPECT_NE(walk->lump[0], walk->lump[4]);
  // Rotations 2 and 8 share one picture, and the flip bit of slot 14 turns it for the far side.
  EXPECT_EQ(walk->lump[2], walk->lump[14]);
  EXPECT_EQ(walk->flip & (1 << 14), 1 << 14);
  R_FlushAllPatches();
  W_ReleaseAllWads();
}

TEST(SamplePictures, ScreenPicturesAndCompositeWallsConvert)
{
  LoadLevelWads();
  R_FlushAllPatches();
  R_InitPatches();
  std::vector<std::string> names = {"STBAR", "STARMS", "STTPRCNT", "STTMINUS", "STFGOD0", "STFDEAD0",
                                    "M_SKULL1", "M_SKULL2", "M_THERML", "M_THERMM", "M_THERMR", "M_THERMO",
                                    "M_VORN", "M_NGAME", "WIMINUS", "WIPCNT", "WIURH0", "WISPLAT", "TITLEPIC",
                                    "INTERPIC", "HELP2", "CROSS1", "HUDMED", "BOXUL", "BOXLR"};
  for (int c = 33; c <= 96; c++)
    names.push_back(Num("STCFN%.3d", c));
  for (int d = 0; d <= 9; d++)
    for (const char *f : {"STTNUM%d", "STYSNUM%d", "STGNUM%d", "WINUM%d", "DIG%d"})
      names.push_back(Num(f, d));
  // Num() takes a single number, so the second digit is appended by hand: "STFST4" and "2" give
  // STFST42.
  for (int p = 0; p < 5; p++)
    for (int l = 0; l < 3; l++)
      names.push_back(Num("STFST%d", p) + std::to_string(l));
  for (const std::string &n : names) {
    // This lookup returns a negative number for a missing name, so the failure can print which
    // picture is absent.
    int lump = W_CheckNumForName(n.c_str(), ns_global);
    ASSERT_GE(lump, 0) << n;
    EXPECT_GT(R_NumPatchWidth(lump), 0) << n;
  }
  EXPECT_EQ(R_NumPatchWidth(W_GetNumForName("TITLEPIC")), 320);
  EXPECT_EQ(R_NumPatchHeight(W_GetNumForName("TITLEPIC")), 200);
  EXPECT_EQ(R_NumPatchWidth(W_GetNumForName("STBAR")), 320);
  EXPECT_EQ(R_NumPatchHeight(W_GetNumForName("STBAR")), 32);
  EXPECT_EQ(R_NumPatchHeight(W_GetNumForName("STCFN065")), 8);  // the line height of the small font

  // Every wall texture composes; those of several patches cover their width.
  int several = 0;
  for (int i = 0; i < numtextures; i++) {
    const rpatch_t *t = R_CacheTextureCompositePatchNum(i);
    EXPECT_EQ(t->width, textures[i]->width);
    if (textures[i]->patchcount > 1) {
      several++;
      // A column without posts would be a see-through gap that no patch covers.
      for (int x = 0; x < t->width; x++)
        EXPECT_GT(t->columns[x].numPosts, 0) << textures[i]->name << " column " << x;
    }
    R_UnlockTextureCompositePatchNum(i);
  }
  // Makes sure that the column check above ran on some textures at all.
  EXPECT_GE(several, 3);
  // Bars over brick: the brick shows through the gaps, so nothing is missing.
  const rpatch_t *bars = R_CacheTextureCompositePatchNum(R_TextureNumForName("BRICKBAR"));
  // One post of 128 rows means that the two layers have merged into a single solid run.
  EXPECT_EQ(bars->columns[8].numPosts, 1);
  EXPECT_EQ(bars->columns[8].posts[0].length, 128);
  R_UnlockTextureCompositePatchNum(R_TextureNumForName("BRICKBAR"));
  R_FlushAllPatches();
  W_ReleaseAllWads();
}

}  // namespace

// ---------------------------------------------------------------------------
// The name tables

namespace {

struct Tex {
  std::string name;
  int width, height;
  std::vector<int> patches;  // PNAMES numbers
};

// Each patch is placed at 0,0, so a texture with several patches stacks them on the same spot. The
// order of texs becomes the order of the directory.
std::vector<uint8_t> TextureLump(const std::vector<Tex> &texs)
{
  std::vector<ww_texture_t> out;
  for (const Tex &t : texs) {
    ww_texture_t w = {t.name, t.width, t.height, {}};
    for (int p : t.patches)
      w.patches.push_back({0, 0, p});
    out.push_back(w);
  }
  return WW_TextureLump(out);
}

// A WAD with one patch "WALL", the textures, the flats and a colormap range.
std::string DataWad(const std::vector<Tex> &tex1, const std::vector<Tex> &tex2,
                    const std::vector<std::string> &flats, const std::string &patchname = "WALL")
{
  // PNAMES holds one name, so 0 is the sole valid patch number. The lump stays WALL whatever
  // patchname says, which is how a test gets a name that no lump carries.
  ww_wad_t wad;
  WW_Init(&wad, "IWAD");
  std::vector<uint8_t> pnames;
  WW_PutLE32(&pnames, 1);
  WW_PutName(&pnames, patchname);
  WW_AddLump(&wad, "PNAMES", pnames);
  WW_AddLump(&wad, "WALL", std::vector<uint8_t>(16, 0));
  WW_AddLump(&wad, "TEXTURE1", TextureLump(tex1));
  if (!tex2.empty())
    WW_AddLump(&wad, "TEXTURE2", TextureLump(tex2));
  WW_AddLump(&wad, "COLORMAP", std::vector<uint8_t>(256 * 34, 0));
  WW_AddMarker(&wad, "S_START");
  WW_AddMarker(&wad, "S_END");
  WW_AddMarker(&wad, "C_START");
  WW_AddLump(&wad, "FOGMAP", std::vector<uint8_t>(256 * 34, 0));
  WW_AddMarker(&wad, "C_END");
  WW_AddMarker(&wad, "F_START");
  for (const std::string &f : flats)
    WW_AddLump(&wad, f, std::vector<uint8_t>(4096, 0));
  WW_AddMarker(&wad, "F_END");
  // Files are numbered in the order they are made. The death test in LookupsAndWidthMasks expects
  // data0.wad, so its call has to be the first one in the process.
  static int n;
  return WriteWad(MakeTempDir() + "/data" + std::to_string(n++) + ".wad", wad);
}

// R_InitData() reads the directory that W_Init() builds from the added file, so these calls cannot
// change places. Releasing first keeps an earlier test's lumps out of the lookups.
void LoadData(const std::string &path)
{
  W_ReleaseAllWads();
  D_AddFile(path.c_str(), source_iwad);
  W_Init();
  R_InitData();
}

TEST(TextureNames, LookupsAndWidthMasks)
{
  LoadData(DataWad({{"-", 8, 8, {0}}, {"WIDE", 65, 128, {0}}, {"SQUARE", 64, 64, {0}}, {"THIN", 1, 16, {0}},
                    {"TWICE", 8, 8, {0}}},
                   {{"TWICE", 16, 16, {0}}, {"LATER", 32, 72, {0}}}, {"-N0_TEX-", "FLOOR"}));
  // TEXTURE1 supplies numbers 0 to 4 and TEXTURE2 goes on with 5 and 6. TWICE thus exists as 4 and
  // 5, and lookups find the lower one.
  EXPECT_EQ(numtextures, 7);
  EXPECT_EQ(R_CheckTextureNumForName("wide"), 1);  // without regard to case
  EXPECT_EQ(R_CheckTextureNumForName("TWICE"), 4);  // TEXTURE1's wins
  EXPECT_EQ(R_CheckTextureNumForName("LATER"), 6);
  // A name that begins with a dash means "no texture" and gives 0, whatever follows the dash.
  EXPECT_EQ(R_CheckTextureNumForName("-ANYTHING"), 0);
  EXPECT_EQ(R_CheckTextureNumForName("NOPE"), -1);
  // The mask is the largest power of two within the width, less one: 65 falls back to 64 and gives
  // 63, and a width of 1 gives 0.
  EXPECT_EQ(textures[1]->widthmask, 63u);
  EXPECT_EQ(textures[2]->widthmask, 63u);
  EXPECT_EQ(textures[3]->widthmask, 0u);
  EXPECT_EQ(textureheight[6], 72 << 16);
  EXPECT_EQ(texturetranslation[6], 6);
  // An 8-character name need not be terminated.
  const char eight[8] = {'L', 'A', 'T', 'E', 'R', 0, 'X', 'Y'};
  EXPECT_EQ(R_CheckTextureNumForName(eight), 6);

  testing::internal::CaptureStdout();
  EXPECT_EQ(R_SafeTextureNumForName("NOPE", 3), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "bad texture 'NOPE' in sidedef 3\n");
  EXPECT_DEATH(
      {
        StdoutToStderr();
        R_TextureNumForName("NOPE");
      },
      "R_TextureNumForName: The file .*data0.wad seems incompatible with \"VORN\".\n.*"
      "R_TextureNumForName: NOPE not found");
}

TEST(TextureNames, FlatsAndColormaps)
{
  LoadData(DataWad({{"-", 8, 8, {0}}}, {}, {"-N0_TEX-", "FLOOR", "SKYFLAT"}));
  EXPECT_EQ(numflats, 3);
  EXPECT_EQ(R_FlatNumForName("SKYFLAT"), 2);
  testing::internal::CaptureStdout();
  // An unknown flat falls back to -N0_TEX-, which is flat 0 in this WAD. The second half of the
  // test leaves that flat out, and the same lookup then becomes fatal.
  EXPECT_EQ(R_FlatNumForName("NOFLAT"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "R_FlatNumForName: NOFLAT not found\n");
  EXPECT_EQ(flattranslation[2], 2);
  EXPECT_EQ(R_ColormapNumForName("colormap"), 0);
  EXPECT_EQ(R_ColormapNumForName("FOGMAP"), 1);
  // FLOOR exists as a lump but lies outside the colormap markers.
  EXPECT_EQ(R_ColormapNumForName("FLOOR"), -1);

  std::string without = DataWad({{"-", 8, 8, {0}}}, {}, {"FLOOR"});
  EXPECT_DEATH(
      {
        StdoutToStderr();
        LoadData(without);
        R_FlatNumForName("NOFLAT");
      },
      "R_FlatNumForName: NOFLAT not found\n(.|\n)*R_FlatNumForName: -N0_TEX- not found");
}

TEST(TextureNames, BrokenDirectoriesStopTheStartUp)
{
  // PNAMES has one entry, so patch 0 of HOLE is fine and patch 5 is out of range. That makes the
  // single error the last message counts.
  std::string missing = DataWad({{"-", 8, 8, {0}}, {"HOLE", 8, 8, {0, 5}}}, {}, {"-N0_TEX-"});
  EXPECT_DEATH(
      {
        StdoutToStderr();
        LoadData(missing);
      },
      "R_InitTextures: Missing patch 5 in texture HOLE.*R_InitTextures: The file .* seems to be "
      "incompatible with \"VORN\".*R_InitTextures: 1 errors");

  // A name of PNAMES that no lump has is a warning in development mode only,
  // while no texture uses it.
  std::string unused = DataWad({{"-", 8, 8, {}}}, {}, {"-N0_TEX-"}, "NOSUCH");
  for (bool dev : {false, true}) {
    devparm = dev;
    testing::internal::CaptureStdout();
    LoadData(unused);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("\nWarning: patch NOSUCH, index 0 does not exist") != std::string::npos, dev) << out;
  }
  devparm = vfalse;
  R_FlushAllPatches();  // development mode sized the composites' table for these textures

  // The same unresolved name, but now the texture uses it as patch 0, and the warning turns into a
  // fatal error.
  std::string unnamed = DataWad({{"-", 8, 8, {0}}}, {}, {"-N0_TEX-"}, "NOSUCH");
  EXPECT_DEATH(
      {
        StdoutToStderr();
        LoadData(unnamed);
      },
      "R_InitTextures: Missing patch 0 in texture -");

  // A texture offset past its lump, and a count its lump cannot hold.
  for (int cut : {0, 1}) {
    ww_wad_t wad;
    WW_Init(&wad, "IWAD");
    std::vector<uint8_t> pnames = {0, 0, 0, 0};
    WW_AddLump(&wad, "PNAMES", pnames);
    std::vector<uint8_t> tex = TextureLump({{"-", 8, 8, {}}});
    // The directory's one record starts at byte 8. Either the lump is cut to 10 bytes, so two
    // bytes of the record are left, or the low byte of its offset becomes 0xf0, which points to
    // byte 240 of a much shorter lump.
    if (cut)
      tex.resize(10);
    else
      tex[4] = 0xf0;
    WW_AddLump(&wad, "TEXTURE1", tex);
    WW_AddMarker(&wad, "F_START");
    WW_AddMarker(&wad, "F_END");
    std::string path = WriteWad(MakeTempDir() + "/bad.wad", wad);
    EXPECT_DEATH(
        {
          StdoutToStderr();
          LoadData(path);
        },
        "R_InitTextures: Bad texture directory");
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Texture sizes the drawers cannot take

namespace {

// A texture of the sample's first wall picture, repeated across its width.
Tex SizedTexture(const std::string &name, int width, int height, int picture)
{
  return {name, width, height, {picture}};
}

// Rooms walled with textures too tall, too wide or too big: each is cut or
// taken as missing at load, with a warning naming it, and a drawn frame of
// each room shows the cut walls (the first frame once looped for ever at a
// height of 32768 and read outside the column at 40000).
TEST(TextureSizes, OversizeTexturesAreCutOrMissingAndTheirRoomsDraw)
{
  std::vector<ml_lump_t> sample;
  std::string ident;
  std::string bytes = ReadFileText(SampleWadPath());
  ASSERT_TRUE(ML_ReadWad(std::vector<uint8_t>(bytes.begin(), bytes.end()), &ident, &sample));
  // The added WAD brings no PNAMES of its own, so its textures count into the sample's list. The
  // number of PSTONE1 has to be looked up there.
  const std::vector<uint8_t> &pnames = sample[(size_t)ML_Find(sample, "PNAMES")].data;
  int stone = -1;
  // A 4-byte count is followed by 8-byte names. Names need not end in a zero, so the comparison is
  // limited to 8 characters, and the loop stops before a name that would run past the lump.
  for (int i = 0; stone < 0 && 4 + 8 * i + 8 <= (int)pnames.size(); i++)
    if (!strncmp((const char *)pnames.data() + 4 + 8 * i, "PSTONE1", 8))
      stone = i;
  ASSERT_GE(stone, 0);

  // A null warning marks the texture that sits exactly on the limit and must load untouched. HUGE
  // passes the limit on each side, but its area of more than a thousand million texels is refused.
  struct Case {
    Tex tex;
    const char *warning;
    int width, height;  // as loaded; 0 when missing
  } cases[] = {
      {SizedTexture("TALL40K", 64, 40000, stone), "texture TALL40K is 64x40000; taken as at most 32767x32767",
       64, 32767},
      {SizedTexture("TALL32K", 64, 32768, stone), "texture TALL32K is 64x32768; taken as at most 32767x32767",
       64, 32767},
      {SizedTexture("TALLEST", 64, 32767, stone), nullptr, 64, 32767},
      {SizedTexture("WIDEFFFF", 0xFFFF, 128, stone),
       "texture WIDEFFFF is 65535x128; taken as at most 32767x32767", 32767, 128},
      {SizedTexture("HUGE", 32767, 32767, stone), "texture HUGE (32767x32767) is too big to draw; taken as missing",
       0, 0},
  };
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  std::vector<Tex> tex2;
  map_texts_t maps;
  // Case i is shown in map i + 1, which the drawing loop below relies on. The name has room for
  // one digit, so at most nine cases fit.
  for (size_t i = 0; i < std::size(cases); i++) {
    tex2.push_back(cases[i].tex);
    maps.push_back({"MAP0" + std::to_string(i + 1),
                    "sector floor=0 ceil=128 floorflat=FLOOR1 ceilflat=CEIL1 light=255 wall=" +
                        cases[i].tex.name + "\n  rect 0,0 256,256\nthing 1 128,128\n"});
  }
  WW_AddLump(&wad, "TEXTURE2", TextureLump(tex2));
  AddMaps(&wad, maps);
  std::string pwad = WriteWad(MakeTempDir() + "/sizes.wad", wad);

  // The harness captures standard output itself while it loads: this
  // capture goes around it, at the descriptor.
  std::string logpath = MakeTempDir() + "/log.txt";
  // Text still buffered belongs to the old output and has to leave before the descriptor is
  // swapped. The flush after loading does the same for the log before the descriptor is put back.
  fflush(stdout);
  int saved = dup(1), logfd = open(logpath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(logfd, 1);
  RS_SetResolution(320, 200);
  RS_LoadData({pwad});
  fflush(stdout);
  dup2(saved, 1);
  close(saved);
  close(logfd);
  std::string log = ReadFileText(logpath);
  for (size_t i = 0; i < std::size(cases); i++) {
    const Case &c = cases[i];
    SCOPED_TRACE(c.tex.name);
    if (c.warning) {
      EXPECT_NE(log.find(std::string("R_InitTextures: ") + c.warning), std::string::npos) << log;
    }
    int t = R_CheckTextureNumForName(c.tex.name.c_str());
    // A refused texture must not be found by name, and its room is not drawn.
    if (!c.width) {
      EXPECT_EQ(t, -1);
      continue;
    }
    ASSERT_GE(t, 0);
    EXPECT_EQ(textures[t]->width, c.width);
    EXPECT_EQ(textures[t]->height, c.height);
    // Heights are kept in 16.16 fixed point. 32767 << 16 still fits a signed 32-bit value, while
    // 32768 << 16 would not, which is where the limit comes from.
    EXPECT_EQ(textureheight[t], c.height << FRACBITS);

    // Near and far: the far wall steps many rows a pixel through the
    // texture's last rows.
    RS_StartLevel((int)i + 1);
    RS_SetView(16, 128, 0);
    RS_Render();
    // The middle pixel of a 320 x 200 frame must have been written with something other than
    // black.
    EXPECT_NE(RS_Pixel(160, 100), 0u);
    RS_SetView(250, 128, 180, 0, 120);
    RS_Render();
    EXPECT_NE(RS_Pixel(160, 100), 0u);
  }
}

}  // namespace
