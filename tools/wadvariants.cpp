// Damaged variants of a complete WAD.
//
// Sections: the list of variants; finding and editing lumps; the texture
// directory; pictures; the variants themselves.

#include "wadvariants.h"

#include <cstring>
#include <functional>
#include <map>

namespace {

// ---------------------------------------------------------------------------
// Finding and editing lumps
// ---------------------------------------------------------------------------

const char *const kMapLumps[10] = {"things", "linedefs", "sidedefs", "vertexes", "segs",
                                   "ssectors", "nodes", "sectors", "reject", "blockmap"};

// Little-endian read that gives 0 unless all four bytes lie inside the buffer. Callers lean on
// this: a lump too short to hold its count reads as having no entries.
uint32_t Get32(const std::vector<uint8_t> &b, size_t at)
{
  return at + 4 > b.size() ? 0
                           : (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 |
                                 (uint32_t)b[at + 3] << 24;
}

// Little-endian write that drops the bytes falling past the end, so the buffer never grows. At
// offset 4 of a 6-byte lump only the low two bytes land.
void Put32(std::vector<uint8_t> *b, size_t at, uint32_t v)
{
  for (size_t i = 0; i < 4 && at + i < b->size(); i++)
    (*b)[at + i] = (uint8_t)(v >> (8 * i));
}

void Put16(std::vector<uint8_t> *b, size_t at, uint16_t v)
{
  for (size_t i = 0; i < 2 && at + i < b->size(); i++)
    (*b)[at + i] = (uint8_t)(v >> (8 * i));
}

// The same damage everywhere it is made: bytes XORed at a fixed stride.
void Flip(std::vector<uint8_t> *b, size_t from, size_t stride)
{
  // XOR with 0xFF changes a byte whatever it held, where writing a fixed value could leave some as
  // they were.
  for (size_t i = from; i < b->size(); i += stride)
    (*b)[i] ^= 0xFF;
}

// The working copy that a variant's change edits. Lookups return a pointer into `wad.lumps`, or
// null after putting the reason in `*err`. Finish with such a pointer before calling Remove, since
// erasing a lump shifts the ones behind it.
struct Editor {
  ww_wad_t wad;
  std::string *err;

  ww_lump_t *Lump(const std::string &name)
  {
    int i = WW_FindLump(&wad, name);
    if (i < 0) {
      *err = "the file has no lump " + name;
      return nullptr;
    }
    return &wad.lumps[(size_t)i];
  }
  // The first lump after a marker (the first flat, the first sprite).
  ww_lump_t *After(const std::string &marker)
  {
    int i = WW_FindLump(&wad, marker);
    // An empty lump counts as a failure, as it has no bytes to damage. A marker followed directly
    // by another zero-size marker therefore fails too; the search does not go on past it.
    if (i < 0 || (size_t)i + 1 >= wad.lumps.size() || wad.lumps[(size_t)i + 1].data.empty()) {
      *err = "the file has no lump after " + marker;
      return nullptr;
    }
    return &wad.lumps[(size_t)i + 1];
  }
  bool Remove(const std::string &name)
  {
    int i = WW_FindLump(&wad, name);
    if (i < 0) {
      *err = "the file has no lump " + name;
      return false;
    }
    wad.lumps.erase(wad.lumps.begin() + i);
    return true;
  }
  // Lump k (0 THINGS .. 9 BLOCKMAP) after a map's marker.
  ww_lump_t *MapLump(const std::string &map, int k)
  {
    int m = WW_FindLump(&wad, map);
    // The lump is found by position alone; its name is not compared. With the map's marker at
    // index 20, k = 7 gives index 28, which is SECTORS in the usual order.
    if (m < 0 || (size_t)(m + 1 + k) >= wad.lumps.size()) {
      *err = "the file has no map " + map;
      return nullptr;
    }
    return &wad.lumps[(size_t)(m + 1 + k)];
  }
};

// ---------------------------------------------------------------------------
// The texture directory
// ---------------------------------------------------------------------------

// The offset of every texture record of a TEXTURE1/TEXTURE2 lump that lies
// inside it.
std::vector<size_t> TextureRecords(const std::vector<uint8_t> &t)
{
  std::vector<size_t> out;
  uint32_t n = Get32(t, 0);
  // The count is not trusted by itself: the walk also ends where the lump does, so a huge count
  // costs nothing. Offsets are measured from the start of the lump.
  for (uint32_t i = 0; i < n && 4 + 4 * (size_t)i + 4 <= t.size(); i++) {
    uint32_t at = Get32(t, 4 + 4 * (size_t)i);
    // 22 bytes is the fixed part of a record, ending with the patch count at offset 20. The patch
    // entries behind it may still lie outside the lump; Put16 clips writes to those.
    if ((size_t)at + 22 <= t.size())
      out.push_back(at);
  }
  return out;
}

// Every texture's width and height set (-1 leaves one as it is).
bool SizeTextures(Editor *e, int width, int height)
{
  ww_lump_t *l = e->Lump("TEXTURE1");
  if (!l)
    return false;
  for (size_t at : TextureRecords(l->data)) {
    // The test is on the int, so 0xFFFF is written and only a negative argument skips the field.
    // Sizes above 32767 keep their bits: 40000 is stored as 0x9C40, which a signed 16-bit read
    // takes as -25536.
    if (width >= 0)
      Put16(&l->data, at + 12, (uint16_t)width);
    if (height >= 0)
      Put16(&l->data, at + 14, (uint16_t)height);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------

// The wall picture named second in PNAMES (the first is often a placeholder).
ww_lump_t *WallPicture(Editor *e)
{
  ww_lump_t *names = e->Lump("PNAMES");
  if (!names)
    return nullptr;
  // Names are 8 bytes each after a 4-byte count. Entry 1 starts at byte 12 and needs a lump of 20
  // bytes; with a count of 0 or 1, entry 0 is tried and needs 12.
  size_t k = Get32(names->data, 0) > 1 ? 1 : 0;
  if (4 + 8 * k + 8 > names->data.size()) {
    *e->err = "PNAMES names no picture";
    return nullptr;
  }
  const char *name = (const char *)names->data.data() + 4 + 8 * k;
  // A name of the full eight characters has no terminating zero, hence the bounded length.
  std::string upper(name, strnlen(name, 8));
  for (char &c : upper)
    c = (char)toupper((unsigned char)c);
  for (ww_lump_t &l : e->wad.lumps) {
    std::string n = l.name;
    for (char &c : n)
      c = (char)toupper((unsigned char)c);
    // Both names are in upper case by now, so the spelling in PNAMES need not match the lump's.
    // The first match in file order wins.
    if (n == upper)
      return &l;
  }
  *e->err = "the file has no picture " + upper;
  return nullptr;
}

// Damage applied to a picture lump.
bool DamagePicture(ww_lump_t *p, const std::string &how)
{
  // Width is at byte 0, height at 2, and the table of 4-byte column offsets begins at 8. "garbled"
  // starts at 8 so that the header still reads as before while the columns behind it are damaged.
  std::vector<uint8_t> &b = p->data;
  if (b.size() < 12)
    return false;
  if (how == "width-0")
    Put16(&b, 0, 0);
  else if (how == "height-huge")
    Put16(&b, 2, 30000);
  else if (how == "width-huge")
    Put16(&b, 0, 30000);
  else if (how == "column-past-end")
    Put32(&b, 8, (uint32_t)b.size() + 10);
  else if (how == "column-in-header")
    Put32(&b, 8, 4);
  else if (how == "post-past-end") {
    // The first column's first post claims 255 rows, and the lump ends soon after.
    uint32_t col = Get32(b, 8);
    if (col + 2 > b.size())
      return false;
    // The second byte of a post is its length. For a column at 200 the lump then ends at 208:
    // three bytes before the pixels and five pixels, where 255 are claimed.
    b[col + 1] = 255;
    b.resize(col + 8);
  } else if (how == "garbled")
    Flip(&b, 8, 5);
  else if (how == "cut")
    b.resize(b.size() / 2);
  else
    return false;
  return true;
}

// ---------------------------------------------------------------------------
// The variants
// ---------------------------------------------------------------------------

typedef std::function<bool(Editor *, const std::string &map)> change_f;

// A variant is a change of the WAD's lumps, or (for the "cut-" and "dir-"
// variants) of the file image built from it.
struct variant_t {
  std::string name;
  // Runs on the Editor's copy before the image is built; returning false gives the variant up.
  // Empty for the "cut-" variants.
  change_f change;
  // Runs on the finished image, and is set only where `change` is empty.
  std::function<void(std::vector<uint8_t> *)> image;
};

// The order here is the order WV_VariantNames reports. Names must be unique, because
// WV_MakeVariant takes the first match and wadtool names its output files after them. The stored
// lambdas capture by value, as they run after this function's locals are gone.
std::vector<variant_t> MakeList(void)
{
  std::vector<variant_t> v;
  auto add = [&](const std::string &name, change_f f) { v.push_back({name, f, nullptr}); };
  auto cut = [&](const std::string &name, std::function<size_t(const std::vector<uint8_t> &)> at) {
    // The minimum keeps a cut point beyond the end from lengthening the image with zeros.
    v.push_back({name, nullptr, [at](std::vector<uint8_t> *img) { img->resize(std::min(img->size(), at(*img))); }});
  };

  // The file cut short at many points, and its directory out of range.
  cut("cut-8", [](const std::vector<uint8_t> &) { return (size_t)8; });
  // The WAD header is 12 bytes, so this leaves it whole with nothing behind it, while "cut-8" also
  // loses the directory offset.
  cut("cut-12", [](const std::vector<uint8_t> &) { return (size_t)12; });
  cut("cut-1000", [](const std::vector<uint8_t> &) { return (size_t)1000; });
  cut("cut-half", [](const std::vector<uint8_t> &i) { return i.size() / 2; });
  // Bytes 8 to 11 of the header hold the directory's offset. Entries are 16 bytes, so 24 more
  // bytes leave one entry and half of the next.
  cut("cut-directory", [](const std::vector<uint8_t> &i) { return (size_t)Get32(i, 8) + 24; });
  cut("cut-last-byte", [](const std::vector<uint8_t> &i) { return i.size() - 1; });
  static const char *const dir_damage[] = {"bad-ident", "negative-count", "huge-count", "dir-past-eof",
                                           "negative-dir", "truncated-dir", "lump-past-eof",
                                           "negative-size", "negative-offset"};
  for (const char *d : dir_damage) {
    ww_corrupt_e kind;
    WW_ParseCorrupt(d, &kind);
    add(std::string("dir-") + d, [kind](Editor *e, const std::string &) {
      e->wad.corrupt = kind;
      return true;
    });
  }

  // A map's lumps: flipped bytes, cut short, emptied; indexes out of range.
  for (int k = 0; k < 10; k++) {
    // Bytes 3, 10, 17 and so on. In 10-byte things the stride reaches a different field from
    // record to record; in 14-byte linedefs it hits bytes 3 and 10 of each.
    add(std::string("map-") + kMapLumps[k] + "-flipped", [k](Editor *e, const std::string &map) {
      ww_lump_t *l = e->MapLump(map, k);
      if (l)
        Flip(&l->data, 3, 7);
      return l != nullptr;
    });
    add(std::string("map-") + kMapLumps[k] + "-cut", [k](Editor *e, const std::string &map) {
      ww_lump_t *l = e->MapLump(map, k);
      // The extra byte tends to leave a broken record at the end: ten things, 100 bytes, become
      // 51, five whole records and one byte. An empty lump grows to a single zero byte.
      if (l)
        l->data.resize(l->data.size() / 2 + 1);
      return l != nullptr;
    });
    add(std::string("map-") + kMapLumps[k] + "-empty", [k](Editor *e, const std::string &map) {
      ww_lump_t *l = e->MapLump(map, k);
      if (l)
        l->data.clear();
      return l != nullptr;
    });
  }
  // Each row overwrites one 16-bit field of the lump's first record, `at` being counted from the
  // start of the lump. For the node child, 0x7FFF leaves the subsector bit 0x8000 clear, so it
  // names node 32767.
  struct {
    const char *name;
    int lump;
    size_t at;
    uint16_t value;
  } indexes[] = {{"map-linedefs-vertex", 1, 0, 0xFFFF},  {"map-linedefs-sidedef", 1, 10, 0x7FFF},
                 {"map-sidedefs-sector", 2, 28, 0x7FFF}, {"map-segs-vertex", 4, 2, 0x7FFF},
                 {"map-segs-linedef", 4, 6, 0xFFFF},     {"map-ssectors-firstseg", 5, 2, 0x7FFF},
                 {"map-ssectors-count", 5, 0, 0x7FFF},   {"map-nodes-child", 6, 24, 0x7FFF},
                 {"map-things-type", 0, 6, 0x7FFF},      {"map-sectors-height", 7, 0, 0x8000}};
  for (const auto &ix : indexes) {
    // Copied out for the lambda, since the table is a local that no longer exists when the change
    // runs.
    int lump = ix.lump;
    size_t at = ix.at;
    uint16_t value = ix.value;
    add(ix.name, [lump, at, value](Editor *e, const std::string &map) {
      ww_lump_t *l = e->MapLump(map, lump);
      if (l)
        Put16(&l->data, at, value);
      return l != nullptr;
    });
  }
  // Every sector's floor a flat no file has, and no stand-in flat of the
  // file's own either (the engine's resource file has one).
  add("map-sectors-flat-missing", [](Editor *e, const std::string &map) {
    ww_lump_t *l = e->MapLump(map, 7);
    if (!l)
      return false;
    // Sectors are 26 bytes with the floor's flat name at 4. The text is exactly eight characters,
    // filling the field without a terminator.
    for (size_t at = 0; at + 26 <= l->data.size(); at += 26)
      memcpy(&l->data[at + 4], "NOSUCHFL", 8);
    // Comes last because it makes `l` stale. A base without this lump fails the variant, although
    // its sectors have been edited in the copy.
    return e->Remove("-N0_TEX-");
  });

  // The texture directory: counts, offsets, picture numbers, sizes, bytes.
  add("texture1-count", [](Editor *e, const std::string &) {
    ww_lump_t *l = e->Lump("TEXTURE1");
    if (l)
      Put32(&l->data, 0, 0x7FFFFFFF);
    return l != nullptr;
  });
  add("texture1-offset", [](Editor *e, const std::string &) {
    ww_lump_t *l = e->Lump("TEXTURE1");
    // Byte 4 is the first entry of the offset table, so only the first texture is led past the
    // end.
    if (l)
      Put32(&l->data, 4, (uint32_t)l->data.size() + 100);
    return l != nullptr;
  });
  add("texture1-patchcount", [](Editor *e, const std::string &) {
    ww_lump_t *l = e->Lump("TEXTURE1");
    if (!l || TextureRecords(l->data).empty())
      return false;
    Put16(&l->data, TextureRecords(l->data)[0] + 20, 0x7FFF);
    return true;
  });
  add("texture1-patch-index", [](Editor *e, const std::string &) {
    ww_lump_t *l = e->Lump("TEXTURE1");
    if (!l)
      return false;
    // The first patch entry follows the 22-byte fixed part, and its picture number comes after two
    // 16-bit origins.
    for (size_t at : TextureRecords(l->data))
      Put16(&l->data, at + 22 + 4, 0x7FFF);
    return true;
  });
  add("texture1-origin", [](Editor *e, const std::string &) {
    ww_lump_t *l = e->Lump("TEXTURE1");
    if (!l)
      return false;
    for (size_t at : TextureRecords(l->data)) {
      // The extremes of a signed 16-bit origin: x becomes -32768 and y 32767.
      Put16(&l->data, at + 22, 0x8000);
      Put16(&l->data, at + 24, 0x7FFF);
    }
    return true;
  });
  add("texture1-height-40000", [](Editor *e, const std::string &) { return SizeTextures(e, -1, 40000); });
  add("texture1-height-32768", [](Editor *e, const std::string &) { return SizeTextures(e, -1, 32768); });
  add("texture1-width-ffff", [](Editor *e, const std::string &) { return SizeTextures(e, 0xFFFF, -1); });
  add("texture1-size-32767", [](Editor *e, const std::string &) { return SizeTextures(e, 32767, 32767); });
  add("texture1-size-0", [](Editor *e, const std::string &) { return SizeTextures(e, 0, 0); });
  add("texture1-garbled", [](Editor *e, const std::string &) {
    ww_lump_t *l = e->Lump("TEXTURE1");
    // Starts behind the count and the offset table, so the offsets still lead to the records and
    // the damage is in those. With 10 textures the first flipped byte is 44.
    if (l)
      Flip(&l->data, 4 + 4 * (size_t)Get32(l->data, 0), 11);
    return l != nullptr;
  });
  add("texture1-cut", [](Editor *e, const std::string &) {
    // Seven bytes keep the count whole but only three bytes of the first offset.
    ww_lump_t *l = e->Lump("TEXTURE1");
    if (l)
      l->data.resize(7);
    return l != nullptr;
  });

  // The picture names.
  add("pnames-count", [](Editor *e, const std::string &) {
    ww_lump_t *l = e->Lump("PNAMES");
    if (l)
      Put32(&l->data, 0, 0x7FFFFFFF);
    return l != nullptr;
  });
  add("pnames-names", [](Editor *e, const std::string &) {
    ww_lump_t *l = e->Lump("PNAMES");
    if (!l)
      return false;
    for (size_t at = 4; at + 8 <= l->data.size(); at += 8)
      memcpy(&l->data[at], "NOSUCHPI", 8);
    return true;
  });
  add("pnames-cut", [](Editor *e, const std::string &) {
    // Six bytes keep the count and the first two characters of the first name.
    ww_lump_t *l = e->Lump("PNAMES");
    if (l)
      l->data.resize(6);
    return l != nullptr;
  });

  // Pictures: a wall picture and a sprite.
  for (const char *how : {"width-0", "height-huge", "width-huge", "column-past-end", "column-in-header",
                          "post-past-end", "garbled", "cut"}) {
    std::string h = how;
    add(std::string("picture-") + how, [h](Editor *e, const std::string &) {
      ww_lump_t *p = WallPicture(e);
      return p && DamagePicture(p, h);
    });
  }
  for (const char *how : {"width-huge", "column-past-end", "garbled", "cut"}) {
    std::string h = how;
    add(std::string("sprite-") + how, [h](Editor *e, const std::string &) {
      ww_lump_t *p = e->After("S_START");
      return p && DamagePicture(p, h);
    });
  }

  // Flats, the palette and the light maps.
  add("flats-short", [](Editor *e, const std::string &) {
    int from = WW_FindLump(&e->wad, "F_START"), to = WW_FindLump(&e->wad, "F_END");
    // Also catches a missing F_END, whose negative index is below `from`.
    if (from < 0 || to < from) {
      *e->err = "the file has no flats";
      return false;
    }
    // The minimum keeps zero-size markers between the two ends empty; a plain resize would grow
    // them to 100 bytes. A full 64 by 64 flat has 4096.
    for (int i = from + 1; i < to; i++)
      e->wad.lumps[(size_t)i].data.resize(std::min<size_t>(e->wad.lumps[(size_t)i].data.size(), 100));
    return true;
  });
  add("flats-empty", [](Editor *e, const std::string &) {
    ww_lump_t *l = e->After("F_START");
    if (l)
      l->data.clear();
    return l != nullptr;
  });
  for (const char *name : {"PLAYPAL", "COLORMAP"}) {
    std::string n = name, lower;
    for (char c : n)
      lower += (char)tolower((unsigned char)c);
    // 100 bytes is less than one 768-byte palette or one 256-byte light map, so even the first is
    // incomplete.
    add(lower + "-short", [n](Editor *e, const std::string &) {
      ww_lump_t *l = e->Lump(n);
      if (l)
        l->data.resize(100);
      return l != nullptr;
    });
    add(lower + "-empty", [n](Editor *e, const std::string &) {
      ww_lump_t *l = e->Lump(n);
      if (l)
        l->data.clear();
      return l != nullptr;
    });
  }

  // Namespaces without one of their markers.
  for (const char *marker : {"S_START", "S_END", "F_START", "F_END"}) {
    std::string m = marker, lower;
    for (char c : m)
      lower += (char)tolower((unsigned char)c);
    // Turns the marker into the style of the other names: S_START gives "no-s-start".
    for (char &c : lower)
      if (c == '_')
        c = '-';
    add("no-" + lower, [m](Editor *e, const std::string &) { return e->Remove(m); });
  }
  return v;
}

// Built on the first call and kept for the whole run, so the names listed and the variants made
// come from the same list.
const std::vector<variant_t> &List(void)
{
  static const std::vector<variant_t> list = MakeList();
  return list;
}

}  // namespace

const std::vector<std::string> &WV_VariantNames(void)
{
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const variant_t &v : List())
      out.push_back(v.name);
    return out;
  }();
  return names;
}

bool WV_MakeVariant(const ww_wad_t &base, const std::string &name, const std::string &map,
                    std::vector<uint8_t> *image, std::string *err)
{
  for (const variant_t &v : List()) {
    if (v.name != name)
      continue;
    // Copies the base, so each variant starts from the undamaged file and the caller's WAD stays
    // as it was. `err` is shared with the caller.
    Editor e = {base, err};
    // A failed change returns before `*image` is assigned, leaving the caller's buffer as it was.
    if (v.change && !v.change(&e, map))
      return false;
    *image = WW_Build(&e.wad);
    // Must follow WW_Build: the cuts work on the built bytes, and "cut-directory" reads the
    // directory offset from them.
    if (v.image)
      v.image(image);
    return true;
  }
  *err = "no variant named " + name;
  return false;
}
