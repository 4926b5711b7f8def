// File and path helpers: names, joins, listings, exact reads, whole files,
// data files that must be regular files, wide-character paths and the last
// file error.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "m_buf.h"
#include "m_file.h"
#include "special_files.h"
#include "test_support.h"
#include "zone_text.h"
#include "z_zone.h"

namespace {

// Runs the path and file helpers on tables of names and on real files in temporary folders. The
// name tests compare returned strings through TakeZoneText; the file tests start from MakeTempDir,
// create what they need and check both the return value and the effect on disk. Failures also
// leave a text behind M_GetFileError. That text is shared state that outlives a call, so tests
// clear or preset it where they must know which call wrote it.
TEST(File, ExtractFileBase)
{
  struct {
    const char *path;
    const char expect[8];
  } cases[] = {
    {"C:\\games\\vorn\\mylevel.wad", {'M', 'Y', 'L', 'E', 'V', 'E', 'L', 0}},
    {"/data/averylongname.lmp", {'A', 'V', 'E', 'R', 'Y', 'L', 'O', 'N'}},
    {"d:e.f.g", {'E', 0, 0, 0, 0, 0, 0, 0}},
    {"noext", {'N', 'O', 'E', 'X', 'T', 0, 0, 0}},
    {"dir/", {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto &c : cases) {
    char dest[9];
    // The filler shows whether short names are padded with zeros up to eight bytes and whether the
    // ninth is left alone. An eight-letter result such as AVERYLON has no terminator, hence memcmp
    // instead of a string comparison.
    memset(dest, 'x', sizeof(dest));
    M_ExtractFileBase(c.path, dest);
    EXPECT_EQ(memcmp(dest, c.expect, 8), 0) << c.path;
    EXPECT_EQ(dest[8], 'x') << c.path << ": wrote a ninth byte";
  }
}

TEST(File, NameHelpers)
{
  // Both functions have the same signature, so one table can drive them. A path without a folder
  // gains "./" when a new name is built, but one that already has an extension comes back
  // unchanged from M_AddDefaultExtension. Only the last extension is replaced: a.b.c becomes
  // a.b.zds.
  struct {
    char *(*fn)(const char *, const char *);
    const char *path, *ext, *expect;
  } cases[] = {
    {M_AddDefaultExtension, "demo", "lmp", "./demo.lmp"},
    {M_AddDefaultExtension, "demo.old", "lmp", "demo.old"},
    {M_AddDefaultExtension, "a.d/demo", "lmp", "a.d/demo.lmp"},   // a dot in the folder does not count
    {M_AddDefaultExtension, "/x/.rc", "rsp", "/x/.rc"},
    {M_SetFileExtension, "d/save.dsg", "zds", "d/save.zds"},
    {M_SetFileExtension, "d/save", "zds", "d/save.zds"},
    {M_SetFileExtension, "a.b.c", "zds", "./a.b.zds"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(TakeZoneText(c.fn(c.path, c.ext)), c.expect) << c.path;
}

TEST(File, PathNames)
{
  // Trailing and doubled slashes do not count as empty parts: "a/b/" splits into a and b, just
  // like "a/b". The root is both its own folder and its own base name.
  struct {
    const char *path, *dir, *base;
  } split[] = {
    {"a/b/c.wad", "a/b", "c.wad"}, {"c.wad", ".", "c.wad"}, {"/c", "/", "c"},
    {"a//b", "a", "b"},            {"a/b/", "a/b", "b"},    {"/", "/", "/"},
  };
  for (const auto &c : split) {
    EXPECT_EQ(TakeZoneText(M_Dirname(c.path)), c.dir) << c.path;
    EXPECT_EQ(TakeZoneText(M_Basename(c.path)), c.base) << c.path;
  }
  // Exactly one slash joins the parts, however many the two sides bring, and an empty first part
  // adds none, so a relative name stays relative.
  struct {
    const char *one, *two, *joined;
  } joins[] = {
    {"a", "b", "a/b"}, {"a/", "/b", "a/b"}, {"/", "b", "/b"}, {"", "b", "b"}, {".", "x.wad", "./x.wad"},
  };
  for (const auto &c : joins)
    EXPECT_EQ(TakeZoneText(M_PathJoin(c.one, c.two)), c.joined) << c.one << " + " << c.two;

  EXPECT_TRUE(M_IsRootFolder("/"));
  EXPECT_TRUE(M_IsRootFolder("//"));
  EXPECT_FALSE(M_IsRootFolder("/usr"));
  EXPECT_FALSE(M_IsRootFolder("usr"));
  // Null covers both cases with nothing to return: the root, where no relative part remains, and a
  // path that was not absolute.
  EXPECT_EQ(M_StripAbsolutePath("/"), nullptr);
  EXPECT_EQ(M_StripAbsolutePath("rel/x"), nullptr);
  EXPECT_EQ(TakeZoneText(M_StripAbsolutePath("/usr/share")), "usr/share");
  EXPECT_TRUE(M_IsAbsolutePath("/x"));
  EXPECT_FALSE(M_IsAbsolutePath("x"));
}

TEST(File, TestsAndChanges)
{
  std::string dir = MakeTempDir();
  std::string file = dir + "/f.txt", sub = dir + "/sub";
  EXPECT_TRUE(M_CreateFile(file.c_str()));
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // The file is private to its owner, with no group or other bits even under a permissive umask.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(M_CreateFolder(sub.c_str(), 0755));
  EXPECT_TRUE(M_IsFile(file.c_str()));
  EXPECT_FALSE(M_IsFolder(file.c_str()));
  EXPECT_TRUE(M_IsFolder(sub.c_str()));
  EXPECT_TRUE(M_IsFileInFolder(dir.c_str(), "f.txt"));
  EXPECT_TRUE(M_DirnameIsFolder(file.c_str()));
  EXPECT_FALSE(M_CreateFolder(sub.c_str(), 0755));
  EXPECT_STRNE(M_GetFileError(), "");

  // A missing path is refused without touching the last error.
  set_file_error(m_file_error_quark(), 1, "earlier failure");
  EXPECT_FALSE(M_DeletePath((dir + "/missing").c_str()));
  EXPECT_STREQ(M_GetFileError(), "earlier failure");

  EXPECT_TRUE(M_RenamePath(file.c_str(), (dir + "/g.txt").c_str()));
  EXPECT_TRUE(M_DeletePath((dir + "/g.txt").c_str()));
  EXPECT_TRUE(M_DeletePath(sub.c_str()));
  EXPECT_FALSE(M_PathExists(sub.c_str()));
  // The rename moved f.txt to g.txt and the deletion above removed it, so there is nothing left
  // here to delete.
  EXPECT_FALSE(M_DeleteFileInFolder(dir.c_str(), "g.txt"));
}

TEST(File, Listings)
{
  std::string dir = MakeTempDir();
  // A missing folder gives null and an error naming it, while an empty folder gives an empty list
  // that the caller must delete.
  EXPECT_EQ(M_ListFiles((dir + "/missing").c_str()), nullptr);
  EXPECT_NE(std::string(M_GetFileError()).find("missing"), std::string::npos) << M_GetFileError();

  file_list_t *empty = M_ListFilesAndFolders(dir.c_str());
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->empty());
  delete empty;

  WriteFileText(dir + "/a.wad", "x");
  WriteFileText(dir + "/b.lmp", "y");
  mkdir((dir + "/sub").c_str(), 0755);
  symlink("nowhere", (dir + "/dangling").c_str());   // must not fail the walk

  // Takes over the list, frees it and returns a sorted copy, since a folder is read in no fixed
  // order.
  auto sorted = [](file_list_t *l) {
    file_list_t v = *l;
    delete l;
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(M_ListFiles(dir.c_str())), (file_list_t{dir + "/a.wad", dir + "/b.lmp"}));
  EXPECT_EQ(sorted(M_ListFolders(dir.c_str())), (file_list_t{dir + "/sub"}));
  // Four entries: two files, the folder and the dangling link, which is in neither of the separate
  // listings.
  EXPECT_EQ(sorted(M_ListFilesAndFolders(dir.c_str())).size(), 4u);

  // The Buf forms append to the caller's list, and a failed call leaves it as it was.
  file_list_t acc{"kept"};
  EXPECT_TRUE(M_ListFoldersBuf(dir.c_str(), &acc));
  EXPECT_EQ(acc, (file_list_t{"kept", dir + "/sub"}));
  EXPECT_FALSE(M_ListFilesBuf((dir + "/none").c_str(), &acc));
  EXPECT_EQ(acc.size(), 2u);
}

TEST(File, ExactReadsAndLengths)
{
  std::string dir = MakeTempDir();
  std::string path = dir + "/six";
  WriteFileText(path, "abcdef");
  int fd = M_Open(path.c_str(), O_RDONLY, 0);
  ASSERT_GE(fd, 0);
  char buf[16] = {};
  EXPECT_TRUE(M_Read(fd, buf, 2));
  EXPECT_EQ(M_FDLength(fd), 6);
  EXPECT_TRUE(M_Read(fd, buf, 2));   // the length was measured without moving
  EXPECT_EQ(std::string(buf, 2), "cd");
  EXPECT_TRUE(M_Seek(fd, 0, SEEK_SET));
  // Cleared so that the text checked below must come from the short read, which asks for ten bytes
  // of a six-byte file.
  clear_file_error();
  EXPECT_FALSE(M_Read(fd, buf, 10));
  EXPECT_STREQ(M_GetFileError(), "Unexpected end of file");
  EXPECT_TRUE(M_Close(fd));
  // The descriptor is already closed, so the second close fails. Open nothing between the two
  // calls: a new file could get the same number and be closed instead.
  EXPECT_FALSE(M_Close(fd));

  EXPECT_EQ(M_Open((dir + "/none").c_str(), O_RDONLY, 0), -1);

  FILE *f = M_OpenFile(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_TRUE(M_SeekFile(f, 4, SEEK_SET));
  EXPECT_EQ(M_FileLength(f), 6);
  EXPECT_EQ(M_GetFilePosition(f), 4);
  EXPECT_TRUE(M_CloseFile(f));
  EXPECT_EQ(M_OpenFile((dir + "/none").c_str(), "rb"), nullptr);
}

TEST(File, WholeFiles)
{
  std::string dir = MakeTempDir();
  std::string path = dir + "/data.bin";
  // The zero bytes inside make sure that sizes, not terminators, decide how much is written and
  // read.
  const char bytes[] = {'a', 0, 'b', '\n', 0};
  ASSERT_TRUE(M_WriteFile(path.c_str(), bytes, sizeof(bytes)));
  ASSERT_TRUE(M_WriteFile(path.c_str(), bytes, 3));   // replaces, never appends

  char *data = NULL;
  size_t size = 99;
  ASSERT_TRUE(M_ReadFile(path.c_str(), &data, &size));
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(memcmp(data, bytes, 3), 0);
  // One extra zero byte follows the data and is not counted in size, so text files can be used as
  // C strings.
  EXPECT_EQ(data[3], '\0');
  Z_Free(data);

  file_list_t *files = M_ListFilesAndFolders(dir.c_str());
  EXPECT_EQ(*files, (file_list_t{path})) << "a temporary file was left behind";
  delete files;

  // Into a byte buffer, at its cursor.
  buf_t buf;
  M_BufferInit(&buf);
  M_BufferWrite(&buf, "<<", 2);
  ASSERT_TRUE(M_ReadFileBuf(&buf, path.c_str()));
  ASSERT_TRUE(M_PathJoinBuf(&buf, "d", "f"));
  // Two bytes of "<<", three from the file and "d/f" with its terminator make nine. The explicit
  // length keeps the zero bytes in the expected string.
  EXPECT_EQ(std::string((char *)M_BufferGetData(&buf), M_BufferGetSize(&buf)),
            std::string("<<a\0bd/f\0", 9));
  EXPECT_FALSE(M_ReadFileBuf(&buf, (dir + "/none").c_str()));
  M_BufferFree(&buf);

  EXPECT_FALSE(M_ReadFile((dir + "/none").c_str(), &data, &size));
  EXPECT_NE(std::string(M_GetFileError()).find("none"), std::string::npos);
  EXPECT_FALSE(M_ReadFile(dir.c_str(), &data, &size));
  EXPECT_FALSE(M_WriteFile((dir + "/no/such/folder").c_str(), bytes, 1));
  EXPECT_STRNE(M_GetFileError(), "");
}

// A data file is read only from a regular file up to its bound; a FIFO, an
// endless device, a folder or a longer file is refused at once with its
// reason, never waited on nor read to the end.
TEST(File, DataFilesAreOnlyRegularFilesWithinTheirBound)
{
  std::string dir = MakeTempDir();
  const uint64_t limit = 1000;
  std::string path = dir + "/ok.txt";
  // A file of exactly the limit is still accepted, so the bound is inclusive.
  WriteFileText(path, std::string(limit, 'x'));
  char *data = NULL;
  size_t size = 0;
  const char *why = NULL;
  ASSERT_TRUE(M_ReadDataFile(path.c_str(), limit, &data, &size, &why));
  EXPECT_EQ(size, limit);
  EXPECT_EQ(data[limit], '\0');
  Z_Free(data);
  // Through a link to a regular file.
  ASSERT_EQ(symlink(path.c_str(), (dir + "/link").c_str()), 0);
  ASSERT_TRUE(M_ReadDataFile((dir + "/link").c_str(), limit, &data, &size, &why));
  Z_Free(data);

  for (int k = 0; k < SPECIAL_KINDS; k++) {
    SpecialFile f = SpecialFileKind((special_file_e)k, limit);
    SCOPED_TRACE(f.name);
    std::string bad = dir + "/bad" + std::to_string(k);
    ASSERT_TRUE(MakeSpecialFile(f.kind, bad, limit));
    // Opening a FIFO that has no writer normally blocks, and an endless device never reaches its
    // end. The refusal must therefore come from the kind of file, before any waiting or long read.
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(M_ReadDataFile(bad.c_str(), limit, &data, &size, &why));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 1.0);
    EXPECT_EQ(why, f.reason);
    EXPECT_NE(std::string(M_GetFileError()).find(bad + "': " + f.reason), std::string::npos) << M_GetFileError();
  }
  // When the path cannot be opened at all, the reason is the system's own error text.
  EXPECT_FALSE(M_ReadDataFile((dir + "/none").c_str(), limit, &data, &size, &why));
  EXPECT_STREQ(why, strerror(ENOENT));
}

TEST(File, WidePaths)
{
  wchar_t *w = M_LocalizePath("abc");
  ASSERT_NE(w, nullptr);
  // Three wide characters, then one whole wide NUL: 4 bytes each here.
  EXPECT_GE(Z_BlockSize(w), 4 * sizeof(wchar_t));
  EXPECT_EQ(w[0], L'a');
  EXPECT_EQ(w[2], L'c');
  EXPECT_EQ(w[3], L'\0');
  Z_Free(w);

  // Mixes one-, two-, three- and four-byte UTF-8 sequences. They decode to 12 wide characters; for
  // example C3 A9 gives (3 << 6) + 0x29 = 0xE9. The last check of w[7] needs a four-byte wchar_t,
  // since two bytes would take a surrogate pair.
  const char *utf8 = "/d\xc3\xa9j\xc3\xa0/\xe2\x82\xac\xf0\x9f\x8e\xae.wad";
  w = M_LocalizePath(utf8);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(wcslen(w), 12u);
  EXPECT_EQ(w[2], (wchar_t)0xE9);
  EXPECT_EQ(w[6], (wchar_t)0x20AC);
  EXPECT_EQ(w[7], (wchar_t)0x1F3AE);
  EXPECT_EQ(TakeZoneText(M_UnLocalizePath(w)), utf8);
  Z_Free(w);

  EXPECT_EQ(M_LocalizePath(NULL), nullptr);
  EXPECT_EQ(M_UnLocalizePath(NULL), nullptr);
  // In order: a sequence cut short, an overlong slash, an encoded surrogate and a byte that UTF-8
  // never uses. Each must give null and set its own error, hence the clearing on each pass.
  for (const char *bad : {"\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xff"}) {
    clear_file_error();
    EXPECT_EQ(M_LocalizePath(bad), nullptr);
    EXPECT_STRNE(M_GetFileError(), "");
  }
}

}  // namespace
