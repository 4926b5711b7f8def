// The sample main data file: it identifies as the second game, holds the
// palette, light maps, textures, flats, switches and animations the engine
// reads, the pictures of every frame the state table names, and thirty
// sound, playable maps.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

#include "info.h"
#include "map_lumps.h"
#include "sounds.h"
#include "test_support.h"
#include "wad_fixtures.h"

namespace {

const std::string kSample = std::string(OSTREL_BUILD_DIR) + "/ostrel-sample.wad";

struct Sample {
  // Lumps stay in file order. Textures and flats are kept twice: the sets answer whether a name
  // exists, the vectors keep the order that animation ranges depend on.
  std::vector<ml_lump_t> lumps;
  std::set<std::string> textures, flats;
  std::vector<std::string> texture_order, flat_order;
};

// Reads a little-endian number. Each byte is widened before its shift, so a high top byte never
// lands in the sign bit of an int. There is no bounds check, so callers compare sizes first.
uint32_t U32(const std::vector<uint8_t> &b, size_t at)
{
  return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}
// The result is unsigned. Fields that may be negative, such as picture sizes, are cast to int16_t
// by the caller.
uint16_t U16(const std::vector<uint8_t> &b, size_t at) { return (uint16_t)(b[at] | b[at + 1] << 8); }

// Stops at a zero byte or after n characters, because a name that fills its field has no
// terminator. Switch and animation records pass 9, as their name fields are a byte longer.
std::string Name(const std::vector<uint8_t> &b, size_t at, size_t n = 8)
{
  std::string s;
  for (size_t i = 0; i < n && b[at + i]; i++)
    s += (char)b[at + i];
  return s;
}

// The reference points into the sample, or to a shared empty vector when the lump is missing. A
// missing lump fails the test but does not stop it, so check the size before indexing.
const std::vector<uint8_t> &Lump(const Sample &s, const std::string &name)
{
  int i = ML_Find(s.lumps, name);
  EXPECT_GE(i, 0) << name;
  static const std::vector<uint8_t> none;
  return i < 0 ? none : s.lumps[i].data;
}

// A picture the engine's check accepts, whose posts stay inside the lump and
// the picture, and which never uses colour 255 (the cache's missing mark).
std::string CheckPicture(const std::vector<uint8_t> &b)
{
  // Eight header bytes and one four-byte column offset already make 12, so a lump of that size has
  // no room for column data.
  if (b.size() <= 12)
    return "too short";
  int w = (int16_t)U16(b, 0), h = (int16_t)U16(b, 2);
  if (w < 1 || w > 16384 || h < 1 || h > 16384 || w >= (int)(b.size() / 4))
    return "bad size";
  for (int x = 0; x < w; x++) {
    uint32_t at = U32(b, 8 + 4 * x);
    // The offset table ends at 8 + 4 * w, which is (w + 2) * 4. For a picture 64 wide, a column
    // offset below 264 would point back into the header or the table.
    if (at < (uint32_t)(w + 2) * 4 || at >= b.size())
      return "bad column offset";
    int top = -1;
    while (true) {
      if (at >= b.size())
        return "column runs off the lump";
      int delta = b[at];
      if (delta == 0xFF)
        break;
      if (at + 4 + b[at + 1] > b.size())
        return "post runs off the lump";
      // A delta no greater than the previous top is added to it, which lets pictures be taller
      // than one byte can count: after a post at row 200, a delta of 100 means row 300. Starting
      // top at -1 makes the first delta absolute, even when it is 0.
      int row = delta <= top ? top + delta : delta;
      if (row + b[at + 1] > h)
        return "post runs off the picture";
      for (int i = 0; i < b[at + 1]; i++)
        if (b[at + 3 + i] == 255)
          return "uses colour 255";
      top = row;
      // A post is its delta, its length, a padding byte, the pixels and another padding byte. That
      // is why pixels start at offset 3 and the next post lies length + 4 bytes on.
      at += 4 + b[at + 1];
    }
  }
  // An empty string means the picture passed. Tests compare with "" so that a failure prints the
  // reason.
  return "";
}

const Sample &Load()
{
  // The file is read once and shared by the tests that call this, so they must treat the result as
  // read-only.
  static Sample s;
  static bool done = false;
  if (done)
    return s;
  // Set before the work, so a failed load is not tried again. Its errors show up only in the test
  // that called first; later ones get whatever was loaded.
  done = true;
  std::string img = ReadFileText(kSample), ident;
  EXPECT_TRUE(ML_ReadWad(std::vector<uint8_t>(img.begin(), img.end()), &ident, &s.lumps));
  EXPECT_EQ("IWAD", ident);
  const std::vector<uint8_t> &t = Lump(s, "TEXTURE1");
  // The lump starts with a count and then one four-byte offset for each texture. The name is the
  // first field of the record that an offset leads to.
  if (t.size() >= 4)
    for (uint32_t i = 0; i < U32(t, 0); i++) {
      std::string n = Name(t, U32(t, 4 + 4 * i));
      s.textures.insert(n);
      s.texture_order.push_back(n);
    }
  int f0 = ML_Find(s.lumps, "F_START"), f1 = ML_Find(s.lumps, "F_END");
  // Takes what lies strictly between the two markers. If either is missing the loop does not run
  // and both flat lists stay empty.
  for (int i = f0 + 1; f0 >= 0 && i < f1; i++) {
    s.flats.insert(s.lumps[i].name);
    s.flat_order.push_back(s.lumps[i].name);
  }
  return s;
}

bool DecodeMap(const Sample &s, int n, ml_map_t *m)
{
  char marker[8];
  snprintf(marker, sizeof(marker), "MAP%02d", n);
  std::string err;
  // Failure is recorded here and also returned, so that callers can wrap the call in ASSERT_TRUE
  // and not go on with a half-filled map.
  bool ok = ML_DecodeMap(s.lumps, ML_Find(s.lumps, marker), ML_CLASSIC, nullptr, -1, m, &err);
  EXPECT_TRUE(ok) << marker << ": " << err;
  return ok;
}

}  // namespace

