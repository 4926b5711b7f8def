// The lump directory over generated WAD files: the coalesced order of the
// namespaces across files, overrides, renamed texture lumps of a second main
// data file, single-lump files, the lock states, and the refusal of damaged
// files.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "d_files.h"
#include "r_main.h"
#include "test_support.h"
#include "w_wad.h"
#include "wad_fixtures.h"
#include "z_zone.h"

namespace {

std::vector<uint8_t> Bytes(size_t n, uint8_t v) { return std::vector<uint8_t>(n, v); }

// A resource file entry as the start-up makes it, without the file search,
// so that missing files reach the directory.
void AddResource(const std::string &path, wad_source_t src)
{
  // Z_Calloc leaves the fields not set here at zero. The position in resource_files is what the
  // tests later read as lumpinfo[].wadfile, so the order of the AddResource calls is the load
  // order: the first file is 0, the next 1.
  wadfile_info_t *w = (wadfile_info_t *)Z_Calloc(1, sizeof(*w), PU_STATIC, NULL);
  w->name = Z_Strdup(path.c_str(), PU_STATIC, NULL);
  w->src = src;
  resource_files.push_back(w);
}

std::string Name(int lump)
{
  // A name of eight characters, such as TEXTURE1, fills the field and leaves no room for a
  // terminator, so the length is capped at 8.
  return std::string(lumpinfo[lump].name, strnlen(lumpinfo[lump].name, 8));
}

// Reads the global lumpinfo and numlumps, so it describes the directory of the latest W_Init and
// has to be called after it.
std::vector<std::string> Names(void)
{
  std::vector<std::string> out;
  for (int i = 0; i < numlumps; i++)
    out.push_back(Name(i));
  return out;
}

// Gives each test an empty directory and a folder of its own. Base, Addon and Hires only write a
// file and return its path; nothing is loaded until the path goes through AddResource and W_Init
// runs.
struct DirectoryTest : ::testing::Test {
  std::string dir;

  void SetUp() override
  {
    // The lump directory is global state, so what an earlier test loaded has to go before this one
    // adds files. Tests that load twice make the same call in between, and count their files from
    // 0 again.
    W_ReleaseAllWads();
    dir = MakeTempDir();
  }
  void TearDown() override { W_ReleaseAllWads(); }

  std::string Path(const std::string &name) { return dir + "/" + name; }

  // IWAD: overrides, texture lumps, and one block of each marker kind.
  std::string Base(void)
  {
    ww_wad_t w;
    WW_Init(&w, "IWAD");
    // Each of the three files has a PLAYPAL with its own text, so a test can tell by the bytes
    // which file a lump came from.
    WW_AddText(&w, "PLAYPAL", "base palette");
    WW_AddText(&w, "TEXTURE1", "tex");
    WW_AddText(&w, "PNAMES", "names");
    WW_AddMarker(&w, "S_START");
    WW_AddLump(&w, "TROOA1", Bytes(16, 1));
    WW_AddLump(&w, "TINYA0", Bytes(6, 2));  // too small for a sprite
    WW_AddMarker(&w, "S_END");
    WW_AddMarker(&w, "F_START");
    WW_AddLump(&w, "FLAT1", Bytes(4096, 3));
    WW_AddMarker(&w, "F_END");
    WW_AddMarker(&w, "C_START");
    WW_AddLump(&w, "CMAP1", Bytes(256, 4));
    WW_AddMarker(&w, "C_END");
    return WriteWad(Path("base.wad"), w);
  }

  // PWAD: a later palette, doubled-letter sprite markers, a lone end marker
  // and a lower-case name that only looks like a marker.
  std::string Addon(void)
  {
    ww_wad_t w;
    WW_Init(&w, "PWAD");
    w.layout = WW_DIR_FIRST;
    WW_AddText(&w, "PLAYPAL", "addon palette");
    WW_AddMarker(&w, "SS_START");
    WW_AddLump(&w, "POSSA1", Bytes(20, 5));
    WW_AddMarker(&w, "SS_END");
    WW_AddMarker(&w, "FF_END");
    // Unlike the markers around it, this entry carries three bytes of data, and it has to stay an
    // ordinary global lump.
    WW_AddLump(&w, "ss_start", Bytes(3, 6));
    return WriteWad(Path("addon.wad"), w);
  }

