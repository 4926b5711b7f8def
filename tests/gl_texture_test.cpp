// The OpenGL texture cache. Headless, over the recording fake: the size
// rules (padding, mipmapped sizes, oversized pictures), what registers,
// one bind for two, a GL name per sector colormap, the pointer tables of
// the name table, and what a level's precache loads. In a window on a
// private X server: a flat (also a short one), a picture with holes, a
// composite wall texture, a sprite and a translated picture read back equal
// to their palette-mapped pictures; the precache line of a level start; and
// the three mipmap paths, each in a process of its own under Mesa's
// extension override, with every level read back non-black.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "d_player.h"
#include "gl_api.h"
#include "gl_fake.h"
#include "gl_main.h"
#include "gl_texture.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "p_setup.h"
#include "picture_lumps.h"
#include "r_data.h"
#include "r_main.h"
#include "r_patch.h"
#include "r_sky.h"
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

// A picture with holes: 16 x 16, every column one post of rows 4..11.
std::vector<uint8_t> HolesPicture(void)
{
  std::vector<TestColumn> columns;
  for (int x = 0; x < 16; x++)
    columns.push_back({PostRun(4, 8, (uint8_t)(100 + x))});
  return PictureLump(16, 16, 2, 3, columns);
}

// The sample data with the harness's flats and a PWAD of a sector colormap
// (every entry RS_BLUE) and the picture with holes.
void LoadData(void)
{
  static std::vector<std::string> pwads;
  if (pwads.empty()) {
    RS_SetResolution(320, 200);
    ww_wad_t wad;
    WW_Init(&wad, "PWAD");
    WW_AddMarker(&wad, "C_START");
    WW_AddLump(&wad, "TESTCMAP", std::vector<uint8_t>(34 * 256, (uint8_t)RS_FlatColourIndex(RS_BLUE)));
    WW_AddMarker(&wad, "C_END");
    WW_AddLump(&wad, "TPHOLES", HolesPicture());
    pwads = {RS_WriteFixtureWad({}), WriteWad(MakeTempDir() + "/pictures.wad", wad)};
  }
  RS_LoadData(pwads);
}

struct TextureCache : ::testing::Test {
  void SetUp() override
  {
    LoadData();
    gl_zell_colormaps = 1;
    use_zell_cm = vfalse;
    zell_cm = 0;
  }
  void TearDown() override
  {
    glq_FlushTextures();
    FakeGL_Uninstall();
    gl_texture_filter = 0;
    glq_InitTextureParams();
  }
  // A fake driver; texture parameters from the filter setting.
  static void Driver(const std::string &version, const std::string &extensions, int max_size, int filter)
  {
    FakeGL_Install(version, extensions);
    fake_gl.max_texture_size = max_size;
    testing::internal::CaptureStdout();
    glq_InitOpenGL(0);
    gl_texture_filter = filter;
    glq_InitTextureParams();
    testing::internal::GetCapturedStdout();
    glq_FlushTextures();
  }
};