TEST(SampleData, IdentifiesAsTheSecondGame)
{
  const Sample &s = Load();
  ASSERT_FALSE(s.lumps.empty());
  // The census of the main data file identification: 30 "MAPxx" names make
  // the second game; no "ExMy" names are there to confuse it.
  int maps = 0, episodes = 0;
  for (const ml_lump_t &l : s.lumps) {
    const std::string &n = l.name;
    // Only the length and the first three letters are compared, so any five-character name
    // beginning with MAP is counted.
    if (n.size() == 5 && n.compare(0, 3, "MAP") == 0)
      maps++;
    if (n.size() == 4 && n[0] == 'E' && isdigit(n[1]) && n[2] == 'M' && isdigit(n[3]))
      episodes++;
  }
  EXPECT_EQ(30, maps);
  EXPECT_EQ(0, episodes);
}

TEST(SampleData, HoldsPalettesLightMapsAndMarkers)
{
  const Sample &s = Load();
  const std::vector<uint8_t> &pal = Lump(s, "PLAYPAL"), &cm = Lump(s, "COLORMAP");
  // Fourteen palettes of 256 colours at three bytes each, and 34 maps of 256 entries. Both sizes
  // are asserted because the code below indexes the lumps directly.
  ASSERT_EQ(14u * 768, pal.size());
  ASSERT_EQ(34u * 256, cm.size());
  // Flashes tint towards red (1-8) and keep palette 0's order.
  EXPECT_GT(pal[3 * 768 + 3 * 4], pal[3 * 4] - 1);
  // Light map 0 is the palette itself; the maps grow darker on the whole;
  // map 33 is all one black.
  auto lum = [&](int c) { return pal[3 * c] * 30 + pal[3 * c + 1] * 59 + pal[3 * c + 2] * 11; };
  // Brightness is summed over all 256 colours, and each total must be strictly below the one
  // before. A single colour may therefore stay the same or even brighten. Map 0 has nothing before
  // it and is not compared.
  long prev = -1;
  for (int m = 0; m < 32; m++) {
    long total = 0;
    for (int c = 0; c < 256; c++)
      total += lum(cm[m * 256 + c]);
    if (m > 0) {
      EXPECT_LT(total, prev) << "map " << m;
    }
    prev = total;
  }
  for (int c = 0; c < 256; c++) {
    // Compares the colours and not the indices, so map 0 may send an index to another one that
    // holds the same three bytes.
    EXPECT_EQ(0, memcmp(&pal[3 * cm[c]], &pal[3 * c], 3)) << c;
    EXPECT_EQ(cm[33 * 256], cm[33 * 256 + c]);
  }
  // The loop has shown that the whole map is one entry, so testing that entry is enough. A
  // weighted sum of unsigned bytes is zero only when red, green and blue all are.
  EXPECT_EQ(0, lum(cm[33 * 256]));
  for (const char *m : {"S_START", "S_END", "C_START", "C_END", "F_START", "F_END"})
    EXPECT_GE(ML_Find(s.lumps, m), 0) << m;
}

