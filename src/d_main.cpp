// Start-up sequence: from the process set-up to the choice of what the first
// tic does. Steps marked for a role are skipped by the other roles: a network
// client takes its files and options from the server, a server runs headless.

#include "d_main.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "d_deh.h"
#include "d_files.h"
#include "d_player.h"
#include "n_network.h"
#include "n_proto.h"
#include "s_sound.h"
#include "x_main.h"
#include "d_strings.h"
#include "g_compat.h"
#include "g_demo.h"
#include "g_demoex.h"
#include "g_game.h"
#include "g_level.h"
#include "g_save.h"
#include "g_state.h"
#include "hu_stuff.h"
#include "gl_main.h"
#include "i_sysfile.h"
#include "i_timer.h"
#include "i_video.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_configvars.h"
#include "m_file.h"
#include "m_menu.h"
#include "n_network.h"
#include "n_state.h"
#include "p_checksum.h"
#include "p_ident.h"
#include "r_fps.h"
#include "p_setup.h"
#include "r_data.h"
#include "r_main.h"
#include "s_sound.h"
#include "st_stuff.h"
#include "d_loop.h"
#include "d_title.h"
#include "i_capture.h"
#include "v_palette.h"
#include "v_video.h"
#include "w_wad.h"
#include "z_zone.h"

// Brings the game up step by step and then hands over to the main loop. D_VornMainSetup first
// finds out its network role, because many later steps ask IsClient or IsServer whether they
// apply. The command line then fills the globals below, data files are collected, W_Init opens
// them, and only then can patches be picked out of the loaded lumps. The play, sound and screen
// modules start after that. Last, one first action is chosen: a saved game, a demo, a new or
// joined game, or the title loop.
int startskill;
int startepisode;
int startmap;
vboolean autostart;
vboolean modifiedgame;
vboolean devparm;
vboolean clnomonsters, clrespawnparm, clfastparm;
char *demo_continue_name;
vboolean graphics_initialized;
const char *vornverstr = "";
int viewangleoffset;
vboolean forceOldBsp;
int general_translucency;

// Turns letters after the option into mask bits: a letter's place in LO_LETTERS is its bit number,
// so the letter at place 2 sets 1 << 2 = 4. Letters not in the list are skipped, and case does not
// matter.
static void L_ReadMask(const char *option, const char *what, int *mask)
{
  int p = M_CheckParm(option);
  if (!p)
    return;
  lprintf(LO_DEBUG, "%s", what);
  // The old mask is cleared only when a value follows; a bare option, or one followed by another
  // option, keeps the mask it had.
  if (p + 1 < myargc && myargv[p + 1][0] != '-') {
    *mask = 0;
    for (const char *c = myargv[p + 1]; *c; c++) {
      int u = toupper((unsigned char)*c);
      const char *at = strchr(LO_LETTERS, u);
      // strchr also matches the terminating null, so the test of u keeps a zero character from
      // setting a bit past the last letter.
      if (u && at) {
        *mask |= 1 << (at - LO_LETTERS);
        lprintf(LO_DEBUG, "%c", u);
      }
    }
  }
  lprintf(LO_DEBUG, "\n");
}

void L_SetupConsoleMasks(void)
{
  L_ReadMask("-cout", "mask for stdout console output: ", &cons_output_mask);
  L_ReadMask("-cerr", "mask for stderr console output: ", &cons_error_mask);
}

// A solo net game has netgame set but is neither client nor server, so steps guarded by
// !IsClient() or by !IsServer() both run for it, as they do without a network.
static vboolean IsClient(void) { return netgame && !solonet && !netserver; }
static vboolean IsServer(void) { return netgame && !solonet && netserver; }

// The position of an option when a value follows it, else 0.
static int D_ParmWithValue(const char *option, int values = 1)
{
  // Position 0 is the program's name, so 0 can mean "absent". With two values wanted and the
  // option at 3, myargc must be at least 6: the values sit at 4 and 5.
  int p = M_CheckParm(option);
  return p && p < myargc - values ? p : 0;
}

