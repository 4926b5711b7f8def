// Texture, flat and colormap names: the directories as read, lookups and
// their fallbacks, and the faults that stop the start-up.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d_files.h"
#include "r_data.h"
#include "test_support.h"
#include "w_wad.h"
#include "wad_fixtures.h"

namespace {

struct Tex {
  std::string name;
  int width, height;
  std::vector<int> patches;  // PNAMES numbers
};

std::vector<uint8_t> TextureLump(const std::vector<Tex> &texs)
{
  std::vector<uint8_t> out;
  WW_PutLE32(&out, (uint32_t)texs.size());
  uint32_t offset = 4 + 4 * (uint32_t)texs.size();
  for (const Tex &t : texs) {
    WW_PutLE32(&out, offset);
    offset += 22 + 10 * (uint32_t)t.patches.size();
  }
  for (const Tex &t : texs) {
    WW_PutName(&out, t.name);
    WW_PutLE32(&out, 0);
    WW_PutLE16(&out, (uint16_t)t.width);
    WW_PutLE16(&out, (uint16_t)t.height);
    WW_PutLE32(&out, 0);
    WW_PutLE16(&out, (uint16_t)t.patches.size());
    for (int p : t.patches) {
      WW_PutLE16(&out, 0);
      WW_PutLE16(&out, 0);
      WW_PutLE16(&out, (uint16_t)p);
      WW_PutLE16(&out, 0);
      WW_PutLE16(&out, 0);
    }
  }
  return out;
}

// A WAD with one patch "WALL", the textures, the flats and a colormap range.
std::string DataWad(const std::vector<Tex> &tex1, const std::vector<Tex> &tex2,
                    const std::vector<std::string> &flats, const std::string &patchname = "WALL")
{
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
  WW_AddMarker(&wad, "C_START");
  WW_AddLump(&wad, "FOGMAP", std::vector<uint8_t>(256 * 34, 0));
  WW_AddMarker(&wad, "C_END");
  WW_AddMarker(&wad, "F_START");
  for (const std::string &f : flats)
    WW_AddLump(&wad, f, std::vector<uint8_t>(4096, 0));
  WW_AddMarker(&wad, "F_END");
  static int n;
  return WriteWad(MakeTempDir() + "/data" + std::to_string(n++) + ".wad", wad);
}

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
  EXPECT_EQ(numtextures, 7);
  EXPECT_EQ(R_CheckTextureNumForName("wide"), 1);  // without regard to case
  EXPECT_EQ(R_CheckTextureNumForName("TWICE"), 4);  // TEXTURE1's wins
  EXPECT_EQ(R_CheckTextureNumForName("LATER"), 6);
  EXPECT_EQ(R_CheckTextureNumForName("-ANYTHING"), 0);
  EXPECT_EQ(R_CheckTextureNumForName("NOPE"), -1);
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
  EXPECT_EQ(R_FlatNumForName("NOFLAT"), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "R_FlatNumForName: NOFLAT not found\n");
  EXPECT_EQ(flattranslation[2], 2);
  EXPECT_EQ(R_ColormapNumForName("colormap"), 0);
  EXPECT_EQ(R_ColormapNumForName("FOGMAP"), 1);
  EXPECT_EQ(R_ColormapNumForName("FLOOR"), -1);

  std::string without = DataWad({{"-", 8, 8, {0}}}, {}, {"FLOOR"});
  EXPECT_DEATH(
      {
        StdoutToStderr();
        LoadData(without);
        R_FlatNumForName("NOFLAT");
      },
      "R_FlatNumForName: -N0_TEX- not found");
}

TEST(TextureNames, BrokenDirectoriesStopTheStartUp)
{
  std::string missing = DataWad({{"-", 8, 8, {0}}, {"HOLE", 8, 8, {0, 5}}}, {}, {"-N0_TEX-"});
  EXPECT_DEATH(
      {
        StdoutToStderr();
        LoadData(missing);
      },
      "R_InitTextures: Missing patch 5 in texture HOLE.*R_InitTextures: The file .* seems to be "
      "incompatible with \"VORN\".*R_InitTextures: 1 errors");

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
