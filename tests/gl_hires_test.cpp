// High-resolution replacements without a context: the search of an
// external tree (templates probed once, "-ck" folders only with their
// marker, DDS beside the image, the add-on rule and its override, names
// that would leave the folder, paths that do not fit); DDS files made by our
// own DXT1 writer and damaged copies of them (sizes and codes refused
// before anything is allocated, data capped by what the file holds), and
// ".cache" files: written through a temporary file and read back, never
// replaced, ignored but kept when stale, truncated or of impossible sizes,
// and a write that cannot happen warns and leaves no file. The 5-bit colour
// table of the sample palette and of a palette of repeated entries against
// a brute-force nearest search. In a window on a private X server: PNG and
// TGA lumps replace flats and a corrupt one warns and keeps its texture; a
// DDS file beats a PNG; and, in runs without non-power-of-two textures, a
// DDS of another size falls back to its PNG, a padded picture leaves its
// cache file, the next run reads it, and a stale one is decoded around and
// kept.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "g_state.h"
#include "gl_api.h"
#include "gl_dds.h"
#include "gl_hires.h"
#include "gl_main.h"
#include "gl_texture.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "picture_lumps.h"
#include "r_data.h"
#include "r_draw.h"
#include "r_main.h"
#include "SDL/i_sshot.h"
#include "render_support.h"
#include "test_support.h"
#include "v_palette.h"
#include "w_wad.h"
#include "wad_fixtures.h"
#include "z_zone.h"

extern "C" const char *__asan_default_options(void)
{
  return "detect_leaks=0";
}

namespace {

void PutLE32(std::vector<uint8_t> &v, size_t at, uint32_t x)
{
  for (int i = 0; i < 4; i++)
    v[at + (size_t)i] = (uint8_t)(x >> (8 * i));
}

// A DXT1 file of RGBA texels: every 4 x 4 block is its first texel's colour
// in 5:6:5, both end colours equal and every index 0; then the smaller
// levels of a mip chain when asked, each of the halved picture's blocks.
std::vector<uint8_t> WriteDXT1(int width, int height, int levels, const char *fourcc = "DXT1")
{
  std::vector<uint8_t> file(128, 0);
  memcpy(file.data(), "DDS ", 4);
  PutLE32(file, 4, 124);
  PutLE32(file, 4 + 8, (uint32_t)height);
  PutLE32(file, 4 + 12, (uint32_t)width);
  PutLE32(file, 4 + 16, (uint32_t)(((width + 3) / 4) * ((height + 3) / 4) * 8));
  PutLE32(file, 4 + 24, (uint32_t)levels);
  memcpy(file.data() + 4 + 80, fourcc, 4);
  int w = width, h = height;
  for (int level = 0; level < std::max(levels, 1); level++) {
    for (int b = 0; b < ((std::max(w, 1) + 3) / 4) * ((std::max(h, 1) + 3) / 4); b++) {
      const uint16_t c = (uint16_t)(0xf800 | (level << 5));
      const uint8_t block[8] = {(uint8_t)c, (uint8_t)(c >> 8), (uint8_t)c, (uint8_t)(c >> 8), 0, 0, 0, 0};
      file.insert(file.end(), block, block + 8);
    }
    w /= 2;
    h /= 2;
  }
  return file;
}

std::string Save(const std::string &path, const std::vector<uint8_t> &bytes)
{
  FILE *f = fopen(path.c_str(), "wb");
  EXPECT_NE(f, nullptr) << path;
  if (f) {
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
  }
  return path;
}

std::vector<uint8_t> Load(const std::string &path)
{
  std::vector<uint8_t> out;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f)
    return out;
  int c;
  while ((c = fgetc(f)) != EOF)
    out.push_back((uint8_t)c);
  fclose(f);
  return out;
}

std::vector<std::string> FilesIn(const std::string &dir)
{
  std::vector<std::string> names;
  DIR *d = opendir(dir.c_str());
  while (d) {
    struct dirent *e = readdir(d);
    if (!e)
      break;
    if (strcmp(e->d_name, ".") && strcmp(e->d_name, ".."))
      names.push_back(e->d_name);
  }
  if (d)
    closedir(d);
  return names;
}

