// WAD writer: builds WAD file images in memory and writes them to disk.

#include "wadwriter.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

void WW_Init(ww_wad_t *wad, const char *ident)
{
  memset(wad->ident, ' ', sizeof(wad->ident));
  // The spaces set just above pad a shorter identification: "AB" is stored as "AB" and two spaces.
  // At most four bytes are copied, and no NUL is stored.
  memcpy(wad->ident, ident, strnlen(ident, sizeof(wad->ident)));
  wad->lumps.clear();
  wad->layout = WW_DIR_LAST;
  wad->corrupt = WW_OK;
}

void WW_AddLump(ww_wad_t *wad, const std::string &name, const std::vector<uint8_t> &data)
{
  // A nine-character name such as "TEXTURE10" is kept as "TEXTURE1", so a later search must use
  // the cut form.
  wad->lumps.push_back({name.substr(0, 8), data});
}

void WW_AddLump(ww_wad_t *wad, const std::string &name, const void *data, size_t size)
{
  const uint8_t *p = (const uint8_t *)data;
  WW_AddLump(wad, name, std::vector<uint8_t>(p, p + size));
}

void WW_AddText(ww_wad_t *wad, const std::string &name, const std::string &text)
{
  WW_AddLump(wad, name, text.data(), text.size());
}

void WW_AddMarker(ww_wad_t *wad, const std::string &name)
{
  WW_AddLump(wad, name, std::vector<uint8_t>());
}

int WW_FindLump(const ww_wad_t *wad, const std::string &name)
{
  // Searching from the end makes the last added of several equal names win. The index is tested
  // before it is decremented, so the unsigned value stops at zero and an empty WAD gives -1.
  for (size_t i = wad->lumps.size(); i-- > 0;)
    if (wad->lumps[i].name == name)
      return (int)i;
  return -1;
}

void WW_PutU8(std::vector<uint8_t> *out, uint8_t v) { out->push_back(v); }

void WW_PutLE16(std::vector<uint8_t> *out, uint16_t v)
{
  out->push_back((uint8_t)v);
  out->push_back((uint8_t)(v >> 8));
}

void WW_PutLE32(std::vector<uint8_t> *out, uint32_t v)
{
  // Lowest byte first: 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; i++)
    out->push_back((uint8_t)(v >> (8 * i)));
}

void WW_PutName(std::vector<uint8_t> *out, const std::string &name, size_t n)
{
  for (size_t i = 0; i < n; i++)
    out->push_back(i < name.size() ? (uint8_t)name[i] : 0);
}

// Works in two passes, because the offset table precedes the records: the first computes where
// each record will start, the second writes the records in the same order.
std::vector<uint8_t> WW_TextureLump(const std::vector<ww_texture_t> &textures)
{
  std::vector<uint8_t> out;
  WW_PutLE32(&out, (uint32_t)textures.size());
  // Offsets count from the start of the lump. With two textures the first record is at 4 + 8 = 12;
  // if it has three patches, the second is at 12 + 22 + 30 = 64.
  uint32_t offset = 4 + 4 * (uint32_t)textures.size();
  for (const ww_texture_t &t : textures) {
    WW_PutLE32(&out, offset);
    // 22 and 10 are the byte counts that the second pass writes per texture and per patch; change
    // both places together.
    offset += 22 + 10 * (uint32_t)t.patches.size();
  }
  for (const ww_texture_t &t : textures) {
    WW_PutName(&out, t.name);
    WW_PutLE32(&out, 0);  // masked flag, unused
    WW_PutLE16(&out, (uint16_t)t.width);
    WW_PutLE16(&out, (uint16_t)t.height);
    WW_PutLE32(&out, 0);  // column directory, unused
    WW_PutLE16(&out, (uint16_t)t.patches.size());
    for (const ww_texpatch_t &p : t.patches) {
      // Negative origins keep their 16-bit two's complement form: -1 becomes 0xFFFF.
      WW_PutLE16(&out, (uint16_t)p.originx);
      WW_PutLE16(&out, (uint16_t)p.originy);
      WW_PutLE16(&out, (uint16_t)p.patch);
      WW_PutLE16(&out, 0);
      WW_PutLE16(&out, 0);
    }
  }
  return out;
}

