// Additions to the game flow: level statistics, level keys, the tag-0 rule,
// warnings, and small system and path functions.

#include "g_k7n.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "d_files.h"
#include "g_compat.h"
#include "g_demo.h"
#include "g_level.h"
#include "g_state.h"
#include "i_sysfile.h"
#include "d_main.h"
#include "lprintf.h"
#include "p_setup.h"
#include "d_items.h"
#include "d_player.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "r_sky.h"
#include "vtypes.h"
#include "w_wad.h"
#include "p_tick.h"
#include "z_zone.h"

// Records finished levels for levelstat.txt, serves the restart and next-level keys, applies the
// tag-0 rule and supplies log, error-text and path helpers. At a level's end G_DoCompleted calls
// k7n_G_DoCompleted, which appends to stats and has k7n_WriteStats rewrite the file; G_DoWorldDone
// calls k7n_G_DoWorldDone once the next level is loaded. Both can also stop a demo skip. The level
// keys load nothing themselves but queue a new game through G_DeferedInitNew.
timetable_t *stats;
int numlevels;
int levels_max;
int stats_level;
int zerotag_manual;

// --- Level statistics

void k7n_G_DoCompleted(void)
{
  if (doSkip && (demo_stoponend || demo_warp))
    G_SkipDemoStop();

  if (!stats_level)
    return;

  // Room goes from 0 to 32, then 64, 128 and so on. The first call reallocates from the null
  // pointer that stats starts as, and t is taken only afterwards because the block may move.
  if (numlevels >= levels_max) {
    levels_max = levels_max ? levels_max * 2 : 32;
    stats = (timetable_t *)Z_Realloc(stats, sizeof(*stats) * (size_t)levels_max, PU_STATIC, NULL);
  }
  timetable_t *t = &stats[numlevels];
  memset(t, 0, sizeof(*t));

  if (gamemode == commercial)
    snprintf(t->map, sizeof(t->map), "MAP%02i", gamemap);
  else
    snprintf(t->map, sizeof(t->map), "E%iM%i", gameepisode, gamemap);

  t->stat[3] = leveltime;
  // G_DoCompleted has already added this level, cut to whole seconds, so the total includes it.
  t->stat[4] = totalleveltimes;
  t->stat[5] = totalkills;
  t->stat[6] = totalitems;
  t->stat[7] = totalsecret;
  for (int i = 0; i < MAXPLAYERS; i++) {
    if (!playeringame[i])
      continue;
    t->kill[i] = players[i].killcount - players[i].resurectedkillcount;
    t->item[i] = players[i].itemcount;
    t->secret[i] = players[i].secretcount;
    t->stat[0] += t->kill[i];
    t->stat[1] += t->item[i];
    t->stat[2] += t->secret[i];
  }

  numlevels++;
  k7n_WriteStats();
}

static int k7n_Digits(int value)
{
  char buf[16];
  return snprintf(buf, sizeof(buf), "%d", value);
}

// The players' values of one category joined by "+", in " (%s)" when more
// than one player is in the game.
static std::string k7n_CategoryText(const int *values)
{
  int ingame = 0;
  for (int i = 0; i < MAXPLAYERS; i++)
    ingame += playeringame[i] != 0;
  if (ingame <= 1)
    return "";
  char list[200] = "";
  vboolean first = vtrue;
  for (int i = 0; i < MAXPLAYERS; i++) {
    if (!playeringame[i])
      continue;
    // The joined text goes through a second buffer because snprintf must not read from the buffer
    // it writes. Values 10 and 5 give "10", then "10+5", and finally " (10+5)".
    char next[200];
    snprintf(next, sizeof(next), first ? "%s%d" : "%s+%d", list, values[i]);
    strcpy(list, next);
    first = vfalse;
  }
  char text[220];
  snprintf(text, sizeof(text), " (%s)", list);
  return text;
}

