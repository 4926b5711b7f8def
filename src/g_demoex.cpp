// The extended demo footer and demo patterns.
//
// Index:
//   1. Building a PWAD
//   2. The view pitch of every tic (MLOOK)
//   3. The recorded command line (CMDLINE)
//   4. Writing and finding the footer
//   5. Reading the footer back: the temporary WAD and the file reload
//   6. File lists
//   7. Demo patterns ("-auto")
//
// A footer comes from outside: its directory is checked before any lump is
// read, and the file names it gives are taken by their base names only, so
// that a demo can never make the engine open a path outside its search
// folders.

#include "g_demoex.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <pcre2posix.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "d_main.h"
#include "g_compat.h"
#include "g_demo.h"
#include "g_k7n.h"
#include "g_state.h"
#include "hu_lib.h"
#include "hu_stuff.h"
#include "i_sysfile.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_configvars.h"
#include "m_file.h"
#include "n_network.h"
#include "p_overflow.h"
#include "p_walkcam.h"
#include "v_palette.h"
#include "v_video.h"
#include "z_zone.h"

// Builds a small PWAD from data lumps, appends it to a recorded demo, and on playback finds it
// there, checks it and turns its contents back into game settings and a file list. Writing goes
// through a wadtbl_t: lumps are added one by one, the table is flattened to bytes, and the bytes
// go after the demo's marker. Reading runs the other way: the footer is located behind the tic
// records, copied to a WAD file that joins the resource files, and its command line is merged with
// the user's own. A waddata_t carries file lists between these steps, and the same list type
// serves the patterns that pick files by a demo's name. use_demoex_info gates the footer and pitch
// work, so M_ChangeDemoExtendedFormat has to run before it is tested.
vboolean use_demoex_info;
int demo_extendedformat = -1;
char demoex_filename[260];

// The overflow emulation's default base address; a footer names any other.
#define DEFAULT_SPECHIT_BASEADDR 29400216u

// Settles whether footers are in use. Repeated calls are harmless, so the footer's writer, its
// reader and the start-up check each call it first instead of relying on an earlier call.
void M_ChangeDemoExtendedFormat(void)
{
  // -1 means not chosen yet. The configured default is taken at that point, and later calls keep
  // the value already set.
  if (demo_extendedformat == -1)
    demo_extendedformat = default_demo_extendedformat;
  // "-auto" switches footer use on even when the format setting is 0.
  use_demoex_info = demo_extendedformat || M_CheckParm("-auto");
}

// Stores byte by byte, lowest first, so the result is the WAD byte order on any host and p needs
// no alignment: 0x0102 becomes 02 01 00 00.
static inline void PutLE32(byte *p, uint32_t v)
{
  p[0] = (byte)v;
  p[1] = (byte)(v >> 8);
  p[2] = (byte)(v >> 16);
  p[3] = (byte)(v >> 24);
}

