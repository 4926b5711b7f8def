// The simulation bench.

#include "sim_support.h"

#include <cinttypes>
#include <cstdio>
#include <map>

#include "d_loop.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_level.h"
#include "g_state.h"
#include "game_support.h"
#include "level_support.h"
#include "i_sound.h"
#include "lprintf.h"
#include "m_configvars.h"
#include "m_random.h"
#include "p_ceilng.h"
#include "p_doors.h"
#include "p_enemy.h"
#include "p_floor.h"
#include "p_lights.h"
#include "p_map.h"
#include "p_plats.h"
#include "p_pspr.h"
#include "p_scroll.h"
#include "p_setup.h"
#include "p_spec.h"
#include "p_switch.h"
#include "p_tick.h"
#include "s_sound.h"
#include "sounds.h"
#include "r_data.h"
#include "test_support.h"

// Starts small drawn maps or maps of the main data file in a fixed state, steps them tic by tic
// with chosen commands, and writes the state of the simulation out as text that can be compared. A
// start resets the game, loads the WADs, sets the compatibility level and the random seed, and
// only then begins the level; the other helpers work on the global state this leaves behind.
// SimDump walks objects, players, sectors, sides, movers and random seeds, with SimMoverDump
// describing each mover. Sounds are followed through a log file, from which each call reads on
// where the last one stopped.
const char *const kSimRoom =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=256\n"
    "  rect 0,0 1024,1024\n"
    "thing 1 512,512 angle=0\n";

const char *const kSimHall =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=128\n"
    "  rect 0,0 2048,256\n"
    "thing 1 64,128 angle=0\n";

// Two 64 by 64 holes in the room are filled by sectors of their own. Tag 1 has its ceiling at 0,
// and tag 2 has its floor at 64 under the room's ceiling height, so tests can move either by its
// tag.
const char *const kSimMovers =
    "defaults wall=STONE1 floorflat=FLOOR1 ceilflat=CEIL1\n"
    "sector ceil=256\n"
    "  rect 0,0 1024,512\n"
    "  holerect 600,100 664,164\n"
    "  holerect 800,100 864,164\n"
    "sector ceil=0 tag=1\n"
    "  rect 600,100 664,164\n"
    "sector floor=64 ceil=256 tag=2\n"
    "  rect 800,100 864,164\n"
    "thing 1 100,256 angle=0\n"
    "thing 3004 500,300 angle=180\n";

void SimStart(const std::string &maptext, int complevel, int players)
{
  // One WAD per drawing, written once per test program.
  static std::map<std::string, std::string> wads;
  // Looking up a new drawing inserts an empty path, which marks it as not written yet. Assigning
  // through the reference fills the entry, so a second start with the same text reuses the file.
  std::string &wad = wads[maptext];
  if (wad.empty())
    wad = WriteMapWad(MakeTempDir() + "/sim.wad", {{"MAP01", maptext}});
  SimStartWad(wad, complevel, players);
}

// Sets up in a fixed order: the reset comes first so that nothing of the last test survives, the
// level and seed are in place before G_InitNew starts the map, and the players are marked as in
// the game before it too. A count above MAXPLAYERS is cut to it. The constant seed gives repeated
// starts the same random numbers.
void SimStartWad(const std::string &wad, int complevel, int players, const std::string &iwad)
{
  ResetGameState();
  LoadLevelWads({wad}, iwad);
  default_compatibility_level = complevel;
  G_ReloadDefaults();
  rngseed = 1993;
  for (int i = 0; i < players && i < MAXPLAYERS; i++)
    playeringame[i] = vtrue;
  G_InitNew(sk_medium, 1, 1);
}

void SimStartSample(int map, int complevel, bool monsters, const std::string &iwad)
{
  ResetGameState();
  LoadLevelWads({}, iwad);
  default_compatibility_level = complevel;
  G_ReloadDefaults();
  rngseed = 1993;
  nomonsters = !monsters;
  playeringame[0] = vtrue;
  G_InitNew(sk_medium, 1, map);
  // Cleared again after the start, so that a later SimStart gets its monsters even when this one
  // had none.
  nomonsters = vfalse;
}

