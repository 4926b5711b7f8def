// Peers and packet framing on peers without a connection: numbering and
// walks of the peer table, what removing a peer does to its player, the
// packet a channel becomes (TOC bytes, bodies, channel flags), the walk of a
// received packet in TOC order, and the received packets that are refused,
// each with its line. No socket is opened here.

#include <gtest/gtest.h>

#include <enet/enet.h>

#include <string>
#include <vector>

#include "d_player.h"
#include "g_state.h"
#include "game_support.h"
#include "n_network.h"
#include "n_peer.h"
#include "p_cmd.h"
#include "test_support.h"

namespace {

// Each test begins with a reset game, an empty peer table and the server role. Tests then add
// peers directly with N_PeerAdd, so messages travel only through the peers' own buffers:
// N_PeerBeginMessage fills a channel, N_PeerGetPacket frames it, N_PeerLoadIncoming takes the
// bytes in and N_PeerLoadNextMessage steps through them. A test that needs the client role must
// switch it itself.
class PeerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetGameState();
    N_InitPeers();
    SetDeltaRole(true);
  }
  // The role and the peers are process-wide state, so both are put back here; otherwise the next
  // test in the same run could start inside a net game.
  void TearDown() override
  {
    N_InitPeers();
    netgame = netserver = vfalse;
    netsync = NET_SYNC_TYPE_NONE;
  }
};

// The iterator must start as null, and N_PeerIter sets it back to null when the walk ends. The
// check after the loop holds every caller's walk to that.
std::vector<unsigned> Walk(void)
{
  std::vector<unsigned> nums;
  netpeer_iter_t *it = nullptr;
  netpeer_t *np;
  while (N_PeerIter(&it, &np))
    nums.push_back(np->peernum);
  EXPECT_EQ(it, nullptr);
  return nums;
}

std::vector<uint8_t> Bytes(const ENetPacket *packet)
{
  return std::vector<uint8_t>(packet->data, packet->data + packet->dataLength);
}

// A body that names itself: a string.
void WriteBody(unsigned peernum, int chan, unsigned char type, const std::string &text)
{
  // The returned buffer belongs to the channel, and bodies are laid end to end in it, so the text
  // has to be written before the next message on that channel begins.
  pbuf_t *body = N_PeerBeginMessage(peernum, chan, type);
  M_PBufWriteString(body, text.c_str(), text.size());
}

std::string ReadBody(unsigned peernum)
{
  // Reads the message that the last N_PeerLoadNextMessage call stepped to, so it has to run before
  // the next step. The text is copied out before the buffer is freed, and a failed read gives an
  // empty string.
  buf_t text;
  M_BufferInit(&text);
  std::string out;
  if (M_PBufReadString(N_PeerGetIncomingMessageData(peernum), &text, 0))
    out = (const char *)M_BufferGetData(&text);
  M_BufferFree(&text);
  return out;
}

