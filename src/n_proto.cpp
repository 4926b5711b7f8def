// The protocol's behaviour. Every packet comes from a peer and is handled
// message by message in TOC order; a message the receiver's role must not
// get ends the packet, a message that does not unpack is dropped alone, and
// nothing a peer sends stops the server. On a server, slot 0 is its own: a
// peer without a client slot (refused, or being disconnected) gets no setup
// or sync and its messages are ignored, so it can neither receive the game
// nor inject commands.
//
// Sections: packet handling; the handlers; admission and setup; sync
// production; server sends; client sends.

#include "n_proto.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "cl_main.h"
#include "d_files.h"
#include "d_player.h"
#include "g_level.h"
#include "g_state.h"
#include "lprintf.h"
#include "m_buf.h"
#include "n_msg.h"
#include "n_network.h"
#include "n_peer.h"
#include "n_state.h"
#include "p_user.h"
#include "sounds.h"
#include "w_wad.h"

// Runs both ends of the network conversation. Received packets enter at N_HandlePacket, which
// loads them into the peer's incoming channel, checks each message type against a role table and
// calls its handler; the handlers unpack from that channel and change game globals such as
// playeringame and consoleplayer. Sends look up a peer and pack a message for it. On a server,
// SV_SetupNewPeer must give a peer its slot before SV_SendSetup can serve it, and N_UpdateSync
// then packs syncs for peers marked outdated. Handlers and chat sends share scratch buffers, so
// text taken from one is good only until its next use.
const char *const nm_names[9] = {
  "setup", "auth response", "server message", "sync", "player message",
  "player preference change", "auth request", "RCON command", "vote request",
};

// Preference keys longer than this are refused by the handler.
#define MAX_PREFERENCE_NAME_SIZE 20

// Scratch buffers, created on first use and reused.
static buf_t recipients_buf;
static buf_t player_message_buf;
static buf_t server_message_buf;
static buf_t preference_key_buf;
// Besides preference values this briefly holds the text of an auth request, which is why
// handle_auth_request empties it before returning.
static buf_t preference_value_buf;

static vboolean is_delta_client(void)
{
  return N_IsNetClient() && netsync == NET_SYNC_TYPE_DELTA;
}

// A peer that was refused or not yet admitted still has playernum 0 and fails this test, which
// keeps it out of packet handling, syncs and broadcasts alike.
static vboolean has_slot(const netpeer_t *np)
{
  return np->playernum >= 1 && np->playernum < MAXPLAYERS;
}

// ---------------------------------------------------------------------------
// The handlers

static void handle_setup(unsigned int peernum)
{
  D_Log(LOG_NET, "Handling setup.\n");
  netpeer_t *server = CL_GetServerPeer();
  if (!server || server->peernum != peernum)
    return;

  // Sampled before unpacking: it tells whether resources were already loaded when this setup
  // arrived, which decides how a failure is cleaned up below.
  vboolean running = numlumps > 0;
  // The old states go first, so that N_GetLatestState below can't return one from the previous
  // game.
  N_ClearStates();
  int sync_type;
  unsigned short player_count;
  short playernum;
  vboolean ok = N_UnpackSetup(peernum, &sync_type, &player_count, &playernum);
  // The number becomes consoleplayer and an index into playeringame, so it must lie in 0 to
  // MAXPLAYERS - 1 before anything is assigned.
  if (ok && (playernum < 0 || playernum >= MAXPLAYERS)) {
    P_Printf(consoleplayer, "N_HandlePacket: Invalid player number %d in setup.\n", playernum);
    ok = vfalse;
  }
  if (!ok) {
    // Files in use stay listed: the renderer and sound still read them.
    if (!running) {
      D_ClearResourceFiles();
      D_ClearDEHFiles();
    }
    // Drops whatever a partly unpacked setup may have stored.
    N_ClearStates();
    N_Disconnect();
    if (running)
      I_Error("N_HandlePacket: Could not take the server's setup; disconnected");
    // The server record may be gone after N_Disconnect, so nothing past this point may touch it.
    // N_HandlePacket notices the same thing by looking the peer up again.
    return;
  }

  netsync = (net_sync_type_e)sync_type;
  // Slots are filled from 0 without gaps: a count of 3 puts players 0, 1 and 2 in the game. A
  // playernum of 2 then passes the check below, while 3 ends in the error although it is within
  // MAXPLAYERS.
  for (int i = 0; i < MAXPLAYERS; i++)
    playeringame[i] = i < player_count;
  consoleplayer = displayplayer = playernum;
  if (!playeringame[consoleplayer])
    I_Error("consoleplayer not in game");

  game_state_t *gs = N_GetLatestState();
  // This tic is the client's starting point for later syncs; 0 stands for having no state at all.
  server->sync.tic = gs ? gs->tic : 0;
  // A delta received before this setup has a base the store no longer holds.
  server->sync.delta.from_tic = server->sync.delta.to_tic = -1;
  M_BufferClear(&server->sync.delta.data);
  CL_SetReceivedSetup(vtrue);
  CL_NoteNewSetup();
  // Makes the next N_UpdateSync pack a sync to the server, the client's first answer to the new
  // setup.
  server->sync.outdated = vtrue;
}

