// The test build of the engine (ostrel_probe, never installed). From the
// environment:
// - OSTREL_PROBE_SYNC=path binds the sync log to a file, OSTREL_PROBE_NET=path
//   the network log;
// - OSTREL_PROBE_WALK=n holds the forward key down from the 70th tic it runs
//   on (re-runs not counted) and taps the right-turn key every 35 tics, so a
//   client moves on its own; with n above 70 it lets go of the keys at its
//   own tic n and stands still after;
// - OSTREL_PROBE_DIGEST=path writes world digests: "slot N" once, then per
//   tic "world TIC MAP MD5" of the savegame stream written after the tic ran
//   (a client's re-predicted tics too: the last line of a tic is its final
//   prediction; the runs on a previous state are skipped), and "state TIC
//   MD5" of each newly stored snapshot's bytes;
// - OSTREL_PROBE_EXIT=path ends the level once, at the first tic after the
//   file appears (a server moves on to the next map);
// - OSTREL_PROBE_SPECIAL=1 presses the pause key at its own tics 70, 105 and
//   140, asks for a save to slot 0 at 175 and a load of it at 210 (as the
//   menus do), then prints "probe: special events posted";
// - OSTREL_PROBE_PLAYERS=path writes per tic, for each player with a body,
//   "TIC SLOT X Y Z HEALTH AMMO0 AMMO1 AMMO2 AMMO3" (map units, whole);
// - OSTREL_PROBE_TICS=path writes a line "TIC" after every tic run (re-runs
//   not counted), flushed at once, so its lines count the tics exactly.
// The hook chains after "-checksum" when both are used.

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "cl_main.h"
#include "d_event.h"
#include "g_game.h"
#include "g_level.h"
#include "g_save.h"
#include "d_player.h"
#include "g_state.h"
#include "lprintf.h"
#include "m_md5.h"
#include "m_pbuf.h"
#include "n_state.h"
#include "p_checksum.h"

static int walk_until;
static const char *exit_file;
static FILE *digests;
static bool special_events;
static FILE *player_lines;
static FILE *tics;

static void post_key(evtype_t type, int key)
{
  event_t ev = {};
  ev.type = type;
  ev.data1 = key;
  D_PostEvent(&ev);
}

static void walk(int tic)
{
  static bool walking, stopped;
  if (stopped)
    return;
  if (walk_until > 70 && tic >= walk_until && walking) {
    stopped = true;
    post_key(ev_keyup, key_up);
    post_key(ev_keyup, key_right);
    return;
  }
  if (tic >= 70 && !walking) {
    walking = true;
    post_key(ev_keydown, key_up);
  }
  if (walking && tic % 35 == 0)
    post_key(ev_keydown, key_right);
  else if (walking && tic % 35 == 5)
    post_key(ev_keyup, key_right);
}

static void special(int tic)
{
  if (tic == 70 || tic == 105 || tic == 140) {
    post_key(ev_keydown, key_pause);
    post_key(ev_keyup, key_pause);
  } else if (tic == 175) {
    G_SaveGame(0, "probe");
  } else if (tic == 210) {
    G_LoadGame(0, vfalse);
  } else if (tic == 215) {
    printf("probe: special events posted\n");
    fflush(stdout);
  }
}

static void write_players(int tic)
{
  for (int i = 0; i < MAXPLAYERS; i++) {
    const player_t *p = &players[i];
    if (!playeringame[i] || !p->mo)
      continue;
    fprintf(player_lines, "%d %d %d %d %d %d %d %d %d %d\n", tic, i, p->mo->x >> 16, p->mo->y >> 16,
            p->mo->z >> 16, p->health, p->ammo[0], p->ammo[1], p->ammo[2], p->ammo[3]);
  }
  fflush(player_lines);
}

static void write_md5(const unsigned char *data, size_t size)
{
  MD5Context ctx;
  unsigned char digest[16];
  MD5Init(&ctx);
  MD5Update(&ctx, data, size);
  MD5Final(digest, &ctx);
  for (unsigned char b : digest)
    fprintf(digests, "%02x", b);
  fprintf(digests, "\n");
}

static void write_digests(int tic)
{
  static bool slot_written;
  static int state_tic = -1;
  static pbuf_t stream;
  static bool stream_ready;
  if (!slot_written) {
    slot_written = true;
    fprintf(digests, "slot %d\n", consoleplayer);
  }
  // Every snapshot stored since the last call that is still held (a client
  // may take several in one pass, and drops old bases).
  game_state_t *latest = N_GetLatestState();
  if (latest && latest->tic != state_tic) {
    int from = latest->tic > state_tic ? state_tic + 1 : latest->tic;
    for (int t = from; t <= latest->tic; t++) {
      game_state_t *gs = N_GetState(t);
      if (!gs)
        continue;
      fprintf(digests, "state %d ", t);
      write_md5(M_PBufGetData(gs->data), M_PBufGetSize(gs->data));
    }
    state_tic = latest->tic;
  }
  if (CL_Synchronizing())
    return;
  if (!stream_ready) {
    M_PBufInit(&stream);
    stream_ready = true;
  }
  M_PBufClear(&stream);
  G_WriteSaveData(&stream);
  fprintf(digests, "world %d %d ", tic, gamemap);
  write_md5(M_PBufGetData(&stream), M_PBufGetSize(&stream));
  fflush(digests);
}

static void probe_tic(int tic)
{
  // The walk counts the tics that build commands: a client's tic numbers
  // start at its setup's, which may come late, and its re-runs repeat them.
  static int own_tics;
  if (!CL_RePredicting() && !CL_Synchronizing()) {
    if (walk_until)
      walk(own_tics);
    if (special_events)
      special(own_tics);
    own_tics++;
  }
  static bool exited;
  if (exit_file && !exited && access(exit_file, F_OK) == 0) {
    exited = true;
    G_ExitLevel();
  }
  if (digests)
    write_digests(tic);
  if (player_lines && !CL_RePredicting() && !CL_Synchronizing())
    write_players(tic);
  if (tics && !CL_RePredicting() && !CL_Synchronizing()) {
    fprintf(tics, "%d\n", tic);
    fflush(tics);
  }
}

static struct probe_s {
  probe_s()
  {
    if (const char *path = getenv("OSTREL_PROBE_SYNC"))
      D_EnableLogChannel(LOG_SYNC, path);
    if (const char *path = getenv("OSTREL_PROBE_NET"))
      D_EnableLogChannel(LOG_NET, path);
    if (const char *value = getenv("OSTREL_PROBE_WALK"))
      walk_until = atoi(value) > 0 ? atoi(value) : 1;
    exit_file = getenv("OSTREL_PROBE_EXIT");
    special_events = getenv("OSTREL_PROBE_SPECIAL") != nullptr;
    if (const char *path = getenv("OSTREL_PROBE_PLAYERS"))
      player_lines = fopen(path, "w");
    if (const char *path = getenv("OSTREL_PROBE_DIGEST"))
      digests = fopen(path, "w");
    if (const char *path = getenv("OSTREL_PROBE_TICS"))
      tics = fopen(path, "w");
    P_Checksum = probe_tic;
  }
} probe;
