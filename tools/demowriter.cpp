// The demo writer; the script is described in demowriter.h.

#include "demowriter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

namespace {

// Turns a text script into the bytes of a demo file. DW_Build passes the script to Line one line
// at a time, which only collects settings, tics and damage in one Demo. Once all lines have
// parsed, Header, Record, the end marker, Footer and Damage work on the output in that order.
// Header has to run before Record because it settles the turn size and record order and stores
// them back in the Demo. A Cmd holds full ints, which Record cuts down to bytes.
struct Cmd {
  int forward = 0, side = 0, turn = 0, buttons = 0;
};

struct Demo {
  int version = 214;
  int complevel = -1;  // the level that chose the version, -1 when none did
  bool longtics_set = false, longtics = false;
  bool order_set = false, level6 = false;
  bool signature_set = false;
  uint8_t signature[6] = {0};
  int compat = 0;
  int skill = 2, episode = 1, map = 1, deathmatch = 0, console = 0;
  int respawn = 0, fast = 0, nomonsters = 0;
  int players[4] = {1, 0, 0, 0};
  std::map<std::string, long long> options;
  std::vector<uint8_t> optionbytes;
  std::vector<std::vector<Cmd>> tics;  // per tic, one command per player in game (or one for all)
  bool marker = true;
  bool footer = false;
  std::string footer_version = "2";
  std::vector<int> mlook;
  bool has_cmdline = false;
  std::string cmdline;
  std::vector<std::pair<std::string, std::string>> lumps;
  std::vector<std::vector<std::string>> damage;
};

const uint8_t kZell[6] = {0x1d, 'Z', 'e', 'l', 'l', 0xe6};
const uint8_t kJov[6] = {0x1d, 'J', 'o', 'v', 0xe6, 0};

// Accepts a word only when strtoll consumes all of it without a range error, so "12a" fails. errno
// is cleared first because strtoll sets it on overflow but does not reset it on success.
bool Number(const std::string &word, long long *value)
{
  if (word.empty())
    return false;
  char *end;
  errno = 0;
  *value = strtoll(word.c_str(), &end, 0);
  return !*end && !errno;
}

void Put32(std::vector<uint8_t> *out, uint32_t v)
{
  for (int i = 0; i < 4; i++)
    out->push_back((uint8_t)(v >> (8 * i)));
}

// The options block of a header, as the engine fills it.
void Options(const Demo &d, std::vector<uint8_t> *out, size_t size)
{
  uint8_t p[256] = {0};
  auto get = [&](const char *name, long long def) {
    auto it = d.options.find(name);
    return it == d.options.end() ? def : it->second;
  };
  p[0] = (uint8_t)get("monsters_remember", 0);
  p[1] = (uint8_t)get("variable_friction", 0);
  p[2] = (uint8_t)get("weapon_recoil", 0);
  p[3] = (uint8_t)get("allow_pushers", 0);
  p[4] = (uint8_t)get("leave_weapons", 0);
  p[5] = (uint8_t)get("player_bobbing", 0);
  p[6] = (uint8_t)d.respawn;
  p[7] = (uint8_t)d.fast;
  p[8] = (uint8_t)d.nomonsters;
  p[9] = (uint8_t)get("demo_insurance", 0);
  // The seed and distfriend go high byte first, unlike the footer's numbers: a distfriend of 300
  // becomes 1, 44.
  uint32_t seed = (uint32_t)get("rngseed", 0);
  p[10] = (uint8_t)(seed >> 24);
  p[11] = (uint8_t)(seed >> 16);
  p[12] = (uint8_t)(seed >> 8);
  p[13] = (uint8_t)seed;
  p[14] = (uint8_t)get("monster_infighting", 0);
  p[15] = (uint8_t)get("dogs", 0);
  int distfriend = (int)get("distfriend", 0);
  p[18] = (uint8_t)(distfriend >> 8);
  p[19] = (uint8_t)distfriend;
  p[20] = (uint8_t)get("monster_backing", 0);
  p[21] = (uint8_t)get("monster_avoid_hazards", 0);
  p[22] = (uint8_t)get("monster_friction", 0);
  p[23] = (uint8_t)get("help_friends", 0);
  p[24] = (uint8_t)get("dog_jumping", 0);
  p[25] = (uint8_t)get("monkeys", 0);
  for (int i = 0; i < 32; i++)
    p[26 + i] = get(("comp" + std::to_string(i)).c_str(), 0) != 0;
  p[58] = (uint8_t)get("forceoldbsp", 0);
  // Raw bytes go on last so that they win over the named fields; those beyond the block's size are
  // dropped.
  for (size_t i = 0; i < d.optionbytes.size() && i < size; i++)
    p[i] = d.optionbytes[i];
  out->insert(out->end(), p, p + size);
}

// Levels 7 and 9 share version 202 and differ in the compatibility byte, which is 1 only for level
// 7. The -1 entries mark levels that are refused. Setting the order and turn size here replaces an
// earlier "order" or "longtics" line, while a later one still overrides the level.
bool CompatLevel(Demo *d, long long level, std::string *err)
{
  static const int versions[18] = {109, 106, 109, 109, 109, 109, 110, 202, 201,
                                   202, -1,  203, -1,  210, 211, 212, 213, 214};
  if (level < 0 || level > 17 || versions[level] < 0) {
    *err = "no recordable level " + std::to_string(level);
    return false;
  }
  d->version = versions[level];
  d->complevel = (int)level;
  d->compat = level == 7;
  d->level6 = level == 6;
  d->order_set = true;
  d->longtics = level == 17;
  d->longtics_set = true;
  return true;
}

// Writes one of three layouts: 7 bytes in all for versions 0-4, 13 for the classic form, and from
// 200 up a longer one with signature, options block and 28 zero bytes at the end.
bool Header(Demo &d, std::vector<uint8_t> *out)
{
  int v = d.version;
  bool longtics = d.longtics_set ? d.longtics : (v == 111 || v == 214);
  if (d.longtics_set && d.longtics && d.complevel >= 0 && d.complevel <= 6)
    v = 111;  // long turns in the classic form have their own version
  out->push_back((uint8_t)v);

  if (v <= 4) {
    out->push_back((uint8_t)d.episode);
    out->push_back((uint8_t)d.map);
  } else if (v < 200) {
    for (int b : {d.skill, d.episode, d.map, d.deathmatch, d.respawn, d.fast, d.nomonsters, d.console})
      out->push_back((uint8_t)b);
  } else {
    const uint8_t *sig = d.signature_set ? d.signature : v <= 202 ? kZell : kJov;
    out->insert(out->end(), sig, sig + 6);
    // sig[1] is the letter after the lead byte, so at version 203 a custom signature decides
    // whether the byte appears. Versions 204 to 209 get none.
    bool compat_byte = v <= 202 || (v == 203 && sig[1] == 'J') || v >= 210;
    if (compat_byte)
      out->push_back((uint8_t)d.compat);
    // respawn, fast and nomonsters are not in this list because the options block carries them in
    // bytes 6 to 8.
    for (int b : {d.skill, d.episode, d.map, d.deathmatch, d.console})
      out->push_back((uint8_t)b);
    Options(d, out, v == 200 ? 256 : 64);
  }
  for (int i = 0; i < 4; i++)
    out->push_back((uint8_t)d.players[i]);
  if (v >= 200)
    out->insert(out->end(), 28, 0);
  d.longtics = longtics;
  d.level6 = d.order_set ? d.level6 : v == 110;
  return true;
}

void Record(const Demo &d, const Cmd &c, std::vector<uint8_t> *out)
{
  uint8_t f = (uint8_t)c.forward, s = (uint8_t)c.side, b = (uint8_t)c.buttons;
  if (d.longtics) {
    for (uint8_t x : {f, s, (uint8_t)(c.turn & 0xff), (uint8_t)((c.turn >> 8) & 0xff), b})
      out->push_back(x);
    return;
  }
  // Adding 128 before the shift rounds to the nearest 256: 639 gives 2 and 640 gives 3. The sum is
  // an int, so a turn of 32767 does not overflow but wraps to the byte 128.
  uint8_t t = (uint8_t)(((int16_t)c.turn + 128) >> 8);
  if (d.level6) {
    for (uint8_t x : {b, f, s, t})
      out->push_back(x);
  } else {
    for (uint8_t x : {f, s, t, b})
      out->push_back(x);
  }
}

void Footer(const Demo &d, std::vector<uint8_t> *out)
{
  std::vector<uint8_t> data;
  std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>> dir;
  // A null name adds bytes without a directory entry, as the newline separators need. Offsets
  // count from the footer's own start, and the 12 is the WAD head: VERSION, after two newlines,
  // lies at 14.
  auto add = [&](const char *name, const std::string &bytes) {
    if (name)
      dir.push_back({name, {(uint32_t)(12 + data.size()), (uint32_t)bytes.size()}});
    data.insert(data.end(), bytes.begin(), bytes.end());
  };
  add(nullptr, "\n");
  add(nullptr, "\n");
  add("VERSION", d.footer_version);
  add(nullptr, "\n");
  if (!d.mlook.empty()) {
    std::string m;
    for (int p : d.mlook) {
      m += (char)(p & 0xff);
      m += (char)((p >> 8) & 0xff);
    }
    add("MLOOK", m);
  }
  add(nullptr, "\n");
  add("PORTNAME", "Ostrel 0");
  add(nullptr, "\n");
  if (d.has_cmdline)
    add("CMDLINE", d.cmdline);
  add(nullptr, "\n");
  for (const auto &l : d.lumps)
    add(l.first.c_str(), l.second);

  const char id[] = "PWAD";
  out->insert(out->end(), id, id + 4);
  Put32(out, (uint32_t)dir.size());
  Put32(out, (uint32_t)(12 + data.size()));
  out->insert(out->end(), data.begin(), data.end());
  for (const auto &e : dir) {
    Put32(out, e.second.first);
    Put32(out, e.second.second);
    // Short names are filled up with zeros; a name of eight characters has no terminator.
    char name[8] = {0};
    memcpy(name, e.first.data(), e.first.size() < 8 ? e.first.size() : 8);
    out->insert(out->end(), name, name + 8);
  }
}

// With an end of 100, "end-4" gives 96, the sign being parsed by Number as part of the delta. The
// result may be negative or past the end; Damage handles both.
bool Offset(const std::string &word, size_t marker, size_t footer, size_t end, long long *at)
{
  static const char *bases[] = {"end", "marker", "footer"};
  const size_t values[] = {end, marker, footer};
  for (int i = 0; i < 3; i++) {
    size_t n = strlen(bases[i]);
    if (word.compare(0, n, bases[i]) == 0) {
      long long delta = 0;
      if (word.size() > n && !Number(word.substr(n), &delta))
        return false;
      *at = (long long)values[i] + delta;
      return true;
    }
  }
  return Number(word, at);
}

bool Bytes(const std::vector<std::string> &words, size_t from, std::vector<uint8_t> *bytes)
{
  for (size_t i = from; i < words.size(); i++) {
    long long v;
    if (!Number(words[i], &v) || v < 0 || v > 255)
      return false;
    bytes->push_back((uint8_t)v);
  }
  return true;
}

// Adds tics in which only the console player's command has buttons. It reads players and console
// as they stand at this line, so those directives have to come earlier in the script.
bool Special(Demo *d, int buttons, int repeat)
{
  int ingame = 0;
  for (int p : d->players)
    ingame += p != 0;
  std::vector<Cmd> cmds(ingame ? (size_t)ingame : 1);
  // Commands are kept by place among the players in the game, not by slot, so this counts the
  // flags before the console's. Players 1 0 1 0 with console 2 give index 1 of two commands.
  int index = 0;
  for (int i = 0; i < 4 && i < d->console; i++)
    index += d->players[i] != 0;
  if ((size_t)index < cmds.size())
    cmds[(size_t)index].buttons = buttons;
  for (int i = 0; i < repeat; i++)
    d->tics.push_back(cmds);
  return true;
}

bool Line(Demo *d, const std::string &line, std::string *err)
{
  std::istringstream in(line);
  std::vector<std::string> w;
  for (std::string word; in >> word;)
    w.push_back(word);
  if (w.empty())
    return true;

  // A repeat count closes tic lines.
  int repeat = 1;
  // "x0" makes a tic line add nothing. A last word such as "xy" is no count and stays with the
  // others.
  if (w.size() > 1 && w.back().size() > 1 && w.back()[0] == 'x') {
    long long n;
    if (Number(w.back().substr(1), &n) && n >= 0) {
      repeat = (int)n;
      w.pop_back();
    }
  }

  const std::string &k = w[0];
  long long v = 0;
  auto one = [&](long long *out) {
    if (w.size() != 2 || !Number(w[1], out)) {
      *err = "\"" + k + "\" takes one number";
      return false;
    }
    return true;
  };
  // Takes the text from the line and not from the split words, so that runs of blanks inside it
  // survive.
  auto rest = [&]() {
    size_t at = line.find(k) + k.size();
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
      at++;
    return line.substr(at);
  };

  if (k == "complevel")
    return one(&v) && CompatLevel(d, v, err);
  if (k == "version") {
    if (!one(&v) || v < 0 || v > 255)
      return *err = "version: 0-255", false;
    d->version = (int)v;
    // Forgetting the level keeps Header from turning an explicit version into 111 when long turns
    // are set.
    d->complevel = -1;
    return true;
  }
  if (k == "longtics") {
    if (!one(&v))
      return false;
    d->longtics = v != 0;
    d->longtics_set = true;
    return true;
  }
  if (k == "order") {
    if (w.size() != 2 || (w[1] != "normal" && w[1] != "level6"))
      return *err = "order normal|level6", false;
    d->level6 = w[1] == "level6";
    d->order_set = true;
    return true;
  }
  if (k == "signature") {
    d->signature_set = true;
    if (w.size() == 2 && (w[1] == "zell" || w[1] == "jov")) {
      memcpy(d->signature, w[1] == "zell" ? kZell : kJov, 6);
      return true;
    }
    std::vector<uint8_t> b;
    if (!Bytes(w, 1, &b) || b.size() != 6)
      return *err = "signature zell|jov or six bytes", false;
    memcpy(d->signature, b.data(), 6);
    return true;
  }
  std::map<std::string, int *> fields = {
    {"compat", &d->compat},         {"skill", &d->skill},     {"episode", &d->episode},
    {"map", &d->map},               {"deathmatch", &d->deathmatch}, {"console", &d->console},
    {"respawn", &d->respawn},       {"fast", &d->fast},       {"nomonsters", &d->nomonsters},
  };
  auto f = fields.find(k);
  if (f != fields.end()) {
    if (!one(&v))
      return false;
    *f->second = (int)v;
    return true;
  }
  if (k == "players") {
    if (w.size() != 5)
      return *err = "players takes four flags", false;
    for (int i = 0; i < 4; i++) {
      if (!Number(w[(size_t)i + 1], &v))
        return *err = "players takes four flags", false;
      d->players[i] = (int)v;
    }
    return true;
  }
  if (k == "option") {
    if (w.size() != 3 || !Number(w[2], &v))
      return *err = "option NAME N", false;
    d->options[w[1]] = v;
    return true;
  }
  if (k == "optionbytes") {
    d->optionbytes.clear();
    if (!Bytes(w, 1, &d->optionbytes))
      return *err = "optionbytes takes bytes", false;
    return true;
  }
  if (k == "tic") {
    std::vector<Cmd> cmds;
    Cmd c;
    int n = 0;
    // The loop runs one step past the last word so that the end of the line closes a command just
    // as ";" does. "tic 25 0 640 0 ; 0 0 0 1" gives two commands; a group without exactly four
    // numbers is an error.
    for (size_t i = 1; i <= w.size(); i++) {
      if (i == w.size() || w[i] == ";") {
        if (n != 4)
          return *err = "tic takes forward, side, turn and buttons", false;
        cmds.push_back(c);
        c = Cmd();
        n = 0;
        continue;
      }
      if (!Number(w[i], &v) || n >= 4)
        return *err = "tic takes forward, side, turn and buttons", false;
      int *fieldp[4] = {&c.forward, &c.side, &c.turn, &c.buttons};
      *fieldp[n++] = (int)v;
    }
    for (int i = 0; i < repeat; i++)
      d->tics.push_back(cmds);
    return true;
  }
  if (k == "wait")
    return Special(d, 0, repeat);
  if (k == "save" || k == "load") {
    if (!one(&v) || v < 0 || v > 7)
      return *err = k + " takes a slot 0-7", false;
    // The slot sits above the two low bits: save 3 gives 0x80 | 2 | 12 = 0x8e, and load 3 gives
    // 0x8c.
    return Special(d, 0x80 | (k == "save" ? 2 : 0) | (int)v << 2, repeat);
  }
  if (k == "pause")
    return Special(d, 0x81, repeat);
  if (k == "restart")
    return Special(d, 0x83, repeat);
  if (k == "nomarker") {
    d->marker = false;
    return true;
  }
  if (k == "footer") {
    d->footer = true;
    return true;
  }
  if (k == "footer.version") {
    d->footer_version = rest();
    return true;
  }
  if (k == "footer.cmdline") {
    d->has_cmdline = true;
    d->cmdline = rest();
    return true;
  }
  if (k == "footer.mlook") {
    for (size_t i = 1; i < w.size(); i++) {
      if (!Number(w[i], &v))
        return *err = "footer.mlook takes numbers", false;
      d->mlook.push_back((int)v);
    }
    return true;
  }
  if (k == "footer.lump") {
    if (w.size() < 2 || w[1].size() > 8)
      return *err = "footer.lump NAME TEXT", false;
    std::string text = rest();
    // rest() begins with the lump's name here, so that is cut off before the blanks that part it
    // from the text.
    text = text.substr(std::min(text.size(), w[1].size()));
    while (!text.empty() && (text[0] == ' ' || text[0] == '\t'))
      text.erase(0, 1);
    d->lumps.push_back({w[1], text});
    return true;
  }
  if (k == "cut" || k == "poke" || k == "append") {
    // Kept as words because the offsets can only be resolved once the demo's bytes exist.
    d->damage.push_back(w);
    return true;
  }
  *err = "unknown directive \"" + k + "\"";
  return false;
}

// marker and footer keep their positions from before the damage, while "end" is taken afresh for
// each step: after "cut 50" of a longer demo it is 50. On an error the steps already done stay in
// the output.
bool Damage(const Demo &d, size_t marker, size_t footer, std::vector<uint8_t> *out, std::string *err)
{
  for (const std::vector<std::string> &w : d.damage) {
    long long at = 0;
    std::vector<uint8_t> bytes;
    if (w[0] != "append" && (w.size() < 2 || !Offset(w[1], marker, footer, out->size(), &at) || at < 0)) {
      *err = w[0] + ": bad offset";
      return false;
    }
    // A cut at or past the end changes nothing, so it never lengthens the file.
    if (w[0] == "cut") {
      if ((size_t)at < out->size())
        out->resize((size_t)at);
    } else if (!Bytes(w, w[0] == "append" ? 1 : 2, &bytes)) {
      *err = w[0] + ": bad bytes";
      return false;
    } else if (w[0] == "append") {
      out->insert(out->end(), bytes.begin(), bytes.end());
    } else {
      for (size_t i = 0; i < bytes.size() && (size_t)at + i < out->size(); i++)
        (*out)[(size_t)at + i] = bytes[i];
    }
  }
  return true;
}

}  // namespace