static void handle_auth_response(unsigned int peernum)
{
  auth_level_e level;
  if (N_UnpackAuthResponse(peernum, &level))
    CL_SetAuthorizationLevel(level);
}

static void handle_server_message(unsigned int peernum)
{
  // The server's text is passed as an argument, not as the format, so a percent sign in it prints
  // as it is.
  if (N_UnpackServerMessage(peernum, &server_message_buf))
    P_Printf(consoleplayer, "[SERVER]: %s", (const char *)M_BufferGetData(&server_message_buf));
}

static void handle_sync(unsigned int peernum)
{
  // Until a setup has been taken, a client has no state to apply a sync to, so the message is
  // passed over. A server has no such condition.
  if (!N_IsNetServer() && !CL_ReceivedSetup())
    return;
  N_UnpackSync(peernum);
}

static void handle_player_message(unsigned int peernum)
{
  short sender;
  if (!N_UnpackPlayerMessage(peernum, &sender, &recipients_buf, &player_message_buf))
    return;
  const char *text = (const char *)M_BufferGetData(&player_message_buf);

  if (N_IsNetServer()) {
    netpeer_t *np = N_PeerGet(peernum);
    // A client may speak only for the slot its own peer plays; a message under another player's
    // number is dropped before it is relayed or printed.
    if (sender != (short)np->playernum)
      return;
    const int16_t *slots = (const int16_t *)M_BufferGetData(&recipients_buf);
    // The recipients are packed 16-bit slots, so 6 bytes make 3 entries.
    size_t count = M_BufferGetSize(&recipients_buf) / sizeof(int16_t);
    for (size_t i = 0; i < count; i++) {
      // Entries below 1 have no peer to relay to: CL_SendMessageToServer writes -1, and
      // CL_SendMessage lists slot 0 when it is in the game. Slot 0 must not be looked up either,
      // since peers without a slot carry playernum 0.
      if (slots[i] < 1)
        continue;
      netpeer_t *to = N_PeerForPlayer((unsigned int)slots[i]);
      if (to)
        N_PackRelayedPlayerMessage(to->peernum, sender, slots[i], text);
    }
  }

  // CL_SendMessage lists the sender's own slot too, so the relay brings the text back to its
  // author; it is not printed a second time.
  if (sender == consoleplayer)
    return;
  P_SPrintf(displayplayer, gamemode == commercial ? sfx_radio : sfx_tink, "<%s>: %s\n",
            players[sender].name ? players[sender].name : "", text);
}

