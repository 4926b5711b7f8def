// World archive: the live play simulation as a sequence of typed values in a
// packed buffer, and the world rebuilt from one.
//
// Sections:
//   1. The error path and the value readers
//   2. World: sectors, lines and sides, the music changer
//   3. Players
//   4. Thinkers: map objects, sound targets, the corpse queue
//   5. Specials: movers, lights, scrollers and pushers
//   6. Random numbers
//   7. Automap
//
// Snapshots are taken every tic on a delta server and diffed byte by byte,
// so the writer is deterministic: the same world always gives the same
// bytes, in ring order. The reader trusts nothing: every value that later
// indexes a table is checked here, once, and every check goes through the
// one error path, so that a network state never stops the process.

#include "p_saveg.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "am_map.h"
#include "cl_main.h"
#include "d_player.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_level.h"
#include "g_state.h"
#include "info.h"
#include "lprintf.h"
#include "m_random.h"
#include "n_network.h"
#include "p_blockmap.h"
#include "p_ceilng.h"
#include "p_doors.h"
#include "p_enemy.h"
#include "p_floor.h"
#include "p_heights.h"
#include "p_ident.h"
#include "p_lights.h"
#include "p_map.h"
#include "p_maputl.h"
#include "p_plats.h"
#include "p_scroll.h"
#include "p_setup.h"
#include "p_tick.h"
#include "p_user.h"
#include "r_data.h"
#include "r_fps.h"
#include "s_sound.h"
#include "tables.h"
#include "w_wad.h"
#include "z_zone.h"
#include "r_main.h"

int current_thinker_count;

// ---------------------------------------------------------------------------
// 1. The error path and the value readers
// ---------------------------------------------------------------------------

static vboolean archive_bail;

void P_ArchiveSetBail(vboolean bail) { archive_bail = bail; }
vboolean P_ArchiveBail(void) { return archive_bail; }

vboolean P_ArchiveError(const char *fmt, ...)
{
  char message[512];
  va_list ap;
  va_start(ap, fmt);
  vorn_vsnprintf(message, sizeof(message), fmt, ap);
  va_end(ap);
  if (!archive_bail)
    I_Error("%s", message);
  // A peer's bad state is reported and refused, never fatal.
  P_Printf(consoleplayer, "%s\n", message);
  return vfalse;
}

// The reader's own name, for an unreadable value.
static const char *reader = "P_UnArchiveWorld";

static vboolean unreadable(void)
{
  return P_ArchiveError("%s: Unreadable value", reader);
}

static vboolean rd_char(pbuf_t *pb, int8_t *v) { return M_PBufReadChar(pb, v) || unreadable(); }
static vboolean rd_uchar(pbuf_t *pb, uint8_t *v) { return M_PBufReadUChar(pb, v) || unreadable(); }
static vboolean rd_short(pbuf_t *pb, int16_t *v) { return M_PBufReadShort(pb, v) || unreadable(); }
static vboolean rd_int(pbuf_t *pb, int32_t *v) { return M_PBufReadInt(pb, v) || unreadable(); }
static vboolean rd_uint(pbuf_t *pb, uint32_t *v) { return M_PBufReadUInt(pb, v) || unreadable(); }
static vboolean rd_ulong(pbuf_t *pb, uint64_t *v) { return M_PBufReadULong(pb, v) || unreadable(); }
static vboolean rd_bool(pbuf_t *pb, vboolean *v) { return M_PBufReadBool(pb, v) || unreadable(); }

// An enumeration's value, refused outside 0..count-1.
template <typename E>
static vboolean rd_enum(pbuf_t *pb, E *v, int count, const char *what)
{
  int32_t i;
  if (!rd_int(pb, &i))
    return vfalse;
  if (i < 0 || i >= count)
    return P_ArchiveError("%s: Invalid %s %d", reader, what, i);
  *v = (E)i;
  return vtrue;
}

// A live map object of this archive by identifier: sound origins share the
// identifiers, and both records begin with their thinker.
static mobj_t *ArchivedMobj(uint32_t id)
{
  thinker_t *th = (thinker_t *)P_IdentLookup(id);
  return th && th->function == P_MobjThinker ? (mobj_t *)th : NULL;
}

// Registers an identifier read from the stream; the table's own checks
// would be fatal on the network road too.
static vboolean AssignID(void *obj, uint32_t id)
{
  if (id == 0)
    return P_ArchiveError("P_IdentAssignID: ID is 0");
  if (P_IdentLookup(id))
    return P_ArchiveError("P_IdentAssignID: ID %u already assigned", id);
  P_IdentAssignID(obj, id);
  return vtrue;
}

// Identifier of an object for a reference: 0 for none or one being removed.
static uint32_t MobjRef(const mobj_t *mo)
{
  return mo && mo->thinker.function == P_MobjThinker ? mo->id : 0;
}

static vboolean IsMobj(const thinker_t *th) { return th->function == P_MobjThinker; }

// ---------------------------------------------------------------------------
// 2. World: sectors, lines and sides, the music changer
// ---------------------------------------------------------------------------

// The sector count the last world section held: the thinkers section carries
// as many sound targets.
static uint32_t archived_sectors;

void P_ArchiveWorld(pbuf_t *pb)
{
  M_PBufWriteInt(pb, numspechit);
  M_PBufWriteUInt(pb, (uint32_t)numsectors);
  M_PBufWriteUInt(pb, (uint32_t)numlines);

  for (int i = 0; i < numsectors; i++) {
    const sector_t *sec = &sectors[i];
    M_PBufWriteInt(pb, sec->floorheight);
    M_PBufWriteInt(pb, sec->ceilingheight);
    M_PBufWriteShort(pb, sec->floorpic);
    M_PBufWriteShort(pb, sec->ceilingpic);
    M_PBufWriteShort(pb, sec->lightlevel);
    M_PBufWriteShort(pb, sec->special);
    M_PBufWriteShort(pb, sec->tag);
    M_PBufWriteInt(pb, sec->soundorg.x);
    M_PBufWriteInt(pb, sec->soundorg.y);
    M_PBufWriteInt(pb, sec->soundorg.z);
    M_PBufWriteUInt(pb, sec->soundorg.id);
  }

  for (int i = 0; i < numlines; i++) {
    const line_t *li = &lines[i];
    M_PBufWriteShort(pb, (int16_t)li->flags);
    M_PBufWriteShort(pb, li->special);
    M_PBufWriteShort(pb, li->tag);
    for (int j = 0; j < 2; j++) {
      M_PBufWriteUChar(pb, (uint8_t)j);
      vboolean present = li->sidenum[j] != NO_INDEX;
      M_PBufWriteBool(pb, present);
      if (!present)
        continue;
      const side_t *si = &sides[li->sidenum[j]];
      M_PBufWriteInt(pb, si->textureoffset);
      M_PBufWriteInt(pb, si->rowoffset);
      M_PBufWriteShort(pb, si->toptexture);
      M_PBufWriteShort(pb, si->bottomtexture);
      M_PBufWriteShort(pb, si->midtexture);
    }
    M_PBufWriteInt(pb, li->soundorg.x);
    M_PBufWriteInt(pb, li->soundorg.y);
    M_PBufWriteInt(pb, li->soundorg.z);
    M_PBufWriteUInt(pb, li->soundorg.id);
  }

  M_PBufWriteInt(pb, musinfo.current_item);
}

// Sector planes, and the flat a mover puts on its plane at its end.
static vboolean CheckFlat(int16_t pic)
{
  if (pic < 0 || pic >= numflats)
    return P_ArchiveError("%s: Invalid flat %d", reader, pic);
  return vtrue;
}

static vboolean CheckTexture(int16_t tex)
{
  if (tex < 0 || tex >= numtextures)
    return P_ArchiveError("P_UnArchiveWorld: Invalid texture %d", tex);
  return vtrue;
}

