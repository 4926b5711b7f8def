// Paths that are no file to read as data, for the tests of savegames, the
// configuration and response files: a FIFO that nobody writes to, a link to
// an endless character device, a folder, and a regular file longer than its
// reader takes (sparse, so it costs no disk).
#ifndef SPECIAL_FILES_H
#define SPECIAL_FILES_H

#include <cstdint>
#include <string>

enum special_file_e { SPECIAL_FIFO, SPECIAL_DEVICE, SPECIAL_FOLDER, SPECIAL_LONG, SPECIAL_KINDS };

struct SpecialFile {
  special_file_e kind;
  const char *name;    // for a test's trace
  std::string reason;  // what the engine says of it
};

// The four kinds, with the reason given for a file longer than `limit`.
SpecialFile SpecialFileKind(special_file_e kind, uint64_t limit);
// Makes `path` (which must not exist) a file of that kind; the long file is
// one byte longer than `limit`. False when the system refuses.
bool MakeSpecialFile(special_file_e kind, const std::string &path, uint64_t limit);
// Removes what MakeSpecialFile made.
void RemoveSpecialFile(special_file_e kind, const std::string &path);

#endif