TEST_F(PeerTest, NumbersAreTheLowestFreeAndWalksAscend)
{
  EXPECT_EQ(N_PeerAdd(), 1u);
  EXPECT_EQ(N_PeerAdd(), 2u);
  EXPECT_EQ(N_PeerAdd(), 3u);
  // With 1 free again and 2 and 3 taken, the next peer gets 1, not 4. The walk then shows 1 first
  // although it was added last, so the order follows the numbers.
  N_PeerRemove(N_PeerGet(1));
  EXPECT_EQ(Walk(), (std::vector<unsigned>{2, 3}));
  EXPECT_EQ(N_PeerAdd(), 1u);
  EXPECT_EQ(Walk(), (std::vector<unsigned>{1, 2, 3}));
  EXPECT_EQ(N_PeerGetCount(), 3u);

  // Removing the peer a walk stands on lets the walk go on.
  netpeer_iter_t *it = nullptr;
  netpeer_t *np;
  std::vector<unsigned> seen;
  while (N_PeerIter(&it, &np)) {
    // The number is noted before the removal, since np must not be used once its peer is gone.
    seen.push_back(np->peernum);
    if (np->peernum == 2)
      N_PeerIterRemove(it);
  }
  EXPECT_EQ(seen, (std::vector<unsigned>{1, 2, 3}));
  EXPECT_EQ(Walk(), (std::vector<unsigned>{1, 3}));
  EXPECT_EQ(N_PeerAdd(), 2u);

  // Peer number and slot differ on purpose: a lookup that confused the two would find peer 2 for
  // slot 2. Slot 3 has no player, so its lookup gives 0 even though peer 3 exists; 0 can mean
  // "none" because numbering starts at 1.
  N_PeerGet(3)->playernum = 2;
  EXPECT_EQ(N_PeerForPlayer(2), N_PeerGet(3));
  EXPECT_EQ(N_PeerGetNumForPlayer(2), 3u);
  EXPECT_EQ(N_PeerGetNumForPlayer(3), 0u);
  EXPECT_EQ(CL_GetServerPeer(), N_PeerGet(1));
  // The peers here have no connection, yet looking up a null one must not match any of them.
  EXPECT_EQ(N_PeerForPeer(nullptr), 0u);

  N_PeerGet(3)->sync.initialized = N_PeerGet(3)->sync.outdated = vtrue;
  N_PeerResetSync(3);
  EXPECT_FALSE(N_PeerGet(3)->sync.initialized);
  EXPECT_FALSE(N_PeerGet(3)->sync.outdated);
}

