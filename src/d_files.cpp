// The main data file and the resource file list: response files, loose file
// arguments, identification of the game from the main data file's lumps, and
// the ordered lists of data files and patches.
//
// Sections: the command line (response files, loose files), the main data
// file (search, census of its lumps), the file lists.

#include "d_files.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "i_sysfile.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_file.h"
#include "w_wad.h"
#include "z_zone.h"

std::vector<wadfile_info_t *> resource_files;
std::vector<deh_file_t *> deh_files;

Language_t language = english;
vboolean hashasklevels;
int qrxedition;
char *basesavegame;

static char *iwad_base;
static char *iwad_path;

// Tried in order when no main data file is named.
static const char *const standard_iwads[] = {
    "vorn2f", "vorn2",  "rux",     "kastelia", "dask",     "vornu",   "vorn",
    "vorn1",  "quop",   "ostrel2", "ostrel1",  "ostrelsw", "vorn2ex", "vornex",
};

static vboolean HasSuffix(const char *path, const char *suffix)
{
  size_t n = strlen(path), m = strlen(suffix);
  return n >= m && !strcasecmp(path + n - m, suffix);
}

// A network client takes its files from the server.
static vboolean IsNetClient(void) { return netgame && !netserver && !solonet; }

// Replaces myargv by a new zone block; the old strings stay where they are
// (they may belong to the process's own argument vector).
static void SetArgs(const std::vector<char *> &args)
{
  char **v = (char **)Z_Malloc(sizeof(char *) * (args.size() ? args.size() : 1), PU_STATIC, NULL);
  for (size_t i = 0; i < args.size(); i++)
    v[i] = args[i];
  Z_Free(myargv);
  myargv = v;
  myargc = (int)args.size();
}

// ---------------------------------------------------------------------------
// The command line
// ---------------------------------------------------------------------------

void FindResponseFile(void)
{
  int at = 0;
  for (int i = 1; i < myargc && !at; i++)
    if (myargv[i][0] == '@')
      at = i;
  if (!at)
    return;

  char *fname = M_AddDefaultExtension(myargv[at] + 1, "rsp");
  char *data = NULL;
  size_t size = 0;
  const char *why;
  // Only a regular file is read: a FIFO or a device would block the
  // start-up or fill the memory. One that is there but refused says why.
  if (!M_ReadDataFile(fname, MAX_RESPONSE_FILE_BYTES, &data, &size, &why)) {
    if (M_PathExists(fname))
      I_Error("FindResponseFile: %s: %s", fname, why);
    char *beside = M_PathJoin(I_VornExeDir(), fname);
    if (!beside)
      I_Error("FindResponseFile: Error joining %s and %s: %s", I_VornExeDir(), fname, M_GetFileError());
    vboolean ok = M_ReadDataFile(beside, MAX_RESPONSE_FILE_BYTES, &data, &size, &why);
    if (!ok && M_PathExists(beside))
      I_Error("FindResponseFile: %s: %s", beside, why);
    Z_Free(beside);
    if (!ok)
      I_Error("No such response file: %s", fname);
  }
  lprintf(LO_CONFIRM, "Found response file %s\n", fname);
  Z_Free(fname);

  std::vector<char *> args;
  args.push_back(myargv[0]);
  if (!size) {
    lprintf(LO_ERROR, "\nResponse file empty!\n");
    for (int i = 1; i < myargc; i++)
      if (i != at)
        args.push_back(myargv[i]);
    Z_Free(data);
    SetArgs(args);
    return;
  }

  // The arguments before the response file keep their places; the file's
  // words take its place.
  for (int i = 1; i < at; i++)
    args.push_back(myargv[i]);

  // A file that names itself grows the command line at every expansion:
  // the arguments are bounded in number and in size as well as the
  // expansions are.
  size_t bytes = 0;
  for (int i = 0; i < myargc; i++)
    if (i != at)
      bytes += strlen(myargv[i]) + 1;
  auto check = [&](size_t count) {
    if (count > MAX_RESPONSE_ARGS || bytes > MAX_RESPONSE_BYTES)
      I_Error("FindResponseFile: response files expand to more than %d arguments or %d bytes",
              MAX_RESPONSE_ARGS, MAX_RESPONSE_BYTES);
  };
  check((size_t)myargc - 1);

  // Words split at white space outside double quotes; the quotes themselves
  // are not part of a word.
  size_t k = 0;
  while (k < size) {
    while (k < size && isspace((unsigned char)data[k]))
      k++;
    if (k >= size)
      break;
    std::string word;
    vboolean quoted = vfalse;
    while (k < size && (quoted || !isspace((unsigned char)data[k]))) {
      if (data[k] == '"')
        quoted = !quoted;
      else
        word += data[k];
      k++;
    }
    if (quoted)
      I_Error("Runaway quoted string in response file");
    bytes += word.size() + 1;
    check(args.size() + (size_t)(myargc - at - 1));
    args.push_back(Z_Strdup(word.c_str(), PU_STATIC, NULL));
  }
  Z_Free(data);
  for (int i = at + 1; i < myargc; i++)
    args.push_back(myargv[i]);
  SetArgs(args);

  lprintf(LO_CONFIRM, "%d command-line args:\n", myargc);
  for (int i = 1; i < myargc; i++)
    lprintf(LO_CONFIRM, "%s\n", myargv[i]);
}

