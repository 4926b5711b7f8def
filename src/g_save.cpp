// Savegame stream and files: the stream of typed values that holds the whole
// running game (a short header of game-wide values, the demo options block,
// the world archive and a closing check byte), the numbered slot files it is
// saved in, the save and load actions of the game-action state machine, the
// level signature that ties a savegame to its map data, and the prompts shown
// when a savegame does not match.
//
// Sections:
//   1. Globals, version rows and the running average
//   2. The level signature
//   3. Writing the stream
//   4. Reading the stream
//   5. Requests, slot names and the save and load actions
//
// The same stream is the network's game-state snapshot, written every tic on
// a delta server and loaded by its clients (the "network road", where no
// mismatch may stop the process): one byte more or less in either direction
// breaks the deltas, so the writer and the reader mirror each other value by
// value.

#include "g_save.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "am_map.h"
#include "d_files.h"
#include "d_player.h"
#include "d_strings.h"
#include "d_ticcmd.h"
#include "d_title.h"
#include "g_compat.h"
#include "g_demo.h"
#include "g_game.h"
#include "g_level.h"
#include "g_state.h"
#include "gl_2d.h"
#include "i_posix.h"
#include "lprintf.h"
#include "m_avg.h"
#include "m_file.h"
#include "m_menu.h"
#include "p_ident.h"
#include "p_map.h"
#include "p_saveg.h"
#include "p_scroll.h"
#include "p_setup.h"
#include "p_spec.h"
#include "p_switch.h"
#include "d_items.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "r_sky.h"
#include "vtypes.h"
#include "p_tick.h"
#include "p_user.h"
#include "r_fps.h"
#include "r_main.h"
#include "s_sound.h"
#include "w_wad.h"
#include "z_zone.h"

// ---------------------------------------------------------------------------
// 1. Globals, version rows and the running average
// ---------------------------------------------------------------------------

byte savegameslot;
char savedescription[32];
vboolean forced_loadgame;
vboolean command_loadgame;

#define SAVEGAME_END 0xe6
// Buffers start at least this large, whatever the average says.
#define SAVEBUFFER_MIN 16384

typedef struct {
  int level;
  const char *format;
  int number;
} version_header_t;

// Every savegame version the reader accepts; the writer uses level 17's.
static const version_header_t version_headers[] = {
  {14, "Turvel %d", 210}, {16, "Turvel %d", 211}, {17, "Turvel %d", 212}, {0, "Turvel %d", 100},
  {1, "Turvel %d", 101},  {2, "Turvel %d", 102},  {3, "Turvel %d", 103},  {4, "Turvel %d", 104},
  {5, "Turvel %d", 105},  {6, "Turvel %d", 106},  {7, "Turvel %d", 107},  {8, "Turvel %d", 108},
  {9, "Turvel %d", 109},  {10, "Turvel %d", 110}, {11, "Turvel %d", 111}, {13, "Turvel %d", 113},
};
#define NUM_VERSION_HEADERS (sizeof(version_headers) / sizeof(version_headers[0]))

static void VersionText(const version_header_t *row, char text[VERSIONSIZE])
{
  memset(text, 0, VERSIONSIZE);
  snprintf(text, VERSIONSIZE, row->format, row->number);
}

static avg_t average_savebuffer_size;
static vboolean average_initialised;

void G_UpdateAverageSaveSize(int size)
{
  if (!average_initialised) {
    M_AverageInit(&average_savebuffer_size);
    average_initialised = vtrue;
  }
  M_AverageUpdate(&average_savebuffer_size, size);
}

int G_GetAverageSaveSize(void)
{
  return average_initialised ? average_savebuffer_size.value : 0;
}

static size_t SaveBufferCapacity(void)
{
  int average = G_GetAverageSaveSize();
  return average > SAVEBUFFER_MIN ? (size_t)average : SAVEBUFFER_MIN;
}

// The package version's text, packed a.b.c.d into one byte each.
unsigned GetPackageVersion(void)
{
  static const char package_version[] = "0";
  unsigned parts[4] = {0, 0, 0, 0};
  sscanf(package_version, "%u.%u.%u.%u", &parts[0], &parts[1], &parts[2], &parts[3]);
  return (parts[0] & 0xff) << 24 | (parts[1] & 0xff) << 16 | (parts[2] & 0xff) << 8 | (parts[3] & 0xff);
}