  std::string Hires(void)
  {
    ww_wad_t w;
    WW_Init(&w, "PWAD");
    // The layout must not show in the result: HITEX still comes out between its markers, and the
    // palette still reads "hires palette".
    w.layout = WW_DATA_REVERSED;
    WW_AddMarker(&w, "HI_START");
    WW_AddLump(&w, "HITEX", Bytes(64, 7));
    WW_AddMarker(&w, "HI_END");
    WW_AddText(&w, "PLAYPAL", "hires palette");
    return WriteWad(Path("hires.wad"), w);
  }
};

using DirectoryDeathTest = DirectoryTest;

}  // namespace

// Global lumps come first, in load order, followed by one block for each kind of marker: sprites,
// flats, colormaps, hires. The files hold 13, 6 and 4 entries, 23 in all, and 19 remain: TINYA0 is
// dropped, and SS_START, SS_END and FF_END are absorbed into the merged blocks.
TEST_F(DirectoryTest, NamespacesCoalesceAcrossFilesInLoadOrder)
{
  AddResource(Base(), source_iwad);
  AddResource(Addon(), source_pwad);
  AddResource(Hires(), source_pwad);
  // Cleared beforehand, so that finding it true below proves W_Init set it on meeting the HI_START
  // block.
  r_have_internal_hires = vfalse;
  W_Init();

  const std::vector<std::string> want = {
      "PLAYPAL", "TEXTURE1", "PNAMES", "PLAYPAL", "ss_start", "PLAYPAL",
      "S_START", "TROOA1",   "POSSA1", "S_END",   // one sprite block, the tiny sprite gone
      "F_START", "FLAT1",    "F_END",             // the lone FF_END merged into the block's end
      "C_START", "CMAP1",    "C_END",
      "HI_START", "HITEX",   "HI_END"};
  EXPECT_EQ(want, Names());
  EXPECT_TRUE(r_have_internal_hires);

  const struct {
    const char *name;
    li_namespace_e ns;
  } spaces[] = {{"TROOA1", ns_sprites}, {"POSSA1", ns_sprites}, {"FLAT1", ns_flats},
                {"CMAP1", ns_colormaps}, {"HITEX", ns_hires}, {"ss_start", ns_global}};
  for (const auto &s : spaces) {
    int lump = W_CheckNumForName(s.name, s.ns);
    ASSERT_NE(-1, lump) << s.name;
    EXPECT_EQ(s.ns, lumpinfo[lump].li_namespace) << s.name;
    // A lump inside a block must be invisible to a global lookup. ss_start is skipped because
    // global is its own namespace.
    if (s.ns != ns_global) {
      EXPECT_EQ(-1, W_CheckNumForName(s.name, ns_global)) << s.name;
    }
  }
  EXPECT_EQ(-1, W_CheckNumForName("TINYA0", ns_sprites));
  // Markers made by the directory belong to no file.
  EXPECT_EQ(-1, lumpinfo[6].wadfile);
  // Six global lumps take 0 to 5, so 6 is the S_START that opens the sprite block. With no file
  // behind it there are no bytes to return.
  EXPECT_EQ(nullptr, W_CacheLumpNum(6));
  // FLAT1 has moved to another index than in its own file, and must still lead to its own 4096
  // bytes.
  EXPECT_EQ(0, memcmp(W_CacheLumpNum(W_CheckNumForName("FLAT1", ns_flats)), Bytes(4096, 3).data(), 4096));
}

