// Pictures encoded in memory for generated data: RGBA PNGs (libpng) and
// 24-bit BMPs; and the engine's own automap icons and shadow picture.
#ifndef IMAGEGEN_H
#define IMAGEGEN_H

#include <cstdint>
#include <string>
#include <vector>

// width x height texels, R G B A bytes, rows top first.
std::vector<uint8_t> IG_EncodePNG(int width, int height, const std::vector<uint8_t> &rgba);
// width x height texels, R G B bytes, rows top first; rows are padded to 4
// bytes in the file as the format wants.
std::vector<uint8_t> IG_EncodeBMP24(int width, int height, const std::vector<uint8_t> &rgb);

// The automap icons, 32x32 white shapes in their alpha (the automap tints
// them): names "M_SHADOW" .. "M_MARK" with their PNG bytes.
std::vector<std::pair<std::string, std::vector<uint8_t>>> IG_MapIcons(void);
// The blob shadow, 64x64: bright in the middle, black at the edge, as a
// 24-bit BMP.
std::vector<uint8_t> IG_ShadowBMP(void);

// The grey detail pictures, between HI_START and HI_END: "DTGREY"
// (mid-grey: leaves the base as it is), "DTWHITE" (doubles it) and "DTDARK"
// (quarter grey), 16x16 PNGs.
struct ww_wad_t;
void IG_AddDetailPictures(ww_wad_t *wad);
// The pictures and a "GLDEFS" lump whose "detail" block gives every wall
// "DTGREY" and the flat "FLOOR1" "DTWHITE" at twice the size.
void IG_AddDetailTestData(ww_wad_t *wad);

#endif
