// Files and paths: tests, joins, listings, descriptors and streams, whole-file
// reads and writes, file names. Paths are UTF-8. Texts come back as zone
// blocks (PU_STATIC); failures return false, null or -1 and leave a message in
// the last file error, which callers print with M_GetFileError.
#ifndef M_FILE_H
#define M_FILE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/types.h>

#include "vtypes.h"

struct buf_s;

//
// The last file error
//

// The error domain of this module: every error it records carries it.
int m_file_error_quark(void);

// The message of the last file error; valid only after a failing call.
const char *M_GetFileError(void);
void set_file_error(int domain, int code, const char *message);
void set_file_error_from_errno(void);
void clear_file_error(void);

// Hooks around whole-file reads and writes; they do nothing.
void I_BeginRead(void);
void I_EndRead(void);

//
// Path tests and names
//

vboolean M_PathExists(const char *path);
vboolean M_IsFolder(const char *path);
vboolean M_IsFile(const char *path);
vboolean M_IsFileInFolder(const char *folder, const char *file);
vboolean M_DirnameIsFolder(const char *path);
vboolean M_IsAbsolutePath(const char *path);
vboolean M_IsRootFolder(const char *path);
// The part after the root; null when nothing follows it or the path is relative.
char *M_StripAbsolutePath(const char *path);
char *M_Dirname(const char *path);    // "." for a bare name
char *M_Basename(const char *path);
char *M_PathJoin(const char *one, const char *two);
// Writes the join, with its NUL, at the buffer's cursor; true.
vboolean M_PathJoinBuf(struct buf_s *buf, const char *one, const char *two);
char *M_GetCurrentFolder(void);
// UTF-8 to the platform's wide characters, terminated by one wide NUL
// (sizeof(wchar_t) zero bytes); null for null and on a bad UTF-8 sequence.
wchar_t *M_LocalizePath(const char *path);
// The reverse, up to the wide NUL; null for null and on failure.
char *M_UnLocalizePath(const wchar_t *local_path);

//
// File-system changes: true on success, false with the file error set
//

vboolean M_SetCurrentFolder(const char *path);
vboolean M_RenamePath(const char *oldpath, const char *newpath);
vboolean M_CreateFolder(const char *path, int mode);
vboolean M_CreateFile(const char *path);
vboolean M_DeleteFile(const char *path);
vboolean M_DeleteFolder(const char *path);
vboolean M_DeleteFileInFolder(const char *folder, const char *file);
// False for nothing there (the file error untouched) and for anything that
// is neither a regular file nor a folder.
vboolean M_DeletePath(const char *path);

//
// Listings: full paths, in the order the system gives them, never "." or ".."
//

typedef std::vector<std::string> file_list_t;

// A new list (free it with delete); null when the folder cannot be read.
file_list_t *M_ListFiles(const char *path);
file_list_t *M_ListFolders(const char *path);
file_list_t *M_ListFilesAndFolders(const char *path);
// Append to the caller's list; entries already appended stay on failure.
vboolean M_ListFilesBuf(const char *path, file_list_t *files);
vboolean M_ListFoldersBuf(const char *path, file_list_t *folders);
vboolean M_ListFilesAndFoldersBuf(const char *path, file_list_t *files_and_folders);

//
// Descriptors and streams
//

int M_Open(const char *path, int flags, int mode);
vboolean M_Close(int fd);
vboolean M_Seek(int fd, off_t offset, int origin);
// Exactly `sz` bytes, or false (also at the end of the file).
vboolean M_Read(int fd, void *buf, size_t sz);
// The length, the position kept; -1 on failure.
int64_t M_FDLength(int fd);
FILE *M_OpenFile(const char *path, const char *mode);
long M_GetFilePosition(FILE *f);
vboolean M_SeekFile(FILE *f, long offset, int origin);
long M_FileLength(FILE *f);
vboolean M_FlushFile(FILE *f);
vboolean M_CloseFile(FILE *f);

//
// Whole files
//

// The whole file as a new zone block (PU_STATIC, with one NUL after the
// data, not counted in *size); the caller frees it with Z_Free.
vboolean M_ReadFile(const char *path, char **data, size_t *size);
// Writes the whole file's bytes at the buffer's cursor; false on failure.
vboolean M_ReadFileBuf(struct buf_s *buf, const char *path);
// The whole of a data file a user names (a savegame, the configuration, a
// response file), as M_ReadFile gives it, but only from a regular file of at
// most `limit` bytes: a FIFO, a device or a folder at the path never blocks
// the engine nor fills its memory. False otherwise, with the reason for a
// user in *why ("it is a folder", "it is longer than N bytes", the system's
// error text), valid until the next call.
vboolean M_ReadDataFile(const char *path, size_t limit, char **data, size_t *size, const char **why);
// Replaces the file at once: a temporary file beside it, then a rename, so a
// crash leaves either the old or the new contents.
vboolean M_WriteFile(const char *path, const void *contents, size_t size);

//
// File names
//

// The lump name of a file: 8 upper-case bytes, NUL-padded, unterminated when 8 long.
void M_ExtractFileBase(const char *path, char *dest);
// The path unchanged when its last component holds a ".", else with "." and ext.
char *M_AddDefaultExtension(const char *path, const char *ext);
// The last component's extension replaced by (or extended with) ext.
char *M_SetFileExtension(const char *path, const char *ext);

#endif
