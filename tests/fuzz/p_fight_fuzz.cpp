// Fuzz target: play a fuzzed map with fuzzed tic commands and fuzzed table
// values. A map that loads is played up to 300 tics with every weapon in
// hand and full ammunition, and line of sight is checked between its objects
// every fourth tic; its monsters wake, hear the shots, chase, fight each
// other and the player, raise the dead, spit lost souls, and the boss brain
// spits cubes. Whatever the map, the commands or the values patches may set
// (the states and sounds of the object types, the states' durations, next
// states, actions and parameters), the simulation must neither crash nor read
// out of bounds.
//
// The input:
//   byte 0     compatibility level (modulo 18)
//   byte 1     bit 0 demo insurance, bit 1 comp_sound, bit 2 comp_god,
//              bit 3 the easiest skill, bit 4 the hardest
//   byte 2     bits 0-2: map patches, bits 3-5: value patches
//   map patch  lump (0 THINGS .. 9 BLOCKMAP), 16-bit offset, length, bytes
//              XORed over the lump of a sound fixture map from the offset
//   value patch  table, row, field, 32-bit value (see Patch below)
//   the rest   commands of 3 bytes: forward move, turn (high byte), buttons
//              (special events masked out)

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "d_deh.h"
#include "d_files.h"
#include "d_items.h"
#include "d_player.h"
#include "fuzz_temp.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_level.h"
#include "g_state.h"
#include "game_support.h"
#include "level_support.h"
#include "info.h"
#include "lprintf.h"
#include "m_random.h"
#include "mapbuilder.h"
#include "p_action.h"
#include "p_inter.h"
#include "p_map.h"
#include "p_pspr.h"
#include "p_sight.h"
#include "p_tick.h"
#include "r_data.h"
#include "r_main.h"
#include "sim_support.h"
#include "w_wad.h"

namespace {

// Rooms joined by a window, a closed door, a sky yard and a step, with
// monsters, a barrel and items about.
const char *const kFixture = R"(
defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1
sector ceil=192
  rect 0,0 512,512
sector floor=64 ceil=112
  rect 512,192 528,320
sector floor=16 ceil=256 ceilflat=F_SKY1
  rect 528,0 1024,512
sector floor=0 ceil=0
  rect 192,512 320,528
sector ceil=160 light=96
  rect 0,528 512,1024
line 512,0 512,192 flags=impassable
thing 1 128,256 angle=0
thing 3004 700,100 angle=180
thing 9 800,300 angle=180
thing 3001 900,450 angle=180
thing 3006 300,700
thing 3003 256,900 angle=270
thing 2035 400,256
thing 2035 420,300
thing 2011 200,300
thing 2018 220,220
thing 2001 150,150
thing 8 160,200
thing 64 850,150 angle=180
thing 71 950,350 angle=180
thing 3001 300,300 angle=0 flags=friend
thing 3002 400,800 flags=ambush
thing 66 100,900 angle=0
thing 89 450,950 angle=270
thing 87 150,650
thing 87 350,600
thing 88 480,1000
)";

struct FatalError {};

void Throw(const char *) { throw FatalError(); }

std::vector<ww_lump_t> base;  // the fixture's marker and lumps

// The tables the value patches change, as built in.
state_t saved_states[NUMSTATES];
mobjinfo_t saved_mobjinfo[NUMMOBJTYPES];
weaponinfo_t saved_weaponinfo[NUMWEAPONINFO];

bool Prepare(void)
{
  mb_map_t map;
  mb_level_t level;
  std::string err;
  if (!MB_ParseText(kFixture, &map, &err) || !MB_Build(&map, &level, &err))
    return false;
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  if (!MB_WriteLevel(&level, "MAP01", MB_NODES_CLASSIC, MB_GL_NONE, &wad, nullptr, &err))
    return false;
  base = wad.lumps;
  memcpy(saved_states, states, sizeof(states));
  memcpy(saved_mobjinfo, mobjinfo, sizeof(mobjinfo));
  memcpy(saved_weaponinfo, weaponinfo, sizeof(weaponinfo));
  I_ErrorHook = Throw;
  cons_output_mask = 0;
  cons_error_mask = 0;
  return true;
}

