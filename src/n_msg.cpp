// Network messages: the wire form of the nine message types. Every field is
// one MessagePack value. What the readers take came from a peer, so every
// read is bounded by the message area of the packet and every count, slot
// and index is checked before it is used; a failed read abandons only that
// message.
//
// Sections: reading helpers; setup; authorization and server messages;
// sync; player messages; preference changes; requests.

#include "n_msg.h"

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "d_files.h"
#include "g_state.h"
#include "lprintf.h"
#include "m_file.h"
#include "n_network.h"
#include "n_peer.h"
#include "n_state.h"
#include "p_cmd.h"
#include "p_user.h"
#include "SDL/i_sysfile.h"
#include "w_wad.h"
#include "z_zone.h"

// The game has no teams; a team change therefore never reads its value.
static const int team_count = 0;

// ---------------------------------------------------------------------------
// Reading helpers

static pbuf_t *incoming(unsigned int peernum)
{
  return N_PeerGetIncomingMessageData(peernum);
}

static vboolean read_failed(const char *fn, const char *field, pbuf_t *pb, vboolean dump)
{
  // A value whose size is readable but whose bytes run past the message
  // leaves the reader without an error of its own.
  const char *why = M_PBufGetError(pb);
  P_Printf(consoleplayer, "%s: Error reading %s: %s.\n", fn, field,
           why && *why ? why : "the value runs past the end of the message");
  if (dump)
    M_PBufPrint(pb);
  return vfalse;
}

static void out_of_range(const char *fn, const char *var, const char *lo, const char *hi)
{
  P_Printf(consoleplayer, "%s: Invalid message: %s is out of range (%s, %s)\n", fn, var, lo, hi);
}

static vboolean read_playernum(pbuf_t *pb, const char *fn, short *playernum)
{
  int16_t value;
  if (!M_PBufReadShort(pb, &value)) {
    P_Printf(consoleplayer, "%s: Error reading player number: %s.\n", fn, M_PBufGetError(pb));
    return vfalse;
  }
  if (value < 0 || value >= MAXPLAYERS) {
    P_Printf(consoleplayer, "%s: Invalid player number %d.\n", fn, value);
    return vfalse;
  }
  *playernum = value;
  return vtrue;
}

static vboolean read_string(pbuf_t *pb, buf_t *buffer, size_t limit, const char *fn,
                            const char *field)
{
  M_BufferClear(buffer);
  if (!M_PBufReadString(pb, buffer, limit))
    return read_failed(fn, field, pb, vfalse);
  return vtrue;
}

static void write_string(pbuf_t *pb, const char *text)
{
  M_PBufWriteString(pb, text, strlen(text));
}

vboolean N_IsSafeBaseName(const char *name)
{
  return name && *name && !strchr(name, '/') && !strchr(name, '\\') && !strstr(name, "..");
}

// ---------------------------------------------------------------------------
// Setup

static std::string base_name(const char *path)
{
  char *base = M_Basename(path);
  if (!base)
    I_Error("N_PackSetup: Error getting basename of %s\n", path);
  std::string result(base);
  Z_Free(base);
  return result;
}

static vboolean is_sent_resource(wad_source_t source)
{
  return source != source_iwad && source != source_auto_load;
}

static std::vector<std::string> sent_resource_names(void)
{
  std::vector<std::string> names;
  for (const wadfile_info_t *w : resource_files)
    if (is_sent_resource(w->src))
      names.push_back(base_name(w->name));
  return names;
}

static std::vector<std::string> patch_names(void)
{
  std::vector<std::string> names;
  for (const deh_file_t *d : deh_files)
    names.push_back(base_name(d->filename));
  return names;
}