// With music on, the title and every level look their track up; a missing
// one would stop the engine. Every track is a song in MUS or MIDI (of both
// formats), and GENMIDI carries the OPL player's instruments.
TEST(SampleData, HoldsEveryMusicTrackAndTheInstruments)
{
  const Sample &s = Load();
  std::set<std::string> kinds;
  for (int i = 1; i < NUMMUSIC; i++) {
    std::string name = std::string("D_") + S_music[i].name;
    // The lump name is "D_" and the table's name in capitals. The cast matters because toupper is
    // undefined for a negative char.
    for (char &c : name)
      c = (char)toupper((unsigned char)c);
    int at = ML_Find(s.lumps, name);
    ASSERT_GE(at, 0) << name;
    const std::vector<uint8_t> &d = s.lumps[at].data;
    // Fatal on purpose: it also guarantees that the four signature bytes and d[9] below can be
    // read.
    ASSERT_GT(d.size(), 100u) << name;
    // A MIDI header has a four-byte identifier, a four-byte length and then a big-endian format,
    // so d[9] is the format's low byte. Format 1 is recorded as "midi1".
    if (!memcmp(d.data(), "MUS\x1a", 4))
      kinds.insert("mus");
    else if (!memcmp(d.data(), "MThd", 4))
      kinds.insert("midi" + std::to_string(d[9]));
    else
      ADD_FAILURE() << name << " is neither MUS nor MIDI";
  }
  // Equality works both ways: each of the three kinds must occur at least once, and a MIDI file of
  // any other format would add a fourth entry and fail.
  EXPECT_EQ(kinds, (std::set<std::string>{"mus", "midi0", "midi1"}));
  const std::vector<uint8_t> &genmidi = Lump(s, "GENMIDI");
  // An eight-byte signature and 175 records of 36 bytes make 6308 bytes. More is accepted, as
  // further data may follow the records.
  ASSERT_GE(genmidi.size(), 8u + 175 * 36);
  EXPECT_EQ(0, memcmp(genmidi.data(), "#OPL_II#", 8));
}