// atoi's reading of a decimal number: true when the text is one.
static vboolean D_IsNumber(const char *text)
{
  // One sign is allowed, but a digit must follow it. That tells "-1" from an option such as
  // "-skill", which D_WarpOption must not take for a map number. Empty text is no number.
  if (*text == '-' || *text == '+')
    text++;
  if (!isdigit((unsigned char)*text))
    return vfalse;
  while (isdigit((unsigned char)*text))
    text++;
  return *text == '\0';
}

// The titles of the editions.
static const char *D_GameTitle(void)
{
  switch (gamemode) {
    case shareware:
      return "Vorn Shareware";
    case registered:
      return "Vorn Registered";
    case retail:
      return gamemission == quop ? "Vorn: The Quop Chronicles" : "The Ultimate Vorn";
    case commercial:
      if (gamemission == pack_kast)
        return "Final Vorn: The Kastelia Experiment";
      if (gamemission == pack_rux)
        return "Final Vorn: Rux Station";
      if (gamemission == dask)
        return "Dask of the Fallen";
      return "Vorn 2: The Outpost Falls";
    default:
      return "Public Vorn - an undetermined game";
  }
}

// Needs gamemode, gamemission and qrxedition settled. vornverstr ends up pointing either at a
// literal or at a zone block that is kept for the whole run.
static void D_ChooseTitle(void)
{
  const char *title = D_GameTitle();
  if (qrxedition) {
    static const char qrx[] = " (QRX Edition)";
    // sizeof(qrx) counts the terminating null, so the length is exact: "Vorn Shareware" is 14
    // characters, the suffix 14 and the null 1, 29 bytes in all.
    size_t len = strlen(title) + sizeof(qrx);
    char *joined = (char *)Z_Malloc(len, PU_STATIC, NULL);
    if (!joined)
      I_Error("D_VornMainSetup: Allocating temporary version string failed");
    snprintf(joined, len, "%s%s", title, qrx);
    title = joined;
  }
  vornverstr = title;
}

static void D_Banner(void)
{
  lprintf(LO_ALWAYS,
          "Ostrel (built %s)\n"
          "%s\n"
          "Ostrel is free software and comes with no warranty; see the\n"
          "licence that came with it for the terms of copying.\n\n",
          __DATE__, vornverstr);
}

// "-turbo" scales both movement speeds.
static void D_Turbo(void)
{
  int p = M_CheckParm("-turbo");
  if (!p)
    return;
  // A bare "-turbo" as the last argument means 200 percent. Other values are held to 10 to 400
  // below.
  int scale = p < myargc - 1 ? atoi(myargv[p + 1]) : 200;
  if (scale < 10)
    scale = 10;
  if (scale > 400)
    scale = 400;
  lprintf(LO_CONFIRM, "turbo scale: %i%%\n", scale);
  // The product comes before the division so that integer arithmetic keeps the fraction of the
  // scale: 50 at 150 percent gives 7500 / 100 = 75, while 150 / 100 first would give 1.
  forwardmove[0] = forwardmove[0] * scale / 100;
  forwardmove[1] = forwardmove[1] * scale / 100;
  sidemove[0] = sidemove[0] * scale / 100;
  sidemove[1] = sidemove[1] * scale / 100;
}

// A number that does not fit an int names no map: the option is ignored.
static vboolean D_WarpNumber(const char *text, int *value)
{
  if (M_ArgToInt(text, value))
    return vtrue;
  lprintf(LO_WARN, "-warp: %.16s%s is out of range, ignored\n", text, strlen(text) > 16 ? "..." : "");
  return vfalse;
}

// Works on local copies, so a rejected number leaves the start map, the episode and autostart as
// they were. A map of 0 means "not given" and makes GetFirstMap search later. Outside commercial
// mode "-warp 2" is episode 2 map 1, and "-warp 2 3" is episode 2 map 3.
static void D_WarpOption(int p)
{
  int episode = startepisode, map = 0;
  if (gamemode == commercial) {
    if (p < myargc - 1 && !D_WarpNumber(myargv[p + 1], &map))
      return;
  } else if (p < myargc - 1 && D_IsNumber(myargv[p + 1])) {
    if (!D_WarpNumber(myargv[p + 1], &episode))
      return;
    map = 1;
    if (p < myargc - 2 && D_IsNumber(myargv[p + 2]) && !D_WarpNumber(myargv[p + 2], &map))
      return;
  }
  startepisode = episode;
  startmap = map;
  autostart = vtrue;
}

