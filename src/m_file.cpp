// Files and paths: tests, joins, listings, descriptors and streams, whole-file
// reads and writes, file names, all with one module-wide last error.

#include "m_file.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lprintf.h"
#include "m_buf.h"
#include "z_zone.h"

//
// The last file error
//

enum { M_FILE_ERROR_DOMAIN = 0x6d66 };   // "mf": stands for the module's own domain

static struct {
  bool set;
  int domain;
  int code;
  std::string message;
} file_error;

int m_file_error_quark(void) { return M_FILE_ERROR_DOMAIN; }

const char *M_GetFileError(void)
{
  return file_error.set ? file_error.message.c_str() : "";
}

void set_file_error(int domain, int code, const char *message)
{
  file_error.set = true;
  file_error.domain = domain;
  file_error.code = code;
  file_error.message = message ? message : "";
}

void set_file_error_from_errno(void)
{
  int err = errno;
  set_file_error(m_file_error_quark(), err, strerror(err));
}

void clear_file_error(void)
{
  file_error.set = false;
  file_error.domain = 0;
  file_error.code = 0;
  file_error.message.clear();
}

// A message naming the path, for the operations whose plain errno text would
// not say which file failed.
static void M_SetPathError(const char *what, const char *path, int err)
{
  char msg[1024];
  vorn_snprintf(msg, sizeof(msg), "%s '%s': %s", what, path, strerror(err));
  set_file_error(m_file_error_quark(), err, msg);
}

void I_BeginRead(void) {}
void I_EndRead(void) {}

//
// Path names, as plain strings
//

static std::string M_JoinStr(const std::string &one, const std::string &two)
{
  if (one.empty())
    return two;
  if (two.empty())
    return one;
  size_t last = one.find_last_not_of('/');
  size_t first = two.find_first_not_of('/');
  if (last == std::string::npos)   // the root alone: "/" + "x" is "/x"
    return one + (first == std::string::npos ? "" : two.substr(first));
  std::string left = one.substr(0, last + 1);
  if (first == std::string::npos)
    return left + "/";
  return left + "/" + two.substr(first);
}

static std::string M_DirnameStr(const std::string &path)
{
  size_t sep = path.rfind('/');
  if (sep == std::string::npos)
    return ".";
  while (sep > 0 && path[sep] == '/')
    sep--;
  return path.substr(0, sep + 1);
}

static std::string M_BasenameStr(const std::string &path)
{
  if (path.empty())
    return ".";
  size_t last = path.find_last_not_of('/');
  if (last == std::string::npos)
    return "/";
  size_t sep = path.rfind('/', last);
  size_t start = sep == std::string::npos ? 0 : sep + 1;
  return path.substr(start, last + 1 - start);
}

static char *M_ZoneText(const std::string &s)
{
  return Z_Strdup(s.c_str(), PU_STATIC, NULL);
}

//
// Path tests and names
//

vboolean M_PathExists(const char *path)
{
  return access(path, F_OK) == 0;
}

