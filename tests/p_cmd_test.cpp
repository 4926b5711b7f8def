// Queued player commands on a generated map, run through real tics: a
// server running a client's queue (its limit, the order kept, each command
// at its own tic with one body think per command, so a burst replays the
// tics it was built in), a delta client's remote bodies (extrapolated when
// their queue is empty), the local client's commands built by the tic
// runner, weapon changes by compatibility level, and the sync-log lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cl_main.h"
#include "d_loop.h"
#include "d_player.h"
#include "g_compat.h"
#include "g_state.h"
#include "game_support.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "n_peer.h"
#include "p_cmd.h"
#include "p_tick.h"
#include "sim_support.h"
#include "sv_main.h"
#include "tables.h"
#include "test_support.h"

namespace {

// Four starts far apart in one room, so the bodies never meet.
const char *kFourStarts =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=256\n"
    "  rect 0,0 2048,2048\n"
    "thing 1 256,256 angle=0\n"
    "thing 2 256,1536 angle=0\n"
    "thing 3 1536,256 angle=90\n"
    "thing 4 1536,1536 angle=180\n";

// Every test here starts and ends with an empty peer list. The tests switch the process to server
// or client through globals, so TearDown puts the roles, the player slots and the two settings
// back, or the next test would inherit them.
class CommandTest : public ::testing::Test {
protected:
  void SetUp() override { N_InitPeers(); }
  void TearDown() override
  {
    N_InitPeers();
    netgame = netserver = solonet = vfalse;
    netsync = NET_SYNC_TYPE_NONE;
    consoleplayer = displayplayer = 0;
    sv_limit_player_commands = 1;
    cl_extrapolate_player_positions = 1;
  }
};

// Appends at the back, so the order of the calls is the order in the queue. The queue holds the
// pointer itself, so the command must not be freed here.
void Queue(netticcmd_queue_t *queue, int index, int tic, const ticcmd_t &cmd)
{
  netticcmd_t *c = P_GetNewBlankCommand();
  c->index = index;
  c->tic = tic;
  c->cmd = cmd;
  queue->push_back(c);
}

// Lists the command numbers from front to back, so one comparison checks both which commands are
// left and their order.
std::vector<int> Indexes(const netticcmd_queue_t *queue)
{
  std::vector<int> out;
  for (const netticcmd_t *c : *queue)
    out.push_back(c->index);
  return out;
}

// A server with a client peer playing slot `slot`; its run queue.
netticcmd_queue_t *ServerWithClient(int slot)
{
  // The tests call this after SimStart. The peer has to carry the slot number, since
  // SV_GetPlayerCommandLimit reports a slot that no peer plays as disconnected.
  SetDeltaRole(true);
  unsigned peer = N_PeerAdd();
  N_PeerGet(peer)->playernum = (unsigned)slot;
  netticcmd_queue_t *run = nullptr;
  EXPECT_TRUE(SV_GetCommandSync(slot, slot, nullptr, nullptr, nullptr, &run));
  return run;
}

int RunCount(int slot)
{
  // Starting from -1 keeps a lookup that fills nothing in from passing for a count of zero.
  int run = -1;
  SV_GetCommandSync(slot, slot, nullptr, &run, nullptr, nullptr);
  return run;
}

TEST_F(CommandTest, ALimitedServerRunsItsLimitAndKeepsTheRestInOrder)
{
  SimStart(kFourStarts, best_compatibility, 2);
  netticcmd_queue_t *run = ServerWithClient(1);
  mobj_t *mo = players[1].mo;
  ASSERT_NE(mo, nullptr);
  mo->momx = Units(4);  // moving: no standing allowance
  for (int i = 1; i <= 5; i++)
    Queue(run, i, 10 + i, SimCmd(50));

  gametic = 1;  // not a catch-up tic
  fixed_t x = mo->x;
  N_RunTic();
  // Five queued for a moving body gives a limit of 1, so command 1 runs and 2 to 5 wait. The next
  // tic takes command 2 from the front.
  EXPECT_EQ(Indexes(run), (std::vector<int>{2, 3, 4, 5}));
  EXPECT_EQ(RunCount(1), 1);
  EXPECT_GT(mo->x, x);

  N_RunTic();
  EXPECT_EQ(Indexes(run), (std::vector<int>{3, 4, 5}));
  EXPECT_EQ(RunCount(1), 2);

  // The server's own slot never runs commands, whatever it is given.
  mobj_t *own = players[0].mo;
  // The command is put straight into the player, past any queue. Unchanged position and zero
  // momentum together show that it was not run.
  fixed_t ownx = own->x;
  players[0].cmd = SimCmd(50);
  N_RunTic();
  EXPECT_EQ(own->x, ownx);
  EXPECT_EQ(own->momx, 0);
}

TEST_F(CommandTest, TheLimitFollowsTheQueueTheBodyAndTheTic)
{
  // Three players are started but a peer is added just for slot 1. That leaves slot 2 with a body
  // and no peer, which the check after the table needs.
  SimStart(kFourStarts, best_compatibility, 3);
  netticcmd_queue_t *run = ServerWithClient(1);
  player_t *p = &players[1];
  struct Case {
    const char *what;
    int queued;
    bool moving;
    bool dead;
    int tic;
    int limit_setting;
    unsigned limit;
  } cases[] = {
    {"an empty queue", 0, true, false, 1, 1, 0},
    {"the setting off", 9, true, false, 1, 0, 8},
    {"a dead player", 3, true, true, 1, 1, 8},
    {"standing still", 9, false, false, 1, 1, 2},
    {"two queued", 2, true, false, 1, 1, 1},
    {"three queued on a catch-up tic", 3, true, false, 140, 1, 2},
    {"eight queued", 8, true, false, 1, 1, 1},
    {"nine queued", 9, true, false, 1, 1, 2},
  };
  // Each row sets the queue, momentum, life, tic and setting afresh, so the rows can be reordered.
  // No tic is run, so the queue still has its full length when the limit is asked for.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    P_RecycleCommandQueue(run);
    for (int i = 0; i < c.queued; i++)
      Queue(run, i + 1, i, SimCmd(0));
    p->mo->momx = c.moving ? Units(1) : 0;
    p->playerstate = c.dead ? PST_DEAD : PST_LIVE;
    gametic = c.tic;
    sv_limit_player_commands = c.limit_setting;
    EXPECT_EQ(SV_GetPlayerCommandLimit(1), c.limit);
  }
  p->playerstate = PST_LIVE;