TEST_F(PeerTest, RemovingAPeerTakesOutOnlyAServersClientSlot)
{
  struct Case {
    const char *what;
    bool server;
    unsigned playernum;
    playerstate_t after;
  } cases[] = {
    {"a server's peer in slot 2", true, 2, PST_DISCONNECTED},
    {"a server's peer without a slot", true, 0, PST_LIVE},
    {"a client's server peer", false, 0, PST_LIVE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    SetDeltaRole(c.server);
    for (player_t &p : players)
      p.playerstate = PST_LIVE;
    // Each case ends with its peer removed, so the number is 1 every time, which the expected
    // "Removing peer 1" line relies on.
    unsigned num = N_PeerAdd();
    netpeer_t *np = N_PeerGet(num);
    np->playernum = c.playernum;
    // One command goes into a run queue and one into a sync queue, under different slots, so a
    // removal that emptied only one kind of queue or one slot would show in the pool count.
    np->sync.commands[1].run_queue.push_back(P_GetNewBlankCommand());
    np->sync.commands[3].sync_queue.push_back(P_GetNewBlankCommand());
    // Counted after both commands were taken out, so the free count must rise by exactly 2 when
    // the removal hands them back.
    size_t pool = P_BlankCommandCount();

    testing::internal::CaptureStdout();
    N_PeerRemove(np);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Removing peer 1 0.0.0.0:0\n"), std::string::npos) << out;
    // For the two cases with playernum 0 this looks at slot 0, which must stay live: 0 marks a
    // peer without a slot, not a player to disconnect.
    EXPECT_EQ(players[c.playernum].playerstate, c.after);
    for (int i = 0; i < MAXPLAYERS; i++) {
      if (i != (int)c.playernum) {
        EXPECT_EQ(players[i].playerstate, PST_LIVE);
      }
    }
    EXPECT_EQ(P_BlankCommandCount(), pool + 2);
    EXPECT_EQ(N_PeerGetCount(), 0u);
  }
}

TEST_F(PeerTest, ThreeReliableMessagesLeaveAsOnePacketAndAreWalkedInOrder)
{
  // One peer only sends and the other only receives, so the bytes pass from an outgoing channel to
  // a separate incoming one.
  unsigned out = N_PeerAdd(), in = N_PeerAdd();
  WriteBody(out, NET_CHANNEL_RELIABLE, nm_setup, "setup");
  WriteBody(out, NET_CHANNEL_RELIABLE, nm_servermessage, "first");
  WriteBody(out, NET_CHANNEL_RELIABLE, nm_servermessage, "second");
  ENetPacket *packet = N_PeerGetPacket(out, NET_CHANNEL_RELIABLE);
  // A fixstr body is one byte of header and its text.
  const std::vector<uint8_t> toc = {0x83, 0x00, 0x01, 0x06, 0x03, 0x0C, 0x03};
  std::vector<uint8_t> bytes = Bytes(packet);
  ASSERT_GE(bytes.size(), toc.size());
  // 0x83 opens a MessagePack map of 3 entries, each a body offset followed by a message type.
  // "setup" takes 1 + 5 = 6 bytes, so "first" starts at 6; it takes 6 more, so "second" starts at
  // 12 (0x0C). Offsets count from the end of the TOC.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 7), toc);
  EXPECT_EQ(bytes.size(), 7u + 6 + 6 + 7);
  EXPECT_EQ(bytes[7], 0xA5);  // "setup"
  EXPECT_TRUE(packet->flags & ENET_PACKET_FLAG_RELIABLE);

  ASSERT_TRUE(N_PeerLoadIncoming(in, packet->data, packet->dataLength));
  // Destroyed before the walk, which therefore has to work from what the peer kept and not from
  // the packet's memory.
  enet_packet_destroy(packet);
  std::vector<std::pair<unsigned, std::string>> walked;
  unsigned char type;
  while (N_PeerLoadNextMessage(in, &type))
    walked.push_back({type, ReadBody(in)});
  EXPECT_EQ(walked, (std::vector<std::pair<unsigned, std::string>>{
                        {1, "setup"}, {3, "first"}, {3, "second"}}));

  // The unreliable channel is a packet of its own, sent unsequenced.
  WriteBody(out, NET_CHANNEL_UNRELIABLE, nm_sync, "sync");
  packet = N_PeerGetPacket(out, NET_CHANNEL_UNRELIABLE);
  // The offset is 0 although the reliable channel still holds three messages: each channel has its
  // own TOC and bodies.
  EXPECT_EQ(Bytes(packet), (std::vector<uint8_t>{0x81, 0x00, 0x04, 0xA4, 's', 'y', 'n', 'c'}));
  EXPECT_TRUE(packet->flags & ENET_PACKET_FLAG_UNSEQUENCED);
  enet_packet_destroy(packet);

  // Building a packet leaves the channel as it was; clearing empties it.
  packet = N_PeerGetPacket(out, NET_CHANNEL_RELIABLE);
  // The same 26 bytes as before, 7 of TOC and 19 of bodies.
  EXPECT_EQ(packet->dataLength, 26u);
  enet_packet_destroy(packet);
  N_PeerClearReliable(out);
  EXPECT_TRUE(N_PeerGet(out)->netcom.reliable.toc.empty());
  WriteBody(out, NET_CHANNEL_RELIABLE, nm_servermessage, "again");
  packet = N_PeerGetPacket(out, NET_CHANNEL_RELIABLE);
  EXPECT_EQ(Bytes(packet)[0], 0x81);
  // Offset 0 shows that clearing dropped the bodies along with the TOC; with the 19 old bytes left
  // in place it would be 0x13.
  EXPECT_EQ(Bytes(packet)[1], 0x00);
  enet_packet_destroy(packet);
}

TEST_F(PeerTest, MalformedPacketsAreRefusedWithTheirLines)
{
  // A TOC that cannot be read refuses the whole packet at loading. A bad offset passes loading and
  // stops the walk only when its entry is reached, so the messages before it are still delivered.
  // Offsets must rise strictly and stay inside the bodies, but the first need not be 0: with
  // offsets 1, 0, 2 the first message is walked, 0 <= 1 ends the walk, and the valid 2 is never
  // reached.
  struct Case {
    const char *what;
    std::vector<uint8_t> packet;
    bool loaded;                  // N_PeerLoadIncoming's answer
    std::vector<unsigned> types;  // the messages walked before the walk stops
    const char *line;             // printed; null for none
  } cases[] = {
    {"a lone empty map", {0x80}, false, {}, "N_PeerLoadIncoming: Received empty packet.\n"},
    {"a TOC without bodies", {0x81, 0x00, 0x01}, false, {},
     "N_PeerLoadIncoming: Received empty packet.\n"},
    {"a count beyond the packet", {0x8F, 0x00, 0x01, 0xAA}, false, {},
     "Error reading map: 15 entries do not fit in 3 bytes\nPacket data: 8F 00 01 AA \n"},
    {"a count of four billion", {0xDF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x01}, false, {},
     "Error reading map: 4294967295 entries do not fit"},
    {"no map at all", {0x92, 0x00, 0x01}, false, {}, "Error reading map: "},
    {"an index cut short", {0x82, 0x00, 0x01, 0xCD, 0x00}, false, {},
     "Error reading message index: "},
    {"a type above a byte", {0x81, 0x00, 0xCD, 0x01, 0x00, 0xAA}, false, {},
     "Error reading message type: "},
    {"an offset past the end", {0x82, 0x00, 0x01, 0x05, 0x03, 0xAA}, true, {1},
     "N_PeerLoadNextMessage: Invalid message index (5 >= 1).\n"},
    {"descending offsets", {0x83, 0x01, 0x01, 0x00, 0x03, 0x02, 0x03, 0xAA, 0xBB, 0xCC}, true, {1},
     "N_PeerLoadNextMessage: Invalid message index (0 <= 1).\n"},
    {"one offset twice", {0x82, 0x00, 0x01, 0x00, 0x03, 0xAA}, true, {1},
     "N_PeerLoadNextMessage: Invalid message index (0 <= 0).\n"},
    {"an unknown type is still walked", {0x82, 0x00, 0x2A, 0x01, 0x03, 0xAA, 0xBB}, true, {42, 3},
     nullptr},
  };
  unsigned peer = N_PeerAdd();
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // A packet that came before leaves nothing behind.
    WriteBody(peer, NET_CHANNEL_RELIABLE, nm_setup, "stale");
    ENetPacket *stale = N_PeerGetPacket(peer, NET_CHANNEL_RELIABLE);
    ASSERT_TRUE(N_PeerLoadIncoming(peer, stale->data, stale->dataLength));
    enet_packet_destroy(stale);
    // Without this the stale messages would pile up in the channel from case to case.
    N_PeerClearReliable(peer);

    testing::internal::CaptureStdout();
    bool loaded = N_PeerLoadIncoming(peer, c.packet.data(), c.packet.size());
    std::vector<unsigned> types;
    unsigned char type;
    // Walked even after a refused load, which must yield nothing: a message of type 1 here would
    // be the stale one.
    while (N_PeerLoadNextMessage(peer, &type))
      types.push_back(type);
    // Once stopped, the walk stays stopped.
    EXPECT_FALSE(N_PeerLoadNextMessage(peer, &type));
    std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(loaded, c.loaded);
    EXPECT_EQ(types, c.types);
    if (c.line)
      EXPECT_NE(out.find(c.line), std::string::npos) << out;
    else
      EXPECT_EQ(out, "");
  }
}