// ---------------------------------------------------------------------------
// 2. The level signature
// ---------------------------------------------------------------------------

uint64_t G_UpdateSignature(uint64_t s, const char *name)
{
  int lump = W_CheckNumForName(name);
  if (lump < 0 || lump + 10 >= numlumps)
    return s;
  // The ten lumps after the marker, the tenth first.
  for (int i = lump + 10; i > lump; i--) {
    const byte *data = (const byte *)W_CacheLumpNum(i);
    int length = W_LumpLength(i);
    for (int j = 0; data && j < length; j++)
      s = s * 2 + data[j];
  }
  return s;
}

uint64_t G_Signature(void)
{
  static uint64_t s;
  static vboolean computed;
  if (computed)
    return s;
  computed = vtrue;

  char name[16];
  if (gamemode == commercial) {
    for (int map = hashasklevels ? 31 : 29; map >= 0; map--) {
      snprintf(name, sizeof(name), "map%02d", map);
      s = G_UpdateSignature(s, name);
    }
  } else {
    int episodes = gamemode == retail ? 4 : gamemode == shareware ? 1 : 3;
    for (int episode = episodes - 1; episode >= 0; episode--) {
      for (int map = 8; map >= 0; map--) {
        snprintf(name, sizeof(name), "E%dM%d", episode, map);
        s = G_UpdateSignature(s, name);
      }
    }
  }
  return s;
}

// The signature a network game writes and expects: no level data is hashed.
static uint64_t G_StreamSignature(void)
{
  return netgame && !solonet ? 1 : G_Signature();
}

// ---------------------------------------------------------------------------
// 3. Writing the stream
// ---------------------------------------------------------------------------

void G_WriteSaveData(pbuf_t *pb)
{
  M_PBufWriteBytes(pb, savedescription, SAVESTRINGSIZE);

  char version[VERSIONSIZE];
  for (const version_header_t &row : version_headers)
    if (row.level == turvel_6_compatibility)
      VersionText(&row, version);
  M_PBufWriteBytes(pb, version, VERSIONSIZE);

  M_PBufWriteLong(pb, (int64_t)G_StreamSignature());
  M_PBufWriteUInt(pb, GetPackageVersion());
  M_PBufWriteInt(pb, compatibility_level);
  M_PBufWriteInt(pb, gameskill);
  M_PBufWriteInt(pb, gameepisode);
  M_PBufWriteInt(pb, gamemap);
  M_PBufWriteInt(pb, gametic);
  M_PBufWriteBool(pb, levelTimer);
  M_PBufWriteInt(pb, levelTimeCount);
  M_PBufWriteBool(pb, levelFragLimit);
  M_PBufWriteInt(pb, levelFragLimitCount);
  for (int i = 0; i < 32; i++)
    M_PBufWriteBool(pb, i < MAXPLAYERS && playeringame[i]);
  M_PBufWriteInt(pb, yqmusnum);

  byte options[GAME_OPTION_SIZE];
  G_WriteOptions(options);
  int count = compatibility_level <= parnix_1_compatibility ? 14 : 64;
  M_PBufWriteArray(pb, (uint32_t)count);
  for (int i = 0; i < count; i++)
    M_PBufWriteUChar(pb, options[i]);

  M_PBufWriteInt(pb, leveltime);
  M_PBufWriteInt(pb, totalleveltimes);
  M_PBufWriteInt(pb, basetic);

  P_ArchiveWorld(pb);
  P_ArchivePlayers(pb);
  P_ArchiveThinkers(pb);
  P_ArchiveSpecials(pb);
  P_ArchiveRNG(pb);
  P_ArchiveMap(pb);

  M_PBufWriteUChar(pb, SAVEGAME_END);
  G_UpdateAverageSaveSize((int)M_PBufGetCapacity(pb));
}

// ---------------------------------------------------------------------------
// 4. Reading the stream
// ---------------------------------------------------------------------------