// Overwrites four bytes in place, so they must already exist in the image.
static void PokeLE32(std::vector<uint8_t> *img, size_t at, uint32_t v)
{
  for (int i = 0; i < 4; i++)
    (*img)[at + i] = (uint8_t)(v >> (8 * i));
}

// Lays out an intact file first and applies the damage last, so that every field the damage does
// not touch keeps its correct value.
std::vector<uint8_t> WW_Build(const ww_wad_t *wad)
{
  const size_t count = wad->lumps.size();
  std::vector<uint32_t> offsets(count);
  std::vector<uint8_t> img;
  img.insert(img.end(), wad->ident, wad->ident + 4);
  WW_PutLE32(&img, (uint32_t)count);
  WW_PutLE32(&img, 0);  // directory offset, filled in below

  size_t dirpos = 0;
  // Reads `offsets`, so every entry must be set before this runs.
  auto put_dir = [&]() {
    dirpos = img.size();
    for (size_t i = 0; i < count; i++) {
      WW_PutLE32(&img, offsets[i]);
      WW_PutLE32(&img, (uint32_t)wad->lumps[i].data.size());
      WW_PutName(&img, wad->lumps[i].name);
    }
  };
  auto put_data = [&](size_t i) {
    offsets[i] = (uint32_t)img.size();
    img.insert(img.end(), wad->lumps[i].data.begin(), wad->lumps[i].data.end());
  };

  if (wad->layout == WW_DIR_FIRST) {
    // The data offsets are known once the directory's size is: reserve it first.
    size_t data_at = img.size() + 16 * count;
    // With two lumps the directory fills bytes 12 to 43, so data starts at 44; a 10-byte first
    // lump puts the second at 54. The data must then be appended in this same order.
    for (size_t i = 0; i < count; i++) {
      offsets[i] = (uint32_t)data_at;
      data_at += wad->lumps[i].data.size();
    }
    put_dir();
    for (size_t i = 0; i < count; i++)
      img.insert(img.end(), wad->lumps[i].data.begin(), wad->lumps[i].data.end());
  } else {
    // Only the data is reversed; `offsets` is indexed by lump, so the directory keeps the lump
    // order.
    if (wad->layout == WW_DATA_REVERSED)
      for (size_t i = count; i-- > 0;)
        put_data(i);
    else
      for (size_t i = 0; i < count; i++)
        put_data(i);
    put_dir();
  }
  PokeLE32(&img, 8, (uint32_t)dirpos);

  // Start of the last directory entry, with its offset at +0 and its size at +4. For an empty WAD
  // there is no such entry, hence the `count` tests below.
  const size_t last = dirpos + 16 * (count ? count - 1 : 0);
  switch (wad->corrupt) {
  case WW_OK:
    break;
  case WW_BAD_IDENT:
    memcpy(img.data(), "XWAD", 4);
    break;
  case WW_SHORT_HEADER:
    img.resize(8);
    break;
  case WW_NEGATIVE_COUNT:
    PokeLE32(&img, 4, 0xFFFFFFFFu);
    break;
  case WW_HUGE_COUNT:
    PokeLE32(&img, 4, 0x10000000u);
    break;
  case WW_DIR_PAST_EOF:
    PokeLE32(&img, 8, (uint32_t)img.size() + 64);
    break;
  case WW_NEGATIVE_DIR:
    PokeLE32(&img, 8, (uint32_t)-16);
    break;
  case WW_TRUNCATED_DIR:
    // Only meaningful with the directory last: cut into its final entry.
    img.resize(img.size() - 6);
    break;
  case WW_LUMP_PAST_EOF:
    // Data never starts before byte 12, so a size equal to the whole image must end past it.
    if (count)
      PokeLE32(&img, last + 4, (uint32_t)img.size());
    break;
  case WW_NEGATIVE_SIZE:
    if (count)
      PokeLE32(&img, last + 4, 0xFFFFFFFFu);
    break;
  case WW_NEGATIVE_OFFSET:
    if (count)
      PokeLE32(&img, last, (uint32_t)-4);
    break;
  }
  return img;
}

