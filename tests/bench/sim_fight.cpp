// sim_fight: one duel per weapon and monster kind on a map from the map
// builder, every tic driven by a tic command (tests/support/fight_support.h).
// Then the boss-brain room: cubes bring monsters, the fighter kills the
// brain, and its death ends the level. Prints a line per tic, the game tic
// and the MD5 of the world dump, and a closing table of the duels and a line
// for the brain room; exits with 1 when a duel did not end in a kill or the
// brain room did not end the level.
//
//   sim_fight [-complevel N] [-checksum FILE]
//             [-writecmds FILE | -readcmds FILE | -record DEMO | -playdemo DEMO]
//
// "-checksum" writes the per-tic checksum file of the engine; "-writecmds"
// keeps the commands of the run (8 bytes a tic, as in demos) and "-readcmds"
// plays such a file back in place of the built-in fighter; "-record" records
// the run as a demo through the engine's recorder (the game runs on what the
// demo keeps of each command) and "-playdemo" takes the commands from a demo
// through the engine's reader, at the demo's level. A run and its playback
// print the same lines.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "d_loop.h"
#include "fight_support.h"
#include "g_compat.h"
#include "g_demo.h"
#include "g_state.h"
#include "info.h"
#include "lprintf.h"
#include "p_checksum.h"
#include "sounds.h"

static void Usage(void)
{
  fprintf(stderr, "usage: sim_fight [-complevel N] [-checksum FILE]\n"
                  "                 [-writecmds FILE | -readcmds FILE | -record DEMO | -playdemo DEMO]\n");
  exit(2);
}

static const char *const kWeaponNames[NUMWEAPONS] = {
  "fist", "pistol", "shotgun", "chaingun", "rocket", "plasma", "bfg", "chainsaw", "supershotgun",
};

static bool ReadCommands(const std::string &path, std::vector<ticcmd_t> *cmds)
{
  FILE *f = fopen(path.c_str(), "rb");
  if (!f)
    return false;
  unsigned char b[8];
  while (fread(b, 1, 8, f) == 8) {
    ticcmd_t c;
    c.forwardmove = (int8_t)b[0];
    c.sidemove = (int8_t)b[1];
    c.angleturn = (int16_t)(b[2] | b[3] << 8);
    c.consistancy = (int16_t)(b[4] | b[5] << 8);
    c.chatchar = b[6];
    c.buttons = b[7];
    cmds->push_back(c);
  }
  fclose(f);
  return true;
}

// The commands of a demo, one a tic, read by the engine's demo reader; the
// demo's level is the run's.
static bool ReadDemoCommands(const std::string &path, std::vector<ticcmd_t> *cmds, int *complevel)
{
  const byte *buffer;
  int length, lump;
  if (!LoadDemo(path.c_str(), &buffer, &length, &lump))
    return false;
  demo_p = G_ReadDemoHeaderEx(buffer, (size_t)length, RDH_SAFE | RDH_SKIP_HEADER);
  demobuffer = buffer;
  demolength = length;
  *complevel = compatibility_level;
  demoplayback = vtrue;
  singledemo = vfalse;
  while (demoplayback) {
    ticcmd_t cmd = {};
    G_ReadDemoTiccmd(&cmd);
    if (demoplayback)
      cmds->push_back(cmd);
  }
  advancedemo = vfalse;  // the end of playback asked for the title loop
  return true;
}

static bool WriteCommands(const std::string &path, const std::vector<ticcmd_t> &cmds)
{
  FILE *f = fopen(path.c_str(), "wb");
  if (!f)
    return false;
  for (const ticcmd_t &c : cmds) {
    unsigned char b[8] = {(unsigned char)c.forwardmove,
                          (unsigned char)c.sidemove,
                          (unsigned char)(c.angleturn & 0xff),
                          (unsigned char)((uint16_t)c.angleturn >> 8),
                          (unsigned char)(c.consistancy & 0xff),
                          (unsigned char)((uint16_t)c.consistancy >> 8),
                          c.chatchar,
                          c.buttons};
    fwrite(b, 1, 8, f);
  }
  return fclose(f) == 0;
}

