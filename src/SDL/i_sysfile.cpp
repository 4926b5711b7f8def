// The executable's and the temporary folder, bringing a window to the front,
// and the search for a data file along a fixed list of places.

#include "i_sysfile.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "i_posix.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_file.h"
#include "z_zone.h"

char *I_ExeDirFromArgv0(const char *argv0)
{
  std::string dir = argv0 ? argv0 : "";
  size_t sep = dir.find_last_of("/\\");
  dir.resize(sep == std::string::npos ? 0 : sep);
  if (dir.size() < 2) {
    char cwd[1024];
    dir = getcwd(cwd, sizeof(cwd)) ? cwd : ".";
  }
  return Z_Strdup(dir.c_str(), PU_STATIC, NULL);
}

const char *I_VornExeDir(void)
{
  static char *base;
  if (!base) {
    // Argument 0 names the program only as it was started (often a bare
    // name found along PATH); the system knows where it really is.
    std::string exe = IP_ExeDir();
    base = exe.empty() ? I_ExeDirFromArgv0(myargc > 0 ? myargv[0] : NULL)
                       : Z_Strdup(exe.c_str(), PU_STATIC, NULL);
  }
  return base;
}

const char *I_GetTempDir(void)
{
  static std::string tmp;
  if (tmp.empty())
    tmp = IP_TempDir();
  return tmp.c_str();
}

vboolean HasTrailingSlash(const char *path)
{
  size_t len = strlen(path);
  return len > 0 && (path[len - 1] == '/' || path[len - 1] == '\\');
}

void I_SwitchToWindow(void *window)
{
  (void)window;
}

//
// File search
//

typedef struct {
  const char *dir;               // a fixed folder
  const char *subdir;            // a sub-folder of the found folder
  const char *env;               // an environment variable giving the folder
  const char *(*func)(void);     // a function giving the folder
} search_entry_t;

static const search_entry_t search[] = {
  {NULL, NULL, NULL, I_VornExeDir},
  {NULL, NULL, NULL, NULL},   // the name as given
  {NULL, NULL, "VORNWADDIR", NULL},
  {"/usr/local/share/games/vorn", NULL, NULL, NULL},
  {NULL, "vorn", "HOME", NULL},
  {NULL, NULL, "HOME", NULL},
  {"/usr/local/share/games/vorn", NULL, NULL, NULL},
  {"/usr/share/games/vorn", NULL, NULL, NULL},
  {"/usr/local/share/vorn", NULL, NULL, NULL},
  {"/usr/share/vorn", NULL, NULL, NULL},
};

static std::string I_Join(const char *one, const char *two)
{
  char *j = M_PathJoin(one, two);
  std::string s = j;
  Z_Free(j);
  return s;
}

char *I_FindFileInternal(const char *name, const char *ext)
{
  if (!name)
    return NULL;

  for (const search_entry_t &e : search) {
    const char *d;
    if (e.env) {
      d = getenv(e.env);
      if (!d)
        continue;
    } else if (e.func) {
      d = e.func();
    } else {
      d = e.dir;
    }
    const char *s = e.subdir;

    std::string p;
    if (!d && !s)
      p = name;
    else if (d && s)
      p = I_Join(I_Join(d, s).c_str(), name);
    else
      p = I_Join(d ? d : s, name);

    if (ext && !M_IsFile(p.c_str()))
      p += ext;

    if (M_IsFile(p.c_str())) {
      lprintf(LO_INFO, " found %s\n", p.c_str());
      return Z_Strdup(p.c_str(), PU_STATIC, NULL);
    }
  }
  return NULL;
}

char *I_FindFile(const char *name, const char *ext) { return I_FindFileInternal(name, ext); }
char *I_FindFile2(const char *name, const char *ext) { return I_FindFileInternal(name, ext); }