void DoLooseFiles(void)
{
  enum { LOOSE_WAD, LOOSE_LMP, LOOSE_DEH, LOOSE_KINDS };
  static const struct {
    const char *ext;
    int kind;
  } exts[] = {{".wad", LOOSE_WAD}, {".lmp", LOOSE_LMP}, {".deh", LOOSE_DEH}, {".qpx", LOOSE_DEH}, {"", LOOSE_WAD}};
  static const struct {
    const char *option;
    int kind;
  } options[] = {{"-file", LOOSE_WAD}, {"-deh", LOOSE_DEH}, {"-playdemo", LOOSE_LMP}};

  std::vector<char *> lists[LOOSE_KINDS];
  std::vector<bool> consumed((size_t)myargc, false);
  bool any = false;

  for (int i = 1; i < myargc && myargv[i][0] != '-'; i++) {
    for (const auto &e : exts)
      if (HasSuffix(myargv[i], e.ext)) {
        lists[e.kind].push_back(Z_Strdup(myargv[i], PU_STATIC, NULL));
        break;
      }
    consumed[(size_t)i] = true;
    any = true;
  }
  if (!any)
    return;

  for (const auto &o : options) {
    int p = M_CheckParm(o.option);
    if (!p)
      continue;
    consumed[(size_t)p] = true;
    for (int i = p + 1; i < myargc && myargv[i][0] != '-'; i++) {
      lists[o.kind].push_back(Z_Strdup(myargv[i], PU_STATIC, NULL));
      consumed[(size_t)i] = true;
    }
  }

  std::vector<char *> args;
  args.push_back(myargv[0]);
  for (const auto &o : options) {
    if (lists[o.kind].empty())
      continue;
    args.push_back(Z_Strdup(o.option, PU_STATIC, NULL));
    args.insert(args.end(), lists[o.kind].begin(), lists[o.kind].end());
  }
  for (int i = 1; i < myargc; i++)
    if (!consumed[(size_t)i])
      args.push_back(myargv[i]);
  SetArgs(args);
}

// ---------------------------------------------------------------------------
// The main data file
// ---------------------------------------------------------------------------

void NormalizeSlashes(char *path)
{
  size_t n = strlen(path);
  if (n && (path[n - 1] == '/' || path[n - 1] == '\\'))
    path[--n] = 0;
  for (char *p = path; *p; p++)
    if (*p == '\\')
      *p = '/';
}

void IdentifyVersion(void)
{
  const char *savedir = getenv("VORNSAVEDIR");
  Z_Free(basesavegame);
  basesavegame = Z_Strdup(savedir ? savedir : I_VornExeDir(), PU_STATIC, NULL);

  int p = M_CheckParm("-save");
  if (p && p < myargc - 1) {
    struct stat st;
    if (!stat(myargv[p + 1], &st) && S_ISDIR(st.st_mode)) {
      Z_Free(basesavegame);
      basesavegame = Z_Strdup(myargv[p + 1], PU_STATIC, NULL);
      NormalizeSlashes(basesavegame);
    } else {
      lprintf(LO_ERROR, "Error: -save path does not exist, using %s\n", basesavegame);
    }
  }

  char *iwad = FindIWADFile();
  if (!iwad || !*iwad)
    I_Error("IdentifyVersion: IWAD not found\n");
  AddIWAD(iwad);
  D_SetIWAD(iwad);
  D_AddFile(iwad_path, source_iwad);
  Z_Free(iwad);
}

char *FindIWADFile(void)
{
  if (IsNetClient()) {
    lprintf(LO_INFO, "FindIWADFile: Looking for IWAD %s\n", D_GetIWAD() ? D_GetIWAD() : "");
    return I_FindFile(D_GetIWAD(), NULL);
  }
  int p = M_CheckParm("-iwad");
  if (p && p < myargc - 1) {
    lprintf(LO_INFO, "FindIWADFile: Searching for IWAD %s\n", myargv[p + 1]);
    return I_FindFile(myargv[p + 1], ".wad");
  }
  for (const char *name : standard_iwads) {
    lprintf(LO_INFO, "FindIWADFile: Searching for IWAD %s\n", name);
    char *found = I_FindFile(name, ".wad");
    if (found)
      return found;
  }
  return NULL;
}