  // A body whose slot no peer plays, and a slot without a body.
  testing::internal::CaptureStdout();
  EXPECT_EQ(SV_GetPlayerCommandLimit(2), 0u);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("SV_GetPlayerCommandLimit: Player 2 disconnected\n"), std::string::npos);
  // The body pointer is taken away for one call and then put back, so the level still has its
  // player's body afterwards.
  mobj_t *body = p->mo;
  p->mo = nullptr;
  EXPECT_EQ(SV_GetPlayerCommandLimit(1), 0u);
  p->mo = body;
}

// Five commands that arrive together replay the five tics they were built
// in: each runs at its own tic, with one think of the body after it.
TEST_F(CommandTest, ABurstOfQueuedCommandsReplaysTheirTics)
{
  // Forward, side and turning moves are mixed, so that a command run out of order or with the
  // wrong number of thinks can show up in the final position, angle or momentum.
  const ticcmd_t cmds[5] = {SimCmd(50), SimCmd(50, 0, 300), SimCmd(50, 24), SimCmd(25, -40),
                            SimCmd(50, 0, -800)};

  // The reference run: the same five commands given one per tic, with no server or queue involved.
  SimStart(kFourStarts, best_compatibility, 2);
  const int start = leveltime;
  for (const ticcmd_t &c : cmds) {
    players[1].cmd = c;
    N_RunTic();
  }
  // Whole structs are copied, not pointers, because the second SimStart below sets the level up
  // again.
  const player_t alone = players[1];
  const mobj_t body = *players[1].mo;

  SimStart(kFourStarts, best_compatibility, 2);
  // Both runs must begin at the same level time, since the view bob compared below depends on it.
  ASSERT_EQ(leveltime, start);
  netticcmd_queue_t *run = ServerWithClient(1);
  // With the setting at 0 the limit is 8 instead of 1, so all five commands fit into one tic.
  sv_limit_player_commands = 0;
  for (int i = 0; i < 5; i++)
    Queue(run, i + 1, start + i, cmds[i]);
  N_RunTic();
  const mobj_t *mo = players[1].mo;

  EXPECT_TRUE(run->empty());
  EXPECT_EQ(RunCount(1), 5);
  // The body has lived through five tics but the level through one: replaying commands must not
  // advance the level clock.
  EXPECT_EQ(leveltime, start + 1);
  EXPECT_EQ(mo->x, body.x);
  EXPECT_EQ(mo->y, body.y);
  EXPECT_EQ(mo->z, body.z);
  EXPECT_EQ(mo->momx, body.momx);
  EXPECT_EQ(mo->momy, body.momy);
  EXPECT_EQ(mo->angle, body.angle);
  EXPECT_EQ(players[1].viewz, alone.viewz);
  EXPECT_EQ(players[1].bob, alone.bob);

  // The view bob of the last command was taken at that command's tic.
  int angle = (FINEANGLES / 20 * (start + 4)) & FINEMASK;
  fixed_t bob = FixedMul(players[1].bob / 2, finesine[angle]);
  // Guards the next check: if the bob at the first tic equalled the bob at the last, viewz could
  // not tell which tic was used. Each tic adds FINEANGLES / 20, so the two angles lie four such
  // steps apart.
  EXPECT_NE(bob, FixedMul(players[1].bob / 2, finesine[(FINEANGLES / 20 * start) & FINEMASK]));
  EXPECT_EQ(players[1].viewz, mo->z + players[1].viewheight + bob);
}