void Touch(const std::string &path)
{
  std::string dir = path.substr(0, path.rfind('/'));
  std::string made;
  for (size_t at = 1; at != std::string::npos; at = dir.find('/', at + 1)) {
    made = dir.substr(0, dir.find('/', at));
    mkdir(made.c_str(), 0755);
  }
  mkdir(dir.c_str(), 0755);
  Save(path, {1});
}

void APIENTRY NoCompressedUpload(GLenum, GLint, GLenum, GLsizei, GLsizei, GLint, GLsizei, const GLvoid *) {}

// A picture file of one colour: PNG through the screenshot writer, or an
// uncompressed 24-bit TGA (bottom row first).
std::vector<uint8_t> OneColourPNG(const std::string &path, int w, int h, const uint8_t rgb[3])
{
  std::vector<uint8_t> pixels((size_t)w * h * 3);
  for (size_t i = 0; i < pixels.size(); i++)
    pixels[i] = rgb[i % 3];
  EXPECT_EQ(I_WritePNG(path.c_str(), pixels.data(), w, h), 0);
  return Load(path);
}

std::vector<uint8_t> OneColourTGA(int w, int h, const uint8_t rgb[3])
{
  std::vector<uint8_t> tga(18, 0);
  tga[2] = 2;
  tga[12] = (uint8_t)w;
  tga[13] = (uint8_t)(w >> 8);
  tga[14] = (uint8_t)h;
  tga[15] = (uint8_t)(h >> 8);
  tga[16] = 24;
  for (int i = 0; i < w * h; i++) {
    tga.push_back(rgb[2]);
    tga.push_back(rgb[1]);
    tga.push_back(rgb[0]);
  }
  return tga;
}

const uint8_t kLumpPNG[3] = {10, 200, 30}, kLumpTGA[3] = {200, 40, 90};

// The sample data with an add-on file of pictures, some of names that
// would leave a folder, and of hi-res lumps for three flats: a PNG, a TGA
// and one that is no picture.
void LoadData(void)
{
  static std::vector<std::string> pwads;
  if (pwads.empty()) {
    RS_SetResolution(320, 200);
    ww_wad_t wad;
    WW_Init(&wad, "PWAD");
    const std::vector<TestColumn> columns = {{PostRun(0, 4, 100)}, {PostRun(0, 4, 101)}};
    for (const char *name : {"TP/SLASH", "TP..DOT", "TP\\BACK"})
      WW_AddLump(&wad, name, PictureLump(2, 4, 0, 0, columns));
    WW_AddLump(&wad, "TPADDON", PictureLump(3, 5, 0, 0, {columns[0], columns[1], columns[0]}));
    WW_AddMarker(&wad, "HI_START");
    WW_AddLump(&wad, "RSBLUE", OneColourPNG(MakeTempDir() + "/lump.png", 8, 8, kLumpPNG));
    WW_AddLump(&wad, "RSGREEN", OneColourTGA(4, 4, kLumpTGA));
    WW_AddLump(&wad, "RSRED", std::vector<uint8_t>(100, 0x5a));
    WW_AddMarker(&wad, "HI_END");
    pwads = {RS_WriteFixtureWad({}), WriteWad(MakeTempDir() + "/addon.wad", wad)};
  }
  RS_LoadData(pwads);
}

struct HiresFiles : ::testing::Test {
  std::string dir = MakeTempDir();
  void SetUp() override { gl_max_texture_size = 1024; }
  void TearDown() override { gl_max_texture_size = 0; }
};

}  // namespace