TEST_F(PeerTest, CommandQueueAccessors)
{
  SetDeltaRole(false);
  int received = -1, run = -1;
  netticcmd_queue_t *sync = nullptr, *runq = nullptr;
  // A client keeps its command queues in its server peer, so with no peer added there is nothing
  // to read or update and the calls answer false.
  EXPECT_FALSE(CL_GetCommandSync(1, &received, &run, &sync, &runq));
  EXPECT_FALSE(CL_UpdateCommandsRunSync(1, 5));

  unsigned server = N_PeerAdd();
  EXPECT_TRUE(CL_UpdateCommandsRunSync(2, 5));
  EXPECT_TRUE(CL_UpdateCommandsReceivedSync(2, 7));
  EXPECT_TRUE(CL_GetCommandSync(2, &received, &run, &sync, &runq));
  EXPECT_EQ(received, 7);
  EXPECT_EQ(run, 5);
  // The accessors hand out the peer's own queues, not copies, so what a caller does to them
  // changes the peer.
  EXPECT_EQ(sync, &N_PeerGet(server)->sync.commands[2].sync_queue);
  EXPECT_EQ(runq, &N_PeerGet(server)->sync.commands[2].run_queue);
  // Each output may be null when the caller doesn't need it; the answer still tells whether the
  // slot was found.
  EXPECT_TRUE(CL_GetCommandSync(2, nullptr, nullptr, nullptr, nullptr));
  EXPECT_FALSE(CL_GetCommandSync(MAXPLAYERS, nullptr, nullptr, nullptr, nullptr));

  // The server finds a player's queues in the peer that plays the slot.
  SetDeltaRole(true);
  unsigned other = N_PeerAdd();
  N_PeerGet(other)->playernum = 3;
  // The first argument is a player slot, not a peer number: peer 2 exists but plays slot 3, so
  // slot 2 has no queues. The second argument picks whose commands are meant within that peer.
  EXPECT_FALSE(SV_GetCommandSync(2, 2, nullptr, nullptr, nullptr, &runq));
  EXPECT_TRUE(SV_UpdateCommandsRunSync(3, 1, 9));
  EXPECT_TRUE(SV_UpdateCommandsReceivedSync(3, 1, 11));
  EXPECT_TRUE(SV_GetCommandSync(3, 1, &received, &run, &sync, &runq));
  EXPECT_EQ(received, 11);
  EXPECT_EQ(run, 9);
  EXPECT_EQ(runq, &N_PeerGet(other)->sync.commands[1].run_queue);
}

