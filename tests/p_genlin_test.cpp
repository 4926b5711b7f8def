// Generalised line specials on a generated map, one table per family: the
// special written by its named fields (tools/genspecial.h) set off by a
// player or a monster walking, using, pushing or shooting, and the mover it
// starts with every field; the monster and tag-0 rules, the change models,
// the shortest-texture clamp, lifts with their random start, the stair chain
// and its flip, locked doors and the key tests by kind and level.

#include <gtest/gtest.h>

#include <functional>

#include "d_player.h"
#include "d_strings.h"
#include "g_compat.h"
#include "g_state.h"
#include "genspecial.h"
#include "info.h"
#include "p_ceilng.h"
#include "p_doors.h"
#include "p_floor.h"
#include "p_genlin.h"
#include "p_inter.h"
#include "p_map.h"
#include "p_plats.h"
#include "p_setup.h"
#include "p_spec.h"
#include "p_user.h"
#include "m_random.h"
#include "r_data.h"
#include "sim_support.h"

namespace {

// Room R holds the trigger line (x=300, running north). T (tag 1) is 64 up
// with a ceiling at 192 and its own lower and upper textures; N (east of T)
// is at 128 / 224 with another flat and special 7; U (tag 4) has no textures
// around it. Steps S1..S3 (S1 tagged 2) share a flat, S4 after them has
// another. The west edge of T runs south, so that its back is T: the line of
// push triggers.
const char *const kGen =
    "defaults wall=STONE1 upper=- lower=- floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=256\n"
    "  rect 0,0 1024,1024\n"
    "  holerect 600,100 760,200\n"
    "  holerect 800,300 864,364\n"
    "  holerect 100,600 356,664\n"
    "sector floor=64 ceil=192 floorflat=FLOOR2 ceilflat=CEIL2 tag=1 upper=STONE1 lower=STONE1\n"
    "  rect 600,100 700,200\n"
    "sector floor=128 ceil=224 floorflat=FLOOR3 special=7\n"
    "  rect 700,100 760,200\n"
    "sector tag=4\n"
    "  rect 800,300 864,364\n"
    "sector floorflat=FLOOR2 tag=2\n"
    "  rect 100,600 164,664\n"
    "sector floorflat=FLOOR2\n"
    "  rect 164,600 228,664\n"
    "sector floorflat=FLOOR2\n"
    "  rect 228,600 292,664\n"
    "sector floorflat=FLOOR3\n"
    "  rect 292,600 356,664\n"
    "line 300,0 300,512\n"
    "line 600,200 600,100\n"
    "thing 1 100,256\n";

// The ways a case sets off its line. The value picks both the line in TriggerLine and the call in
// Trigger; USE and PUSH share one call and differ only in the line they get.
enum how_e { WALK, USE, SHOOT, PUSH };

// Finds the line by its x alone: both ends must lie on x=300, or on x=600 for a push. A push acts
// on the line's back sector, so there a line without one is passed over. Gives null when nothing
// matches, which RunCases asserts against before it writes to the line.
line_t *TriggerLine(how_e how)
{
  fixed_t x = how == PUSH ? Units(600) : Units(300);
  for (int i = 0; i < numlines; i++)
    if (lines[i].v1->x == x && lines[i].v2->x == x && (how != PUSH || lines[i].backsector))
      return &lines[i];
  return nullptr;
}

// Sets off the line once, with the player's own body or with a monster spawned for the call. USE,
// PUSH and SHOOT hand the line straight to its handler, so reach and aim play no part: a push on
// the line at x=600 works from x=280. Only WALK depends on where the body stands.
void Trigger(how_e how, mobjtype_t who, line_t *line)
{
  mobj_t *mo = who == MT_PLAYER ? SimBody() : SimSpawn(who, 280, 256);
  // The player may still stand at x=305 from an earlier trigger, and a second walk to 305 would
  // then cross nothing. Putting the body back at 280 lets the stair test walk over the same line
  // three times.
  if (who == MT_PLAYER) {
    P_MapStart();
    P_TeleportMove(mo, Units(280), Units(256), vfalse);
    P_MapEnd();
  }
  P_MapStart();
  switch (how) {
  case WALK:
    // The centre goes from x=280 to x=305 and so crosses the line at x=300, which is what sets off
    // a walk special.
    P_TryMove(mo, Units(305), Units(256), 0);
    break;
  case USE:
  case PUSH:
    P_UseSpecialLine(mo, line, 0);
    break;
  case SHOOT:
    P_ShootSpecialLine(mo, line);
    break;
  }
  P_MapEnd();
}

// Turns the named fields into the number a line carries. A text that does not encode is recorded
// as a failure with its error, but the caller still gets a value back: ASSERT cannot be used in a
// function that returns one.
int Special(const char *text)
{
  int special = 0;
  std::string err;
  EXPECT_TRUE(GS_Encode(text, &special, &err)) << text << ": " << err;
  return special;
}

sector_t *Tagged(int tag)
{
  return SimTaggedSector(tag);
}

int Flat(const char *name)
{
  return R_FlatNumForName(name);
}

// The height is already in fixed point, so the cases add it to Units(64) or Units(192) without
// scaling it.
fixed_t TexHeight(const char *name)
{
  return textureheight[R_TextureNumForName(name)];
}

// One row of a table: the special, who sets it off and how, and what must hold afterwards. The
// row's check runs right after the trigger, with no tic in between, so it sees the mover's
// starting fields.
struct GenCase {
  const char *what;
  const char *special;
  int tag;
  how_e how;
  mobjtype_t who;
  std::function<void()> check;  // null: nothing may start
  // True when the line must have lost its special. The kinds ending in 1 lose it once they have
  // worked; those ending in R keep it, and so does a W1 line that was refused.
  bool cleared = false;
  int level = best_compatibility;
};

// Starts the map afresh for each row, so no mover or spent line carries over to the next one. The
// trace names the row in a failure message. A missing trigger line ends the whole table, while a
// failed check lets the later rows run.
void RunCases(const std::vector<GenCase> &cases)
{
  for (const GenCase &c : cases) {
    SCOPED_TRACE(std::string(c.what) + ": " + c.special);
    SimStart(kGen, c.level);
    line_t *line = TriggerLine(c.how);
    ASSERT_NE(line, nullptr);
    line->special = (short)Special(c.special);
    line->tag = (short)c.tag;
    Trigger(c.how, c.who, line);
    if (c.check) {
      c.check();
    } else {
      // Every sector is looked at, not just the tagged one, so a mover started in the wrong place
      // fails the row as well.
      for (int i = 0; i < numsectors; i++)
        EXPECT_TRUE(!sectors[i].floordata && !sectors[i].ceilingdata) << "sector " << i;
    }
    // Holds for both outcomes: a refused W1 line must still have its special, and a successful one
    // must have 0.
    EXPECT_EQ(line->special == 0, c.cleared);
  }
}

// Gives the floor mover of a tagged sector, or null after recording the failure, so callers must
// test the result. The same floordata field holds a plat_t for lifts, which is why the thinker
// function is compared: it shows that the cast fits.
floormove_t *FloorOf(int tag)
{
  floormove_t *f = (floormove_t *)Tagged(tag)->floordata;
  EXPECT_NE(f, nullptr);
  EXPECT_EQ(f ? f->thinker.function : nullptr, (think_t)T_MoveFloor);
  return f;
}

// The last two arguments are the flat and the sector special held in the mover. Where a row asks
// for no change they are the sector's own flat and 0; with a model they come from the model
// sector.
void ExpectFloor(int tag, floor_e type, int dir, fixed_t dest, fixed_t speed, int crush, const char *flat,
                 int newspecial)
{
  floormove_t *f = FloorOf(tag);
  if (!f)
    return;
  EXPECT_EQ(f->type, type);
  EXPECT_EQ(f->direction, dir);
  EXPECT_EQ(f->floordestheight, dest);
  EXPECT_EQ(f->speed, speed);
  EXPECT_EQ(f->crush, crush);
  EXPECT_EQ(f->texture, Flat(flat));
  EXPECT_EQ(f->newspecial, newspecial);
}

TEST(GenFloors, EveryTargetChangeAndTrigger)
{
  // T has its floor at 64 and touches R (0 / 256) and N (128 / 224), and the targets follow from
  // that: highest floor 128, lowest floor 0, lowest ceiling 224. Steps count from T's own floor:
  // 64 - 24 = 40 and 64 + 32 = 96. Up by 24 gives 88, a height no neighbour has, so the numeric
  // model finds nothing and the type stays genFloor. The clamp of 32000 units still fits a 16.16
  // number, whose whole part ends at 32767.
  RunCases({
      {"up to the highest neighbour, slow", "floor:trigger=W1:speed=slow:dir=up:target=HnF", 1, WALK,
       MT_PLAYER, [] { ExpectFloor(1, genFloor, 1, Units(128), Units(1), 0, "FLOOR2", 0); }, true},
      {"down to the lowest, turbo, repeatable", "floor:trigger=WR:speed=turbo:target=LnF", 1, WALK,
       MT_PLAYER, [] { ExpectFloor(1, genFloor, -1, 0, Units(8), 0, "FLOOR2", 0); }},
      {"next higher", "floor:trigger=S1:speed=normal:dir=up:target=NnF", 1, USE, MT_PLAYER,
       [] { ExpectFloor(1, genFloor, 1, Units(128), Units(2), 0, "FLOOR2", 0); }, true},
      {"next lower", "floor:trigger=SR:speed=fast:target=NnF", 1, USE, MT_PLAYER,
       [] { ExpectFloor(1, genFloor, -1, 0, Units(4), 0, "FLOOR2", 0); }},
      {"lowest neighbouring ceiling, crushing", "floor:trigger=G1:dir=up:target=LnC:crush", 1, SHOOT,
       MT_PLAYER, [] { ExpectFloor(1, genFloor, 1, Units(224), Units(1), 1, "FLOOR2", 0); }, true},
      {"its own ceiling", "floor:trigger=GR:dir=up:target=C", 1, SHOOT, MT_PLAYER,
       [] { ExpectFloor(1, genFloor, 1, Units(192), Units(1), 0, "FLOOR2", 0); }},
      {"by the shortest lower texture", "floor:trigger=W1:dir=up:target=ST", 1, WALK, MT_PLAYER,
       [] { ExpectFloor(1, genFloor, 1, Units(64) + TexHeight("STONE1"), Units(1), 0, "FLOOR2", 0); }, true},
      {"no lower texture: the clamp", "floor:trigger=W1:dir=up:target=ST", 4, WALK, MT_PLAYER,
       [] { ExpectFloor(4, genFloor, 1, Units(32000), Units(1), 0, "FLOOR1", 0); }, true},
      {"down by 24", "floor:trigger=W1:target=24", 1, WALK, MT_PLAYER,
       [] { ExpectFloor(1, genFloor, -1, Units(40), Units(1), 0, "FLOOR2", 0); }, true},
      {"up by 32", "floor:trigger=W1:dir=up:target=32", 1, WALK, MT_PLAYER,
       [] { ExpectFloor(1, genFloor, 1, Units(96), Units(1), 0, "FLOOR2", 0); }, true},
      // The trigger model takes the line's front sector (the room R).
      {"trigger model, flat", "floor:trigger=W1:target=LnF:change=tex", 1, WALK, MT_PLAYER,
       [] { ExpectFloor(1, genFloorChg, -1, 0, Units(1), 0, "FLOOR1", 0); }, true},
      {"trigger model, zero", "floor:trigger=W1:target=LnF:change=zero", 1, WALK, MT_PLAYER,
       [] { ExpectFloor(1, genFloorChg0, -1, 0, Units(1), 0, "FLOOR1", 0); }, true},
      // The numeric model: N lies at the destination 128.
      {"numeric model, type", "floor:trigger=W1:dir=up:target=HnF:model=numeric:change=type", 1, WALK,
       MT_PLAYER, [] { ExpectFloor(1, genFloorChgT, 1, Units(128), Units(1), 0, "FLOOR3", 7); }, true},
      {"numeric model, none found", "floor:trigger=W1:dir=up:target=24:model=numeric:change=tex", 1,
       WALK, MT_PLAYER, [] { ExpectFloor(1, genFloor, 1, Units(88), Units(1), 0, "FLOOR2", 0); }, true},
      // Monsters: only with the monster flag, never with a change.
      {"monster without the flag", "floor:trigger=W1:dir=up:target=HnF", 1, WALK, MT_POSSESSED, nullptr},
      {"monster with the flag", "floor:trigger=W1:dir=up:target=HnF:monster", 1, WALK, MT_POSSESSED,
       [] { ExpectFloor(1, genFloor, 1, Units(128), Units(1), 0, "FLOOR2", 0); }, true},
      {"monster and a change", "floor:trigger=W1:target=LnF:model=numeric:change=tex", 1, WALK,
       MT_POSSESSED, nullptr},
      // Tag 0 acts on nothing; a push line on its back sector without a tag.
      {"tag 0", "floor:trigger=W1:dir=up:target=HnF", 0, WALK, MT_PLAYER, nullptr},
      {"push, its back sector", "floor:trigger=D1:dir=up:target=HnF", 0, PUSH, MT_PLAYER,
       [] { ExpectFloor(1, genFloor, 1, Units(128), Units(1), 0, "FLOOR2", 0); }, true},
  });
}

// Works like ExpectFloor for ceilings, and also wants the mover in the list of active ceilings. A
// failed ASSERT leaves only this helper, not the test that called it.
void ExpectCeiling(int tag, ceiling_e type, int dir, fixed_t target, fixed_t speed, int crush,
                   const char *flat, int newspecial)
{
  ceiling_t *c = (ceiling_t *)Tagged(tag)->ceilingdata;
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->thinker.function, (think_t)T_MoveCeiling);
  EXPECT_EQ(c->type, type);
  EXPECT_EQ(c->direction, dir);
  // Only the height the ceiling is heading for is compared: the top when it goes up, the bottom
  // when it goes down.
  EXPECT_EQ(dir > 0 ? c->topheight : c->bottomheight, target);
  EXPECT_EQ(c->speed, speed);
  EXPECT_EQ(c->crush, crush);
  EXPECT_EQ(c->texture, Flat(flat));
  EXPECT_EQ(c->newspecial, newspecial);
  EXPECT_EQ(c->tag, tag);
  // Being reachable from the sector is not enough: the mover must also be in activeceilings, so
  // the list is walked to look for this very object.
  bool listed = false;
  for (ceilinglist_t *l = activeceilings; l; l = l->next)
    listed |= l->ceiling == c;
  EXPECT_TRUE(listed);
}