TEST_F(HiresFiles, DDSFilesAndTheirDamage)
{
  const std::vector<uint8_t> good = WriteDXT1(8, 8, 1);  // 4 blocks: 32 bytes
  std::vector<uint8_t> mipped = WriteDXT1(8, 8, 4);     // 4 + 1 + 1 + 1 blocks
  struct Case {
    const char *what;
    std::vector<uint8_t> bytes;
    bool ok;
    int bufsize, mipmaps;
    unsigned int format;
    int components;
  };
  std::vector<Case> cases = {
    {"one level", good, true, 32, 1, 0x83F1, 3},
    // Linear size 32 doubled for a chain, and the file holds 56 bytes.
    {"a mip chain", mipped, true, 56, 4, 0x83F1, 3},
    {"DXT3", WriteDXT1(8, 8, 1, "DXT3"), true, 32, 1, 0x83F2, 4},
    {"DXT5 chain", WriteDXT1(8, 8, 2, "DXT5"), true, 40, 2, 0x83F3, 4},  // 128 asked, 40 there
    {"another code", WriteDXT1(8, 8, 1, "DXT2"), false, 0, 0, 0, 0},
    {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 128), false, 0, 0, 0, 0},
    {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 100), false, 0, 0, 0, 0},
    {"empty", {}, false, 0, 0, 0, 0},
  };
  Case truncated = {"truncated data", good, true, 5, 1, 0x83F1, 3};
  truncated.bytes.resize(128 + 5);
  cases.push_back(truncated);
  Case magic = {"no magic", good, false, 0, 0, 0, 0};
  magic.bytes[3] = 'X';
  cases.push_back(magic);
  for (auto [offset, value] : {std::pair{4 + 12, 0u}, {4 + 8, 0u}, {4 + 12, 2048u}, {4 + 8, 0x40000000u},
                               {4 + 16, 0u}, {4 + 16, 0xffffffffu}}) {
    Case c = {"bad field", good, false, 0, 0, 0, 0};
    PutLE32(c.bytes, (size_t)offset, value);
    if (offset == 4 + 16 && value) {
      c.ok = true;  // a huge linear size reads only what is there
      c.bufsize = 32;
      c.mipmaps = 1;
      c.format = 0x83F1;
      c.components = 3;
    }
    cases.push_back(c);
  }

  for (const Case &c : cases) {
    const std::string path = Save(dir + "/t.dds", c.bytes);
    int bufsize = -1, mipmaps = -1;
    dds_image_t *image = ReadDDSFile(path.c_str(), &bufsize, &mipmaps);
    ASSERT_EQ(image != nullptr, c.ok) << c.what;
    if (!image)
      continue;
    EXPECT_EQ(bufsize, c.bufsize) << c.what;
    EXPECT_EQ(mipmaps, c.mipmaps) << c.what;
    EXPECT_EQ(image->format, c.format) << c.what;
    EXPECT_EQ(image->components, c.components) << c.what;
    EXPECT_EQ(image->width, 8) << c.what;
    EXPECT_EQ(image->height, 8) << c.what;
    EXPECT_EQ(memcmp(image->pixels, c.bytes.data() + 128, (size_t)bufsize), 0) << c.what;
    FreeDDSImage(image);
  }
  EXPECT_EQ(ReadDDSFile((dir + "/missing.dds").c_str(), NULL, NULL), nullptr);
}