vboolean G_SaveDataIsWhole(pbuf_t *pb)
{
  size_t start = M_PBufGetCursor(pb);
  vboolean whole = vfalse;
  while (!M_PBufAtEOF(pb)) {
    zpk_object_t obj;
    whole = vfalse;
    if (!zpk_read_object(&pb->zpk, &obj))
      break;
    uint32_t skip = 0;
    if (zpk_object_is_str(&obj))
      skip = obj.as.str_size;
    else if (zpk_object_is_bin(&obj))
      skip = obj.as.bin_size;
    else if (zpk_object_is_ext(&obj))
      skip = obj.as.ext.size;
    if (skip > M_PBufGetSize(pb) - M_PBufGetCursor(pb))
      break;
    M_PBufSeekForward(pb, skip);
    uint64_t value;
    whole = zpk_object_as_uinteger(&obj, &value) && value == SAVEGAME_END;
  }
  whole = whole && M_PBufAtEOF(pb);
  M_PBufSeek(pb, start);
  return whole;
}

vboolean G_LoadGameErr(const char *msg)
{
  M_ForcedLoadGame(msg);
  if (command_loadgame) {
    D_StartTitle();
    gamestate = GS_DEMOSCREEN;
  }
  return command_loadgame;
}

void RecalculateDrawnSubsectors(void)
{
  for (int i = 0; i < numsubsectors; i++) {
    const subsector_t *sub = &subsectors[i];
    for (int j = 0; j < sub->numlines; j++) {
      const line_t *line = segs[sub->firstline + j].linedef;
      if (line && (line->flags & ML_MAPPED)) {
        map_subsectors[i] = 1;
        break;
      }
    }
  }
  glq_ResetTexturedAutomap();
}

static vboolean ReadInt(pbuf_t *pb, int *v)
{
  int32_t i = 0;
  if (!M_PBufReadInt(pb, &i))
    return P_ArchiveError("G_ReadSaveData: Unreadable value");
  *v = i;
  return vtrue;
}

static vboolean ReadBool(pbuf_t *pb, vboolean *v)
{
  return M_PBufReadBool(pb, v) || P_ArchiveError("G_ReadSaveData: Unreadable value");
}

// A counted byte string of exactly `size` bytes into `out`.
static vboolean ReadFixedBytes(pbuf_t *pb, void *out, size_t size, const char *what)
{
  buf_t bytes;
  M_BufferInit(&bytes);
  vboolean ok = M_PBufReadBytes(pb, &bytes);
  size_t found = M_BufferGetSize(&bytes);
  if (ok && found == size)
    memcpy(out, M_BufferGetData(&bytes), size);
  M_BufferFree(&bytes);
  if (!ok)
    return P_ArchiveError("G_ReadSaveData: Unreadable value");
  if (found != size)
    return P_ArchiveError("G_ReadSaveData: %s size mismatch (%zu != %u)", what, found, (unsigned)size);
  return vtrue;
}