// Entries that resemble markers but open or close nothing must neither vanish nor start a block:
// F_END gets no F_START made for it, and HHI_END stays where it was among the global lumps.
TEST_F(DirectoryTest, MarkerEdges)
{
  ww_wad_t w;
  WW_Init(&w, "PWAD");
  WW_AddText(&w, "A", "a");
  WW_AddMarker(&w, "F_END");     // an end marker without any start
  WW_AddText(&w, "B", "b");
  WW_AddMarker(&w, "HHI_END");   // not a marker: HI_START has no doubled form
  WW_AddMarker(&w, "hi_start");  // case never matters
  WW_AddText(&w, "C", "c");
  WW_AddMarker(&w, "HI_END");
  AddResource(WriteWad(Path("edges.wad"), w), source_pwad);
  r_have_internal_hires = vfalse;
  W_Init();
  // The flats pass puts the lone F_END last; the later block passes keep it
  // among the global lumps.
  EXPECT_EQ((std::vector<std::string>{"A", "B", "HHI_END", "F_END", "HI_START", "C", "HI_END"}), Names());
  EXPECT_EQ(ns_global, lumpinfo[2].li_namespace);
  // Index 5 is C, the one lump between the hires markers. The lower-case hi_start was accepted as
  // the opening marker and is listed as HI_START.
  EXPECT_EQ(ns_hires, lumpinfo[5].li_namespace);
  EXPECT_TRUE(r_have_internal_hires);

  W_ReleaseAllWads();
  ww_wad_t plain;
  WW_Init(&plain, "PWAD");
  // The names run backwards through the alphabet, so a directory that sorted its lumps would fail.
  // Without markers the file's order is kept as it is.
  for (const char *n : {"Z", "Y", "X"})
    WW_AddText(&plain, n, n);
  AddResource(WriteWad(Path("plain.wad"), plain), source_pwad);
  W_Init();
  EXPECT_EQ((std::vector<std::string>{"Z", "Y", "X"}), Names());
  // The flag was true after the first load and the test does not clear it in between, so this also
  // checks that it does not survive a release and a new load.
  EXPECT_FALSE(r_have_internal_hires);
}

// A block whose end marker is missing ends with its file, with a warning:
// it once ran on into the next file (ostrel.wad after the main data file),
// taking its lumps, and the error that followed named one of them.
TEST_F(DirectoryTest, ABlockWithoutItsEndMarkerEndsWithItsFile)
{
  ww_wad_t w;
  WW_Init(&w, "IWAD");
  WW_AddMarker(&w, "F_START");
  WW_AddLump(&w, "FLAT1", Bytes(4096, 3));
  WW_AddText(&w, "ENVORN", "text");  // after the flats, in the same file: a flat
  std::string base = WriteWad(Path("base.wad"), w);
  ww_wad_t e;
  WW_Init(&e, "PWAD");
  WW_AddText(&e, "GAMMATBL", "gamma");
  // The second file leaves its block open too, and it is the last file loaded, so the end of the
  // whole list has to close a block just as the start of another file does.
  WW_AddMarker(&e, "S_START");
  WW_AddLump(&e, "TROOA1", Bytes(16, 1));
  std::string engine = WriteWad(Path("engine.wad"), e);
  AddResource(base, source_iwad);
  AddResource(engine, source_auto_load);
  testing::internal::CaptureStdout();
  W_Init();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("W_CoalesceMarkedResource: " + base + " has F_START but no F_END; the block ends with the file\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("W_CoalesceMarkedResource: " + engine + " has S_START but no S_END; the block ends with the file\n"),
            std::string::npos)
      << out;
  // GAMMATBL is the first lump after the unclosed flats block. Had the block run on into this
  // file, the lump would be a flat and a global lookup would miss it.
  EXPECT_NE(W_CheckNumForName("GAMMATBL", ns_global), -1);
  EXPECT_NE(W_CheckNumForName("FLAT1", ns_flats), -1);
  EXPECT_NE(W_CheckNumForName("TROOA1", ns_sprites), -1);
  // Both blocks are closed, as the renderer's ranges need.
  EXPECT_EQ((std::vector<std::string>{"GAMMATBL", "S_START", "TROOA1", "S_END", "F_START", "FLAT1", "ENVORN",
                                      "F_END"}),
            Names());
}

