// The WAD writer and its tools: file images read back byte by byte, the
// manifest tool, and the generated resource file's tables.

#include <gtest/gtest.h>

#include <cstring>

#include "test_support.h"
#include "wadwriter.h"

namespace {

// Checks WAD images by decoding their raw bytes here instead of through the writer's own
// structures. Le32 reads the numbers, and Directory follows the header to the 16-byte entries,
// whose positions then lead each test to the lump data. The same decoding serves images built in
// memory, a file made by the manifest tool and the generated resource file.
struct Entry {
  int32_t pos, size;
  std::string name;  // the 8 raw bytes
};

// The top byte is widened to unsigned before its shift, so a set high bit never shifts into an
// int's sign. Bytes ff ff ff ff come back as -1, which the negative count and size checks need.
// Indexing is unchecked, so at + 3 must lie inside the vector.
int32_t Le32(const std::vector<uint8_t> &b, size_t at)
{
  return (int32_t)(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | (uint32_t)b[at + 3] << 24);
}

// Believes the header's count and offset, so pass only images whose header and directory are
// whole; damaged positions and sizes inside entries are merely copied. A negative count gives an
// empty result.
std::vector<Entry> Directory(const std::vector<uint8_t> &img)
{
  std::vector<Entry> out;
  int32_t n = Le32(img, 4), ofs = Le32(img, 8);
  for (int32_t i = 0; i < n; i++) {
    size_t at = (size_t)ofs + 16 * (size_t)i;
    // The explicit length keeps zero padding in the name, so comparisons with shorter names must
    // include it.
    out.push_back({Le32(img, at), Le32(img, at + 4), std::string((const char *)&img[at + 8], 8)});
  }
  return out;
}

std::vector<uint8_t> ReadBytes(const std::string &path)
{
  std::string s = ReadFileText(path);
  return std::vector<uint8_t>(s.begin(), s.end());
}

}  // namespace

TEST(WadWriter, EveryLayoutReadsBackTheSameLumps)
{
  // Lumps are found through their entries, so one set of expectations fits every layout; directory
  // order must stay the order of adding even when the data is reversed.
  for (ww_layout_e layout : {WW_DIR_LAST, WW_DIR_FIRST, WW_DATA_REVERSED}) {
    ww_wad_t wad;
    WW_Init(&wad, "IWAD");
    wad.layout = layout;
    WW_AddText(&wad, "PLAYPAL", "abc");
    WW_AddMarker(&wad, "S_START");
    WW_AddLump(&wad, "longname", std::vector<uint8_t>{1, 2, 3, 4, 5});
    WW_AddLump(&wad, "TOOLONGNAME", std::vector<uint8_t>{9});
    std::vector<uint8_t> img = WW_Build(&wad);
    ASSERT_EQ(0, memcmp(img.data(), "IWAD", 4));
    std::vector<Entry> dir = Directory(img);
    ASSERT_EQ(4u, dir.size());
    EXPECT_EQ(std::string("PLAYPAL\0", 8), dir[0].name);
    EXPECT_EQ(std::string("S_START\0", 8), dir[1].name);
    EXPECT_EQ("longname", dir[2].name);  // 8 characters, no terminator, case kept
    EXPECT_EQ("TOOLONGN", dir[3].name);
    EXPECT_EQ(0, dir[1].size);
    EXPECT_EQ(0, memcmp(&img[dir[0].pos], "abc", 3));
    EXPECT_EQ(5, img[dir[2].pos + 4]);
    EXPECT_EQ(9, img[dir[3].pos]);
  }
}

TEST(WadWriter, CorruptionsDamageTheNamedField)
{
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  WW_AddText(&wad, "ONE", "1234");
  WW_AddText(&wad, "TWO", "5678");
  size_t good = WW_Build(&wad).size();

  // One wad is rebuilt with a different corruption each time, so building must leave its lumps
  // unchanged.
  wad.corrupt = WW_BAD_IDENT;
  EXPECT_EQ(0, memcmp(WW_Build(&wad).data(), "XWAD", 4));
  wad.corrupt = WW_SHORT_HEADER;
  // Eight bytes hold the ident and count but no directory offset, so Directory cannot be used on
  // this image.
  EXPECT_EQ(8u, WW_Build(&wad).size());
  wad.corrupt = WW_NEGATIVE_COUNT;
  EXPECT_EQ(-1, Le32(WW_Build(&wad), 4));
  wad.corrupt = WW_DIR_PAST_EOF;
  EXPECT_GT(Le32(WW_Build(&wad), 8), (int32_t)good);
  wad.corrupt = WW_TRUNCATED_DIR;
  EXPECT_EQ(good - 6, WW_Build(&wad).size());
  wad.corrupt = WW_LUMP_PAST_EOF;
  std::vector<uint8_t> img = WW_Build(&wad);
  std::vector<Entry> dir = Directory(img);
  // Adding as size_t keeps a huge damaged size from overflowing int32_t.
  EXPECT_GT((size_t)dir[1].pos + (size_t)dir[1].size, img.size());
  wad.corrupt = WW_NEGATIVE_SIZE;
  EXPECT_EQ(-1, Directory(WW_Build(&wad))[1].size);
}

