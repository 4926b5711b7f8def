// Where the fuzz targets keep the files they write: the temporary directory
// ($TMPDIR, else /tmp), under names of this process, so that targets running
// side by side never meet. A target removes each file once it is read; the
// folder of FuzzTempFolder goes, with whatever is left in it, when the
// process ends.

#ifndef __FUZZ_TEMP__
#define __FUZZ_TEMP__

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

// A path of this process in the temporary directory, ending in `name`.
inline std::string FuzzTempPath(const std::string &name)
{
  return std::filesystem::temp_directory_path().string() + "/ostrel-fuzz-" + std::to_string(getpid()) +
         "-" + name;
}

// A folder of this process in the temporary directory, made on the first
// call and removed at exit; "" when it cannot be made.
inline const std::string &FuzzTempFolder(void)
{
  // Never destroyed: the exit handler that removes the folder still reads it.
  static std::string *folder;
  if (!folder) {
    std::string tmpl = std::filesystem::temp_directory_path().string() + "/ostrel-fuzz-XXXXXX";
    folder = new std::string(mkdtemp(tmpl.data()) ? tmpl : "");
    if (!folder->empty())
      atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(*folder, ec);
      });
  }
  return *folder;
}

#endif