// The three palettes form a chain. W_FindNumFromName walks it from the newest lump to older ones,
// W_ListNumFromName from the oldest to newer ones; both return -1 at the end of the walk.
TEST_F(DirectoryTest, LaterFilesOverrideAndChainsLeadBack)
{
  AddResource(Base(), source_iwad);
  AddResource(Addon(), source_pwad);
  AddResource(Hires(), source_pwad);
  W_Init();

  int newest = W_GetNumForName("PLAYPAL");
  EXPECT_EQ(2, lumpinfo[newest].wadfile);
  int middle = W_FindNumFromName("PLAYPAL", ns_global, newest);
  EXPECT_EQ(1, lumpinfo[middle].wadfile);
  int oldest = W_FindNumFromName("PLAYPAL", ns_global, middle);
  EXPECT_EQ(0, lumpinfo[oldest].wadfile);
  EXPECT_EQ(-1, W_FindNumFromName("PLAYPAL", ns_global, oldest));
  EXPECT_EQ(newest, W_CheckNumForName("playpal", ns_global));
  EXPECT_EQ(newest, W_SafeGetNumForName("PlayPal"));
  // A missing name gives -1 here, whereas W_GetNumForName ends the program on one.
  EXPECT_EQ(-1, W_SafeGetNumForName("NOSUCH"));

  // Passing -1 starts the walk at the oldest lump; after that, each result is passed back in to
  // get the next.
  EXPECT_EQ(oldest, W_ListNumFromName("PLAYPAL", -1));
  EXPECT_EQ(middle, W_ListNumFromName("PLAYPAL", oldest));
  EXPECT_EQ(newest, W_ListNumFromName("PLAYPAL", middle));
  EXPECT_EQ(-1, W_ListNumFromName("PLAYPAL", newest));

  // A name longer than 8 characters matches by its first 8.
  EXPECT_EQ(W_GetNumForName("TEXTURE1"), W_CheckNumForName("TEXTURE1EXTRA", ns_global));

  // W_ReadLump is given no buffer size, so the caller has to allocate W_LumpLength bytes first.
  // The text comes without a terminator, hence the string built from a range.
  std::vector<char> buf((size_t)W_LumpLength(newest));
  W_ReadLump(newest, buf.data());
  EXPECT_EQ("hires palette", std::string(buf.begin(), buf.end()));
  EXPECT_EQ(0, memcmp(W_CacheLumpNum(middle), "addon palette", 13));
}

TEST_F(DirectoryTest, SecondMainDataFileKeepsItsTextureLumpsOutOfReach)
{
  ww_wad_t w;
  WW_Init(&w, "IWAD");
  // Three of these are expected to be renamed. pnames shows that case does not matter, PNAMESXY
  // that a name merely beginning with PNAMES is caught as well. TEXTURE2 keeps its name and stays
  // reachable.
  for (const char *n : {"TEXTURE1", "pnames", "PNAMESXY", "TEXTURE2"})
    WW_AddText(&w, n, "second");
  std::string second = WriteWad(Path("second.wad"), w);
  WW_Init(&w, "PWAD");
  WW_AddText(&w, "TEXTURE1", "pwad");
  std::string pwad = WriteWad(Path("pwad.wad"), w);

  AddResource(Base(), source_iwad);
  // The file has an IWAD header but is loaded as an add-on, and that combination triggers the
  // renaming. The base file, loaded as source_iwad, keeps its names.
  AddResource(second, source_pwad);
  W_Init();
  EXPECT_EQ(0, lumpinfo[W_GetNumForName("TEXTURE1")].wadfile);
  EXPECT_EQ(0, lumpinfo[W_GetNumForName("PNAMES")].wadfile);
  EXPECT_EQ(1, lumpinfo[W_GetNumForName("TEXTURE2")].wadfile);
  int ignored = 0;
  // The renamed lumps share one name and so form a chain. Walking it to the end counts them: four
  // lumps in the second file less TEXTURE2 makes 3.
  for (int i = W_CheckNumForName("-IGNORE-"); i != -1; i = W_FindNumFromName("-IGNORE-", ns_global, i))
    ignored++;
  EXPECT_EQ(3, ignored);

  // An add-on PWAD replaces them as usual.
  W_ReleaseAllWads();
  AddResource(Base(), source_iwad);
  AddResource(pwad, source_pwad);
  W_Init();
  EXPECT_EQ(1, lumpinfo[W_GetNumForName("TEXTURE1")].wadfile);
}