TEST(SampleData, TexturesPatchesAndFlatsAreSound)
{
  const Sample &s = Load();
  const std::vector<uint8_t> &pn = Lump(s, "PNAMES"), &t = Lump(s, "TEXTURE1");
  ASSERT_GE(pn.size(), 4u);
  uint32_t npatches = U32(pn, 0);
  // The size must match exactly: a count and eight bytes a name, so two names make 20 bytes. This
  // also keeps the name reads in the loop inside the lump.
  ASSERT_EQ(4 + 8 * npatches, pn.size());
  for (uint32_t i = 0; i < npatches; i++) {
    std::string name = Name(pn, 4 + 8 * i);
    int lump = ML_Find(s.lumps, name);
    ASSERT_GE(lump, 0) << name;
    EXPECT_EQ("", CheckPicture(s.lumps[lump].data)) << name;
  }
  ASSERT_GE(t.size(), 4u);
  for (uint32_t i = 0; i < U32(t, 0); i++) {
    uint32_t at = U32(t, 4 + 4 * i);
    // The fixed part of a texture record is 22 bytes and ends with the patch count at offset 20.
    // It must fit before the fields are read.
    ASSERT_LE(at + 22, t.size());
    int w = U16(t, at + 12), h = U16(t, at + 14), n = U16(t, at + 20);
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    ASSERT_GE(n, 1);
    // Each patch takes ten bytes after the fixed part. Its number, at offset 4 of those ten, is an
    // index into PNAMES and so must be below npatches.
    ASSERT_LE(at + 22 + 10 * n, t.size());
    for (int p = 0; p < n; p++)
      EXPECT_LT(U16(t, at + 22 + 10 * p + 4), npatches);
  }
  for (const char *tex : {"SKY1", "SKY2", "SKY3", "SW1EXIT", "SW2EXIT", "DOOR1", "DOORTRAK"})
    EXPECT_TRUE(s.textures.count(tex)) << tex;
  // A flat is 64 by 64 pixels at one byte each, with no header.
  for (const std::string &f : s.flat_order)
    EXPECT_EQ(4096u, s.lumps[ML_Find(s.lumps, f)].data.size()) << f;
  EXPECT_TRUE(s.flats.count("F_SKY1"));
  EXPECT_TRUE(s.flats.count("-N0_TEX-"));
}

TEST(SampleData, SwitchesAndAnimationsNameWhatExists)
{
  const Sample &s = Load();
  const std::vector<uint8_t> &sw = Lump(s, "SWITCHES"), &an = Lump(s, "ANIMATED");
  int pairs = 0;
  size_t at = 0;
  // A record is two nine-byte names and a 16-bit number, and a zero number ends the list.
  for (; at + 20 <= sw.size() && (int16_t)U16(sw, at + 18) != 0; at += 20, pairs++) {
    EXPECT_TRUE(s.textures.count(Name(sw, at, 9))) << Name(sw, at, 9);
    EXPECT_TRUE(s.textures.count(Name(sw, at + 9, 9))) << Name(sw, at + 9, 9);
    EXPECT_EQ(1, (int16_t)U16(sw, at + 18));
  }
  // With three pairs, at is 60 and the lump must be 80 bytes long. A list without its terminator
  // stops with at equal to the size and fails here too.
  EXPECT_EQ(sw.size(), at + 20);  // ended by its terminating record
  EXPECT_GE(pairs, 2);
  int anims = 0;
  for (at = 0; at + 23 <= an.size() && an[at] != 0xFF; at += 23, anims++) {
    // A record is 23 bytes: a kind byte (zero for flats), the last name, the first name and a
    // 32-bit number. An animation covers everything between its two names, so their positions are
    // looked up in file order.
    const std::vector<std::string> &order = an[at] ? s.texture_order : s.flat_order;
    std::string last = Name(an, at + 1, 9), first = Name(an, at + 10, 9);
    auto a = std::find(order.begin(), order.end(), first), b = std::find(order.begin(), order.end(), last);
    ASSERT_TRUE(a != order.end() && b != order.end()) << first << ".." << last;
    // The last name must come after the first, which means at least two frames. Names at positions
    // 10 and 12 would give three.
    EXPECT_GE(b - a, 1) << first << ".." << last;
    EXPECT_GT((int32_t)U32(an, at + 19), 0);
  }
  // The list ends with a single 0xFF byte, not a full record, so the loop may stop because fewer
  // than 23 bytes are left. The assertion makes sure that there is a byte to look at.
  ASSERT_LT(at, an.size());
  EXPECT_EQ(0xFF, an[at]);
  EXPECT_EQ(2, anims);
}

