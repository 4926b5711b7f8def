// Fuzz target: line specials on a map of movers. Its lines and sectors get
// fuzzed specials and tags (negative, unknown and generalised numbers
// included), then a fuzzed run of walks over, uses of and shots at its lines
// by the player, a monster and projectiles, at a fuzzed level with fuzzed
// options, the tics running in between: whatever the numbers, the movers
// must neither crash nor read out of bounds.
//
// The input:
//   byte 0     compatibility level (modulo 18)
//   byte 1     bit 0 comp_model, 1 comp_floors, 2 comp_stairs, 3 comp_zerotags,
//              4 comp_blazing, 5 comp_doorlight, 6 zero-tag tolerance,
//              7 demo insurance
//   byte 2     line patches (low 4 bits) and sector patches (high 4 bits)
//   line patch    line (modulo the count), special and tag (16 bits each)
//   sector patch  sector (modulo the count), tag (16 bits)
//   the rest   events of 3 bytes: what (0 walk, 1 use, 2 shoot, 3 tics),
//              line (modulo the count), who (low 2 bits: player, monster,
//              rocket, imp shot; bit 2 the back side) or a tic count

#include <cstddef>
#include <cstdint>

#include "g_compat.h"
#include "g_state.h"
#include "info.h"
#include "lprintf.h"
#include "p_map.h"
#include "p_mobj.h"
#include "p_setup.h"
#include "p_spec.h"
#include "p_tick.h"
#include "sim_support.h"

namespace {

// A hall with a door to a second room, a lift down to a pit, steps of one
// flat, a pillar in a ring in a pool, a low sector for crushers and lights
// of several levels, and free lines across the hall.
const char *const kFixture = R"(
defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1
sector ceil=192 light=200
  rect 0,0 512,512
  holerect 64,64 128,128
  holerect 192,64 256,128
  holerect 320,320 448,448
sector ceil=96 light=120 tag=1
  rect 64,64 128,128
sector floor=24 ceil=160 light=160 floorflat=FLOOR2 tag=2
  rect 192,64 256,128
sector ceil=192 floorflat=FLOOR3 special=5
  rect 320,320 448,448
  holerect 368,368 400,400
sector floor=32 ceil=192 tag=3
  rect 368,368 400,400
sector ceil=0 edgespecial=1 edgetag=4 tag=5
  rect 512,192 544,320
sector floor=-32 ceil=128 light=100
  rect 544,0 800,512
  holerect 600,100 728,164
sector floor=-32 ceil=128 floorflat=FLOOR2 tag=6 edgespecial=88 edgetag=6
  rect 600,100 664,164
sector floor=-16 ceil=128 floorflat=FLOOR2
  rect 664,100 728,164
line 0,256 512,256 special=2 tag=5
line 288,0 288,200
thing 1 100,300
thing 3004 450,150 angle=180
)";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (size < 3)
    return 0;
  static bool quiet = [] {
    cons_output_mask = 0;
    cons_error_mask = 0;
    return true;
  }();
  (void)quiet;
  SimStart(kFixture, data[0] % MAX_COMPATIBILITY_LEVEL);
  comp[comp_model] = data[1] & 1;
  comp[comp_floors] = (data[1] >> 1) & 1;
  comp[comp_stairs] = (data[1] >> 2) & 1;
  comp[comp_zerotags] = (data[1] >> 3) & 1;
  comp[comp_blazing] = (data[1] >> 4) & 1;
  comp[comp_doorlight] = (data[1] >> 5) & 1;
  default_comperr[comperr_zerotag] = (data[1] >> 6) & 1;
  demo_insurance = (data[1] >> 7) & 1;

  size_t at = 3;
  for (int n = data[2] & 15; n > 0 && at + 5 <= size; n--, at += 5) {
    line_t *line = &lines[data[at] % numlines];
    line->special = (short)(data[at + 1] | data[at + 2] << 8);
    line->tag = (short)(data[at + 3] | data[at + 4] << 8);
  }
  for (int n = data[2] >> 4; n > 0 && at + 3 <= size; n--, at += 3)
    sectors[data[at] % numsectors].tag = (short)(data[at + 1] | data[at + 2] << 8);
  P_InitTagLists();

  mobj_t *who[4] = {SimBody(), SimSpawn(MT_POSSESSED, 300, 200),
                    SimSpawn(MT_ROCKET, 150, 400, 32 * FRACUNIT),
                    SimSpawn(MT_TROOPSHOT, 400, 100, 32 * FRACUNIT)};
  // Held, so that a thing removed on the way (an exploded missile) stays
  // readable; a removed one sets nothing off.
  mobj_t *held[4] = {};
  for (int i = 0; i < 4; i++)
    P_SetTarget(&held[i], who[i]);
  int tics = 0;
  for (; at + 3 <= size && tics < 400 && gamestate == GS_LEVEL; at += 3) {
    line_t *line = &lines[data[at + 1] % numlines];
    mobj_t *thing = who[data[at + 2] & 3];
    int side = (data[at + 2] >> 2) & 1;
    if (thing->thinker.function != P_MobjThinker)
      thing = SimBody();
    P_MapStart();
    switch (data[at] & 3) {
    case 0:
      P_CrossSpecialLine(line, side, thing);
      break;
    case 1:
      P_UseSpecialLine(thing, line, side);
      break;
    case 2:
      P_ShootSpecialLine(thing, line);
      break;
    default:
      break;
    }
    P_MapEnd();
    // The things fired or used only stand in for a trigger; they stay put.
    for (mobj_t *mo : who)
      mo->momx = mo->momy = mo->momz = 0;
    for (int n = (data[at] & 3) == 3 ? 1 + data[at + 2] % 64 : 1; n > 0 && tics < 400; n--, tics++)
      SimTic(SimCmd(0));
  }
  for (int i = 0; i < 4; i++)
    P_SetTarget(&held[i], nullptr);
  default_comperr[comperr_zerotag] = 0;
  demo_insurance = 0;
  return 0;
}