TEST_F(DirectoryTest, EngineResourceLumpsAreMarked)
{
  ww_wad_t w;
  WW_Init(&w, "PWAD");
  WW_AddText(&w, "CROSS1", "own");
  WW_AddText(&w, "CROSS1", "own, newer");
  std::string own = WriteWad(Path("ostrel.wad"), w);
  WW_Init(&w, "PWAD");
  WW_AddText(&w, "CROSS1", "replacement");
  std::string addon = WriteWad(Path("cross.wad"), w);

  AddResource(own, source_auto_load);
  AddResource(addon, source_pwad);
  W_Init();
  // Lumps 0 and 1 are the two CROSS1 of the auto-loaded file, and 2 is the add-on's. The plain
  // lookup gives 2, while the internal one passes over it and returns 0.
  EXPECT_EQ(LUMP_INTERNAL, lumpinfo[0].flags);
  EXPECT_EQ(0, lumpinfo[2].flags);
  EXPECT_EQ(0, W_CheckNumForNameInternal("CROSS1"));  // the oldest of its own
  EXPECT_EQ(2, W_GetNumForName("CROSS1"));
  EXPECT_EQ(-1, W_CheckNumForNameInternal("NOSUCH"));
  // Further flag bits do not hide a lump from the lookup.
  lumpinfo[0].flags |= 1;
  EXPECT_EQ(0, W_CheckNumForNameInternal("CROSS1"));

  // The same file as an add-on carries no mark.
  W_ReleaseAllWads();
  AddResource(own, source_pwad);
  W_Init();
  EXPECT_EQ(-1, W_CheckNumForNameInternal("CROSS1"));
}