void N_PackSetup(unsigned int peernum)
{
  netpeer_t *np = N_PeerGet(peernum);
  game_state_t *gs = N_GetLatestState();
  if (!np || !gs)
    I_Error("N_PackSetup: No peer %u or no game state to send.\n", peernum);

  // The count covers every slot up to the highest in the game, so the
  // receiver's own slot is among them even when a lower one is free.
  unsigned short player_count = 0;
  for (int i = 0; i < MAXPLAYERS; i++)
    if (playeringame[i])
      player_count = (unsigned short)(i + 1);

  pbuf_t *pb = N_PeerBeginMessage(peernum, NET_CHANNEL_RELIABLE, nm_setup);
  M_PBufWriteInt(pb, netsync);
  M_PBufWriteUShort(pb, player_count);
  M_PBufWriteShort(pb, (int16_t)np->playernum);
  write_string(pb, D_GetIWAD() ? D_GetIWAD() : "");

  std::vector<std::string> resources = sent_resource_names();
  M_PBufWriteBool(pb, !resources.empty());
  if (!resources.empty())
    M_PBufWriteStringArray(pb, resources);
  std::vector<std::string> patches = patch_names();
  M_PBufWriteBool(pb, !patches.empty());
  if (!patches.empty())
    M_PBufWriteStringArray(pb, patches);

  M_PBufWriteInt(pb, gs->tic);
  M_PBufWriteBytes(pb, M_PBufGetData(gs->data), M_PBufGetSize(gs->data));
  np->sync.tic = gs->tic;
}

static vboolean read_name_list(pbuf_t *pb, const char *has_field, const char *names_field,
                               std::vector<std::string> *names)
{
  vboolean has = vfalse;
  names->clear();
  if (!M_PBufReadBool(pb, &has))
    return read_failed("N_UnpackSetup", has_field, pb, vfalse);
  if (has && !M_PBufReadStringArray(pb, names, N_MAX_RESOURCE_NAMES, N_MAX_RESOURCE_NAME))
    return read_failed("N_UnpackSetup", names_field, pb, vfalse);
  for (const std::string &name : *names) {
    // A NUL inside the name would make the checked text differ from the used.
    if (name.find('\0') != std::string::npos || !N_IsSafeBaseName(name.c_str())) {
      P_Printf(consoleplayer, "N_UnpackSetup: Refusing file name '%s': not a base name.\n",
               name.c_str());
      return vfalse;
    }
  }
  return vtrue;
}

// The patch names of the setup that loaded the data files. The client's own
// start-up may queue more (the lumps of those files), so later setups are
// held to this list, not to the queue.
static std::vector<std::string> setup_patches;

// A patch the server took from a lump of its data files travels as the
// lump's name: the client finds it in the same files once they are indexed.
// A name that is neither a file nor a lump there is the queue's fatal error.
static void queue_patches(const std::vector<std::string> &patches)
{
  for (const std::string &name : patches) {
    char *found = I_FindFile(name.c_str(), NULL);
    int lump = !found && name.size() <= 8 ? W_CheckNumForName(name.c_str()) : -1;
    if (lump >= 0)
      D_AddDEH(NULL, lump);
    else
      D_AddDEH(name.c_str(), 0);
    Z_Free(found);
  }
  setup_patches = patches;
}

// Whether the loaded data files are the ones the setup names.
static vboolean same_files(const char *iwad, const std::vector<std::string> &resources,
                           const std::vector<std::string> &patches)
{
  if (!D_GetIWAD() || strcmp(D_GetIWAD(), iwad))
    return vfalse;
  std::vector<std::string> loaded;
  for (const wadfile_info_t *w : resource_files)
    if (w->src == source_net)
      loaded.push_back(base_name(w->name));
  return loaded == resources && setup_patches == patches;
}