// Values are narrowed to the field widths of a command: forward and side to 8 signed bits, turn to
// 16. They have to fit, since a forward of 200 would turn into -56.
ticcmd_t SimCmd(int forward, int side, int turn, int buttons)
{
  ticcmd_t cmd = {};
  cmd.forwardmove = (int8_t)forward;
  cmd.sidemove = (int8_t)side;
  cmd.angleturn = (int16_t)turn;
  cmd.buttons = (uint8_t)buttons;
  return cmd;
}

// Sets the command of the console player alone; other players in the game keep the command they
// had.
void SimTic(const ticcmd_t &cmd)
{
  players[consoleplayer].cmd = cmd;
  N_RunTic();
}

void SimTics(int n, const ticcmd_t &cmd)
{
  for (int i = 0; i < n; i++)
    SimTic(cmd);
}

player_t *SimPlayer(void)
{
  return &players[consoleplayer];
}

mobj_t *SimBody(void)
{
  return players[consoleplayer].mo;
}

// x and y are whole map units converted by Units, while z is already fixed point and passed on as
// it is. P_MapStart and P_MapEnd bracket the spawn, as they do the line triggers below.
mobj_t *SimSpawn(mobjtype_t type, int x, int y, fixed_t z)
{
  P_MapStart();
  mobj_t *mo = P_SpawnMobj(Units(x), Units(y), z, type);
  P_MapEnd();
  return mo;
}

// Builds a throwaway line with just a special, a tag and one side, with sector 0 as both its
// sectors, so an action can be fired without drawing a line for it. It is not in the lines array
// and lives for this call, so it suits actions that find their sectors by tag and keep no pointer
// to the line. A crossing returns true whatever happened, as only use reports a result.
vboolean SimTriggerLine(int special, int tag, mobj_t *thing, bool use)
{
  line_t line = {};
  line.special = (short)special;
  line.tag = (short)tag;
  line.sidenum[1] = NO_INDEX;
  line.frontsector = line.backsector = &sectors[0];
  vboolean result = vtrue;
  P_MapStart();
  if (use)
    result = P_UseSpecialLine(thing, &line, 0);
  else
    P_CrossSpecialLine(&line, 0, thing);
  P_MapEnd();
  return result;
}

std::vector<mobj_t *> SimFind(mobjtype_t type)
{
  std::vector<mobj_t *> found;
  // The list is circular and ends at its own head. The function is checked before the cast,
  // because the same list also holds movers, which are not map objects.
  for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all]; th = th->next)
    if (th->function == P_MobjThinker && ((mobj_t *)th)->type == type)
      found.push_back((mobj_t *)th);
  return found;
}

// Returns the first sector with the tag in map order, or null when there is none; further sectors
// sharing the tag are not reported.
sector_t *SimTaggedSector(int tag)
{
  for (int i = 0; i < numsectors; i++)
    if (sectors[i].tag == tag)
      return &sectors[i];
  return nullptr;
}

// Objects are named by id instead of by address, since addresses differ between runs and would
// make equal states look different. Null gives 0.
static uint32_t IdOf(const mobj_t *mo)
{
  return mo ? mo->id : 0;
}

// The index in the state table, for the same reason; -1 for no state.
static int StateOf(const state_t *st)
{
  return st ? (int)(st - states) : -1;
}