static vboolean ReadSoundOrigin(pbuf_t *pb, degenmobj_t *org, vboolean keep)
{
  degenmobj_t o;
  if (!(rd_int(pb, &o.x) && rd_int(pb, &o.y) && rd_int(pb, &o.z) && rd_uint(pb, &o.id)))
    return vfalse;
  if (!keep)
    return vtrue;
  org->x = o.x;
  org->y = o.y;
  org->z = o.z;
  org->id = o.id;
  return AssignID(org, o.id);
}

static vboolean ReadSector(pbuf_t *pb, sector_t *sec)
{
  sector_t s;
  if (!(rd_int(pb, &s.floorheight) && rd_int(pb, &s.ceilingheight) && rd_short(pb, &s.floorpic) &&
        rd_short(pb, &s.ceilingpic) && rd_short(pb, &s.lightlevel) && rd_short(pb, &s.special) &&
        rd_short(pb, &s.tag)))
    return vfalse;
  if (!sec)
    return ReadSoundOrigin(pb, NULL, vfalse);
  if (!CheckFlat(s.floorpic) || !CheckFlat(s.ceilingpic))
    return vfalse;
  sec->floorheight = s.floorheight;
  sec->ceilingheight = s.ceilingheight;
  sec->floorpic = s.floorpic;
  sec->ceilingpic = s.ceilingpic;
  sec->lightlevel = s.lightlevel;
  sec->special = s.special;
  sec->tag = s.tag;
  // The movers come back with the specials, the sound target with the
  // objects.
  sec->ceilingdata = sec->floordata = sec->lightingdata = NULL;
  sec->soundtarget = NULL;
  return ReadSoundOrigin(pb, &sec->soundorg, vtrue);
}

static vboolean ReadLine(pbuf_t *pb, line_t *li)
{
  int16_t flags, special, tag;
  if (!(rd_short(pb, &flags) && rd_short(pb, &special) && rd_short(pb, &tag)))
    return vfalse;
  if (li) {
    li->flags = (unsigned short)flags;
    li->special = special;
    li->tag = tag;
  }
  for (int j = 0; j < 2; j++) {
    uint8_t index;
    vboolean present;
    if (!(rd_uchar(pb, &index) && rd_bool(pb, &present)))
      return vfalse;
    if (index != j)
      return P_ArchiveError("P_UnArchiveWorld: side index %d != %d\n", index, j);
    if (!present)
      continue;
    side_t s;
    if (!(rd_int(pb, &s.textureoffset) && rd_int(pb, &s.rowoffset) && rd_short(pb, &s.toptexture) &&
          rd_short(pb, &s.bottomtexture) && rd_short(pb, &s.midtexture)))
      return vfalse;
    // A side the line lacks is read and dropped: it has no place to go.
    if (!li || li->sidenum[j] == NO_INDEX)
      continue;
    if (!CheckTexture(s.toptexture) || !CheckTexture(s.bottomtexture) || !CheckTexture(s.midtexture))
      return vfalse;
    side_t *si = &sides[li->sidenum[j]];
    si->textureoffset = s.textureoffset;
    si->rowoffset = s.rowoffset;
    si->toptexture = s.toptexture;
    si->bottomtexture = s.bottomtexture;
    si->midtexture = s.midtexture;
  }
  return ReadSoundOrigin(pb, li ? &li->soundorg : NULL, li != NULL);
}

vboolean P_UnArchiveWorld(pbuf_t *pb)
{
  reader = "P_UnArchiveWorld";
  uint32_t nsectors, nlines;
  if (!(rd_int(pb, &numspechit) && rd_uint(pb, &nsectors) && rd_uint(pb, &nlines)))
    return vfalse;
  archived_sectors = nsectors;

  // Another level's map state is consumed and left out: the level keeps its
  // own. Each record takes at least one byte, so a count beyond what is left
  // fails at its first missing value.
  vboolean same = nsectors == (uint32_t)numsectors;
  for (uint32_t i = 0; i < nsectors; i++)
    if (!ReadSector(pb, same ? &sectors[i] : NULL))
      return vfalse;

  same = nlines == (uint32_t)numlines;
  for (uint32_t i = 0; i < nlines; i++)
    if (!ReadLine(pb, same ? &lines[i] : NULL))
      return vfalse;

  int32_t item;
  if (!rd_int(pb, &item))
    return vfalse;
  if (item < -1 || item >= numlumps)
    return P_ArchiveError("P_UnArchiveWorld: Invalid music lump %d", item);
  musinfo.current_item = item;
  return vtrue;
}

// ---------------------------------------------------------------------------
// 3. Players
// ---------------------------------------------------------------------------

// The ulong a state travels as: 0 for none, else its index plus one.
static uint64_t StateRef(const state_t *st, const char *fail)
{
  if (!st)
    return 0;
  if (st < states || st >= states + NUMSTATES)
    I_Error("%s %p", fail, (const void *)st);
  return (uint64_t)(st - states) + 1;
}

void P_ArchivePlayer(pbuf_t *pb, player_t *p)
{
  M_PBufWriteInt(pb, p->playerstate);
  M_PBufWriteChar(pb, p->cmd.forwardmove);
  M_PBufWriteChar(pb, p->cmd.sidemove);
  M_PBufWriteShort(pb, p->cmd.angleturn);
  M_PBufWriteShort(pb, p->cmd.consistancy);
  M_PBufWriteUChar(pb, p->cmd.chatchar);
  M_PBufWriteUChar(pb, p->cmd.buttons);
  M_PBufWriteInt(pb, p->viewz);
  M_PBufWriteInt(pb, p->viewheight);
  M_PBufWriteInt(pb, p->deltaviewheight);
  M_PBufWriteInt(pb, p->bob);
  M_PBufWriteInt(pb, p->health);
  M_PBufWriteInt(pb, p->armorpoints);
  M_PBufWriteInt(pb, p->armortype);
  for (int i = 0; i < NUMPOWERS; i++)
    M_PBufWriteInt(pb, p->powers[i]);
  for (int i = 0; i < 6; i++)
    M_PBufWriteBool(pb, p->cards[i]);
  M_PBufWriteBool(pb, p->backpack);
  for (int i = 0; i < MAXPLAYERS; i++)
    M_PBufWriteInt(pb, p->frags[i]);
  M_PBufWriteInt(pb, p->readyweapon);
  M_PBufWriteInt(pb, p->pendingweapon);
  for (int i = 0; i < NUMWEAPONS; i++)
    M_PBufWriteBool(pb, p->weaponowned[i]);
  for (int i = 0; i < 4; i++)
    M_PBufWriteInt(pb, p->ammo[i]);
  for (int i = 0; i < 4; i++)
    M_PBufWriteInt(pb, p->maxammo[i]);
  const int counters[12] = {p->attackdown, p->usedown,     p->cheats,      p->refire,
                            p->killcount,  p->itemcount,   p->secretcount, p->damagecount,
                            p->bonuscount, p->extralight,  p->fixedcolormap, p->colormap};
  for (int c : counters)
    M_PBufWriteInt(pb, c);
  for (int i = 0; i < NUMPSPRITES; i++) {
    const pspdef_t *psp = &p->psprites[i];
    uint64_t st = StateRef(psp->state, "P_ArchivePlayer: Invalid psprite state");
    M_PBufWriteULong(pb, st);
    M_PBufWriteInt(pb, st ? psp->tics : 0);
    M_PBufWriteInt(pb, st ? psp->sx : 0);
    M_PBufWriteInt(pb, st ? psp->sy : 0);
  }
  M_PBufWriteInt(pb, p->didsecret);
  M_PBufWriteInt(pb, p->momx);
  M_PBufWriteInt(pb, p->momy);
  M_PBufWriteInt(pb, p->resurectedkillcount);
  M_PBufWriteInt(pb, p->jumpTics);
  const char *name = p->name ? p->name : "";
  M_PBufWriteString(pb, name, strlen(name));
  M_PBufWriteUChar(pb, p->team);
}