int main(int argc, char **argv)
{
  fight_options_t options;
  std::string checksum, writecmds, readcmds, record, playdemo;
  for (int i = 1; i < argc; i++) {
    if (i + 1 >= argc)
      Usage();
    const char *a = argv[i], *v = argv[++i];
    if (!strcmp(a, "-complevel"))
      options.complevel = atoi(v);
    else if (!strcmp(a, "-checksum"))
      checksum = v;
    else if (!strcmp(a, "-writecmds"))
      writecmds = v;
    else if (!strcmp(a, "-readcmds"))
      readcmds = v;
    else if (!strcmp(a, "-record"))
      record = v;
    else if (!strcmp(a, "-playdemo"))
      playdemo = v;
    else
      Usage();
  }
  int sources = !writecmds.empty() + !readcmds.empty() + !record.empty() + !playdemo.empty();
  if (options.complevel < 0 || options.complevel > 17 || sources > 1)
    Usage();

  // Only the bench's own lines: the engine's log stays quiet.
  cons_output_mask = 0;
  std::vector<ticcmd_t> commands, recorded;
  if (!readcmds.empty()) {
    if (!ReadCommands(readcmds, &commands)) {
      fprintf(stderr, "sim_fight: cannot read %s\n", readcmds.c_str());
      return 2;
    }
    options.commands = &commands;
  }
  if (!writecmds.empty())
    options.record = &recorded;
  if (!playdemo.empty()) {
    if (!ReadDemoCommands(playdemo, &commands, &options.complevel)) {
      fprintf(stderr, "sim_fight: cannot read %s\n", playdemo.c_str());
      return 2;
    }
    options.commands = &commands;
  }
  if (!record.empty()) {
    // A new demo: an old file of the name would be continued from its last save.
    unlink(record.c_str());
    options.on_start = [&record] {
      G_RecordDemo(record.c_str());
      G_BeginRecording();
    };
  }

  if (!checksum.empty())
    P_RecordChecksum(checksum.c_str());
  fight_brain_t brain;
  options.brain = &brain;
  options.on_tic = [](int tic, const std::string &md5) { printf("%6d %s\n", tic, md5.c_str()); };
  std::vector<fight_duel_t> duels = Fight_Run(options);
  if (!record.empty()) {
    G_CheckDemoStatus();  // the end marker and the footer
    fclose(demofp);
  }
  if (!checksum.empty() && record.empty())
    P_ChecksumFinal();

  int failed = 0;
  printf("%-13s %-18s %6s %6s  %s\n", "weapon", "kind", "tics", "shots", "drop");
  for (const fight_duel_t &d : duels) {
    const char *drop = d.drop == NUMMOBJTYPES ? "-" : d.drop == MT_CLIP ? "clip"
                       : d.drop == MT_SHOTGUN ? "shotgun" : d.drop == MT_CHAINGUN ? "chaingun" : "other";
    // A kind by its sprite's name and its type number.
    char kind[32];
    snprintf(kind, sizeof(kind), "%s (%d)", sprnames[states[mobjinfo[d.kind].spawnstate].sprite],
             (int)d.kind);
    printf("%-13s %-18s %6d %6d  %s%s\n", kWeaponNames[d.weapon], kind, d.tics, d.shots, drop,
           d.killed ? "" : "  NOT KILLED");
    failed += !d.killed;
  }
  size_t expected = (size_t)NUMWEAPONS * Fight_Kinds().size();
  if (duels.size() != expected)
    failed++;
  printf("%zu duels, %d failed\n", duels.size(), failed);
  // The brain room: the cubes bring monsters, and its death ends the level.
  bool brain_ok = brain.ran && brain.brought > 0 && brain.killed_tic && brain.ended;
  printf("brain room: %d tics, %d monsters brought, brain killed at %d, level %s%s\n", brain.tics,
         brain.brought, brain.killed_tic, brain.ended ? "ended" : "not ended",
         brain_ok ? "" : "  FAILED");
  failed += !brain_ok;

  if (!writecmds.empty() && !WriteCommands(writecmds, recorded)) {
    fprintf(stderr, "sim_fight: cannot write %s\n", writecmds.c_str());
    return 2;
  }
  return failed ? 1 : 0;
}
