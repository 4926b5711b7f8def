// Demos: the file format and the control of recording and playback.
//
// Index:
//   1. The format: header forms, options block, tic records
//   2. Recording: opening, continuing from a save, the header
//   3. Playback: finding the demo, starting it, ending it
//   4. Continuing a demo into a new recording
//   5. Skipping
//   6. Turn smoothing
//
// Every byte of the header and of a tic record is read back by engines that
// were written long ago; the layouts, the version numbers and the order of
// the reads below must stay exactly as they are, and a demo from outside is
// checked byte for byte before anything is read from it.

#include "g_demo.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "d_loop.h"
#include "d_main.h"
#include "d_title.h"
#include "g_compat.h"
#include "g_demoex.h"
#include "g_game.h"
#include "g_k7n.h"
#include "g_level.h"
#include "g_save.h"
#include "g_state.h"
#include "gl_main.h"
#include "gl_preprocess.h"
#include "i_sound.h"
#include "i_sysfile.h"
#include "i_system.h"
#include "i_timer.h"
#include "i_video.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_config.h"
#include "m_configvars.h"
#include "m_file.h"
#include "m_random.h"
#include "p_checksum.h"
#include "d_items.h"
#include "d_player.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "r_sky.h"
#include "vtypes.h"
#include "p_walkcam.h"
#include "r_main.h"
#include "s_sound.h"
#include <cstdint>
#include "am_map.h"
#include "d_deh.h"
#include "gl_2d.h"
#include "gl_gamma.h"
#include "gl_surface.h"
#include "gl_texture.h"
#include "i_capture.h"
#include "m_menu.h"
#include "m_settings.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_data.h"
#include "r_patch.h"
#include "r_plane.h"
#include "r_things.h"
#include "r_screenmultiply.h"
#include "sounds.h"
#include "tables.h"
#include "v_patch.h"
#include "v_video.h"
#include "w_wad.h"
#include "z_zone.h"

// ---------------------------------------------------------------------------
// 1. The format

int demover;
vboolean longtics;
int bytes_per_tic = 4;
const byte *demobuffer;
int demolength;
const byte *demo_p;
int demo_curr_tic;
int demo_tics_count;
int demo_playerscount;
char demo_len_st[80] = "-";

#define HEADER_BLOCK 1000

static const byte zell_signature[6] = {0x1d, 'Z', 'e', 'l', 'l', 0xe6};
static const byte jov_signature[6] = {0x1d, 'J', 'o', 'v', 0xe6, 0};

vboolean CheckForOverrun(const byte *start_p, const byte *current_p, size_t maxsize, size_t size,
                         vboolean failonerror)
{
  size_t pos = (size_t)(current_p - start_p);
  if (pos <= maxsize && size <= maxsize - pos)
    return vfalse;
  if (failonerror)
    I_Error("G_ReadDemoHeader: wrong demo header\n");
  return vtrue;
}

void G_WriteOptions(byte *game_options)
{
  byte *p = game_options;
  memset(p, 0, GAME_OPTION_SIZE);

  p[0] = (byte)monsters_remember;
  p[1] = (byte)variable_friction;
  p[2] = (byte)weapon_recoil;
  p[3] = (byte)allow_pushers;
  p[4] = (byte)leave_weapons;
  p[5] = (byte)player_bobbing;
  p[6] = (byte)respawnparm;
  p[7] = (byte)fastparm;
  p[8] = (byte)nomonsters;
  p[9] = (byte)demo_insurance;
  p[10] = (byte)(rngseed >> 24);
  p[11] = (byte)(rngseed >> 16);
  p[12] = (byte)(rngseed >> 8);
  p[13] = (byte)rngseed;

  p[14] = (byte)monster_infighting;
  p[15] = (byte)dogs;
  p[18] = (byte)(distfriend >> 8);
  p[19] = (byte)distfriend;
  p[20] = (byte)monster_backing;
  p[21] = (byte)monster_avoid_hazards;
  p[22] = (byte)monster_friction;
  p[23] = (byte)help_friends;
  p[24] = (byte)dog_jumping;
  p[25] = (byte)monkeys;
  for (int i = 0; i < COMP_TOTAL; i++)
    p[26 + i] = comp[i] != 0;
  p[58] = compatibility_level > turvel_1_compatibility && forceOldBsp;
}

void G_ReadOptions(const byte *game_options)
{
  const byte *p = game_options;
  G_Compatibility();

  monsters_remember = p[0];
  variable_friction = p[1];
  weapon_recoil = p[2];
  allow_pushers = p[3];
  leave_weapons = p[4];
  player_bobbing = p[5];
  respawnparm = p[6];
  fastparm = p[7];
  nomonsters = p[8];
  demo_insurance = p[9];
  rngseed = (uint32_t)p[10] << 24 | (uint32_t)p[11] << 16 | (uint32_t)p[12] << 8 | p[13];

  if (compatibility_level <= parnix_1_compatibility)
    return;

  monster_infighting = p[14];
  dogs = p[15];
  distfriend = p[18] << 8 | p[19];
  monster_backing = p[20];
  monster_avoid_hazards = p[21];
  monster_friction = p[22];
  help_friends = p[23];
  dog_jumping = p[24];
  monkeys = p[25];
  for (int i = 0; i < COMP_TOTAL; i++)
    comp[i] = p[26 + i];
  forceOldBsp = p[58];
}