// The resource file comes after the main data file in the load order, yet
// only supplies what the data files lack: the main data file keeps its own
// lumps, an add-on replaces both, and the walk down a chain meets the engine's
// lump last.
TEST_F(DirectoryTest, EngineResourceLumpsGiveWayToEveryOtherFile)
{
  ww_wad_t w;
  WW_Init(&w, "IWAD");
  WW_AddText(&w, "SWITCHES", "iwad");
  WW_AddMarker(&w, "F_START");
  // The same flat name exists in both files, so the precedence is checked inside a merged marker
  // block as well as among the global lumps.
  WW_AddLump(&w, "-N0_TEX-", Bytes(4096, 1));
  WW_AddMarker(&w, "F_END");
  std::string iwad = WriteWad(Path("main.wad"), w);
  WW_Init(&w, "PWAD");
  WW_AddText(&w, "SWITCHES", "default");
  WW_AddText(&w, "ANIMATED", "default");
  WW_AddMarker(&w, "F_START");
  WW_AddLump(&w, "-N0_TEX-", Bytes(4096, 2));
  WW_AddMarker(&w, "F_END");
  std::string own = WriteWad(Path("ostrel.wad"), w);
  WW_Init(&w, "PWAD");
  WW_AddText(&w, "ANIMATED", "addon");
  std::string addon = WriteWad(Path("addon.wad"), w);

  // Passes a failed lookup on as -1, so that a missing lump fails the comparison instead of
  // indexing lumpinfo with a negative number.
  auto from = [](int lump) { return lump < 0 ? -1 : lumpinfo[lump].wadfile; };
  AddResource(iwad, source_iwad);
  AddResource(own, source_auto_load);
  W_Init();
  int sw = W_GetNumForName("SWITCHES");
  // Under the usual rule that the later file wins, this would be 1. The main data file's lump has
  // to win, with the engine's lump next in the chain.
  EXPECT_EQ(0, from(sw));
  EXPECT_EQ(1, from(W_FindNumFromName("SWITCHES", ns_global, sw)));
  EXPECT_EQ(1, from(W_GetNumForName("ANIMATED")));
  EXPECT_EQ(0, from(W_CheckNumForName("-N0_TEX-", ns_flats)));
  EXPECT_EQ(1, from(W_CheckNumForNameInternal("SWITCHES")));
  EXPECT_EQ(-1, W_CheckNumForNameInternal("nosuch"));

  W_ReleaseAllWads();
  AddResource(iwad, source_iwad);
  AddResource(own, source_auto_load);
  AddResource(addon, source_pwad);
  W_Init();
  // With all three files loaded, the add-on is file 2 and beats the engine's ANIMATED. It has no
  // SWITCHES, so that name still resolves to the main data file.
  EXPECT_EQ(2, from(W_GetNumForName("ANIMATED")));
  EXPECT_EQ(0, from(W_GetNumForName("SWITCHES")));
}

// A file that is not a WAD becomes one lump, named after the file in capitals, without the
// extension and cut to eight characters: averylongname.lmp gives AVERYLON. As source_lmp it goes
// to the demo namespace, otherwise to the global one.
TEST_F(DirectoryTest, SingleLumpFilesAndMissingCompanions)
{
  WriteFileText(Path("mydemo.lmp"), "demo bytes");
  WriteFileText(Path("averylongname.lmp"), "long");
  WriteFileText(Path("empty.deh"), "");
  AddResource(Base(), source_iwad);
  AddResource(Path("mydemo.lmp"), source_lmp);
  AddResource(Path("averylongname.lmp"), source_pwad);
  AddResource(Path("empty.deh"), source_deh);
  // A missing .lmp or .GWA file is passed over without a message and loading goes on, whereas a
  // missing .wad ends the program.
  AddResource(Path("missing.lmp"), source_lmp);
  AddResource(Path("missing.GWA"), source_pwad);

  testing::internal::CaptureStdout();
  W_Init();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(std::string::npos, out.find("missing"));

  int demo = W_CheckNumForName("MYDEMO", ns_demos);
  ASSERT_NE(-1, demo);
  EXPECT_EQ(-1, W_CheckNumForName("MYDEMO", ns_global));
  EXPECT_EQ(10, W_LumpLength(demo));
  EXPECT_EQ(0, memcmp(W_CacheLumpNum(demo), "demo bytes", 10));
  int longname = W_GetNumForName("AVERYLON");
  EXPECT_EQ(0, memcmp(lumpinfo[longname].name, "AVERYLON", 8));
  int empty = W_GetNumForName("EMPTY");
  // An empty file still gets a lump, of length 0, which a lookup by name finds.
  EXPECT_EQ(0, W_LumpLength(empty));
  EXPECT_EQ(source_deh, lumpinfo[empty].source);
}