vboolean N_UnpackSetup(unsigned int peernum, int *sync_type, unsigned short *player_count,
                       short *playernum)
{
  static const char *fn = "N_UnpackSetup";
  pbuf_t *pb = incoming(peernum);
  netpeer_t *np = N_PeerGet(peernum);

  int32_t m_sync_type;
  if (!M_PBufReadInt(pb, &m_sync_type))
    return read_failed(fn, "netsync", pb, vtrue);
  if (m_sync_type < NET_SYNC_TYPE_COMMAND || m_sync_type > NET_SYNC_TYPE_DELTA)
    out_of_range(fn, "m_sync_type", "NET_SYNC_TYPE_COMMAND", "NET_SYNC_TYPE_DELTA");

  uint16_t m_player_count;
  if (!M_PBufReadUShort(pb, &m_player_count) || m_player_count > MAXPLAYERS)
    return read_failed(fn, "player count", pb, vfalse);
  int16_t m_playernum;
  if (!M_PBufReadShort(pb, &m_playernum))
    return read_failed(fn, "consoleplayer", pb, vfalse);

  buf_t iwad;
  M_BufferInit(&iwad);
  std::vector<std::string> resources, patches;
  vboolean ok = M_PBufReadString(pb, &iwad, N_MAX_IWAD_NAME) ||
                read_failed(fn, "IWAD", pb, vfalse);
  const char *iwad_name = ok ? (const char *)M_BufferGetData(&iwad) : "";
  if (ok && (strlen(iwad_name) + 1 != M_BufferGetSize(&iwad) || !N_IsSafeBaseName(iwad_name))) {
    P_Printf(consoleplayer, "%s: Refusing IWAD name '%s': not a base name.\n", fn, iwad_name);
    ok = vfalse;
  }
  ok = ok && read_name_list(pb, "has resources", "resource names", &resources);
  ok = ok && read_name_list(pb, "has DeH/QPX file", "DeH/QPX names", &patches);

  if (ok && numlumps > 0) {
    // One setup follows every level load. Releasing the files in mid-game
    // would leave the renderer and sound pointing into unmapped files, so
    // the same set is kept; another set cannot be taken in mid-game.
    if (!same_files(iwad_name, resources, patches)) {
      P_Printf(consoleplayer, "%s: The server changed its data files (IWAD %s) during the game.\n",
               fn, iwad_name);
      ok = vfalse;
    }
  } else if (ok) {
    W_ReleaseAllWads();
    D_ClearIWAD();
    D_ClearResourceFiles();
    D_ClearDEHFiles();
    D_SetIWAD(iwad_name);
    IdentifyVersion();
    D_AddFile("ostrel.wad", source_auto_load);
    for (const std::string &name : resources)
      D_AddFile(name.c_str(), source_net);
    lprintf(LO_INFO, "W_Init: Init WADfiles.\n");
    W_Init();
    lprintf(LO_INFO, "\n");
    queue_patches(patches);
  }
  M_BufferFree(&iwad);
  if (!ok)
    return vfalse;

  int32_t state_tic;
  if (!M_PBufReadInt(pb, &state_tic))
    return read_failed(fn, "game state tic", pb, vtrue);
  game_state_t *gs = N_ReadNewStateFromPackedBuffer(state_tic, pb);
  if (!gs)
    return read_failed(fn, "game state data", pb, vfalse);

  if (m_sync_type < NET_SYNC_TYPE_COMMAND || m_sync_type > NET_SYNC_TYPE_DELTA) {
    P_Printf(consoleplayer, "Invalid sync type %d.\n", m_sync_type);
    return vfalse;
  }

  *sync_type = m_sync_type;
  *player_count = m_player_count;
  *playernum = m_playernum;
  N_SetLatestState(gs);
  np->sync.tic = gs->tic;
  if (gamestate == GS_INTERMISSION)
    N_LoadLatestState(vtrue);
  return vtrue;
}

// ---------------------------------------------------------------------------
// Authorization and server messages

void N_PackAuthResponse(unsigned int peernum, auth_level_e level)
{
  pbuf_t *pb = N_PeerBeginMessage(peernum, NET_CHANNEL_RELIABLE, nm_authresponse);
  printf("Packing auth response\n");
  M_PBufWriteUChar(pb, (uint8_t)level);
}

vboolean N_UnpackAuthResponse(unsigned int peernum, auth_level_e *level)
{
  pbuf_t *pb = incoming(peernum);
  uint8_t m_auth_level;
  if (!M_PBufReadUChar(pb, &m_auth_level))
    return read_failed("N_UnpackAuthResponse", "auth level", pb, vfalse);
  if (m_auth_level >= AUTH_LEVEL_MAX) {
    out_of_range("N_UnpackAuthResponse", "m_auth_level", "AUTH_LEVEL_NONE", "AUTH_LEVEL_MAX - 1");
    P_Printf(consoleplayer, "Invalid auth level type %d.\n", m_auth_level);
    return vfalse;
  }
  *level = (auth_level_e)m_auth_level;
  return vtrue;
}

void N_PackServerMessage(unsigned int peernum, const char *text)
{
  pbuf_t *pb = N_PeerBeginMessage(peernum, NET_CHANNEL_RELIABLE, nm_servermessage);
  printf("Packing server message\n");
  write_string(pb, text);
}

vboolean N_UnpackServerMessage(unsigned int peernum, buf_t *buffer)
{
  return read_string(incoming(peernum), buffer, N_MAX_MESSAGE_LENGTH, "N_UnpackServerMessage",
                     "server message content");
}

// ---------------------------------------------------------------------------
// Sync