int G_GetOriginalVornCompatLevel(int ver)
{
  int p = M_CheckParm("-complevel");
  if (p && p < myargc - 1 && atoi(myargv[p + 1]) >= 0)
    return atoi(myargv[p + 1]);
  if (ver == 110)
    return wirplan_compatibility;
  if (ver <= 106)
    return vorn_1666_compatibility;
  if (gamemode == retail)
    return xovvorn_compatibility;
  if (gamemission == pack_rux || gamemission == pack_kast)
    return finalvorn_compatibility;
  return vorn2_19_compatibility;
}

static void G_StartRecordingHeader(byte *header, size_t *len, const byte *signature, int compat)
{
  byte *p = header + *len;
  memcpy(p, signature, 6);
  p += 6;
  *p++ = (byte)compat;
  *p++ = (byte)gameskill;
  *p++ = (byte)gameepisode;
  *p++ = (byte)gamemap;
  *p++ = (byte)deathmatch;
  *p++ = (byte)consoleplayer;
  G_WriteOptions(p);
  p += GAME_OPTION_SIZE;
  for (int i = 0; i < MAXPLAYERS; i++)
    *p++ = (byte)playeringame[i];
  for (int i = MAXPLAYERS; i < 32; i++)
    *p++ = 0;
  *len = (size_t)(p - header);
}

// What is on disk of the demo being recorded. Every write is flushed at
// once, so the file always ends after the header or a whole record; when
// the process cannot finish the demo itself (a fault, a fatal error, a
// stuck exit) G_DemoAbandon ends it there with the marker, or removes a
// file that never got its header. It runs inside signal handlers: only
// plain stores here, and only async-signal-safe calls there.
enum { DEMO_DISK_NONE, DEMO_DISK_EMPTY, DEMO_DISK_RECORDS };
static volatile sig_atomic_t demo_disk_state = DEMO_DISK_NONE;
static int demo_disk_fd = -1;
static volatile off_t demo_disk_length;
static char demo_disk_path[PATH_MAX];

static void G_DemoOnDisk(int state, off_t length, const char *path)
{
  demo_disk_state = DEMO_DISK_NONE;
  demo_disk_fd = demofp ? fileno(demofp) : -1;
  demo_disk_length = length;
  snprintf(demo_disk_path, sizeof(demo_disk_path), "%s", path);
  demo_disk_state = demo_disk_fd >= 0 ? state : DEMO_DISK_NONE;
}

// Writes and flushes; false when the bytes did not all reach the file.
static vboolean G_DemoWrite(const void *bytes, size_t len)
{
  if (fwrite(bytes, 1, len, demofp) != len || fflush(demofp) != 0)
    return vfalse;
  demo_disk_length = demo_disk_length + (off_t)len;
  demo_disk_state = DEMO_DISK_RECORDS;
  return vtrue;
}

void G_DemoAbandon(void)
{
  int state = demo_disk_state;
  demo_disk_state = DEMO_DISK_NONE;
  if (state == DEMO_DISK_EMPTY) {
    unlink(demo_disk_path);
  } else if (state == DEMO_DISK_RECORDS) {
    const byte marker = DEMOMARKER;
    off_t at = demo_disk_length;
    if (pwrite(demo_disk_fd, &marker, 1, at) == 1)
      (void)!ftruncate(demo_disk_fd, at + 1);
  }
}

void G_BeginRecording(void)
{
  byte header[HEADER_BLOCK];
  size_t len = 0;
  longtics = vfalse;

  if (compatibility_level <= wirplan_compatibility) {
    if (M_CheckParm("-longtics")) {
      header[len++] = 111;
      longtics = vtrue;
    } else if (compatibility_level == vorn_1666_compatibility) {
      header[len++] = 106;
    } else if (compatibility_level == wirplan_compatibility) {
      header[len++] = 110;
    } else {
      header[len++] = 109;
    }
    header[len++] = (byte)gameskill;
    header[len++] = (byte)gameepisode;
    header[len++] = (byte)gamemap;
    header[len++] = (byte)deathmatch;
    header[len++] = (byte)respawnparm;
    header[len++] = (byte)fastparm;
    header[len++] = (byte)nomonsters;
    header[len++] = (byte)consoleplayer;
    for (int i = 0; i < MAXPLAYERS; i++)
      header[len++] = (byte)playeringame[i];
  } else if (compatibility_level <= parnix_1_compatibility) {
    switch (compatibility_level) {
    case zell_compatibility_compatibility:
      header[len++] = 202;
      G_StartRecordingHeader(header, &len, zell_signature, 1);
      break;
    case zell_201_compatibility:
      header[len++] = 201;
      G_StartRecordingHeader(header, &len, zell_signature, 0);
      break;
    case zell_202_compatibility:
      header[len++] = 202;
      G_StartRecordingHeader(header, &len, zell_signature, 0);
      break;
    default:
      I_Error("G_BeginRecording: Zell compatibility level unrecognised");
    }
  } else {
    int version = 0;
    switch (compatibility_level) {
    case jov_compatibility:
      version = 203;
      break;
    case turvel_2_compatibility:
      version = 210;
      break;
    case turvel_3_compatibility:
      version = 211;
      break;
    case turvel_4_compatibility:
      version = 212;
      break;
    case turvel_5_compatibility:
      version = 213;
      break;
    case turvel_6_compatibility:
      version = 214;
      longtics = vtrue;
      break;
    default:
      I_Error("G_BeginRecording: Turvel compatibility level unrecognised");
    }
    header[len++] = (byte)version;
    G_StartRecordingHeader(header, &len, jov_signature, 0);
  }

  bytes_per_tic = longtics ? 5 : 4;
  R_DemoEx_ResetMLook();
  if (!G_DemoWrite(header, len))
    I_Error("G_BeginRecording: Error writing demo header");
}