// The bytes are joined as unsigned values, as shifting a high byte into the sign bit of an int
// would be undefined. A stored value of 2^31 or more comes out negative, which
// CheckWadBufIntegrity relies on to refuse it.
static inline int32_t GetLE32(const byte *p)
{
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

// ---------------------------------------------------------------------------
// 1. Building a PWAD

void W_InitPWADTable(wadtbl_t *wadtbl)
{
  memcpy(wadtbl->header.identification, "PWAD", 4);
  wadtbl->header.numlumps = 0;
  // infotableofs doubles as the file position of the next lump while the table grows. It starts
  // just behind the 12-byte header and ends up as the directory's offset.
  wadtbl->header.infotableofs = sizeof(wadinfo_t);
  wadtbl->lumps = NULL;
  wadtbl->data = NULL;
  wadtbl->datasize = 0;
}

// With a null name the data is stored but gets no directory entry, which is how the footer places
// line breaks between its lumps. With a name and no data, an empty lump is listed. A name over 8
// characters is fatal because the directory field has no room for it.
void W_AddLump(wadtbl_t *wadtbl, const char *name, const char *data, size_t size)
{
  if (!wadtbl || (name && strlen(name) > 8))
    I_Error("W_AddLump: wrong parameters.");

  if (name) {
    int n = wadtbl->header.numlumps++;
    wadtbl->lumps = (filelump_t *)Z_Realloc(wadtbl->lumps, sizeof(filelump_t) * (size_t)(n + 1),
                                            PU_STATIC, NULL);
    filelump_t *l = &wadtbl->lumps[n];
    // Taken before the data below moves infotableofs on. After two unnamed one-byte additions the
    // offset is 14, so the next named lump starts at 14; if it holds one byte, the one after it
    // starts at 15.
    l->filepos = wadtbl->header.infotableofs;
    l->size = (int32_t)size;
    // The field is zero-padded and has no terminator when the name fills all 8 characters, so it
    // must not be read as a C string.
    memset(l->name, 0, sizeof(l->name));
    memcpy(l->name, name, strlen(name));
  }

  if (data && size > 0) {
    wadtbl->data = (char *)Z_Realloc(wadtbl->data, (size_t)wadtbl->datasize + size, PU_STATIC, NULL);
    memcpy(wadtbl->data + wadtbl->datasize, data, size);
    wadtbl->datasize += (int)size;
    wadtbl->header.infotableofs += (int32_t)size;
  }
}

// Releases the blocks but leaves the header's counts as they were; W_InitPWADTable has to run
// before the table is filled again.
void W_FreePWADTable(wadtbl_t *wadtbl)
{
  if (!wadtbl)
    return;
  Z_Free(wadtbl->lumps);
  Z_Free(wadtbl->data);
  wadtbl->lumps = NULL;
  wadtbl->data = NULL;
}

// The table as the bytes of a WAD file: header, data, directory.
static std::vector<byte> W_PWADTableBytes(const wadtbl_t *wadtbl)
{
  size_t data = (size_t)wadtbl->datasize;
  // Each directory entry takes 16 bytes: a 4-byte position, a 4-byte size and an 8-byte name.
  std::vector<byte> out(sizeof(wadinfo_t) + data + 16 * (size_t)wadtbl->header.numlumps);
  memcpy(out.data(), wadtbl->header.identification, 4);
  PutLE32(&out[4], (uint32_t)wadtbl->header.numlumps);
  PutLE32(&out[8], (uint32_t)wadtbl->header.infotableofs);
  // The data pointer stays null until something is added, so the copy is skipped for an empty
  // table.
  if (data)
    memcpy(&out[sizeof(wadinfo_t)], wadtbl->data, data);
  for (int i = 0; i < wadtbl->header.numlumps; i++) {
    byte *entry = &out[sizeof(wadinfo_t) + data + 16 * (size_t)i];
    PutLE32(entry, (uint32_t)wadtbl->lumps[i].filepos);
    PutLE32(entry + 4, (uint32_t)wadtbl->lumps[i].size);
    memcpy(entry + 8, wadtbl->lumps[i].name, 8);
  }
  return out;
}

// ---------------------------------------------------------------------------
// 2. The view pitch of every tic

// A continued demo is read and recorded at once, so the track played and
// the track recorded are kept apart: sharing one index and one block, the
// reads advanced the recording's index over a block that had never been
// allocated, and the footer written at exit read it.
typedef struct {
  const char *name;
  short *data;
  int lump;     // -2 not yet looked up, -1 none
  int maxtick;  // the values read
  // Index of the next pitch to play. It keeps counting past maxtick, where the pitch is simply 0.
  int tick;
} mlooklump_t;

// The -2 makes the first R_DemoEx_ReadMLook look the lump up.
static mlooklump_t mlook_lump = {"MLOOK", NULL, -2, 0, 0};

// The pitches of the demo being recorded, one a tic.
static struct {
  short *data;
  // Allocated values in data; tick never passes it, since R_DemoEx_WriteMLook grows the block
  // first.
  int capacity;
  // The next slot to write, and so also the number of pitches recorded.
  int tick;
} mlook_rec;

// Returns -1 when there is no VERSION lump or its text does not start with a number.
int R_DemoEx_GetVersion(void)
{
  int lump = W_CheckNumForName("VERSION");
  if (lump < 0)
    return -1;
  const char *data = (const char *)W_CacheLumpNum(lump);
  if (!data)
    return -1;
  // Lump data carries no terminating NUL, so at most 31 characters are copied and ended here
  // before sscanf reads them.
  char text[32];
  size_t len = (size_t)W_LumpLength(lump);
  if (len > sizeof(text) - 1)
    len = sizeof(text) - 1;
  memcpy(text, data, len);
  text[len] = 0;
  int version;
  return sscanf(text, "%d", &version) == 1 ? version : -1;
}

// Starts the recorded track over. The block and its capacity are kept for reuse, and the track
// being played is not touched.
void R_DemoEx_ResetMLook(void)
{
  mlook_rec.tick = 0;
}

void R_DemoEx_WriteMLook(angle_t pitch)
{
  if (!use_demoex_info || !demorecording)
    return;
  // Starts at 8192 values and doubles when full, so a long recording reallocates rarely. The new
  // part is cleared before the capacity is raised.
  if (mlook_rec.tick >= mlook_rec.capacity) {
    int cap = mlook_rec.capacity ? mlook_rec.capacity * 2 : 8192;
    if (cap <= mlook_rec.tick)
      cap = mlook_rec.tick * 2;
    mlook_rec.data = (short *)Z_Realloc(mlook_rec.data, sizeof(short) * (size_t)cap, PU_STATIC, NULL);
    memset(mlook_rec.data + mlook_rec.capacity, 0, sizeof(short) * (size_t)(cap - mlook_rec.capacity));
    mlook_rec.capacity = cap;
  }
  // Keeps the upper 16 bits of the angle: 0x12345678 is stored as 0x1234, and playback returns
  // 0x12340000.
  mlook_rec.data[mlook_rec.tick++] = (short)(pitch >> 16);
}

// Has to be called once for each tic, as each call moves the played track on by one value. Returns
// 0 whenever there is no pitch to apply.
angle_t R_DemoEx_ReadMLook(void)
{
  if (!use_demoex_info || !(demoplayback || democontinue))
    return 0;

  // The lookup runs once. The index is set to -1 first, so a demo without a usable track is not
  // searched again on each tic. A VERSION above 1 is required; the writer stores 2.
  if (mlook_lump.lump == -2) {
    mlook_lump.lump = -1;
    mlook_lump.tick = 0;
    int lump = R_DemoEx_GetVersion() > 1 ? W_CheckNumForName(mlook_lump.name) : -1;
    if (lump >= 0) {
      const byte *data = (const byte *)W_CacheLumpNum(lump);
      // Two bytes a pitch; an odd byte at the end is ignored.
      int count = W_LumpLength(lump) / 2;
      if (data && count > 0) {
        mlook_lump.lump = lump;
        mlook_lump.maxtick = count;
        Z_Free(mlook_lump.data);
        mlook_lump.data = (short *)Z_Malloc(sizeof(short) * (size_t)count, PU_STATIC, NULL);
        // The values are assembled low byte first, matching R_DemoEx_AddMouseLookData, instead of
        // being cast from the lump, which would depend on the host's byte order.
        for (int i = 0; i < count; i++)
          mlook_lump.data[i] = (short)(data[2 * i] | data[2 * i + 1] << 8);
      }
    }
  }

  angle_t pitch = 0;
  // The recorded pitch applies to the recording player's own view, so it is left out while another
  // player is displayed or the walk camera is on. The cast through uint16_t stops sign extension:
  // the short -4096 becomes 0xF000 and then 0xF0000000.
  if (mlook_lump.lump >= 0 && mlook_lump.tick < mlook_lump.maxtick && consoleplayer == displayplayer &&
      !walkcamera.type)
    pitch = (angle_t)((uint32_t)(uint16_t)mlook_lump.data[mlook_lump.tick] << 16);
  // Advances even when the pitch was not used, so the track is still in step with the demo when
  // the view returns to the player.
  mlook_lump.tick++;
  return pitch;
}

// A track of zeros adds no lump. Playback then finds none and returns 0 for each tic, which gives
// the same view.
void R_DemoEx_AddMouseLookData(wadtbl_t *wadtbl)
{
  vboolean any = vfalse;
  for (int i = 0; i < mlook_rec.tick && !any; i++)
    any = mlook_rec.data[i] != 0;
  if (!any)
    return;
  std::vector<char> bytes((size_t)mlook_rec.tick * 2);
  for (int i = 0; i < mlook_rec.tick; i++) {
    // Low byte first whatever the host's order, as R_DemoEx_ReadMLook expects.
    bytes[2 * (size_t)i] = (char)(mlook_rec.data[i] & 0xff);
    bytes[2 * (size_t)i + 1] = (char)((mlook_rec.data[i] >> 8) & 0xff);
  }
  W_AddLump(wadtbl, mlook_lump.name, bytes.data(), bytes.size());
}

// The footer's COMMENT lump over the frame, in the small font. Nothing calls
// it: a comment is shown only by whoever wants one.
void R_DemoEx_ShowComment(void)
{
  if (!use_demoex_info)
    return;
  int lump = W_CheckNumForName("COMMENT");
  if (lump < 0)
    return;
  const char *text = (const char *)W_CacheLumpNum(lump);
  int len = W_LumpLength(lump);
  int cx = 10, cy = 10;
  for (int i = 0; text && i < len && text[i]; i++) {
    if (text[i] == '\n') {
      cx = 10;
      cy += 11;
      continue;
    }
    // Turns the character into an index into the small font, which starts at HU_FONTSTART.
    // Characters outside it, a blank included, only move the position 4 pixels on.
    int c = HU_ToUpper((unsigned char)text[i]) - HU_FONTSTART;
    if (c < 0 || c >= HU_FONTSIZE) {
      cx += 4;
      continue;
    }
    const patchnum_t *glyph = &hu_font[c];
    if (cx + glyph->width > SCREENWIDTH)
      break;
    V_DrawNumPatch(cx, cy, 0, glyph->lumpnum, CR_RED, VPT_STRETCH);
    cx += glyph->width;
  }
}

// ---------------------------------------------------------------------------
// 3. The recorded command line

size_t AddString(char **str, const char *val)
{
  // A null *str counts as an empty string, so a caller can start from a null pointer. The block
  // may move, and the caller frees it with Z_Free.
  size_t old = *str ? strlen(*str) : 0;
  size_t len = old + strlen(val);
  *str = (char *)Z_Realloc(*str, len + 1, PU_STATIC, NULL);
  memcpy(*str + old, val, strlen(val) + 1);
  return len;
}

static vboolean HasExtension(const char *path, const char *ext)
{
  // Looks at what follows the last dot of the whole path, so a dot in a folder name alone gives no
  // match: "/a.wad/file" yields ".wad/file".
  const char *dot = strrchr(path, '.');
  return dot && !strcasecmp(dot, ext);
}

// One option with every file of the kind, each as its quoted base name.
static void AddFileOption(std::string *cmdline, const char *option, const std::vector<std::string> &files)
{
  if (files.empty())
    return;
  *cmdline += option;
  *cmdline += ' ';
  // The quotes keep a name with blanks as one argument when the text is parsed again, and the
  // trailing blank separates it from the next option, as in: -file "a.wad" "b c.wad" followed by a
  // blank.
  for (const std::string &f : files)
    *cmdline += "\"" + std::string(PathFindFileName(f.c_str())) + "\" ";
}

// Writes the options that R_DemoEx_GetParams understands; an option added on one side needs its
// counterpart on the other. Each piece ends in a blank so that the next can be appended directly.
void R_DemoEx_AddParams(wadtbl_t *wadtbl)
{
  std::vector<std::string> iwad, pwads, dehs;
  for (const wadfile_info_t *w : resource_files) {
    if (!HasExtension(w->name, ".wad"))
      continue;
    // Of several IWAD entries the first is named. A later one matches neither branch and is not
    // recorded.
    if (w->src == source_iwad && iwad.empty())
      iwad.push_back(w->name);
    else if (w->src == source_pwad)
      pwads.push_back(w->name);
  }
  int p = M_CheckParm("-deh");
  if (p) {
    // Takes the values up to the next option, trying the ".qpx" extension before ".deh". A patch
    // that is not found is left out.
    for (p++; p < myargc && myargv[p][0] != '-'; p++) {
      char *found = I_FindFile(myargv[p], ".qpx");
      if (!found)
        found = I_FindFile(myargv[p], ".deh");
      if (found) {
        dehs.push_back(found);
        Z_Free(found);
      }
    }
  }

  std::string cmdline;
  AddFileOption(&cmdline, "-iwad", iwad);
  AddFileOption(&cmdline, "-file", pwads);
  AddFileOption(&cmdline, "-deh", dehs);

  char buf[200];
  if (compatibility_level <= wirplan_compatibility) {
    snprintf(buf, sizeof(buf), "-complevel %d ", compatibility_level);
    cmdline += buf;
  }
  if (M_CheckParm("-solo-net"))
    cmdline += "-solo-net ";
  // The bound makes sure that a value follows the option before it is copied.
  if ((p = M_CheckParm("-emulate")) && p < myargc - 1) {
    cmdline += "-emulate ";
    cmdline += myargv[p + 1];
    cmdline += ' ';
  }
  if (compatibility_level == vorn_12_compatibility) {
    for (const char *option : {"-respawn", "-fast", "-nomonsters"})
      if (M_CheckParm(option)) {
        cmdline += option;
        cmdline += ' ';
      }
  }
  // The address is printed as a signed int and read back with atoi and a cast to unsigned, so
  // values above INT_MAX survive: 4294967295 is written as -1 and returns as 4294967295.
  if (spechit_baseaddr != 0 && spechit_baseaddr != DEFAULT_SPECHIT_BASEADDR) {
    snprintf(buf, sizeof(buf), "-spechit %d ", (int)spechit_baseaddr);
    cmdline += buf;
  }
  for (int i = 0; i < OVERFLOW_MAX; i++) {
    if (overflows[i].shit_happens) {
      // Gives text such as "-set name=1 ", which the reader finds again by searching for "-set "
      // and the name.
      snprintf(buf, sizeof(buf), "-set %s=%d ", overflow_cfgname[i], overflows[i].emulate);
      cmdline += buf;
    }
  }

  if (!cmdline.empty())
    W_AddLump(wadtbl, "CMDLINE", cmdline.data(), cmdline.size());
}

// A name from a footer as the base name to search for, or "" when nothing
// usable is left of it.
static std::string DemoEx_BaseName(const char *name)
{
  std::string base = PathFindFileName(name);
  // Also refuses what can be left after the folders are removed: an empty name, "." and "..", or a
  // name that still holds a slash, backslash or colon.
  if (base.empty() || base == "." || base == ".." || base.find_first_of("/\\:") != std::string::npos)
    return "";
  return base;
}

// Applies the footer's command line: files are added to waddata, while options go to the program's
// arguments or straight into the settings. pwad_p must point at the footer, not at the demo's
// start. A missing or empty CMDLINE changes nothing.
void R_DemoEx_GetParams(const byte *pwad_p, size_t size, waddata_t *waddata)
{
  size_t len;
  const byte *lump = DemoEx_FindLump(pwad_p, size, "CMDLINE", &len);
  if (!lump || !len)
    return;
  std::string text((const char *)lump, len);
  text = text.c_str();  // the text ends at a NUL inside it, if any

  int argc = 0, chars = 0;
  // The first pass has no output buffers and just counts arguments and characters. The second
  // fills buffers of those sizes, and the entries of params then point into args, so both must
  // outlive v.
  M_ParseCmdLine(text.c_str(), NULL, NULL, &argc, &chars);
  if (argc <= 0)
    return;
  std::vector<char *> params((size_t)argc + 1);
  std::vector<char> args((size_t)chars + 1);
  M_ParseCmdLine(text.c_str(), params.data(), args.data(), &argc, &chars);
  char **v = params.data();

  // Either option on the user's command line keeps all of the footer's files out, patches
  // included; the other options below are still considered.
  if (!M_CheckParm("-iwad") && !M_CheckParm("-file")) {
    static const struct {
      const char *option;
      wad_source_t source;
    } kinds[] = {{"-iwad", source_iwad}, {"-file", source_pwad}, {"-deh", source_deh}};
    for (const auto &k : kinds) {
      // M_CheckParmEx reports a missing option as a negative number, and 0 is a valid position
      // because this text has no program name in front. M_CheckParm is different: 0 means absent
      // there.
      int p = M_CheckParmEx(k.option, v, argc);
      if (p < 0)
        continue;
      for (p++; p < argc && v[p][0] != '-'; p++) {
        std::string base = DemoEx_BaseName(v[p]);
        if (base.empty())
          continue;
        char *found = I_FindFile(base.c_str(), ".wad");
        // A file that is not found is still listed under its base name, so WadDataToWadFiles can
        // look for it again, and for an add-on try N_GetWad.
        WadDataAddItem(waddata, found ? found : base.c_str(), k.source, 0);
        Z_Free(found);
      }
    }
  }

  // The user's own option wins: the footer's value is added only when the option is not on the
  // command line already.
  for (const char *option : {"-complevel", "-emulate"}) {
    int p = M_CheckParmEx(option, v, argc);
    if (p >= 0 && p < argc - 1 && !M_CheckParm(option)) {
      M_AddParam(option);
      M_AddParam(v[p + 1]);
    }
  }
  for (const char *option : {"-solo-net", "-respawn", "-fast", "-nomonsters"})
    if (M_CheckParmEx(option, v, argc) >= 0 && !M_CheckParm(option))
      M_AddParam(option);

  int p = M_CheckParmEx("-spechit", v, argc);
  if (p >= 0 && p < argc - 1)
    spechit_baseaddr = (unsigned int)atoi(v[p + 1]);

  for (int i = 0; i < OVERFLOW_MAX; i++) {
    // Searches the raw text, not the parsed arguments, as the name and its value are joined by "="
    // there.
    std::string key = std::string("-set ") + overflow_cfgname[i];
    size_t at = text.find(key);
    if (at == std::string::npos)
      continue;
    // The scan pattern lets blanks stand around the "=".
    std::string pattern = key + " = %d";
    int value;
    if (sscanf(text.c_str() + at, pattern.c_str(), &value) == 1) {
      // The footer's value is stored beside the overflow's own emulate setting, which is not
      // overwritten here.
      overflows[i].footer = 1;
      overflows[i].footer_emulate = value;
    }
  }
}

// ---------------------------------------------------------------------------
// 4. Writing and finding the footer

void G_WriteDemoFooter(FILE *file)
{
  M_ChangeDemoExtendedFormat();
  if (!use_demoex_info)
    return;

  wadtbl_t t;
  W_InitPWADTable(&t);
  // The unnamed line breaks put each text lump on a line of its own when the demo is opened in a
  // text viewer.
  W_AddLump(&t, NULL, "\n", 1);
  W_AddLump(&t, NULL, "\n", 1);
  W_AddLump(&t, "VERSION", "2", 1);
  W_AddLump(&t, NULL, "\n", 1);
  R_DemoEx_AddMouseLookData(&t);
  W_AddLump(&t, NULL, "\n", 1);
  W_AddLump(&t, "PORTNAME", "Ostrel 0", 8);
  W_AddLump(&t, NULL, "\n", 1);
  R_DemoEx_AddParams(&t);
  W_AddLump(&t, NULL, "\n", 1);

  std::vector<byte> bytes = W_PWADTableBytes(&t);
  W_FreePWADTable(&t);
  if (fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
    I_Error("G_WriteDemoFooter: error writing");
}

// Checks the header, the directory's extent and each entry, so that code using the directory can
// index the buffer without further bounds checks. Lumps must end at or before the directory, the
// layout that W_PWADTableBytes produces.
vboolean CheckWadBufIntegrity(const byte *buffer, size_t size)
{
  if (!buffer || size < sizeof(wadinfo_t) + 1)
    return vfalse;
  if (memcmp(buffer, "IWAD", 4) && memcmp(buffer, "PWAD", 4))
    return vfalse;
  // 64-bit values keep the sums below from wrapping. With 2 lumps and a directory at 40, the
  // buffer needs at least 2 * 16 + 40 = 72 bytes.
  int64_t numlumps = GetLE32(buffer + 4);
  int64_t infotableofs = GetLE32(buffer + 8);
  if (numlumps < 0 || infotableofs < (int64_t)sizeof(wadinfo_t) ||
      numlumps * 16 + infotableofs > (int64_t)size)
    return vfalse;
  for (int64_t i = 0; i < numlumps; i++) {
    const byte *entry = buffer + infotableofs + 16 * i;
    int64_t filepos = GetLE32(entry);
    int64_t lumpsize = GetLE32(entry + 4);
    if (filepos < 0 || lumpsize < 0 || filepos > infotableofs || filepos + lumpsize > infotableofs)
      return vfalse;
  }
  return vtrue;
}

vboolean CheckWadFileIntegrity(const char *filename)
{
  char *data = NULL;
  size_t size = 0;
  if (!M_ReadFile(filename, &data, &size))
    return vfalse;
  vboolean ok = CheckWadBufIntegrity((const byte *)data, size);
  Z_Free(data);
  return ok;
}

// Returns a pointer into the caller's buffer, valid only as long as that buffer is. The first
// entry with the name wins, regardless of case, and length is set only on success.
const byte *DemoEx_FindLump(const byte *pwad, size_t size, const char *name, size_t *length)
{
  if (!CheckWadBufIntegrity(pwad, size))
    return NULL;
  int32_t numlumps = GetLE32(pwad + 4);
  int32_t infotableofs = GetLE32(pwad + 8);
  for (int32_t i = 0; i < numlumps; i++) {
    const byte *entry = pwad + infotableofs + 16 * (size_t)i;
    // Compares at most 8 characters, as the name field may have no terminator.
    if (!strncasecmp((const char *)entry + 8, name, 8)) {
      *length = (size_t)GetLE32(entry + 4);
      return pwad + GetLE32(entry);
    }
  }
  return NULL;
}

vboolean G_FindDemoFooter(const byte *buffer, size_t size, size_t *offset)
{
  // Something that is no demo has no footer; playing it will say so.
  if (G_DemoFormatError(buffer, size))
    return vfalse;
  // Reading the header only to find the records must not change the game:
  // the options it sets (a network flag among them) are put back.
  G_SaveRestoreGameOptions(vtrue);
  // The header reader sets bytes_per_tic to the record size of this demo, so the old value is
  // saved here and the new one copied to step before it is put back.
  int saved_bytes_per_tic = bytes_per_tic;
  const byte *p = G_ReadDemoHeaderEx(buffer, size, RDH_SKIP_HEADER);
  int step = bytes_per_tic;
  bytes_per_tic = saved_bytes_per_tic;
  G_SaveRestoreGameOptions(vfalse);
  // Runs after the options are restored, so what it derives comes from the current game's values
  // and not from the demo's.
  G_Compatibility();
  if (!p)
    return vfalse;

  size_t at = (size_t)(p - buffer);
  // Tests just the first byte of each record, because 0x80 can also occur inside one. With 4-byte
  // records starting at offset 13, it looks at 13, 17, 21 and so on.
  while (at < size && buffer[at] != DEMOMARKER)
    at += (size_t)step;
  if (at >= size)
    return vfalse;
  // A "PWAD" inside the tic records does not count: the search starts
  // after the marker.
  for (size_t i = at + 1; i + sizeof(wadinfo_t) <= size; i++) {
    if (!memcmp(buffer + i, "PWAD", 4)) {
      *offset = i;
      return vtrue;
    }
  }
  return vfalse;
}

// Returns the whole file's block, which the caller must release with Z_Free. footer points into
// that block and must not be freed itself. On null, nothing is left to free and the outputs are
// not set.
byte *G_GetDemoFooter(const char *filename, const byte **footer, size_t *size)
{
  // Nothing larger than a lump can be a demo; it is not read in whole.
  struct stat st;
  if (stat(filename, &st) || st.st_size > INT_MAX)
    return NULL;
  char *data = NULL;
  size_t len = 0;
  if (!M_ReadFile(filename, &data, &len))
    return NULL;
  size_t offset;
  if (!G_FindDemoFooter((const byte *)data, len, &offset)) {
    Z_Free(data);
    return NULL;
  }
  *footer = (const byte *)data + offset;
  *size = len - offset;
  return (byte *)data;
}

// Writes a copy with a new footer beside the demo, under its name plus ".out", and leaves the demo
// itself alone. A demo without a footer produces no file.
void G_SetDemoFooter(const char *filename, wadtbl_t *wadtbl)
{
  const byte *footer;
  size_t size;
  byte *data = G_GetDemoFooter(filename, &footer, &size);
  if (!data)
    return;

  char name[256];
  snprintf(name, sizeof(name), "%.255s", filename);
  std::string outname = std::string(name) + ".out";
  FILE *f = M_OpenFile(outname.c_str(), "wb");
  std::vector<byte> table = W_PWADTableBytes(wadtbl);
  // The bytes up to the old footer are kept, marker included, and the new table takes the place of
  // everything after them.
  size_t demo = (size_t)(footer - data);
  if (!f || fwrite(data, 1, demo, f) != demo || fwrite(table.data(), 1, table.size(), f) != table.size())
    I_Error("G_SetDemoFooter: error writing");
  fclose(f);
  Z_Free(data);
}

// ---------------------------------------------------------------------------
// 5. Reading the footer back

// Whether demoex_filename names a temporary file this run made (not the
// setting's fixed path), which every exit removes.
static volatile sig_atomic_t demoex_temp_made;

void I_DemoExRemoveTempFile(void)
{
  if (demoex_temp_made) {
    // The flag is cleared before the file is removed, so a second call, even one that interrupts
    // this one, does not try again.
    demoex_temp_made = 0;
    unlink(demoex_filename);
  }
}

// The footer becomes a WAD of its own: at the fixed path of the setting, or
// a fresh file of the temporary folder that nobody else can have made.
static vboolean G_WriteDemoExWad(const byte *footer, size_t size)
{
  if (demo_demoex_filename && *demo_demoex_filename) {
    char *name = M_AddDefaultExtension(demo_demoex_filename, "wad");
    if (strlen(name) >= sizeof(demoex_filename))
      I_Error("G_ReadDemoFooter: No room in demoex_filename for extension");
    strcpy(demoex_filename, name);
    Z_Free(name);
    if (!M_WriteFile(demoex_filename, footer, size)) {
      lprintf(LO_ERROR, "G_ReadDemoFooter: failed to create demoex temp file %s\n", demoex_filename);
      demoex_filename[0] = 0;
      return vfalse;
    }
    return vtrue;
  }

  // The name is built in a local buffer and copied to demoex_filename once the file exists. The
  // length check leaves room for the terminator there.
  const char *tmp = I_GetTempDir();
  char name[sizeof(demoex_filename) + 1];
  int len = snprintf(name, sizeof(name), "%s%sostrel-demoex-XXXXXX.wad", tmp,
                     HasTrailingSlash(tmp) ? "" : "/");
  if (len < 0 || (size_t)len >= sizeof(demoex_filename))
    I_Error("G_ReadDemoFooter: No room in demoex_filename for extension");
  // The 4 is the length of ".wad", which must stay behind the six X characters that mkstemps
  // replaces.
  int fd = mkstemps(name, 4);
  if (fd < 0) {
    lprintf(LO_ERROR, "G_ReadDemoFooter: failed to create demoex temp file\n");
    return vfalse;
  }
  strcpy(demoex_filename, name);
  // Set after the name is complete, so an exit that arrives in between cannot remove a half-copied
  // path.
  demoex_temp_made = 1;
  size_t done = 0;
  // write may take just part of the data or be interrupted by a signal, so it is repeated from the
  // point reached. A result of 0 or another error ends the loop, and the check below sees done
  // short of size.
  while (done < size) {
    ssize_t n = write(fd, footer + done, size - done);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    done += (size_t)n;
  }
  if (close(fd) != 0 || done != size) {
    lprintf(LO_ERROR, "G_ReadDemoFooter: failed to create demoex temp file %s\n", demoex_filename);
    I_DemoExRemoveTempFile();
    demoex_filename[0] = 0;
    return vfalse;
  }
  return vtrue;
}

// Returns true only when the footer named an IWAD and the resource files were rebuilt from it. On
// false, options such as "-complevel" may still have been taken over.
vboolean G_ReadDemoFooter(const char *filename)
{
  M_ChangeDemoExtendedFormat();
  if (!use_demoex_info)
    return vfalse;

  // Removes the temporary file of an earlier call first, since clearing demoex_filename would lose
  // its name.
  I_DemoExRemoveTempFile();
  demoex_filename[0] = 0;
  const byte *footer;
  size_t size;
  byte *data = G_GetDemoFooter(filename, &footer, &size);
  if (!data)
    return vfalse;
  if (!CheckWadBufIntegrity(footer, size)) {
    lprintf(LO_ERROR, "G_ReadDemoFooter: demo footer is corrupted\n");
    Z_Free(data);
    return vfalse;
  }
  // The temporary file is made only once there is a footer to put in it.
  if (!G_WriteDemoExWad(footer, size)) {
    Z_Free(data);
    return vfalse;
  }
  // Its lumps are read from the footer's bytes here; the start-up indexes
  // the temporary WAD with the other files for the pitches of playback.
  D_AddFile(demoex_filename, source_auto_load);

  waddata_t waddata;
  WadDataInit(&waddata);
  for (const wadfile_info_t *w : resource_files)
    if (w->src == source_auto_load || w->src == source_pre || w->src == source_lmp)
      WadDataAddItem(&waddata, w->name, w->src, 0);
  R_DemoEx_GetParams(footer, size, &waddata);
  Z_Free(data);

  vboolean reload = vfalse;
  // GetParams adds an IWAD only if the user named no files, so a command line with "-iwad" or
  // "-file" keeps its own file list here.
  for (size_t i = 0; i < waddata.numwadfiles && !reload; i++)
    reload = waddata.wadfiles[i].src == source_iwad;
  if (reload) {
    // The open WADs are released before the list they came from is replaced.
    W_ReleaseAllWads();
    WadDataToWadFiles(&waddata);
  }
  WadDataFree(&waddata);
  return reload;
}

void I_DemoExShutdown(void)
{
  // The WADs are released first, so the temporary file is no longer in use when it is removed.
  W_ReleaseAllWads();
  if (demoex_temp_made) {
    demoex_temp_made = 0;
    lprintf(LO_DEBUG, "I_DemoExShutdown: removing %s\n", demoex_filename);
    if (unlink(demoex_filename) != 0)
      lprintf(LO_ERROR, "I_DemoExShutdown: %s\n", strerror(errno));
    demoex_filename[0] = 0;
  }
}

// Passes on G_ReadDemoFooter's result: whether the demo's footer replaced the file list. Playback
// options are looked at before "-recordfromto"; for both, the demo's name is the argument after
// the position found.
vboolean CheckDemoExDemo(void)
{
  M_ChangeDemoExtendedFormat();
  int p = IsDemoPlayback();
  if (!p)
    p = IsDemoContinue();
  if (!p)
    return vfalse;

  char *name = M_AddDefaultExtension(myargv[p + 1], "lmp");
  char *found = I_FindFile(name, NULL);
  Z_Free(name);
  if (!found)
    return vfalse;
  vboolean result = G_ReadDemoFooter(found);
  Z_Free(found);
  return result;
}

// ---------------------------------------------------------------------------
// 6. File lists

void WadDataInit(waddata_t *waddata)
{
  waddata->wadfiles = NULL;
  waddata->numwadfiles = 0;
}

// Leaves an empty list that can be filled again.
void WadDataFree(waddata_t *waddata)
{
  for (size_t i = 0; i < waddata->numwadfiles; i++)
    Z_Free(waddata->wadfiles[i].name);
  Z_Free(waddata->wadfiles);
  WadDataInit(waddata);
}

// The list holds its own copy of the name, released by WadDataFree. Adding may move the array, so
// pointers to earlier entries must not be kept across a call.
void WadDataAddItem(waddata_t *waddata, const char *name, wad_source_t source, int handle)
{
  waddata->wadfiles = (wadfile_info_t *)Z_Realloc(
      waddata->wadfiles, sizeof(wadfile_info_t) * (waddata->numwadfiles + 1), PU_STATIC, NULL);
  wadfile_info_t *w = &waddata->wadfiles[waddata->numwadfiles++];
  w->name = Z_Strdup(name, PU_STATIC, NULL);
  w->src = source;
  w->handle = handle;
}

void WadFilesToWadData(waddata_t *waddata)
{
  for (const wadfile_info_t *w : resource_files)
    WadDataAddItem(waddata, w->name, w->src, w->handle);
}

// Replaces the resource files by the list, which needs a source_iwad entry that can be found;
// otherwise the program stops. Loose add-ons that were loaded before are dropped unless the list
// names them too.
void WadDataToWadFiles(waddata_t *waddata)
{
  // Names are copied out first, because the entries they belong to do not outlast
  // D_ClearResourceFiles.
  std::vector<std::pair<std::string, wad_source_t>> old;
  for (const wadfile_info_t *w : resource_files)
    old.emplace_back(w->name, w->src);
  D_ClearResourceFiles();

  const wadfile_info_t *iwad = NULL;
  for (size_t i = 0; i < waddata->numwadfiles && !iwad; i++)
    if (waddata->wadfiles[i].src == source_iwad)
      iwad = &waddata->wadfiles[i];
  char *iwadpath = iwad ? I_FindFile(iwad->name, ".wad") : NULL;
  if (!iwadpath)
    I_Error("WadDataToWadFiles: IWAD not found");
  AddIWAD(iwadpath);
  D_SetIWAD(iwadpath);
  D_AddFile(iwadpath, source_iwad);
  Z_Free(iwadpath);

  for (const auto &o : old)
    if (o.second == source_auto_load || o.second == source_pre)
      D_AddFile(o.first.c_str(), o.second);
  for (size_t i = 0; i < waddata->numwadfiles; i++)
    if (waddata->wadfiles[i].src == source_auto_load)
      D_AddFile(waddata->wadfiles[i].name, source_auto_load);

  for (size_t i = 0; i < waddata->numwadfiles; i++) {
    const wadfile_info_t *w = &waddata->wadfiles[i];
    // An IWAD entry after the first is loaded like an add-on.
    if (w->src == source_iwad && w != iwad) {
      char *found = I_FindFile(w->name, ".wad");
      if (found) {
        D_AddFile(found, source_pwad);
        modifiedgame = vtrue;
        Z_Free(found);
      }
    } else if (w->src == source_pwad) {
      char *found = I_FindFile(w->name, ".wad");
      // A file missing here is requested through N_GetWad, and the search is repeated if that
      // succeeds. One that still cannot be found is skipped.
      if (!found && N_GetWad(w->name))
        found = I_FindFile(w->name, ".wad");
      if (found) {
        D_AddFile(found, source_pwad);
        modifiedgame = vtrue;
        Z_Free(found);
      }
    } else if (w->src == source_deh) {
      // A patch that a demo names but that is not here is left out: the
      // demo may still play.
      char *found = I_FindFile(w->name, NULL);
      if (found) {
        D_AddDEH(found, 0);
        Z_Free(found);
      } else {
        lprintf(LO_WARN, "WadDataToWadFiles: %s not found\n", w->name);
      }
    }
  }

  // Demos and network files are added last, behind the game data.
  for (size_t i = 0; i < waddata->numwadfiles; i++)
    if (waddata->wadfiles[i].src == source_lmp || waddata->wadfiles[i].src == source_net)
      D_AddFile(waddata->wadfiles[i].name, waddata->wadfiles[i].src);
}

// ---------------------------------------------------------------------------
// 7. Demo patterns

int ParseDemoPattern(const char *files, waddata_t *waddata, char **missed, vboolean trytodownload)
{
  waddata_t found_files;
  WadDataInit(&found_files);
  int count = 0;

  std::string list = files;
  size_t start = 0;
  while (start <= list.size()) {
    size_t bar = list.find('|', start);
    std::string name = list.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
    // Moving one past the end marks the last name as done; a plain list.size() would run the loop
    // once more.
    start = bar == std::string::npos ? list.size() + 1 : bar + 1;
    if (name.empty())
      continue;
    count++;

    char *found = I_FindFile(name.c_str(), ".wad");
    if (!found && trytodownload && N_GetWad(name.c_str()))
      found = I_FindFile(name.c_str(), ".wad");
    if (!found) {
      char line[300];
      snprintf(line, sizeof(line), " %s not found\n", name.c_str());
      AddString(missed, line);
      continue;
    }
    wad_source_t kind;
    // Decided by the place in the list, not by what was found: if the first file is missing, the
    // second does not become the IWAD.
    if (count == 1)
      kind = source_iwad;
    else if (HasExtension(found, ".deh") || HasExtension(found, ".qpx"))
      kind = source_deh;
    else
      kind = source_pwad;  // like a loose file argument: any other file is an add-on
    WadDataAddItem(&found_files, found, kind, 0);
    Z_Free(found);
  }

  // The old contents are released and the new list is handed over by a struct copy, so found_files
  // must not be freed as well.
  WadDataFree(waddata);
  *waddata = found_files;
  return count;
}

// Tries the configured rows in order and uses the first whose expression matches the demo's name.
// Returns the number of files that row asks for, and leaves waddata unchanged if none matches.
int DemoNameToWadData(const char *demoname, waddata_t *waddata, patterndata_t *patterndata)
{
  const char *base = PathFindFileName(demoname);
  int numwadfiles_required = 0;

  regex_t split;
  // POSIX extended syntax with a lazy quantifier: the title ends at the
  // first "/", the file list after the last.
  if (regcomp(&split, "(.*?)\\/(.*)\\/(.+)", REG_EXTENDED))
    return 0;

  for (int i = 0; i < demo_patterns_count; i++) {
    const char *row = demo_patterns_list[i];
    regmatch_t m[4];
    if (regexec(&split, row, 4, m, 0) != 0) {
      lprintf(LO_WARN, "Incorrect format of the <%s%d = \"%s\"> config entry\n", demo_patterns_mask, i,
              row);
      continue;
    }
    std::string title(row + m[1].rm_so, (size_t)(m[1].rm_eo - m[1].rm_so));
    std::string expr(row + m[2].rm_so, (size_t)(m[2].rm_eo - m[2].rm_so));
    std::string files(row + m[3].rm_so, (size_t)(m[3].rm_eo - m[3].rm_so));

    regex_t rx;
    int rc = regcomp(&rx, expr.c_str(), REG_EXTENDED);
    if (rc) {
      char err[256];
      regerror(rc, &rx, err, sizeof(err));
      lprintf(LO_WARN, "Incorrect regular expressions in the <%s%d = \"%s\"> config entry - %s\n",
              demo_patterns_mask, i, row, err);
      continue;
    }
    regmatch_t whole;
    // The expression must cover the whole name, not a part of it: "set1" does not match
    // "set10.lmp", while "set1.*" does.
    vboolean match = regexec(&rx, base, 1, &whole, 0) == 0 && whole.rm_so == 0 &&
                     whole.rm_eo == (regoff_t)strlen(base);
    regfree(&rx);
    if (!match)
      continue;

    numwadfiles_required = ParseDemoPattern(files.c_str(), waddata, &patterndata->missed, vtrue);
    // The demo joins the list after the parse, which would have discarded it. This is why the list
    // holds one item more than the files that were found.
    WadDataAddItem(waddata, demoname, source_lmp, 0);
    snprintf(patterndata->pattern_name, sizeof(patterndata->pattern_name), "%s", title.c_str());
    patterndata->pattern_num = i;
    break;
  }
  regfree(&split);
  return numwadfiles_required;
}

// Works on the first demo among the resource files. Returns true when a pattern matched and the
// file list was rebuilt from it.
vboolean CheckAutoDemo(void)
{
  if (!M_CheckParm("-auto"))
    return vfalse;
  const char *demo = NULL;
  for (const wadfile_info_t *w : resource_files)
    if (w->src == source_lmp) {
      demo = w->name;
      break;
    }
  if (!demo)
    return vfalse;
  std::string demoname = demo;

  waddata_t waddata;
  WadDataInit(&waddata);
  patterndata_t patterndata;
  // missed has to start as null, since AddString treats any other value as a string to extend.
  memset(&patterndata, 0, sizeof(patterndata));
  int required = DemoNameToWadData(demoname.c_str(), &waddata, &patterndata);

  vboolean result = waddata.numwadfiles > 0;
  if (result) {
    // The extra one is the demo itself. If three files are required and one is missing, the list
    // has 2 + 1 = 3 items instead of 4, and the missing names are shown.
    if ((size_t)required + 1 != waddata.numwadfiles && patterndata.missed)
      I_Warning("DataAutoload: pattern #%i is used\n%s not all required files are found, may not work\n",
                patterndata.pattern_num, patterndata.missed);
    else
      lprintf(LO_WARN, "DataAutoload: pattern #%i is used\n", patterndata.pattern_num);
    WadDataToWadFiles(&waddata);
  }
  Z_Free(patterndata.missed);
  WadDataFree(&waddata);
  return result;
}