TEST(GenCeilings, TargetsChangesAndCrushers)
{
  // T's ceiling is at 192, so the steps give 192 - 24 = 168 and 192 + 32 = 224. In the row for the
  // lowest neighbouring ceiling the target 224 lies above T, yet the direction is still -1: it
  // comes from the special's own field, not from comparing heights. N and R share the flat CEIL1,
  // so in the numeric row it is the special 7 that shows N was the model.
  RunCases({
      {"up to the highest neighbour", "ceiling:trigger=W1:speed=normal:dir=up:target=HnC", 1, WALK,
       MT_PLAYER, [] { ExpectCeiling(1, genCeiling, 1, Units(256), Units(2), 0, "CEIL2", 0); }, true},
      {"down to its floor, crushing", "ceiling:trigger=WR:speed=turbo:target=F:crush", 1, WALK, MT_PLAYER,
       [] { ExpectCeiling(1, genCeiling, -1, Units(64), Units(8), 1, "CEIL2", 0); }},
      {"next higher", "ceiling:trigger=S1:dir=up:target=NnC", 1, USE, MT_PLAYER,
       [] { ExpectCeiling(1, genCeiling, 1, Units(224), Units(1), 0, "CEIL2", 0); }, true},
      {"by the shortest upper", "ceiling:trigger=W1:dir=up:target=ST", 1, WALK, MT_PLAYER,
       [] { ExpectCeiling(1, genCeiling, 1, Units(192) + TexHeight("STONE1"), Units(1), 0, "CEIL2", 0); }, true},
      {"highest floor, numeric model", "ceiling:trigger=W1:target=HnF:model=numeric:change=type", 1,
       WALK, MT_PLAYER, [] { ExpectCeiling(1, genCeilingChgT, -1, Units(128), Units(1), 0, "CEIL1", 7); },
       true},
      {"trigger model, zero", "ceiling:trigger=W1:target=24:change=zero", 1, WALK, MT_PLAYER,
       [] { ExpectCeiling(1, genCeilingChg0, -1, Units(168), Units(1), 0, "CEIL1", 0); }, true},
      {"down to the lowest neighbouring ceiling", "ceiling:trigger=W1:target=LnC", 1, WALK, MT_PLAYER,
       [] { ExpectCeiling(1, genCeiling, -1, Units(224), Units(1), 0, "CEIL2", 0); }, true},
      {"up by 32, trigger model flat", "ceiling:trigger=W1:dir=up:target=32:change=tex", 1, WALK,
       MT_PLAYER, [] { ExpectCeiling(1, genCeilingChg, 1, Units(224), Units(1), 0, "CEIL1", 0); }, true},
      {"monster with the flag", "ceiling:trigger=WR:target=24:monster", 1, WALK, MT_POSSESSED,
       [] { ExpectCeiling(1, genCeiling, -1, Units(168), Units(1), 0, "CEIL2", 0); }},
  });

  // Crushers go from their ceiling to 8 above the floor; walking never
  // sets them off.
  RunCases({
      {"walked", "crusher:trigger=WR", 1, WALK, MT_PLAYER, nullptr},
      {"used", "crusher:trigger=S1:speed=fast", 1, USE, MT_PLAYER,
       [] {
         // The top is T's own ceiling at 192 and the bottom is 64 + 8 = 72. The fast speed of 4 is
         // expected in oldspeed as well as in speed.
         ceiling_t *c = (ceiling_t *)Tagged(1)->ceilingdata;
         ASSERT_NE(c, nullptr);
         EXPECT_EQ(c->type, genCrusher);
         EXPECT_EQ(c->crush, 1);
         EXPECT_EQ(c->direction, -1);
         EXPECT_EQ(c->topheight, Units(192));
         EXPECT_EQ(c->bottomheight, Units(72));
         EXPECT_EQ(c->speed, Units(4));
         EXPECT_EQ(c->oldspeed, Units(4));
       },
       true},
      {"silent, shot by a monster", "crusher:trigger=GR:silent:monster", 1, SHOOT, MT_POSSESSED,
       [] { EXPECT_EQ(((ceiling_t *)Tagged(1)->ceilingdata)->type, genSilentCrusher); }},
      {"shot by a monster without the flag", "crusher:trigger=GR", 1, SHOOT, MT_POSSESSED, nullptr},
  });
}

