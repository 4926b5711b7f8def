// A fixture map in text form for the missing-texture cases: room A (sector
// 0), floor 64 and light 160, floor "RSRED", around the lift L (sector 1),
// floor 0 and "RSGREEN", between 192,192 and 320,320; no side of the lines
// between them has an upper or lower texture. Player 1 starts at 64,256.
#ifndef LIFT_ROOM_H
#define LIFT_ROOM_H

extern const char *const lift_room_map;

#endif