// The lock count starts at -1, and the first lock takes it straight to 1. The sequence here is -1,
// 1, 2, then 1, 0 and -1 with the three unlocks. The copy becomes purgeable when the count reaches
// 0, not before.
TEST_F(DirectoryTest, LockStates)
{
  AddResource(Base(), source_iwad);
  W_Init();
  int lump = W_GetNumForName("PNAMES");
  EXPECT_EQ(-1, cachelump[lump].locks);
  W_CacheLumpNum(lump);
  W_UnlockLumpNum(lump);  // cached only: no effect
  EXPECT_EQ(-1, cachelump[lump].locks);
  EXPECT_EQ(nullptr, cachelump[lump].cache);

  const void *copy = W_LockLumpNum(lump);
  EXPECT_EQ(copy, W_LockLumpNum(lump));
  EXPECT_EQ(0, memcmp(copy, "names", 5));
  // W_CacheLumpNum returns a different pointer from the locked copy, and leaves the lock count
  // alone, as the 2 below shows.
  EXPECT_NE(copy, W_CacheLumpNum(lump));
  EXPECT_EQ(2, cachelump[lump].locks);
  W_UnlockLumpNum(lump);
  EXPECT_EQ(PU_STATIC, Z_BlockTag(copy));
  W_UnlockLumpNum(lump);
  EXPECT_EQ(PU_CACHE, Z_BlockTag(copy));
  EXPECT_EQ(0, cachelump[lump].locks);
  // One unlock more than there were locks: the count drops to -1, but the copy remains in the zone
  // as PU_CACHE.
  W_UnlockLumpNum(lump);
  EXPECT_EQ(-1, cachelump[lump].locks);
  EXPECT_EQ(PU_CACHE, Z_BlockTag(copy));

  // Purged while unlocked: the next lock copies the bytes again.
  Z_FreeTags(PU_CACHE, PU_CACHE);
  EXPECT_EQ(nullptr, cachelump[lump].cache);
  const void *again = W_LockLumpNum(lump);
  EXPECT_EQ(0, memcmp(again, "names", 5));
  EXPECT_EQ(1, cachelump[lump].locks);
  EXPECT_EQ(PU_STATIC, Z_BlockTag(again));
}

// The expected values spell out the arithmetic: A is 65, AB is 3 * 65 + 66 = 261, and abc is 2 *
// 261 + 67 = 589, with letters counted as capitals. Characters after the eighth add nothing, in
// line with lookups that compare only eight.
TEST_F(DirectoryTest, NameHash)
{
  EXPECT_EQ(65u, W_LumpNameHash("A"));
  EXPECT_EQ(3u * 65 + 66, W_LumpNameHash("AB"));
  EXPECT_EQ(2u * (3 * 65 + 66) + 67, W_LumpNameHash("abc"));
  EXPECT_EQ(W_LumpNameHash("ABCDEFGH"), W_LumpNameHash("abcdefghIJ"));
  // Byte 0xe9 is 233, which as a signed char is 233 - 256 = -23, and converting that to unsigned
  // wraps it round.
  EXPECT_EQ((unsigned)-23, W_LumpNameHash("\xe9"));  // bytes above 127 count as negative
  EXPECT_EQ(0u, W_LumpNameHash(""));
}

TEST_F(DirectoryTest, LogsAddingAndMappingInOrder)
{
  std::string base = Base(), addon = Addon();
  AddResource(base, source_iwad);
  AddResource(addon, source_pwad);
  testing::internal::CaptureStdout();
  W_Init();
  std::string out = testing::internal::GetCapturedStdout();
  // All files are added before the first is mapped, so the two kinds of line do not alternate. The
  // figures in brackets are the file's index, from 0, and the number of files.
  EXPECT_EQ(" adding " + base + "\n adding " + addon + "\nMapping " + base + " (0/2)\nW_InitCache: Mapped " +
                base + ".\nMapping " + addon + " (1/2)\nW_InitCache: Mapped " + addon + ".\n",
            out);
}