// Starts a crusher, pauses it by hand and uses the line again. The second use must wake the
// ceiling that is there and not make a new one. The line has to be a repeatable SR, or it would
// have lost its special after the first use.
TEST(GenCeilings, ACrusherRestartsItsPausedCeilingsFirst)
{
  SimStart(kGen, best_compatibility);
  line_t *line = TriggerLine(USE);
  line->special = (short)Special("crusher:trigger=SR");
  line->tag = 1;
  Trigger(USE, MT_PLAYER, line);
  ceiling_t *c = (ceiling_t *)Tagged(1)->ceilingdata;
  ASSERT_NE(c, nullptr);
  // Paused as a stop line would.
  c->olddirection = c->direction;
  // The direction has to be saved in olddirection before it is set to 0 here; the check for -1
  // after the second use depends on that saved value.
  c->direction = 0;
  c->thinker.function = NULL;
  // One tic passes while the ceiling has no thinker function. The object has to outlive it, since
  // c is read again below.
  SimTic(SimCmd(0));
  Trigger(USE, MT_PLAYER, line);
  EXPECT_EQ(c->thinker.function, (think_t)T_MoveCeiling);
  EXPECT_EQ(c->direction, -1);
  // The same pointer as before shows that the paused mover was reused and not replaced.
  EXPECT_EQ(Tagged(1)->ceilingdata, c);
}

