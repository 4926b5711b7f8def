// Sample art: the pictures, flats, wall textures, switch pairs and animations
// of the sample main data file, and the pictures of the engine's own resource
// file, all computed here.
//
// To add pictures: draw an sa_picture_t (palette indices, -1 transparent) and
// append it to the right list of sa_art_t (screen pictures, wall patches with
// their textures, sprites, flats) in one of the Make* functions of
// mksample_art.cpp (sprites: mksample_sprites.cpp), or a new one called from
// SA_MakeArt; mksample.cpp writes every list into its place in the WAD.
#ifndef MKSAMPLE_ART_H
#define MKSAMPLE_ART_H

#include <cstdint>
#include <string>
#include <vector>

// A picture being drawn; pixel (x, y) is pixels[y * width + x], -1 is no pixel.
struct sa_picture_t {
  int width = 0, height = 0;
  int leftoffset = 0, topoffset = 0;
  std::vector<int16_t> pixels;
};

struct sa_named_picture_t {
  std::string name;
  sa_picture_t pic;
};

struct sa_texpatch_t {
  std::string patch;  // a name in the patch list
  int x, y;
};

struct sa_texture_t {
  std::string name;
  int width, height;
  std::vector<sa_texpatch_t> patches;
};

struct sa_flat_t {
  std::string name;
  std::vector<uint8_t> pixels;  // 64 x 64, row by row
};

struct sa_switch_t {
  std::string off, on;
  int episode;
};

struct sa_anim_t {
  bool istexture;
  std::string first, last;
  int speed;
};

struct sa_art_t {
  std::vector<sa_named_picture_t> graphics;      // screen pictures (global namespace)
  std::vector<sa_named_picture_t> episode_graphics;  // those of the episode kind only
  std::vector<sa_named_picture_t> patches;       // wall patches, in PNAMES order
  std::vector<sa_named_picture_t> sprites;       // between S_START and S_END
  std::vector<sa_texture_t> textures;            // TEXTURE1 order; the first is never drawn
  std::vector<sa_flat_t> flats;                  // F_START..F_END order
  std::vector<sa_switch_t> switches;
  std::vector<sa_anim_t> anims;
  // What the engine's own resource file supplies to main data files, which
  // do not carry it: screen pictures (global namespace) and flats.
  std::vector<sa_named_picture_t> engine_graphics;
  std::vector<sa_flat_t> engine_flats;
};

// The colour the art never uses: the picture cache marks missing pixels with
// 255. Pictures are drawn in the reference palette of palettegen.h.
enum { SA_UNUSED_COLOR = 255 };

// All of the sample's art, the engine's own included.
void SA_MakeArt(sa_art_t *art);
// Appends only the engine's own pictures and flats (for its resource file).
void SA_MakeEngineArt(sa_art_t *art);

// The lumps made from the art.
std::vector<uint8_t> SA_PictureLump(const sa_picture_t &pic);               // WAD picture format
std::vector<uint8_t> SA_PnamesLump(const sa_art_t *art);
std::vector<uint8_t> SA_Texture1Lump(const sa_art_t *art);
std::vector<uint8_t> SA_SwitchesLump(const std::vector<sa_switch_t> &switches);
std::vector<uint8_t> SA_AnimatedLump(const std::vector<sa_anim_t> &anims);

#endif