static void handle_preference_change(unsigned int peernum)
{
  int tic;
  short playernum;
  unsigned int count;
  if (!N_UnpackPlayerPreferenceChange(peernum, &tic, &playernum, &count))
    return;
  if (N_IsNetServer()) {
    netpeer_t *np = N_PeerGet(peernum);
    // As with chat, a client may change only its own player. A client receiving this from the
    // server skips the check, because the server reports other players' changes.
    if (playernum != (short)np->playernum) {
      P_Printf(consoleplayer, "Received player preference for player %d from peer %d.\n",
               playernum, (int)np->playernum);
      return;
    }
  }

  // Each entry is a key followed by its value, and the key decides which unpacker reads the value.
  // Entries take effect one at a time: if the second of three has a bad key, the first change
  // stays and the third is never read.
  for (unsigned int i = 0; i < count; i++) {
    if (!N_UnpackPlayerPreferenceName(peernum, &preference_key_buf)) {
      P_Echo(consoleplayer, "N_HandlePacket: Error unpacking client preference change");
      return;
    }
    const char *key = (const char *)M_BufferGetData(&preference_key_buf);
    // A key of exactly 20 characters passes; one of 21 ends the message.
    if (strlen(key) > MAX_PREFERENCE_NAME_SIZE) {
      P_Echo(consoleplayer, "N_HandlePacket: Invalid client preference change message: "
                            "preference name exceeds maximum length");
      return;
    }
    if (!strcmp(key, "name")) {
      if (N_UnpackNameChange(peernum, &preference_value_buf))
        P_SetPlayerName(playernum, (const char *)M_BufferGetData(&preference_value_buf));
    } else if (!strcmp(key, "team")) {
      unsigned char team;
      if (!N_UnpackTeamChange(peernum, &team))
        return;
      players[playernum].team = team;
    } else if (!strcmp(key, "pwo") || !strcmp(key, "wsop") || !strcmp(key, "bobbing") ||
               !strcmp(key, "autoaim") || !strcmp(key, "weapon speed") || !strcmp(key, "color") ||
               !strcmp(key, "skin name")) {
      // Recognised; nothing in the game uses them.
    } else if (!strcmp(key, "color index")) {
      int index;
      if (N_UnpackColorIndexChange(peernum, &index))
        G_ChangedPlayerColour(playernum, index);
    } else {
      P_Printf(consoleplayer, "Unsupported player preference %s.\n", key);
    }
  }
}

// The server keeps no password: the text is read and wiped.
static void handle_auth_request(unsigned int peernum)
{
  if (N_UnpackAuthRequest(peernum, &preference_value_buf))
    M_BufferZero(&preference_value_buf);
  M_BufferClear(&preference_value_buf);
}

// ---------------------------------------------------------------------------
// Packet handling

typedef enum { refuse_never, refuse_on_server, refuse_on_delta_client, refuse_off_server } refusal_e;

// One row of the dispatch table: the role that must not receive the message, the name printed when
// it does, and the function that unpacks and applies it.
typedef struct {
  refusal_e refusal;
  const char *name;  // as the refusal text names it
  void (*handle)(unsigned int peernum);
} message_handler_t;

// Serves message types that a server accepts without acting on them. A real function instead of a
// null pointer lets N_HandlePacket call each row without a test.
static void handle_nothing(unsigned int) {}

// Rows follow the order of net_message_e, which starts at 1, so the row is type - 1: nm_setup (1)
// is row 0 and nm_voterequest (9) is row 8. A new message type needs its row here and its name in
// nm_names at the same position.
static const message_handler_t handlers[9] = {
  {refuse_on_server, "setup", handle_setup},
  {refuse_on_server, "authorization response", handle_auth_response},
  {refuse_on_server, "server message", handle_server_message},
  {refuse_never, "sync", handle_sync},
  {refuse_never, "player message", handle_player_message},
  {refuse_on_delta_client, "player preference change", handle_preference_change},
  {refuse_off_server, "authorization request", handle_auth_request},
  {refuse_off_server, "RCON command", handle_nothing},
  {refuse_off_server, "vote request", handle_nothing},
};