TEST_F(HiresFiles, CacheFilesWrittenReadAndDistrusted)
{
  cons_output_mask = LO_INFO | LO_WARN | LO_ERROR;
  const std::string cache = dir + "/wall.png.cache";
  std::vector<uint8_t> pixels(3 * 2 * 4);
  for (size_t i = 0; i < pixels.size(); i++)
    pixels[i] = (uint8_t)(i * 7 + 1);

  ASSERT_TRUE(glq_HiRes_WriteCache(cache.c_str(), 3, 2, 1700000000, pixels.data()));
  EXPECT_EQ(FilesIn(dir), std::vector<std::string>{"wall.png.cache"});  // no temporary file left
  std::vector<uint8_t> file = Load(cache);
  ASSERT_EQ(file.size(), 12u + 24u);
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 12),
            (std::vector<uint8_t>{3, 0, 0, 0, 2, 0, 0, 0, 0x00, 0xf1, 0x53, 0x65}));
  int w = 0, h = 0;
  byte *back = glq_HiRes_ReadCache(cache.c_str(), 1700000000, &w, &h);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 24), pixels);
  Z_Free(back);

  // Stale: another image time reads nothing, and a second write keeps the
  // file as it is.
  EXPECT_EQ(glq_HiRes_ReadCache(cache.c_str(), 1700000001, &w, &h), nullptr);
  EXPECT_TRUE(glq_HiRes_WriteCache(cache.c_str(), 1, 1, 1700000001, pixels.data()));
  EXPECT_EQ(Load(cache), file);

  // Damaged files are ignored and kept.
  struct Case {
    const char *what;
    int32_t w, h;
    size_t pixel_bytes;
  };
  const Case bad[] = {
    {"truncated", 3, 2, 23},
    {"too long", 3, 2, 25},
    {"zero width", 0, 2, 0},
    {"negative height", 3, -2, 24},
    {"wider than a texture", 1025, 1, 4100},
    {"sizes whose product wraps", 0x40000001, 0x40000001, 4},
  };
  for (const Case &c : bad) {
    std::vector<uint8_t> bytes(12 + c.pixel_bytes, 9);
    PutLE32(bytes, 0, (uint32_t)c.w);
    PutLE32(bytes, 4, (uint32_t)c.h);
    PutLE32(bytes, 8, 77);
    const std::string path = Save(dir + "/bad.cache", bytes);
    EXPECT_EQ(glq_HiRes_ReadCache(path.c_str(), 77, &w, &h), nullptr) << c.what;
    EXPECT_EQ(glq_HiRes_ParseCache(bytes.data(), bytes.size(), 77, &w, &h), nullptr) << c.what;
    EXPECT_EQ(Load(path), bytes) << c.what;
  }
  EXPECT_EQ(glq_HiRes_ReadCache((dir + "/none.cache").c_str(), 77, &w, &h), nullptr);

  // A folder that cannot take the file: the warning names it and nothing
  // is left behind.
  std::vector<std::string> places = {dir + "/no/such/folder/x.png.cache"};
  const std::string locked = dir + "/locked";
  mkdir(locked.c_str(), 0555);
  if (geteuid() != 0)  // the superuser writes into any folder
    places.push_back(locked + "/x.png.cache");
  for (const std::string &place : places) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(glq_HiRes_WriteCache(place.c_str(), 3, 2, 5, pixels.data()));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("glq_HiRes_WriteCache: error writing '" + place + "'."),
              std::string::npos);
  }
  EXPECT_TRUE(FilesIn(locked).empty());
}