static void pack_command_list(pbuf_t *pb, int playernum, const command_queue_t *q)
{
  uint16_t count = 0;
  for (const netticcmd_t *c : q->sync_queue)
    if (c->index > q->received && count < 0xFFFF)
      count++;
  M_PBufWriteShort(pb, (int16_t)playernum);
  M_PBufWriteUShort(pb, count);
  for (const netticcmd_t *c : q->sync_queue) {
    if (c->index <= q->received)
      continue;
    if (!count--)
      break;
    M_PBufWriteInt(pb, c->index);
    M_PBufWriteInt(pb, c->tic);
    M_PBufWriteChar(pb, c->cmd.forwardmove);
    M_PBufWriteChar(pb, c->cmd.sidemove);
    M_PBufWriteShort(pb, c->cmd.angleturn);
    M_PBufWriteShort(pb, c->cmd.consistancy);
    M_PBufWriteUChar(pb, c->cmd.chatchar);
    M_PBufWriteUChar(pb, c->cmd.buttons);
  }
}

static void pack_ack(pbuf_t *pb, int playernum, const command_queue_t *q)
{
  M_PBufWriteShort(pb, (int16_t)playernum);
  M_PBufWriteInt(pb, q->received);
  M_PBufWriteInt(pb, q->run);
}

void N_PackSync(unsigned int peernum)
{
  netpeer_t *np = N_PeerGet(peernum);
  if (!np)
    I_Error("N_PackSync: Invalid peer %u.\n", peernum);
  pbuf_t *pb = N_PeerBeginMessage(peernum, NET_CHANNEL_UNRELIABLE, nm_sync);

  if (N_IsNetClient()) {
    M_PBufWriteInt(pb, MAXPLAYERS);
    for (int i = 0; i < MAXPLAYERS; i++) {
      if (i == consoleplayer)
        pack_command_list(pb, i, &np->sync.commands[i]);
      else
        pack_ack(pb, i, &np->sync.commands[i]);
    }
    if (netsync == NET_SYNC_TYPE_DELTA)
      M_PBufWriteInt(pb, np->sync.tic);
    return;
  }

  // One block per peer that plays a slot; peers without one have no player.
  int blocks = 0;
  netpeer_iter_t *it = NULL;
  netpeer_t *other;
  while (N_PeerIter(&it, &other))
    if (other->playernum >= 1 && other->playernum < MAXPLAYERS)
      blocks++;
  M_PBufWriteInt(pb, blocks);
  while (N_PeerIter(&it, &other)) {
    int p = (int)other->playernum;
    if (p < 1 || p >= MAXPLAYERS)
      continue;
    if (p == (int)np->playernum)
      pack_ack(pb, p, &np->sync.commands[p]);
    else
      pack_command_list(pb, p, &np->sync.commands[p]);
  }
  if (netsync == NET_SYNC_TYPE_DELTA) {
    M_PBufWriteInt(pb, np->sync.delta.from_tic);
    M_PBufWriteInt(pb, np->sync.delta.to_tic);
    M_PBufWriteBytes(pb, M_BufferGetData(&np->sync.delta.data), M_BufferGetSize(&np->sync.delta.data));
  }
}

// Queues a received command: on a client into the record's run queue; on a
// server into the sender's run queue and every other playing peer's sync
// queue for that player, to be forwarded.
static void queue_received_command(netpeer_t *np, int playernum, const netticcmd_t *cmd)
{
  netticcmd_t *copy = P_GetNewBlankCommand();
  *copy = *cmd;
  np->sync.commands[playernum].run_queue.push_back(copy);
  if (!N_IsNetServer())
    return;
  netpeer_iter_t *it = NULL;
  netpeer_t *other;
  while (N_PeerIter(&it, &other)) {
    if (other == np || other->playernum < 1 || other->playernum >= MAXPLAYERS)
      continue;
    // A peer that never acknowledges would have every later sync message
    // grow without end; beyond the bound its oldest forwarded command goes.
    netticcmd_queue_t *fwd_queue = &other->sync.commands[playernum].sync_queue;
    if (fwd_queue->size() >= N_MAX_FORWARDED_COMMANDS) {
      P_RecycleCommand(fwd_queue->front());
      fwd_queue->pop_front();
    }
    netticcmd_t *fwd = P_GetNewBlankCommand();
    *fwd = *cmd;
    fwd_queue->push_back(fwd);
  }
}