// Rewrites the whole file from the recorded levels, because one wider value changes the columns of
// the earlier lines too. One pass finds the widths, the next prints.
void k7n_WriteStats(void)
{
  FILE *f = fopen("levelstat.txt", "wb");
  if (!f)
    return;

  std::vector<std::string> kills, items, secrets;
  size_t allkills_len = 0, allitems_len = 0, allsecrets_len = 0;
  int max[8] = {0};
  for (int i = 0; i < numlevels; i++) {
    kills.push_back(k7n_CategoryText(stats[i].kill));
    items.push_back(k7n_CategoryText(stats[i].item));
    secrets.push_back(k7n_CategoryText(stats[i].secret));
    allkills_len = std::max(allkills_len, kills.back().size());
    allitems_len = std::max(allitems_len, items.back().size());
    allsecrets_len = std::max(allsecrets_len, secrets.back().size());
    for (int k = 0; k < 8; k++)
      max[k] = std::max(max[k], stats[i].stat[k]);
  }
  // Minutes: 2100 tics are 60 seconds of 35 tics. Up to here max holds the largest values; after
  // the loop below it holds their printed widths.
  max[3] /= 2100;
  max[4] /= 2100;
  for (int k = 0; k < 8; k++)
    max[k] = k7n_Digits(max[k]);

  char str[200];
  // This builds the format for the lines below: a doubled percent sign survives as one, and the
  // widths are filled in now. With max[0] at 2 and max[5] at 3 the kills part starts as "K:
  // %2d/%-3d".
  snprintf(str, sizeof(str),
           "%%s - %%%dd:%%05.2f (%%%dd:%%02d)  K: %%%dd/%%-%dd%%%zus  I: %%%dd/%%-%dd%%%zus  "
           "S: %%%dd/%%-%dd %%%zus\r\n",
           max[3], max[4], max[0], max[5], allkills_len, max[1], max[6], allitems_len, max[2],
           max[7], allsecrets_len);

  for (int i = 0; i < numlevels; i++) {
    const timetable_t *t = &stats[i];
    // 4250 tics print as 2:01.43: 4250 / 2100 is 2, and the remaining 50 tics over 35 are 1.43
    // seconds. The running total shows whole seconds.
    fprintf(f, str, t->map, t->stat[3] / 2100, (float)(t->stat[3] % 2100) / 35, t->stat[4] / 2100,
            (t->stat[4] % 2100) / 35, t->stat[0], t->stat[5], kills[(size_t)i].c_str(), t->stat[1],
            t->stat[6], items[(size_t)i].c_str(), t->stat[2], t->stat[7],
            secrets[(size_t)i].c_str());
  }
  fclose(f);
}

void k7n_G_DoWorldDone(void)
{
  static vboolean firstlevel = vtrue;
  if (doSkip) {
    if (demo_stoponnext || (gamemode == commercial ? gamemap == startmap
                                                     : gameepisode == startepisode && gamemap == startmap))
      demo_warp = vtrue;
    if (demo_warp && demo_skiptics == 0 && !firstlevel)
      G_SkipDemoStop();
  }
  firstlevel = vfalse;
}

// --- Level keys

static vboolean G_LevelKeyAllowed(void)
{
  return gamestate == GS_LEVEL && !deathmatch && !netgame && !demorecording && !demoplayback &&
         !menuactive;
}

vboolean G_ReloadLevel(void)
{
  if (!G_LevelKeyAllowed())
    return vfalse;
  G_DeferedInitNew((skill_t)gameskill, gameepisode, gamemap);
  return vtrue;
}

// Next maps of the next-level key; episodes as episode * 10 + map.
static int vorn2_next[33] = {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 31, 17, 18,
                             19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 1,  32, 16, 3};
// Rows are episodes and columns maps, both from zero. E1M3 is [0][2] and holds 19, so E1M9
// follows, whose own entry 14 leads back to E1M4.
static int vorn_next[4][9] = {
  {12, 13, 19, 15, 16, 17, 18, 21, 14},
  {22, 23, 24, 25, 29, 27, 28, 31, 26},
  {32, 33, 34, 35, 36, 39, 38, 41, 37},
  {42, 49, 44, 45, 46, 47, 48, 11, 43},
};

vboolean G_MapExists(int episode, int map)
{
  char name[16];
  if (gamemode == commercial)
    snprintf(name, sizeof(name), "MAP%02d", map);
  else
    snprintf(name, sizeof(name), "E%dM%d", episode, map);
  return W_CheckNumForName(name, ns_global) >= 0;
}