// Writes one line per record in a fixed order, so the first differing line of two dumps shows
// where two runs parted. Objects come in thinker order, so a change in that order shows as well.
// Fixed-point values are printed as raw integers, which keeps even the smallest difference
// visible.
std::string SimDump(void)
{
  std::string out;
  char line[1024];
  for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all]; th = th->next) {
    if (th->function != P_MobjThinker)
      continue;
    const mobj_t *mo = (const mobj_t *)th;
    snprintf(line, sizeof(line),
             "mobj %u type %d state %d tics %d pos %d %d %d mom %d %d %d angle %u flags %" PRIx64
             " if %d gear %d health %d target %u tracer %u lastenemy %u reaction %d threshold %d"
             " movedir %d movecount %d strafe %d pursue %d lastlook %d\n",
             mo->id, mo->type, StateOf(mo->state), mo->tics, mo->x, mo->y, mo->z, mo->momx,
             mo->momy, mo->momz, mo->angle, mo->flags, mo->intflags, mo->gear, mo->health,
             IdOf(mo->target), IdOf(mo->tracer), IdOf(mo->lastenemy), mo->reactiontime,
             mo->threshold, mo->movedir, mo->movecount, mo->strafecount, mo->pursuecount,
             mo->lastlook);
    out += line;
  }
  for (int i = 0; i < MAXPLAYERS; i++) {
    if (!playeringame[i])
      continue;
    const player_t *p = &players[i];
    snprintf(line, sizeof(line),
             "player %d state %d viewz %d viewheight %d delta %d bob %d bobmom %d %d health %d\n", i,
             p->playerstate, p->viewz, p->viewheight, p->deltaviewheight, p->bob, p->momx, p->momy,
             p->health);
    out += line;
    for (int s = 0; s < NUMPSPRITES; s++) {
      const pspdef_t *psp = &p->psprites[s];
      snprintf(line, sizeof(line), "  psprite %d state %d tics %d sx %d sy %d\n", s,
               StateOf(psp->state), psp->tics, psp->sx, psp->sy);
      out += line;
    }
    std::string owned;
    for (int w = 0; w < NUMWEAPONS; w++)
      owned += p->weaponowned[w] ? '1' : '0';
    snprintf(line, sizeof(line),
             "  weapon %d pending %d owned %s ammo %d %d %d %d max %d %d %d %d backpack %d\n",
             p->readyweapon, p->pendingweapon, owned.c_str(), p->ammo[0], p->ammo[1], p->ammo[2],
             p->ammo[3], p->maxammo[0], p->maxammo[1], p->maxammo[2], p->maxammo[3], p->backpack);
    out += line;
    snprintf(line, sizeof(line),
             "  armor %d type %d powers %d %d %d %d %d %d cards %d%d%d%d%d%d\n", p->armorpoints,
             p->armortype, p->powers[0], p->powers[1], p->powers[2], p->powers[3], p->powers[4],
             p->powers[5], p->cards[0], p->cards[1], p->cards[2], p->cards[3], p->cards[4],
             p->cards[5]);
    out += line;
    snprintf(line, sizeof(line),
             "  kills %d items %d secrets %d frags %d %d %d %d damage %d bonus %d attacker %u "
             "extralight %d refire %d attackdown %d usedown %d\n",
             p->killcount, p->itemcount, p->secretcount, p->frags[0], p->frags[1], p->frags[2],
             p->frags[3], p->damagecount, p->bonuscount, IdOf(p->attacker), p->extralight,
             p->refire, p->attackdown, p->usedown);
    out += line;
  }
  // The moving parts of the map: heights, flats, lights, specials and flat
  // offsets, wall offsets, and the movers; and what each sector heard.
  for (int i = 0; i < numsectors; i++) {
    const sector_t *sec = &sectors[i];
    snprintf(line, sizeof(line),
             "sector %d floor %d ceiling %d flats %d %d light %d special %d %d floorofs %d %d "
             "ceilingofs %d %d soundtarget %u traversed %d\n",
             i, sec->floorheight, sec->ceilingheight, sec->floorpic, sec->ceilingpic,
             sec->lightlevel, sec->special, sec->oldspecial, sec->floor_xoffs, sec->floor_yoffs,
             sec->ceiling_xoffs, sec->ceiling_yoffs, IdOf(sec->soundtarget), sec->soundtraversed);
    out += line;
  }
  for (int i = 0; i < numsides; i++) {
    snprintf(line, sizeof(line), "side %d offsets %d %d\n", i, sides[i].textureoffset, sides[i].rowoffset);
    out += line;
  }
  // A second walk over the same list: map objects, written above, give an empty string here and
  // add nothing.
  for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all]; th = th->next)
    out += SimMoverDump(th);
  // Pressed switches, and what the animated pictures are drawn as.
  for (int i = 0; i < MAXBUTTONS; i++) {
    const button_t *b = &buttonlist[i];
    // A timer of 0 marks a free slot, whose line pointer need not point into the lines array.
    if (!b->btimer)
      continue;
    snprintf(line, sizeof(line), "button %d line %d where %d texture %d timer %d\n", i,
             (int)(b->line - lines), b->where, b->btexture, b->btimer);
    out += line;
  }
  // lastanim points one past the last entry in use.
  for (const anim_t *a = anims; a < lastanim; a++) {
    out += a->istexture ? "translation texture" : "translation flat";
    // Each picture of the animation is listed with the one now drawn in its place.
    for (int p = a->basepic; p < a->basepic + a->numpics; p++)
      out += " " + std::to_string(a->istexture ? texturetranslation[p] : flattranslation[p]);
    out += "\n";
  }
  snprintf(line, sizeof(line), "brain easy %d targeton %d targets %d\n", brain.easy,
           brain.targeton, numbraintargets);
  out += line;
  snprintf(line, sizeof(line), "totallive %d leveltime %d rnd %d %d\n", totallive, leveltime,
           rng.rndindex, rng.prndindex);
  out += line;
  for (int i = 0; i < NUMPRCLASS; i++) {
    snprintf(line, sizeof(line), "seed %d %u\n", i, rng.seed[i]);
    out += line;
  }
  return out;
}

