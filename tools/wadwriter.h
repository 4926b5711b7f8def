// WAD writer: builds WAD files in memory and writes them to disk, for the
// engine's resource file, the sample data and the tests' fixtures.
//
// A WAD is a 12-byte header ("IWAD" or "PWAD", lump count, directory offset),
// the lumps' bytes, and a directory of 16-byte entries (offset, size, 8-byte
// name), all little-endian. The writer keeps lumps in the order they were
// added; that order is the directory order the engine sees.
//
// Typical use:
//
//   ww_wad_t wad;
//   WW_Init(&wad, "PWAD");
//   WW_AddMarker(&wad, "F_START");
//   WW_AddLump(&wad, "FLAT1", bytes);          // std::vector<uint8_t>
//   WW_AddText(&wad, "DEHACKED", "Patch File for DeHackEd\n");
//   WW_AddMarker(&wad, "F_END");
//   std::string err;
//   if (!WW_WriteFile(&wad, "out.wad", &err)) { ... }
//
// Names are written exactly as given (no upper-casing, so fixtures can hold
// lower-case names); a name of 8 characters fills the field without a NUL.
// Deliberately damaged files for tests come from `ww_wad_t::corrupt`.
#ifndef WADWRITER_H
#define WADWRITER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct ww_lump_t {
  std::string name;            // at most 8 bytes; longer names are cut to 8
  std::vector<uint8_t> data;
};

// Where the directory goes relative to the lump data.
enum ww_layout_e {
  WW_DIR_LAST,      // header, data, directory (the usual layout)
  WW_DIR_FIRST,     // header, directory, data
  WW_DATA_REVERSED, // header, data in reverse lump order, directory
};

// Damage applied when the file image is built; each makes a file the engine
// must refuse with a message.
enum ww_corrupt_e {
  WW_OK,
  WW_BAD_IDENT,         // identification "XWAD"
  WW_SHORT_HEADER,      // the file is cut to 8 bytes
  WW_NEGATIVE_COUNT,    // numlumps = -1
  WW_HUGE_COUNT,        // numlumps = 0x10000000: count * 16 wraps 32 bits
  WW_DIR_PAST_EOF,      // infotableofs points beyond the end of the file
  WW_NEGATIVE_DIR,      // infotableofs = -16
  WW_TRUNCATED_DIR,     // the last directory entry is cut short
  WW_LUMP_PAST_EOF,     // the last lump's size runs past the end of the file
  WW_NEGATIVE_SIZE,     // the last lump's size is -1
  WW_NEGATIVE_OFFSET,   // the last lump's offset is -4
};

struct ww_wad_t {
  char ident[4];
  std::vector<ww_lump_t> lumps;
  ww_layout_e layout;
  ww_corrupt_e corrupt;
};

// Starts an empty WAD with the given identification ("IWAD", "PWAD", or any
// 4 characters for tests).
void WW_Init(ww_wad_t *wad, const char *ident);

void WW_AddLump(ww_wad_t *wad, const std::string &name, const std::vector<uint8_t> &data);
void WW_AddLump(ww_wad_t *wad, const std::string &name, const void *data, size_t size);
void WW_AddText(ww_wad_t *wad, const std::string &name, const std::string &text);
// A zero-size lump, as used for markers (S_START, F_END, ...) and map headers.
void WW_AddMarker(ww_wad_t *wad, const std::string &name);

// Index of the newest lump of that name (exact comparison), -1 when absent.
int WW_FindLump(const ww_wad_t *wad, const std::string &name);

// The whole file image, with the layout and damage of the WAD applied.
std::vector<uint8_t> WW_Build(const ww_wad_t *wad);

// Writes the file image; false with a message in *err on failure.
bool WW_WriteFile(const ww_wad_t *wad, const std::string &path, std::string *err);

// Reads a file image back into a WAD (identification and lumps in directory
// order, names up to their first NUL), so that a complete file can be
// changed and written again. False with a message when the header or the
// directory does not lie inside the image.
bool WW_ReadImage(const std::vector<uint8_t> &img, ww_wad_t *wad, std::string *err);
bool WW_ReadFile(const std::string &path, ww_wad_t *wad, std::string *err);

// Little-endian packing helpers for building lump contents.
void WW_PutU8(std::vector<uint8_t> *out, uint8_t v);
void WW_PutLE16(std::vector<uint8_t> *out, uint16_t v);
void WW_PutLE32(std::vector<uint8_t> *out, uint32_t v);
// The name padded with NULs (or cut) to exactly n bytes.
void WW_PutName(std::vector<uint8_t> *out, const std::string &name, size_t n = 8);

// A texture directory lump (TEXTURE1, TEXTURE2): a count, the offsets, then
// each texture's record with its pictures (numbers in PNAMES).
struct ww_texpatch_t {
  int originx, originy;
  int patch;
};
struct ww_texture_t {
  std::string name;
  int width, height;
  std::vector<ww_texpatch_t> patches;
};
std::vector<uint8_t> WW_TextureLump(const std::vector<ww_texture_t> &textures);

// Parses a corruption name as used by the command tool ("bad-ident",
// "short-header", ...); false when unknown.
bool WW_ParseCorrupt(const std::string &word, ww_corrupt_e *out);

#endif