vboolean M_IsFolder(const char *path)
{
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

vboolean M_IsFile(const char *path)
{
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

vboolean M_IsFileInFolder(const char *folder, const char *file)
{
  return M_IsFile(M_JoinStr(folder, file).c_str());
}

vboolean M_DirnameIsFolder(const char *path)
{
  return M_IsFolder(M_DirnameStr(path).c_str());
}

vboolean M_IsAbsolutePath(const char *path)
{
  return path[0] == '/';
}

vboolean M_IsRootFolder(const char *path)
{
  if (!M_IsAbsolutePath(path))
    return vfalse;
  while (*path == '/')
    path++;
  return *path == '\0';
}

char *M_StripAbsolutePath(const char *path)
{
  // A relative path has no root to strip.
  if (!M_IsAbsolutePath(path))
    return NULL;
  while (*path == '/')
    path++;
  return *path ? Z_Strdup(path, PU_STATIC, NULL) : NULL;
}

char *M_Dirname(const char *path) { return M_ZoneText(M_DirnameStr(path)); }
char *M_Basename(const char *path) { return M_ZoneText(M_BasenameStr(path)); }
char *M_PathJoin(const char *one, const char *two) { return M_ZoneText(M_JoinStr(one, two)); }

vboolean M_PathJoinBuf(buf_t *buf, const char *one, const char *two)
{
  std::string j = M_JoinStr(one, two);
  M_BufferWrite(buf, j.c_str(), j.size() + 1);
  return vtrue;
}

char *M_GetCurrentFolder(void)
{
  char *cwd = getcwd(NULL, 0);
  if (!cwd) {
    set_file_error_from_errno();
    return NULL;
  }
  char *r = Z_Strdup(cwd, PU_STATIC, NULL);
  free(cwd);
  return r;
}

// One code point from UTF-8, strictly: no overlong forms, no surrogates,
// nothing above U+10FFFF. Returns the bytes used, 0 for a bad sequence.
static int M_DecodeUTF8(const unsigned char *s, uint32_t *cp)
{
  static const uint32_t min_for_len[5] = {0, 0, 0x80, 0x800, 0x10000};
  int len;
  uint32_t c = s[0];
  if (c < 0x80) {
    *cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    len = 2;
    c &= 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    c &= 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    c &= 0x07;
  } else {
    return 0;
  }
  for (int i = 1; i < len; i++) {
    if ((s[i] & 0xC0) != 0x80)
      return 0;   // also stops at the NUL of a truncated sequence
    c = (c << 6) | (s[i] & 0x3F);
  }
  if (c < min_for_len[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
    return 0;
  *cp = c;
  return len;
}

wchar_t *M_LocalizePath(const char *path)
{
  clear_file_error();
  if (!path)
    return NULL;
  std::vector<wchar_t> wide;
  const unsigned char *s = (const unsigned char *)path;
  while (*s) {
    uint32_t cp;
    int n = M_DecodeUTF8(s, &cp);
    if (!n) {
      set_file_error(m_file_error_quark(), EILSEQ,
                     "Invalid byte sequence in conversion input");
      return NULL;
    }
    wide.push_back((wchar_t)cp);
    s += n;
  }
  // One whole wide NUL ends the text, whatever the width of wchar_t.
  wide.push_back(L'\0');
  size_t bytes = wide.size() * sizeof(wchar_t);
  wchar_t *r = (wchar_t *)Z_Malloc(bytes, PU_STATIC, NULL);
  memcpy(r, wide.data(), bytes);
  return r;
}

char *M_UnLocalizePath(const wchar_t *local_path)
{
  if (!local_path)
    return NULL;
  std::string out;
  for (const wchar_t *w = local_path; *w; w++) {
    uint32_t c = (uint32_t)*w;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      set_file_error(m_file_error_quark(), EILSEQ,
                     "Invalid byte sequence in conversion input");
      return NULL;
    }
    if (c < 0x80) {
      out += (char)c;
    } else if (c < 0x800) {
      out += (char)(0xC0 | (c >> 6));
      out += (char)(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += (char)(0xE0 | (c >> 12));
      out += (char)(0x80 | ((c >> 6) & 0x3F));
      out += (char)(0x80 | (c & 0x3F));
    } else {
      out += (char)(0xF0 | (c >> 18));
      out += (char)(0x80 | ((c >> 12) & 0x3F));
      out += (char)(0x80 | ((c >> 6) & 0x3F));
      out += (char)(0x80 | (c & 0x3F));
    }
  }
  return M_ZoneText(out);
}

//
// File-system changes
//

static vboolean M_Check(int rc)
{
  if (rc == 0)
    return vtrue;
  set_file_error_from_errno();
  return vfalse;
}

vboolean M_SetCurrentFolder(const char *path) { return M_Check(chdir(path)); }
vboolean M_RenamePath(const char *oldpath, const char *newpath) { return M_Check(rename(oldpath, newpath)); }
vboolean M_CreateFolder(const char *path, int mode) { return M_Check(mkdir(path, (mode_t)mode)); }
vboolean M_DeleteFile(const char *path) { return M_Check(unlink(path)); }
vboolean M_DeleteFolder(const char *path) { return M_Check(rmdir(path)); }

vboolean M_CreateFile(const char *path)
{
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    set_file_error_from_errno();
    return vfalse;
  }
  return M_Check(close(fd));
}

vboolean M_DeleteFileInFolder(const char *folder, const char *file)
{
  return M_DeleteFile(M_JoinStr(folder, file).c_str());
}

vboolean M_DeletePath(const char *path)
{
  if (!M_PathExists(path))
    return vfalse;
  if (M_IsFile(path))
    return M_DeleteFile(path);
  if (M_IsFolder(path))
    return M_DeleteFolder(path);
  M_SetPathError("Not a file or folder", path, EINVAL);
  return vfalse;
}

//
// Listings
//

enum list_kind_e { LIST_FILES, LIST_FOLDERS, LIST_ALL };

static vboolean M_ListInto(const char *path, file_list_t *out, list_kind_e kind)
{
  errno = 0;
  clear_file_error();
  DIR *dir = opendir(path);
  if (!dir) {
    M_SetPathError("Error opening directory", path, errno);
    return vfalse;
  }
  int err = 0;
  for (;;) {
    errno = 0;
    struct dirent *e = readdir(dir);
    if (!e) {
      err = errno;   // 0 at the plain end of the folder
      break;
    }
    if (!strcmp(e->d_name, ".") || !strcmp(e->d_name, ".."))
      continue;
    std::string full = M_JoinStr(path, e->d_name);
    // The type tests may leave errno set (a dangling link); only the walk's
    // own errors count.
    bool keep = kind == LIST_ALL || (kind == LIST_FILES ? M_IsFile(full.c_str())
                                                        : M_IsFolder(full.c_str()));
    if (keep)
      out->push_back(std::move(full));
  }
  closedir(dir);
  if (err) {
    M_SetPathError("Error reading directory", path, err);
    return vfalse;
  }
  return vtrue;
}

static file_list_t *M_NewListing(const char *path, list_kind_e kind)
{
  file_list_t *list = new file_list_t;
  if (!M_ListInto(path, list, kind)) {
    delete list;
    return NULL;
  }
  return list;
}

file_list_t *M_ListFiles(const char *path) { return M_NewListing(path, LIST_FILES); }
file_list_t *M_ListFolders(const char *path) { return M_NewListing(path, LIST_FOLDERS); }
file_list_t *M_ListFilesAndFolders(const char *path) { return M_NewListing(path, LIST_ALL); }

vboolean M_ListFilesBuf(const char *path, file_list_t *files)
{
  return M_ListInto(path, files, LIST_FILES);
}

vboolean M_ListFoldersBuf(const char *path, file_list_t *folders)
{
  return M_ListInto(path, folders, LIST_FOLDERS);
}

vboolean M_ListFilesAndFoldersBuf(const char *path, file_list_t *files_and_folders)
{
  return M_ListInto(path, files_and_folders, LIST_ALL);
}

//
// Descriptors and streams
//

int M_Open(const char *path, int flags, int mode)
{
  int fd = open(path, flags, (mode_t)mode);
  if (fd < 0)
    M_SetPathError("Failed to open file", path, errno);
  return fd;
}

vboolean M_Close(int fd) { return M_Check(close(fd)); }

vboolean M_Seek(int fd, off_t offset, int origin)
{
  return M_Check(lseek(fd, offset, origin) == (off_t)-1 ? -1 : 0);
}

vboolean M_Read(int fd, void *buf, size_t sz)
{
  byte *p = (byte *)buf;
  while (sz > 0) {
    ssize_t n = read(fd, p, sz);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      set_file_error_from_errno();
      return vfalse;
    }
    if (n == 0) {
      // errno says nothing at the end of a file; a "Success" text would hide
      // the failure.
      set_file_error(m_file_error_quark(), EIO, "Unexpected end of file");
      return vfalse;
    }
    p += n;
    sz -= (size_t)n;
  }
  return vtrue;
}

int64_t M_FDLength(int fd)
{
  off_t cur = lseek(fd, 0, SEEK_CUR);
  off_t end = cur == (off_t)-1 ? cur : lseek(fd, 0, SEEK_END);
  if (end == (off_t)-1 || lseek(fd, cur, SEEK_SET) == (off_t)-1) {
    set_file_error_from_errno();
    return -1;
  }
  return (int64_t)end;
}

FILE *M_OpenFile(const char *path, const char *mode)
{
  FILE *f = fopen(path, mode);
  if (!f)
    M_SetPathError("Failed to open file", path, errno);
  return f;
}

long M_GetFilePosition(FILE *f)
{
  long pos = ftell(f);
  if (pos < 0)
    set_file_error_from_errno();
  return pos;
}

vboolean M_SeekFile(FILE *f, long offset, int origin) { return M_Check(fseek(f, offset, origin)); }

long M_FileLength(FILE *f)
{
  long cur = ftell(f);
  if (cur < 0 || fseek(f, 0, SEEK_END) != 0) {
    set_file_error_from_errno();
    return -1;
  }
  long end = ftell(f);
  if (end < 0 || fseek(f, cur, SEEK_SET) != 0) {
    set_file_error_from_errno();
    return -1;
  }
  return end;
}

vboolean M_FlushFile(FILE *f) { return M_Check(fflush(f)); }
vboolean M_CloseFile(FILE *f) { return M_Check(fclose(f)); }

//
// Whole files
//

// Reads an open descriptor to its end into a new zone block with a NUL
// after the data; 0, else the error (EFBIG when more than `limit` bytes
// come), with nothing allocated.
static int M_ReadToEnd(int fd, size_t limit, char **data, size_t *size)
{
  std::vector<char> bytes;
  char chunk[65536];
  for (;;) {
    ssize_t n = read(fd, chunk, sizeof(chunk));
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      return errno;
    if (n == 0)
      break;
    if ((size_t)n > limit - bytes.size())
      return EFBIG;
    bytes.insert(bytes.end(), chunk, chunk + n);
  }
  char *block = (char *)Z_Malloc(bytes.size() + 1, PU_STATIC, NULL);
  if (!bytes.empty())
    memcpy(block, bytes.data(), bytes.size());
  block[bytes.size()] = '\0';
  *data = block;
  *size = bytes.size();
  return 0;
}

vboolean M_ReadFile(const char *path, char **data, size_t *size)
{
  clear_file_error();
  I_BeginRead();
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    M_SetPathError("Failed to open file", path, errno);
    I_EndRead();
    return vfalse;
  }
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    M_SetPathError("Failed to read from file", path, EISDIR);
    I_EndRead();
    return vfalse;
  }
  // Read to the end rather than trust the size: pipes and files that grow.
  int err = M_ReadToEnd(fd, SIZE_MAX, data, size);
  close(fd);
  if (err)
    M_SetPathError("Failed to read from file", path, err);
  I_EndRead();
  return err == 0;
}

