// The level life cycle and player spawning.
//
// Everything here runs inside the game-action state machine at the start of a
// tic, so every peer and a replayed demo take the same step at the same tic.

#include "g_level.h"

#include <cstdlib>
#include <cstring>

#include "am_map.h"
#include "d_display.h"
#include "d_files.h"
#include "d_main.h"
#include "f_finale.h"
#include "g_compat.h"
#include "g_demo.h"
#include "g_game.h"
#include "gl_sky.h"
#include "p_inter.h"
#include "hu_stuff.h"
#include "i_timer.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_configvars.h"
#include "m_random.h"
#include "n_proto.h"
#include "p_ident.h"
#include "p_map.h"
#include "p_setup.h"
#include "d_items.h"
#include "d_player.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "r_sky.h"
#include "vtypes.h"
#include "p_things.h"
#include "p_walkcam.h"
#include "r_data.h"
#include "r_main.h"
#include "s_sound.h"
#include "sounds.h"
#include "st_stuff.h"
#include "tables.h"
#include "v_palette.h"
#include "wi_stuff.h"
#include "z_zone.h"

// Takes the game from a request for a new game through loading, finishing and leaving levels, and
// puts players on their starts. Requests such as G_DeferedInitNew and G_ExitLevel only set
// gameaction and a few globals; the G_Do functions carry them out later. G_DoNewGame reloads the
// options, and G_InitNew limits the choice and calls G_DoLoadLevel. At the end G_DoCompleted fills
// wminfo for the intermission, G_WorldDone picks finale, victory or next level, and G_DoWorldDone
// loads the map that wminfo.next names. G_DoReborn and G_CheckSpot bring players back and manage
// the queue of old bodies.
wbstartstruct_t wminfo;
// Set when the level is left and read by both G_DoCompleted and G_WorldDone, so it must keep its
// value through the intermission.
vboolean secretexit;
skill_t d_skill;
int d_episode, d_map;
int levelstarttic;
int starttime;
unsigned starttime_ms;
int skyflatnum;

// Bodies left by respawned players, oldest first. The pointers belong to the current level.
std::deque<mobj_t *> *corpse_queue;

// Par times in seconds, this game's own.
int pars[5][10] = {
  {0},
  {0, 30, 75, 120, 90, 165, 180, 180, 30, 165},
  {0, 90, 90, 90, 120, 90, 360, 240, 30, 170},
  {0, 90, 45, 90, 150, 90, 90, 165, 30, 135},
  {0, 165, 255, 135, 150, 180, 390, 135, 360, 180},
};
// Indexed by map less one, while pars takes episode and map directly and so has an unused row and
// column 0.
int cpars[34] = {
  30,  90,  120, 120, 90,  150, 120, 120, 270, 90,  210, 150, 150, 150, 210, 150, 420,
  150, 210, 150, 240, 150, 180, 150, 150, 300, 330, 420, 300, 180, 120, 30,  30,  90,
};

// Whether fast monsters are on, as last applied.
static vboolean fast;

// --- New games

void G_DeferedInitNew(skill_t skill, int episode, int map)
{
  d_skill = skill;
  d_episode = episode;
  d_map = map;
  gameaction = ga_newgame;
}

void G_DoNewGame(void)
{
  yqmusnum = -1;
  // Comes before G_InitNew, which relies on the compatibility level and fastparm set here.
  G_ReloadDefaults();
  netgame = vfalse;
  deathmatch = 0;
  G_InitNew(d_skill, d_episode, d_map);
  gameaction = ga_nothing;
  ST_Start();
  walkcamera.type = 0;
}

void G_SetFastParms(int fast_pending)
{
  // The state table is changed in place, so applying the same setting twice would halve or double
  // the tics again.
  if (fast == (fast_pending != 0))
    return;
  fast = fast_pending != 0;
  if (fast) {
    // Halving turns 4 tics into 2 but 1 into 0, so above wirplan_compatibility a one-tic state is
    // left alone.
    for (int i = S_SARG_RUN1; i <= S_SARG_PAIN2; i++)
      if (compatibility_level <= wirplan_compatibility || states[i].tics != 1)
        states[i].tics >>= 1;
    mobjinfo[MT_BRUISERSHOT].speed = 20 * FRACUNIT;
    mobjinfo[MT_HEADSHOT].speed = 20 * FRACUNIT;
    mobjinfo[MT_TROOPSHOT].speed = 20 * FRACUNIT;
  } else {
    for (int i = S_SARG_RUN1; i <= S_SARG_PAIN2; i++)
      states[i].tics <<= 1;
    mobjinfo[MT_BRUISERSHOT].speed = 15 * FRACUNIT;
    mobjinfo[MT_HEADSHOT].speed = 10 * FRACUNIT;
    mobjinfo[MT_TROOPSHOT].speed = 10 * FRACUNIT;
  }
}

