// Test helper for functions that return zone texts.

#include "zone_text.h"

#include "z_zone.h"

std::string TakeZoneText(char *zone_text)
{
  if (!zone_text)
    return "(null)";
  std::string s = zone_text;
  Z_Free(zone_text);
  return s;
}