// Sets the defaults first, then lets each option override them. It reads deathmatch, so it must
// run after that has been set. The warp comes last and therefore wins over "-episode".
static void D_StartOptions(void)
{
  startskill = sk_none;
  startepisode = 1;
  startmap = 1;
  autostart = vfalse;

  int p;
  if ((p = D_ParmWithValue("-skill"))) {
    // Any character is a skill: below the first (a "/" or a byte above 127)
    // it is the first, above the last the last; "0" stays the configured one.
    startskill = myargv[p + 1][0] - '1';
    if (startskill < sk_none)
      startskill = sk_baby;
    if (startskill > sk_nightmare)
      startskill = sk_nightmare;
    autostart = vtrue;
  }
  if ((p = D_ParmWithValue("-episode"))) {
    // Only the first character counts: "2" gives '2' - '0' = 2.
    startepisode = myargv[p + 1][0] - '0';
    startmap = 1;
    autostart = vtrue;
  }
  if ((p = D_ParmWithValue("-timer")) && deathmatch) {
    int minutes = atoi(myargv[p + 1]);
    lprintf(LO_CONFIRM, "Levels will end after %d minute%s.\n", minutes, minutes > 1 ? "s" : "");
  }
  if (D_ParmWithValue("-avg") && deathmatch)
    lprintf(LO_CONFIRM, "Austin Virtual Gaming: Levels will end after 20 minutes\n");

  if ((p = M_CheckParm("-warp")) || (p = M_CheckParm("-wart")))
    D_WarpOption(p);
}

static void D_AutoloadWads(void)
{
  // The two configured files are tried in order. An unset name is passed over silently and a
  // missing file costs only a warning.
  for (const char *name : {wadfile_1, wadfile_2}) {
    if (!name || !*name)
      continue;
    char *found = I_FindFile(name, ".wad");
    if (found) {
      D_AddFile(found, source_auto_load);
      Z_Free(found);
    } else {
      lprintf(LO_WARN, "Failed to autoload %s\n", name);
    }
  }
}

// "-file": every following argument up to the next option; one that is not
// found, even after asking the network for it, is skipped.
static void D_AddAddOns(void)
{
  int p = M_CheckParm("-file");
  if (!p)
    return;
  // Set as soon as the option is present, even if none of the named files turns up.
  modifiedgame = vtrue;
  for (p++; p < myargc && myargv[p][0] != '-'; p++) {
    char *found = I_FindFile(myargv[p], ".wad");
    // A file missing on disk is asked for over the network, and the search is repeated only when
    // that reports success.
    if (!found && N_GetWad(myargv[p]))
      found = I_FindFile(myargv[p], ".wad");
    if (found) {
      D_AddFile(found, source_pwad);
      Z_Free(found);
    }
  }
}

// A savegame slot named on the command line: slot numbers travel in three
// bits, so anything but 0 to 7 would load some other slot.
static void D_CheckSlot(const char *option, const char *value)
{
  char *end;
  errno = 0;
  long n = strtol(value, &end, 10);
  // Refuses text without digits, trailing characters, overflow and numbers out of range. In three
  // bits 8 would become 0. The later atoi on the same argument relies on this check.
  if (end == value || *end || errno || n < 0 || n > 7)
    I_Error("D_VornMainSetup: %s takes a savegame slot from 0 to 7, not \"%s\"", option, value);
}

// The demo to play, given as a file, is loaded as a lump of its own.
static void D_AddDemoFile(void)
{
  // The options are tried in a fixed order and the first one present names the demo. This must run
  // before W_Init, which opens the files added here.
  int p = D_ParmWithValue("-playdemo");
  if (!p && (p = D_ParmWithValue("-fastdemo")))
    fastdemo = vtrue;
  if (!p && (p = IsDemoContinue())) {
    // For a continued demo the argument after the demo's own name is the file to continue into;
    // the string is kept, not freed.
    demo_continue_name = M_AddDefaultExtension(myargv[p + 2], "lmp");
    democontinue = vtrue;
  }
  if (!p)
    p = D_ParmWithValue("-timedemo");
  if (!p)
    return;

  char *name = M_AddDefaultExtension(myargv[p + 1], "lmp");
  char *found = I_FindFile(name, NULL);
  if (found) {
    lprintf(LO_CONFIRM, "Playing demo %s\n", found);
    D_AddFile(found, source_lmp);
    Z_Free(found);
  } else {
    lprintf(LO_CONFIRM, "Demo file %s not found, assuming %s is a lump name\n", name, myargv[p + 1]);
  }
  Z_Free(name);

  // Reached only when a demo was named, so "-ffmap" has no effect without one.
  if ((p = D_ParmWithValue("-ffmap")))
    ffmap = atoi(myargv[p + 1]);
}