// Reads floordata as a plat_t, the field that FloorOf reads as a floormove_t, so the thinker
// function is what tells the two apart. The wait is in tics, 35 to the second: a delay of 105 is
// three seconds.
void ExpectLift(int tag, plattype_e type, fixed_t low, fixed_t high, fixed_t speed, int wait)
{
  plat_t *p = (plat_t *)Tagged(tag)->floordata;
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->thinker.function, (think_t)T_PlatRaise);
  EXPECT_EQ(p->type, type);
  EXPECT_EQ(p->low, low);
  EXPECT_EQ(p->high, high);
  EXPECT_EQ(p->speed, speed);
  EXPECT_EQ(p->wait, wait);
  EXPECT_EQ(p->tag, tag);
}

TEST(GenLifts, TargetsDelaysAndThePerpetualLiftsDraw)
{
  // The upper end is T's own floor at 64 in all of these rows. The lowest neighbouring ceiling is
  // 224, above that floor, so the low end is held at 64 and both ends are equal. Rows without a
  // delay expect 35 tics.
  RunCases({
      {"down to the lowest floor", "lift:trigger=WR:speed=slow:delay=105:target=LnF", 1, WALK, MT_PLAYER,
       [] {
         ExpectLift(1, genLift, 0, Units(64), Units(2), 105);
         EXPECT_EQ(((plat_t *)Tagged(1)->floordata)->status, down);
       }},
      {"next lower", "lift:trigger=S1:speed=turbo:delay=350:target=NnF", 1, USE, MT_PLAYER,
       [] { ExpectLift(1, genLift, 0, Units(64), Units(16), 350); }, true},
      {"lowest ceiling, not above the floor", "lift:trigger=W1:target=LnC", 1, WALK, MT_PLAYER,
       [] { ExpectLift(1, genLift, Units(64), Units(64), Units(2), 35); }, true},
      {"normal speed", "lift:trigger=SR:speed=normal", 1, USE, MT_PLAYER,
       [] { ExpectLift(1, genLift, 0, Units(64), Units(4), 35); }},
      {"monster with the flag", "lift:trigger=WR:monster:delay=175", 1, WALK, MT_POSSESSED,
       [] { ExpectLift(1, genLift, 0, Units(64), Units(2), 175); }},
      {"monster without it", "lift:trigger=WR", 1, WALK, MT_POSSESSED, nullptr},
  });

  // Perpetual: between the lowest and highest neighbouring floors, starting
  // up or down by one draw.
  SimStart(kGen, best_compatibility);
  line_t *line = TriggerLine(WALK);
  line->special = (short)Special("lift:trigger=WR:speed=fast:target=perpetual");
  line->tag = 1;
  // Has to be set before the trial draw, so that the trial and the lift's own draw follow the same
  // rule.
  demo_insurance = 1;  // every class its own seed: the draws are counted exactly
  // Looks ahead at the draw and then undoes it. The generator is saved whole, one number is drawn
  // to learn the direction the lift must take, and the state is put back, so the lift draws that
  // same number. The seed noted afterwards is where the counting starts, so the trial is not
  // counted.
  rng_t saved = rng;
  plat_e status = (plat_e)(P_Random(pr_genlift) & 1);
  rng = saved;
  uint32_t before = rng.seed[pr_genlift];
  Trigger(WALK, MT_PLAYER, line);
  EXPECT_EQ(SimDrawsSince(pr_genlift, before), 1);
  // A perpetual lift is not bounded by its own floor: it runs from R's 0 to N's 128, although T
  // starts at 64.
  ExpectLift(1, genPerpetual, 0, Units(128), Units(8), 35);
  EXPECT_EQ(((plat_t *)Tagged(1)->floordata)->status, status);
  // This is a global, so it is put back for the tests that run after this one.
  demo_insurance = 0;
}