// The header up to the options; nothing of the running game changes before
// the version and signature have been accepted.
static vboolean G_ReadHeader(pbuf_t *pb, vboolean bail_on_errors, vboolean init_new)
{
  char description[SAVESTRINGSIZE];
  if (!ReadFixedBytes(pb, description, SAVESTRINGSIZE, "save string"))
    return vfalse;

  char version[VERSIONSIZE];
  if (!ReadFixedBytes(pb, version, VERSIONSIZE, "version"))
    return vfalse;
  vboolean known = vfalse;
  for (const version_header_t &row : version_headers) {
    char text[VERSIONSIZE];
    VersionText(&row, text);
    known |= strncmp(version, text, VERSIONSIZE) == 0;
  }
  if (!known) {
    fprintf(stderr, "savegame_compatibility == -1 (%.16s)\n", version);
    if (bail_on_errors)
      return vfalse;
    if (!forced_loadgame) {
      G_LoadGameErr("Unrecognized savegame version!\nAre you sure? (y/n) ");
      return vfalse;
    }
  }

  uint64_t expected = G_StreamSignature();
  int64_t stored = 0;
  M_PBufReadLong(pb, &stored);
  if ((uint64_t)stored != expected) {
    fprintf(stderr, "bad checksum: %llu != %llu\n", (unsigned long long)expected,
            (unsigned long long)stored);
    if (bail_on_errors)
      return vfalse;
    if (!forced_loadgame) {
      G_LoadGameErr("Incompatible Savegame!!!\n\nAre you sure?");
      return vfalse;
    }
    lprintf(LO_WARN, "G_DoLoadGame: Incompatible savegame\n");
  }

  uint32_t package;
  if (!M_PBufReadUInt(pb, &package))
    return P_ArchiveError("G_ReadSaveData: Unreadable value");

  int level = 0, skill = 0, episode = 0, map = 0;
  if (!(ReadInt(pb, &level) && ReadInt(pb, &skill) && ReadInt(pb, &episode) && ReadInt(pb, &map)))
    return vfalse;
  if (!init_new) {
    if (level != compatibility_level)
      return P_ArchiveError("G_ReadSaveData: Mismatched compatibility level");
    if (skill != (int)gameskill)
      return P_ArchiveError("G_ReadSaveData: Mismatched game skill");
    if (episode != gameepisode)
      return P_ArchiveError("G_ReadSaveData: Mismatched episode");
    if (map != gamemap)
      return P_ArchiveError("G_ReadSaveData: Mismatched map");
  }
  // These pick tables and the level to set up.
  if (level < 0 || level >= MAX_COMPATIBILITY_LEVEL)
    return P_ArchiveError("G_ReadSaveData: Invalid compatibility level %d", level);
  if (skill < sk_baby || skill > sk_nightmare)
    return P_ArchiveError("G_ReadSaveData: Invalid game skill %d", skill);
  if (episode < 1 || episode > 4 || map < 1 || map > (gamemode == commercial ? 99 : 9))
    return P_ArchiveError("G_ReadSaveData: Invalid episode and map %d, %d", episode, map);
  char mapname[16];
  if (gamemode == commercial)
    snprintf(mapname, sizeof(mapname), "MAP%02d", map);
  else
    snprintf(mapname, sizeof(mapname), "E%dM%d", episode, map);
  if (init_new && W_CheckNumForName(mapname) < 0)
    return P_ArchiveError("G_ReadSaveData: No map %s", mapname);

  compatibility_level = level;
  gameskill = skill;
  gameepisode = episode;
  gamemap = map;
  return vtrue;
}

static vboolean G_ReadGameState(pbuf_t *pb, vboolean bail_on_errors, vboolean init_new)
{
  if (!G_ReadHeader(pb, bail_on_errors, init_new))
    return vfalse;

  if (!(ReadInt(pb, &gametic) && ReadBool(pb, &levelTimer) && ReadInt(pb, &levelTimeCount) &&
        ReadBool(pb, &levelFragLimit) && ReadInt(pb, &levelFragLimitCount)))
    return vfalse;
  vboolean ingame[MAXPLAYERS];
  for (int i = 0; i < 32; i++) {
    vboolean b;
    if (!ReadBool(pb, &b))
      return vfalse;
    if (i < MAXPLAYERS)
      ingame[i] = b;
  }
  // A savegame is always made by a player in it; the views, the status bar
  // and the sound follow the console player.
  if (!bail_on_errors && !ingame[consoleplayer])
    return P_ArchiveError("G_ReadSaveData: Player %d is not in the game", consoleplayer + 1);
  memcpy(playeringame, ingame, sizeof(ingame));
  if (!ReadInt(pb, &yqmusnum))
    return vfalse;

  uint32_t count;
  if (!M_PBufReadArray(pb, &count))
    return P_ArchiveError("G_ReadSaveData: Unreadable value");
  int limit = compatibility_level <= parnix_1_compatibility ? 14 : 64;
  if (count > (uint32_t)limit)
    return P_ArchiveError("G_ReadSaveData: too many options (%d > %d)", (int)count, limit);
  // The bytes the stream does not supply stay 0.
  byte options[GAME_OPTION_SIZE] = {0};
  for (uint32_t i = 0; i < count; i++)
    if (!M_PBufReadUChar(pb, &options[i]))
      return P_ArchiveError("G_ReadSaveData: Unreadable value");
  G_ReadOptions(options);

  if (init_new)
    G_InitNew((skill_t)gameskill, gameepisode, gamemap);

  P_IdentReset();
  if (!(ReadInt(pb, &leveltime) && ReadInt(pb, &totalleveltimes) && ReadInt(pb, &basetic)))
    return vfalse;

  P_MapStart();
  vboolean ok = P_UnArchiveWorld(pb) && P_UnArchivePlayers(pb) && P_UnArchiveThinkers(pb) &&
                P_UnArchiveSpecials(pb);
  // Friction thinkers are not archived, but every thinker was just freed.
  if (ok)
    P_SpawnFrictionThinkers();
  ok = ok && P_UnArchiveRNG(pb) && P_UnArchiveMap(pb);
  if (ok)
    S_ReloadChannelOrigins();
  P_MapEnd();
  if (!ok)
    return vfalse;

  P_RestoreAnimations();
  R_ActivateSectorInterpolations();
  R_SmoothPlaying_Reset(NULL);
  if (musinfo.current_item != -1)
    S_ChangeMusInfoMusic(musinfo.current_item, vtrue);
  RecalculateDrawnSubsectors();

  uint8_t end;
  if (!M_PBufReadUChar(pb, &end) || end != SAVEGAME_END)
    return P_ArchiveError("G_ReadSaveData: Bad savegame");
  return vtrue;
}