TEST_F(CommandTest, ADeltaClientExtrapolatesRemoteBodiesWithoutCommands)
{
  struct Case {
    const char *what;
    int slot;
    bool queued;
    int setting;
    bool drifts;  // the body moved by its momentum
  } cases[] = {
    {"a remote player without commands", 2, false, 1, true},
    {"the same with extrapolation off", 2, false, 0, false},
    {"the server's slot without commands", 0, false, 1, false},
    {"the local player without commands", 1, false, 1, false},
    {"a remote player with a command", 2, true, 1, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SimStart(kFourStarts, best_compatibility, 3);
    SetDeltaRole(false);
    consoleplayer = displayplayer = 1;
    // Drops the server peer left by the previous row before adding a new one.
    N_InitPeers();
    N_PeerAdd();
    cl_extrapolate_player_positions = c.setting;
    netticcmd_queue_t *run;
    ASSERT_TRUE(CL_GetCommandSync(c.slot, nullptr, nullptr, nullptr, &run));

    player_t *p = &players[c.slot];
    // Momentum is the sole source of movement, as the queued command is blank. A changed y
    // therefore means that the body had its think.
    p->mo->momy = Units(3);
    // Any nonzero count would do: running a command clears it to 0, while extrapolating leaves it
    // at 5.
    p->missed_command_count = 5;
    if (c.queued)
      Queue(run, 1, leveltime, SimCmd(0));
    fixed_t y = p->mo->y;
    N_RunTic();
    EXPECT_EQ(p->mo->y != y, c.drifts);
    EXPECT_EQ(p->missed_command_count, c.queued ? 0 : 5);
    if (c.queued) {
      int ran = 0;
      CL_GetCommandSync(c.slot, nullptr, &ran, nullptr, nullptr);
      EXPECT_EQ(ran, 1);
      EXPECT_TRUE(run->empty());
    }
  }
}

TEST_F(CommandTest, TheTicRunnerBuildsNumberedCommandsOnAClient)
{
  SimStart(kFourStarts, best_compatibility, 2);
  SetDeltaRole(false);
  consoleplayer = displayplayer = 1;
  unsigned server = N_PeerAdd();
  // Numbering starts here, so three tics build commands 1, 2 and 3.
  cl_local_command_index = 1;
  const int tic = gametic;

  EXPECT_EQ(D_RunHeadless(3), 3);
  netticcmd_queue_t *sync, *run;
  int ran = 0;
  ASSERT_TRUE(CL_GetCommandSync(1, nullptr, &ran, &sync, &run));
  // A command that has run stays in the sync queue until it is acknowledged, while the run queue
  // is emptied in the same tics.
  EXPECT_EQ(Indexes(sync), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(sync->front()->tic, tic);
  EXPECT_EQ(sync->back()->tic, tic + 2);
  EXPECT_TRUE(run->empty());
  EXPECT_EQ(ran, 3);
  // Each command built repacks the sync message at once.
  EXPECT_FALSE(N_PeerGet(server)->sync.outdated);
  EXPECT_EQ(N_PeerGet(server)->netcom.unreliable.toc.size(), 1u);
  EXPECT_EQ(CL_GetCurrentCommandIndex(), 3);
  EXPECT_FALSE(CL_RunningConsoleplayerCommands());

  // Acknowledged commands leave the front of the sync queue.
  P_RemoveOldCommands(3, sync);
  EXPECT_EQ(Indexes(sync), (std::vector<int>{3}));

  // Without its server a client builds nothing.
  N_InitPeers();
  testing::internal::CaptureStdout();
  P_BuildCommand();
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Server disconnected\n"), std::string::npos);
}

TEST_F(CommandTest, WeaponChangesByCompatibilityLevel)
{
  // The super shotgun is weapon 8, binary 1000. Level 6 without the option reads three bits, which
  // gives 0, the fist; with the fourth bit read it stays 8.
  struct Case {
    const char *what;
    int level;
    bool ssg_direct;
    int weapon;  // the four-bit field
    weapontype_t pending;
  } cases[] = {
    {"the fourth bit at level 6", wirplan_compatibility, false, wp_supershotgun, wp_fist},
    {"the fourth bit with the option", wirplan_compatibility, true, wp_supershotgun,
     wp_supershotgun},
    {"the fourth bit at the best level", best_compatibility, false, wp_supershotgun,
     wp_supershotgun},
    {"the shotgun key at level 6", wirplan_compatibility, false, wp_shotgun, wp_supershotgun},
    {"the shotgun key at the best level", best_compatibility, false, wp_shotgun, wp_shotgun},
    {"the fist key with a chainsaw at level 6", wirplan_compatibility, false, wp_fist,
     wp_chainsaw},
    {"a number past the table", best_compatibility, false, 15, wp_nochange},
    {"the ready weapon", best_compatibility, false, wp_pistol, wp_nochange},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SimStart(kFourStarts, c.level);
    turvel_comp[ZC_ALLOW_SSG_DIRECT].state = c.ssg_direct;
    player_t *p = SimPlayer();
    p->weaponowned[wp_shotgun] = p->weaponowned[wp_supershotgun] = vtrue;
    // The chainsaw is owned just in the fist row. Otherwise the first row, whose 8 is read as the
    // fist, could end up as the chainsaw.
    p->weaponowned[wp_chainsaw] = c.weapon == wp_fist;
    // Cleared before the tic, so a result of wp_nochange means that the command asked for no
    // change.
    p->pendingweapon = wp_nochange;
    SimTic(SimCmd(0, 0, 0, BT_CHANGE | (c.weapon << BT_WEAPONSHIFT)));
    EXPECT_EQ(p->pendingweapon, c.pending);
  }
  // TearDown does not reset this option, so the test does.
  turvel_comp[ZC_ALLOW_SSG_DIRECT].state = 0;
}

TEST_F(CommandTest, TheSyncLogWritesEachCommandAndPosition)
{
  std::string log = MakeTempDir() + "/sync.log";
  D_EnableLogChannel(LOG_SYNC, log.c_str());

  SimStart(kFourStarts, best_compatibility, 2);
  SetDeltaRole(false);
  consoleplayer = displayplayer = 1;
  N_PeerAdd();
  netticcmd_queue_t *sync, *run;
  ASSERT_TRUE(CL_GetCommandSync(1, nullptr, nullptr, &sync, &run));
  ticcmd_t cmd = SimCmd(50, -3, 640, BT_USE);
  cmd.consistancy = -2;
  cmd.chatchar = 'k';
  Queue(run, 7, 31, cmd);
  Queue(run, 8, 32, SimCmd(0));
  const int tic = gametic;
  N_RunTic();
  for (int i = 1; i <= 4; i++)
    Queue(sync, i, i, SimCmd(0));
  // Nothing is older than command 1, so this call logs its own line and removes nothing. The call
  // with 3 then removes 1 and 2.
  P_RemoveOldCommands(1, sync);
  P_RemoveOldCommands(3, sync);

  const player_t *p = &players[1];
  const mobj_t *mo = p->mo;
  char position[256];
  // Fixed-point values are shifted down to whole units. Dividing an angle by 11930464, about 2^32
  // / 360, gives whole degrees: 0x40000000 becomes 90.
  snprintf(position, sizeof(position),
           "(%d): 1: {%4d/%4d/%4d %4d/%4d/%4d %4d %4d/%4d/%4d/%4d %4d/%4u/%4u}\n", tic,
           mo->x >> 16, mo->y >> 16, mo->z >> 16, mo->momx >> 16, mo->momy >> 16, mo->momz >> 16,
           (int)(mo->angle / 11930464u), p->viewz >> 16, p->viewheight >> 16,
           p->deltaviewheight >> 16, p->bob >> 16, p->prev_viewz >> 16,
           (unsigned)(p->prev_viewangle / 11930464u), (unsigned)(p->prev_viewpitch / 11930464u));
  std::string text = ReadFileText(log);
  std::string t = std::to_string(tic);
  std::string expected = "{ 7/31 8/32 }\n"
                         "(" + t + "): {7/31 50 -3 640 -2 107 2}\n"
                         "(" + t + "): 1: {";
  EXPECT_EQ(text.substr(0, expected.size()), expected) << text;
  EXPECT_NE(text.find("(" + t + "): {8/32 0 0 0 0 0 0}\n"), std::string::npos) << text;
  // The second command's position is the last one written during the tic.
  EXPECT_NE(text.find(position), std::string::npos) << text << position;
  // N_RunTic moved gametic on by one, so the removals are logged under the following tic.
  const std::string t1 = std::to_string(tic + 1);
  EXPECT_NE(text.find("(" + t1 + ") P_RemoveOldCommands(1)\n(" + t1 +
                      ") P_RemoveOldCommands(3)\n"
                      "P_RemoveOldCommands: Removing command 1\n"
                      "P_RemoveOldCommands: Removing command 2\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(Indexes(sync), (std::vector<int>{3, 4}));
}

}  // namespace