TEST_F(PeerTest, ProgrammingErrorsAreFatal)
{
  unsigned peer = N_PeerAdd();
  struct Case {
    const char *what;
    // A plain function pointer, so the lambdas below cannot capture and the one valid peer number
    // is passed in.
    void (*call)(unsigned peer);
    const char *message;
  } cases[] = {
    {"a message to no peer", [](unsigned) { N_PeerBeginMessage(9, NET_CHANNEL_RELIABLE, 1); },
     "N_PeerBeginMessage: Invalid peer number 9."},
    {"a message on channel 2", [](unsigned p) { N_PeerBeginMessage(p, NET_CHANNEL_MAX, 1); },
     "N_PeerBeginMessage: Invalid network channel 2."},
    {"a packet of no peer", [](unsigned) { N_PeerGetPacket(9, NET_CHANNEL_RELIABLE); },
     "N_PeerGetPacket: Invalid peer number 9."},
    {"a packet of channel -1", [](unsigned p) { N_PeerGetPacket(p, -1); },
     "N_PeerGetPacket: Invalid network channel -1."},
    {"clearing no peer", [](unsigned) { N_PeerClearUnreliable(9); },
     "N_PeerClearUnreliable: Invalid peer number 9."},
    {"the next message of no peer",
     [](unsigned) {
       unsigned char t;
       N_PeerLoadNextMessage(9, &t);
     },
     "N_PeerLoadNextMessage: Invalid peer number 9."},
    {"connecting no peer", [](unsigned) { N_PeerSetConnected(9, nullptr); },
     "N_PeerSetConnected: Invalid peer 9."},
    {"resetting no peer", [](unsigned) { N_PeerResetSync(9); },
     "N_PeerResetSync: Invalid peer number 9."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // The statement runs in a child process, so a fatal exit leaves this process and its peer
    // table intact for the next case. Death tests match only stderr, hence the redirection of
    // stdout before the call. The message is a regular expression that may match anywhere in the
    // output.
    EXPECT_EXIT(
        {
          StdoutToStderr();
          c.call(peer);
        },
        testing::ExitedWithCode(255), c.message);
  }
}

}  // namespace