void P_ArchivePlayers(pbuf_t *pb)
{
  for (int i = 0; i < MAXPLAYERS; i++)
    if (playeringame[i])
      P_ArchivePlayer(pb, &players[i]);
}

static vboolean CheckWeapon(int w, vboolean pending)
{
  if ((w >= 0 && w < NUMWEAPONS) || (pending && w == wp_nochange))
    return vtrue;
  return P_ArchiveError("P_UnArchivePlayer: Invalid weapon %d", w);
}

vboolean P_UnArchivePlayer(pbuf_t *pb, player_t *p)
{
  reader = "P_UnArchivePlayer";
  p->mo = NULL;
  if (!rd_enum(pb, &p->playerstate, PST_DISCONNECTED + 1, "player state"))
    return vfalse;
  if (!(rd_char(pb, &p->cmd.forwardmove) && rd_char(pb, &p->cmd.sidemove) &&
        rd_short(pb, &p->cmd.angleturn) && rd_short(pb, &p->cmd.consistancy) &&
        rd_uchar(pb, &p->cmd.chatchar) && rd_uchar(pb, &p->cmd.buttons)))
    return vfalse;
  if (!(rd_int(pb, &p->viewz) && rd_int(pb, &p->viewheight) && rd_int(pb, &p->deltaviewheight) &&
        rd_int(pb, &p->bob) && rd_int(pb, &p->health) && rd_int(pb, &p->armorpoints) &&
        rd_int(pb, &p->armortype)))
    return vfalse;
  for (int i = 0; i < NUMPOWERS; i++)
    if (!rd_int(pb, &p->powers[i]))
      return vfalse;
  for (int i = 0; i < 6; i++)
    if (!rd_bool(pb, &p->cards[i]))
      return vfalse;
  if (!rd_bool(pb, &p->backpack))
    return vfalse;
  for (int i = 0; i < MAXPLAYERS; i++)
    if (!rd_int(pb, &p->frags[i]))
      return vfalse;
  int32_t ready, pending;
  if (!(rd_int(pb, &ready) && rd_int(pb, &pending) && CheckWeapon(ready, vfalse) &&
        CheckWeapon(pending, vtrue)))
    return vfalse;
  p->readyweapon = (weapontype_t)ready;
  p->pendingweapon = (weapontype_t)pending;
  for (int i = 0; i < NUMWEAPONS; i++)
    if (!rd_bool(pb, &p->weaponowned[i]))
      return vfalse;
  for (int i = 0; i < 4; i++)
    if (!rd_int(pb, &p->ammo[i]))
      return vfalse;
  for (int i = 0; i < 4; i++)
    if (!rd_int(pb, &p->maxammo[i]))
      return vfalse;
  int *counters[12] = {&p->attackdown, &p->usedown,     &p->cheats,      &p->refire,
                       &p->killcount,  &p->itemcount,   &p->secretcount, &p->damagecount,
                       &p->bonuscount, &p->extralight,  &p->fixedcolormap, &p->colormap};
  for (int *c : counters)
    if (!rd_int(pb, c))
      return vfalse;
  // The renderer stops on any other fixed colour map.
  if (p->fixedcolormap < 0 || p->fixedcolormap > 32)
    return P_ArchiveError("P_UnArchivePlayer: Invalid fixed colormap %d", p->fixedcolormap);
  for (int i = 0; i < NUMPSPRITES; i++) {
    pspdef_t *psp = &p->psprites[i];
    uint64_t st;
    if (!rd_ulong(pb, &st))
      return vfalse;
    if (st > NUMSTATES)
      return P_ArchiveError("P_UnArchivePlayer: State index %lld out of range\n", (long long)st);
    psp->state = st ? &states[st - 1] : NULL;
    if (!(rd_int(pb, &psp->tics) && rd_int(pb, &psp->sx) && rd_int(pb, &psp->sy)))
      return vfalse;
  }
  if (!(rd_int(pb, &p->didsecret) && rd_int(pb, &p->momx) && rd_int(pb, &p->momy) &&
        rd_int(pb, &p->resurectedkillcount) && rd_int(pb, &p->jumpTics)))
    return vfalse;

  static buf_t name;
  M_BufferClear(&name);
  if (!M_PBufReadString(pb, &name, 255))
    return unreadable();
  if (name.data && name.data[0]) {
    if (p->name)
      Z_Free(p->name);
    p->name = Z_Strdup((const char *)name.data, PU_STATIC, NULL);
  }
  return rd_uchar(pb, &p->team);
}

vboolean P_UnArchivePlayers(pbuf_t *pb)
{
  for (int i = 0; i < MAXPLAYERS; i++) {
    if (!playeringame[i])
      continue;
    if (!P_UnArchivePlayer(pb, &players[i]))
      return vfalse;
    // The body is relinked from the object records.
    players[i].mo = NULL;
    players[i].attacker = NULL;
  }
  return vtrue;
}

// ---------------------------------------------------------------------------
// 4. Thinkers: map objects, sound targets, the corpse queue
// ---------------------------------------------------------------------------

vboolean actor_type_frequently_spawns(mobjtype_t type)
{
  return type == MT_PLASMA || type == MT_ARACHPLAZ || type == MT_PUFF || type == MT_BLOOD;
}

void save_actor_specific_fields(pbuf_t *pb, mobj_t *mo)
{
  if (mo->type == MT_PLASMA || mo->type == MT_ARACHPLAZ)
    M_PBufWriteInt(pb, mo->momz);
}

void P_ArchiveActor(pbuf_t *pb, mobj_t *mo)
{
  M_PBufWriteInt(pb, mo->type);
  M_PBufWriteUInt(pb, mo->id);
  M_PBufWriteInt(pb, mo->index);
  M_PBufWriteInt(pb, mo->x);
  M_PBufWriteInt(pb, mo->y);
  M_PBufWriteInt(pb, mo->z);
  M_PBufWriteUInt(pb, mo->angle);
  M_PBufWriteInt(pb, mo->tics);
  M_PBufWriteUInt(pb, mo->pitch);
  M_PBufWriteULong(pb, mo->flags);

  if (actor_type_frequently_spawns(mo->type)) {
    save_actor_specific_fields(pb, mo);
    return;
  }

  const int ints[9] = {mo->floorz, mo->ceilingz, mo->dropoffz, mo->momx,  mo->momy,
                       mo->momz,   mo->validcount, mo->intflags, mo->health};
  for (int v : ints)
    M_PBufWriteInt(pb, v);
  const int16_t shorts[8] = {mo->movedir,   mo->movecount, mo->strafecount, mo->reactiontime,
                             mo->threshold, mo->pursuecount, mo->gear,     mo->lastlook};
  for (int16_t v : shorts)
    M_PBufWriteShort(pb, v);
  M_PBufWriteShort(pb, mo->spawnpoint.x);
  M_PBufWriteShort(pb, mo->spawnpoint.y);
  M_PBufWriteShort(pb, mo->spawnpoint.angle);
  M_PBufWriteShort(pb, mo->spawnpoint.type);
  M_PBufWriteShort(pb, mo->spawnpoint.options);
  M_PBufWriteInt(pb, mo->friction);
  M_PBufWriteInt(pb, mo->movefactor);
  M_PBufWriteShort(pb, mo->patch_width);
  M_PBufWriteInt(pb, mo->iden_nums);
}