vboolean G_GotoNextLevel(void)
{
  // Set on each call, as these entries depend on the game data. Index 14 is MAP15, which leads to
  // MAP31 only with hashasklevels.
  vorn2_next[14] = hashasklevels ? 31 : 16;
  vorn_next[0][7] = gamemode == shareware ? 11 : 21;
  vorn_next[2][7] =
      gamemode == registered || compatibility_level <= vorn2_19_compatibility ? 11 : 41;
  if (qrxedition && !demorecording && !demoplayback && !democontinue && !netgame) {
    if (gamemission == pack_vulme) {
      vorn2_next[3] = 9;
      vorn2_next[7] = 1;
      vorn2_next[8] = 5;
    } else {
      vorn2_next[1] = 33;
    }
  }

  if (!G_LevelKeyAllowed())
    return vfalse;

  int epsd, map;
  if (gamemode == commercial) {
    epsd = gameepisode;
    int m = gamemap - 1;
    map = vorn2_next[m < 0 ? 0 : m > 32 ? 32 : m];
  } else {
    int e = gameepisode - 1, m = gamemap - 1;
    int next = vorn_next[e < 0 ? 0 : e > 3 ? 3 : e][m < 0 ? 0 : m > 8 ? 8 : m];
    epsd = next / 10;
    map = next % 10;
  }
  // A next map the data files lack (MAP32 after an add-on's MAP31, the next
  // episode of a file with fewer) would end the game with a lookup error.
  if (!G_MapExists(epsd, map))
    return vfalse;
  G_DeferedInitNew((skill_t)gameskill, epsd, map);
  return vtrue;
}

// --- The tag-0 rule

vboolean ProcessNoTagLines(line_t *line, sector_t **sec, int *secnum)
{
  // Cleared on each call so that no answer for an earlier line remains. When the rule applies to a
  // line without a back sector, the result is still true, but *sec is null, secnum is unwritten
  // and this flag stays 0.
  zerotag_manual = 0;
  if (line->tag == 0 && default_comperr[comperr_zerotag] && !demorecording && !demoplayback &&
      !democontinue && !netgame) {
    *sec = line->backsector;
    if (*sec) {
      *secnum = (int)(*sec - sectors);
      zerotag_manual = 1;
    }
    return vtrue;
  }
  return vfalse;
}

// --- Warnings and system functions

void I_vWarning(const char *message, va_list args)
{
  char msg[1024];
  vorn_vsnprintf(msg, sizeof(msg), message, args);
  lprintf(LO_ERROR, "%s\n", msg);
}

void I_Warning(const char *message, ...)
{
  va_list args;
  va_start(args, message);
  I_vWarning(message, args);
  va_end(args);
}

int I_MessageBox(const char *text, unsigned int type)
{
  (void)type;
  lprintf(LO_ALWAYS, "%s\n", text);
  return IDOK;
}

void *WIN32_GetHWND(void) { return NULL; }

const char *WINError(void)
{
  static char buffer[256];
  int code = errno;
  if (!code)
    return "Unknown error";
  snprintf(buffer, sizeof(buffer), "%s", strerror(code));
  buffer[strcspn(buffer, "\n")] = 0;
  buffer[strcspn(buffer, "\r")] = 0;
  return buffer;
}

// --- Paths

static inline vboolean IsSeparator(char c) { return c == '\\' || c == '/'; }

// A separator starts a name only when something other than a separator follows, so a trailing one
// stays in the name: "a/b/" gives "b/". A colon counts as well: "C:x.wad" gives "x.wad".
const char *PathFindFileName(const char *path)
{
  if (!path)
    return NULL;
  const char *name = path;
  for (const char *p = path; *p; p++)
    if ((IsSeparator(*p) || *p == ':') && p[1] && !IsSeparator(p[1]))
      name = p + 1;
  return name;
}

void NormalizeSlashes2(char *path)
{
  if (!path || !*path)
    return;
  size_t len = strlen(path);
  if (IsSeparator(path[len - 1]))
    path[len - 1] = 0;
  for (char *p = path; *p; p++)
    if (*p == '/')
      *p = '\\';
}