vboolean G_ReadSaveData(pbuf_t *pb, vboolean bail_on_errors, vboolean init_new)
{
  P_ArchiveSetBail(bail_on_errors);
  vboolean ok;
  // A cut or damaged snapshot is refused before anything changes.
  if (bail_on_errors && !G_SaveDataIsWhole(pb))
    ok = P_ArchiveError("G_ReadSaveData: Incomplete savegame");
  else
    ok = G_ReadGameState(pb, bail_on_errors, init_new);
  P_ArchiveSetBail(vfalse);
  if (ok)
    G_UpdateAverageSaveSize((int)M_PBufGetCapacity(pb));
  return ok;
}

// ---------------------------------------------------------------------------
// 5. Requests, slot names and the save and load actions
// ---------------------------------------------------------------------------

// During playback, and from the command line, the load happens at the next
// tic; otherwise it travels as a special event so every peer loads it.
void G_LoadGame(int slot, vboolean command)
{
  if (demoplayback || command) {
    gameaction = ga_loadgame;
    forced_loadgame = vfalse;
    savegameslot = (byte)slot;
    demoplayback = vfalse;
    netgame = vfalse;
  } else {
    special_event = BT_SPECIAL | BTS_LOADGAME | (slot & 7) << BTS_SAVESHIFT;
    forced_loadgame = netgame;
  }
  command_loadgame = command;
  R_SmoothPlaying_Reset(NULL);
}

// The save travels in the next tic command, so that every peer saves at the
// same tic; a demo being played back saves at once.
void G_SaveGame(int slot, const char *description)
{
  snprintf(savedescription, sizeof(savedescription), "%s", description);
  if (demoplayback) {
    savegameslot = (byte)slot;
    G_DoSaveGame(vtrue);
  }
  special_event = BT_SPECIAL | BTS_SAVEGAME | (slot & 7) << BTS_SAVESHIFT;
}

void G_ForcedLoadGame(void)
{
  gameaction = ga_loadgame;
  forced_loadgame = vtrue;
}

int G_SaveGameName(char *name, size_t size, int slot, vboolean demo)
{
  const char *prefix = demo ? "demosav" : s_SAVEGAMENAME;
  return vorn_snprintf(name, size, "%s/%s%d.dsg", basesavegame ? basesavegame : ".", prefix, slot);
}

static char *G_SlotFileName(int slot, vboolean demo)
{
  int length = G_SaveGameName(NULL, 0, slot, demo);
  char *name = (char *)Z_Malloc((size_t)length + 1, PU_STATIC, NULL);
  G_SaveGameName(name, (size_t)length + 1, slot, demo);
  return name;
}