// A compact record holds the position, timing, flags and vertical speed;
// the rest is what the object's spawn gave it and its type decides. The
// floor and ceiling heights come from its sector as at spawn (they are
// taken once the object is linked, see P_UnArchiveThinkers).
vboolean fill_in_actor_fields(pbuf_t *pb, mobj_t *mo)
{
  switch (mo->type) {
  case MT_PLASMA:
  case MT_ARACHPLAZ: {
    if (!rd_int(pb, &mo->momz))
      return vfalse;
    // A ball flies at its type's speed along its angle; one that exploded
    // (no longer a missile) stands still.
    if (mo->flags & MF_MISSILE) {
      unsigned an = mo->angle >> ANGLETOFINESHIFT;
      mo->momx = FixedMul(mo->info->speed, finecosine[an]);
      mo->momy = FixedMul(mo->info->speed, finesine[an]);
    }
    break;
  }
  case MT_PUFF:
    mo->momz = FRACUNIT;
    break;
  case MT_BLOOD:
    mo->momz = FRACUNIT * 2;
    break;
  default:
    return P_ArchiveError("fill_in_actor_fields: unknown actor type %d\n", mo->type);
  }
  // Zero health would make a moving ceiling turn these into gibs.
  mo->health = mo->info->spawnhealth;
  mo->friction = ORIG_FRICTION;
  mo->index = -1;
  return AssignID(mo, mo->id);
}

vboolean P_UnArchiveActor(pbuf_t *pb, mobj_t *mo)
{
  reader = "P_UnArchiveActor";
  int32_t type;
  if (!rd_int(pb, &type))
    return vfalse;
  if (type < 0 || type >= NUMMOBJTYPES)
    return P_ArchiveError("P_UnArchiveActor: Invalid actor type %d\n", type);
  mo->type = (mobjtype_t)type;
  if (!(rd_uint(pb, &mo->id) && rd_int(pb, &mo->index) && rd_int(pb, &mo->x) && rd_int(pb, &mo->y) &&
        rd_int(pb, &mo->z) && rd_uint(pb, &mo->angle) && rd_int(pb, &mo->tics) &&
        rd_uint(pb, &mo->pitch) && rd_ulong(pb, &mo->flags)))
    return vfalse;
  mo->info = &mobjinfo[type];
  mo->radius = mo->info->radius;
  mo->height = mo->info->height;

  if (actor_type_frequently_spawns(mo->type))
    return fill_in_actor_fields(pb, mo);

  if (!(rd_int(pb, &mo->floorz) && rd_int(pb, &mo->ceilingz) && rd_int(pb, &mo->dropoffz) &&
        rd_int(pb, &mo->momx) && rd_int(pb, &mo->momy) && rd_int(pb, &mo->momz) &&
        rd_int(pb, &mo->validcount) && rd_int(pb, &mo->intflags) && rd_int(pb, &mo->health)))
    return vfalse;
  if (!(rd_short(pb, &mo->movedir) && rd_short(pb, &mo->movecount) && rd_short(pb, &mo->strafecount) &&
        rd_short(pb, &mo->reactiontime) && rd_short(pb, &mo->threshold) &&
        rd_short(pb, &mo->pursuecount) && rd_short(pb, &mo->gear) && rd_short(pb, &mo->lastlook)))
    return vfalse;
  // The chase indexes its direction tables by it.
  if (mo->movedir < 0 || mo->movedir > DI_NODIR)
    return P_ArchiveError("P_UnArchiveActor: Invalid movedir %d", mo->movedir);
  mapthing_t *sp = &mo->spawnpoint;
  if (!(rd_short(pb, &sp->x) && rd_short(pb, &sp->y) && rd_short(pb, &sp->angle) &&
        rd_short(pb, &sp->type) && rd_short(pb, &sp->options)))
    return vfalse;
  if (!(rd_int(pb, &mo->friction) && rd_int(pb, &mo->movefactor) && rd_short(pb, &mo->patch_width) &&
        rd_int(pb, &mo->iden_nums)))
    return vfalse;
  return AssignID(mo, mo->id);
}

void P_ArchiveActorPointers(pbuf_t *pb, mobj_t *mo)
{
  M_PBufWriteUInt(pb, mo->id);
  M_PBufWriteULong(pb, StateRef(mo->state, "P_ArchiveActor: Invalid mobj state"));
  M_PBufWriteUInt(pb, MobjRef(mo->target));
  uint32_t player = 0;
  if (mo->player) {
    if (mo->player < players || mo->player >= players + MAXPLAYERS)
      I_Error("P_ArchiveActor: Invalid mobj player %p", (void *)mo->player);
    player = (uint32_t)(mo->player - players) + 1;
  }
  M_PBufWriteUInt(pb, player);
  M_PBufWriteUInt(pb, MobjRef(mo->tracer));
  M_PBufWriteUInt(pb, MobjRef(mo->lastenemy));
}

static vboolean ReadReference(pbuf_t *pb, mobj_t **field, const char *what)
{
  uint32_t id;
  if (!rd_uint(pb, &id))
    return vfalse;
  if (!id)
    return vtrue;
  mobj_t *target = ArchivedMobj(id);
  if (!target)
    return P_ArchiveError("P_UnArchiveActor: Invalid mobj %s %u", what, id);
  P_SetTarget(field, target);
  return vtrue;
}

vboolean P_UnArchiveActorPointers(pbuf_t *pb, mobj_t *mo)
{
  reader = "P_UnArchiveActorPointers";
  // Nothing counted is held yet: the fields are taken as plain pointers.
  mo->target = mo->tracer = mo->lastenemy = NULL;
  mo->state = NULL;
  mo->player = NULL;

  uint64_t st;
  if (!rd_ulong(pb, &st))
    return vfalse;
  if (st == 0 || st > NUMSTATES)
    return P_ArchiveError("P_UnArchiveActor: Invalid mobj state %llu", (unsigned long long)st);
  mo->state = &states[st - 1];
  mo->sprite = mo->state->sprite;
  mo->frame = mo->state->frame;

  if (!ReadReference(pb, &mo->target, "target"))
    return vfalse;
  uint32_t player;
  if (!rd_uint(pb, &player))
    return vfalse;
  if (player > MAXPLAYERS)
    return P_ArchiveError("P_UnArchiveActor: Invalid mobj player %u", player);
  if (player) {
    mo->player = &players[player - 1];
    mo->player->mo = mo;
  }
  return ReadReference(pb, &mo->tracer, "tracer") &&
         ReadReference(pb, &mo->lastenemy, "lastenemy");
}

void serialize_corpse(mobj_t *mo, pbuf_t *pb)
{
  M_PBufWriteUInt(pb, mo->id);
}

void P_ArchiveThinkers(pbuf_t *pb)
{
  M_PBufWriteUInt(pb, P_IdentGetMaxID());
  M_PBufWriteInt(pb, brain.easy);
  M_PBufWriteInt(pb, brain.targeton);

  uint32_t count = 0;
  for (thinker_t *th = P_NextThinker(NULL, th_all); th; th = P_NextThinker(th, th_all))
    count += IsMobj(th);
  M_PBufWriteUInt(pb, count);
  for (thinker_t *th = P_NextThinker(NULL, th_all); th; th = P_NextThinker(th, th_all))
    if (IsMobj(th))
      P_ArchiveActor(pb, (mobj_t *)th);
  for (thinker_t *th = P_NextThinker(NULL, th_all); th; th = P_NextThinker(th, th_all))
    if (IsMobj(th))
      P_ArchiveActorPointers(pb, (mobj_t *)th);

  for (int i = 0; i < numsectors; i++)
    M_PBufWriteUInt(pb, MobjRef(sectors[i].soundtarget));

  if (!corpse_queue) {
    M_PBufWriteInt(pb, 0);
    return;
  }
  M_PBufWriteInt(pb, corpse_queue_size);
  M_PBufWriteUInt(pb, (uint32_t)corpse_queue->size());
  for (mobj_t *mo : *corpse_queue)
    serialize_corpse(mo, pb);
}