// True when the message must not be handled here; the refusal is printed.
static vboolean refused(const message_handler_t *h)
{
  // Each text below takes the same two strings, the function name and the row's name, because a
  // single print call serves them all. A null text means the role may receive the message.
  const char *text = NULL;
  if (h->refusal == refuse_on_server && N_IsNetServer())
    text = "%s: Erroneously received message [%s] from a client\n";
  else if (h->refusal == refuse_on_delta_client && is_delta_client())
    text = "%s: Erroneously received message [%s] as a delta-sync client\n";
  else if (h->refusal == refuse_off_server && !N_IsNetServer())
    text = "%s: Erroneously received message [%s] from the server\n";
  if (!text)
    return vfalse;
  P_Printf(consoleplayer, text, "N_HandlePacket", h->name);
  return vtrue;
}

// Loads the packet's table of contents, then takes messages one by one until none is left, a
// refusal occurs or the peer's record disappears. The data is read through the peer's incoming
// channel, which the handlers reach by peer number.
void N_HandlePacket(unsigned int peernum, const unsigned char *data, size_t size)
{
  netpeer_t *np = N_PeerGet(peernum);
  if (!np)
    return;
  if (N_IsNetServer() && (!has_slot(np) || np->disconnect_time))
    return;

  if (!N_PeerLoadIncoming(peernum, data, size)) {
    D_Log(LOG_NET, "N_HandlePacket: Ignoring packet with malformed TOC.\n");
    return;
  }

  unsigned char type;
  while (N_PeerLoadNextMessage(peernum, &type)) {
    // This must come before the type is used, as both nm_names and handlers are indexed by type -
    // 1. A type of 0 or 10 is reported and skipped, and the messages after it are still handled.
    if (type < nm_setup || type > nm_voterequest) {
      P_Printf(consoleplayer, "Received unknown message type %u from peer %s:%u.\n", type,
               N_PeerAddress(np), N_PeerPort(np));
      continue;
    }
    if (type != nm_sync)
      D_Log(LOG_NET, "Handling [%s] message.\n", nm_names[type - 1]);
    const message_handler_t *h = &handlers[type - 1];
    // Unlike an unknown type, a message that is wrong for this role abandons the rest of the
    // packet.
    if (refused(h))
      return;
    h->handle(peernum);
    // A handler may have disconnected and so emptied the peer table.
    if (N_PeerGet(peernum) != np)
      return;
  }
}

// ---------------------------------------------------------------------------
// Admission and setup

void SV_SetupNewPeer(unsigned int peernum)
{
  netpeer_t *np = N_PeerGet(peernum);
  if (!np)
    I_Error("SV_SetupNewPlayer: invalid peer %d.\n", (int)peernum);

  // Slot 0 is the server's own; a slot whose player left stays taken until
  // the next game tic removes the body.
  int slot = 0;
  // Takes the lowest slot that is neither in the game nor waiting for its body to be removed. With
  // slot 1 playing and slot 2 in PST_DISCONNECTED, the newcomer gets 3.
  for (int i = 1; i < MAXPLAYERS; i++) {
    if (!playeringame[i] && players[i].playerstate != PST_DISCONNECTED) {
      slot = i;
      break;
    }
  }
  if (!slot) {
    // Told why, the newcomer stops at once with a clear message.
    P_Printf(consoleplayer, "SV_SetupNewPeer: The game is full; refusing peer %u.\n", peernum);
    // The peer keeps playernum 0, so has_slot fails and its packets are ignored while the
    // disconnection runs.
    N_DisconnectPeer(peernum, N_DISCONNECT_SERVER_FULL);
    return;
  }

  playeringame[slot] = vtrue;
  players[slot].playerstate = PST_REBORN;
  np->playernum = (unsigned int)slot;
  // Starts the peer at the current tic, the base from which N_UpdateSync builds its deltas. No
  // setup is sent here; that is SV_SendSetup's work.
  np->sync.tic = gametic;
}

