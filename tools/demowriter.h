// The demo writer: a demo file from a text script, in any header form and
// version, with tic commands, special events, an extended footer and, for
// tests, damage done to the finished bytes. For the versions the engine
// records, a script of the same game and commands gives the very bytes of the
// engine's recording up to the end marker.
//
// The script: one directive a line, blanks between words, "#" to the end of
// a line is a comment. Numbers are decimal, or hexadecimal with "0x".
//
// Header (any order, before the first tic; later values replace earlier):
//   complevel L        the version, compatibility byte, turn size and record
//                      order the engine writes at level L (0-9, 11, 13-17)
//   version N          the version byte, 0-255; it picks the form: 0-4 the
//                      first (the byte is the skill), 5-199 classic, 200 and
//                      up Zell (200-202) or Jov (203 and up)
//   longtics 0|1       16-bit turns, 5-byte records (default: version 111 or
//                      214; "longtics 1" after "complevel" 0-6 gives 111)
//   order normal|level6  the record order (default level6 for version 110)
//   signature zell|jov|B B B B B B   the six signature bytes (default: Zell
//                      for 200-202, Jov above); the compatibility byte is
//                      written where a reader expects one: 200-202, 203 with
//                      the Jov letter, 210-214
//   compat N           the compatibility byte (default 0)
//   skill N  episode N  map N  deathmatch N  console N
//   respawn N  fast N  nomonsters N     (classic header bytes; respawn, fast
//                      and nomonsters also fill the options block)
//   players A B C D    the in-game flags of players 1-4 (default 1 0 0 0)
//   option NAME N      one field of the options block: monsters_remember,
//                      variable_friction, weapon_recoil, allow_pushers,
//                      leave_weapons, player_bobbing, demo_insurance,
//                      rngseed, monster_infighting, dogs, distfriend,
//                      monster_backing, monster_avoid_hazards,
//                      monster_friction, help_friends, dog_jumping, monkeys,
//                      forceoldbsp, comp0 ... comp31
//   optionbytes B ...  raw bytes laid over the options block from its start
//
// Tics (one line each, in order; "xN" at the end repeats the line N times):
//   tic F S T B        forward, side, angleturn (16 bits; short records keep
//                      its rounded high byte) and buttons, the same for every
//                      player in the game; "tic F S T B ; F S T B ..." gives
//                      each player in the game its own command, in slot order
//   wait               an empty command
//   save SLOT          the console player's save special (others empty)
//   load SLOT          the console player's load special
//   pause              the console player's pause special
//   restart            the console player's restart special
//
// End and footer:
//   nomarker           the records end without the end marker
//   footer             append the engine's footer: separators, VERSION,
//                      MLOOK when given, PORTNAME and CMDLINE when given
//   footer.version TEXT   the VERSION lump's text (default "2")
//   footer.mlook P ... the view pitches, one signed 16-bit value a tic
//   footer.cmdline TEXT   the CMDLINE lump: the rest of the line
//   footer.lump NAME TEXT any further lump, after the others
//
// Damage, applied to the finished bytes in order (an offset is a number, or
// "end", "marker" or "footer" with an optional +N or -N; "end" is the length):
//   cut OFFSET         keep the bytes before the offset
//   poke OFFSET B ...  overwrite bytes from the offset on (never past the end)
//   append B ...       add raw bytes at the end
#ifndef DEMOWRITER_H
#define DEMOWRITER_H

#include <cstdint>
#include <string>
#include <vector>

// Builds the demo of a script; false with a message naming the line.
bool DW_Build(const std::string &script, std::vector<uint8_t> *out, std::string *err);

#endif