TEST(GenStairs, TheChainBuildsAndARepeatableLineAlternates)
{
  SimStart(kGen, best_compatibility);
  line_t *line = TriggerLine(WALK);
  line->special = (short)Special("stairs:trigger=WR:speed=normal:step=16:dir=up");
  line->tag = 2;
  // The stair line rewrites its own special when it builds, so the first value is kept here to
  // compare with later.
  const int special = line->special;
  Trigger(WALK, MT_PLAYER, line);
  // S1..S3 share the flat; S4 is left out.
  int s1 = (int)(Tagged(2) - sectors);
  for (int i = 0; i < 3; i++) {
    floormove_t *f = (floormove_t *)sectors[s1 + i].floordata;
    ASSERT_NE(f, nullptr) << i;
    EXPECT_EQ(f->type, genBuildStair);
    // Each step stops 16 above the one before it: 16, 32 and 48 from a floor of 0.
    EXPECT_EQ(f->floordestheight, Units(16 * (i + 1))) << i;
    EXPECT_EQ(f->speed, FRACUNIT / 2);
    // A step holds -2 here while it is moving; after the long wait below, all three must be back
    // at 0. The links prevsec and nextsec join the steps to each other, with -1 at both ends of
    // the chain.
    EXPECT_EQ(sectors[s1 + i].stairlock, -2);
    EXPECT_EQ(sectors[s1 + i].prevsec, i ? s1 + i - 1 : -1);
    EXPECT_EQ(sectors[s1 + i].nextsec, i < 2 ? s1 + i + 1 : -1);
  }
  // S4 has the flat FLOOR3 where the steps have FLOOR2, and that ends the chain.
  EXPECT_EQ(sectors[s1 + 3].floordata, nullptr);
  // A build turns over just the direction bit, so the next use of the same line goes the other way
  // and a second build brings back the first value.
  EXPECT_EQ(line->special, special ^ StairDirection);

  // Locked until every step has stopped; then the next build goes down.
  SimTics(10, SimCmd(0));
  // At half a unit a tic, S1 has risen only about 5 of its 16 units after ten tics. The line must
  // do nothing now, and its special must not be flipped a second time.
  Trigger(WALK, MT_PLAYER, line);
  EXPECT_EQ(line->special, special ^ StairDirection);
  // The last step needs 48 / 0.5 = 96 tics, so 200 is enough for the whole chain to stop.
  SimTics(200, SimCmd(0));
  for (int i = 0; i < 3; i++)
    EXPECT_EQ(sectors[s1 + i].stairlock, 0) << i;
  Trigger(WALK, MT_PLAYER, line);
  EXPECT_EQ(line->special, special);
  EXPECT_EQ(((floormove_t *)sectors[s1].floordata)->direction, -1);
  // S1 stands at 16 after the first build, and one step of 16 down brings it back to 0.
  EXPECT_EQ(((floormove_t *)sectors[s1].floordata)->floordestheight, 0);

  // Ignoring the texture the chain takes S4 too; at level 8 a step is
  // counted before the test for a moving neighbour.
  SimStart(kGen, zell_201_compatibility);
  // The map has been started again, so the line and the index of S1 are both looked up anew.
  line = TriggerLine(WALK);
  line->special = (short)Special("stairs:trigger=W1:step=8:dir=up:ignoretex");
  line->tag = 2;
  s1 = (int)(Tagged(2) - sectors);
  P_MapStart();
  // Being non-null is all that makes S3 count as moving. The pointer leads to the sector itself
  // and not to a mover, so it is taken out again at the end of the test.
  sectors[s1 + 2].floordata = &sectors[s1 + 2];  // S3 already moving
  P_MapEnd();
  Trigger(WALK, MT_PLAYER, line);
  // S2 is the second step of 8, so its target is 16. The chain cannot pass S3, and S4 stays still
  // even though its flat is ignored.
  EXPECT_EQ(((floormove_t *)sectors[s1 + 1].floordata)->floordestheight, Units(16));
  EXPECT_EQ(sectors[s1 + 3].floordata, nullptr);  // beyond the moving S3
  sectors[s1 + 2].floordata = NULL;
}

