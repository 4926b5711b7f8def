// The sample end page: 80x25 text-screen cells (a character byte and an
// attribute byte each, 4000 bytes) for the "ENVORN" lump of the sample data,
// and the plain pages tests put in add-ons.
#ifndef ENDPAGE_H
#define ENDPAGE_H

#include <cstdint>
#include <string>
#include <vector>

// A framed page in blue with the title, a farewell and, when `blink` is set,
// a blinking line asking for a key.
std::vector<uint8_t> EP_SamplePage(bool blink);

// A page of one attribute with `text` written row by row from the top left
// (a newline starts the next row).
std::vector<uint8_t> EP_TextPage(const std::string &text, uint8_t attribute);

#endif
