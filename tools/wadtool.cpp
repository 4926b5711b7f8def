// wadtool: writes a WAD file from a manifest, or the damaged variants of a
// complete WAD (tools/wadvariants.h) for a sweep by hand.
//
//   wadtool MANIFEST OUTPUT
//   wadtool --variants BASE.wad OUTDIR [MAP]    OUTDIR/<variant>.wad, MAP01 by default
//
// The manifest is a text file of one directive a line; '#' starts a comment.
//
//   ident IWAD|PWAD|<any 4 characters>
//   layout dir-last|dir-first|data-reversed
//   corrupt none|bad-ident|short-header|negative-count|huge-count|
//           dir-past-eof|negative-dir|truncated-dir|lump-past-eof|
//           negative-size|negative-offset
//   marker NAME                 a zero-size lump
//   file NAME PATH              the lump is the whole file (relative to the manifest)
//   text NAME WORDS...          the rest of the line, plus a line end
//   hex NAME 0a1b2c...          bytes given in hexadecimal
//   fill NAME COUNT BYTE        COUNT bytes of the value BYTE (0-255)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "wadvariants.h"
#include "wadwriter.h"

static int Fail(const std::string &where, const std::string &what)
{
  fprintf(stderr, "wadtool: %s: %s\n", where.c_str(), what.c_str());
  return 1;
}

static bool ReadBytes(const std::string &path, std::vector<uint8_t> *out)
{
  std::ifstream in(path, std::ios::binary);
  if (!in)
    return false;
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

static bool ParseHex(const std::string &s, std::vector<uint8_t> *out)
{
  if (s.size() % 2)
    return false;
  for (size_t i = 0; i < s.size(); i += 2) {
    char *end;
    std::string pair = s.substr(i, 2);
    long v = strtol(pair.c_str(), &end, 16);
    if (*end)
      return false;
    out->push_back((uint8_t)v);
  }
  return true;
}

static int WriteVariants(const std::string &basepath, const std::string &outdir, const std::string &map)
{
  ww_wad_t base;
  std::string err;
  if (!WW_ReadFile(basepath, &base, &err))
    return Fail(basepath, err);
  int written = 0;
  for (const std::string &name : WV_VariantNames()) {
    std::vector<uint8_t> image;
    if (!WV_MakeVariant(base, name, map, &image, &err)) {
      fprintf(stderr, "wadtool: %s: %s (skipped)\n", name.c_str(), err.c_str());
      continue;
    }
    std::string path = outdir + "/" + name + ".wad";
    FILE *f = fopen(path.c_str(), "wb");
    if (!f || fwrite(image.data(), 1, image.size(), f) != image.size()) {
      if (f)
        fclose(f);
      return Fail(path, "cannot write");
    }
    fclose(f);
    written++;
  }
  printf("%d variants in %s\n", written, outdir.c_str());
  return 0;
}

int main(int argc, char **argv)
{
  if ((argc == 4 || argc == 5) && !strcmp(argv[1], "--variants"))
    return WriteVariants(argv[2], argv[3], argc == 5 ? argv[4] : "MAP01");
  if (argc != 3) {
    fprintf(stderr, "usage: wadtool MANIFEST OUTPUT\n       wadtool --variants BASE.wad OUTDIR [MAP]\n");
    return 2;
  }
  std::string manifest = argv[1];
  std::string base;
  size_t slash = manifest.rfind('/');
  if (slash != std::string::npos)
    base = manifest.substr(0, slash + 1);

  std::ifstream in(manifest);
  if (!in)
    return Fail(manifest, "cannot read");

  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  std::string line;
  int lineno = 0;
  while (std::getline(in, line)) {
    lineno++;
    std::string where = manifest + ":" + std::to_string(lineno);
    size_t hash = line.find('#');
    if (hash != std::string::npos)
      line.resize(hash);
    std::istringstream words(line);
    std::string cmd, name;
    if (!(words >> cmd))
      continue;
    if (cmd == "ident") {
      if (!(words >> name) || name.size() != 4)
        return Fail(where, "ident needs 4 characters");
      memcpy(wad.ident, name.data(), 4);
      continue;
    }
    if (cmd == "layout") {
      words >> name;
      if (name == "dir-last")
        wad.layout = WW_DIR_LAST;
      else if (name == "dir-first")
        wad.layout = WW_DIR_FIRST;
      else if (name == "data-reversed")
        wad.layout = WW_DATA_REVERSED;
      else
        return Fail(where, "unknown layout " + name);
      continue;
    }
    if (cmd == "corrupt") {
      words >> name;
      if (!WW_ParseCorrupt(name, &wad.corrupt))
        return Fail(where, "unknown corruption " + name);
      continue;
    }
    if (!(words >> name))
      return Fail(where, cmd + " needs a lump name");
    if (name.size() > 8)
      return Fail(where, "lump name longer than 8 characters: " + name);
    std::vector<uint8_t> data;
    if (cmd == "marker") {
    } else if (cmd == "file") {
      std::string path;
      if (!(words >> path))
        return Fail(where, "file needs a path");
      if (path[0] != '/')
        path = base + path;
      if (!ReadBytes(path, &data))
        return Fail(where, "cannot read " + path);
    } else if (cmd == "text") {
      std::string rest;
      std::getline(words >> std::ws, rest);
      rest += "\n";
      data.assign(rest.begin(), rest.end());
    } else if (cmd == "hex") {
      std::string hex;
      words >> hex;
      if (!ParseHex(hex, &data))
        return Fail(where, "bad hex bytes");
    } else if (cmd == "fill") {
      long count = -1, value = -1;
      words >> count >> value;
      if (count < 0 || value < 0 || value > 255)
        return Fail(where, "fill needs COUNT and BYTE");
      data.assign((size_t)count, (uint8_t)value);
    } else {
      return Fail(where, "unknown directive " + cmd);
    }
    WW_AddLump(&wad, name, data);
  }

  std::string err;
  if (!WW_WriteFile(&wad, argv[2], &err))
    return Fail(argv[2], err);
  return 0;
}