TEST(GenStairs, APushedStairAlwaysBuildsItsWay)
{
  // The push line's back sector is T; the line keeps its direction.
  SimStart(kGen, best_compatibility);
  line_t *line = TriggerLine(PUSH);
  // No tag is set: a push finds its sector through the back of the line. T starts at 64, so one
  // step up of 24 gives 88.
  line->special = (short)Special("stairs:trigger=DR:speed=turbo:step=24:dir=up");
  const int special = line->special;
  Trigger(PUSH, MT_PLAYER, line);
  floormove_t *f = (floormove_t *)Tagged(1)->floordata;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->floordestheight, Units(88));
  EXPECT_EQ(f->speed, Units(4));
  // Unlike the walked WR line above, a pushed DR line must not turn its direction bit over, so
  // each push builds the same way.
  EXPECT_EQ(line->special, special);

  // Down by 4 at the fast speed.
  SimStart(kGen, best_compatibility);
  line = TriggerLine(PUSH);
  line->special = (short)Special("stairs:trigger=D1:speed=fast:step=4");
  Trigger(PUSH, MT_PLAYER, line);
  f = (floormove_t *)Tagged(1)->floordata;
  ASSERT_NE(f, nullptr);
  // 64 - 4 = 60. With no dir field the stair goes down, and being a D1 line it loses its special.
  EXPECT_EQ(f->floordestheight, Units(60));
  EXPECT_EQ(f->speed, Units(2));
  EXPECT_EQ(f->direction, -1);
  EXPECT_EQ(line->special, 0);
}

// Reads ceilingdata as a door, the same field ExpectCeiling reads as a ceiling_t; the thinker
// function confirms which one it is. The wait is in tics.
void ExpectDoor(int tag, vldoor_e type, int dir, fixed_t top, fixed_t speed, int wait)
{
  vldoor_t *d = (vldoor_t *)Tagged(tag)->ceilingdata;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->thinker.function, (think_t)T_VerticalDoor);
  EXPECT_EQ(d->type, type);
  EXPECT_EQ(d->direction, dir);
  EXPECT_EQ(d->topheight, top);
  EXPECT_EQ(d->speed, speed);
  EXPECT_EQ(d->topwait, wait);
}