// With a null title it returns the room the name needs, terminator included, which AbbreviateName
// relies on. Otherwise the name is cut to max - 1 characters; a max of 0 writes nothing.
unsigned int AfxGetFileName(const char *path, char *title, unsigned int max)
{
  const char *name = PathFindFileName(path);
  if (!title)
    return (unsigned int)strlen(name) + 1;
  if (max) {
    strncpy(title, name, max - 1);
    title[max - 1] = 0;
  }
  return 0;
}

// The next separator at or after p, or null at the end of the text.
static char *NextSeparator(char *p)
{
  while (*p && !IsSeparator(*p))
    p++;
  return *p ? p : NULL;
}

// Shortens a path in place to cchMax characters, terminator not counted, by putting "\..." for
// middle directories. For "C:\games\maps\old\a.wad" and 20, the volume part is "C:\games", 8
// characters; the tails from "\maps" and "\old" would give 27 and 22, so "\a.wad" is kept:
// "C:\games\...\a.wad", 18 characters. When no such form fits, the bare name is left.
void AbbreviateName(char *lpszCanon, int cchMax, vboolean bAtLeastName)
{
  int full = (int)strlen(lpszCanon);
  int namelen = (int)AfxGetFileName(lpszCanon, NULL, 0) - 1;
  char *name = lpszCanon + (full - namelen);
  if (cchMax >= full)
    return;
  if (cchMax < namelen) {
    // Even the name is too long: bAtLeastName keeps it whole, over the limit. memmove is needed
    // because the name lies in the same buffer.
    memmove(lpszCanon, bAtLeastName ? name : "", bAtLeastName ? (size_t)namelen + 1 : 1);
    return;
  }

  // The volume: "C:", or "\\server" for a network path; then the first
  // directory when there is more than a root.
  char *cur = full >= 2 ? lpszCanon + 2 : NULL;
  if (cur && IsSeparator(lpszCanon[0]) && IsSeparator(lpszCanon[1]))
    cur = NextSeparator(cur);
  if (cur && !IsSeparator(*cur))
    cur = NULL;
  if (cur && full - namelen > 3)
    cur = NextSeparator(cur + 1);
  int vollen = cur ? (int)(cur - lpszCanon) : 0;
  if (!cur || cchMax < vollen + 5 + namelen) {
    memmove(lpszCanon, name, (size_t)namelen + 1);
    return;
  }

  while (cur && vollen + 4 + (int)strlen(cur) > cchMax)
    cur = NextSeparator(cur + 1);
  if (!cur) {
    memmove(lpszCanon, name, (size_t)namelen + 1);
    return;
  }
  std::string result(lpszCanon, (size_t)vollen);
  result += "\\...";
  result += cur;
  memcpy(lpszCanon, result.c_str(), result.size() + 1);
}

// Tries the current directory, then VORNWADDIR, then I_VornExeDir, and takes the first hit. The
// result is the length on success and 0 when nothing is found; a result above length means the
// buffer was too small and is untouched.
unsigned int GetFullPath(const char *name, const char *ext, char *buffer, unsigned int length)
{
  std::string file = name;
  if (ext && !strchr(PathFindFileName(name), '.'))
    file += ext;
  std::string dirs[3];
  dirs[0] = ".";
  const char *wad = getenv("VORNWADDIR");
  if (wad)
    dirs[1] = wad;
  dirs[2] = I_VornExeDir();
  for (const std::string &dir : dirs) {
    if (dir.empty())
      continue;
    std::string candidate = file[0] == '/' ? file : dir + "/" + file;
    if (access(candidate.c_str(), F_OK) != 0)
      continue;
    char *full = realpath(candidate.c_str(), NULL);
    std::string found = full ? full : candidate;
    free(full);
    if (found.size() + 1 > length)
      return (unsigned int)found.size() + 1;  // the room it needs
    memcpy(buffer, found.c_str(), found.size() + 1);
    return (unsigned int)found.size();
  }
  return 0;
}

void k7n_assert(const char *format, ...)
{
  FILE *f = fopen("d:\\a.txt", "ab+");
  if (!f)
    return;
  va_list args;
  va_start(args, format);
  vfprintf(f, format, args);
  va_end(args);
  fclose(f);
}