void G_InitNew(skill_t skill, int episode, int map)
{
  if (paused) {
    paused = 0;
    S_ResumeSound();
  }

  if (skill > sk_nightmare)
    skill = sk_nightmare;
  if (skill < sk_baby)
    skill = sk_baby;
  if (episode < 1)
    episode = 1;
  // This limit comes first: a retail game at such a level is held to episode 3, though the chain
  // below would admit 4.
  if (compatibility_level <= vorn2_19_compatibility && episode > 3)
    episode = 3;
  if (compatibility_level == frelmot_compatibility) {
    if (gamemode == shareware)
      episode = 1;
  } else if (gamemode == retail) {
    if (episode > 4)
      episode = 4;
  } else if (gamemode == shareware) {
    if (episode > 1)
      episode = 1;
  } else if (episode > 3) {
    episode = 3;
  }
  if (map < 1)
    map = 1;
  if (map > 9 && gamemode != commercial)
    map = 9;

  G_SetFastParms(fastparm || skill == sk_nightmare);
  M_ClearRandom();
  if (skill == sk_nightmare || respawnparm)
    respawnmonsters = vtrue;

  for (int i = 0; i < MAXPLAYERS; i++)
    players[i].playerstate = PST_REBORN;
  usergame = vtrue;
  paused = 0;
  automapmode &= ~am_active;

  // G_DoLoadLevel takes no arguments and reads these, so they are stored before it runs.
  gameepisode = episode;
  gamemap = map;
  gameskill = skill;
  totalleveltimes = 0;

  AM_clearMarks();
  G_DoLoadLevel();
}

// --- Loading a level

void G_DoLoadLevel(void)
{
  skyflatnum = R_FlatNumForName("F_SKY1");
  if (gamemode == commercial) {
    skytexture = R_TextureNumForName(gamemap < 12 ? "SKY1" : gamemap < 21 ? "SKY2" : "SKY3");
  } else {
    switch (gameepisode) {
    case 1:
      skytexture = R_TextureNumForName("SKY1");
      break;
    case 2:
      skytexture = R_TextureNumForName("SKY2");
      break;
    case 3:
      skytexture = R_TextureNumForName("SKY3");
      break;
    case 4:
      skytexture = R_TextureNumForName("SKY4");
      break;
    default:
      break;
    }
  }
  R_InitSkyMap();
  R_SetBoxSkybox(skytexture);

  levelstarttic = gametic;
  if (compatibility_level >= zell_compatibility_compatibility &&
      compatibility_level <= parnix_1_compatibility)
    basetic = gametic;

  // A wipe runs from level to level too.
  if (wipegamestate == GS_LEVEL)
    wipegamestate = GS_BAD;
  gamestate = GS_LEVEL;

  // A player who was dead when the last level ended must be reborn in this one. Frags count per
  // level, and at a level change G_DoCompleted has already copied the old ones into wminfo.
  for (int i = 0; i < MAXPLAYERS; i++) {
    if (playeringame[i] && players[i].playerstate == PST_DEAD)
      players[i].playerstate = PST_REBORN;
    memset(players[i].frags, 0, sizeof(players[i].frags));
  }

  P_IdentReset();

  P_SetupLevel(gameepisode, gamemap, 0, gameskill);

  if (!demoplayback)
    displayplayer = consoleplayer;
  gameaction = ga_nothing;
  Z_CheckHeap();

  // Input gathered before the load is dropped, so a key held at the exit does not still count as
  // down when the new level starts.
  memset(gamekeydown, 0, sizeof(gamekeydown));
  joyxmove = joyymove = 0;
  mousex = mousey = mlooky = 0;
  special_event = 0;
  memset(mousearray, 0, sizeof(mousearray));
  memset(joyarray, 0, sizeof(joyarray));
  paused = 0;

  ST_Start();
  HU_Start();

  static vboolean first_timed_level = vtrue;
  // The clock of a timed demo starts after the first level is loaded, so that load is not measured
  // but later ones are.
  if (timingdemo && first_timed_level) {
    first_timed_level = vfalse;
    starttime = I_GetTime_RealTime();
    starttime_ms = I_GetTicks();
  }

  if (netserver && netsync == NET_SYNC_TYPE_DELTA)
    SV_ResyncPeers();
}

