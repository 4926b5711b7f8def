// Generalised line specials from named fields: the encoder that tests and
// the map builder's text use to write a special number without bit sums.
//
// The text is a kind, then fields joined by ':', each "name=value" or a bare
// flag; fields not given are 0. Names and values are matched without regard
// to case.
//
//   floor    trigger speed model=trigger|numeric dir=down|up
//            target=HnF|LnF|NnF|LnC|C|ST|24|32 change=none|zero|tex|type
//            crush monster
//   ceiling  as floor, with target=HnC|LnC|NnC|HnF|F|ST|24|32
//   door     trigger speed kind=OdC|O|CdO|C monster delay=35|150|300|1050
//   locked   trigger speed kind=OdC|O key=any|rcard|bcard|ycard|rskull|bskull|
//            yskull|all skulliscard
//   lift     trigger speed monster delay=35|105|175|350
//            target=LnF|NnF|LnC|perpetual
//   stairs   trigger speed monster step=4|8|16|24 dir=down|up ignoretex
//   crusher  trigger speed monster silent
//
// trigger: W1 WR S1 SR G1 GR D1 DR (walk, switch, gun, push; once or
// repeatable); speed: slow normal fast turbo. A floor or ceiling's monster
// flag shares the model bit and is refused with a change.
//
//   floor:trigger=WR:speed=fast:dir=up:target=NnF     0x6151
//   door:trigger=DR:delay=150                         0x3D07, a manual door
//
// In the map builder's text a special written "gen:" followed by this form
// is encoded so (line special=..., sector edgespecial=...).
#ifndef GENSPECIAL_H
#define GENSPECIAL_H

#include <string>

// The special number of the text; false with a message when a kind, field
// or value is unknown or a value does not fit its field.
bool GS_Encode(const std::string &text, int *special, std::string *err);

#endif