// Every thinker of the level goes, and with it every pointer into them. The
// objects are not removed one by one: the identifiers were reset for the
// stream and must not be released again, the respawn queue must not take in
// every item of the level, and the lists they sit in are cleared wholesale.
static void P_FreeLevelThinkers(void)
{
  for (thinker_t *th = thinkerclasscap[th_all].next; th != &thinkerclasscap[th_all];) {
    thinker_t *next = th->next;
    if (IsMobj(th)) {
      if (!CL_LoadingState())
        S_StopSound((mobj_t *)th);
    } else {
      R_StopInterpolationIfNeeded(th);
    }
    Z_Free(th);
    th = next;
  }
  P_InitThinkers();
  currentthinker = NULL;
  P_RemoveAllActiveCeilings();
  P_RemoveAllActivePlats();

  for (int i = 0; i < numsectors; i++) {
    sector_t *sec = &sectors[i];
    sec->thinglist = NULL;
    sec->touching_thinglist = NULL;
    sec->soundtarget = NULL;
    sec->floordata = sec->ceilingdata = sec->lightingdata = NULL;
  }
  if (blocklinks)
    memset(blocklinks, 0, sizeof(*blocklinks) * (size_t)bmapwidth * (size_t)bmapheight);
  // Every node belonged to a thing freed above; a state loaded each tic
  // would otherwise leave a level's worth of pools behind each time.
  P_ReleaseSecNodes();

  for (int i = 0; i < MAXPLAYERS; i++)
    players[i].mo = players[i].attacker = NULL;
  if (corpse_queue)
    corpse_queue->clear();
  musinfo.mapthing = musinfo.lastmapthing = NULL;
  numbraintargets = 0;
}

// What a kill did to the object's size, which no record holds: a corpse is a
// quarter of its height, and one a moving plane crushed to gibs has none.
static void RestoreCorpseSize(mobj_t *mo)
{
  if (!(mo->flags & MF_CORPSE))
    return;
  if (mo->state == &states[S_GIBS]) {
    mo->height = mo->radius = 0;
  } else {
    mo->height = mo->info->height >> 2;
  }
}

static vboolean ReadCorpseQueue(pbuf_t *pb)
{
  int32_t size;
  if (!rd_int(pb, &size))
    return vfalse;
  if (size < 0)
    return P_ArchiveError("P_UnArchiveThinkers: corpse_queue_size < 0 (%d)", size);
  // A stream without a queue says 0, which is also what a setting that
  // keeps every corpse (a negative one) writes: that setting stays.
  if (size > 0 || corpse_queue_size > 0)
    corpse_queue_size = size;
  G_ClearCorpses();
  if (size == 0)
    return vtrue;
  uint32_t count;
  if (!rd_uint(pb, &count))
    return vfalse;
  if (count > (uint32_t)size)
    return P_ArchiveError("P_UnArchiveThinkers: corpse count > %d (%d)", size, (int)count);
  for (uint32_t i = 0; i < count; i++) {
    uint32_t id;
    if (!rd_uint(pb, &id))
      return vfalse;
    mobj_t *mo = ArchivedMobj(id);
    if (!mo)
      return P_ArchiveError("P_UnArchiveThinkers: Invalid corpse ID %d", (int)id);
    corpse_queue->push_back(mo);
  }
  return vtrue;
}

vboolean P_UnArchiveThinkers(pbuf_t *pb)
{
  reader = "P_UnArchiveThinkers";
  totallive = 0;
  uint32_t max_id;
  brain_t saved;
  if (!(rd_uint(pb, &max_id) && rd_int(pb, &saved.easy) && rd_int(pb, &saved.targeton)))
    return vfalse;
  brain = saved;

  P_FreeLevelThinkers();

  uint32_t count;
  if (!rd_uint(pb, &count))
    return vfalse;
  current_thinker_count = (int)count;
  // Each record is more than one byte, so no honest count exceeds them.
  if (count > M_PBufGetSize(pb) - M_PBufGetCursor(pb))
    return unreadable();

  std::vector<mobj_t *> objects;
  objects.reserve(count);
  for (uint32_t i = 0; i < count; i++) {
    mobj_t *mo = (mobj_t *)Z_Calloc(1, sizeof(*mo), PU_LEVEL, NULL);
    mo->thinker.function = P_MobjThinker;
    if (!P_UnArchiveActor(pb, mo)) {
      Z_Free(mo);
      return vfalse;
    }
    reader = "P_UnArchiveThinkers";
    P_AddThinker(&mo->thinker);
    mo->touching_sectorlist = NULL;
    P_SetThingPosition(mo);
    if (actor_type_frequently_spawns(mo->type)) {
      mo->dropoffz = mo->floorz = mo->subsector->sector->floorheight;
      mo->ceilingz = mo->subsector->sector->ceilingheight;
    }
    mo->PrevX = mo->x;
    mo->PrevY = mo->y;
    mo->PrevZ = mo->z;
    if ((mo->flags & MF_COUNTKILL) && !(mo->flags & (MF_CORPSE | MF_FRIEND)))
      totallive++;
    objects.push_back(mo);
  }

  for (uint32_t i = 0; i < count; i++) {
    uint32_t id;
    reader = "P_UnArchiveThinkers";
    if (!rd_uint(pb, &id))
      return vfalse;
    mobj_t *mo = ArchivedMobj(id);
    // The five values that follow belong to the record: an identifier that
    // names none of this archive's objects is an inconsistency.
    if (!mo)
      return P_ArchiveError("P_UnArchiveThinkers: Invalid mobj ID %u", id);
    if (!P_UnArchiveActorPointers(pb, mo))
      return vfalse;
    RestoreCorpseSize(mo);
  }
  P_IdentSetMaxID(max_id);

  reader = "P_UnArchiveThinkers";
  for (uint32_t i = 0; i < archived_sectors; i++) {
    uint32_t id;
    if (!rd_uint(pb, &id))
      return vfalse;
    if (!id || archived_sectors != (uint32_t)numsectors)
      continue;
    mobj_t *mo = ArchivedMobj(id);
    if (!mo)
      return P_ArchiveError("P_UnArchiveThinkers: Invalid soundtarget index %u", id);
    P_SetTarget(&sectors[i].soundtarget, mo);
  }

  if (!ReadCorpseQueue(pb))
    return vfalse;

  // The renderer, the status bar and the sound follow these bodies.
  for (int i = 0; i < MAXPLAYERS; i++)
    if (playeringame[i] && !players[i].mo)
      return P_ArchiveError("P_UnArchiveThinkers: Player %d has no body", i + 1);

  if (gamemode == commercial) {
    P_SpawnBrainTargets();
    if (!turvel_comp[ZC_RESET_MONSTERSPAWNER_PARAMS_AFTER_LOADING].state)
      brain = saved;
  }
  return vtrue;
}

// ---------------------------------------------------------------------------
// 5. Specials: movers, lights, scrollers and pushers
// ---------------------------------------------------------------------------

typedef enum {
  tc_ceiling,
  tc_door,
  tc_floor,
  tc_plat,
  tc_flash,
  tc_strobe,
  tc_glow,
  tc_elevator,
  tc_scroll,
  tc_pusher,
  tc_flicker,
  tc_endspecials,
} specials_e;

void P_ArchiveSectorIndex(pbuf_t *pb, sector_t *sector, const char *fun)
{
  if (!sector) {
    M_PBufWriteInt(pb, 0);
    return;
  }
  if (sector->iSectorID < 0 || sector->iSectorID >= numsectors)
    I_Error("%s: Invalid sector %d", fun, sector->iSectorID);
  M_PBufWriteInt(pb, sector->iSectorID + 1);
}

vboolean P_UnArchiveSectorIndex(pbuf_t *pb, sector_t **sector, const char *fun)
{
  int32_t n;
  if (!M_PBufReadInt(pb, &n))
    return P_ArchiveError("%s: Unreadable value", fun);
  if (n < 0)
    return P_ArchiveError("%s: Invalid sector index %d", fun, n);
  if (n == 0) {
    *sector = NULL;
    return vtrue;
  }
  if (n - 1 >= numsectors)
    return P_ArchiveError("%s: Invalid sector index %d", fun, n - 1);
  *sector = &sectors[n - 1];
  return vtrue;
}

void P_ArchiveLineIndex(pbuf_t *pb, line_t *line, const char *fun)
{
  if (!line) {
    M_PBufWriteULong(pb, 0);
    return;
  }
  if (line < lines || line >= lines + numlines)
    I_Error("%s: Invalid line %p", fun, (void *)line);
  M_PBufWriteULong(pb, (uint64_t)(line - lines) + 1);
}