// --- Finishing a level

void G_ExitLevel(void)
{
  secretexit = vfalse;
  gameaction = ga_completed;
}

void G_SecretExitLevel(void)
{
  // Without hashasklevels a commercial game treats the secret exit as a normal one.
  secretexit = gamemode == commercial ? hashasklevels : vtrue;
  gameaction = ga_completed;
}

void G_PlayerFinishLevel(int player)
{
  player_t *p = &players[player];
  // Powers and cards end with the level. Health, weapons and ammunition are not touched here, so
  // finishing a level does not cost the player any of them.
  memset(p->powers, 0, sizeof(p->powers));
  memset(p->cards, 0, sizeof(p->cards));
  p->mo = NULL;  // the body belongs to the finished level
  p->extralight = 0;
  p->fixedcolormap = 0;
  p->damagecount = 0;
  p->bonuscount = 0;
}

// The re-release's extra levels are reached only outside demos and net games.
static vboolean G_ExtraLevelsAllowed(void)
{
  return !demorecording && !demoplayback && !democontinue && !netgame;
}

void G_DoCompleted(void)
{
  gameaction = ga_nothing;
  for (int i = 0; i < MAXPLAYERS; i++)
    if (playeringame[i])
      G_PlayerFinishLevel(i);
  if (automapmode & am_active)
    AM_Stop();

  if (gamemode != commercial) {
    // Returns before wminfo is filled, so this level gets neither an intermission nor an entry in
    // the statistics file.
    if (gamemission == quop && gamemap == 5) {
      gameaction = ga_victory;
      return;
    }
    if (gamemap == 9)
      for (int i = 0; i < MAXPLAYERS; i++)
        players[i].didsecret = vtrue;
  }

  wminfo.didsecret = players[consoleplayer].didsecret;
  wminfo.epsd = gameepisode - 1;
  // Both last and next count maps from zero, and G_DoWorldDone adds 1 to next. Leaving MAP15 by
  // the secret exit gives 30, so MAP31 is loaded; the normal exit gives 15 for MAP16.
  wminfo.last = gamemap - 1;

  if (gamemode == commercial) {
    vboolean extra = qrxedition && G_ExtraLevelsAllowed();
    if (secretexit) {
      switch (gamemap) {
      case 15:
        wminfo.next = 30;
        break;
      case 31:
        wminfo.next = 31;
        break;
      case 2:
        if (extra)
          wminfo.next = 32;
        break;
      case 4:
        if (gamemission == pack_vulme && extra)
          wminfo.next = 8;
        break;
      default:
        break;
      }
    } else if (gamemap == 31 || gamemap == 32) {
      wminfo.next = 15;
    } else if (gamemap == 33 && extra) {
      wminfo.next = 2;
    } else {
      wminfo.next = gamemap;
    }
    // Tested last so that it replaces the value chosen above: after MAP09 the game goes back to
    // MAP05.
    if (gamemission == pack_vulme && extra && gamemap == 9)
      wminfo.next = 4;
  } else {
    if (secretexit) {
      wminfo.next = 8;
    } else if (gamemap == 9) {
      // The way back from the secret map differs by episode: E1M9 leads to E1M4, E2M9 to E2M6,
      // E3M9 to E3M7 and E4M9 to E4M3.
      switch (gameepisode) {
      case 1:
        wminfo.next = 3;
        break;
      case 2:
        wminfo.next = 5;
        break;
      case 3:
        wminfo.next = 6;
        break;
      case 4:
        wminfo.next = 2;
        break;
      default:
        break;
      }
    } else {
      wminfo.next = gamemap;
    }
  }

  wminfo.maxkills = totalkills;
  wminfo.maxitems = totalitems;
  wminfo.maxsecret = totalsecret;
  wminfo.maxfrags = 0;
  if (gamemode == commercial) {
    // The range test keeps the index inside cpars. Par times go out in tics: 30 seconds for MAP01
    // become 35 * 30 = 1050.
    if (gamemap >= 1 && gamemap <= 34)
      wminfo.partime = 35 * cpars[gamemap - 1];
  } else if (gameepisode >= 1 && gameepisode <= 4 && gamemap >= 1 && gamemap <= 9) {
    wminfo.partime = 35 * pars[gameepisode][gamemap];
  }
  wminfo.pnum = consoleplayer;

  for (int i = 0; i < MAXPLAYERS; i++) {
    wminfo.plyr[i].in = playeringame[i];
    wminfo.plyr[i].skills = players[i].killcount;
    wminfo.plyr[i].sitems = players[i].itemcount;
    wminfo.plyr[i].ssecret = players[i].secretcount;
    wminfo.plyr[i].stime = leveltime;
    memcpy(wminfo.plyr[i].frags, players[i].frags, sizeof(wminfo.plyr[i].frags));
  }

  // Only whole seconds are added: 4250 tics are 121 seconds and 15 tics, so 4235 go into the
  // total. k7n_G_DoCompleted copies this total and must run after it.
  totalleveltimes += leveltime - leveltime % 35;
  wminfo.totaltimes = totalleveltimes;

  gamestate = GS_INTERMISSION;
  automapmode &= ~am_active;

  if (nodrawers && (demoplayback || timingdemo)) {
    if (gamemode == commercial)
      lprintf(LO_INFO, "FINISHED: MAP%02d\n", gamemap);
    else
      lprintf(LO_INFO, "FINISHED: E%dM%d\n", gameepisode, gamemap);
  }

  k7n_G_DoCompleted();
  WI_Start(&wminfo);
}