void SV_SendSetup(unsigned int playernum)
{
  // The range test comes first so that N_PeerForPlayer is never asked for 0, the number slotless
  // peers carry, and playeringame is never indexed outside its bounds.
  netpeer_t *np = playernum >= 1 && playernum < MAXPLAYERS ? N_PeerForPlayer(playernum) : NULL;
  if (!np || !playeringame[playernum])
    I_Error("%s: Invalid player %d.\n", "SV_SendSetup", (int)playernum);
  np->sync.initialized = vtrue;
  N_PackSetup(np->peernum);
}

// Resets each peer's sync record and packs nothing itself.
void SV_ResyncPeers(void)
{
  netpeer_iter_t *it = NULL;
  netpeer_t *np;
  while (N_PeerIter(&it, &np))
    N_PeerResetSync(np->peernum);
}

// ---------------------------------------------------------------------------
// Sync production

void N_UpdateSync(void)
{
  if (N_IsNetClient()) {
    netpeer_t *server = CL_GetServerPeer();
    if (server && server->sync.outdated) {
      // Empties the unreliable channel before packing, so a sync that was never sent doesn't go
      // out beside the newer one.
      N_PeerClearUnreliable(server->peernum);
      N_PackSync(server->peernum);
      server->sync.outdated = vfalse;
    }
    return;
  }

  game_state_t *latest = N_GetLatestState();
  netpeer_iter_t *it = NULL;
  netpeer_t *np;
  while (N_PeerIter(&it, &np)) {
    // Passes over peers with nothing new due, with no starting tic yet, or without a slot. These
    // tests use continue and not break, because the walk frees its iterator only at its end.
    if (!np->sync.outdated || !np->sync.tic || !has_slot(np))
      continue;
    N_PeerClearUnreliable(np->peernum);
    // A delta is built only for a peer behind the newest state: with the latest at 105, a peer
    // that acknowledged 100 gets the changes from 100 to 105, and one already at 105 skips the
    // build.
    if (netsync == NET_SYNC_TYPE_DELTA && latest && np->sync.tic < latest->tic &&
        !N_BuildStateDelta(np->sync.tic, &np->sync.delta)) {
      // The base is gone: the peer starts over from a new setup.
      D_Log(LOG_NET, "N_UpdateSync: Missing game state %d for peer %u; resending setup.\n",
            np->sync.tic, np->peernum);
      N_PeerResetSync(np->peernum);
      // No sync is packed and outdated isn't cleared here, since a delta without its base would be
      // of no use to the client.
      continue;
    }
    N_PackSync(np->peernum);
    np->sync.outdated = vfalse;
  }
}

// ---------------------------------------------------------------------------
// Server sends

static netpeer_t *peer_for_slot_or_fatal(unsigned int playernum, const char *fn)
{
  // The order matters: the range test guards the playeringame index. Callers use the result
  // without a null check, so a bad slot has to end in I_Error.
  netpeer_t *np = playernum >= 1 && playernum < MAXPLAYERS && playeringame[playernum]
                      ? N_PeerForPlayer(playernum)
                      : NULL;
  if (!np)
    I_Error("%s: Invalid player %d.\n", fn, (int)playernum);
  return np;
}

void SV_SendAuthResponse(unsigned int playernum, int level)
{
  N_PackAuthResponse(peer_for_slot_or_fatal(playernum, "SV_SendAuthResponse")->peernum,
                     (auth_level_e)level);
}

void SV_SendMessage(unsigned int playernum, const char *text)
{
  N_PackServerMessage(peer_for_slot_or_fatal(playernum, "SV_SendMessage")->peernum, text);
}

void SV_BroadcastMessage(const char *text)
{
  netpeer_iter_t *it = NULL;
  netpeer_t *np;
  // Peers still waiting for a slot, or refused one, get no broadcast.
  while (N_PeerIter(&it, &np))
    if (has_slot(np))
      N_PackServerMessage(np->peernum, text);
}