vboolean P_UnArchiveLineIndex(pbuf_t *pb, line_t **line, const char *fun)
{
  uint64_t n;
  if (!M_PBufReadULong(pb, &n))
    return P_ArchiveError("%s: Unreadable value", fun);
  if (n == 0) {
    *line = NULL;
    return vtrue;
  }
  if (n - 1 >= (uint64_t)numlines)
    return P_ArchiveError("%s: Invalid line index %llu", fun, (unsigned long long)(n - 1));
  *line = &lines[n - 1];
  return vtrue;
}

// Every mover and light works on its sector: a record without one would
// have nothing to move.
static vboolean ReadMoverSector(pbuf_t *pb, sector_t **sector, const char *fun)
{
  if (!P_UnArchiveSectorIndex(pb, sector, fun))
    return vfalse;
  return *sector || P_ArchiveError("%s: Invalid sector index %d", fun, -1);
}

// --- Ceilings, doors, floors, platforms, elevators

static void P_ArchiveCeiling(pbuf_t *pb, ceiling_t *c)
{
  M_PBufWriteInt(pb, c->type);
  P_ArchiveSectorIndex(pb, c->sector, "P_ArchiveCeiling");
  M_PBufWriteInt(pb, c->bottomheight);
  M_PBufWriteInt(pb, c->topheight);
  M_PBufWriteInt(pb, c->speed);
  M_PBufWriteInt(pb, c->oldspeed);
  M_PBufWriteBool(pb, c->crush);
  M_PBufWriteInt(pb, c->newspecial);
  M_PBufWriteInt(pb, c->oldspecial);
  M_PBufWriteShort(pb, c->texture);
  M_PBufWriteInt(pb, c->direction);
  M_PBufWriteInt(pb, c->tag);
  M_PBufWriteInt(pb, c->olddirection);
}

static vboolean P_UnArchiveCeiling(pbuf_t *pb, ceiling_t *c)
{
  reader = "P_UnArchiveCeiling";
  return rd_enum(pb, &c->type, genSilentCrusher + 1, "ceiling type") &&
         ReadMoverSector(pb, &c->sector, reader) && rd_int(pb, &c->bottomheight) &&
         rd_int(pb, &c->topheight) && rd_int(pb, &c->speed) && rd_int(pb, &c->oldspeed) &&
         rd_bool(pb, &c->crush) && rd_int(pb, &c->newspecial) && rd_int(pb, &c->oldspecial) &&
         rd_short(pb, &c->texture) && CheckFlat(c->texture) && rd_int(pb, &c->direction) &&
         rd_int(pb, &c->tag) && rd_int(pb, &c->olddirection);
}

static void P_ArchiveDoor(pbuf_t *pb, vldoor_t *d)
{
  M_PBufWriteInt(pb, d->type);
  P_ArchiveSectorIndex(pb, d->sector, "P_ArchiveDoor");
  M_PBufWriteInt(pb, d->topheight);
  M_PBufWriteInt(pb, d->speed);
  M_PBufWriteInt(pb, d->direction);
  M_PBufWriteInt(pb, d->topwait);
  M_PBufWriteInt(pb, d->topcountdown);
  P_ArchiveLineIndex(pb, d->line, "P_ArchiveDoor");
  M_PBufWriteInt(pb, d->lighttag);
}

static vboolean P_UnArchiveDoor(pbuf_t *pb, vldoor_t *d)
{
  reader = "P_UnArchiveDoor";
  if (!(rd_enum(pb, &d->type, genBlazeCdO + 1, "door type") && ReadMoverSector(pb, &d->sector, reader) &&
        rd_int(pb, &d->topheight) && rd_int(pb, &d->speed) && rd_int(pb, &d->direction) &&
        rd_int(pb, &d->topwait) && rd_int(pb, &d->topcountdown) &&
        P_UnArchiveLineIndex(pb, &d->line, reader) && rd_int(pb, &d->lighttag)))
    return vfalse;
  // The light follows the door through the line's tag.
  if (d->lighttag && !d->line)
    return P_ArchiveError("P_UnArchiveDoor: Light tag %d without a line", d->lighttag);
  return vtrue;
}

static void P_ArchiveFloor(pbuf_t *pb, floormove_t *f)
{
  M_PBufWriteInt(pb, f->type);
  M_PBufWriteBool(pb, f->crush);
  P_ArchiveSectorIndex(pb, f->sector, "P_ArchiveFloor");
  M_PBufWriteInt(pb, f->direction);
  M_PBufWriteInt(pb, f->newspecial);
  M_PBufWriteInt(pb, f->oldspecial);
  M_PBufWriteShort(pb, f->texture);
  M_PBufWriteInt(pb, f->floordestheight);
  M_PBufWriteInt(pb, f->speed);
}

static vboolean P_UnArchiveFloor(pbuf_t *pb, floormove_t *f)
{
  reader = "P_UnArchiveFloor";
  if (!(rd_enum(pb, &f->type, genBuildStair + 1, "floor type") && rd_bool(pb, &f->crush) &&
        ReadMoverSector(pb, &f->sector, reader) && rd_int(pb, &f->direction) &&
        rd_int(pb, &f->newspecial) && rd_int(pb, &f->oldspecial) && rd_short(pb, &f->texture) &&
        CheckFlat(f->texture) && rd_int(pb, &f->floordestheight) && rd_int(pb, &f->speed)))
    return vfalse;
  // The stream keeps crush as a bool, which cannot tell the classic stairs'
  // marker from 1; at levels 0-6 every crushing step of them carried the
  // marker, so it is put back (the two behave differently when blocked).
  if (f->type == buildStair && f->crush && compatibility_level <= wirplan_compatibility &&
      !turvel_comp[ZC_UNINITIALIZE_CRUSH_FIELD_FOR_STAIRS].state)
    f->crush = STAIRS_UNINITIALIZED_CRUSH_FIELD_VALUE;
  return vtrue;
}

static void P_ArchivePlat(pbuf_t *pb, plat_t *p)
{
  P_ArchiveSectorIndex(pb, p->sector, "P_ArchivePlat");
  M_PBufWriteInt(pb, p->speed);
  M_PBufWriteInt(pb, p->low);
  M_PBufWriteInt(pb, p->high);
  M_PBufWriteInt(pb, p->wait);
  M_PBufWriteInt(pb, p->count);
  M_PBufWriteInt(pb, p->status);
  M_PBufWriteInt(pb, p->oldstatus);
  M_PBufWriteBool(pb, p->crush);
  M_PBufWriteInt(pb, p->tag);
  M_PBufWriteInt(pb, p->type);
}

static vboolean P_UnArchivePlat(pbuf_t *pb, plat_t *p)
{
  reader = "P_UnArchivePlat";
  return ReadMoverSector(pb, &p->sector, reader) && rd_int(pb, &p->speed) && rd_int(pb, &p->low) &&
         rd_int(pb, &p->high) && rd_int(pb, &p->wait) && rd_int(pb, &p->count) &&
         rd_enum(pb, &p->status, in_stasis + 1, "plat status") &&
         rd_enum(pb, &p->oldstatus, in_stasis + 1, "plat status") && rd_bool(pb, &p->crush) &&
         rd_int(pb, &p->tag) && rd_enum(pb, &p->type, toggleUpDn + 1, "plat type");
}

static void P_ArchiveElevator(pbuf_t *pb, elevator_t *e)
{
  M_PBufWriteInt(pb, e->type);
  P_ArchiveSectorIndex(pb, e->sector, "P_ArchiveElevator");
  M_PBufWriteInt(pb, e->direction);
  M_PBufWriteInt(pb, e->floordestheight);
  M_PBufWriteInt(pb, e->ceilingdestheight);
  M_PBufWriteInt(pb, e->speed);
}

