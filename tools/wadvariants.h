// Damaged variants of a complete WAD, for the tests that must see every bad
// file end in a clear error or in normal play: the file cut short, its
// directory out of range, a map's lumps with flipped bytes and bad indexes,
// garbled texture directories and picture names, pictures, flats, palettes
// and colormaps, and namespaces without their markers.
//
//   ww_wad_t base;                         // e.g. read with WW_ReadFile
//   for (const std::string &name : WV_VariantNames()) {
//     std::vector<uint8_t> image;
//     if (WV_MakeVariant(base, name, "MAP01", &image, &err)) ...
//   }
//
// Each variant damages one thing and keeps the rest of the file as it is, so
// that the engine gets past every earlier check to the one it tests. A
// variant that needs a lump the base does not have is refused with a message.
#ifndef WADVARIANTS_H
#define WADVARIANTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "wadwriter.h"

// Every variant's name, in a fixed order: "cut-<where>", "dir-<damage>",
// "map-<lump>-<damage>", "texture1-...", "pnames-...", "picture-...",
// "sprite-...", "flats-...", "playpal-...", "colormap-...", "no-<marker>".
const std::vector<std::string> &WV_VariantNames(void);

// The file image of one variant of `base`; `map` names the map whose lumps
// the "map-" variants damage. False with a message in *err when the name is
// unknown or the base lacks what the variant damages.
bool WV_MakeVariant(const ww_wad_t &base, const std::string &name, const std::string &map,
                    std::vector<uint8_t> *image, std::string *err);

#endif