TEST(HiresSearch, ExternalTree)
{
  LoadData();
  const std::string tree = MakeTempDir();
  gl_texture_hires_dir = strdup(tree.c_str());  // without the closing slash: one is added
  gamemission = vorn2;
  gl_hires_override_pwads = 0;
  glq_HiRes_ResetSearch();

  // A wall texture of the main data file, one of its patches, and a flat.
  int texnum = 1;
  ASSERT_LT(texnum, numtextures);
  GLTexture wall{}, patch{}, addon{}, flat{};
  wall.textype = GLDT_TEXTURE;
  wall.index = texnum;
  std::string wallname(textures[texnum]->name, strnlen(textures[texnum]->name, 8));
  for (char &c : wallname)
    c = (char)tolower((unsigned char)c);
  patch.textype = GLDT_PATCH;
  patch.index = textures[texnum]->patches[0].patch;
  ASSERT_EQ(lumpinfo[patch.index].source, source_iwad);
  std::string patchname(lumpinfo[patch.index].name);
  for (char &c : patchname)
    c = (char)tolower((unsigned char)c);
  addon.textype = GLDT_PATCH;
  addon.index = W_GetNumForName("TPADDON");
  flat.textype = GLDT_FLAT;
  flat.index = W_CheckNumForName("RSRED", ns_flats);  // of an add-on file
  ASSERT_GE(flat.index, 0);

  Touch(tree + "/textures/vorn/vorn2/" + wallname + ".png");
  Touch(tree + "/textures/vorn/vorn2/" + wallname + ".dds");
  Touch(tree + "/patches/vorn2/" + patchname + ".gif");
  Touch(tree + "/patches/tpaddon.png");
  Touch(tree + "/flats/rsred.bmp");
  for (const char *odd : {"tp/slash", "tp..dot", "tp\\back"})
    Touch(tree + "/patches/" + odd + ".png");

  char img[HIRES_PATH_MAX], dds[HIRES_PATH_MAX];
  struct Case {
    const char *what;
    GLTexture *t;
    int override_pwads, compressed;
    std::string img, dds;
  };
  const std::string walls = tree + "/textures/vorn/vorn2/";
  const Case cases[] = {
    {"wall without compression", &wall, 0, 0, walls + wallname + ".png", ""},
    {"wall, DDS beside", &wall, 0, 1, walls + wallname + ".png", walls + wallname + ".dds"},
    {"patch: its own folder first", &patch, 0, 0, tree + "/patches/vorn2/" + patchname + ".gif", ""},
    {"add-on patch", &addon, 0, 0, "", ""},
    {"add-on patch, overridden", &addon, 1, 0, tree + "/patches/tpaddon.png", ""},
    {"add-on flat", &flat, 0, 0, "", ""},
    {"add-on flat, overridden", &flat, 1, 0, tree + "/flats/rsred.bmp", ""},
  };
  for (const Case &c : cases) {
    gl_hires_override_pwads = c.override_pwads;
    gl_arb_texture_compression = c.compressed;
    GLEXT_glCompressedTexImage2DARB = c.compressed ? NoCompressedUpload : NULL;
    EXPECT_EQ(glq_HiRes_GetExternalName(c.t, img, dds), !c.img.empty() || !c.dds.empty()) << c.what;
    EXPECT_EQ(img, c.img) << c.what;
    EXPECT_EQ(dds, c.dds) << c.what;
  }
  gl_arb_texture_compression = 0;
  GLEXT_glCompressedTexImage2DARB = NULL;

  // Names that would leave the folder are never looked for.
  gl_hires_override_pwads = 1;
  for (const char *odd : {"TP/SLASH", "TP..DOT", "TP\\BACK"}) {
    GLTexture t{};
    t.textype = GLDT_PATCH;
    t.index = W_GetNumForName(odd);
    EXPECT_FALSE(glq_HiRes_GetExternalName(&t, img, dds)) << odd;
  }

  // A "-ck" folder counts only with its marker, and the probes are kept
  // for the run: the marker is seen after the search is started afresh.
  GLTexture other = wall;
  other.index = 2;
  ASSERT_LT(other.index, numtextures);
  std::string othername(textures[2]->name, strnlen(textures[2]->name, 8));
  for (char &c : othername)
    c = (char)tolower((unsigned char)c);
  Touch(walls + othername + "-ck.png");
  EXPECT_FALSE(glq_HiRes_GetExternalName(&other, img, dds));
  Touch(walls + "-ck.");
  EXPECT_FALSE(glq_HiRes_GetExternalName(&other, img, dds));
  glq_HiRes_ResetSearch();
  EXPECT_TRUE(glq_HiRes_GetExternalName(&other, img, dds));
  EXPECT_EQ(std::string(img), walls + othername + "-ck.png");

  // A game without a row, and a folder whose paths do not fit.
  gamemission = pack_vulme;
  EXPECT_FALSE(glq_HiRes_GetExternalName(&wall, img, dds));
  gamemission = vorn2;
  gl_texture_hires_dir = strdup((tree + "/" + std::string(300, 'x')).c_str());
  glq_HiRes_ResetSearch();
  EXPECT_FALSE(glq_HiRes_GetExternalName(&wall, img, dds));
  // The longest path that fits has 260 characters; one more and the
  // replacement is not found, although its folder fits.
  const std::string tail = "/textures/vorn/vorn2/" + wallname + ".png";
  for (int extra : {0, 1}) {
    const std::string deep = tree + "/" + std::string(260 - tree.size() - 1 - tail.size() + extra, 'y');
    Touch(deep + tail);
    gl_texture_hires_dir = strdup(deep.c_str());
    glq_HiRes_ResetSearch();
    EXPECT_EQ(glq_HiRes_GetExternalName(&wall, img, dds), !extra) << (deep + tail).size();
  }
  gl_texture_hires_dir = "";
  gl_hires_override_pwads = 0;
  glq_HiRes_ResetSearch();
}