static vboolean P_UnArchiveElevator(pbuf_t *pb, elevator_t *e)
{
  reader = "P_UnArchiveElevator";
  return rd_enum(pb, &e->type, elevateCurrent + 1, "elevator type") &&
         ReadMoverSector(pb, &e->sector, reader) && rd_int(pb, &e->direction) &&
         rd_int(pb, &e->floordestheight) && rd_int(pb, &e->ceilingdestheight) && rd_int(pb, &e->speed);
}

// --- Lights

static void P_ArchiveLightFlash(pbuf_t *pb, lightflash_t *l)
{
  P_ArchiveSectorIndex(pb, l->sector, "P_ArchiveLightFlash");
  M_PBufWriteInt(pb, l->count);
  M_PBufWriteInt(pb, l->maxlight);
  M_PBufWriteInt(pb, l->minlight);
  M_PBufWriteInt(pb, l->maxtime);
  M_PBufWriteInt(pb, l->mintime);
}

static vboolean P_UnArchiveLightFlash(pbuf_t *pb, lightflash_t *l)
{
  reader = "P_UnArchiveLightFlash";
  return ReadMoverSector(pb, &l->sector, reader) && rd_int(pb, &l->count) && rd_int(pb, &l->maxlight) &&
         rd_int(pb, &l->minlight) && rd_int(pb, &l->maxtime) && rd_int(pb, &l->mintime);
}

static void P_ArchiveStrobe(pbuf_t *pb, strobe_t *s)
{
  P_ArchiveSectorIndex(pb, s->sector, "P_ArchiveStrobe");
  M_PBufWriteInt(pb, s->count);
  M_PBufWriteInt(pb, s->minlight);
  M_PBufWriteInt(pb, s->maxlight);
  M_PBufWriteInt(pb, s->darktime);
  M_PBufWriteInt(pb, s->brighttime);
}

static vboolean P_UnArchiveStrobe(pbuf_t *pb, strobe_t *s)
{
  reader = "P_UnArchiveStrobe";
  return ReadMoverSector(pb, &s->sector, reader) && rd_int(pb, &s->count) && rd_int(pb, &s->minlight) &&
         rd_int(pb, &s->maxlight) && rd_int(pb, &s->darktime) && rd_int(pb, &s->brighttime);
}

static void P_ArchiveGlow(pbuf_t *pb, glow_t *g)
{
  P_ArchiveSectorIndex(pb, g->sector, "P_ArchiveGlow");
  M_PBufWriteInt(pb, g->maxlight);
  M_PBufWriteInt(pb, g->minlight);
  M_PBufWriteInt(pb, g->direction);
}

static vboolean P_UnArchiveGlow(pbuf_t *pb, glow_t *g)
{
  reader = "P_UnArchiveGlow";
  return ReadMoverSector(pb, &g->sector, reader) && rd_int(pb, &g->maxlight) &&
         rd_int(pb, &g->minlight) && rd_int(pb, &g->direction);
}

static void P_ArchiveFireFlicker(pbuf_t *pb, fireflicker_t *f)
{
  P_ArchiveSectorIndex(pb, f->sector, "P_ArchiveFireFlicker");
  M_PBufWriteInt(pb, f->count);
  M_PBufWriteInt(pb, f->maxlight);
  M_PBufWriteInt(pb, f->minlight);
}

static vboolean P_UnArchiveFireFlicker(pbuf_t *pb, fireflicker_t *f)
{
  reader = "P_UnArchiveFireFlicker";
  return ReadMoverSector(pb, &f->sector, reader) && rd_int(pb, &f->count) && rd_int(pb, &f->maxlight) &&
         rd_int(pb, &f->minlight);
}

// --- Scrollers and pushers

static void P_ArchiveScroll(pbuf_t *pb, scroll_t *s)
{
  M_PBufWriteInt(pb, s->dx);
  M_PBufWriteInt(pb, s->dy);
  M_PBufWriteInt(pb, s->affectee);
  M_PBufWriteInt(pb, s->control);
  M_PBufWriteInt(pb, s->last_height);
  M_PBufWriteInt(pb, s->vdx);
  M_PBufWriteInt(pb, s->vdy);
  M_PBufWriteInt(pb, s->accel);
  M_PBufWriteInt(pb, s->type);
}

static vboolean P_UnArchiveScroll(pbuf_t *pb, scroll_t *s)
{
  reader = "P_UnArchiveScroll";
  if (!(rd_int(pb, &s->dx) && rd_int(pb, &s->dy) && rd_int(pb, &s->affectee) && rd_int(pb, &s->control) &&
        rd_int(pb, &s->last_height) && rd_int(pb, &s->vdx) && rd_int(pb, &s->vdy) && rd_int(pb, &s->accel) &&
        rd_enum(pb, &s->type, sc_carry_ceiling + 1, "scroller type")))
    return vfalse;
  // A wall scroller moves a side, the others a sector; the control sector
  // is read every tic.
  int targets = s->type == sc_side ? numsides : numsectors;
  if (s->affectee < 0 || s->affectee >= targets)
    return P_ArchiveError("P_UnArchiveScroll: Invalid affectee %d", s->affectee);
  if (s->control < -1 || s->control >= numsectors)
    return P_ArchiveError("P_UnArchiveScroll: Invalid control sector %d", s->control);
  return vtrue;
}

static void P_ArchivePusher(pbuf_t *pb, pusher_t *p)
{
  M_PBufWriteInt(pb, p->type);
  M_PBufWriteInt(pb, p->x_mag);
  M_PBufWriteInt(pb, p->y_mag);
  M_PBufWriteInt(pb, p->magnitude);
  M_PBufWriteInt(pb, p->radius);
  M_PBufWriteInt(pb, p->x);
  M_PBufWriteInt(pb, p->y);
  M_PBufWriteInt(pb, p->affectee);
}

static vboolean P_UnArchivePusher(pbuf_t *pb, pusher_t *p)
{
  reader = "P_UnArchivePusher";
  if (!(rd_enum(pb, &p->type, p_current + 1, "pusher type") && rd_int(pb, &p->x_mag) &&
        rd_int(pb, &p->y_mag) && rd_int(pb, &p->magnitude) && rd_int(pb, &p->radius) && rd_int(pb, &p->x) &&
        rd_int(pb, &p->y) && rd_int(pb, &p->affectee)))
    return vfalse;
  if (p->affectee < 0 || p->affectee >= numsectors)
    return P_ArchiveError("P_UnArchivePusher: Invalid affectee %d", p->affectee);
  return vtrue;
}

// --- The table of kinds

typedef void (*archive_f)(pbuf_t *, void *);
typedef vboolean (*unarchive_f)(pbuf_t *, void *);

typedef struct {
  think_t function;
  size_t size;
  archive_f archive;
  unarchive_f unarchive;
} special_kind_t;

// Each kind's writer and reader called through its own record type.
template <typename T, void (*write)(pbuf_t *, T *)>
static void ArchiveKind(pbuf_t *pb, void *record)
{
  write(pb, (T *)record);
}

template <typename T, vboolean (*read)(pbuf_t *, T *)>
static vboolean UnArchiveKind(pbuf_t *pb, void *record)
{
  return read(pb, (T *)record);
}