// Walks the lumps in ascending order, so patches from one group go in as they were loaded. The
// wanted test splits the lumps into two groups, which lets D_QueuePatches put the configured files
// between them.
static void D_AddDehLumps(vboolean (*wanted)(wad_source_t source))
{
  for (int i = 0; i < numlumps; i++)
    if (!strncasecmp(lumpinfo[i].name, "DEHACKED", 8) && wanted(lumpinfo[i].source))
      D_AddDEH(NULL, i);
}

static vboolean D_IsBaseSource(wad_source_t source)
{
  return source == source_iwad || source == source_pre || source == source_auto_load;
}
static vboolean D_IsOtherSource(wad_source_t source) { return !D_IsBaseSource(source); }

// Goes from general to specific: lumps of the base files, edition lumps, configured files, lumps
// of add-ons, then "-deh" files. "-nodeh" drops the lumps but not the files. A client takes no
// patch files of its own.
static void D_QueuePatches(void)
{
  vboolean lumps = !M_CheckParm("-nodeh");
  if (lumps) {
    D_AddDehLumps(D_IsBaseSource);
    int lump;
    if (qrxedition) {
      if ((lump = W_CheckNumForName("QRXQPX", ns_turvel)) >= 0)
        D_AddDEH(NULL, lump);
      if (gamemission == pack_vulme && (lump = W_CheckNumForName("VULMEQPX", ns_turvel)) >= 0)
        D_AddDEH(NULL, lump);
    }
    if (gamemission == quop && (lump = W_CheckNumForName("QUOPDEH")) >= 0)
      D_AddDEH(NULL, lump);
  }

  if (!IsClient() && !M_CheckParm("-noload")) {
    for (const char *name : {dehfile_1, dehfile_2}) {
      if (!name || !*name)
        continue;
      char *found = I_FindFile(name, ".qpx");
      if (found) {
        D_AddDEH(found, 0);
        Z_Free(found);
      } else {
        lprintf(LO_WARN, "Failed to autoload %s\n", name);
      }
    }
  }

  if (lumps)
    D_AddDehLumps(D_IsOtherSource);

  int p = M_CheckParm("-deh");
  if (p && !IsClient()) {
    for (p++; p < myargc && myargv[p][0] != '-'; p++) {
      char *found = I_FindFile(myargv[p], ".qpx");
      if (!found)
        found = I_FindFile(myargv[p], ".deh");
      // A patch asked for by name must exist, so this ends the start-up, while a missing
      // configured one only warns.
      if (!found)
        I_Error("D_VornMainSetup: Cannot find .deh or .qpx file named %s", myargv[p]);
      D_AddDEH(found, 0);
      Z_Free(found);
    }
  }
}

// Does nothing when a map is already set, which is the case unless a warp left it at 0. Otherwise
// it looks for the first map that comes from an add-on: with only MAP07 in one, *map becomes 7.
// With none found, episode 1 map 1 stands.
void GetFirstMap(int *episode, int *map)
{
  if (*map)
    return;
  *episode = 1;
  *map = 1;

  char name[9];
  char fallback[9] = "";
  vboolean newlevel = vfalse;
  if (gamemode == commercial) {
    for (int m = 1; m <= 32 && !newlevel; m++) {
      snprintf(name, sizeof(name), "MAP%02d", m);
      int lump = W_CheckNumForName(name);
      if (lump < 0)
        continue;
      if (!*fallback)
        strcpy(fallback, name);
      if (lumpinfo[lump].source == source_pwad) {
        *map = m;
        strcpy(fallback, name);
        newlevel = vtrue;
      }
    }
  } else {
    strcpy(fallback, "E1M1");
    // newlevel is tested in both loop conditions, so the first hit ends both and the lowest
    // episode wins.
    for (int e = 1; e <= 4 && !newlevel; e++) {
      for (int m = 1; m <= 9 && !newlevel; m++) {
        snprintf(name, sizeof(name), "E%dM%d", e, m);
        int lump = W_CheckNumForName(name);
        if (lump >= 0 && lumpinfo[lump].source == source_pwad) {
          *episode = e;
          *map = m;
          strcpy(fallback, name);
          newlevel = vtrue;
        }
      }
    }
  }
  lprintf(LO_CONFIRM, "Auto-warping to first %slevel: %s\n", newlevel ? "new " : "", fallback);
}