void SV_BroadcastPrintf(const char *fmt, ...)
{
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  // The first pass only measures. It uses a copy because vsnprintf consumes its argument list, and
  // the second pass needs the original intact.
  int len = vsnprintf(NULL, 0, fmt, copy);
  va_end(copy);
  std::string text(len > 0 ? (size_t)len : 0, '\0');
  // The size includes the terminator, which lands on the string's own: "%d left" with 12 measures
  // 7, and 8 bytes are written. A length of 0 or an encoding error leaves the text empty.
  if (len > 0)
    vsnprintf(text.data(), (size_t)len + 1, fmt, args);
  va_end(args);
  SV_BroadcastMessage(text.c_str());
}

// Calls pack for every playing peer but the one that plays playernum.
#define BROADCAST_PREFERENCE(pack, ...)                               \
  do {                                                                \
    netpeer_iter_t *it_ = NULL;                                       \
    netpeer_t *np_;                                                   \
    while (N_PeerIter(&it_, &np_))                                    \
      if (has_slot(np_) && np_->playernum != (unsigned int)playernum) \
        pack(np_->peernum, playernum, __VA_ARGS__);                   \
  } while (0)

void SV_BroadcastPlayerNameChanged(int playernum, const char *name)
{
  // The macro picks up the parameter playernum by name, so functions using it must keep that name.
  // The player who made the change is left out; for playernum 0 nobody is, since no peer with a
  // slot plays 0.
  BROADCAST_PREFERENCE(N_PackNameChange, name);
}

void SV_BroadcastPlayerTeamChanged(int playernum, int team)
{
  BROADCAST_PREFERENCE(N_PackTeamChange, (unsigned char)team);
}

void SV_BroadcastPlayerPWOChanged(int) {}

void SV_BroadcastPlayerWSOPChanged(int playernum, int flags)
{
  // The cast keeps the low 8 bits: 259 would go out as 3. The team, weapon speed and colour
  // component sends narrow their values the same way.
  BROADCAST_PREFERENCE(N_PackWSOPChange, (unsigned char)flags);
}

void SV_BroadcastPlayerBobbingChanged(int playernum, double amount)
{
  BROADCAST_PREFERENCE(N_PackBobbingChange, amount);
}

void SV_BroadcastPlayerAutoaimChanged(int playernum, vboolean enabled)
{
  BROADCAST_PREFERENCE(N_PackAutoaimChange, enabled);
}

void SV_BroadcastPlayerWeaponSpeedChanged(int playernum, int speed)
{
  BROADCAST_PREFERENCE(N_PackWeaponSpeedChange, (unsigned char)speed);
}

void SV_BroadcastPlayerColorChanged(int playernum, int red, int green, int blue)
{
  BROADCAST_PREFERENCE(N_PackColorChange, (unsigned char)red, (unsigned char)green,
                       (unsigned char)blue);
}

void SV_BroadcastPlayerColorIndexChanged(int playernum, int index)
{
  BROADCAST_PREFERENCE(N_PackColorIndexChange, index);
}

void SV_BroadcastPlayerSkinChanged(int) {}

// ---------------------------------------------------------------------------
// Client sends

static netpeer_t *server_or_complain(const char *fn)
{
  // Returns null after telling the user, so callers just stop without printing anything more.
  netpeer_t *server = CL_GetServerPeer();
  if (!server)
    P_Printf(consoleplayer, "%s: Not connected\n", fn);
  return server;
}

static void send_to(netpeer_t *server, const char *text)
{
  // Expects the caller to have cleared and filled recipients_buf. An empty list sends nothing, as
  // when no player is on the chosen team.
  if (M_BufferGetSize(&recipients_buf))
    N_PackPlayerMessage(server->peernum, consoleplayer, &recipients_buf, text);
}

void CL_SendMessage(const char *text)
{
  netpeer_t *server = server_or_complain("CL_SendMessage");
  if (!server)
    return;
  // handle_player_message unpacks into this same buffer, so old recipients must be cleared before
  // new ones are added.
  M_BufferClear(&recipients_buf);
  for (int i = 0; i < MAXPLAYERS; i++)
    if (playeringame[i])
      M_BufferWriteShort(&recipients_buf, (int16_t)i);
  send_to(server, text);
}