TEST(SampleData, EveryMapIsSoundAndPlayable)
{
  const Sample &s = Load();
  const std::set<int> exits = {11, 51, 52, 124, 197, 198};
  const std::set<int> monsters = {3004, 9, 3001, 3002, 58, 3005, 65, 3006, 69, 3003, 66};
  for (int n = 1; n <= 30; n++) {
    SCOPED_TRACE("MAP" + std::to_string(n));
    ml_map_t m;
    ASSERT_TRUE(DecodeMap(s, n, &m));
    EXPECT_EQ("", ML_CheckBsp(m, 1.0, false));
    EXPECT_EQ("", ML_CheckGrid(m, 16));
    EXPECT_EQ("", ML_CheckBlockmap(m));
    // The reject table has one bit for each ordered pair of sectors, rounded up to whole bytes: 10
    // sectors give 100 bits, hence 13 bytes.
    EXPECT_EQ((m.sectors.size() * m.sectors.size() + 7) / 8, m.reject.size());

    // A side may use "-" for no texture. The first texture in the list is refused on walls
    // although it exists.
    for (const ml_side_t &sd : m.sides)
      for (const std::string &tex : {sd.upper, sd.lower, sd.middle})
        EXPECT_TRUE(tex == "-" || (s.textures.count(tex) && tex != s.texture_order[0])) << tex;
    for (const ml_sector_t &sec : m.sectors) {
      EXPECT_TRUE(s.flats.count(sec.floorflat)) << sec.floorflat;
      EXPECT_TRUE(s.flats.count(sec.ceilingflat)) << sec.ceilingflat;
    }

    // Players 1-4 once each, deathmatch starts, monsters and items, all
    // inside sectors, players where they fit.
    std::map<int, int> count;
    int nmonsters = 0;
    for (const ml_thing_t &t : m.things) {
      count[t.type]++;
      nmonsters += monsters.count(t.type) > 0;
      // A negative result means the point lies in no sector. The assertion stops the test before
      // that value is used as an index.
      int sec = ML_RaySector(m, t.x, t.y);
      ASSERT_GE(sec, 0) << "thing " << t.type << " at " << t.x << "," << t.y;
      if (t.type >= 1 && t.type <= 4) {
        EXPECT_GE(m.sectors[sec].ceiling - m.sectors[sec].floor, 56);
      }
    }
    for (int p = 1; p <= 4; p++)
      EXPECT_EQ(1, count[p]) << "player " << p;
    EXPECT_GE(count[11], 4);
    EXPECT_GE(nmonsters, 2);
    // What remains after monsters, four player starts and deathmatch starts counts as items and
    // the like. With 20 things, 6 monsters and 4 deathmatch starts, 6 remain.
    EXPECT_GE(m.things.size() - nmonsters - 4 - count[11], 4u);

    // An exit; teleporters that reach a destination; tagged movers that find
    // their sectors; manual doors with a door behind them.
    bool exit = false;
    for (const ml_line_t &l : m.lines) {
      exit = exit || exits.count(l.special);
      if (l.special == 97 || l.special == 39) {
        bool dest = false;
        // A destination counts when a thing of type 14 stands in a sector with the line's tag. The
        // lookup can be used as an index unchecked because the loop over things has already
        // asserted a sector for each of them.
        for (const ml_thing_t &t : m.things) {
          if (t.type == 14 && m.sectors[ML_RaySector(m, t.x, t.y)].tag == l.tag)
            dest = true;
        }
        EXPECT_TRUE(dest) << "teleporter tag " << l.tag;
      }
      if (l.special == 88 || l.special == 62 || l.special == 2) {
        bool found = false;
        for (const ml_sector_t &sec : m.sectors)
          found = found || sec.tag == l.tag;
        EXPECT_TRUE(found) << "special " << l.special << " tag " << l.tag;
      }
      if (l.special == 1 || l.special == 26) {
        // These doors work on the sector behind the line and not through a tag, so the line needs
        // a second side. That sector must start closed, with its ceiling on its floor.
        ASSERT_GE(l.side[1], 0);
        const ml_sector_t &door = m.sectors[m.sides[l.side[1]].sector];
        EXPECT_EQ(door.floor, door.ceiling);
      }
    }
    EXPECT_TRUE(exit);
  }
}