// Counts the random draws of a class since its seed was `before`, by stepping a copy until it
// meets the present seed. In class 3 a seed of 0 steps to 221297 + 6 = 221303, so with that as the
// present seed the answer is 1. An unchanged seed gives 0, and -1 means no match within 100000
// steps. `before` has to be a value read earlier from the same class's seed.
int SimDrawsSince(pr_class_t cls, uint32_t before)
{
  // The generator's step for a class (m_random).
  uint32_t s = before;
  for (int n = 0; n < 100000; n++) {
    if (s == rng.seed[cls])
      return n;
    s = s * 1664525u + 221297u + (uint32_t)cls * 2u;
  }
  return -1;
}

// Puts a weapon in the player's hands at once, without the tics of lowering the old one and
// raising the new, by writing the sprite fields directly.
void SimReadyWeapon(weapontype_t weapon)
{
  player_t *p = SimPlayer();
  p->weaponowned[weapon] = vtrue;
  ammotype_t ammo = weaponinfo[weapon].ammo;
  // A weapon without ammunition has no entry in the ammo arrays, so am_noammo must not be used as
  // an index.
  if (ammo != am_noammo)
    p->ammo[ammo] = p->maxammo[ammo];
  p->readyweapon = weapon;
  // With a change still pending, the weapon would be put away again instead of staying ready.
  p->pendingweapon = wp_nochange;
  // The ready state without its action: it runs, and may fire, on the next
  // tic's command.
  p->psprites[ps_flash].state = NULL;
  p->psprites[ps_weapon].state = &states[weaponinfo[weapon].readystate];
  p->psprites[ps_weapon].tics = 1;
  p->psprites[ps_weapon].sx = FRACUNIT;
  p->psprites[ps_weapon].sy = WEAPONTOP;
}

// True when the weapon shows the first state of its ready sequence, is fully raised and has no
// change pending. A weapon whose ready sequence has further states counts as not ready during
// those.
bool SimWeaponReady(void)
{
  const player_t *p = SimPlayer();
  return p->psprites[ps_weapon].state == &states[weaponinfo[p->readyweapon].readystate] &&
         p->psprites[ps_weapon].sy == WEAPONTOP && p->pendingweapon == wp_nochange;
}