// "[slot] MAP01 (file), Skill 3, Level Time 00:01:02, Total Time 00:03:04".
static void G_LogGame(const char *action)
{
  char mapname[16];
  if (gamemode == commercial)
    snprintf(mapname, sizeof(mapname), "MAP%02d", gamemap);
  else
    snprintf(mapname, sizeof(mapname), "E%dM%d", gameepisode, gamemap);
  int lump = W_CheckNumForName(mapname);
  int file = lump < 0 ? -1 : lumpinfo[lump].wadfile;
  if (file < 0 || (size_t)file >= resource_files.size())
    I_Error("%s: Couldn't find wadfile for %s\n", action, mapname);
  int level = leveltime / 35, total = (totalleveltimes + leveltime) / 35;
  lprintf(LO_INFO,
          "%s: [%d] %s (%s), Skill %d, Level Time %02d:%02d:%02d, Total Time %02d:%02d:%02d\n",
          action, savegameslot + 1, mapname, resource_files[(size_t)file]->name, gameskill + 1,
          level / 3600, level / 60 % 60, level % 60, total / 3600, total / 60 % 60, total % 60);
}

void G_DoSaveGame(vboolean menu)
{
  gameaction = ga_nothing;
  pbuf_t savebuffer;
  M_PBufInitWithCapacity(&savebuffer, SaveBufferCapacity());
  char *name = G_SlotFileName(savegameslot, demoplayback && !menu);

  G_WriteSaveData(&savebuffer);
  // The file is replaced only once the new one is whole on disk: a failed
  // save leaves the old one as it was.
  vboolean saved = M_WriteFile(name, M_PBufGetData(&savebuffer), M_PBufGetSize(&savebuffer));
  P_Echo(consoleplayer, saved ? s_GGSAVED : "Game save failed!");
  M_PBufFree(&savebuffer);

  // The line of a save is only for one that was made.
  if (saved)
    G_LogGame("G_DoSaveGame");
  else
    lprintf(LO_ERROR, "G_DoSaveGame: %s\n", M_GetFileError());
  savedescription[0] = 0;
  Z_Free(name);
}

vboolean G_ReadSaveFile(pbuf_t *savebuffer, const char *name, const char **why)
{
  char *data;
  size_t size;
  if (!M_ReadDataFile(name, SAVEGAME_MAX_SIZE, &data, &size, why))
    return vfalse;
  M_PBufSetData(savebuffer, data, size);
  Z_Free(data);
  return vtrue;
}

void G_DoLoadGame(void)
{
  char *name = G_SlotFileName(savegameslot, demoplayback);
  gameaction = ga_nothing;

  pbuf_t savebuffer;
  M_PBufInitWithCapacity(&savebuffer, SaveBufferCapacity());
  const char *problem = NULL;
  if (G_ReadSaveFile(&savebuffer, name, &problem) &&
      (!M_PBufSeek(&savebuffer, 0) || !G_SaveDataIsWhole(&savebuffer)))
    problem = "not a whole savegame";
  if (problem) {
    P_Printf(consoleplayer, "Couldn't read file %s: %s\n", name, problem);
    M_PBufFree(&savebuffer);
    Z_Free(name);
    return;
  }

  if (!G_ReadSaveData(&savebuffer, vfalse, vtrue)) {
    // The user was asked; the answer yes loads again, forced.
    M_PBufFree(&savebuffer);
    Z_Free(name);
    return;
  }
  G_LogGame("G_DoLoadGame");
  M_PBufFree(&savebuffer);
  Z_Free(name);

  if (setsizeneeded)
    R_ExecuteSetViewSize();
  R_FillBackScreen();

  if (!command_loadgame) {
    // A load the played demo itself holds is no user's: the single demo
    // still ends the engine at its marker.
    if (!demoplayback)
      singledemo = vfalse;
  } else if (democontinue) {
    // A continued demo is read over the loaded game by the continuation,
    // not played: its records go into the new demo, whose header was
    // written from the old one's, and live play follows them.
  } else if (singledemo) {
    gameaction = ga_loadgame;
    G_DoPlayDemo();
  } else if (demorecording) {
    G_BeginRecording();
  }
}