// What a path that is no regular file holds, said for a user.
static const char *M_NotARegularFile(mode_t mode)
{
  if (S_ISDIR(mode))
    return "it is a folder";
  if (S_ISFIFO(mode))
    return "it is a FIFO, not a regular file";
  if (S_ISCHR(mode))
    return "it is a character device, not a regular file";
  if (S_ISBLK(mode))
    return "it is a block device, not a regular file";
  if (S_ISSOCK(mode))
    return "it is a socket, not a regular file";
  return "it is not a regular file";
}

static vboolean M_DataFileRefused(const char *path, const char *reason, int err, const char **why)
{
  char msg[1024];
  vorn_snprintf(msg, sizeof(msg), "Failed to read from file '%s': %s", path, reason);
  set_file_error(m_file_error_quark(), err, msg);
  *why = reason;
  return vfalse;
}

vboolean M_ReadDataFile(const char *path, size_t limit, char **data, size_t *size, const char **why)
{
  static char too_long[80];
  clear_file_error();
  // The type is known before the file is opened: opening a FIFO waits for
  // a writer, and some devices act on an open.
  struct stat st;
  if (stat(path, &st) != 0)
    return M_DataFileRefused(path, strerror(errno), errno, why);
  if (!S_ISREG(st.st_mode))
    return M_DataFileRefused(path, M_NotARegularFile(st.st_mode), EINVAL, why);
  vorn_snprintf(too_long, sizeof(too_long), "it is longer than %zu bytes", limit);
  if ((uint64_t)st.st_size > limit)
    return M_DataFileRefused(path, too_long, EFBIG, why);

  // Whatever the path names by now is checked again on the open file.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return M_DataFileRefused(path, strerror(errno), errno, why);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return M_DataFileRefused(path, M_NotARegularFile(st.st_mode), EINVAL, why);
  }
  // A file that grows while it is read is still bounded.
  int err = M_ReadToEnd(fd, limit, data, size);
  close(fd);
  if (err)
    return M_DataFileRefused(path, err == EFBIG ? too_long : strerror(err), err, why);
  return vtrue;
}

