// Network messages and their handlers on peers without a connection: the
// wire form of the messages (round trips, bounds, the range and error
// lines), the role refusals, admission to slots 1 to 3, chat relays and
// forged senders, preference keys, what a client's sync message may change
// on the server (its own commands only, a bounded queue, acknowledgements)
// and what a server's sync message changes on a client, and messages cut
// short at every byte in either role. No socket is opened here.

#include <gtest/gtest.h>

#include <enet/enet.h>

#include <functional>
#include <string>
#include <vector>

#include "cl_main.h"
#include "d_player.h"
#include "g_state.h"
#include "game_support.h"
#include "m_pbuf.h"
#include "n_msg.h"
#include "n_network.h"
#include "n_peer.h"
#include "n_proto.h"
#include "net_packets.h"
#include "p_cmd.h"
#include "p_user.h"
#include "test_support.h"
#include "z_zone.h"

namespace {

class ProtoTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    ResetGameState();
    N_InitPeers();
    P_InitCommands();
    for (int i = 0; i < MAXPLAYERS; i++)
      P_SetName(i, Z_Strdup(("Player " + std::to_string(i)).c_str(), PU_STATIC, NULL));
    CL_SetReceivedSetup(vfalse);
  }
  void TearDown() override
  {
    N_InitPeers();
    netgame = netserver = solonet = vfalse;
    netsync = NET_SYNC_TYPE_NONE;
    consoleplayer = displayplayer = 0;
    CL_SetReceivedSetup(vfalse);
  }

  // A delta server with clients in slots 1 to 3 (peers 1 to 3).
  void StartServer(int clients = 3)
  {
    SetDeltaRole(true);
    consoleplayer = displayplayer = 0;
    for (int i = 0; i < MAXPLAYERS; i++) {
      playeringame[i] = i == 0;
      players[i].playerstate = PST_LIVE;
    }
    for (int i = 0; i < clients; i++) {
      unsigned num = N_PeerAdd();
      SV_SetupNewPeer(num);
    }
  }
};

// Handles a packet from the peer; what the handlers printed.
std::string Handle(unsigned peernum, const Bytes &bytes)
{
  testing::internal::CaptureStdout();
  N_HandlePacket(peernum, bytes.data(), bytes.size());
  return testing::internal::GetCapturedStdout();
}

std::vector<int> Indices(const netticcmd_queue_t &q)
{
  std::vector<int> out;
  for (const netticcmd_t *c : q)
    out.push_back(c->index);
  return out;
}

// Runs fn with the incoming channel of peer 1 holding the one message.
template <typename F>
std::string Unpack(unsigned char type, const Writer &w, F fn)
{
  Bytes bytes = Packet({{type, w}});
  testing::internal::CaptureStdout();
  N_PeerLoadIncoming(1, bytes.data(), bytes.size());
  unsigned char t;
  N_PeerLoadNextMessage(1, &t);
  fn();
  return testing::internal::GetCapturedStdout();
}

TEST_F(ProtoTest, AdmissionGivesSlotsOneToThreeAndRefusesTheFourth)
{
  StartServer();
  for (unsigned i = 1; i <= 3; i++) {
    EXPECT_EQ(N_PeerGet(i)->playernum, i);
    EXPECT_TRUE(playeringame[i]);
    EXPECT_EQ(players[i].playerstate, PST_REBORN);
  }
  unsigned fourth = N_PeerAdd();
  testing::internal::CaptureStdout();
  SV_SetupNewPeer(fourth);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("N_DisconnectPeer: Disconnecting peer 4"), std::string::npos) << out;
  EXPECT_EQ(N_PeerGet(fourth)->playernum, 0u);
  EXPECT_NE(N_PeerGet(fourth)->disconnect_time, 0);
  // Slot 0 stays the server's: no peer plays it, so nothing is sent there.
  EXPECT_EQ(N_PeerForPlayer(0), nullptr);

  // A leaving player's slot is given again only once the tic freed it.
  testing::internal::CaptureStdout();
  N_PeerRemove(N_PeerGet(2));
  unsigned again = N_PeerAdd();
  SV_SetupNewPeer(again);
  EXPECT_EQ(N_PeerGet(again)->playernum, 0u);
  unsigned later = N_PeerAdd();
  playeringame[2] = vfalse;
  players[2].playerstate = PST_LIVE;
  SV_SetupNewPeer(later);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(N_PeerGet(later)->playernum, 2u);
}