TEST(GenDoors, KindsSpeedsDelaysAndTheirSounds)
{
  SimHearSounds();
  struct {
    const char *special;
    vldoor_e type;
    int dir;
    fixed_t top;
    fixed_t speed;
    int wait;
    // The one sound expected from the sector. The slow and normal speeds use one pair of sounds,
    // the fast and turbo speeds the blazing pair, as they also get the blazing door types.
    const char *sound;
  } cases[] = {
      {"door:trigger=W1:speed=slow:kind=odc:delay=35", genRaise, 1, Units(220), Units(2), 35, "doropn"},
      {"door:trigger=W1:speed=fast:kind=odc", genBlazeRaise, 1, Units(220), Units(8), 35, "bdopn"},
      {"door:trigger=W1:speed=normal:kind=o:delay=1050", genOpen, 1, Units(220), Units(4), 1050, "doropn"},
      {"door:trigger=W1:speed=turbo:kind=o", genBlazeOpen, 1, Units(220), Units(16), 35, "bdopn"},
      {"door:trigger=W1:kind=cdo:delay=300", genCdO, -1, Units(192), Units(2), 300, "dorcls"},
      {"door:trigger=W1:speed=fast:kind=cdo", genBlazeCdO, -1, Units(192), Units(8), 35, "bdcls"},
      {"door:trigger=W1:kind=c:delay=150", genClose, -1, Units(220), Units(2), 150, "dorcls"},
      {"door:trigger=W1:speed=turbo:kind=c", genBlazeClose, -1, Units(220), Units(16), 35, "bdcls"},
  };
  // An open door stops 4 below the lowest neighbouring ceiling: N is at 224, so the top is 220.
  // The kinds that close and then open again keep T's own ceiling, 192, as their top.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.special);
    SimStart(kGen, best_compatibility);
    SimHearSounds();
    line_t *line = TriggerLine(WALK);
    line->special = (short)Special(c.special);
    line->tag = 1;
    Trigger(WALK, MT_PLAYER, line);
    ExpectDoor(1, c.type, c.dir, c.top, c.speed, c.wait);
    // Only sounds that come from T are kept, and the list must match exactly, so a second sound
    // from the door would fail as well.
    EXPECT_EQ(SimSoundsFrom(SimSoundsSince(), Tagged(1)->soundorg.id), std::vector<std::string>{c.sound});
  }

  // Monsters need the flag, and never open a secret line.
  RunCases({
      {"monster with the flag", "door:trigger=WR:kind=o:monster", 1, WALK, MT_POSSESSED,
       [] { ExpectDoor(1, genOpen, 1, Units(220), Units(2), 35); }},
      {"monster without it", "door:trigger=WR:kind=o", 1, WALK, MT_POSSESSED, nullptr},
  });
  // Written out by hand because a GenCase has no field for line flags. The special has the monster
  // flag, with which the same door opened in the table above, so only ML_SECRET can be what stops
  // it.
  SimStart(kGen, best_compatibility);
  line_t *line = TriggerLine(WALK);
  line->special = (short)Special("door:trigger=WR:kind=o:monster");
  line->tag = 1;
  line->flags |= ML_SECRET;
  Trigger(WALK, MT_POSSESSED, line);
  EXPECT_EQ(Tagged(1)->ceilingdata, nullptr);

  // A pushed door lights the line's tagged sectors as it moves.
  SimStart(kGen, best_compatibility);
  line = TriggerLine(PUSH);
  line->special = (short)Special("door:trigger=DR:kind=odc");
  // A push finds its door through the back sector T, which leaves the tag free to name the sectors
  // to light. Here that is U, and the door has to carry both the tag and the line.
  line->tag = 4;
  Trigger(PUSH, MT_PLAYER, line);
  vldoor_t *d = (vldoor_t *)Tagged(1)->ceilingdata;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->lighttag, 4);
  EXPECT_EQ(d->line, line);
}