TEST_F(TextureCache, SizeRules)
{
  // A stand-in description for texture 1: only its size is read at
  // registration.
  texture_t wide = *textures[1];
  texture_t *kept = textures[1];
  textures[1] = &wide;
  struct Case {
    const char *extensions;
    int max_size, filter, mipmap, width;
    GLTexType type;
    int tex_width, picture_width;
    float scale;
  };
  const Case cases[] = {
    {"", 2048, 0, 0, 300, GLDT_TEXTURE, 512, 300, 300.0f / 512},  // padded: 0.5859375
    {"", 2048, 5, 1, 300, GLDT_TEXTURE, 512, 512, 1.0f},          // mipmapped: the whole texture
    {"", 2048, 5, 0, 300, GLDT_TEXTURE, 512, 300, 300.0f / 512},  // the caller asks for no mipmaps
    {"GL_ARB_texture_non_power_of_two", 2048, 0, 0, 300, GLDT_TEXTURE, 300, 300, 1.0f},
    {"", 512, 0, 0, 600, GLDT_BROKEN, 512, 512, 1.0f},            // larger than any texture
    {"", 512, 5, 1, 600, GLDT_TEXTURE, 512, 512, 1.0f},           // scaled down to the largest
  };
  for (const Case &c : cases) {
    Driver("1.5", c.extensions, c.max_size, c.filter);
    wide.width = (unsigned short)c.width;
    wide.height = 128;
    GLTexture *t = glq_RegisterTexture(1, c.mipmap, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->textype, c.type) << c.width << " " << c.extensions;
    EXPECT_EQ(t->tex_width, c.tex_width) << c.width;
    EXPECT_EQ(t->width, c.picture_width) << c.width;
    EXPECT_FLOAT_EQ(t->scalexfac, c.scale) << c.width;
    EXPECT_EQ(t->tex_height, 128);
    EXPECT_EQ(t->realtexwidth, c.width);
    EXPECT_EQ(!!(t->flags & GLTEXTURE_MIPMAP), c.mipmap && c.filter == 5);
    if (c.type == GLDT_BROKEN) {
      // A broken entry binds texture 0.
      FakeGL_ClearCalls();
      glq_BindTexture(t, 0);
      ASSERT_EQ(FakeGL_Count("glBindTexture"), 1);
      EXPECT_EQ(fake_gl.calls[0].args[1], 0.0);
      EXPECT_EQ(FakeGL_Count("glTexImage2D"), 0);
    }
  }
  textures[1] = kept;

  // What does not register.
  EXPECT_EQ(glq_RegisterTexture(0, 0, 0), nullptr);
  EXPECT_NE(glq_RegisterTexture(0, 0, 1), nullptr);
  EXPECT_EQ(glq_RegisterTexture(-1, 0, 0), nullptr);
  EXPECT_EQ(glq_RegisterTexture(numtextures, 0, 0), nullptr);
  EXPECT_EQ(glq_RegisterFlat(numflats, 0), nullptr);
  EXPECT_EQ(glq_RegisterPatch(W_GetNumForName("PLAYPAL")), nullptr);  // not a picture
  EXPECT_EQ(glq_RegisterPatch(numlumps), nullptr);
  // A picture's offsets and a sprite's flag.
  GLTexture *holes = glq_RegisterPatch(W_GetNumForName("TPHOLES"));
  ASSERT_NE(holes, nullptr);
  EXPECT_EQ(holes->leftoffset, 2);
  EXPECT_EQ(holes->topoffset, 3);
  EXPECT_FALSE(holes->flags & GLTEXTURE_SPRITE);
  GLTexture *sprite = glq_RegisterPatch(firstspritelump);
  ASSERT_NE(sprite, nullptr);
  EXPECT_TRUE(sprite->flags & GLTEXTURE_SPRITE);
}

TEST_F(TextureCache, BindsAndNames)
{
  Driver("2.0", "GL_ARB_texture_non_power_of_two", 2048, 0);
  GLTexture *t = glq_RegisterTexture(1, 0, 0);
  ASSERT_NE(t, nullptr);
  FakeGL_ClearCalls();
  glq_BindTexture(t, 0);
  glq_BindTexture(t, 0);
  EXPECT_EQ(FakeGL_Count("glGenTextures"), 1);
  EXPECT_EQ(FakeGL_Count("glBindTexture"), 1);
  EXPECT_EQ(FakeGL_Count("glTexImage2D"), 1);
  // Only a changed wrap is sent.
  glq_BindTexture(t, GLTEXTURE_CLAMPY);
  glq_BindTexture(t, GLTEXTURE_CLAMPY);
  // The build sends the mipmap switch, two filters and two wraps; then one wrap.
  EXPECT_EQ(FakeGL_Count("glTexParameteri"), 5 + 1);

  // Two sector colormaps under the view: two GL names for one wall.
  use_zell_cm = vtrue;
  ASSERT_GE(numcolormaps, 2);
  zell_cm = 1;
  glq_BindTexture(t, 0);
  unsigned int *slot1 = t->texid_p;
  zell_cm = 0;
  glq_BindTexture(t, 0);
  EXPECT_NE(slot1, t->texid_p);
  EXPECT_NE(*slot1, *t->texid_p);
  EXPECT_EQ(FakeGL_Count("glGenTextures"), 2);
  // A colormap number beyond the loaded ones counts as none.
  zell_cm = numcolormaps + 5;
  glq_BindTexture(t, 0);
  EXPECT_EQ(t->texid_p, &t->glTexExID[CR_RED][0][0]);
  zell_cm = 0;
  use_zell_cm = vfalse;

  // A colour range the tables do not have binds untranslated.
  GLTexture *p = glq_RegisterPatch(W_GetNumForName("TPHOLES"));
  glq_BindPatch(p, 40);
  EXPECT_EQ(p->cm, CR_RED);
  glq_BindPatch(p, 13);
  EXPECT_EQ(p->texid_p, &p->glTexExID[13][0][0]);
  // Binding nothing forgets the last texture.
  glq_BindPatch(NULL, CR_RED);
  EXPECT_EQ(last_glTexID, nullptr);
}

