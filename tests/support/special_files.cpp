// Paths that are no file to read as data.

#include "special_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Makes paths that are not plain readable data and gives the reason text that goes with each. Pass
// the same limit to SpecialFileKind and MakeSpecialFile, since one quotes it and the other exceeds
// it.
SpecialFile SpecialFileKind(special_file_e kind, uint64_t limit)
{
  switch (kind) {
  case SPECIAL_FIFO:
    return {kind, "FIFO", "it is a FIFO, not a regular file"};
  case SPECIAL_DEVICE:
    return {kind, "endless device", "it is a character device, not a regular file"};
  case SPECIAL_FOLDER:
    return {kind, "folder", "it is a folder"};
  default:
    return {SPECIAL_LONG, "over-long file", "it is longer than " + std::to_string(limit) + " bytes"};
  }
}

bool MakeSpecialFile(special_file_e kind, const std::string &path, uint64_t limit)
{
  switch (kind) {
  case SPECIAL_FIFO:
    return mkfifo(path.c_str(), 0600) == 0;
  case SPECIAL_DEVICE:
    return symlink("/dev/zero", path.c_str()) == 0;
  case SPECIAL_FOLDER:
    return mkdir(path.c_str(), 0755) == 0;
  default: {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
      return false;
    // Growing the file writes no data: a limit of 100 gives 101 bytes that read as zeros.
    bool ok = ftruncate(fd, (off_t)(limit + 1)) == 0;
    close(fd);
    return ok;
  }
  }
}

void RemoveSpecialFile(special_file_e kind, const std::string &path)
{
  // unlink would fail on a folder; on the device kind it removes the link, not /dev/zero.
  if (kind == SPECIAL_FOLDER)
    rmdir(path.c_str());
  else
    unlink(path.c_str());
}