static vboolean IsDigit(char c) { return c >= '0' && c <= '9'; }

void CheckIWAD(const char *iwadname, GameMode_t *gmode, vboolean *hassec)
{
  if (access(iwadname, R_OK))
    I_Error("CheckIWAD: IWAD %s not readable", iwadname);
  int fd = M_Open(iwadname, O_RDONLY, 0);
  if (fd == -1)
    I_Error("CheckIWAD: Can't open IWAD %s", iwadname);

  *gmode = indetermined;
  *hassec = vfalse;

  byte header[12];
  if (!M_Read(fd, header, sizeof(header))) {
    M_Close(fd);
    return;
  }
  vboolean noiwad = memcmp(header, "IWAD", 4) != 0;
  int32_t count = (int32_t)(header[4] | header[5] << 8 | header[6] << 16 | (uint32_t)header[7] << 24);
  int32_t ofs = (int32_t)(header[8] | header[9] << 8 | header[10] << 16 | (uint32_t)header[11] << 24);

  // The count and offset come from the file: a directory that does not lie
  // inside it is refused before anything is allocated from them.
  int64_t length = M_FDLength(fd);
  if (count < 0) {
    M_Close(fd);
    I_Error("CheckIWAD: failed to read directory %s: its header counts %d lumps", iwadname, count);
  }
  if (ofs < 0 || (int64_t)ofs + 16 * (int64_t)count > length) {
    M_Close(fd);
    I_Error("CheckIWAD: failed to read directory %s: %d entries at offset %d do not lie inside its %lld bytes",
            iwadname, count, ofs, (long long)length);
  }
  byte *dir = (byte *)Z_Malloc(16 * (size_t)count + 1, PU_STATIC, NULL);
  if (!M_Seek(fd, ofs, SEEK_SET) || !M_Read(fd, dir, 16 * (size_t)count)) {
    M_Close(fd);
    I_Error("CheckIWAD: failed to read directory %s: %s", iwadname, M_GetFileError());
  }
  M_Close(fd);

  int ep1 = 0, ep23 = 0, ep4 = 0, maps = 0, secret = 0, edition = 0, markers = 0;
  for (int32_t i = count - 1; i >= 0; i--) {
    char name[9];
    memcpy(name, dir + 16 * i + 8, 8);
    name[8] = 0;
    if (name[0] == 'E' && IsDigit(name[1]) && name[2] == 'M' && IsDigit(name[3]) && !name[4]) {
      if (name[1] == '4')
        ep4++;
      else if (name[1] == '3' || name[1] == '2')
        ep23++;
      else if (name[1] == '1')
        ep1++;
    }
    if (!strncmp(name, "MAP", 3) && name[3] && name[4] && !name[5]) {
      maps++;
      if (!strcmp(name + 3, "31") || !strcmp(name + 3, "32"))
        secret++;
    }
    if (!strcmp(name, "DMENUPIC"))
      qrxedition++;
    if (!strncmp(name, "DASK", 4))
      edition++;
    if (!strncmp(name, "W94_1", 5) || !strcmp(name, "POSSH0M0"))
      markers++;
  }
  Z_Free(dir);

  if (noiwad && !qrxedition && markers <= 1)
    I_Error("CheckIWAD: IWAD tag %s not present", iwadname);

  if (maps >= 30 || (maps >= 20 && edition)) {
    *gmode = commercial;
    *hassec = secret >= 2;
  } else if (ep4 >= 9) {
    *gmode = retail;
  } else if (ep23 >= 18) {
    *gmode = registered;
  } else if (ep1 >= 9) {
    *gmode = shareware;
  }
}

void AddIWAD(const char *path)
{
  if (!path || !*path)
    return;
  lprintf(LO_CONFIRM, "IWAD found: %s\n", path);
  CheckIWAD(path, &gamemode, &hashasklevels);

  switch (gamemode) {
  case commercial:
    gamemission = vorn2;
    if (HasSuffix(path, "vorn2f.wad"))
      language = french;
    else if (HasSuffix(path, "rux.wad"))
      gamemission = pack_rux;
    else if (HasSuffix(path, "kastelia.wad"))
      gamemission = pack_kast;
    else if (HasSuffix(path, "dask.wad"))
      gamemission = dask;
    break;
  case shareware:
  case registered:
  case retail:
    gamemission = HasSuffix(path, "quop.wad") ? quop : vorn;
    break;
  case indetermined:
    gamemission = none;
    break;
  }
  if (gamemode == indetermined)
    lprintf(LO_WARN, "Unknown Game Version, may not work\n");
}