static int SectorNum(const sector_t *sec)
{
  return sec ? (int)(sec - sectors) : -1;
}

// Tells the kind of a mover by its think function, then prints the fields of that kind; heights
// and speeds are raw fixed-point values.
std::string SimMoverDump(const thinker_t *th)
{
  char line[512];
  think_t f = th->function;
  bool listed_ceiling = false, listed_plat = false;
  // A paused ceiling or platform has no think function, so nothing in the thinker itself tells its
  // kind. Its place in one of the active lists does, and the line then ends in "paused".
  if (!f) {
    for (ceilinglist_t *cl = activeceilings; cl; cl = cl->next)
      listed_ceiling |= &cl->ceiling->thinker == th;
    for (platlist_t *pl = activeplats; pl; pl = pl->next)
      listed_plat |= &pl->plat->thinker == th;
  }
  if (f == (think_t)T_VerticalDoor) {
    // The casts here and below rely on the thinker being the first member of each mover, so that
    // both share one address.
    const vldoor_t *d = (const vldoor_t *)th;
    snprintf(line, sizeof(line),
             "door sector %d type %d top %d speed %d dir %d wait %d count %d line %d lighttag %d\n",
             SectorNum(d->sector), d->type, d->topheight, d->speed, d->direction, d->topwait,
             d->topcountdown, d->line ? (int)(d->line - lines) : -1, d->lighttag);
  } else if (f == (think_t)T_MoveCeiling || listed_ceiling) {
    const ceiling_t *c = (const ceiling_t *)th;
    snprintf(line, sizeof(line),
             "ceiling sector %d type %d bottom %d top %d speed %d oldspeed %d crush %d special %d "
             "%d texture %d dir %d tag %d olddir %d%s\n",
             SectorNum(c->sector), c->type, c->bottomheight, c->topheight, c->speed, c->oldspeed,
             c->crush, c->newspecial, c->oldspecial, c->texture, c->direction, c->tag,
             c->olddirection, f ? "" : " paused");
  } else if (f == (think_t)T_PlatRaise || listed_plat) {
    const plat_t *p = (const plat_t *)th;
    snprintf(line, sizeof(line),
             "plat sector %d speed %d low %d high %d wait %d count %d status %d old %d crush %d "
             "tag %d type %d%s\n",
             SectorNum(p->sector), p->speed, p->low, p->high, p->wait, p->count, p->status,
             p->oldstatus, p->crush, p->tag, p->type, f ? "" : " paused");
  } else if (f == (think_t)T_MoveFloor) {
    const floormove_t *m = (const floormove_t *)th;
    snprintf(line, sizeof(line),
             "floor sector %d type %d crush %d dir %d special %d %d texture %d dest %d speed %d\n",
             SectorNum(m->sector), m->type, m->crush, m->direction, m->newspecial, m->oldspecial,
             m->texture, m->floordestheight, m->speed);
  } else if (f == (think_t)T_MoveElevator) {
    const elevator_t *e = (const elevator_t *)th;
    snprintf(line, sizeof(line), "elevator sector %d type %d dir %d dest %d %d speed %d\n",
             SectorNum(e->sector), e->type, e->direction, e->floordestheight,
             e->ceilingdestheight, e->speed);
  } else if (f == (think_t)T_FireFlicker) {
    const fireflicker_t *l = (const fireflicker_t *)th;
    snprintf(line, sizeof(line), "light flicker sector %d count %d max %d min %d\n",
             SectorNum(l->sector), l->count, l->maxlight, l->minlight);
  } else if (f == (think_t)T_LightFlash) {
    const lightflash_t *l = (const lightflash_t *)th;
    snprintf(line, sizeof(line), "light flash sector %d count %d max %d min %d times %d %d\n",
             SectorNum(l->sector), l->count, l->maxlight, l->minlight, l->maxtime, l->mintime);
  } else if (f == (think_t)T_StrobeFlash) {
    const strobe_t *l = (const strobe_t *)th;
    snprintf(line, sizeof(line), "light strobe sector %d count %d min %d max %d times %d %d\n",
             SectorNum(l->sector), l->count, l->minlight, l->maxlight, l->darktime,
             l->brighttime);
  } else if (f == (think_t)T_Glow) {
    const glow_t *l = (const glow_t *)th;
    snprintf(line, sizeof(line), "light glow sector %d min %d max %d dir %d\n",
             SectorNum(l->sector), l->minlight, l->maxlight, l->direction);
  } else if (f == (think_t)T_Scroll) {
    const scroll_t *sc = (const scroll_t *)th;
    snprintf(line, sizeof(line),
             "scroll type %d affectee %d d %d %d control %d last %d accel %d v %d %d\n", sc->type,
             sc->affectee, sc->dx, sc->dy, sc->control, sc->last_height, sc->accel, sc->vdx, sc->vdy);
  } else if (f == (think_t)T_Pusher) {
    const pusher_t *p = (const pusher_t *)th;
    snprintf(line, sizeof(line),
             "pusher type %d affectee %d mag %d %d %d radius %d at %d %d source %u\n", p->type,
             p->affectee, p->x_mag, p->y_mag, p->magnitude, p->radius, p->x, p->y,
             p->source ? p->source->id : 0);
  } else if (f == (think_t)T_Friction) {
    const friction_t *fr = (const friction_t *)th;
    snprintf(line, sizeof(line), "friction affectee %d friction %d movefactor %d\n", fr->affectee,
             fr->friction, fr->movefactor);
  } else {
    // Map objects end up here, as does a thinker without a function that stands in neither active
    // list; SimDump appends the empty string without effect.
    return "";
  }
  return line;
}