#define KIND(think, type, name) \
  {(think_t)think, sizeof(type), ArchiveKind<type, P_Archive##name>, UnArchiveKind<type, P_UnArchive##name>}

// By tag.
static const special_kind_t special_kinds[tc_endspecials] = {
  KIND(T_MoveCeiling, ceiling_t, Ceiling),
  KIND(T_VerticalDoor, vldoor_t, Door),
  KIND(T_MoveFloor, floormove_t, Floor),
  KIND(T_PlatRaise, plat_t, Plat),
  KIND(T_LightFlash, lightflash_t, LightFlash),
  KIND(T_StrobeFlash, strobe_t, Strobe),
  KIND(T_Glow, glow_t, Glow),
  KIND(T_MoveElevator, elevator_t, Elevator),
  KIND(T_Scroll, scroll_t, Scroll),
  KIND(T_Pusher, pusher_t, Pusher),
  KIND(T_FireFlicker, fireflicker_t, FireFlicker),
};

#undef KIND

// The tag of a thinker, tc_endspecials when it is none of the kinds. A
// ceiling or platform paused in stasis has no function: its list tells it.
static int SpecialTag(thinker_t *th)
{
  if (!th->function) {
    for (platlist_t *pl = activeplats; pl; pl = pl->next)
      if (&pl->plat->thinker == th)
        return tc_plat;
    for (ceilinglist_t *cl = activeceilings; cl; cl = cl->next)
      if (&cl->ceiling->thinker == th)
        return tc_ceiling;
    return tc_endspecials;
  }
  for (int tag = 0; tag < tc_endspecials; tag++)
    if (special_kinds[tag].function && th->function == special_kinds[tag].function)
      return tag;
  return tc_endspecials;
}

void P_ArchiveSpecials(pbuf_t *pb)
{
  for (thinker_t *th = P_NextThinker(NULL, th_all); th; th = P_NextThinker(th, th_all)) {
    int tag = SpecialTag(th);
    if (tag == tc_endspecials)
      continue;
    M_PBufWriteInt(pb, tag);
    special_kinds[tag].archive(pb, th);
  }
  M_PBufWriteInt(pb, tc_endspecials);
}

// The links a restored special takes in its sector and lists.
static vboolean LinkSpecial(int tag, thinker_t *th)
{
  switch (tag) {
  case tc_ceiling: {
    ceiling_t *c = (ceiling_t *)th;
    c->sector->ceilingdata = c;
    P_AddActiveCeiling(c);
    // Paused in stasis: its function stays off until it is restarted.
    if (c->direction == 0)
      th->function = NULL;
    break;
  }
  case tc_door:
    ((vldoor_t *)th)->sector->ceilingdata = th;
    break;
  case tc_floor:
    ((floormove_t *)th)->sector->floordata = th;
    break;
  case tc_plat: {
    plat_t *p = (plat_t *)th;
    p->sector->floordata = p;
    P_AddActivePlat(p);
    // A toggling platform rests in stasis at each end and keeps thinking;
    // any other in stasis was stopped.
    if (p->status == in_stasis && p->type != toggleUpDn)
      th->function = NULL;
    break;
  }
  case tc_elevator: {
    elevator_t *e = (elevator_t *)th;
    e->sector->floordata = e->sector->ceilingdata = e;
    break;
  }
  case tc_pusher: {
    // The source is not archived: it is the push or pull thing of the
    // sector. A carrying floor or wind can move that thing out of its sector
    // in ordinary play; such a game still loads, its point pusher idle
    // (T_Pusher skips one without a source) rather than the save refused.
    pusher_t *p = (pusher_t *)th;
    p->source = P_GetPushThing(p->affectee);
    break;
  }
  default:
    break;
  }
  return vtrue;
}

vboolean P_UnArchiveSpecials(pbuf_t *pb)
{
  for (;;) {
    reader = "P_UnArchiveSpecials";
    int32_t tag;
    if (!rd_int(pb, &tag))
      return vfalse;
    if (tag == tc_endspecials)
      return vtrue;
    if (tag < 0 || tag >= tc_endspecials || !special_kinds[tag].function)
      return P_ArchiveError("P_UnarchiveSpecials: Unknown tclass %i in savegame", tag);
    const special_kind_t *kind = &special_kinds[tag];
    thinker_t *th = (thinker_t *)Z_Calloc(1, kind->size, PU_LEVSPEC, NULL);
    if (!kind->unarchive(pb, th)) {
      Z_Free(th);
      return vfalse;
    }
    th->function = kind->function;
    P_AddThinker(th);
    if (!LinkSpecial(tag, th))
      return vfalse;
  }
}

// ---------------------------------------------------------------------------
// 6. Random numbers
// ---------------------------------------------------------------------------

void P_ArchiveRNG(pbuf_t *pb)
{
  M_PBufWriteArray(pb, NUMPRCLASS);
  for (int i = 0; i < NUMPRCLASS; i++)
    M_PBufWriteUInt(pb, rng.seed[i]);
  M_PBufWriteInt(pb, rng.rndindex);
  M_PBufWriteInt(pb, rng.prndindex);
}

vboolean P_UnArchiveRNG(pbuf_t *pb)
{
  reader = "P_UnArchiveRNG";
  uint32_t count;
  if (!M_PBufReadArray(pb, &count))
    return unreadable();
  if (count != NUMPRCLASS)
    return P_ArchiveError("P_UnArchiveRNG: RNG seed count (%u) != %u", count, (unsigned)NUMPRCLASS);
  rng_t r;
  for (int i = 0; i < NUMPRCLASS; i++)
    if (!rd_uint(pb, &r.seed[i]))
      return vfalse;
  if (!(rd_int(pb, &r.rndindex) && rd_int(pb, &r.prndindex)))
    return vfalse;
  rng = r;
  return vtrue;
}

// ---------------------------------------------------------------------------
// 7. Automap
// ---------------------------------------------------------------------------

void P_ArchiveMap(pbuf_t *pb)
{
  M_PBufWriteInt(pb, automapmode);
  M_PBufWriteInt(pb, markpointnum);
  for (int i = 0; i < markpointnum; i++) {
    const markpoint_t *m = &markpoints[i];
    M_PBufWriteInt(pb, m->x);
    M_PBufWriteInt(pb, m->y);
    M_PBufWriteInt(pb, m->w);
    M_PBufWriteInt(pb, m->h);
    for (int c = 0; c < 16; c++)
      M_PBufWriteChar(pb, m->label[c]);
    for (int c = 0; c < 16; c++)
      M_PBufWriteInt(pb, m->widths[c]);
  }
}

static vboolean ReadMark(pbuf_t *pb, markpoint_t *m)
{
  if (!(rd_int(pb, &m->x) && rd_int(pb, &m->y) && rd_int(pb, &m->w) && rd_int(pb, &m->h)))
    return vfalse;
  for (int c = 0; c < 16; c++) {
    int8_t ch;
    if (!rd_char(pb, &ch))
      return vfalse;
    m->label[c] = (char)ch;
  }
  m->label[15] = '\0';
  for (int c = 0; c < 16; c++)
    if (!rd_int(pb, &m->widths[c]))
      return vfalse;
  return vtrue;
}

vboolean P_UnArchiveMap(pbuf_t *pb)
{
  reader = "P_UnArchiveMap";
  // A delta client keeps its own automap: the server's is read past.
  vboolean keep_own = N_IsNetClient() && netsync == NET_SYNC_TYPE_DELTA;
  int32_t mode, count;
  if (!(rd_int(pb, &mode) && rd_int(pb, &count)))
    return vfalse;
  // A mark is at least 36 values of a byte each.
  if (count < 0 || (size_t)count > (M_PBufGetSize(pb) - M_PBufGetCursor(pb)) / 36)
    return P_ArchiveError("P_UnArchiveMap: Invalid mark count %d", count);

  if (keep_own) {
    markpoint_t m;
    for (int i = 0; i < count; i++)
      if (!ReadMark(pb, &m))
        return vfalse;
    return vtrue;
  }

  if (count > markpointnum_max) {
    int capacity = markpointnum_max;
    while (capacity < count)
      capacity = capacity < 8 ? 8 : capacity * 2;
    markpoints = (markpoint_t *)Z_Realloc(markpoints, sizeof(*markpoints) * (size_t)capacity, PU_STATIC, NULL);
    markpointnum_max = capacity;
  }
  markpointnum = 0;
  for (int i = 0; i < count; i++) {
    if (!ReadMark(pb, &markpoints[i]))
      return vfalse;
    markpointnum = i + 1;
    AM_setMarkParams(i);
  }
  automapmode = mode;
  if (automapmode & am_active)
    AM_Start();
  return vtrue;
}