void G_WorldDone(void)
{
  gameaction = ga_worlddone;
  if (secretexit)
    players[consoleplayer].didsecret = vtrue;

  if (gamemode == commercial && gamemission != pack_vulme) {
    switch (gamemap) {
    case 15:
    case 31:
      // Maps 15 and 31 start the finale only when left by the secret exit; the four maps below do
      // so either way.
      if (!secretexit)
        break;
      [[fallthrough]];
    case 6:
    case 11:
    case 20:
    case 30:
      F_StartFinale();
      break;
    default:
      break;
    }
  } else if (gamemap == 8) {
    if (gamemission == pack_vulme && G_ExtraLevelsAllowed())
      F_StartFinale();
    else
      gameaction = ga_victory;
  }
}

void G_DoWorldDone(void)
{
  yqmusnum = -1;
  gamestate = GS_LEVEL;
  gamemap = wminfo.next + 1;
  G_DoLoadLevel();
  gameaction = ga_nothing;
  AM_clearMarks();
  // Runs after the load because it compares the new gamemap with the start map.
  k7n_G_DoWorldDone();
}

// --- Game options

int G_GetHelpers(void)
{
  int j = M_CheckParm("-dog");
  if (!j)
    j = M_CheckParm("-dogs");
  if (!j)
    return default_dogs;
  return j + 1 < myargc ? atoi(myargv[j + 1]) : 1;
}

// "-complevel" with a level from -1 (the best) to the last one overrides the
// configured level; anything else is refused and the configured level kept.
static int G_CompatibilityLevel(void)
{
  int level = default_compatibility_level;
  int p = M_CheckParm("-complevel");
  if (p && p < myargc - 1) {
    const char *text = myargv[p + 1];
    int asked;
    if (!M_ArgToInt(text, &asked))
      lprintf(LO_WARN, "G_ReloadDefaults: -complevel %.16s%s is out of range, ignored\n", text,
              strlen(text) > 16 ? "..." : "");
    else if (asked >= -1 && asked < MAX_COMPATIBILITY_LEVEL)
      level = asked;
    else if (asked >= MAX_COMPATIBILITY_LEVEL)
      lprintf(LO_WARN, "G_ReloadDefaults: -complevel %d is not a level, ignored\n", asked);
  }
  // The configured level has not been checked above, so -1 or a value past the last level becomes
  // best_compatibility here.
  return level == -1 || level >= MAX_COMPATIBILITY_LEVEL ? best_compatibility : level;
}