TEST(GenLockedDoors, KeysByKindAndTheirTexts)
{
  // One bit for each key, placed at the key's index in the player's cards, so a row can give a
  // whole set of keys as one number: R | B holds the red and blue cards.
  enum { R = 1 << it_redcard, B = 1 << it_bluecard, Y = 1 << it_yellowcard, RS = 1 << it_redskull,
         BS = 1 << it_blueskull, YS = 1 << it_yellowskull };
  struct {
    const char *special;
    int cards;
    int level;
    // The text the player must be shown. It depends on whether a skull may stand in for a card: a
    // missing red card gives s_PD_REDC without skulliscard and s_PD_REDK with it.
    const char *refusal;  // null: it opens
  } cases[] = {
      {"locked:trigger=SR:key=any", 0, 17, s_PD_ANY},
      {"locked:trigger=SR:key=any", YS, 17, nullptr},
      {"locked:trigger=SR:key=rcard", RS, 17, s_PD_REDC},
      {"locked:trigger=SR:key=rcard:skulliscard", RS, 17, nullptr},
      {"locked:trigger=SR:key=rcard:skulliscard", B, 17, s_PD_REDK},
      {"locked:trigger=SR:key=bcard", B, 17, nullptr},
      {"locked:trigger=SR:key=ycard", 0, 17, s_PD_YELLOWC},
      {"locked:trigger=SR:key=rskull", R, 17, s_PD_REDS},
      {"locked:trigger=SR:key=bskull:skulliscard", B, 17, nullptr},
      {"locked:trigger=SR:key=yskull", 0, 17, s_PD_YELLOWS},
      {"locked:trigger=SR:key=yskull:skulliscard", 0, 17, s_PD_YELLOWK},
      {"locked:trigger=SR:key=all", R | B | Y | RS | BS, 17, s_PD_ALL6},
      {"locked:trigger=SR:key=all", R | B | Y | RS | BS | YS, 17, nullptr},
      {"locked:trigger=SR:key=all:skulliscard", R | BS | Y, 17, nullptr},
      {"locked:trigger=SR:key=all:skulliscard", R | B, 17, s_PD_ALL3},
      // That engine counted yellow as held without the yellow skull.
      {"locked:trigger=SR:key=all:skulliscard", R | B, 11, nullptr},
      {"locked:trigger=SR:key=all:skulliscard", R | B | YS, 11, s_PD_ALL3},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.special) + " cards " + std::to_string(c.cards) + " level " +
                 std::to_string(c.level));
    SimStart(kGen, c.level);
    SimHearSounds();
    // Unpacks the row's bits, bit k into cards[k]. Every slot is written, so a key the row does
    // not name is surely not held.
    for (int k = 0; k < NUMCARDS; k++)
      SimPlayer()->cards[k] = (c.cards >> k) & 1;
    line_t *line = TriggerLine(USE);
    line->special = (short)Special(c.special);
    line->tag = 1;
    // The message list can still be null before the first message, which counts as 0. The refusal
    // has to add exactly one to this number.
    size_t queued = SimPlayer()->messages ? SimPlayer()->messages->size() : 0;
    Trigger(USE, MT_PLAYER, line);
    // A refusal is heard from the player's body and an opening door from its sector, so this list
    // holds the grunt in the first case and must be empty in the second.
    std::vector<std::string> grunts = SimSoundsFrom(SimSoundsSince(), SimBody()->id);
    if (c.refusal) {
      EXPECT_EQ(Tagged(1)->ceilingdata, nullptr);
      EXPECT_EQ(grunts, std::vector<std::string>{"oof"});
      ASSERT_NE(SimPlayer()->messages, nullptr);
      ASSERT_EQ(SimPlayer()->messages->size(), queued + 1);
      // The stored message ends in a newline that the string constant lacks.
      EXPECT_EQ(std::string(SimPlayer()->messages->back()->content), std::string(c.refusal) + "\n");
    } else {
      // The wait is 150 tics although no row gives a delay, and the top is again 224 - 4 = 220.
      ExpectDoor(1, genRaise, 1, Units(220), Units(2), 150);
      EXPECT_TRUE(grunts.empty());
    }
  }
}

// The door starts at its full height here, so the checks cover the type, the speed and the sound
// of a door with no distance left to go.
TEST(GenLockedDoors, KindsSpeedsAndASoundEvenWhenOpen)
{
  struct {
    const char *special;
    vldoor_e type;
    fixed_t speed;
    const char *sound;
  } cases[] = {
      {"locked:trigger=S1:speed=slow:key=any", genRaise, Units(2), "doropn"},
      {"locked:trigger=S1:speed=normal:kind=o:key=any", genOpen, Units(4), "doropn"},
      {"locked:trigger=S1:speed=fast:key=any", genBlazeRaise, Units(8), "bdopn"},
      {"locked:trigger=S1:speed=turbo:kind=o:key=any", genBlazeOpen, Units(16), "bdopn"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.special);
    SimStart(kGen, best_compatibility);
    SimHearSounds();
    // One key is enough for key=any, so the red card opens every row of this table.
    SimPlayer()->cards[it_redcard] = vtrue;
    // Already at the top of its travel: it still sounds.
    Tagged(1)->ceilingheight = Units(220);
    line_t *line = TriggerLine(USE);
    line->special = (short)Special(c.special);
    line->tag = 1;
    Trigger(USE, MT_PLAYER, line);
    ExpectDoor(1, c.type, 1, Units(220), c.speed, 150);
    EXPECT_EQ(SimSoundsFrom(SimSoundsSince(), Tagged(1)->soundorg.id), std::vector<std::string>{c.sound});
    // The rows are all S1 lines, so a line that worked must have lost its special, even though the
    // ceiling had nowhere to go.
    EXPECT_EQ(line->special, 0);
  }
  // Walking sets off only the walk kinds, and only for players.
  RunCases({
      {"walked by a monster", "locked:trigger=WR:key=any", 1, WALK, MT_POSSESSED, nullptr},
  });
}

}  // namespace
