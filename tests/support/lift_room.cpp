// The lift room fixture; see lift_room.h.

#include "lift_room.h"

// Cuts the square from 192 to 320 out of the first sector and fills it with the second.
const char *const lift_room_map =
    "sector floor=64 ceil=192 floorflat=RSRED ceilflat=RSBLUE wall=STONE1 upper=- lower=- light=160\n"
    "  rect 0,0 512,512\n"
    "  holerect 192,192 320,320\n"
    "sector floor=0 ceil=192 floorflat=RSGREEN ceilflat=RSBLUE wall=STONE1 upper=- lower=- light=160\n"
    "  rect 192,192 320,320\n"
    "thing 1 64,256\n";