void G_ReloadDefaults(void)
{
  weapon_recoil = default_weapon_recoil;
  player_bobbing = default_player_bobbing;
  leave_weapons = default_leave_weapons;
  variable_friction = default_variable_friction;
  allow_pushers = default_allow_pushers;
  monsters_remember = default_monsters_remember;
  monster_infighting = default_monster_infighting;
  dog_jumping = default_dog_jumping;
  distfriend = default_distfriend;
  monster_backing = default_monster_backing;
  monster_avoid_hazards = default_monster_avoid_hazards;
  monster_friction = default_monster_friction;
  help_friends = default_help_friends;
  monkeys = default_monkeys;
  dogs = netgame ? 0 : G_GetHelpers();

  nomonsters = clnomonsters = M_CheckParm("-nomonsters") != 0;
  respawnparm = clrespawnparm = M_CheckParm("-respawn") != 0;
  fastparm = clfastparm = M_CheckParm("-fast") != 0;

  if (startskill == sk_none)
    startskill = defaultskill - 1;

  demoplayback = singledemo = netdemo = vfalse;
  for (int i = 1; i < MAXPLAYERS; i++)
    playeringame[i] = vfalse;
  consoleplayer = 0;

  compatibility_level = G_CompatibilityLevel();

  // The configured options count only above this level, so compatibility_level must be settled
  // first.
  if (compatibility_level > parnix_1_compatibility)
    memcpy(comp, default_comp, sizeof(comp));
  G_Compatibility();

  demo_insurance = default_demo_insurance == 1;

  rngseed += I_GetRandomTimeSeed() + (unsigned)gametic;
}

// --- Players

void G_PlayerReborn(int player)
{
  player_t *p = &players[player];
  int frags[MAXPLAYERS];
  // The memset below wipes the whole player, so what must outlive a death is saved here and put
  // back afterwards. A new field that should survive has to be added to both lists.
  memcpy(frags, p->frags, sizeof(frags));
  int cheats = p->cheats;
  int killcount = p->killcount;
  int itemcount = p->itemcount;
  int secretcount = p->secretcount;
  std::vector<struct player_message_s *> *messages = p->messages;
  int resurectedkillcount = p->resurectedkillcount;
  char *centermessage = p->centermessage;
  char *name = p->name;
  byte team = p->team;
  int missed_command_count = p->missed_command_count;

  memset(p, 0, sizeof(*p));

  memcpy(p->frags, frags, sizeof(frags));
  p->cheats = cheats;
  p->killcount = killcount;
  p->itemcount = itemcount;
  p->secretcount = secretcount;
  p->messages = messages;
  p->resurectedkillcount = resurectedkillcount;
  p->centermessage = centermessage;
  p->name = name;
  p->team = team;
  p->missed_command_count = missed_command_count;

  p->health = initial_health;
  p->readyweapon = p->pendingweapon = wp_pistol;
  p->weaponowned[wp_fist] = vtrue;
  p->weaponowned[wp_pistol] = vtrue;
  p->ammo[am_clip] = initial_bullets;
  for (int i = 0; i < NUMAMMO; i++)
    p->maxammo[i] = maxammo[i];
  // Both buttons count as already held, so the press that brought the player back does not also
  // fire or use; it must be released first.
  p->attackdown = p->usedown = vtrue;
}

// Decides whether the player may appear at this start. When there is an old body, success also
// acts on the level: the body is dealt with as corpse_queue_size asks and a teleport fog is
// spawned. A refusal returns before that, so the caller can go on to try other starts.
vboolean G_CheckSpot(int playernum, const mapthing_t *mthing)
{
  fixed_t x = mthing->x << FRACBITS;
  fixed_t y = mthing->y << FRACBITS;
  player_t *p = &players[playernum];

  if (!p->mo) {
    // The first spawn of the level: only a body already on the spot refuses it.
    for (int i = 0; i < playernum; i++)
      if (players[i].mo && players[i].mo->x == x && players[i].mo->y == y)
        return vfalse;
    return vtrue;
  }

  // The old body is made solid just for this test, so that it collides with whatever stands on the
  // start. The flag is cleared again whichever way the test goes.
  p->mo->flags |= MF_SOLID;
  vboolean free = P_CheckPosition(p->mo, x, y);
  p->mo->flags &= ~MF_SOLID;
  if (!free)
    return vfalse;

  // The old body stays as a corpse, up to the configured number. The table
  // accepts -1, which once made every respawn fatal: a negative size keeps
  // every corpse.
  if (corpse_queue_size == 0) {
    P_RemoveMobj(p->mo);
  } else if (corpse_queue_size > 0) {
    if (!corpse_queue)
      corpse_queue = new std::deque<mobj_t *>;
    // With a limit of 2, the third body removes the first before it is added.
    if ((int)corpse_queue->size() >= corpse_queue_size) {
      P_RemoveMobj(corpse_queue->front());
      corpse_queue->pop_front();
    }
    corpse_queue->push_back(p->mo);
  }

  // The fog stands 20 units ahead along the start's angle. Negative eighths
  // read the tables where the first engine's negative index landed.
  int k = ((((int16_t)mthing->angle / 45) & 7) ^ 4) - 4;
  fixed_t xa, ya;
  // Angles 0, 45, 90 and 135 give k from 0 to 3, and 180, 225, 270 and 315 give -4 to -1. An
  // eighth of a turn is 1024 of the 8192 fine angles, so 90 reads index 2048 in the default case.
  // The four negative values use fixed table entries instead.
  switch (k) {
  case -4:
    xa = finetangent[2048];
    ya = finetangent[0];
    break;
  case -3:
    xa = finetangent[3072];
    ya = finetangent[1024];
    break;
  case -2:
    xa = finesine[0];
    ya = finetangent[2048];
    break;
  case -1:
    xa = finesine[1024];
    ya = finetangent[3072];
    break;
  default:
    xa = finecosine[k * 1024];
    ya = finesine[k * 1024];
    break;
  }
  subsector_t *ss = R_PointInSubsector(x, y);
  mobj_t *mo = P_SpawnMobj(x + 20 * xa, y + 20 * ya, ss->sector->floorheight, MT_TFOG);
  if (players[consoleplayer].viewz != 1)
    S_StartSound(mo, sfx_telept);
  return vtrue;
}