// A header that does not hold what it claims: fatal in a safe read, a
// missing header otherwise.
static const byte *G_WrongHeader(unsigned params)
{
  if (params & RDH_SAFE)
    I_Error("G_ReadDemoHeader: wrong demo header\n");
  return NULL;
}

const char *G_DemoFormatError(const byte *start, size_t size)
{
  static char message[80];
  if (size < 1)
    return NULL;
  int version = start[0];
  if (!(version <= 4 || (version >= 104 && version <= 111) || (version >= 200 && version <= 214))) {
    snprintf(message, sizeof(message), "G_ReadDemoHeader: Unknown demo format %d.", version);
    return message;
  }
  // What reads as the first form may be some other data ending in the marker.
  if (version <= 4 && size >= 3 && start[size - 1] == DEMOMARKER &&
      ((size > 7 && size % 4 != 0) || start[2] > 9 ||
       (size > 5 && (start[4] == 2 || (size > 6 && start[6] == 2)))))
    return "Unrecognised demo format.";
  return NULL;
}

const byte *G_ReadDemoHeader(const byte *demo_p, size_t size)
{
  return G_ReadDemoHeaderEx(demo_p, size, 0);
}

const byte *G_ReadDemoHeaderEx(const byte *start, size_t size, unsigned params)
{
  const vboolean fail = (params & RDH_SAFE) != 0;
  const byte *p = start;
  int skill, episode, map;

  // A demo that continues a loaded game (a "-recordfrom" one, played after
  // "-loadgame") keeps the loaded basetic, or it would drift.
  if (gameaction != ga_loadgame)
    basetic = gametic;
  if (CheckForOverrun(start, p, size, 1, fail))
    return NULL;
  const char *format_error = G_DemoFormatError(start, size);
  if (format_error)
    I_Error("%s", format_error);
  demover = *p++;
  longtics = vfalse;

  if (demover >= 200) {
    if (CheckForOverrun(start, p, size, 6, fail))
      return NULL;
    p += 6;
    switch (demover) {
    case 200:
    case 201:
    case 202:
      if (CheckForOverrun(start, p, size, 1, fail))
        return NULL;
      if (*p++)
        compatibility_level = zell_compatibility_compatibility;
      else
        compatibility_level = demover == 202 ? zell_202_compatibility : zell_201_compatibility;
      break;
    case 203:
      // Byte 2 is the signature's first letter: a Zell signature carries no
      // compatibility byte.
      if (start[2] == 'Z') {
        compatibility_level = parnix_1_compatibility;
      } else if (start[2] == 'J') {
        compatibility_level = jov_compatibility;
        if (CheckForOverrun(start, p, size, 1, fail))
          return NULL;
        p++;
      }
      break;
    case 210:
    case 211:
    case 212:
    case 213:
    case 214:
      compatibility_level = turvel_2_compatibility + (demover - 210);
      if (CheckForOverrun(start, p, size, 1, fail))
        return NULL;
      p++;
      if (demover == 214)
        longtics = vtrue;
      break;
    default:
      break;  // 204 to 209: the level stays as it was
    }

    if (CheckForOverrun(start, p, size, 5, fail))
      return NULL;
    skill = *p++;
    episode = *p++;
    map = *p++;
    deathmatch = *p++;
    consoleplayer = *p++;

    if (CheckForOverrun(start, p, size, GAME_OPTION_SIZE, fail))
      return NULL;
    byte options[GAME_OPTION_SIZE];
    memcpy(options, p, GAME_OPTION_SIZE);
    p += GAME_OPTION_SIZE;
    G_ReadOptions(options);
    if (demover == 200) {
      // 256 option bytes, of which the first 64 mean something.
      if (CheckForOverrun(start, p, size, 256 - GAME_OPTION_SIZE, fail))
        return NULL;
      p += 256 - GAME_OPTION_SIZE;
    }
  } else {
    longtics = demover > 110;
    variable_friction = 0;
    weapon_recoil = 0;
    allow_pushers = 0;
    dogs = 0;
    dog_jumping = 0;
    monster_backing = 0;
    monster_avoid_hazards = 0;
    monster_friction = 0;
    help_friends = 0;
    monkeys = 0;
    monster_infighting = 1;

    if (demover <= 4) {
      if (CheckForOverrun(start, p, size, 2, fail))
        return NULL;
      compatibility_level = vorn_12_compatibility;
      skill = demover;
      episode = *p++;
      map = *p++;
      consoleplayer = 0;
      deathmatch = 0;
      respawnparm = M_CheckParm("-respawn") != 0;
      fastparm = M_CheckParm("-fast") != 0;
      nomonsters = M_CheckParm("-nomonsters") != 0;
    } else {
      if (CheckForOverrun(start, p, size, 8, fail))
        return NULL;
      compatibility_level = G_GetOriginalVornCompatLevel(demover);
      skill = *p++;
      episode = *p++;
      map = *p++;
      deathmatch = *p++;
      respawnparm = *p++;
      fastparm = *p++;
      nomonsters = *p++;
      consoleplayer = *p++;
    }
    G_Compatibility();
  }

  lprintf(LO_INFO, "G_DoPlayDemo: playing demo with %s compatibility\n",
          comp_lev_str[compatibility_level]);

  if (CheckForOverrun(start, p, size, MAXPLAYERS, fail))
    return NULL;
  int ingame = 0;
  for (int i = 0; i < MAXPLAYERS; i++) {
    playeringame[i] = *p++ != 0;
    ingame += playeringame[i] != 0;
  }
  if (compatibility_level > wirplan_compatibility && demover >= 200) {
    if (CheckForOverrun(start, p, size, 32 - MAXPLAYERS, fail))
      return NULL;
    p += 32 - MAXPLAYERS;
  }
  // Nobody to play, or a console player outside the game: the demo could
  // never run, and the local player's slot would index past the players.
  if (consoleplayer < 0 || consoleplayer >= MAXPLAYERS || !ingame || !playeringame[consoleplayer]) {
    consoleplayer = 0;
    return G_WrongHeader(params);
  }
  if (playeringame[1]) {
    netgame = vtrue;
    netdemo = vtrue;
  }

  if (!(params & RDH_SKIP_HEADER) && gameaction != ga_loadgame)
    G_InitNew((skill_t)skill, episode, map);

  for (int i = 0; i < MAXPLAYERS; i++)
    players[i].cheats = 0;
  bytes_per_tic = longtics ? 5 : 4;

  demo_curr_tic = 0;
  demo_tics_count = 0;
  strcpy(demo_len_st, "-");
  demo_playerscount = ingame;
  if (size > 0) {
    size_t at = (size_t)(p - start);
    int steps = 0;
    do {
      steps++;
      at += (size_t)bytes_per_tic;
    } while (at < size && start[at] != DEMOMARKER);
    demo_tics_count = steps / demo_playerscount;
    snprintf(demo_len_st, sizeof(demo_len_st), "\x1b%c/%d:%02d", '5', demo_tics_count / 2100,
             demo_tics_count % 2100 / 35);
  }
  return p;
}

