// Test helper for functions that return zone texts.
#ifndef ZONE_TEXT_H
#define ZONE_TEXT_H

#include <string>

// The text as a string, the zone block freed; "(null)" for a null result.
std::string TakeZoneText(char *zone_text);

#endif
