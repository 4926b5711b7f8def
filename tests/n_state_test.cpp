// Game-state snapshots on a generated map: the store (one snapshot per tic,
// buffers recycled through the spare queue, dropping by tic), deltas that
// rebuild the newest snapshot byte for byte, loading a snapshot back into
// the world, bad deltas and snapshots refused with nothing changed, and the
// server's clean-up of snapshots and forwarded commands after a pass.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d_player.h"
#include "g_compat.h"
#include "g_state.h"
#include "game_support.h"
#include "m_delta.h"
#include "n_network.h"
#include "n_peer.h"
#include "n_proto.h"
#include "n_state.h"
#include "p_cmd.h"
#include "sim_support.h"
#include "sv_main.h"
#include "test_support.h"
#include "z_zone.h"

namespace {

class StateTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    SimStart(kSimMovers, best_compatibility);
    M_InitDeltas();
    N_InitPeers();
    N_InitStates();
    SetDeltaRole(true);
  }
  void TearDown() override
  {
    N_InitPeers();
    N_InitStates();
    netgame = netserver = solonet = vfalse;
    netsync = NET_SYNC_TYPE_NONE;
  }
};

std::string Data(const game_state_t *gs)
{
  return std::string((const char *)M_PBufGetData(gs->data), M_PBufGetSize(gs->data));
}

void SaveAt(int tic)
{
  gametic = tic;
  N_SaveState();
}

TEST_F(StateTest, TheStoreKeepsOneSnapshotPerTicAndRecyclesItsBuffers)
{
  SaveAt(10);
  SaveAt(10);  // a tic run again replaces its snapshot
  EXPECT_EQ(N_StateCount(), 1u);
  EXPECT_EQ(N_SpareStateBufferCount(), 1u);
  EXPECT_EQ(N_GetLatestState()->tic, 10);

  for (int tic = 11; tic <= 14; tic++)
    SaveAt(tic);
  EXPECT_EQ(N_SpareStateBufferCount(), 0u) << "new snapshots take the spare buffer first";
  N_RemoveOldStates(12);
  EXPECT_EQ(N_GetState(11), nullptr);
  EXPECT_NE(N_GetState(12), nullptr) << "the given tic itself stays";
  EXPECT_EQ(N_StateCount(), 3u);
  EXPECT_EQ(N_SpareStateBufferCount(), 2u);

  // The newest is never dropped: the next setup sends it.
  N_RemoveOldStates(100);
  EXPECT_EQ(N_StateCount(), 1u);
  EXPECT_EQ(N_GetLatestState()->tic, 14);

  N_ClearStates();
  EXPECT_EQ(N_StateCount(), 0u);
  EXPECT_EQ(N_GetLatestState(), nullptr);
  EXPECT_EQ(N_SpareStateBufferCount(), 5u);
}