void G_ReadOneTick(ticcmd_t *cmd, const byte **data_p)
{
  const byte *p = *data_p;
  byte v[4];
  v[0] = *p++;
  v[1] = *p++;
  if (longtics) {
    cmd->forwardmove = (int8_t)v[0];
    cmd->sidemove = (int8_t)v[1];
    int lo = *p++;
    int hi = *p++;
    cmd->angleturn = (int16_t)(lo | hi << 8);
    cmd->buttons = *p++;
  } else {
    v[2] = *p++;
    v[3] = *p++;
    if (compatibility_level == wirplan_compatibility) {
      cmd->buttons = v[0];
      cmd->forwardmove = (int8_t)v[1];
      cmd->sidemove = (int8_t)v[2];
      cmd->angleturn = (int16_t)(v[3] << 8);
    } else {
      cmd->forwardmove = (int8_t)v[0];
      cmd->sidemove = (int8_t)v[1];
      cmd->angleturn = (int16_t)(v[2] << 8);
      cmd->buttons = v[3];
    }
  }
  *data_p = p;
}

void G_ReadDemoTiccmd(ticcmd_t *cmd)
{
  demo_curr_tic++;
  const byte *end = demobuffer + demolength;
  if (demoplayback && demo_p >= end) {
    lprintf(LO_WARN, "G_ReadDemoTiccmd: missing DEMOMARKER\n");
    G_CheckDemoStatus();
  } else if (*demo_p == DEMOMARKER) {
    G_CheckDemoStatus();
  } else if (demoplayback && demo_p + bytes_per_tic > end) {
    lprintf(LO_WARN, "G_ReadDemoTiccmd: missing DEMOMARKER\n");
    G_CheckDemoStatus();
  } else {
    G_ReadOneTick(cmd, &demo_p);
  }
}