TEST_F(TextureCache, NameTableLayout)
{
  const int dims[3] = {GLQ_CM_COUNT, GLQ_PLAYER_CM_COUNT, 7};
  unsigned int ***table = (unsigned int ***)NewIntDynArray(3, dims);
  ASSERT_NE(table, nullptr);
  const byte *block = (const byte *)table;
  const size_t size = Z_BlockSize(table);
  for (int a = 0; a < dims[0]; a++)
    for (int b = 0; b < dims[1]; b++)
      for (int c = 0; c < dims[2]; c++) {
        const byte *cell = (const byte *)&table[a][b][c];
        ASSERT_GE(cell, block);
        ASSERT_LE(cell + sizeof(int), block + size);
        table[a][b][c] = (unsigned int)(a * 100 + b * 10 + c);
      }
  for (int a = 0; a < dims[0]; a++)
    for (int b = 0; b < dims[1]; b++)
      for (int c = 0; c < dims[2]; c++)
        ASSERT_EQ(table[a][b][c], (unsigned int)(a * 100 + b * 10 + c));
  Z_Free(table);
  const int bad[2] = {3, 0};
  EXPECT_EQ(NewIntDynArray(2, bad), nullptr);
}

TEST_F(TextureCache, PrecacheOfALevel)
{
  RS_StartLevel(1);
  precache = 1;
  gl_texture_external_hires = 0;
  Driver("2.0", "GL_ARB_texture_non_power_of_two", 2048, 5);
  testing::internal::CaptureStdout();
  glq_Precache();
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("glq_Precache: MAP01 done in "), std::string::npos) << log;

  // Every sector's flats and every side's textures, mipmapped; the sky only
  // with replacements in use.
  for (int i = 0; i < numsectors; i++) {
    GLTexture *f = glq_GLPatchTextures[firstflat + sectors[i].floorpic];
    ASSERT_NE(f, nullptr);
    EXPECT_NE(f->glTexExID[CR_RED][0][0], 0u);
    EXPECT_TRUE(f->flags & GLTEXTURE_MIPMAP);
  }
  for (int i = 0; i < numsides; i++)
    if (sides[i].midtexture > 0 && sides[i].midtexture != skytexture) {
      GLTexture *t = glq_GLTextures[sides[i].midtexture];
      ASSERT_NE(t, nullptr);
      EXPECT_NE(t->glTexExID[CR_RED][0][0], 0u);
    }
  EXPECT_TRUE(!glq_GLTextures[skytexture] || !glq_GLTextures[skytexture]->glTexExID[CR_RED][0][0]);
  // The player's sprite, untranslated as a sprite.
  GLTexture *s = glq_GLPatchTextures[firstspritelump];
  ASSERT_NE(s, nullptr);
  EXPECT_NE(s->glTexExID[GLQ_CM_SPRITE][0][0], 0u);

  glq_FlushTextures();
  gl_texture_external_hires = 1;
  testing::internal::CaptureStdout();
  glq_Precache();
  testing::internal::GetCapturedStdout();
  ASSERT_NE(glq_GLTextures[skytexture], nullptr);
  EXPECT_NE(glq_GLTextures[skytexture]->glTexExID[CR_RED][0][0], 0u);
  EXPECT_FALSE(glq_GLTextures[skytexture]->flags & GLTEXTURE_MIPMAP);
  gl_texture_external_hires = 0;

  // Nothing without the setting, or in a timing demo.
  glq_FlushTextures();
  precache = 0;
  testing::internal::CaptureStdout();
  glq_Precache();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  precache = 1;
}