TEST(HiresColourTable, NearestEntriesLowestOnTies)
{
  LoadData();
  const uint8_t *playpal = (const uint8_t *)W_CacheLumpNum(W_GetNumForName("PLAYPAL"));
  std::vector<uint8_t> sample(playpal, playpal + 768);  // the first palette
  // Entries 10..19 repeat 0..9 and 200..255 are all white: the first of
  // equals wins.
  std::vector<uint8_t> repeated = sample;
  for (int c = 10; c < 20; c++)
    memcpy(&repeated[(size_t)c * 3], &repeated[(size_t)(c - 10) * 3], 3);
  for (int c = 200; c < 256; c++)
    memset(&repeated[(size_t)c * 3], 255, 3);
  for (const std::vector<uint8_t> *palette : {&sample, &repeated}) {
    std::vector<uint8_t> table(RGB2PAL_5BIT_SIZE);
    static int calls, last;
    calls = last = 0;
    glq_HiRes_ComputeRGB2PAL(palette->data(), 5, table.data(), [](int done, int total) {
      calls++;
      last = done * 100 + total;
    });
    EXPECT_EQ(calls, 32);
    EXPECT_EQ(last, 32 * 100 + 32);
    int wrong = 0;
    for (int i = 0; i < RGB2PAL_5BIT_SIZE; i++) {
      const int v[3] = {i >> 10, (i >> 5) & 31, i & 31};
      int best = -1, bestdist = 0;
      for (int c = 0; c < 256; c++) {
        int d = 0;
        for (int ch = 0; ch < 3; ch++) {
          const int diff = v[ch] * 8 + v[ch] / 4 - (*palette)[(size_t)c * 3 + (size_t)ch];
          d += diff * diff;
        }
        if (best < 0 || d < bestdist) {
          best = c;
          bestdist = d;
        }
      }
      wrong += table[(size_t)i] != best;
    }
    EXPECT_EQ(wrong, 0);
    if (palette == &repeated) {
      int white = 0;
      while (memcmp(&repeated[(size_t)white * 3], "\xff\xff\xff", 3))
        white++;
      EXPECT_EQ(table[32767], white);  // white, through the last index
    }
  }

  // The table the engine keeps is the sample palette's; recolouring maps
  // every texel through the fixed colormap and keeps its alpha.
  std::vector<uint8_t> pixels = {10, 200, 30, 7, 250, 250, 250, 255};
  RGB2PAL = NULL;
  glq_HiRes_ProcessColormap(pixels.data(), (int)pixels.size());  // no table: nothing
  EXPECT_EQ(pixels, (std::vector<uint8_t>{10, 200, 30, 7, 250, 250, 250, 255}));
  gl_zell_colormaps = 1;
  gl_texture_internal_hires = 1;
  gl_hires_24bit_colormap = 0;
  glq_HiRes_BuildTables();
  ASSERT_NE(RGB2PAL, nullptr);
  std::vector<uint8_t> expected(RGB2PAL_5BIT_SIZE);
  glq_HiRes_ComputeRGB2PAL(sample.data(), 5, expected.data(), NULL);
  EXPECT_EQ(memcmp(RGB2PAL, expected.data(), expected.size()), 0);
  static lighttable_t all_to_5[256];
  memset(all_to_5, 5, sizeof(all_to_5));
  const lighttable_t *kept = fixedcolormap;
  fixedcolormap = all_to_5;
  glq_HiRes_ProcessColormap(pixels.data(), (int)pixels.size());
  fixedcolormap = kept;
  EXPECT_EQ(pixels, (std::vector<uint8_t>{sample[15], sample[16], sample[17], 7, sample[15], sample[16], sample[17],
                                          255}));
}