void G_WriteDemoTiccmd(ticcmd_t *cmd)
{
  byte buf[5];
  byte *p = buf;
  int turn = (int16_t)((cmd->angleturn + 128) >> 8);

  if (longtics) {
    *p++ = (byte)cmd->forwardmove;
    *p++ = (byte)cmd->sidemove;
    *p++ = (byte)(cmd->angleturn & 0xff);
    *p++ = (byte)((cmd->angleturn >> 8) & 0xff);
    *p++ = cmd->buttons;
  } else if (compatibility_level == wirplan_compatibility) {
    *p++ = cmd->buttons;
    *p++ = (byte)cmd->forwardmove;
    *p++ = (byte)cmd->sidemove;
    *p++ = (byte)turn;
  } else {
    *p++ = (byte)cmd->forwardmove;
    *p++ = (byte)cmd->sidemove;
    *p++ = (byte)turn;
    *p++ = cmd->buttons;
  }

  // A record may never begin with the end marker: playback would stop there
  // and the rest of the recording would be lost. The nearest command that
  // can be stored is recorded (and played) instead.
  if (buf[0] == DEMOMARKER) {
    if (!longtics && compatibility_level == wirplan_compatibility)
      buf[0] = 0;  // a load of slot 0, which this record form cannot hold
    else
      buf[0] = (byte)-127;
  }

  size_t len = (size_t)(p - buf);
  if (!G_DemoWrite(buf, len))
    I_Error("G_WriteDemoTiccmd: error writing demo");

  const byte *saved = demo_p;
  demo_p = buf;
  G_ReadDemoTiccmd(cmd);
  demo_p = saved;
}

// ---------------------------------------------------------------------------
// 2. Recording

FILE *demofp;

// The game options that a recording continued from an existing demo saves
// before the demo's header replaces them.
enum { GOPT_INT = 1, GOPT_BOOL = 2, GOPT_UNSIGNED = 3 };
typedef struct {
  int type;
  int64_t value;
  void *pointer;
} gameoption_t;

static gameoption_t gameoptions[] = {
  {GOPT_INT, 0, &demover},
  {GOPT_INT, 0, &compatibility_level},
  {GOPT_INT, 0, &basetic},
  {GOPT_UNSIGNED, 0, &rngseed},
  {GOPT_INT, 0, &gameskill},
  {GOPT_INT, 0, &gameepisode},
  {GOPT_INT, 0, &gamemap},
  {GOPT_BOOL, 0, &deathmatch},
  {GOPT_BOOL, 0, &respawnparm},
  {GOPT_BOOL, 0, &fastparm},
  {GOPT_BOOL, 0, &nomonsters},
  {GOPT_INT, 0, &consoleplayer},
  {GOPT_BOOL, 0, &netgame},
  {GOPT_BOOL, 0, &netdemo},
  {GOPT_INT, 0, &longtics},
  {GOPT_INT, 0, &monsters_remember},
  {GOPT_INT, 0, &variable_friction},
  {GOPT_INT, 0, &weapon_recoil},
  {GOPT_INT, 0, &allow_pushers},
  {GOPT_INT, 0, &player_bobbing},
  {GOPT_INT, 0, &demo_insurance},
  {GOPT_INT, 0, &monster_infighting},
  {GOPT_INT, 0, &dogs},
  {GOPT_INT, 0, &distfriend},
  {GOPT_INT, 0, &monster_backing},
  {GOPT_INT, 0, &monster_avoid_hazards},
  {GOPT_INT, 0, &monster_friction},
  {GOPT_INT, 0, &help_friends},
  {GOPT_INT, 0, &dog_jumping},
  {GOPT_INT, 0, &monkeys},
  {GOPT_BOOL, 0, &forceOldBsp},
  {0, 0, NULL},
};

static vboolean gameoptions_saved;
static vboolean saved_playeringame[MAXPLAYERS];
static int saved_cheats[MAXPLAYERS];
static int saved_comp[COMP_TOTAL];

void G_SaveRestoreGameOptions(vboolean save)
{
  if (!save && !gameoptions_saved)
    I_Error("G_SaveRestoreGameOptions: Trying to restore unsaved data");

  for (gameoption_t *o = gameoptions; o->pointer; o++) {
    switch (o->type) {
    case GOPT_INT:
      if (save)
        o->value = *(int *)o->pointer;
      else
        *(int *)o->pointer = (int)o->value;
      break;
    case GOPT_BOOL:
      if (save)
        o->value = *(vboolean *)o->pointer;
      else
        *(vboolean *)o->pointer = (vboolean)o->value;
      break;
    case GOPT_UNSIGNED:
      if (save)
        o->value = *(uint32_t *)o->pointer;
      else
        *(uint32_t *)o->pointer = (uint32_t)o->value;
      break;
    default:
      I_Error("G_SaveRestoreGameOptions: Unrecognised type of option");
    }
  }

  for (int i = 0; i < MAXPLAYERS; i++) {
    if (save) {
      saved_playeringame[i] = playeringame[i];
      saved_cheats[i] = players[i].cheats;
    } else {
      playeringame[i] = saved_playeringame[i];
      players[i].cheats = saved_cheats[i];
    }
  }
  if (save)
    memcpy(saved_comp, comp, sizeof(saved_comp));
  else
    memcpy(comp, saved_comp, sizeof(comp));
  gameoptions_saved |= save;
}