static std::string sound_log;
// The position in the log up to which sounds have been handed out; it moves by whole lines.
static size_t sound_log_read;

// Starts the effect channels and sends the sound log to a file, whose path is made once and kept
// for the program. Has to be called before SimSoundsSince, which returns nothing while there is no
// path. Each call sets reading back to the start of the file.
void SimHearSounds(void)
{
  nosfxparm = vfalse;
  snd_card = 1;
  I_SetChannels();
  S_Init(15, 0);
  if (sound_log.empty())
    sound_log = MakeTempDir() + "/sounds.log";
  D_EnableLogChannel(LOG_SOUND, sound_log.c_str());
  sound_log_read = 0;
}

std::vector<sim_sound_t> SimSoundsSince(void)
{
  std::vector<sim_sound_t> out;
  if (sound_log.empty())
    return out;
  std::string text = ReadFileText(sound_log);
  size_t at = sound_log_read;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    // A last line without its newline may still be half written. It is left alone, and the next
    // call starts again at its beginning.
    if (end == std::string::npos)
      break;
    std::string l = text.substr(at, end - at);
    at = end + 1;
    int tic, index;
    unsigned origin;
    char name[32];
    // A line "(35 | 2) S_StartSound(7, abc)" yields tic 35, origin 7 and name "abc"; the second
    // number is read but dropped. Lines of another form are skipped. A name is cut at 31
    // characters, which with its terminator fills the buffer.
    if (sscanf(l.c_str(), "(%d | %d) S_StartSound(%u, %31[^)])", &tic, &index, &origin, name) == 4)
      out.push_back({tic, origin, name});
  }
  sound_log_read = at;
  return out;
}

// Keeps the order in which the sounds started, and a sound started twice is listed twice.
std::vector<std::string> SimSoundsFrom(const std::vector<sim_sound_t> &sounds, uint32_t origin)
{
  std::vector<std::string> names;
  for (const sim_sound_t &s : sounds)
    if (s.origin == origin)
      names.push_back(s.name);
  return names;
}