namespace {

const uint8_t kAddonA[3] = {250, 250, 0}, kAddonC[3] = {0, 120, 250}, kPatchPNG[3] = {90, 90, 200};

// The colour of a bound texture's first texel, "r g b".
std::string FirstTexel(GLTexture *t)
{
  int w = 0, h = 0;
  const byte *texels = glq_GetTextureBuffer(*t->texid_p, 0, &w, &h);
  glq_ResetLastTexture();
  if (!texels || w <= 0)
    return "none";
  return std::to_string(texels[0]) + " " + std::to_string(texels[1]) + " " + std::to_string(texels[2]);
}

std::string Colour(const uint8_t rgb[3])
{
  return std::to_string(rgb[0]) + " " + std::to_string(rgb[1]) + " " + std::to_string(rgb[2]);
}

// The main data file's first patch of texture 1 and its lower-cased name.
int MainPatch(std::string *name)
{
  const int lump = textures[1]->patches[0].patch;
  *name = lumpinfo[lump].name;
  for (char &c : *name)
    c = (char)tolower((unsigned char)c);
  return lump;
}

// External replacements from `tree`, add-on pictures included.
void UseTree(const std::string &tree)
{
  gl_texture_internal_hires = 0;
  gl_texture_external_hires = 1;
  gl_hires_override_pwads = 1;
  gl_texture_hires_dir = strdup(tree.c_str());
  gamemission = vorn2;
  glq_HiRes_ResetSearch();
  glq_FlushTextures();
}

struct HiresWindow : ::testing::Test {
  void SetUp() override
  {
    LoadData();
    std::string why;
    if (!RS_SetVideoMode(RS_MODE_GL, &why))
      GTEST_SKIP() << why;
    cons_output_mask = LO_INFO | LO_WARN | LO_ERROR;
    gl_zell_colormaps = 0;
    use_zell_cm = vfalse;
  }
  void TearDown() override
  {
    gl_texture_internal_hires = 1;
    gl_texture_external_hires = 0;
    gl_hires_override_pwads = 0;
    gl_texture_hires_dir = "";
    glq_HiRes_ResetSearch();
    glq_FlushTextures();
  }
};

}  // namespace

TEST_F(HiresWindow, InternalLumpsReplaceAndACorruptOneKeepsItsTexture)
{
  gl_texture_internal_hires = 1;
  gl_texture_external_hires = 0;
  glq_FlushTextures();
  struct Case {
    const char *flat;
    std::string colour;
    int w, h;
  };
  const Case cases[] = {{"RSBLUE", Colour(kLumpPNG), 8, 8}, {"RSGREEN", Colour(kLumpTGA), 4, 4}};
  for (const Case &c : cases) {
    GLTexture *f = glq_RegisterFlat(R_FlatNumForName(c.flat), 0);
    glq_BindFlat(f, 0);
    EXPECT_TRUE(f->flags & GLTEXTURE_HIRES) << c.flat;
    int w = 0, h = 0;
    glq_GetTextureBuffer(*f->texid_p, 0, &w, &h);
    EXPECT_EQ(w, c.w) << c.flat;
    EXPECT_EQ(h, c.h) << c.flat;
    EXPECT_EQ(FirstTexel(f), c.colour) << c.flat;
  }
  EXPECT_EQ(gl_has_hires, 2u);

  GLTexture *red = glq_RegisterFlat(R_FlatNumForName("RSRED"), 0);
  testing::internal::CaptureStdout();
  glq_BindFlat(red, 0);
  glq_ResetLastTexture();
  glq_BindFlat(red, 0);  // not searched again
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("glq_LoadHiresTex: "), std::string::npos) << log;
  EXPECT_EQ(log.find("glq_LoadHiresTex: "), log.rfind("glq_LoadHiresTex: ")) << log;
  EXPECT_TRUE(red->flags & GLTEXTURE_HASNOHIRES);
  const byte *playpal = V_GetPlaypal() + RS_FlatColourIndex(RS_RED) * 3;
  EXPECT_EQ(FirstTexel(red), Colour(playpal));

  // Flushed, nothing is replaced until bound again.
  glq_FlushTextures();
  EXPECT_EQ(gl_has_hires, 0u);
}