static vboolean G_IsSaveSpecial(byte buttons)
{
  return (buttons & BT_SPECIAL) && (buttons & BT_SPECIALMASK) == BTS_SAVEGAME;
}

// Continues an existing demo from its last save: the file position is left
// where the next record goes and the save is asked to be loaded. False when
// the demo has no header or no save.
static vboolean G_ContinueFromLastSave(void)
{
  byte buf[200];
  size_t n = fread(buf, 1, sizeof(buf), demofp);
  const byte *pos = G_ReadDemoHeader(buf, n);
  if (!pos || fseek(demofp, (long)(pos - buf), SEEK_SET))
    return vfalse;

  int slot = -1;
  size_t rc = 0;
  byte rec[5];
  for (;;) {
    rc = fread(rec, 1, (size_t)bytes_per_tic, demofp);
    // A cut last record is overwritten, like the marker: the new records
    // must stay aligned with the old ones.
    if (rc < (size_t)bytes_per_tic || rec[0] == DEMOMARKER)
      break;
    if (G_IsSaveSpecial(rec[bytes_per_tic - 1]))
      slot = (rec[bytes_per_tic - 1] & BTS_SAVEMASK) >> BTS_SAVESHIFT;
  }
  if (slot < 0)
    return vfalse;

  // The old marker and footer go: the new records and footer replace them.
  long at = ftell(demofp) - (long)rc;
  if (at < 0 || fseek(demofp, at, SEEK_SET) || ftruncate(fileno(demofp), at))
    I_Error("G_RecordDemo: failed to open %s", "the demo to continue");
  G_DemoOnDisk(DEMO_DISK_RECORDS, at, "");
  G_LoadGame(slot, vfalse);
  autostart = vfalse;
  return vtrue;
}

void G_RecordDemo(const char *name)
{
  char *demoname = M_AddDefaultExtension(name, "lmp");
  usergame = vfalse;
  demorecording = vtrue;
  demofp = NULL;

  if (!M_PathExists(demoname) || democontinue ||
      (compatibility_level <= wirplan_compatibility && demo_overwriteexisting)) {
    size_t len = strlen(demoname);
    if (len > 4 && !strcasecmp(demoname + len - 4, ".wad"))
      I_Error("G_RecordDemo: Cowardly refusing to record over what appears to be a WAD. (%s)",
              demoname);
    demofp = M_OpenFile(demoname, "wb");
    G_DemoOnDisk(DEMO_DISK_EMPTY, 0, demoname);
  } else {
    if (compatibility_level <= wirplan_compatibility)
      I_Error("G_RecordDemo: file %s already exists", name);
    demofp = M_OpenFile(demoname, "rb+");
    if (demofp) {
      G_SaveRestoreGameOptions(vtrue);
      if (G_ContinueFromLastSave()) {
        Z_Free(demoname);
        return;
      }
      fclose(demofp);
      demofp = NULL;
      if (!demo_overwriteexisting)
        I_Error("G_RecordDemo: No save in demo, can't continue");
      G_SaveRestoreGameOptions(vfalse);
      demofp = M_OpenFile(demoname, "wb");
      G_DemoOnDisk(DEMO_DISK_EMPTY, 0, demoname);
    }
  }

  Z_Free(demoname);
  if (!demofp)
    I_Error("G_RecordDemo: failed to open %s", name);
}

// ---------------------------------------------------------------------------
// 3. Playback

vboolean netdemo;
const char *defdemoname;
int demolumpnum = -1;

// The bytes of a demo read from a file; LoadDemo keeps the last one.
static char *demo_file_buffer;

vboolean ParamsMatchingCheck(void)
{
  vboolean recording = M_CheckParm("-record") || M_CheckParm("-recordfrom") ||
                       M_CheckParm("-recordfromto");
  vboolean playingback = M_CheckParm("-playdemo") || M_CheckParm("-timedemo") ||
                         M_CheckParm("-fastdemo");
  if (recording && playingback)
    I_Error("Params are not matching: Can not being played back and recorded at the same time.");
  return playingback;
}

int IsDemoPlayback(void)
{
  for (const char *option : {"-playdemo", "-timedemo", "-fastdemo"}) {
    int p = M_CheckParm(option);
    if (p && p < myargc - 1)
      return p;
  }
  return 0;
}

int IsDemoContinue(void)
{
  int p = M_CheckParm("-recordfromto");
  if (!p || p >= myargc - 2)
    return 0;
  char *found = I_FindFile(myargv[p + 1], ".lmp");
  if (!found)
    return 0;
  Z_Free(found);
  return p;
}