TEST(WadTool, WritesTheManifestsLumps)
{
  std::string dir = MakeTempDir();
  WriteFileText(dir + "/blob.bin", "BLOB");
  WriteFileText(dir + "/m.txt",
                "# a fixture\n"
                "ident IWAD\n"
                "marker F_START\n"
                "file FLAT1 blob.bin\n"
                "text DEHACKED Patch File\n"
                "hex RAW 00ff10\n"
                "fill ZEROS 3 0\n"
                "marker F_END\n");
  RunResult r = RunProgram({OSTREL_WADTOOL, dir + "/m.txt", dir + "/out.wad"});
  ASSERT_EQ(0, r.status) << r.out;
  std::vector<uint8_t> img = ReadBytes(dir + "/out.wad");
  ASSERT_EQ(0, memcmp(img.data(), "IWAD", 4));
  std::vector<Entry> d = Directory(img);
  // Eight manifest lines, less the comment and the ident, leave six entries; markers count as
  // lumps.
  ASSERT_EQ(6u, d.size());
  EXPECT_EQ(0, memcmp(&img[d[1].pos], "BLOB", 4));
  // The text directive ends its lump with a newline: 10 characters become 11 bytes.
  EXPECT_EQ(std::string("Patch File\n"), std::string((const char *)&img[d[2].pos], (size_t)d[2].size));
  EXPECT_EQ(3, d[3].size);
  EXPECT_EQ(0xff, img[d[3].pos + 1]);
  EXPECT_EQ(3, d[4].size);

  WriteFileText(dir + "/bad.txt", "frobnicate X\n");
  r = RunProgram({OSTREL_WADTOOL, dir + "/bad.txt", dir + "/bad.wad"});
  EXPECT_NE(0, r.status);
  EXPECT_NE(std::string::npos, r.out.find("unknown directive frobnicate"));
}

TEST(OstrelWad, HoldsTheTrigTablesBetweenTheExtrasMarkers)
{
  std::vector<uint8_t> img = ReadBytes(OSTREL_BUILD_DIR "/ostrel.wad");
  ASSERT_GE(img.size(), 12u);
  std::vector<Entry> d = Directory(img);
  std::vector<std::string> names;
  // A full eight-character name has no zero; find then gives npos and substr keeps it whole.
  for (const Entry &e : d)
    names.push_back(e.name.substr(0, e.name.find('\0')));
  ASSERT_EQ((std::vector<std::string>{"B_START", "SINETABL", "TANGTABL", "TANTOANG", "GAMMATBL", "-TVZHUD-",
                                      "M_SHADOW", "M_ARROW", "M_NORMAL", "M_HEALTH", "M_ARMOUR", "M_AMMO",
                                      "M_KEY", "M_POWER", "M_WEAP", "M_MARK", "GLSHADOW", "GLVP", "GLFP",
                                      "B_END", "CRBRICK", "CRTAN", "CRGRAY", "CRGREEN", "CRBROWN",
                                      "CRGOLD", "CRRED", "CRBLUE", "CRORANGE", "CRYELLOW",
                                      "CRBLUE2"}),
            std::vector<std::string>(names.begin(), names.begin() + 31));
  // Then what main data files lack (tested with the data it is for), the
  // colormap markers and the stand-in flat.
  EXPECT_EQ((std::vector<std::string>{"C_START", "C_END", "F_START", "-N0_TEX-", "F_END"}),
            std::vector<std::string>(names.end() - 5, names.end()));
  EXPECT_EQ("SWITCHES", names[31]);
  // With four bytes a value, that is 10240 sines (8192 for a turn plus 2048), 4096 tangents and
  // 2049 angles, both ends included.
  EXPECT_EQ(40960, d[1].size);
  EXPECT_EQ(16384, d[2].size);
  EXPECT_EQ(8196, d[3].size);
  auto sine = [&](int i) { return Le32(img, (size_t)d[1].pos + 4 * (size_t)i); };
  auto tang = [&](int i) { return Le32(img, (size_t)d[2].pos + 4 * (size_t)i); };
  auto tta = [&](int i) { return (uint32_t)Le32(img, (size_t)d[3].pos + 4 * (size_t)i); };
  // Samples sit half a step off zero: 65536 * sin(pi / 8192) is about 25.1, and one step later
  // about 75.4. Hence the mirror of i below is 4095 - i, not 4096 - i.
  EXPECT_EQ(25, sine(0));
  EXPECT_EQ(75, sine(1));
  for (int i = 0; i < 2048; i++) {
    ASSERT_EQ(sine(i), sine(4095 - i)) << i;      // mirrored about a quarter turn
    ASSERT_EQ(sine(i), -sine(4096 + i)) << i;     // negated over half a turn
    ASSERT_EQ(sine(i), sine(8192 + i)) << i;      // the cosine's extra quarter
    ASSERT_EQ(tang(2048 + i), -tang(2047 - i)) << i;
  }
  EXPECT_EQ(65535, sine(2047));
  EXPECT_EQ(25, tang(2048));
  EXPECT_EQ(0u, tta(0));
  EXPECT_EQ(0x20000000u, tta(2048));  // slope 1 is an eighth of a turn
  for (int i = 1; i <= 2048; i++)
    ASSERT_GT(tta(i), tta(i - 1)) << i;
}