TEST_F(StateTest, ADeltaRebuildsTheNewestSnapshotAndBadOnesChangeNothing)
{
  SaveAt(gametic);
  int base = gametic;
  SimTics(20, SimCmd(50, 10, 300));
  SaveAt(gametic);
  int newest = gametic;
  std::string expected = Data(N_GetLatestState());

  game_state_delta_t delta;
  M_BufferInit(&delta.data);
  ASSERT_TRUE(N_BuildStateDelta(base, &delta));
  EXPECT_EQ(delta.from_tic, base);
  EXPECT_EQ(delta.to_tic, newest);
  EXPECT_LT(M_BufferGetSize(&delta.data), expected.size() / 4);
  EXPECT_FALSE(N_BuildStateDelta(base - 1, &delta)) << "no snapshot there";

  // The client's side: it holds the base only.
  N_RemoveStateAt(newest);
  N_SetLatestState(N_GetState(base));
  ASSERT_TRUE(N_ApplyStateDelta(&delta));
  EXPECT_EQ(N_GetLatestState()->tic, newest);
  EXPECT_EQ(Data(N_GetLatestState()), expected);

  struct Case {
    const char *what;
    int from;
    bool damage;
  } cases[] = {
    {"missing base", base - 5, false},
    {"damaged delta", base, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    N_RemoveStateAt(newest);
    N_SetLatestState(N_GetState(base));
    game_state_delta_t bad;
    M_BufferInit(&bad.data);
    M_BufferWrite(&bad.data, M_BufferGetData(&delta.data), M_BufferGetSize(&delta.data));
    bad.from_tic = c.from;
    bad.to_tic = newest;
    if (c.damage)
      M_BufferGetData(&bad.data)[0] ^= 0xFF;  // the source checksum
    size_t count = N_StateCount();
    EXPECT_FALSE(N_ApplyStateDelta(&bad));
    EXPECT_EQ(N_StateCount(), count);
    EXPECT_EQ(N_GetLatestState()->tic, base);
    M_BufferFree(&bad.data);
  }
  M_BufferFree(&delta.data);
}

TEST_F(StateTest, ASnapshotLoadsBackAndACutOneIsRefused)
{
  // The server's tics take a snapshot each.
  SimTics(5, SimCmd(40));
  int tic = N_GetLatestState()->tic;
  std::string world = SimDump();
  SimTics(30, SimCmd(-40, 20, 500));
  ASSERT_NE(SimDump(), world);

  ASSERT_TRUE(N_LoadState(tic, vfalse));
  EXPECT_EQ(gametic, tic);
  EXPECT_EQ(SimDump(), world);
  EXPECT_FALSE(N_LoadState(tic - 100, vfalse)) << "no snapshot there";

  // A client loads a snapshot every tic: each load frees all of the world it
  // replaces, the things' sector links included, so the same snapshot loaded
  // again holds the same level memory.
  size_t held = Z_TagBytes(PU_LEVEL) + Z_TagBytes(PU_LEVSPEC);
  for (int i = 0; i < 3; i++)
    ASSERT_TRUE(N_LoadState(tic, vfalse));
  EXPECT_EQ(Z_TagBytes(PU_LEVEL) + Z_TagBytes(PU_LEVSPEC), held);

  // A snapshot cut short is refused before anything of the world changes
  // (the tics run first: a tic run again takes its snapshot anew).
  SimTics(3, SimCmd(40));
  std::string moved = SimDump();
  game_state_t *gs = N_GetState(tic);
  M_BufferTruncate(&gs->data->buf, M_PBufGetSize(gs->data) - 3);
  EXPECT_FALSE(N_LoadState(tic, vfalse));
  EXPECT_EQ(SimDump(), moved);
}

TEST_F(StateTest, TheCleanupKeepsWhatAPeerStillNeeds)
{
  for (int tic = 90; tic < 130; tic++)
    SaveAt(tic);
  gametic = 130;

  struct Case {
    const char *what;
    std::vector<int> acks;
    int oldest_kept;
    int now = 130;
  } cases[] = {
    {"acknowledged 120 and 95", {120, 95}, 95},
    {"a lone peer at 0 keeps the newest", {0}, 129},
    {"an acknowledgement ahead of the game holds nothing back", {200, 100}, 100},
    // Its base goes, and the peer gets a fresh setup instead (below).
    {"a peer over five seconds behind holds nothing back", {100, 128}, 128, 100 + 5 * 35 + 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    for (int tic = 90; tic < 130; tic++)
      if (!N_GetState(tic))
        SaveAt(tic);
    N_SetLatestState(N_GetState(129));
    gametic = c.now;
    N_InitPeers();
    for (size_t i = 0; i < c.acks.size(); i++) {
      netpeer_t *np = N_PeerGet(N_PeerAdd());
      np->playernum = (unsigned)i + 1;
      np->sync.tic = c.acks[i];
    }
    SV_CleanupOldCommandsAndStates();
    EXPECT_EQ(N_GetState(c.oldest_kept - 1), nullptr);
    EXPECT_NE(N_GetState(c.oldest_kept), nullptr);
    EXPECT_NE(N_GetState(129), nullptr);
  }

  // Forwarded commands a peer acknowledged go; its own player's stay.
  N_InitPeers();
  netpeer_t *np = N_PeerGet(N_PeerAdd());
  np->playernum = 1;
  for (int p : {1, 2}) {
    for (int index = 1; index <= 4; index++) {
      netticcmd_t *c = P_GetNewBlankCommand();
      c->index = index;
      np->sync.commands[p].sync_queue.push_back(c);
    }
    np->sync.commands[p].received = 2;
  }
  SV_CleanupOldCommandsAndStates();
  EXPECT_EQ(np->sync.commands[1].sync_queue.size(), 4u);
  EXPECT_EQ(np->sync.commands[2].sync_queue.size(), 2u);
  EXPECT_EQ(np->sync.commands[2].sync_queue.front()->index, 3);
}

TEST_F(StateTest, TheServerSendsSetupsAndDeltasAndStartsOverAPeerWhoseBaseIsGone)
{
  playeringame[0] = vtrue;
  unsigned peernum = N_PeerAdd();
  SV_SetupNewPeer(peernum);
  netpeer_t *np = N_PeerGet(peernum);
  ASSERT_EQ(np->playernum, 1u);

  // A tic of the server: the snapshot, then the setup to the new peer.
  gametic++;
  SaveAt(gametic);
  SV_SendSetup(1);
  EXPECT_TRUE(np->sync.initialized);
  EXPECT_EQ(np->sync.tic, gametic);
  EXPECT_EQ(np->netcom.reliable.toc.size(), 1u);
  EXPECT_EQ(np->netcom.reliable.toc[0].type, nm_setup);

  // Next tics: one sync with the delta from the acknowledged snapshot.
  int acked = gametic;
  SaveAt(gametic + 3);
  np->sync.outdated = vtrue;
  N_UpdateSync();
  EXPECT_FALSE(np->sync.outdated);
  EXPECT_EQ(np->sync.delta.from_tic, acked);
  EXPECT_EQ(np->sync.delta.to_tic, gametic);
  EXPECT_EQ(np->netcom.unreliable.toc.size(), 1u);

  // A base that is gone gives the peer a new setup instead of stopping.
  N_RemoveStateAt(acked);
  np->sync.outdated = vtrue;
  N_UpdateSync();
  EXPECT_FALSE(np->sync.initialized);
  SV_ResyncPeers();
  EXPECT_FALSE(np->sync.initialized);
}

}  // namespace