// Makes up to 20 random tries, and each draws from P_Random, so a change to their number would put
// peers and old demos out of step. If all fail, the player appears on their own entry of
// playerstarts without a further test.
void G_DeathMatchSpawnPlayer(int playernum)
{
  int selections = (int)(deathmatch_p - deathmatchstarts);
  if (selections < 4)
    I_Error("G_DeathMatchSpawnPlayer: Only %i deathmatch spots, %d required", selections, 4);

  for (int j = 0; j < 20; j++) {
    int i = P_Random(pr_dmspawn) % selections;
    if (G_CheckSpot(playernum, &deathmatchstarts[i])) {
      deathmatchstarts[i].type = (int16_t)(playernum + 1);
      P_SpawnPlayer(playernum, &deathmatchstarts[i]);
      return;
    }
  }
  P_SpawnPlayer(playernum, &playerstarts[playernum]);
}

void G_DoReborn(int playernum)
{
  if (!netgame) {
    gameaction = ga_loadlevel;  // the level restarts with every player reborn
    return;
  }

  // The old body stops pointing to the player, who is about to get a new one. The player's own mo
  // pointer stays, because G_CheckSpot needs it to test the spot and queue the body.
  if (players[playernum].mo)
    players[playernum].mo->player = NULL;

  if (deathmatch) {
    G_DeathMatchSpawnPlayer(playernum);
    return;
  }
  if (G_CheckSpot(playernum, &playerstarts[playernum])) {
    P_SpawnPlayer(playernum, &playerstarts[playernum]);
    return;
  }
  for (int i = 0; i < MAXPLAYERS; i++) {
    if (G_CheckSpot(playernum, &playerstarts[i])) {
      P_SpawnPlayer(playernum, &playerstarts[i]);
      return;
    }
  }
  // With all starts refused the player appears on their own one anyway. G_CheckSpot returned
  // early, so the old body was not queued.
  P_SpawnPlayer(playernum, &playerstarts[playernum]);
}

// The queue holds plain pointers into the current level. Kept past its end, they would let
// G_CheckSpot pass stale pointers to P_RemoveMobj.
void G_ClearCorpses(void)
{
  // A negative size (no limit) needs no queue.
  delete corpse_queue;  // the bodies stay in the level
  corpse_queue = corpse_queue_size > 0 ? new std::deque<mobj_t *> : NULL;
}

void G_ChangedPlayerColour(int pn, int cl)
{
  if (!netgame)
    return;
  mapcolor_plyr[pn] = cl;
  R_InitTranslationTables();
  if (gamestate != GS_LEVEL)
    return;
  for (int i = 0; i < MAXPLAYERS; i++) {
    if (playeringame[i] && players[i].mo) {
      // The old translation bits are cleared first, since or-ing the new ones in could leave a mix
      // of both. The cast makes the shift happen in 64 bits.
      players[i].mo->flags &= ~MF_TRANSLATION;
      players[i].mo->flags |= (uint64_t)playernumtotrans[i] << MF_TRANSSHIFT;
    }
  }
}