static uint32_t ReadLE32(const std::vector<uint8_t> &img, size_t at)
{
  // Widening each byte before the shift keeps a top byte of 0x80 or more out of a signed int's
  // sign bit.
  return (uint32_t)img[at] | (uint32_t)img[at + 1] << 8 | (uint32_t)img[at + 2] << 16 |
         (uint32_t)img[at + 3] << 24;
}

// The identification is not checked. `err` must not be null, and a failure at a later lump leaves
// the earlier ones in `wad`.
bool WW_ReadImage(const std::vector<uint8_t> &img, ww_wad_t *wad, std::string *err)
{
  if (img.size() < 12) {
    *err = "shorter than a WAD header";
    return false;
  }
  char ident[5] = {0};
  memcpy(ident, img.data(), 4);
  WW_Init(wad, ident);
  uint32_t n = ReadLE32(img, 4), dir = ReadLE32(img, 8);
  // The sum is made in 64 bits: a count of 0x10000000 times 16 would wrap to 0 in 32 bits and
  // pass.
  if ((uint64_t)dir + 16ull * n > img.size()) {
    *err = "the directory does not lie inside the file";
    return false;
  }
  for (uint32_t i = 0; i < n; i++) {
    size_t at = dir + 16 * (size_t)i;
    uint32_t pos = ReadLE32(img, at), size = ReadLE32(img, at + 4);
    // A zero-size lump may sit exactly at the end of the file, but not beyond it.
    if ((uint64_t)pos + size > img.size()) {
      *err = "lump " + std::to_string(i) + " does not lie inside the file";
      return false;
    }
    const char *name = (const char *)img.data() + at + 8;
    WW_AddLump(wad, std::string(name, strnlen(name, 8)),
               std::vector<uint8_t>(img.begin() + pos, img.begin() + pos + size));
  }
  return true;
}

bool WW_ReadFile(const std::string &path, ww_wad_t *wad, std::string *err)
{
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) {
    *err = path + ": " + strerror(errno);
    return false;
  }
  std::vector<uint8_t> img;
  uint8_t chunk[65536];
  size_t got;
  while ((got = fread(chunk, 1, sizeof(chunk), f)) > 0)
    img.insert(img.end(), chunk, chunk + got);
  fclose(f);
  return WW_ReadImage(img, wad, err);
}

bool WW_WriteFile(const ww_wad_t *wad, const std::string &path, std::string *err)
{
  std::vector<uint8_t> img = WW_Build(wad);
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) {
    if (err)
      *err = path + ": " + strerror(errno);
    return false;
  }
  bool ok = fwrite(img.data(), 1, img.size(), f) == img.size();
  // Buffered bytes may only reach the disk on closing, so its result counts too. fclose stands
  // first so that it runs even after a failed write.
  ok = (fclose(f) == 0) && ok;
  if (!ok && err)
    *err = path + ": write failed";
  return ok;
}

// A new kind of damage needs a row here to be selectable by word.
static const struct {
  const char *word;
  ww_corrupt_e kind;
} corrupt_names[] = {
    {"none", WW_OK},
    {"bad-ident", WW_BAD_IDENT},
    {"short-header", WW_SHORT_HEADER},
    {"negative-count", WW_NEGATIVE_COUNT},
    {"huge-count", WW_HUGE_COUNT},
    {"dir-past-eof", WW_DIR_PAST_EOF},
    {"negative-dir", WW_NEGATIVE_DIR},
    {"truncated-dir", WW_TRUNCATED_DIR},
    {"lump-past-eof", WW_LUMP_PAST_EOF},
    {"negative-size", WW_NEGATIVE_SIZE},
    {"negative-offset", WW_NEGATIVE_OFFSET},
};

// The match is exact, including case, and `*out` is left unchanged when nothing matches.
bool WW_ParseCorrupt(const std::string &word, ww_corrupt_e *out)
{
  for (const auto &c : corrupt_names)
    if (word == c.word) {
      *out = c.kind;
      return true;
    }
  return false;
}
