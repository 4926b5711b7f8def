// HUD text lines and fonts, drawn into screen 0 at 320x200 and 640x400 with
// a fixture font whose glyphs are solid boxes (each character its own
// width): every drawn line is compared pixel for pixel with the boxes the
// layout rules put where they belong. Covered: plain text and lower case,
// colour escapes for one draw and a trailing escape, right and bottom
// anchoring (also without a first glyph), cutting at the right edge,
// newlines to the left edge, tabs, characters outside the font, the cursor,
// centring; the 80-character and 2000-character limits; the fonts' slots,
// the recolourable lumps and the shift table; and a data file without, or
// with a damaged, font picture stopping the engine at HU_Init.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "g_state.h"
#include "hu_lib.h"
#include "hu_stuff.h"
#include "level_support.h"
#include "picture_lumps.h"
#include "render_support.h"
#include "test_support.h"
#include "v_palette.h"
#include "v_video.h"
#include "w_wad.h"
#include "wad_fixtures.h"

namespace {

const uint8_t kInk = 176;  // a red, which every colour range recolours
const int kGlyphHeight = 7;

// Glyph widths of the fixture font: 5, 6 or 7 by the character code.
int GlyphWidth(int c) { return 5 + c % 3; }

std::vector<uint8_t> BoxPicture(int width, int height)
{
  std::vector<TestColumn> cols((size_t)width, TestColumn{PostRun(0, height, kInk)});
  return PictureLump(width, height, 0, 0, cols);
}

std::string FontWad(void)
{
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  char name[16];
  for (int c = 33; c <= 96; c++) {
    snprintf(name, sizeof(name), "STCFN%.3d", c);
    WW_AddLump(&wad, name, BoxPicture(GlyphWidth(c), kGlyphHeight));
  }
  for (int c = 123; c <= 127; c++) {
    snprintf(name, sizeof(name), "STBR%.3d", c);
    WW_AddLump(&wad, name, BoxPicture(GlyphWidth(c), kGlyphHeight));
  }
  return WriteWad(MakeTempDir() + "/font.wad", wad);
}

struct Box {
  int x, y, w, h, cm;
};

// A screen with the expected boxes painted in 320x200 units, scaled to the
// resolution (both sizes here scale by a whole number).
std::vector<uint32_t> Expected(const std::vector<Box> &boxes)
{
  std::vector<uint32_t> img((size_t)RS_Width() * RS_Height(), 0);
  int s = RS_Width() / 320;
  for (const Box &b : boxes) {
    uint32_t colour = VID_PAL32(colrngs[b.cm][kInk]) & 0xFFFFFF;
    for (int y = b.y * s; y < (b.y + b.h) * s; y++)
      for (int x = b.x * s; x < (b.x + b.w) * s; x++)
        if (x >= 0 && y >= 0 && x < RS_Width() && y < RS_Height())
          img[(size_t)y * RS_Width() + x] = colour;
  }
  return img;
}

int Differing(const std::vector<uint32_t> &want)
{
  int n = 0;
  for (int y = 0; y < RS_Height(); y++)
    for (int x = 0; x < RS_Width(); x++)
      n += RS_Pixel(x, y) != want[(size_t)y * RS_Width() + x];
  return n;
}

void ClearScreen(void)
{
  for (int y = 0; y < SCREENHEIGHT; y++)
    memset(screens[0].data + (size_t)y * screens[0].byte_pitch, 0, (size_t)SCREENWIDTH * 4);
}

// Boxes of a text laid out from (x, y) without any rule but advancing.
std::vector<Box> Glyphs(const std::string &text, int x, int y, int cm = CR_RED)
{
  std::vector<Box> boxes;
  for (char ch : text) {
    boxes.push_back({x, y, GlyphWidth(ch), kGlyphHeight, cm});
    x += GlyphWidth(ch);
  }
  return boxes;
}

std::vector<Box> Join(std::vector<Box> a, const std::vector<Box> &b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

int Width(const std::string &text)
{
  int w = 0;
  for (char c : text)
    w += GlyphWidth(c);
  return w;
}

// The sample with the fixture font over it, and the fonts filled from them.
void LoadFont(void)
{
  static bool loaded;
  if (loaded)
    return;
  static const std::string font = FontWad();
  RS_SetResolution(320, 200);
  RS_LoadData({font});
  nodrawers = vfalse;
  HU_Init();
  loaded = true;
}

struct HuLibTest : ::testing::TestWithParam<int> {
  void SetUp() override
  {
    LoadFont();
    int scale = GetParam();
    RS_SetResolution(320 * scale, 200 * scale);
    ClearScreen();
  }
};

struct DrawCase {
  const char *name;
  std::string text;
  int x, y;
  bool cursor;
  std::vector<Box> want;
};

TEST_P(HuLibTest, LinesDrawWhereTheRulesPutThem)
{
  const std::string w40(40, 'W');  // 'W' (87) is 5 wide: 200 pixels
  const std::string u80(80, 'U');  // 'U' (85) is 6 wide: 480 pixels
  int cut = 0;                     // the U glyphs that fit from x 10
  for (int x = 10; x + GlyphWidth('U') <= 320; x += GlyphWidth('U'))
    cut++;
  const std::vector<DrawCase> cases = {
    {"plain", "AB", 10, 20, false, Glyphs("AB", 10, 20)},
    {"lower case as upper", "ab", 10, 20, false, Glyphs("AB", 10, 20)},
    {"escape colours one draw", "\0333AB", 10, 20, false, Glyphs("AB", 10, 20, CR_GREEN)},
    {"escape then a letter", "A\033QB", 10, 20, false, Join(Glyphs("A", 10, 20), Glyphs("B", 10 + Width("A"), 20))},
    {"trailing escape", "AB\033", 10, 20, false, Glyphs("AB", 10, 20)},
    {"right anchored", "ABC", -320, 20, false, Glyphs("ABC", 320 - Width("ABC"), 20)},
    {"bottom anchored", "AB", 10, -100, false, Glyphs("AB", 10, 100 - kGlyphHeight)},
    {"bottom anchored from a space", " AB", 10, -100, false, Glyphs("AB", 14, 100 - kGlyphHeight)},
    {"cut at the edge", u80, 10, 20, false, Glyphs(std::string((size_t)cut, 'U'), 10, 20)},
    {"newline to the left edge", "AB\nCD", 30, 20, false, Join(Glyphs("AB", 30, 20), Glyphs("CD", 0, 28))},
    {"tab", "A\tB", 10, 20, false, Join(Glyphs("A", 10, 20), Glyphs("B", 80, 20))},
    {"outside the font", "A \001\200B", 10, 20, false, Join(Glyphs("A", 10, 20), Glyphs("B", 10 + Width("A") + 12, 20))},
    {"cursor", "AB", 10, 20, true, Glyphs("AB_", 10, 20)},
    {"wide run", w40, 0, 0, false, Glyphs(w40, 0, 0)},
  };
  for (const DrawCase &c : cases) {
    SCOPED_TRACE(c.name);
    hu_textline_t line;
    HUlib_initTextLine(&line, c.x, c.y, hu_font, HU_FONTSTART, CR_RED, VPT_STRETCH);
    for (char ch : c.text)
      ASSERT_TRUE(HUlib_addCharToTextLine(&line, ch));
    ClearScreen();
    HUlib_drawTextLine(&line, c.cursor);
    EXPECT_EQ(Differing(Expected(c.want)), 0);
    EXPECT_EQ(line.cm, CR_RED);
  }
}

TEST_P(HuLibTest, WidthIsMeasuredOnTheFirstDrawAfterAClear)
{
  hu_textline_t line;
  HUlib_initTextLine(&line, -320, 20, hu_font, HU_FONTSTART, CR_RED, VPT_STRETCH);
  for (char ch : std::string("AB"))
    HUlib_addCharToTextLine(&line, ch);
  HUlib_drawTextLine(&line, vfalse);
  EXPECT_EQ(line.w, Width("AB"));
  HUlib_clearTextLine(&line);
  for (char ch : std::string("\0332ABC D"))
    HUlib_addCharToTextLine(&line, ch);
  ClearScreen();
  HUlib_drawTextLine(&line, vfalse);
  EXPECT_EQ(line.w, Width("ABCD") + 4);  // the escape pair counts nothing
  EXPECT_EQ(Differing(Expected(Join(Glyphs("ABC", 320 - line.w, 20, CR_GRAY),
                                    Glyphs("D", 320 - Width("D"), 20, CR_GRAY)))),
            0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, HuLibTest, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int> &p) {
                           return p.param == 1 ? "320x200" : "640x400";
                         });

TEST(HuTextLine, LimitsRefuseAndLeaveTheLineAsItWas)
{
  LoadFont();
  struct Step {
    const char *name;
    std::string before;  // added first, each accepted
    char ch;
    bool accepted;
  };
  const std::string line79(79, 'X'), line80(80, 'X');
  std::string full;
  while (full.size() < HU_MAXTEXT)
    full += full.size() % 50 == 49 ? '\n' : 'Y';
  const std::vector<Step> steps = {
    {"the 80th character", line79, 'A', true},
    {"the 81st character", line80, 'A', false},
    {"a newline after 80", line80, '\n', false},
    {"a newline before 80 restarts the count", line79 + "\n" + line79, 'A', true},
    {"the 2001st character", full, 'A', false},
    {"a newline at 2000", full, '\n', false},
  };
  for (const Step &s : steps) {
    SCOPED_TRACE(s.name);
    static hu_textline_t line;
    HUlib_initTextLine(&line, 0, 0, hu_font, HU_FONTSTART, CR_RED, VPT_STRETCH);
    for (char ch : s.before)
      ASSERT_TRUE(HUlib_addCharToTextLine(&line, ch));
    int len = line.len;
    EXPECT_EQ(HUlib_addCharToTextLine(&line, s.ch), s.accepted);
    EXPECT_EQ(line.len, len + (s.accepted ? 1 : 0));
    EXPECT_EQ(line.l[line.len], 0);
    EXPECT_LE(line.len, HU_MAXTEXT);
  }

  hu_textline_t line;
  HUlib_initTextLine(&line, 0, 0, hu_font, HU_FONTSTART, CR_RED, VPT_STRETCH);
  EXPECT_FALSE(HUlib_delCharFromTextLine(&line));
  HUlib_addCharToTextLine(&line, 'A');
  line.needsupdate = 0;
  EXPECT_TRUE(HUlib_delCharFromTextLine(&line));
  EXPECT_EQ(line.len, 0);
  EXPECT_EQ(line.needsupdate, 4);
}

TEST(HuTextLine, CentringClampsAtTheLeftEdge)
{
  LoadFont();
  hu_textline_t line;
  HUlib_initTextLine(&line, 0, 0, hu_font, HU_FONTSTART, CR_RED, VPT_STRETCH);
  for (char ch : std::string("ab c"))
    HUlib_addCharToTextLine(&line, ch);
  HUlib_setTextXCenter(&line);
  EXPECT_EQ(line.x, (320 - Width("ABC") - 4) / 2);
  HUlib_clearTextLine(&line);
  for (int i = 0; i < 70; i++)
    HUlib_addCharToTextLine(&line, 'W');  // 350 pixels
  HUlib_setTextXCenter(&line);
  EXPECT_EQ(line.x, 0);
}

TEST(HuFonts, SlotsLumpFlagsAndTheShiftTable)
{
  LoadFont();
  EXPECT_EQ(hu_font['A' - HU_FONTSTART].width, GlyphWidth('A'));
  EXPECT_EQ(hu_font['a' - HU_FONTSTART].lumpnum, hu_font[0].lumpnum);  // lower case: slot 0
  EXPECT_EQ(hu_font['{' - HU_FONTSTART].lumpnum, W_CheckNumForName("STBR123"));
  EXPECT_EQ(hu_font2['7' - HU_FONTSTART].lumpnum, W_CheckNumForName("DIG7"));
  EXPECT_EQ(hu_font2['Q' - HU_FONTSTART].lumpnum, W_CheckNumForName("DIGQ"));
  EXPECT_EQ(hu_font2[':' - HU_FONTSTART].lumpnum, W_CheckNumForName("DIG58"));
  EXPECT_EQ(hu_font2['!' - HU_FONTSTART].lumpnum, W_CheckNumForName("STCFN033"));
  EXPECT_EQ(hu_font2['q' - HU_FONTSTART].width, 0);
  EXPECT_EQ(hu_font_hud['3' - HU_FONTSTART].lumpnum, W_CheckNumForName("STTNUM3"));
  EXPECT_EQ(hu_font_hud['.' - HU_FONTSTART].lumpnum, W_CheckNumForName("STTPRCNT"));
  EXPECT_EQ(hu_font_hud['?' - HU_FONTSTART].lumpnum, W_CheckNumForName("HUDMED"));
  EXPECT_EQ(hu_font_hud['J' - HU_FONTSTART].lumpnum, W_CheckNumForName("SHELA0", ns_sprites));
  EXPECT_EQ(hu_font_hud['Z' - HU_FONTSTART].width, 0);
  EXPECT_EQ(hu_fontk[5].lumpnum, W_CheckNumForName("STKEYS5"));
  EXPECT_EQ(hu_fontk[6].width, 0);
  EXPECT_EQ(hu_msgbg[5].lumpnum, W_CheckNumForName("BOXCR"));

  EXPECT_TRUE(lumpinfo[W_CheckNumForName("STCFN065")].flags & 2);
  EXPECT_FALSE(lumpinfo[W_CheckNumForName("STCFN096")].flags & 2);
  EXPECT_TRUE(lumpinfo[W_CheckNumForName("STTMINUS")].flags & 2);

  ASSERT_EQ(shiftxform, english_shiftxform);
  const std::string from = "',-./0123456789;=\\^`", to = "\"<_>?)!@#$%^&*(:+!\"'";
  for (int c = 0; c < 128; c++) {
    size_t k = from.find((char)c);
    char want = c >= 'a' && c <= 'z' ? (char)(c - 32) : k == std::string::npos ? (char)c : to[k];
    EXPECT_EQ(shiftxform[c], want) << c;
  }
  EXPECT_EQ(HU_ToUpper(0x161), 0x161);  // a key code, not a character
  EXPECT_EQ(HU_ToUpper(0xE9), 0xE9);
}

// A copy of the sample main data file with one lump renamed away.
std::string SampleWithout(const std::string &lump)
{
  std::string bytes = ReadFileText(SampleWadPath());
  int32_t count, dir;
  memcpy(&count, bytes.data() + 4, 4);
  memcpy(&dir, bytes.data() + 8, 4);
  for (int i = 0; i < count; i++) {
    char *name = &bytes[(size_t)dir + 16 * (size_t)i + 8];
    if (!strncmp(name, lump.c_str(), 8))
      memcpy(name, "NOTFOUND", 8);
  }
  std::string path = MakeTempDir() + "/without.wad";
  WriteFileText(path, bytes);
  return path;
}

TEST(HuFonts, AMissingOrDamagedGlyphStopsTheEngineAtHuInit)
{
  const std::string dir = MakeTempDir();
  WriteFileText(dir + "/ostrel.cfg", "screen_resolution \"320x200\"\nuse_fullscreen 0\n");
  ww_wad_t bad;
  WW_Init(&bad, "PWAD");
  WW_AddLump(&bad, "STCFN065", std::vector<uint8_t>(12, 0));
  const std::string damaged = WriteWad(dir + "/damaged.wad", bad);

  struct {
    std::vector<std::string> files;
    const char *message;
  } runs[] = {
    {{"-iwad", SampleWithout("STCFN065")}, "W_GetNumForName: STCFN065 not found"},
    {{"-iwad", SampleWadPath(), "-file", damaged}, "createPatch: Unknown patch format STCFN065"},
  };
  for (const auto &r : runs) {
    std::vector<std::string> argv = {OSTREL_BINARY, "-nosound", "-config", dir + "/ostrel.cfg"};
    argv.insert(argv.end(), r.files.begin(), r.files.end());
    RunResult run = RunProgram(argv, {"SDL_VIDEODRIVER=dummy", "HOME=" + dir}, dir);
    EXPECT_NE(run.status, 0) << run.out;
    size_t at = run.out.find("HU_Init: Setting up heads up display.");
    ASSERT_NE(at, std::string::npos) << run.out;
    EXPECT_NE(run.out.find(r.message, at), std::string::npos) << run.out;
  }
}

}  // namespace