void CL_SendMessageToPlayer(int recipient, const char *text)
{
  netpeer_t *server = server_or_complain("CL_SendMessageToPlayer");
  if (!server)
    return;
  // Here -1 addresses the server itself: its handler relays to nobody for that entry and prints
  // the text. Other numbers must name a slot in the game, or the message is silently dropped.
  if (recipient != -1 && (recipient < 0 || recipient >= MAXPLAYERS || !playeringame[recipient]))
    return;
  M_BufferClear(&recipients_buf);
  M_BufferWriteShort(&recipients_buf, (int16_t)recipient);
  send_to(server, text);
}

void CL_SendMessageToServer(const char *text)
{
  CL_SendMessageToPlayer(-1, text);
}

void CL_SendMessageToTeam(int team, const char *text)
{
  netpeer_t *server = server_or_complain("CL_SendMessageToTeam");
  if (!server)
    return;
  M_BufferClear(&recipients_buf);
  // The sender's own slot is included when its team matches, and handle_player_message drops the
  // returning copy.
  for (int i = 0; i < MAXPLAYERS; i++)
    if (playeringame[i] && players[i].team == team)
      M_BufferWriteShort(&recipients_buf, (int16_t)i);
  send_to(server, text);
}

void CL_SendMessageToCurrentTeam(const char *text)
{
  CL_SendMessageToTeam(players[consoleplayer].team, text);
}

// Looks up the server peer, then calls pack with its number ahead of the given arguments. They are
// evaluated only when connected, and none may be a variable called server, because the macro's own
// local would hide it.
#define CLIENT_SEND(fn, pack, ...)              \
  do {                                          \
    netpeer_t *server = server_or_complain(fn); \
    if (server)                                 \
      pack(server->peernum, __VA_ARGS__);       \
  } while (0)

void CL_SendNameChange(const char *name)
{
  CLIENT_SEND("CL_SendNameChange", N_PackNameChange, consoleplayer, name);
}

void CL_SendTeamChange(int team)
{
  CLIENT_SEND("CL_SendTeamChange", N_PackTeamChange, consoleplayer, (unsigned char)team);
}

void CL_SendPWOChange(void)
{
  server_or_complain("CL_SendPWOChange");
}

void CL_SendWSOPChange(int flags)
{
  CLIENT_SEND("CL_SendWSOPChange", N_PackWSOPChange, consoleplayer, (unsigned char)flags);
}

void CL_SendBobbingChange(double amount)
{
  CLIENT_SEND("CL_SendBobbingChange", N_PackBobbingChange, consoleplayer, amount);
}

void CL_SendAutoaimChange(vboolean enabled)
{
  CLIENT_SEND("CL_SendAutoaimChange", N_PackAutoaimChange, consoleplayer, enabled);
}

void CL_SendWeaponSpeedChange(int speed)
{
  CLIENT_SEND("CL_SendWeaponSpeedChange", N_PackWeaponSpeedChange, consoleplayer,
              (unsigned char)speed);
}

void CL_SendColorChange(int red, int green, int blue)
{
  CLIENT_SEND("CL_SendColorChange", N_PackColorChange, consoleplayer, (unsigned char)red,
              (unsigned char)green, (unsigned char)blue);
}

void CL_SendColorIndexChange(int index)
{
  CLIENT_SEND("CL_SendColorIndexChange", N_PackColorIndexChange, consoleplayer, index);
}

void CL_SendSkinChange(void)
{
  server_or_complain("CL_SendSkinChange");
}

void CL_SendAuthRequest(const char *password)
{
  CLIENT_SEND("CL_SendAuthRequest", N_PackAuthRequest, password);
}

void CL_SendRCONCommand(const char *command)
{
  CLIENT_SEND("CL_SendRCONCommand", N_PackRCONCommand, command);
}

void CL_SendVoteRequest(const char *command)
{
  CLIENT_SEND("CL_SendVoteRequest", N_PackVoteRequest, command);
}