vboolean M_ReadFileBuf(buf_t *buf, const char *path)
{
  char *data;
  size_t size;
  if (!M_ReadFile(path, &data, &size))
    return vfalse;
  M_BufferWrite(buf, data, size);
  Z_Free(data);
  return vtrue;
}

static bool M_WriteAll(int fd, const byte *p, size_t size)
{
  while (size > 0) {
    ssize_t n = write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    p += n;
    size -= (size_t)n;
  }
  return true;
}

// The file a path names, its symbolic links followed (a relative target is
// read from the link's folder): the new file replaces what a link points at,
// so the link itself stays a link.
static std::string M_FollowLinks(const std::string &path)
{
  std::string p = path;
  for (int depth = 0; depth < 40; depth++) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
      break;
    char target[PATH_MAX];
    ssize_t n = readlink(p.c_str(), target, sizeof(target));
    if (n <= 0 || (size_t)n >= sizeof(target))
      break;
    std::string t(target, (size_t)n);
    p = t[0] == '/' ? t : M_JoinStr(M_DirnameStr(p), t);
  }
  return p;
}

vboolean M_WriteFile(const char *path, const void *contents, size_t size)
{
  clear_file_error();
  // Only a regular file (or nothing) is replaced: a device, a fifo or a
  // folder at the path is never turned into a file.
  std::string target = M_FollowLinks(path);
  struct stat old;
  bool exists = stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) {
    char msg[1024];
    vorn_snprintf(msg, sizeof(msg), "Failed to write file '%s': %s", path, M_NotARegularFile(old.st_mode));
    set_file_error(m_file_error_quark(), EINVAL, msg);
    return vfalse;
  }
  I_BeginRead();
  std::string tmp = target + ".XXXXXX";
  int fd = mkstemp(tmp.data());
  if (fd < 0) {
    M_SetPathError("Failed to write file", path, errno);
    I_EndRead();
    return vfalse;
  }
  // mkstemp makes the file private; give it the mode of the file it
  // replaces, or the one a plain create would.
  mode_t mask = umask(0);
  umask(mask);
  mode_t mode = exists ? old.st_mode & 07777 : 0666 & ~mask;
  bool ok = fchmod(fd, mode) == 0 && M_WriteAll(fd, (const byte *)contents, size) &&
            fsync(fd) == 0;
  int err = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && rename(tmp.c_str(), target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    unlink(tmp.c_str());
    M_SetPathError("Failed to write file", path, err);
  }
  I_EndRead();
  return ok;
}

//
// File names
//

void M_ExtractFileBase(const char *path, char *dest)
{
  const char *src = path + strlen(path);
  while (src != path && src[-1] != ':' && src[-1] != '\\' && src[-1] != '/')
    src--;
  memset(dest, 0, 8);
  for (int length = 0; *src && *src != '.' && length < 8; length++)
    *dest++ = (char)toupper((unsigned char)*src++);
}

char *M_AddDefaultExtension(const char *path, const char *ext)
{
  std::string base = M_BasenameStr(path);
  if (base.find('.') != std::string::npos)
    return Z_Strdup(path, PU_STATIC, NULL);
  return M_ZoneText(M_JoinStr(M_DirnameStr(path), base) + "." + ext);
}

char *M_SetFileExtension(const char *path, const char *ext)
{
  std::string base = M_BasenameStr(path);
  size_t dot = base.rfind('.');
  if (dot != std::string::npos)
    base.resize(dot);
  return M_ZoneText(M_JoinStr(M_DirnameStr(path), base) + "." + ext);
}