TEST_F(ProtoTest, RolesRefuseMessagesAndTheRestOfThePacket)
{
  struct Case {
    const char *what;
    bool server;
    unsigned char type;
    const char *refusal;
  } cases[] = {
    {"setup on a server", true, nm_setup, "Erroneously received message [setup] from a client"},
    {"auth response on a server", true, nm_authresponse,
     "Erroneously received message [authorization response] from a client"},
    {"server message on a server", true, nm_servermessage,
     "Erroneously received message [server message] from a client"},
    {"preference change on a delta client", false, nm_playerpreferencechange,
     "Erroneously received message [player preference change] as a delta-sync client"},
    {"auth request on a client", false, nm_authrequest,
     "Erroneously received message [authorization request] from the server"},
    {"RCON on a client", false, nm_rconcommand,
     "Erroneously received message [RCON command] from the server"},
    {"vote on a client", false, nm_voterequest,
     "Erroneously received message [vote request] from the server"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    N_InitPeers();
    if (c.server) {
      StartServer(1);
    } else {
      SetDeltaRole(false);
      N_PeerAdd();
    }
    Bytes bytes = Packet({{c.type, [](pbuf_t *pb) { M_PBufWriteInt(pb, 1); }},
                          {nm_playermessage, Chat(c.server ? 1 : 2, "after", {0})}});
    std::string out = Handle(1, bytes);
    EXPECT_NE(out.find(std::string("N_HandlePacket: ") + c.refusal), std::string::npos) << out;
    EXPECT_EQ(out.find("after"), std::string::npos) << out;
  }

  // An unknown type is reported and the next message still handled.
  N_InitPeers();
  StartServer(1);
  std::string out = Handle(1, Packet({{42, [](pbuf_t *pb) { M_PBufWriteInt(pb, 1); }},
                                      {nm_playermessage, Chat(1, "after", {0})}}));
  EXPECT_NE(out.find("Received unknown message type 42 from peer 0.0.0.0:0."), std::string::npos)
      << out;
  EXPECT_NE(out.find("<Player 1>: after"), std::string::npos) << out;
}

TEST_F(ProtoTest, ChatIsRelayedToPlayingRecipientsAndForgedSendersAreDropped)
{
  StartServer();
  testing::internal::CaptureStdout();
  N_PeerRemove(N_PeerGet(3));
  testing::internal::GetCapturedStdout();

  std::string out = Handle(1, Packet({{nm_playermessage, Chat(1, "hello", {2, 3, -1, 0})}}));
  EXPECT_NE(out.find("<Player 1>: hello"), std::string::npos) << out;
  EXPECT_NE(out.find("Relayed player message"), std::string::npos) << out;
  Bytes relayed = TakePacket(2, NET_CHANNEL_RELIABLE);
  EXPECT_FALSE(relayed.empty());
  EXPECT_TRUE(TakePacket(1, NET_CHANNEL_RELIABLE).empty());

  // On a client the relayed message shows with its sender's name.
  N_InitPeers();
  SetDeltaRole(false);
  consoleplayer = displayplayer = 2;
  N_PeerAdd();
  out = Handle(1, relayed);
  EXPECT_NE(out.find("<Player 1>: hello"), std::string::npos) << out;

  // Peer 2 claiming to be player 1, a slotless peer, and recipient lists out
  // of bounds get nothing relayed and nothing shown.
  N_InitPeers();
  consoleplayer = displayplayer = 0;
  StartServer(2);
  unsigned refused = N_PeerAdd();
  N_PeerGet(refused)->disconnect_time = 1;
  struct Case {
    const char *what;
    unsigned from;
    Writer chat;
    const char *line;
  } cases[] = {
    {"forged sender", 2, Chat(1, "forged", {1}), nullptr},
    {"slotless peer", refused, Chat(0, "slotless", {1}), nullptr},
    {"six recipients", 1, Chat(1, "six", {2, 2, 2, 2, 2, 2}),
     "N_UnpackPlayerMessage: Error reading message recipients"},
    {"recipient 4", 1, Chat(1, "four", {4}),
     "N_UnpackPlayerMessage: Invalid message: recipient is out of range (-1, MAXPLAYERS - 1)"},
    {"sender 7", 1, Chat(7, "seven", {2}), "N_UnpackPlayerMessage: Invalid player number 7."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    out = Handle(c.from, Packet({{nm_playermessage, c.chat}}));
    EXPECT_EQ(out.find(">:"), std::string::npos) << out;
    if (c.line) {
      EXPECT_NE(out.find(c.line), std::string::npos) << out;
    }
    for (unsigned i = 1; i <= 2; i++)
      EXPECT_TRUE(TakePacket(i, NET_CHANNEL_RELIABLE).empty());
  }
}

TEST_F(ProtoTest, PreferenceKeysOnACommandClientAndTheServer)
{
  auto pref = [](int slot, const std::string &key, Writer value) {
    return Writer([=](pbuf_t *pb) {
      M_PBufWriteInt(pb, 5);
      M_PBufWriteShort(pb, (int16_t)slot);
      M_PBufWriteMap(pb, 1);
      WriteStr(pb, key);
      value(pb);
    });
  };
  auto str = [](const std::string &s) { return Writer([=](pbuf_t *pb) { WriteStr(pb, s); }); };
  auto integer = [](int v) { return Writer([=](pbuf_t *pb) { M_PBufWriteInt(pb, v); }); };

  SetDeltaRole(false);
  netsync = NET_SYNC_TYPE_COMMAND;
  consoleplayer = 1;
  N_PeerAdd();
  std::string out = Handle(1, Packet({{nm_playerpreferencechange, pref(2, "name", str("Vorn"))}}));
  EXPECT_STREQ(players[2].name, "Vorn");
  EXPECT_NE(out.find("Unpacked name change [Vorn]"), std::string::npos) << out;

  struct Case {
    const char *what;
    Writer message;
    const char *line;  // null: nothing but what the key does
  } cases[] = {
    {"team", pref(2, "team", integer(0)), nullptr},
    {"wsop is ignored", pref(2, "wsop", integer(9)), nullptr},
    {"unknown key", pref(2, "hat", integer(1)), "Unsupported player preference hat."},
    {"key of 21 bytes", pref(2, std::string(21, 'k'), integer(1)),
     "N_HandlePacket: Invalid client preference change message: preference name exceeds maximum "
     "length"},
    {"key of 33 bytes", pref(2, std::string(33, 'k'), integer(1)),
     "N_HandlePacket: Error unpacking client preference change"},
    {"colour index 300", pref(2, "color index", integer(300)),
     "N_UnpackColorIndexChange: Invalid message: m_new_color_index is out of range (0, 255)"},
    {"slot 4", pref(4, "name", str("x")),
     "N_UnpackPlayerPreferenceChange: Invalid player number 4."},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    out = Handle(1, Packet({{nm_playerpreferencechange, c.message}}));
    if (c.line) {
      EXPECT_NE(out.find(c.line), std::string::npos) << out;
    }
    EXPECT_STREQ(players[2].name, "Vorn");
  }

  // The server takes a peer's preferences for its own slot only.
  N_InitPeers();
  StartServer(2);
  out = Handle(2, Packet({{nm_playerpreferencechange, pref(1, "name", str("Thief"))}}));
  EXPECT_NE(out.find("Received player preference for player 1 from peer 2."), std::string::npos)
      << out;
  EXPECT_STREQ(players[1].name, "Player 1");
  out = Handle(1, Packet({{nm_playerpreferencechange, pref(1, "name", str("Kel"))}}));
  EXPECT_STREQ(players[1].name, "Kel");
  EXPECT_NE(out.find("Player 1 is now Kel."), std::string::npos) << out;
}

TEST_F(ProtoTest, MessageFieldsAndBounds)
{
  SetDeltaRole(false);
  N_PeerAdd();
  buf_t text;
  M_BufferInit(&text);

  // The colour 255/128/1 goes out as the unsigned integer FF 80 01 00.
  Packet({});
  N_PackColorChange(kScratchPeer, 1, 255, 128, 1);
  Bytes color = TakePacket(kScratchPeer, NET_CHANNEL_RELIABLE);
  const Bytes tail = {0xCE, 0xFF, 0x80, 0x01, 0x00};
  ASSERT_GE(color.size(), tail.size());
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), color.end() - 5));

  unsigned char r = 0, g = 0, b = 0;
  std::string out = Unpack(nm_playerpreferencechange,
                           [](pbuf_t *pb) { M_PBufWriteUInt(pb, 0xFF800100u); },
                           [&] { EXPECT_TRUE(N_UnpackColorChange(1, &r, &g, &b)); });
  EXPECT_EQ(r, 255);
  EXPECT_EQ(g, 128);
  EXPECT_EQ(b, 1);

  struct Case {
    const char *what;
    Writer body;
    std::function<vboolean()> unpack;
    bool ok;
    const char *line;
  } cases[] = {
    {"auth level 4", [](pbuf_t *pb) { M_PBufWriteUChar(pb, 4); },
     [] { auth_level_e l; return N_UnpackAuthResponse(1, &l); }, true, nullptr},
    {"auth level 5", [](pbuf_t *pb) { M_PBufWriteUChar(pb, 5); },
     [] { auth_level_e l; return N_UnpackAuthResponse(1, &l); }, false, "Invalid auth level type 5."},
    {"server message of 256", [](pbuf_t *pb) { WriteStr(pb, std::string(256, 'm')); },
     [&] { return N_UnpackServerMessage(1, &text); }, true, nullptr},
    {"server message of 257", [](pbuf_t *pb) { WriteStr(pb, std::string(257, 'm')); },
     [&] { return N_UnpackServerMessage(1, &text); }, false, "M_PBufReadString: String too long."},
    {"wsop 5 kept with its line", [](pbuf_t *pb) { M_PBufWriteUChar(pb, 5); },
     [] { unsigned char f; return N_UnpackWSOPChange(1, &f); }, true,
     "m_new_wsop_flags is out of range (WSOP_NONE, WSOP_MAX - 1)"},
    {"bobbing 1.5 kept with its line", [](pbuf_t *pb) { M_PBufWriteDouble(pb, 1.5); },
     [] { double a; return N_UnpackBobbingChanged(1, &a); }, true,
     "m_new_bobbing_amount is out of range (0.0, 1.0)"},
    {"name of 33", [](pbuf_t *pb) { WriteStr(pb, std::string(33, 'n')); },
     [&] { return N_UnpackNameChange(1, &text); }, false, "N_UnpackNameChange: Error reading new name"},
    {"RCON of 33", [](pbuf_t *pb) { WriteStr(pb, std::string(33, 'r')); },
     [&] { return N_UnpackRCONCommand(1, &text); }, false, nullptr},
    {"vote of 32", [](pbuf_t *pb) { WriteStr(pb, std::string(32, 'v')); },
     [&] { return N_UnpackVoteRequest(1, &text); }, true, nullptr},
    {"pwo reads nothing", [](pbuf_t *pb) { M_PBufWriteUChar(pb, 0); },
     [] { return N_UnpackPWOChange(1); }, false, nullptr},
    {"colour index -1", [](pbuf_t *pb) { M_PBufWriteInt(pb, -1); },
     [] { int i; return N_UnpackColorIndexChange(1, &i); }, false, "m_new_color_index"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    vboolean ok = vfalse;
    out = Unpack(nm_servermessage, c.body, [&] { ok = c.unpack(); });
    EXPECT_EQ((bool)ok, c.ok) << out;
    if (c.line) {
      EXPECT_NE(out.find(c.line), std::string::npos) << out;
    }
  }
  M_BufferFree(&text);
}