TEST(SampleData, DrawnMapsHaveEveryFeature)
{
  const Sample &s = Load();
  // Each of these three maps must show all six features by itself; the flags start afresh for
  // every map.
  for (int n = 1; n <= 3; n++) {
    SCOPED_TRACE("MAP" + std::to_string(n));
    ml_map_t m;
    ASSERT_TRUE(DecodeMap(s, n, &m));
    bool door = false, lift = false, teleport = false, sky = false, window = false, step = false;
    std::map<int, std::set<int>> neighbours;
    for (const ml_line_t &l : m.lines) {
      door = door || l.special == 1 || l.special == 26 || l.special == 2;
      lift = lift || l.special == 88 || l.special == 62;
      teleport = teleport || l.special == 97 || l.special == 39;
      // Only two-sided lines join sectors. A line with the same sector on both sides makes it its
      // own neighbour, which rules it out as a window, since no floor is above itself.
      if (l.side[1] >= 0) {
        int a = m.sides[l.side[0]].sector, b = m.sides[l.side[1]].sector;
        neighbours[a].insert(b);
        neighbours[b].insert(a);
        int rise = abs(m.sectors[a].floor - m.sectors[b].floor);
        // Level floors do not count, and neither does a rise above 24: floors at 0 and 16 make a
        // step, floors at 0 and 32 do not.
        step = step || (rise > 0 && rise <= 24);
      }
    }
    for (size_t i = 0; i < m.sectors.size(); i++) {
      sky = sky || m.sectors[i].ceilingflat == "F_SKY1";
      // A window: a sill above and a lintel below both rooms it joins.
      const std::set<int> &nb = neighbours[(int)i];
      // Two neighbours are required because a window joins rooms, and because a sector with no
      // neighbours would otherwise pass the loop below untested. A sector from 32 to 96 between
      // rooms from 0 to 128 qualifies.
      bool sill = nb.size() >= 2;
      for (int o : nb)
        sill = sill && m.sectors[i].floor > m.sectors[o].floor && m.sectors[i].ceiling < m.sectors[o].ceiling;
      window = window || sill;
    }
    EXPECT_TRUE(door && lift && teleport && sky && window && step)
        << door << lift << teleport << sky << window << step;
  }
}

TEST(SampleData, TheGeneratorIsDeterministic)
{
  std::string dir = MakeTempDir();
  RunResult r = RunProgram({std::string(OSTREL_BUILD_DIR) + "/tools/mksample", "--demos",
                            std::string(OSTREL_SOURCE_DIR) + "/tools/demos/title", dir + "/again.wad",
                            std::string(OSTREL_SOURCE_DIR) + "/tools/maps"});
  ASSERT_EQ(0, r.status) << r.out;
  // Compared inside EXPECT_TRUE so that a mismatch does not print two whole binary files.
  EXPECT_TRUE(ReadFileText(dir + "/again.wad") == ReadFileText(kSample));
}

TEST(SampleData, ScreensHaveTheirBackgroundsHelpPagesAndTitle)
{
  const Sample &s = Load();
  for (const char *flat : {"FLOOR4_6", "MFLR8_4", "CEIL5_1"})
    EXPECT_TRUE(s.flats.count(flat)) << flat;
  for (const char *pic : {"TURVEL", "HELP01", "HELP02"}) {
    int i = ML_Find(s.lumps, pic);
    ASSERT_GE(i, 0) << pic;
    EXPECT_EQ("", CheckPicture(s.lumps[i].data)) << pic;
  }
  EXPECT_LT(ML_Find(s.lumps, "HELP03"), 0);  // the extended help count stops at 2
}