int32_t Le32(const uint8_t *p)
{
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

// One value a patch (or the configuration) could set: the cells of the
// tables that weapons, attacks, pickups and damage read, and the settings
// they consult.
void Patch(int table, int row, int field, int32_t value)
{
  switch (table % 10) {
  case 0: {
    mobjinfo_t *m = &mobjinfo[row % NUMMOBJTYPES];
    int32_t *cells[] = {&m->mass, &m->speed, &m->damage, &m->painchance, &m->spawnhealth,
                        &m->reactiontime};
    *cells[field % 6] = value;
    break;
  }
  case 1: {
    weaponinfo_t *w = &weaponinfo[row % NUMWEAPONINFO];
    int32_t *cells[] = {(int32_t *)&w->ammo, &w->upstate, &w->downstate, &w->readystate,
                        &w->atkstate, &w->flashstate};
    *cells[field % 6] = value;
    break;
  }
  case 2: {
    // The weapons' own states: their durations and sprite offsets.
    state_t *st = &states[row % (S_BFGFLASH2 + 1)];
    int32_t *cells[] = {&st->tics, &st->misc1, &st->misc2};
    *cells[field % 3] = value;
    break;
  }
  case 3:
    weapon_preferences[0][row % 9] = value;
    break;
  case 4:
    weapon_recoil = value;
    break;
  case 5:
    default_comperr[comperr_passuse] = value;
    break;
  case 6:
    monsters_infight = value & 1;
    break;
  case 7:
    bfgcells = value;
    break;
  case 8: {
    // Any state: what the "Frame" and "Pointer" blocks of a patch set.
    state_t *st = &states[(row + 256 * (field >> 3)) % NUMSTATES];
    switch (field & 7) {
    case 0:
      st->tics = value;
      break;
    case 1:
      st->misc1 = value;
      break;
    case 2:
      st->misc2 = value;
      break;
    case 3:
      st->nextstate = (statenum_t)value;
      break;
    default: {
      static const actionf_p1 actions[] = {
        A_Die,      A_Detonate,  A_Mushroom, A_Spawn,     A_Turn,       A_Face,      A_Scratch,
        A_PlaySound, A_RandomJump, A_LineEffect, A_Look,   A_Chase,      A_VileChase, A_Fire,
        A_PainDie,  A_SkullAttack, A_BrainSpit, A_SpawnFly, A_BossDeath, A_Tracer,    A_FaceTarget,
      };
      st->action = actions[(uint32_t)value % (sizeof(actions) / sizeof(actions[0]))];
      break;
    }
    }
    break;
  }
  default: {
    // An object type's states and sounds, unchecked as a patch's "Thing"
    // block writes them.
    mobjinfo_t *m = &mobjinfo[row % NUMMOBJTYPES];
    int32_t *cells[] = {&m->spawnstate,  &m->seestate,    &m->meleestate, &m->missilestate,
                        &m->painstate,   &m->deathstate,  &m->raisestate, &m->seesound,
                        &m->attacksound, &m->activesound, &m->painsound,  &m->deathsound};
    *cells[field % 12] = value;
    break;
  }
  }
}

void Restore(void)
{
  memcpy(states, saved_states, sizeof(states));
  memcpy(mobjinfo, saved_mobjinfo, sizeof(mobjinfo));
  memcpy(weaponinfo, saved_weaponinfo, sizeof(weaponinfo));
  bfgcells = 40;
  monsters_infight = 0;
}

// Sight both ways between the first objects of the level.
void CheckSights(void)
{
  std::vector<mobj_t *> things;
  for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all] && things.size() < 16;
       th = th->next)
    if (th->function == P_MobjThinker)
      things.push_back((mobj_t *)th);
  for (mobj_t *a : things)
    for (mobj_t *b : things)
      if (a != b)
        (void)P_CheckSight(a, b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool ready = Prepare();
  if (!ready || size < 3)
    return 0;

  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  wad.lumps = base;
  size_t at = 3;
  for (int n = data[2] & 7; n > 0 && at + 4 <= size; n--) {
    std::vector<uint8_t> &bytes = wad.lumps[1 + data[at] % 10].data;
    size_t offset = (size_t)(data[at + 1] | data[at + 2] << 8), len = data[at + 3];
    at += 4;
    if (len > size - at)
      len = size - at;
    for (size_t i = 0; i < len && !bytes.empty(); i++)
      bytes[(offset + i) % bytes.size()] ^= data[at + i];
    at += len;
  }

  // A new file for every input: a new file is a new level, so nothing is
  // reused (with two in turn, an input whose load stopped early left the
  // level of the one before current, of the same file name).
  static int turn;
  std::string path = FuzzTempPath("fight-" + std::to_string(turn++) + ".wad");
  std::string err;
  if (!WW_WriteFile(&wad, path, &err))
    return 0;
  ReloadLevelWad(path);

  try {
    ResetGameState();
    gamemode = commercial;  // as the directory's reload set it
    gamemission = vorn2;
    nomusicparm = nosfxparm = vtrue;
    default_compatibility_level = data[0] % MAX_COMPATIBILITY_LEVEL;
    G_ReloadDefaults();
    for (int n = (data[2] >> 3) & 7; n > 0 && at + 7 <= size; n--, at += 7)
      Patch(data[at], data[at + 1], data[at + 2], Le32(data + at + 3));
    rngseed = 1993;
    playeringame[0] = vtrue;
    int skill = (data[1] & 8) ? sk_baby : (data[1] & 16) ? sk_nightmare : sk_medium;
    G_InitNew((skill_t)skill, 1, 1);
    demo_insurance = data[1] & 1;
    comp[comp_sound] = (data[1] >> 1) & 1;
    comp[comp_god] = (data[1] >> 2) & 1;

    player_t *p = SimPlayer();
    for (int w = 0; w < NUMWEAPONS; w++)
      p->weaponowned[w] = vtrue;
    for (int tic = 0; tic < 300 && at + 3 <= size && gamestate == GS_LEVEL; tic++, at += 3) {
      for (int a = 0; a < NUMAMMO; a++)
        p->ammo[a] = p->maxammo[a];
      ticcmd_t cmd = {};
      cmd.forwardmove = (int8_t)data[at];
      cmd.angleturn = (int16_t)(data[at + 1] << 8);
      cmd.buttons = data[at + 2] & (uint8_t)~BT_SPECIAL;
      SimTic(cmd);
      if (!(tic & 3))
        CheckSights();
    }
  } catch (FatalError &) {
    P_MapEnd();
  }
  Restore();
  unlink(path.c_str());
  return 0;
}