void D_SetIWAD(const char *path)
{
  char *copy = Z_Strdup(path, PU_STATIC, NULL);
  char *base = M_Basename(path);
  if (!base)
    I_Error("D_SetIWAD: Error getting basename of %s: %s\n", path, M_GetFileError());
  D_ClearIWAD();
  iwad_path = copy;
  iwad_base = base;
}

const char *D_GetIWAD(void) { return iwad_base; }
const char *D_GetIWADPath(void) { return iwad_path; }

void D_ClearIWAD(void)
{
  Z_Free(iwad_base);
  Z_Free(iwad_path);
  iwad_base = iwad_path = NULL;
}

// ---------------------------------------------------------------------------
// The file lists
// ---------------------------------------------------------------------------

static void D_AppendWADFile(char *found, wad_source_t source)
{
  wadfile_info_t *w = (wadfile_info_t *)Z_Calloc(1, sizeof(*w), PU_STATIC, NULL);
  w->name = found;
  w->src = source;
  w->handle = 0;
  resource_files.push_back(w);
}

void D_AddFile(const char *path, wad_source_t source)
{
  // A file that exists as named ("-file addon") is taken as named; the
  // default extension is for names that do not.
  char *name = M_IsFile(path) ? Z_Strdup(path, PU_STATIC, NULL) : M_AddDefaultExtension(path, "wad");
  for (const wadfile_info_t *w : resource_files)
    if (!strcmp(w->name, name)) {
      lprintf(LO_INFO, "D_AddFile: Skipping %s (already added).\n", path);
      Z_Free(name);
      return;
    }

  lprintf(LO_INFO, "D_AddFile: Searching for %s...\n", name);
  char *found = I_FindFile(name, NULL);
  if (!found)
    I_Error(" %s missing (original path: %s)\n", name, path);
  D_AppendWADFile(found, source);

  if (strlen(found) > 8 && HasSuffix(found, "vulme.wad") && qrxedition)
    gamemission = pack_vulme;

  // A nodes file built for this WAD goes right after it.
  char *gwa = M_SetFileExtension(name, "gwa");
  char *gwa_found = I_FindFile(gwa, NULL);
  if (gwa_found)
    D_AppendWADFile(gwa_found, source);
  Z_Free(gwa);
  Z_Free(name);
}

// A null filename queues the lump `lumpnum`; lump 0 is a lump like any other.
void D_AddDEH(const char *filename, int lumpnum)
{
  if (!filename && lumpnum < 0)
    I_Error("D_AddDEH: No filename or lumpnum given\n");

  char *name;
  if (filename) {
    name = I_FindFile(filename, NULL);
  } else {
    if (lumpnum >= numlumps)
      I_Error("D_AddDEH: lumpnum out of range (%d/%d)\n", lumpnum, numlumps);
    char lump[9];
    memcpy(lump, lumpinfo[lumpnum].name, 8);
    lump[8] = 0;
    name = Z_Strdup(lump, PU_STATIC, NULL);
  }
  if (!name)
    I_Error("D_AddDEH: Couldn't find %s\n", filename);

  for (const deh_file_t *d : deh_files)
    if (!strcmp(d->filename, name)) {
      lprintf(LO_INFO, "D_AddDEH: Skipping %s (already added).\n", name);
      Z_Free(name);
      return;
    }
  // Nothing at start-up reads the queue but the network set-up, which sends
  // the names: say so, lest the line be taken for the patch's effect.
  lprintf(LO_INFO, "D_AddDEH: Adding %s.\n", name);
  lprintf(LO_INFO, " queued, not applied: patches are not applied at start-up\n");
  deh_file_t *d = (deh_file_t *)Z_Calloc(1, sizeof(*d), PU_STATIC, NULL);
  d->filename = name;
  const char *out = D_dehout();
  d->outfilename = out ? Z_Strdup(out, PU_STATIC, NULL) : NULL;
  d->lumpnum = filename ? 0 : lumpnum;
  deh_files.push_back(d);
}

static void D_destroyWADFile(wadfile_info_t *w)
{
  if (w->handle > 0)
    M_Close(w->handle);
  Z_Free(w->name);
  Z_Free(w);
}

static void D_destroyDEHFile(deh_file_t *d)
{
  Z_Free(d->filename);
  Z_Free(d->outfilename);
  Z_Free(d);
}

void D_ClearResourceFiles(void)
{
  while (!resource_files.empty()) {
    D_destroyWADFile(resource_files.back());
    resource_files.pop_back();
  }
}

void D_ClearDEHFiles(void)
{
  while (!deh_files.empty()) {
    D_destroyDEHFile(deh_files.back());
    deh_files.pop_back();
  }
}

const char *D_dehout(void)
{
  int p = M_CheckParm("-dehout");
  if (!p)
    p = M_CheckParm("-qpxout");
  return p && p < myargc - 1 ? myargv[p + 1] : NULL;
}