void D_VornMainSetup(void)
{
  L_SetupConsoleMasks();
  setvbuf(stdout, NULL, _IONBF, 0);
  // Options from response files join the argument list here, so that the checks below see them.
  M_ExpandResponseFiles(FindResponseFile);

  forceOldBsp = M_CheckParm("-forceoldbsp") != 0;

  D_BuildQPXTables();
  D_InitLogging();

  lprintf(LO_INFO, "N_InitNetGame: Checking for network game.\n");
  // Settles the network role; IsClient and IsServer give no useful answer before it.
  N_InitNetGame();

  if (!IsClient()) {
    DoLooseFiles();
    IdentifyVersion();
    nomonsters = clnomonsters = M_CheckParm("-nomonsters") != 0;
    respawnparm = clrespawnparm = M_CheckParm("-respawn") != 0;
    fastparm = clfastparm = M_CheckParm("-fast") != 0;
    devparm = M_CheckParm("-devparm") != 0;
    // "-altdeath" wins when both options are given.
    if (M_CheckParm("-altdeath"))
      deathmatch = 2;
    else if (M_CheckParm("-deathmatch"))
      deathmatch = 1;
  }

  D_ChooseTitle();
  D_Banner();

  if (!IsClient()) {
    if (devparm)
      lprintf(LO_CONFIRM, "Development mode ON.\n");
    D_Turbo();
  }

  // Must come before D_AddAddOns, which sets it again when "-file" is used.
  modifiedgame = vfalse;

  if (!IsClient())
    D_StartOptions();

  if (!IsServer()) {
    nomusicparm = M_CheckParm("-nosound") || M_CheckParm("-nomusic");
    nosfxparm = M_CheckParm("-nosound") || M_CheckParm("-nosfx");
    nodrawers = M_CheckParm("-nodraw") != 0;
    noblit = M_CheckParm("-noblit") != 0;
  }

  int p;
  if ((p = D_ParmWithValue("-viewangle"))) {
    int n = atoi(myargv[p + 1]);
    n = n < 0 ? 0 : n > 7 ? 7 : n;
    // One eighth of a turn is 1 << 29. For n = 1 this is 7 << 29, 315 degrees; for n = 0 the
    // unsigned 8 << 29 wraps to 0, no offset.
    viewangleoffset = (int)((unsigned)(8 - n) << 29);
  }

  if (!IsClient())
    G_ReloadDefaults();

  glq_InitCommandLine();
  lprintf(LO_INFO, "V_Init: allocate screens.\n");
  V_Init();
  I_InitScreenResolution();
  k7n_InitCommandLine();

  // A real network game skips the configured files on both sides.
  if ((!netgame || solonet) && !M_CheckParm("-noload"))
    D_AutoloadWads();

  if (!IsClient()) {
    D_AddFile("ostrel.wad", source_auto_load);
    D_AddAddOns();
  }

  D_AddDemoFile();

  general_translucency = default_translucency;

  if (!CheckDemoExDemo())
    CheckAutoDemo();

  // A client in delta sync does not open the files at this point.
  if (!(IsClient() && netsync == NET_SYNC_TYPE_DELTA)) {
    lprintf(LO_INFO, "W_Init: Init WADfiles.\n");
    W_Init();
    lprintf(LO_INFO, "\n");
  }

  // Searches the loaded lumps, so it has to follow W_Init. The start-up texts are printed after it
  // so that they can show patched wording.
  D_QueuePatches();

  V_InitColorTranslation();

  for (const char *text : {s_STARTUP1, s_STARTUP2, s_STARTUP3, s_STARTUP4, s_STARTUP5})
    if (text && *text)
      lprintf(LO_INFO, "%s", text);

  lprintf(LO_INFO, "M_Init: Init miscellaneous info.\n");
  M_Init();
  lprintf(LO_INFO, "R_Init: Init VORN refresh daemon - ");
  R_Init();
  lprintf(LO_INFO, "\nP_IdentInit: Init actor IDs.\n");
  P_IdentInit();
  lprintf(LO_INFO, "P_Init: Init Playloop state.\n");
  P_Init();
  lprintf(LO_INFO, "I_Init: Setting up machine state.\n");
  I_Init();
  lprintf(LO_INFO, "S_Init: Setting up sound.\n");
  S_Init(snd_SfxVolume, snd_MusicVolume);

  // Only both switches together keep graphics off; either one alone still opens them.
  if (!IsServer() && !(M_CheckParm("-nodraw") && M_CheckParm("-nosound")))
    I_InitGraphics();
  graphics_initialized = vtrue;

  lprintf(LO_INFO, "HU_Init: Setting up heads up display.\n");
  HU_Init();
  if ((p = D_ParmWithValue("-viddump")))
    I_CapturePrep(myargv[p + 1]);
  lprintf(LO_INFO, "ST_Init: Init status bar.\n");
  ST_Init();
  lprintf(LO_INFO, "X_Init: Init script engine.\n");
  X_Init();

  if ((p = D_ParmWithValue("-autoshot", 2))) {
    auto_shot_time = auto_shot_count = atoi(myargv[p + 1]);
    if (auto_shot_count)
      auto_shot_fname = myargv[p + 2];
  }

  // Holds the position of the option that names a saved game, "-recordfrom" before "-loadgame",
  // and is used again below when the game is loaded.
  int slot;
  if ((slot = D_ParmWithValue("-recordfrom", 2))) {
    D_CheckSlot("-recordfrom", myargv[slot + 1]);
    G_RecordDemo(myargv[slot + 2]);
  } else {
    slot = M_CheckParm("-loadgame");
    if (slot && slot < myargc - 1)
      D_CheckSlot("-loadgame", myargv[slot + 1]);
    if ((p = D_ParmWithValue("-record"))) {
      autostart = vtrue;
      G_RecordDemo(myargv[p + 1]);
    }
  }

  if ((p = D_ParmWithValue("-checksum")))
    P_RecordChecksum(myargv[p + 1]);

  // Here "-fastdemo" comes first, then "-timedemo", "-playdemo" and the continued demo. singledemo
  // keeps the code below from starting a game over the demo.
  if ((p = D_ParmWithValue("-fastdemo"))) {
    fastdemo = timingdemo = vtrue;
    G_DeferedPlayDemo(myargv[p + 1]);
    singledemo = vtrue;
  } else if ((p = D_ParmWithValue("-timedemo"))) {
    singletics = timingdemo = vtrue;
    G_DeferedPlayDemo(myargv[p + 1]);
    singledemo = vtrue;
  } else if ((p = D_ParmWithValue("-playdemo"))) {
    G_DeferedPlayDemo(myargv[p + 1]);
    singledemo = vtrue;
  } else if ((p = IsDemoContinue())) {
    G_DeferedPlayDemo(myargv[p + 1]);
    G_CheckDemoContinue();
  }

  // A saved game goes before everything else. A "-loadgame" with no value after it falls through
  // to the other choices.
  if (slot && slot < myargc - 1) {
    G_LoadGame(atoi(myargv[slot + 1]), vtrue);
  } else if (!singledemo) {
    if (autostart || netgame) {
      if (autostart)
        GetFirstMap(&startepisode, &startmap);
      if (IsClient()) {
        // A client joins the server's running game instead of starting one, and cannot go on
        // without that state.
        if (!N_LoadLatestState(vtrue))
          I_Error("D_VornMainSetup: The server's game state could not be loaded");
      } else {
        G_InitNew((skill_t)startskill, startepisode, startmap);
      }
      if (demorecording)
        G_BeginRecording();
    } else {
      D_StartTitle();
    }
  }

  M_ChangeUncappedFrameRate();
}

// D_VornLoop does not return, so nothing placed after it would run.
void D_VornMain(void)
{
  D_VornMainSetup();
  D_VornLoop();
}