TEST_F(HiresWindow, ExternalDDSBeatsPNGAndCacheFilesLastAcrossRuns)
{
  if (getenv("OSTREL_HIRES_CHILD")) {
    // One start of a run without non-power-of-two textures.
    UseTree(getenv("OSTREL_HIRES_CHILD"));
    GLTexture *addon = glq_RegisterPatch(W_GetNumForName("TPADDON"));
    glq_BindPatch(addon, CR_RED);
    printf("addon %s tex %dx%d\n", FirstTexel(addon).c_str(), addon->tex_width, addon->tex_height);
    std::string name;
    GLTexture *patch = glq_RegisterPatch(MainPatch(&name));
    glq_BindPatch(patch, CR_RED);
    printf("patch %s\n", FirstTexel(patch).c_str());
    fflush(stdout);
    return;
  }

  const std::string tree = MakeTempDir();
  std::string name;
  const int lump = MainPatch(&name);
  Touch(tree + "/patches/x");
  OneColourPNG(tree + "/patches/tpaddon.png", 3, 5, kAddonA);
  OneColourPNG(tree + "/patches/" + name + ".png", 12, 12, kPatchPNG);
  Save(tree + "/patches/" + name + ".dds", WriteDXT1(12, 12, 1));

  // Here the driver takes any size: the DDS file wins over the PNG.
  UseTree(tree);
  GLTexture *patch = glq_RegisterPatch(lump);
  glq_BindPatch(patch, CR_RED);
  EXPECT_EQ(FirstTexel(patch), "255 0 0");
  EXPECT_EQ(gl_has_hires, 4u);

  const std::string &display = RS_Display();
  ASSERT_FALSE(display.empty());
  auto start = [&](void) {
    RunResult r = RunProgram({"/proc/self/exe", "--gtest_filter=HiresWindow.ExternalDDS*"},
                             {"OSTREL_HIRES_CHILD=" + tree, "MESA_EXTENSION_OVERRIDE=-GL_ARB_texture_non_power_of_two",
                              "OSTREL_TEST_DISPLAY=" + display, "ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(r.status, 0) << r.out;
    return r.out;
  };
  // Without: a 12 x 12 DDS is refused and the PNG shows; the 3 x 5 add-on
  // picture goes up padded to 4 x 8 and leaves its cache file.
  const std::string cache = tree + "/patches/tpaddon.png.cache";
  std::string out = start();
  EXPECT_NE(out.find("patch " + Colour(kPatchPNG) + "\n"), std::string::npos) << out;
  EXPECT_NE(out.find("addon " + Colour(kAddonA) + " tex 4x8\n"), std::string::npos) << out;
  const std::vector<uint8_t> written = Load(cache);
  EXPECT_EQ(written.size(), 12u + 4u * 4u * 8u);

  // The next start reads the cache: a changed image of the same time is not
  // decoded.
  struct stat st;
  ASSERT_EQ(stat((tree + "/patches/tpaddon.png").c_str(), &st), 0);
  OneColourPNG(tree + "/patches/tpaddon.png", 3, 5, kAddonC);
  struct timeval same[2] = {{st.st_mtime, 0}, {st.st_mtime, 0}};
  ASSERT_EQ(utimes((tree + "/patches/tpaddon.png").c_str(), same), 0);
  out = start();
  EXPECT_NE(out.find("addon " + Colour(kAddonA) + " tex 4x8\n"), std::string::npos) << out;

  // Another time makes it stale: decoded again, and the cache is kept.
  struct timeval later[2] = {{st.st_mtime + 10, 0}, {st.st_mtime + 10, 0}};
  ASSERT_EQ(utimes((tree + "/patches/tpaddon.png").c_str(), later), 0);
  out = start();
  EXPECT_NE(out.find("addon " + Colour(kAddonC) + " tex 4x8\n"), std::string::npos) << out;
  EXPECT_EQ(Load(cache), written);
}