// The output is cleared only after the whole script has parsed, so a script error leaves it as it
// was.
bool DW_Build(const std::string &script, std::vector<uint8_t> *out, std::string *err)
{
  Demo d;
  std::istringstream in(script);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    number++;
    // Comments go before the words are split, so footer texts cannot hold a "#" either.
    size_t hash = line.find('#');
    if (hash != std::string::npos)
      line.erase(hash);
    std::string why;
    if (!Line(&d, line, &why)) {
      *err = "line " + std::to_string(number) + ": " + why;
      return false;
    }
  }

  out->clear();
  Header(d, out);
  int ingame = 0;
  for (int p : d.players)
    ingame += p != 0;
  for (const std::vector<Cmd> &tic : d.tics) {
    // A single command serves every player in the game. A longer list goes by place, and a player
    // beyond its end gets the first command. With no player in the game a tic writes nothing.
    for (int i = 0; i < ingame; i++)
      Record(d, tic.size() == 1 ? tic[0] : tic[(size_t)i < tic.size() ? (size_t)i : 0], out);
  }
  // Taken even when the end marker is left out; marker and footer are then the same offset.
  size_t marker = out->size();
  if (d.marker)
    out->push_back(0x80);
  size_t footer = out->size();
  if (d.footer)
    Footer(d, out);
  return Damage(d, marker, footer, out, err);
}