vboolean LoadDemo(const char *name, const byte **buffer, int *length, int *lump)
{
  char basename[9];
  M_ExtractFileBase(name, basename);
  basename[8] = 0;

  int num = W_CheckNumForName(basename, ns_demos);
  if (num < 0)
    num = W_CheckNumForName(basename, ns_global);
  if (num >= 0) {
    int len = W_LumpLength(num);
    if (len <= 0)
      return vfalse;
    *buffer = (const byte *)W_CacheLumpNum(num);
    *length = len;
    *lump = num;
    return *buffer != NULL;
  }

  char *found = I_FindFile(name, ".lmp");
  if (!found)
    return vfalse;
  struct stat st;
  if (stat(found, &st) || st.st_size > INT_MAX) {
    lprintf(LO_ERROR, "LoadDemo: %s is too long to be a demo\n", found);
    Z_Free(found);
    return vfalse;
  }
  char *data = NULL;
  size_t size = 0;
  vboolean read = M_ReadFile(found, &data, &size);
  Z_Free(found);
  if (!read || size == 0 || size > INT_MAX) {
    Z_Free(data);
    return vfalse;
  }
  Z_Free(demo_file_buffer);
  demo_file_buffer = data;
  *buffer = (const byte *)data;
  *length = (int)size;
  *lump = -1;
  return vtrue;
}

void G_DeferedPlayDemo(const char *name)
{
  defdemoname = name;
  gameaction = ga_playdemo;
}

void G_DoPlayDemo(void)
{
  if (LoadDemo(defdemoname, &demobuffer, &demolength, &demolumpnum)) {
    demo_p = G_ReadDemoHeaderEx(demobuffer, (size_t)demolength, RDH_SAFE);
    gameaction = ga_nothing;
    usergame = vfalse;
    demoplayback = vtrue;
    R_SmoothPlaying_Reset(NULL);
  } else {
    // Timing the title loop's demo instead would report another demo's
    // rate as this one's.
    if (timingdemo)
      I_Error("G_DoPlayDemo: no demo to time: %s is neither a file nor a lump holding one", defdemoname);
    usergame = vfalse;
    D_StartTitle();
    gamestate = GS_DEMOSCREEN;
  }
}

vboolean G_CheckDemoStatus(void)
{
  if (doSkip && (demo_stoponend || demo_stoponnext))
    G_SkipDemoStop();

  P_ChecksumFinal();

  if (demorecording) {
    demorecording = vfalse;
    const byte marker = DEMOMARKER;
    if (!G_DemoWrite(&marker, 1))
      lprintf(LO_ERROR, "G_CheckDemoStatus: error writing the end of the demo\n");
    // The marker is on disk: a footer cut short is only a missing footer.
    demo_disk_state = DEMO_DISK_NONE;
    G_WriteDemoFooter(demofp);
    // The file stays open until the process ends; what was written is kept
    // even if the process dies before then.
    fflush(demofp);
    lprintf(LO_INFO, "G_CheckDemoStatus: Demo recorded\n");
    return vfalse;
  }

  if (timingdemo) {
    // A short demo can end inside the first real tic. The rate is timed in
    // milliseconds: counted in tics, a demo that ends within a tic or two of
    // the clock would report its tic count times 35.
    int realtics = std::max(1, I_GetTime_RealTime() - starttime);
    unsigned ms = std::max(1u, I_GetTicks() - starttime_ms);
    lprintf(LO_ALWAYS, "Timed %u gametics in %u realtics = %-.1f frames per second\n",
            (unsigned)gametic, (unsigned)realtics, (double)gametic * 1000.0 / ms);
    // A timed demo ends like any single demo: the exit handlers run and the
    // configuration is saved once, by them.
    I_SafeExit(0);
  }

  if (demoplayback) {
    if (singledemo)
      I_SafeExit(0);
    if (demolumpnum >= 0)
      W_UnlockLumpNum(demolumpnum);
    demolumpnum = -1;
    G_ReloadDefaults();
    netgame = vfalse;
    deathmatch = 0;
    D_AdvanceDemo();
    return vtrue;
  }
  return vfalse;
}

// ---------------------------------------------------------------------------
// 4. Continuing a demo into a new recording

const byte *demo_continue_p;

// The continued demo's own copy: the recording may be written over the very
// file it came from.
static std::vector<byte> continued_demo;

void G_CheckDemoContinue(void)
{
  if (!democontinue)
    return;
  const byte *buffer;
  int length, lump;
  if (!LoadDemo(defdemoname, &buffer, &length, &lump))
    return;
  continued_demo.assign(buffer, buffer + length);
  demobuffer = continued_demo.data();
  demolength = length;
  demolumpnum = -1;

  // Reading the header starts the game, which also drops the playback that
  // the start-up queued for the same demo: the continuation reads it instead.
  demo_continue_p = G_ReadDemoHeaderEx(demobuffer, (size_t)demolength, RDH_SAFE);
  singledemo = vtrue;
  autostart = vtrue;
  G_RecordDemo(demo_continue_name);
  G_BeginRecording();
  usergame = vtrue;
}

void G_ReadDemoContinueTiccmd(ticcmd_t *cmd)
{
  if (!demo_continue_p)
    return;
  const byte *end = demobuffer + demolength;

  if (gametic <= demo_tics_count && demo_continue_p + bytes_per_tic <= end &&
      *demo_continue_p != DEMOMARKER)
    G_ReadOneTick(cmd, &demo_continue_p);

  if (gametic >= demo_tics_count || demo_continue_p >= end || G_KeyHeld(key_demo_jointogame) ||
      (joybuse >= 0 && joybuse < 8 && joybuttons[joybuse])) {
    demo_continue_p = NULL;
    democontinue = vfalse;
  }
}