// The episode-kind twin: the same art and the maps E1M1..E3M9, no MAPnn.
TEST(SampleData, EpisodeFileHoldsThreeEpisodes)
{
  // Load() caches only the main sample, so this file is read here. Its 27 maps are only decoded,
  // without the soundness checks the other maps get.
  std::string img = ReadFileText(std::string(OSTREL_BUILD_DIR) + "/ostrel-sample-ep.wad"), ident;
  std::vector<ml_lump_t> lumps;
  ASSERT_TRUE(ML_ReadWad(std::vector<uint8_t>(img.begin(), img.end()), &ident, &lumps));
  EXPECT_EQ("IWAD", ident);
  for (int e = 1; e <= 3; e++)
    for (int m = 1; m <= 9; m++) {
      std::string marker = "E" + std::to_string(e) + "M" + std::to_string(m);
      int at = ML_Find(lumps, marker);
      ASSERT_GE(at, 0) << marker;
      ml_map_t map;
      std::string err;
      EXPECT_TRUE(ML_DecodeMap(lumps, at, ML_CLASSIC, nullptr, -1, &map, &err)) << marker << err;
    }
  EXPECT_LT(ML_Find(lumps, "E4M1"), 0);
  EXPECT_LT(ML_Find(lumps, "MAP01"), 0);
  for (const char *lump : {"M_EPI4", "TURVEL", "STCFN065", "FLOOR4_6", "PLAYPAL"})
    EXPECT_GE(ML_Find(lumps, lump), 0) << lump;
}

// The bare twins carry what main data files of their kind carry: every lump
// of the sample but those the engine's resource file supplies, those named
// in the engine's own vocabulary, and the tracks the kind lacks.
TEST(SampleData, BareTwinsLackWhatTheResourceFileSupplies)
{
  auto read = [](const std::string &file, std::set<std::string> *names) {
    std::string img = ReadFileText(std::string(OSTREL_BUILD_DIR) + "/" + file), ident;
    std::vector<ml_lump_t> lumps;
    EXPECT_TRUE(ML_ReadWad(std::vector<uint8_t>(img.begin(), img.end()), &ident, &lumps)) << file;
    // Collecting names in a set drops duplicates and contents, so the twins are compared only by
    // which names are present.
    for (const ml_lump_t &l : lumps)
      names->insert(l.name);
  };
  const std::vector<std::string> names = ResourceSuppliedNames();
  const std::set<std::string> supplied(names.begin(), names.end());
  // Guards against a nearly empty list, with which the loop over supplied names would pass without
  // testing much.
  EXPECT_GE(supplied.size(), 70u);
  const std::set<std::string> vocabulary = {
    "M_VORN",   "ENVORN",   "M_SETUP",  "M_GENERL", "M_KEYBND", "M_WEAP",   "M_STAT",   "M_AUTO",
    "M_ENEM",   "M_MESS",   "M_CHAT",   "M_COMPAT", "M_HORSEN", "M_VERSEN", "M_LOKSEN", "M_ACCEL",
    "M_HEALTH", "M_ARMOUR", "M_AMMO",   "M_KEY",    "M_POWER",  "M_SHADOW", "M_NORMAL", "M_MARK",
    "M_ARROW",  "HELP01",   "HELP02",
  };
  // Neither bare twin may hold these tracks; the check below runs for both kinds.
  const int thirteen[] = {mus_vn2ttl, mus_vn2int, mus_vorn,   mus_tibal,  mus_vmqblu, mus_vorn2, mus_vmqbl2,
                          mus_kelmor, mus_tibal2, mus_vmqbl3, mus_pelurn, mus_kelmo2, mus_tibal3};
  auto track = [](int n) {
    std::string t = std::string("D_") + S_music[n].name;
    for (char &c : t)
      c = (char)toupper((unsigned char)c);
    return t;
  };
  for (bool episodes : {false, true}) {
    SCOPED_TRACE(episodes ? "episode kind" : "second game's kind");
    std::set<std::string> full, bare;
    read(episodes ? "ostrel-sample-ep.wad" : "ostrel-sample.wad", &full);
    read(episodes ? "ostrel-sample-ep-bare.wad" : "ostrel-sample-bare.wad", &bare);
    // Tested in both directions: the full file must have the lump and the bare one must not.
    for (const std::string &n : supplied) {
      EXPECT_TRUE(full.count(n)) << n;
      EXPECT_FALSE(bare.count(n)) << n;
    }
    for (const std::string &n : full) {
      if (bare.count(n))
        continue;
      // Any track may be absent as far as this loop goes. The two track loops after it decide
      // which ones must be gone and which must be there.
      bool kind_track = n.compare(0, 2, "D_") == 0;
      EXPECT_TRUE(supplied.count(n) || vocabulary.count(n) || kind_track) << n << " is missing";
    }
    for (int t : thirteen)
      EXPECT_FALSE(bare.count(track(t))) << track(t);
    // What the kind's own levels, title, intermission and finale play.
    for (int t : episodes ? std::vector<int>{mus_e1m1, mus_e3m9, mus_inter, mus_intro, mus_victor}
                          : std::vector<int>{mus_runnin, mus_stalks, mus_read_m, mus_evil})
      EXPECT_TRUE(bare.count(track(t))) << track(t);
    for (const char *kept :
         {"PLAYPAL", "STCFN065", "STKEYS5", "M_NGAME", "M_SKULL1", "M_PAUSE", "TITLEPIC", "STBAR"})
      EXPECT_TRUE(bare.count(kept)) << kept;
  }
}