TEST_F(ProtoTest, AClientsSyncQueuesOnlyItsOwnCommandsAndForwardsThem)
{
  StartServer();
  netpeer_t *p1 = N_PeerGet(1);

  // Commands 1 to 3; 2 again (a resend) is read past; a list for player 2
  // inside peer 1's message is read as an acknowledgement.
  Handle(1, Packet({{nm_sync, ClientSync(1, {{1, 10}, {2, 20}, {2, 99}, {3, 30}}, 0, 2)}}));
  EXPECT_EQ(p1->sync.commands[1].received, 3);
  EXPECT_EQ(Indices(p1->sync.commands[1].run_queue), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(p1->sync.commands[1].run_queue[1]->cmd.forwardmove, 20);
  for (unsigned other = 2; other <= 3; other++) {
    EXPECT_EQ(Indices(N_PeerGet(other)->sync.commands[1].sync_queue), (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(N_PeerGet(other)->sync.commands[2].run_queue.empty());
  }
  EXPECT_TRUE(p1->sync.commands[2].run_queue.empty());

  // An acknowledgement of a tic the server never stored moves nothing.
  int tic = p1->sync.tic;
  Handle(1, Packet({{nm_sync, ClientSync(1, {}, 5000)}}));
  EXPECT_EQ(p1->sync.tic, tic);

  // Thousands of commands: the run queue takes 256, the rest stay
  // unreceived for the client to send again.
  std::vector<Cmd> many;
  for (int i = 4; i < 4004; i++)
    many.push_back({i, 1});
  std::string out = Handle(1, Packet({{nm_sync, ClientSync(1, many)}}));
  EXPECT_EQ(p1->sync.commands[1].run_queue.size(), (size_t)N_MAX_QUEUED_COMMANDS);
  EXPECT_EQ(p1->sync.commands[1].received, 3 + N_MAX_QUEUED_COMMANDS - 3);

  // Five blocks and a block for slot 9 are refused.
  out = Handle(1, Packet({{nm_sync, [](pbuf_t *pb) { M_PBufWriteInt(pb, 5); }}}));
  EXPECT_NE(out.find("N_UnpackSync: Invalid message: peer count is out of range (0, MAXPLAYERS)"),
            std::string::npos)
      << out;
  out = Handle(1, Packet({{nm_sync, [](pbuf_t *pb) {
                             M_PBufWriteInt(pb, 1);
                             M_PBufWriteShort(pb, 9);
                           }}}));
  EXPECT_NE(out.find("unpack_commands: Invalid player number 9."), std::string::npos) << out;
}

TEST_F(ProtoTest, TheServersSyncCarriesOtherPlayersCommandsAndTheDelta)
{
  StartServer(2);
  Handle(1, Packet({{nm_sync, ClientSync(1, {{1, 10}, {2, 20}})}}));
  netpeer_t *p2 = N_PeerGet(2);
  p2->sync.tic = 7;
  p2->sync.delta.from_tic = 7;
  p2->sync.delta.to_tic = 9;
  M_BufferWrite(&p2->sync.delta.data, "DELTA", 5);
  p2->sync.commands[2].run = 5;  // the state at tic 9 holds client commands up to 5
  N_PackSync(2);
  Bytes sync = TakePacket(2, NET_CHANNEL_UNRELIABLE);

  // Peer 2's client, player 2, reads player 1's commands and the delta.
  N_InitPeers();
  SetDeltaRole(false);
  consoleplayer = 2;
  N_PeerAdd();
  netpeer_t *server = N_PeerGet(1);
  server->sync.tic = 8;
  Handle(1, sync);
  EXPECT_TRUE(server->sync.commands[1].run_queue.empty()) << "ignored before the setup";
  CL_SetReceivedSetup(vtrue);
  // The client's own predictions ran further than the server: the count
  // sent with the delta replaces them, so re-prediction starts after 5.
  command_queue_t *own = &server->sync.commands[2];
  own->run = 12;
  Handle(1, sync);
  EXPECT_EQ(Indices(server->sync.commands[1].run_queue), (std::vector<int>{1, 2}));
  EXPECT_EQ(server->sync.tic, 9);
  EXPECT_EQ(own->run, 5);
  EXPECT_EQ(server->sync.delta.from_tic, 7);
  EXPECT_EQ(std::string((const char *)M_BufferGetData(&server->sync.delta.data), 5), "DELTA");

  // The same delta again is older than the newest state and left unread,
  // and so is its count: the local runs since stay.
  M_BufferClear(&server->sync.delta.data);
  own->run = 14;
  Handle(1, sync);
  EXPECT_EQ(M_BufferGetSize(&server->sync.delta.data), 0u);
  EXPECT_EQ(own->run, 14);

  // Cut inside the delta bytes: tics, delta and count stay as they were.
  server->sync.tic = 8;
  Bytes cut(sync.begin(), sync.end() - 2);
  Handle(1, cut);
  EXPECT_EQ(server->sync.tic, 8);
  EXPECT_EQ(M_BufferGetSize(&server->sync.delta.data), 0u);
  EXPECT_EQ(own->run, 14);
}

// Every message a peer could send, cut at every byte and fed to both roles:
// each is refused or read, and nothing else happens.
TEST_F(ProtoTest, MessagesCutShortAtEveryByteAreDroppedInEitherRole)
{
  std::vector<std::pair<unsigned char, Writer>> messages = {
    {nm_sync, ClientSync(1, {{1, 10}, {2, 20}}, 3)},
    {nm_playermessage, Chat(1, "hello", {2, -1})},
    {nm_playerpreferencechange,
     [](pbuf_t *pb) {
       M_PBufWriteInt(pb, 5);
       M_PBufWriteShort(pb, 1);
       M_PBufWriteMap(pb, 1);
       WriteStr(pb, "name");
       WriteStr(pb, "Vorn");
     }},
    {nm_authrequest, [](pbuf_t *pb) { WriteStr(pb, "secret"); }},
    {nm_authresponse, [](pbuf_t *pb) { M_PBufWriteUChar(pb, 2); }},
    {nm_servermessage, [](pbuf_t *pb) { WriteStr(pb, "hi"); }},
    {nm_setup, [](pbuf_t *pb) {
       M_PBufWriteInt(pb, 2);
       M_PBufWriteUShort(pb, 2);
     }},
  };
  for (bool server : {true, false}) {
    for (const auto &m : messages) {
      Bytes whole = Packet({m});
      for (size_t len = 1; len < whole.size(); len++) {
        SCOPED_TRACE(std::to_string(m.first) + (server ? " to a server, " : " to a client, ") +
                     std::to_string(len) + " bytes");
        N_InitPeers();
        if (server) {
          StartServer(2);
        } else {
          SetDeltaRole(false);
          N_PeerAdd();
          CL_SetReceivedSetup(vtrue);
          consoleplayer = 2;
        }
        Bytes cut(whole.begin(), whole.begin() + (long)len);
        Handle(1, cut);
        EXPECT_NE(N_PeerGet(1), nullptr);
        if (server) {
          EXPECT_LE(N_PeerGet(1)->sync.commands[1].run_queue.size(), 2u);
        }
        consoleplayer = 0;
      }
    }
  }
}

}  // namespace
