// Generalised line specials from named fields.

#include "genspecial.h"

#include <cctype>
#include <sstream>
#include <vector>

namespace {

// Encodes a text such as "floor:trigger=sr:speed=fast" as the number of a generalised line
// special. GS_Encode lowers the text, splits it at the colons, looks up the first part in kKinds
// and then ORs the value of each further part onto that kind's base. The table alone defines names
// and bits, and its words must be in lower case to match. A field left out stays zero, which means
// its first value or an unset flag.
std::string Lower(std::string s)
{
  for (char &c : s)
    c = (char)tolower((unsigned char)c);
  return s;
}

// One field of a kind: its name, its lowest bit, and its values in order
// (a value's position is its number); no values: a one-bit flag.
struct field_t {
  const char *name;
  int shift;
  std::vector<const char *> values;
};

struct kind_t {
  const char *name;
  int base;
  std::vector<field_t> fields;
};

const std::vector<const char *> kTriggers = {"w1", "wr", "s1", "sr", "g1", "gr", "d1", "dr"};
const std::vector<const char *> kSpeeds = {"slow", "normal", "fast", "turbo"};
const std::vector<const char *> kChanges = {"none", "zero", "tex", "type"};
const std::vector<const char *> kDirs = {"down", "up"};

// Each kind's fields lie below the lowest set bit of its base, so ORing values in cannot change
// the kind: crusher uses bits 0-6 and reaches at most 0x2FFF. A new field has to keep to this.
const std::vector<kind_t> kKinds = {
  {"floor", 0x6000,
   {{"trigger", 0, kTriggers}, {"speed", 3, kSpeeds}, {"model", 5, {"trigger", "numeric"}},
    {"monster", 5, {}}, {"dir", 6, kDirs},
    {"target", 7, {"hnf", "lnf", "nnf", "lnc", "c", "st", "24", "32"}}, {"change", 10, kChanges},
    {"crush", 12, {}}}},
  {"ceiling", 0x4000,
   {{"trigger", 0, kTriggers}, {"speed", 3, kSpeeds}, {"model", 5, {"trigger", "numeric"}},
    {"monster", 5, {}}, {"dir", 6, kDirs},
    {"target", 7, {"hnc", "lnc", "nnc", "hnf", "f", "st", "24", "32"}}, {"change", 10, kChanges},
    {"crush", 12, {}}}},
  {"door", 0x3C00,
   {{"trigger", 0, kTriggers}, {"speed", 3, kSpeeds}, {"kind", 5, {"odc", "o", "cdo", "c"}},
    {"monster", 7, {}}, {"delay", 8, {"35", "150", "300", "1050"}}}},
  {"locked", 0x3800,
   {{"trigger", 0, kTriggers}, {"speed", 3, kSpeeds}, {"kind", 5, {"odc", "o"}},
    {"key", 6, {"any", "rcard", "bcard", "ycard", "rskull", "bskull", "yskull", "all"}},
    {"skulliscard", 9, {}}}},
  {"lift", 0x3400,
   {{"trigger", 0, kTriggers}, {"speed", 3, kSpeeds}, {"monster", 5, {}},
    {"delay", 6, {"35", "105", "175", "350"}}, {"target", 8, {"lnf", "nnf", "lnc", "perpetual"}}}},
  {"stairs", 0x3000,
   {{"trigger", 0, kTriggers}, {"speed", 3, kSpeeds}, {"monster", 5, {}},
    {"step", 6, {"4", "8", "16", "24"}}, {"dir", 8, kDirs}, {"ignoretex", 9, {}}}},
  {"crusher", 0x2F80,
   {{"trigger", 0, kTriggers}, {"speed", 3, kSpeeds}, {"monster", 5, {}}, {"silent", 6, {}}}},
};

}  // namespace

// Writes the special only on success; on failure it is untouched and err holds the reason.
bool GS_Encode(const std::string &text, int *special, std::string *err)
{
  std::vector<std::string> parts;
  std::stringstream in(Lower(text));
  std::string part;
  while (std::getline(in, part, ':'))
    parts.push_back(part);
  // An empty text gives no parts at all, while ":" gives an empty kind name and fails in the
  // lookup below.
  if (parts.empty()) {
    *err = "generalised special: no kind";
    return false;
  }
  const kind_t *kind = nullptr;
  for (const kind_t &k : kKinds)
    if (parts[0] == k.name)
      kind = &k;
  if (!kind) {
    *err = "generalised special: unknown kind '" + parts[0] + "'";
    return false;
  }

  int value = kind->base;
  bool model = false, monster = false, change = false;
  for (size_t i = 1; i < parts.size(); i++) {
    // Without an equals sign eq is npos, and substr then takes the whole part as the name.
    size_t eq = parts[i].find('=');
    std::string name = parts[i].substr(0, eq);
    std::string v = eq == std::string::npos ? "" : parts[i].substr(eq + 1);
    const field_t *field = nullptr;
    for (const field_t &f : kind->fields)
      if (name == f.name)
        field = &f;
    if (!field) {
      *err = "generalised special: " + std::string(kind->name) + " has no field '" + name + "'";
      return false;
    }
    int n = -1;
    if (field->values.empty()) {
      if (eq != std::string::npos) {
        *err = "generalised special: '" + name + "' is a flag and takes no value";
        return false;
      }
      n = 1;
    } else {
      for (size_t k = 0; k < field->values.size(); k++)
        if (v == field->values[k])
          n = (int)k;
      if (n < 0) {
        *err = "generalised special: bad value '" + v + "' of " + name;
        return false;
      }
    }
    // model=trigger and change=none are zero and so count as not given. The shift test leaves out
    // the door's monster flag, which has bit 7 to itself.
    if (name == "model")
      model = n != 0;
    else if (name == "monster" && field->shift == 5)
      monster = true;
    else if (name == "change")
      change = n != 0;
    // "floor:trigger=sr:speed=fast:dir=up:target=lnc" puts 3, 2 << 3, 1 << 6 and 3 << 7 onto
    // 0x6000, which gives 0x61D3.
    value |= n << field->shift;
  }
  // The floor and ceiling kinds read bit 5 as the model with a change and
  // as the monster flag without one.
  if (monster && (change || model) && (kind->base == 0x6000 || kind->base == 0x4000)) {
    *err = "generalised special: the monster flag of a floor or ceiling needs change=none and no model";
    return false;
  }
  *special = value;
  return true;
}