// Every frame of the built-in state table (weapons, monsters, items,
// decorations, effects) has its pictures in both samples and their bare twins
// (main data files carry every sprite), as the sprite definitions want them:
// one picture for all angles (rotation 0) or one for each of the eight
// rotations, each lump naming a frame with its rotation and optionally a
// second, mirrored one.
TEST(SampleData, EveryFrameOfTheStateTableHasItsPictures)
{
  for (const char *file :
       {"ostrel-sample.wad", "ostrel-sample-ep.wad", "ostrel-sample-bare.wad", "ostrel-sample-ep-bare.wad"}) {
    SCOPED_TRACE(file);
    std::string img = ReadFileText(std::string(OSTREL_BUILD_DIR) + "/" + file), ident;
    std::vector<ml_lump_t> lumps;
    ASSERT_TRUE(ML_ReadWad(std::vector<uint8_t>(img.begin(), img.end()), &ident, &lumps));
    int s0 = ML_Find(lumps, "S_START"), s1 = ML_Find(lumps, "S_END");
    ASSERT_TRUE(s0 >= 0 && s1 > s0);
    std::map<std::string, std::set<char>> rotations;  // sprite and frame letter: its rotations
    for (int i = s0 + 1; i < s1; i++) {
      const std::string &n = lumps[i].name;
      ASSERT_TRUE(n.size() == 6 || n.size() == 8) << n;
      EXPECT_EQ("", CheckPicture(lumps[i].data)) << n;
      // A name is four letters of sprite, a frame letter and a rotation, and a longer name adds a
      // second frame and rotation for the mirrored use. ABCDA2A8 adds both 2 and 8 to the entry
      // ABCDA.
      rotations[n.substr(0, 5)].insert(n[5]);
      if (n.size() == 8)
        rotations[n.substr(0, 4) + n[6]].insert(n[7]);
    }
    std::set<std::string> missing;
    for (int st = 0; st < NUMSTATES; st++) {
      // The mask drops the top bit, which is a flag and not part of the frame number: 0x8002 gives
      // frame 2, the letter C.
      std::string frame = std::string(sprnames[states[st].sprite]) + (char)('A' + (states[st].frame & 0x7FFF));
      // Looking up a frame without pictures creates an empty set, which fails both tests below and
      // so is reported as missing.
      const std::set<char> &r = rotations[frame];
      bool all8 = true;
      for (char c = '1'; c <= '8'; c++)
        all8 = all8 && r.count(c);
      // Missing frames are gathered in a set, so one shared by many states is listed once and each
      // file gives a single failure with the full list.
      if (!r.count('0') && !all8)
        missing.insert(frame);
    }
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
  }
}