static vboolean read_command_list(pbuf_t *pb, netpeer_t *np, int playernum)
{
  static const char *fn = "N_UnpackSync";
  command_queue_t *q = &np->sync.commands[playernum];
  uint16_t count;
  if (!M_PBufReadUShort(pb, &count))
    return read_failed(fn, "command count", pb, vfalse);
  for (unsigned int i = 0; i < count; i++) {
    netticcmd_t c;
    int8_t fwd, side;
    int16_t angle, consistancy;
    uint8_t chatchar, buttons;
    if (!M_PBufReadInt(pb, &c.index))
      return read_failed(fn, "command index", pb, vtrue);
    if (!M_PBufReadInt(pb, &c.tic))
      return read_failed(fn, "command TIC", pb, vtrue);
    if (!M_PBufReadChar(pb, &fwd))
      return read_failed(fn, "command forward value", pb, vfalse);
    if (!M_PBufReadChar(pb, &side))
      return read_failed(fn, "command side value", pb, vfalse);
    if (!M_PBufReadShort(pb, &angle))
      return read_failed(fn, "command angle value", pb, vfalse);
    if (!M_PBufReadShort(pb, &consistancy))
      return read_failed(fn, "command consistancy value", pb, vfalse);
    if (!M_PBufReadUChar(pb, &chatchar))
      return read_failed(fn, "comand chatchar value", pb, vfalse);
    if (!M_PBufReadUChar(pb, &buttons))
      return read_failed(fn, "command buttons value", pb, vfalse);
    // A resent duplicate, or one the full queue cannot take yet: the sender
    // repeats every command above what it sees acknowledged.
    if (c.index <= q->received || q->run_queue.size() >= N_MAX_QUEUED_COMMANDS)
      continue;
    c.cmd.forwardmove = fwd;
    c.cmd.sidemove = side;
    c.cmd.angleturn = angle;
    c.cmd.consistancy = consistancy;
    c.cmd.chatchar = chatchar;
    c.cmd.buttons = buttons;
    q->received = c.index;
    queue_received_command(np, playernum, &c);
  }
  return vtrue;
}

// A delta client's own run count is not stored here: it describes the
// message's game state and is stored only with a delta that is taken (see
// N_UnpackSync), `*reported_run` receives it.
static vboolean read_ack(pbuf_t *pb, netpeer_t *np, int playernum, int32_t *reported_run)
{
  int32_t received, run;
  if (!M_PBufReadInt(pb, &received))
    return read_failed("N_UnpackSync", "commands received", pb, vtrue);
  if (!M_PBufReadInt(pb, &run))
    return read_failed("N_UnpackSync", "commands run", pb, vtrue);
  command_queue_t *q = &np->sync.commands[playernum];
  if (received > q->received)
    q->received = received;
  if (reported_run) {
    *reported_run = run;
    return vtrue;
  }
  // Command numbers only grow: an older sync message overtaken by a newer
  // one (unsequenced datagrams come in any order) must not take the count
  // back.
  if (run > q->run)
    q->run = run;
  return vtrue;
}