// ---------------------------------------------------------------------------
// 5. Skipping

vboolean doSkip;
vboolean demo_stoponnext;
vboolean demo_stoponend;
vboolean demo_warp;
int demo_skiptics;

static int saved_fastdemo, saved_nodrawers, saved_nosfxparm, saved_nomusicparm;
static int saved_render_precise;

void k7n_InitCommandLine(void)
{
  int p = M_CheckParm("-skipsec");
  if (p && p < myargc - 1) {
    double tics = strtod(myargv[p + 1], NULL) * 35;
    // Truncated toward zero; no demo lasts two thousand years.
    demo_skiptics = std::isfinite(tics) && fabs(tics) < INT_MAX ? (int)tics : 0;
  }
  if ((IsDemoPlayback() || IsDemoContinue()) && (startmap > 1 || demo_skiptics))
    G_SkipDemoStart();

  if ((p = M_CheckParm("-avidemo")) && p < myargc - 1)
    avi_shot_fname = myargv[p + 1];
  stats_level = M_CheckParm("-levelstat") != 0;
  InitTracers();
  shorttics = movement_shorttics || M_CheckParm("-shorttics");
}

void G_SkipDemoStart(void)
{
  saved_fastdemo = fastdemo;
  saved_nodrawers = nodrawers;
  saved_nosfxparm = nosfxparm;
  saved_nomusicparm = nomusicparm;
  saved_render_precise = render_precise;

  paused = 0;
  doSkip = vtrue;
  S_StopMusic();

  fastdemo = vtrue;
  nodrawers = vtrue;
  nosfxparm = vtrue;
  nomusicparm = vtrue;
  render_precise = 0;
  M_ChangeRenderPrecise();
  I_Init2();
}

void G_SkipDemoStop(void)
{
  // A skip asked for on the command line starts before the start-up turns
  // "-fastdemo" on; that demo goes on at its own speed after the skip.
  int p = M_CheckParm("-fastdemo");
  fastdemo = saved_fastdemo || (p && p < myargc - 1);
  nodrawers = saved_nodrawers;
  nosfxparm = saved_nosfxparm;
  nomusicparm = saved_nomusicparm;
  render_precise = saved_render_precise;
  M_ChangeRenderPrecise();

  demo_stoponnext = vfalse;
  demo_stoponend = vfalse;
  demo_warp = vfalse;
  doSkip = vfalse;
  demo_skiptics = 0;
  startmap = 0;

  I_Init2();
  if (!sound_inited_once && !(nomusicparm && nosfxparm))
    I_InitSound();
  S_Init(snd_SfxVolume, snd_MusicVolume);
  S_Stop();
  S_RestartMusic();
  if (V_GetMode() == VID_MODEGL)
    glq_PreprocessLevel();
}

void G_SkipDemoCheck(void)
{
  if (!doSkip || gametic <= 0)
    return;
  if (startmap <= 1) {
    int end = demo_skiptics > 0 ? demo_skiptics : demo_tics_count + demo_skiptics;
    if (gametic > end)
      G_SkipDemoStop();
  }
  if (demo_warp && gametic - levelstarttic > demo_skiptics)
    G_SkipDemoStop();
}

// ---------------------------------------------------------------------------
// 6. Turn smoothing

#define SMOOTH_RING 16

static int smooth_playing_turns[SMOOTH_RING];
static int64_t smooth_playing_sum;
static int smooth_playing_index;
static angle_t smooth_playing_angle;

static int R_SmoothFactor(void)
{
  return demo_smoothturnsfactor < 1 ? 1 : demo_smoothturnsfactor > SMOOTH_RING ? SMOOTH_RING
                                                                              : demo_smoothturnsfactor;
}

void R_SmoothPlaying_Reset(player_t *player)
{
  if (!player)
    player = &players[displayplayer];
  if (player != &players[displayplayer] || !player->mo)
    return;
  smooth_playing_angle = player->mo->angle;
  memset(smooth_playing_turns, 0, sizeof(smooth_playing_turns));
  smooth_playing_sum = 0;
  smooth_playing_index = 0;
}

angle_t R_SmoothPlaying_Add(int delta)
{
  int factor = R_SmoothFactor();
  if (smooth_playing_index >= factor)
    smooth_playing_index = 0;
  smooth_playing_sum -= smooth_playing_turns[smooth_playing_index];
  smooth_playing_turns[smooth_playing_index] = delta;
  smooth_playing_index = (smooth_playing_index + 1) % factor;
  smooth_playing_sum += delta;
  smooth_playing_angle += (angle_t)(int32_t)(smooth_playing_sum / factor);
  return smooth_playing_angle;
}

angle_t R_SmoothPlaying_Get(player_t *player)
{
  if (demo_smoothturns && demoplayback && player == &players[displayplayer])
    return smooth_playing_angle;
  return player->mo->angle;
}

void R_ResetAfterTeleport(player_t *player)
{
  R_ResetViewInterpolation();
  R_SmoothPlaying_Reset(player);
}