// EXPECT_EXIT runs its statement in a child process, so neither the resource added there nor a
// half-built directory reaches the next case. It matches only stderr, which is why each statement
// redirects stdout first.
TEST_F(DirectoryDeathTest, DamagedFilesAreRefusedByName)
{
  const struct {
    ww_corrupt_e kind;
    const char *message;
  } cases[] = {
      {WW_BAD_IDENT, "doesn't have IWAD or PWAD id"},
      {WW_SHORT_HEADER, "is too short for a WAD header"},
      {WW_NEGATIVE_COUNT, "has a bad directory \\(-1 lumps"},
      {WW_HUGE_COUNT, "has a bad directory"},
      {WW_DIR_PAST_EOF, "has a bad directory"},
      {WW_NEGATIVE_DIR, "has a bad directory"},
      {WW_TRUNCATED_DIR, "has a bad directory"},
      {WW_LUMP_PAST_EOF, "lump 2 \\(THREE\\) lies outside the file"},
      {WW_NEGATIVE_SIZE, "lump 2 \\(THREE\\) lies outside the file \\(offset [0-9]+, size -1"},
      {WW_NEGATIVE_OFFSET, "lump 2 \\(THREE\\) lies outside the file \\(offset -4"},
  };
  for (const auto &c : cases) {
    ww_wad_t w;
    WW_Init(&w, "PWAD");
    WW_AddText(&w, "ONE", "1");
    WW_AddText(&w, "TWO", "22");
    WW_AddText(&w, "THREE", "333");
    w.corrupt = c.kind;
    // The number of the damage kind goes into the file name, so each case writes and reports a
    // file of its own.
    std::string path = WriteWad(Path("bad" + std::to_string(c.kind) + ".wad"), w);
    EXPECT_EXIT(
        {
          StdoutToStderr();
          AddResource(path, source_pwad);
          W_Init();
        },
        testing::ExitedWithCode(255), "W_AddFile: Wad file " + path + ".*" + c.message)
        << c.message;
  }
}

TEST_F(DirectoryDeathTest, FatalLookupsAndMissingFiles)
{
  AddResource(Base(), source_iwad);
  W_Init();
  EXPECT_EQ(16, W_LumpLength(W_CheckNumForName("TROOA1", ns_sprites)));
  // The first and last valid indexes must return normally. The two calls that follow step just
  // outside the range at either end, to numlumps and to -1.
  W_LumpLength(0);
  W_LumpLength(numlumps - 1);
  EXPECT_EXIT((StdoutToStderr(), W_LumpLength(numlumps)), testing::ExitedWithCode(255),
              "W_LumpLength: " + std::to_string(numlumps) + " >= numlumps");
  EXPECT_EXIT((StdoutToStderr(), W_LumpLength(-1)), testing::ExitedWithCode(255), "W_LumpLength: -1");
  EXPECT_EXIT((StdoutToStderr(), W_GetLumpInfoByNum(-1)), testing::ExitedWithCode(255),
              "W_GetLumpInfoByNum: lump num -1 out of range");
  // The message shows the name cut to eight characters, NOSUCHLU, as lookups see it.
  EXPECT_EXIT((StdoutToStderr(), W_GetNumForName("NOSUCHLUMP")), testing::ExitedWithCode(255),
              "W_GetNumForName: NOSUCHLU not found");
  EXPECT_EXIT((StdoutToStderr(), W_AddFile(99)), testing::ExitedWithCode(255),
              "W_AddFile: Invalid wadfile index 99");

  W_ReleaseAllWads();
  std::string missing = Path("missing.wad");
  EXPECT_EXIT(
      {
        StdoutToStderr();
        AddResource(missing, source_pwad);
        W_Init();
      },
      testing::ExitedWithCode(255), "W_AddFile: couldn't open " + missing);
  // A WAD without lumps opens without complaint and the missing .lmp is skipped, so the fatal
  // error comes from ending up with no lumps at all, even though one file was there.
  EXPECT_EXIT(
      {
        StdoutToStderr();
        ww_wad_t w;
        WW_Init(&w, "PWAD");
        AddResource(WriteWad(Path("nothing.wad"), w), source_pwad);
        AddResource(Path("missing.lmp"), source_lmp);
        W_Init();
      },
      testing::ExitedWithCode(255), "W_Init: No files found");
}