vboolean N_UnpackSync(unsigned int peernum)
{
  static const char *fn = "N_UnpackSync";
  pbuf_t *pb = incoming(peernum);
  netpeer_t *np = N_PeerGet(peernum);
  vboolean server = N_IsNetServer();
  vboolean delta_client = !server && netsync == NET_SYNC_TYPE_DELTA;
  int32_t reported_run = INT32_MIN;

  int32_t blocks;
  if (!M_PBufReadInt(pb, &blocks))
    return read_failed(fn, "peer count", pb, vtrue);
  if (blocks < 0 || blocks > MAXPLAYERS) {
    out_of_range(fn, "peer count", "0", "MAXPLAYERS");
    return vfalse;
  }

  for (int b = 0; b < blocks; b++) {
    short playernum;
    if (!read_playernum(pb, "unpack_commands", &playernum))
      return vfalse;
    // The form follows the reader's side, so a client can send commands
    // for its own player only.
    vboolean list = server ? playernum == (int)np->playernum : playernum != consoleplayer;
    if (list) {
      if (!read_command_list(pb, np, playernum))
        return vfalse;
    } else if (!read_ack(pb, np, playernum, delta_client ? &reported_run : NULL)) {
      return vfalse;
    }
  }

  if (netsync != NET_SYNC_TYPE_DELTA)
    return vtrue;

  if (server) {
    int32_t tic;
    if (!M_PBufReadInt(pb, &tic))
      return read_failed(fn, "sync tic", pb, vtrue);
    // Only a tic whose snapshot is held can be a delta base.
    if (tic > np->sync.tic && N_GetState(tic))
      np->sync.tic = tic;
    return vtrue;
  }

  int32_t from_tic, to_tic;
  if (!M_PBufReadInt(pb, &from_tic))
    return read_failed(fn, "delta from tic", pb, vtrue);
  if (!M_PBufReadInt(pb, &to_tic))
    return read_failed(fn, "delta to tic", pb, vtrue);
  if (to_tic <= np->sync.tic)
    return vtrue;
  // Read aside first: unreadable bytes leave the tics and the delta alone.
  buf_t data;
  M_BufferInit(&data);
  if (!M_PBufReadBytes(pb, &data)) {
    M_BufferFree(&data);
    return read_failed(fn, "delta data", pb, vfalse);
  }
  np->sync.tic = to_tic;
  np->sync.delta.from_tic = from_tic;
  np->sync.delta.to_tic = to_tic;
  // The re-prediction starts after the last command this state holds. The
  // client's own runs have raised the record past it meanwhile, and the
  // count of a stale or repeated message belongs to another state: only the
  // count sent with the delta taken pairs with it.
  if (reported_run != INT32_MIN)
    np->sync.commands[consoleplayer].run = reported_run;
  M_BufferClear(&np->sync.delta.data);
  M_BufferWrite(&np->sync.delta.data, M_BufferGetData(&data), M_BufferGetSize(&data));
  M_BufferFree(&data);
  return vtrue;
}

// ---------------------------------------------------------------------------
// Player messages

void N_PackPlayerMessage(unsigned int peernum, int sender, const buf_t *recipients,
                         const char *text)
{
  pbuf_t *pb = N_PeerBeginMessage(peernum, NET_CHANNEL_RELIABLE, nm_playermessage);
  M_PBufWriteUShort(pb, (uint16_t)sender);
  write_string(pb, text);
  M_PBufWriteShortArray(pb, recipients);
  printf("Packed player message\n");
}

void N_PackRelayedPlayerMessage(unsigned int peernum, int sender, int, const char *text)
{
  pbuf_t *pb = N_PeerBeginMessage(peernum, NET_CHANNEL_RELIABLE, nm_playermessage);
  M_PBufWriteUShort(pb, (uint16_t)sender);
  write_string(pb, text);
  printf("Relayed player message\n");
}

vboolean N_UnpackPlayerMessage(unsigned int peernum, short *sender, buf_t *recipients,
                               buf_t *buffer)
{
  static const char *fn = "N_UnpackPlayerMessage";
  pbuf_t *pb = incoming(peernum);
  if (!read_playernum(pb, fn, sender))
    return vfalse;
  if (!read_string(pb, buffer, N_MAX_MESSAGE_LENGTH, fn, "player message content"))
    return vfalse;
  if (!N_IsNetServer())
    return vtrue;
  if (!M_PBufReadShortArray(pb, recipients, N_MAX_RECIPIENTS))
    return read_failed(fn, "message recipients", pb, vfalse);
  const int16_t *slots = (const int16_t *)M_BufferGetData(recipients);
  for (size_t i = 0; i < M_BufferGetSize(recipients) / sizeof(int16_t); i++) {
    if (slots[i] < -1 || slots[i] >= MAXPLAYERS) {
      out_of_range(fn, "recipient", "-1", "MAXPLAYERS - 1");
      return vfalse;
    }
  }
  return vtrue;
}

// ---------------------------------------------------------------------------
// Preference changes: every packer writes one pair.

static pbuf_t *begin_preference(unsigned int peernum, int playernum, const char *key)
{
  pbuf_t *pb = N_PeerBeginMessage(peernum, NET_CHANNEL_RELIABLE, nm_playerpreferencechange);
  M_PBufWriteInt(pb, gametic);
  M_PBufWriteShort(pb, (int16_t)playernum);
  M_PBufWriteMap(pb, 1);
  write_string(pb, key);
  return pb;
}

void N_PackNameChange(unsigned int peernum, int playernum, const char *name)
{
  write_string(begin_preference(peernum, playernum, "name"), name);
  printf("Packed name change [%s]\n", name);
}

void N_PackTeamChange(unsigned int peernum, int playernum, unsigned char team)
{
  M_PBufWriteUChar(begin_preference(peernum, playernum, "team"), team);
  printf("Packed team change\n");
}