//
// In a window
//

struct WindowTextures : ::testing::Test {
  void SetUp() override
  {
    LoadData();
    std::string why;
    if (!RS_SetVideoMode(RS_MODE_GL, &why))
      GTEST_SKIP() << why;
    gl_zell_colormaps = 1;
    use_zell_cm = vfalse;
  }
  void TearDown() override { glq_FlushTextures(); }
};

// The texels of a built GL texture equal the picture's palette colours
// (through `trans` when given) on its posts, with alpha 0 off them.
void ExpectPictureTexels(GLTexture *t, const rpatch_t *patch, const byte *trans, const char *what)
{
  ASSERT_NE(t, nullptr) << what;
  ASSERT_NE(*t->texid_p, 0u) << what;
  int w = 0, h = 0;
  const byte *texels = glq_GetTextureBuffer(*t->texid_p, 0, &w, &h);
  glq_ResetLastTexture();
  ASSERT_EQ(w, t->tex_width) << what;
  ASSERT_EQ(h, t->tex_height) << what;
  const byte *playpal = V_GetPlaypal();
  int wrong = 0, holes = 0;
  for (int x = 0; x < patch->width; x++) {
    std::vector<int> index(patch->height, -1);
    const rcolumn_t *col = &patch->columns[x];
    for (int k = 0; k < col->numPosts; k++)
      for (int j = 0; j < col->posts[k].length; j++)
        index[col->posts[k].topdelta + j] = col->pixels[col->posts[k].topdelta + j];
    for (int y = 0; y < patch->height; y++) {
      const byte *p = texels + ((size_t)y * w + x) * 4;
      if (index[y] < 0) {
        holes++;
        wrong += p[3] != 0;
        continue;
      }
      int c = trans ? trans[index[y]] : index[y];
      wrong += p[0] != playpal[c * 3] || p[1] != playpal[c * 3 + 1] || p[2] != playpal[c * 3 + 2] || p[3] != 255;
    }
  }
  EXPECT_EQ(wrong, 0) << what;
  if (patch->flags & PATCH_HASHOLES) {
    EXPECT_GT(holes, 0) << what;
  }
}

TEST_F(WindowTextures, TexelsArePaletteMappedPictures)
{
  const byte *playpal = V_GetPlaypal();

  // Flats: a whole one, and a short one whose missing bytes show colour 0.
  for (const char *name : {"RSRED", "RSSHORT"}) {
    GLTexture *f = glq_RegisterFlat(R_FlatNumForName(name), 0);
    glq_BindFlat(f, 0);
    ASSERT_NE(f, nullptr);
    int w = 0, h = 0;
    const byte *texels = glq_GetTextureBuffer(*f->texid_p, 0, &w, &h);
    glq_ResetLastTexture();
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 64);
    const int first = RS_FlatColourIndex(name[2] == 'R' ? RS_RED : RS_GREEN);
    int wrong = 0;
    for (int i = 0; i < 64 * 64; i++) {
      int c = name[2] == 'S' && i >= 100 ? 0 : first;
      wrong += memcmp(texels + i * 4, playpal + c * 3, 3) != 0 || texels[i * 4 + 3] != 255;
    }
    EXPECT_EQ(wrong, 0) << name;
  }

  // A picture with holes, a composite wall texture and a sprite.
  const int holes_lump = W_GetNumForName("TPHOLES");
  GLTexture *holes = glq_RegisterPatch(holes_lump);
  glq_BindPatch(holes, CR_RED);
  ExpectPictureTexels(holes, R_CachePatchNum(holes_lump), NULL, "TPHOLES");
  R_UnlockPatchNum(holes_lump);
  EXPECT_TRUE(holes->flags & GLTEXTURE_HASHOLES);

  GLTexture *wall = glq_RegisterTexture(1, 0, 0);
  glq_BindTexture(wall, 0);
  ExpectPictureTexels(wall, R_CacheTextureCompositePatchNum(1), NULL, "texture 1");
  R_UnlockTextureCompositePatchNum(1);

  GLTexture *sprite = glq_RegisterPatch(firstspritelump);
  glq_BindPatch(sprite, GLQ_CM_SPRITE);
  ExpectPictureTexels(sprite, R_CachePatchNum(firstspritelump), NULL, "sprite");
  R_UnlockPatchNum(firstspritelump);

  // Translation 13 takes player table 1; a text range its own table.
  glq_BindPatch(sprite, 13);
  ExpectPictureTexels(sprite, R_CachePatchNum(firstspritelump), translationtables + 256, "translation 13");
  R_UnlockPatchNum(firstspritelump);
  glq_BindPatch(holes, CR_GOLD);
  ExpectPictureTexels(holes, R_CachePatchNum(holes_lump), colrngs[CR_GOLD], "CR_GOLD");
  R_UnlockPatchNum(holes_lump);

  // Under the view's sector colormap every texel takes it.
  use_zell_cm = vtrue;
  zell_cm = 1;
  const lighttable_t *full = fullcolormap;
  fullcolormap = colormaps[1];
  glq_BindTexture(wall, 0);
  std::vector<byte> blue(256, (byte)RS_FlatColourIndex(RS_BLUE));
  ExpectPictureTexels(wall, R_CacheTextureCompositePatchNum(1), blue.data(), "sector colormap");
  R_UnlockTextureCompositePatchNum(1);
  fullcolormap = full;
  zell_cm = 0;
  use_zell_cm = vfalse;
}

