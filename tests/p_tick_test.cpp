// Thinker rings: pass order, thinkers added and removed during a pass,
// counted references, class rings, and when the play tic runs at all.

#include <gtest/gtest.h>

#include <string>

#include <cstdint>
#include <cstddef>
#include "d_player.h"
#include "g_compat.h"
#include "info.h"
#include "m_fixed.h"
#include "m_md5.h"
#include "p_mobj.h"
#include "p_user.h"
#include "sounds.h"
#include "vtypes.h"
#include "g_state.h"
#include "game_support.h"
#include "level_support.h"
#include "p_tick.h"
#include "z_zone.h"

namespace {

// The thinker must stay the first member: the ring links thinker_t, and TestThink casts the
// pointer it is given back to the whole struct.
struct test_thinker_t {
  thinker_t thinker;
  char name;
  void (*act)(test_thinker_t *self);
};

// One letter for each call of TestThink, in the order of the calls. The tests read the pass order
// from it.
std::string trace;

void TestThink(void *arg)
{
  test_thinker_t *t = (test_thinker_t *)arg;
  // The name is noted before act runs, so a thinker that removes itself or adds others still shows
  // its own place in the pass.
  trace += t->name;
  if (t->act)
    t->act(t);
}

test_thinker_t *Spawn(char name, void (*act)(test_thinker_t *) = nullptr)
{
  // Allocated under PU_LEVEL, the tag whose blocks the tests count to see when a thinker is really
  // freed.
  test_thinker_t *t = (test_thinker_t *)Z_Calloc(1, sizeof(*t), PU_LEVEL, NULL);
  t->name = name;
  t->act = act;
  t->thinker.function = TestThink;
  P_AddThinker(&t->thinker);
  return t;
}

mobj_t *SpawnMobj(uint64_t flags, int health, mobjtype_t type = MT_PLAYER)
{
  mobj_t *mo = P_SpawnMobj(0, 0, 0, type);
  mo->flags = flags;
  mo->health = health;
  // Spawning has already put the body in a class ring. Flags and health are overwritten after
  // that, so it must be classed again to match them.
  P_UpdateThinker(&mo->thinker);
  return mo;
}

// Counts what is linked in the ring, which for th_all includes removed thinkers not yet freed.
int CountClass(th_class cl)
{
  int n = 0;
  for (thinker_t *th = P_NextThinker(NULL, cl); th; th = P_NextThinker(th, cl))
    n++;
  return n;
}

// The act callbacks are plain function pointers, so their lambdas cannot capture; the thinker to
// remove reaches them through this global.
test_thinker_t *victim;

struct ThinkerTest : ::testing::Test {
  void SetUp() override
  {
    ResetGameState();
    LoadBareLevel();  // objects need a map to stand in
    trace.clear();
    victim = nullptr;
  }
};

TEST_F(ThinkerTest, PassRunsRingOrderAndNewThinkersLast)
{
  // Each pass adds one more 'd'. The first pass gives "abcd"; the second has the old 'd' and a new
  // one, "abcdd".
  Spawn('a', [](test_thinker_t *) { Spawn('d'); });
  Spawn('b');
  Spawn('c');
  P_RunThinkers();
  EXPECT_EQ(trace, "abcd");  // added during the pass, run in the same pass after all others
  EXPECT_FALSE(newthinkerpresent);
  P_RunThinkers();
  EXPECT_EQ(trace, "abcdabcdd");  // a's second spawn runs after the first
}

TEST_F(ThinkerTest, RemovalAheadInThePassFreesBeforeItRuns)
{
  // The pass has not reached 'b' when 'a' removes it. On reaching it, the pass frees the block
  // instead of calling TestThink, so 'b' leaves no letter.
  Spawn('a', [](test_thinker_t *) { P_RemoveThinker(&victim->thinker); });
  victim = Spawn('b');
  Spawn('c');
  size_t before = Z_BlockCount(PU_LEVEL);
  P_RunThinkers();
  EXPECT_EQ(trace, "ac");
  EXPECT_EQ(Z_BlockCount(PU_LEVEL), before - 1);
  EXPECT_EQ(CountClass(th_all), 2);
  EXPECT_EQ(CountClass(th_delete), 0);
}

TEST_F(ThinkerTest, SelfRemovalIsFreedByTheNextPass)
{
  // The pass is already past the thinker's function when the removal is asked for, so the freeing
  // has to wait until the next pass comes to it.
  Spawn('a', [](test_thinker_t *self) { P_RemoveThinker(&self->thinker); });
  Spawn('b');
  size_t before = Z_BlockCount(PU_LEVEL);
  P_RunThinkers();
  EXPECT_EQ(trace, "ab");
  EXPECT_EQ(Z_BlockCount(PU_LEVEL), before);  // still linked, now in th_delete
  EXPECT_EQ(CountClass(th_delete), 1);
  P_RunThinkers();
  EXPECT_EQ(trace, "abb");
  EXPECT_EQ(Z_BlockCount(PU_LEVEL), before - 1);
}

TEST_F(ThinkerTest, ReferencedRemovedThinkerStaysUntilReleased)
{
  mobj_t *target = SpawnMobj(0, 100);
  mobj_t *shooter = SpawnMobj(0, 100);
  P_SetTarget(&shooter->target, target);
  // Both pointers name the same body, and each counts as its own reference.
  P_SetTarget(&shooter->tracer, target);
  EXPECT_EQ(target->thinker.references, 2u);

  P_RemoveThinker(&target->thinker);
  // Taken after the removal, so the equal counts below show that neither pass freed the body while
  // it was referenced.
  size_t blocks = Z_BlockCount(PU_LEVEL);
  P_RunThinkers();
  P_RunThinkers();
  EXPECT_EQ(Z_BlockCount(PU_LEVEL), blocks);
  EXPECT_EQ(target->thinker.function, (think_t)P_RemoveThinkerDelayed);

  P_SetTarget(&shooter->target, NULL);
  P_RunThinkers();
  EXPECT_EQ(Z_BlockCount(PU_LEVEL), blocks);  // one reference left
  P_SetTarget(&shooter->tracer, NULL);
  P_RunThinkers();
  EXPECT_EQ(Z_BlockCount(PU_LEVEL), blocks - 1);
  // The shooter is now alone in the ring, so the target was unlinked as well as freed.
  EXPECT_EQ(P_NextThinker(NULL, th_all), &shooter->thinker);
  EXPECT_EQ(P_NextThinker(&shooter->thinker, th_all), nullptr);
}

TEST_F(ThinkerTest, IterationOfClassesAndStasis)
{
  EXPECT_EQ(P_NextThinker(NULL, th_enemies), nullptr);
  EXPECT_EQ(P_NextThinker(NULL, th_all), nullptr);

  test_thinker_t *a = Spawn('a');
  test_thinker_t *b = Spawn('b');
  test_thinker_t *c = Spawn('c');
  P_RemoveThinker(&b->thinker);
  // Existing thinkers keep their class when only the function changes: 'c' still counts in th_misc
  // below.
  c->thinker.function = NULL;  // a mover in stasis keeps its place and is skipped
  thinker_t *order[3];
  int n = 0;
  for (thinker_t *th = P_NextThinker(NULL, th_all); th; th = P_NextThinker(th, th_all))
    order[n++] = th;
  ASSERT_EQ(n, 3);  // removed ones included
  EXPECT_EQ(order[0], &a->thinker);
  EXPECT_EQ(order[1], &b->thinker);
  EXPECT_EQ(order[2], &c->thinker);
  // Removal moved 'b' from th_misc to th_delete, while its place in th_all stayed the same.
  EXPECT_EQ(CountClass(th_misc), 2);
  EXPECT_EQ(CountClass(th_delete), 1);
  P_RunThinkers();
  EXPECT_EQ(trace, "a");
}

TEST_F(ThinkerTest, ClassFollowsLifeAndFriendship)
{
  mobj_t *monster = SpawnMobj(MF_COUNTKILL, 60);
  // Has no MF_COUNTKILL, yet is classed as an enemy because of its type.
  mobj_t *skull = SpawnMobj(0, 100, MT_SKULL);
  mobj_t *dog = SpawnMobj(MF_COUNTKILL | MF_FRIEND, 500);
  SpawnMobj(0, 100);  // an item or decoration
  EXPECT_EQ(CountClass(th_enemies), 2);
  EXPECT_EQ(CountClass(th_friends), 1);
  EXPECT_EQ(CountClass(th_misc), 1);

  monster->health = 0;
  // Changing health or flags does not move a body by itself; it changes rings only here. Dead, the
  // monster goes from th_enemies to th_misc.
  P_UpdateThinker(&monster->thinker);
  EXPECT_EQ(CountClass(th_enemies), 1);
  EXPECT_EQ(CountClass(th_misc), 2);
  // Reclassing appends at the tail of the new ring.
  EXPECT_EQ(P_NextThinker(&skull->thinker, th_enemies), nullptr);

  monster->health = 60;
  monster->flags |= MF_FRIEND;
  P_UpdateThinker(&monster->thinker);
  // The dog was in the ring first, so the monster that changed sides follows it.
  EXPECT_EQ(P_NextThinker(&dog->thinker, th_friends), &monster->thinker);
}

// Under delta synchronisation player bodies think once per queued command,
// never in the pass; under command synchronisation they think in it.
TEST_F(ThinkerTest, DeltaSyncPassSkipsPlayerBodies)
{
  mobj_t *body = SpawnMobj(0, 100);
  body->player = &players[0];
  mobj_t *imp = SpawnMobj(0, 100, MT_TROOP);
  for (net_sync_type_e sync : {NET_SYNC_TYPE_COMMAND, NET_SYNC_TYPE_DELTA}) {
    netsync = sync;
    // Both bodies stand at x = 0, so 7 can turn into x only if the body's thinker ran in this
    // pass.
    body->PrevX = imp->PrevX = 7;  // a thinking object copies its position here first
    P_RunThinkers();
    EXPECT_EQ(imp->PrevX, imp->x) << sync;
    EXPECT_EQ(body->PrevX == body->x, sync != NET_SYNC_TYPE_DELTA) << sync;
  }
  // The global outlives the test, so it is put back for the next one.
  netsync = NET_SYNC_TYPE_NONE;
}

TEST_F(ThinkerTest, PlayTicRunsOnlyWhenTheWorldMoves)
{
  playeringame[0] = vtrue;
  struct Case {
    const char *what;
    int paused;
    int menu;
    vboolean demo, net;
    fixed_t viewz;
    gamestate_t state;
    bool runs;
  } cases[] = {
    {"playing", 0, 0, vfalse, vfalse, 0, GS_LEVEL, true},
    {"paused", 1, 0, vfalse, vfalse, 0, GS_LEVEL, false},
    {"menu, single player", 0, 1, vfalse, vfalse, 0, GS_LEVEL, false},
    {"menu before the level's first tic", 0, 1, vfalse, vfalse, 1, GS_LEVEL, true},
    {"menu during a demo", 0, 1, vtrue, vfalse, 0, GS_LEVEL, true},
    {"menu in a network game", 0, 1, vfalse, vtrue, 0, GS_LEVEL, true},
    {"not in a level", 0, 0, vfalse, vfalse, 0, GS_INTERMISSION, false},
  };
  for (const Case &c : cases) {
    paused = c.paused;
    menuactive = c.menu;
    demoplayback = c.demo;
    netgame = c.net;
    // The menu stops a single player game unless viewz is 1, the mark of a level that has not had
    // its first tic. The other cases use 0 to stay clear of it.
    players[0].viewz = c.viewz;
    gamestate = c.state;
    // Thinkers pile up from case to case, so the trace is only checked for being empty or not, and
    // leveltime is compared with its value before the tic.
    Spawn('t');
    trace.clear();
    int before = leveltime;
    P_Ticker();
    EXPECT_EQ(leveltime - before, c.runs ? 1 : 0) << c.what;
    EXPECT_EQ(!trace.empty(), c.runs) << c.what;
  }
}

}  // namespace