void N_PackPWOChange(unsigned int peernum, int playernum)
{
  M_PBufWriteUChar(begin_preference(peernum, playernum, "pwo"), 0);
  printf("Packed PWO change\n");
}

void N_PackWSOPChange(unsigned int peernum, int playernum, unsigned char flags)
{
  M_PBufWriteUChar(begin_preference(peernum, playernum, "wsop"), flags);
  printf("Packed WSOP change\n");
}

void N_PackBobbingChange(unsigned int peernum, int playernum, double amount)
{
  M_PBufWriteDouble(begin_preference(peernum, playernum, "bobbing"), amount);
  printf("Packed bobbing change\n");
}

void N_PackAutoaimChange(unsigned int peernum, int playernum, vboolean enabled)
{
  M_PBufWriteBool(begin_preference(peernum, playernum, "autoaim"), enabled);
  printf("Packed autoaim change\n");
}

void N_PackWeaponSpeedChange(unsigned int peernum, int playernum, unsigned char speed)
{
  M_PBufWriteUChar(begin_preference(peernum, playernum, "weapon speed"), speed);
  printf("Packed weapon speed change\n");
}

void N_PackColorChange(unsigned int peernum, int playernum, unsigned char red, unsigned char green,
                       unsigned char blue)
{
  uint32_t color = ((uint32_t)red << 24) | ((uint32_t)green << 16) | ((uint32_t)blue << 8);
  M_PBufWriteUInt(begin_preference(peernum, playernum, "color"), color);
  printf("Packed color change\n");
}

void N_PackColorIndexChange(unsigned int peernum, int playernum, int index)
{
  M_PBufWriteInt(begin_preference(peernum, playernum, "color index"), index);
  printf("Packed color index change\n");
}

void N_PackSkinChange(unsigned int peernum, int playernum)
{
  M_PBufWriteUChar(begin_preference(peernum, playernum, "skin name"), 0);
  printf("Packed skin change\n");
}

vboolean N_UnpackPlayerPreferenceChange(unsigned int peernum, int *tic, short *playernum,
                                        unsigned int *count)
{
  static const char *fn = "N_UnpackPlayerPreferenceChange";
  pbuf_t *pb = incoming(peernum);
  int32_t m_tic;
  if (!M_PBufReadInt(pb, &m_tic))
    return read_failed(fn, "player preference change tic", pb, vtrue);
  if (!read_playernum(pb, fn, playernum))
    return vfalse;
  uint32_t m_count;
  if (!M_PBufReadMap(pb, &m_count))
    return read_failed(fn, "player preference change count", pb, vfalse);
  *tic = m_tic;
  *count = m_count;
  return vtrue;
}

vboolean N_UnpackPlayerPreferenceName(unsigned int peernum, buf_t *buffer)
{
  return read_string(incoming(peernum), buffer, N_MAX_PREFERENCE_KEY,
                     "N_UnpackPlayerPreferenceName", "player preference name");
}

vboolean N_UnpackNameChange(unsigned int peernum, buf_t *buffer)
{
  if (!read_string(incoming(peernum), buffer, N_MAX_PLAYER_NAME, "N_UnpackNameChange", "new name"))
    return vfalse;
  printf("Unpacked name change [%s]\n", (const char *)M_BufferGetData(buffer));
  return vtrue;
}

vboolean N_UnpackTeamChange(unsigned int peernum, unsigned char *team)
{
  *team = 0;
  if (team_count <= 0)
    return vtrue;
  pbuf_t *pb = incoming(peernum);
  uint8_t m_new_team;
  if (!M_PBufReadUChar(pb, &m_new_team))
    return read_failed("N_UnpackTeamChange", "new team index", pb, vfalse);
  if (m_new_team >= team_count) {
    out_of_range("N_UnpackTeamChange", "m_new_team", "0", "team_count - 1");
    return vfalse;
  }
  *team = m_new_team;
  return vtrue;
}

vboolean N_UnpackPWOChange(unsigned int)
{
  return vfalse;
}

vboolean N_UnpackWSOPChange(unsigned int peernum, unsigned char *flags)
{
  pbuf_t *pb = incoming(peernum);
  uint8_t m_new_wsop_flags;
  if (!M_PBufReadUChar(pb, &m_new_wsop_flags))
    return read_failed("N_UnpackWSOPChange", "new WSOP flags", pb, vfalse);
  if (m_new_wsop_flags >= WSOP_MAX)
    out_of_range("N_UnpackWSOPChange", "m_new_wsop_flags", "WSOP_NONE", "WSOP_MAX - 1");
  *flags = m_new_wsop_flags;
  return vtrue;
}