TEST_F(WindowTextures, LevelStartLogsThePrecache)
{
  precache = 1;
  testing::internal::CaptureStdout();
  RS_StartLevel(1);
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("glq_Precache: MAP01 done in "), std::string::npos) << log;
}

// The mipmap paths, one process each: the child builds a mipmapped flat and
// reads every level back.
TEST(MipmapPaths, EveryLevelReadsBackNonBlack)
{
  if (const char *child = getenv("OSTREL_MIPMAP_CHILD")) {
    (void)child;
    LoadData();
    std::string why;
    if (!RS_SetVideoMode(RS_MODE_GL, &why)) {
      printf("%s\n", why.c_str());
      return;
    }
    gl_texture_filter = 5;
    glq_InitTextureParams();
    GLTexture *f = glq_RegisterFlat(R_FlatNumForName("RSRED"), 1);
    glq_BindFlat(f, 0);
    const byte *red = V_GetPlaypal() + RS_FlatColourIndex(RS_RED) * 3;
    int levels = 0;
    for (int level = 0; level < 16; level++) {
      int w = 0, h = 0;
      const byte *texels = glq_GetTextureBuffer(*f->texid_p, level, &w, &h);
      if (w <= 0 || h <= 0)
        break;
      levels++;
      bool black = texels[0] == 0 && texels[1] == 0 && texels[2] == 0;
      printf("level %d %dx%d %s\n", level, w, h, black ? "black" : memcmp(texels, red, 3) ? "other" : "red");
    }
    printf("levels %d\n", levels);
    fflush(stdout);
    glq_ResetLastTexture();
    return;
  }

  const std::string &display = RS_Display();
  if (display.empty())
    GTEST_SKIP() << "no OpenGL context: no private X server (Xvfb) could be started";
  struct Variant {
    const char *override_;
    const char *line;
  };
  const Variant variants[] = {
    {"-GL_ARB_texture_non_power_of_two", "Using glGenerateMipmap\n"},
    {"-GL_ARB_texture_non_power_of_two -GL_ARB_framebuffer_object", "Using GL_GENERATE_MIPMAP\n"},
  };
  for (const Variant &v : variants) {
    RunResult r = RunProgram({"/proc/self/exe", "--gtest_filter=MipmapPaths.*"},
                             {"OSTREL_MIPMAP_CHILD=1", std::string("MESA_EXTENSION_OVERRIDE=") + v.override_,
                              "OSTREL_TEST_DISPLAY=" + display, "ASAN_OPTIONS=detect_leaks=0"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(v.line), std::string::npos) << v.override_ << "\n" << r.out;
    // 64 down to 1: seven levels, each the flat's red.
    EXPECT_NE(r.out.find("levels 7\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(" black\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(" other\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("level 6 1x1 red\n"), std::string::npos) << r.out;
  }
}

}  // namespace