vboolean N_UnpackBobbingChanged(unsigned int peernum, double *amount)
{
  pbuf_t *pb = incoming(peernum);
  double m_new_bobbing_amount;
  if (!M_PBufReadDouble(pb, &m_new_bobbing_amount))
    return read_failed("N_UnpackBobbingChanged", "new bobbing amount", pb, vfalse);
  if (!(m_new_bobbing_amount >= 0.0 && m_new_bobbing_amount <= 1.0))
    out_of_range("N_UnpackBobbingChanged", "m_new_bobbing_amount", "0.0", "1.0");
  *amount = m_new_bobbing_amount;
  return vtrue;
}

vboolean N_UnpackAutoaimChange(unsigned int peernum, vboolean *enabled)
{
  pbuf_t *pb = incoming(peernum);
  if (!M_PBufReadBool(pb, enabled))
    return read_failed("N_UnpackAutoaimChange", "new autoaim enabled value", pb, vfalse);
  return vtrue;
}

vboolean N_UnpackWeaponSpeedChange(unsigned int peernum, unsigned char *speed)
{
  pbuf_t *pb = incoming(peernum);
  if (!M_PBufReadUChar(pb, speed))
    return read_failed("N_UnpackWeaponSpeedChange", "new weapon speed", pb, vfalse);
  return vtrue;
}

vboolean N_UnpackColorChange(unsigned int peernum, unsigned char *red, unsigned char *green,
                             unsigned char *blue)
{
  pbuf_t *pb = incoming(peernum);
  uint32_t color;
  if (!M_PBufReadUInt(pb, &color))
    return read_failed("N_UnpackColorChange", "new color", pb, vfalse);
  *red = (unsigned char)(color >> 24);
  *green = (unsigned char)(color >> 16);
  *blue = (unsigned char)(color >> 8);
  return vtrue;
}

vboolean N_UnpackColorIndexChange(unsigned int peernum, int *index)
{
  pbuf_t *pb = incoming(peernum);
  int32_t m_new_color_index;
  if (!M_PBufReadInt(pb, &m_new_color_index))
    return read_failed("N_UnpackColorIndexChange", "new color index", pb, vtrue);
  // The index picks a colour translation: a peer's value must not reach past
  // the table.
  if (m_new_color_index < 0 || m_new_color_index > 255) {
    out_of_range("N_UnpackColorIndexChange", "m_new_color_index", "0", "255");
    return vfalse;
  }
  *index = m_new_color_index;
  return vtrue;
}

vboolean N_UnpackSkinChange(unsigned int)
{
  return vfalse;
}

// ---------------------------------------------------------------------------
// Requests (client to server)

void N_PackAuthRequest(unsigned int peernum, const char *password)
{
  write_string(N_PeerBeginMessage(peernum, NET_CHANNEL_RELIABLE, nm_authrequest), password);
  printf("Packed auth request\n");
}

void N_PackRCONCommand(unsigned int peernum, const char *command)
{
  write_string(N_PeerBeginMessage(peernum, NET_CHANNEL_RELIABLE, nm_rconcommand), command);
  printf("Packed RCON command\n");
}

void N_PackVoteRequest(unsigned int peernum, const char *command)
{
  write_string(N_PeerBeginMessage(peernum, NET_CHANNEL_RELIABLE, nm_voterequest), command);
  printf("Packed vote request\n");
}

vboolean N_UnpackAuthRequest(unsigned int peernum, buf_t *buffer)
{
  return read_string(incoming(peernum), buffer, N_MAX_PASSWORD, "N_UnpackAuthRequest",
                     "authorization request password");
}

vboolean N_UnpackRCONCommand(unsigned int peernum, buf_t *buffer)
{
  return read_string(incoming(peernum), buffer, N_MAX_COMMAND_TEXT, "N_UnpackRCONCommand",
                     "RCON command");
}

vboolean N_UnpackVoteRequest(unsigned int peernum, buf_t *buffer)
{
  return read_string(incoming(peernum), buffer, N_MAX_COMMAND_TEXT, "N_UnpackVoteRequest",
                     "vote command");
}
