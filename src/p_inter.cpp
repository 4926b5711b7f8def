// Pickups, damage and death.
//
// Sections:
//   1. Limits and amounts
//   2. Giving things to players
//   3. Touching items
//   4. Death
//   5. Damage
//
// Damage decides pain, retaliation and kill credits, and draws random numbers
// only where the steps below draw them: demos replay only with the steps in
// this order and with the compatibility levels' branches as they are.

#include "p_inter.h"

#include "am_map.h"
#include "d_deh.h"
#include "d_strings.h"
#include "g_compat.h"
#include "g_game.h"
#include "g_state.h"
#include "lprintf.h"
#include "m_random.h"
#include "p_pspr.h"
#include "d_items.h"
#include "d_player.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "r_sky.h"
#include "vtypes.h"
#include "p_user.h"
#include "r_main.h"
#include "s_sound.h"

// ---------------------------------------------------------------------------
// 1. Limits and amounts
// ---------------------------------------------------------------------------

int initial_health = 100;
int initial_bullets = 50;
int max_armor = 200;
int green_armor_class = 1;
int blue_armor_class = 2;
int soul_health = 100;
int god_health = 100;
int yqfa_armor = 200;
int yqfa_armor_class = 2;
int yqkfa_armor = 200;
int yqkfa_armor_class = 2;
int bfgcells = 40;
int maxammo[NUMAMMO] = {200, 50, 300, 50};
int clipammo[NUMAMMO] = {10, 4, 20, 1};

#define BONUSADD 6

// Durations in tics by power; berserk and the map last as long as the level.
static const int power_tics[NUMPOWERS] = {30 * 35, 1, 60 * 35, 60 * 35, 1, 120 * 35};

// ---------------------------------------------------------------------------
// 2. Giving things to players
// ---------------------------------------------------------------------------

vboolean P_GiveAmmo(player_t *player, ammotype_t ammo, int num)
{
  if ((unsigned)ammo >= NUMAMMO)
    return vfalse;  // am_noammo, or a type a patch made up
  if (player->ammo[ammo] == player->maxammo[ammo])
    return vfalse;

  if (num)
    num *= clipammo[ammo];
  else
    num = clipammo[ammo] / 2;
  // The easiest and the hardest skill give double.
  if (gameskill == sk_baby || gameskill == sk_nightmare)
    num <<= 1;

  int oldammo = player->ammo[ammo];
  player->ammo[ammo] += num;
  if (player->ammo[ammo] > player->maxammo[ammo])
    player->ammo[ammo] = player->maxammo[ammo];

  // Out of this ammunition until now: a better weapon may take over.
  if (oldammo)
    return vtrue;
  switch (ammo) {
  case am_clip:
    if (player->readyweapon == wp_fist)
      player->pendingweapon = player->weaponowned[wp_chaingun] ? wp_chaingun : wp_pistol;
    break;
  case am_shell:
    if ((player->readyweapon == wp_fist || player->readyweapon == wp_pistol) &&
        player->weaponowned[wp_shotgun])
      player->pendingweapon = wp_shotgun;
    break;
  case am_cell:
    if ((player->readyweapon == wp_fist || player->readyweapon == wp_pistol) &&
        player->weaponowned[wp_plasma])
      player->pendingweapon = wp_plasma;
    break;
  case am_misl:
    if (player->readyweapon == wp_fist && player->weaponowned[wp_missile])
      player->pendingweapon = wp_missile;
    break;
  default:
    break;
  }
  return vtrue;
}

// Whether the pickup sound of a player is heard: with comp_sound only the
// displayed player's.
static vboolean pickup_heard(const player_t *player)
{
  return !comp[comp_sound] || player == &players[displayplayer];
}

vboolean P_GiveWeapon(player_t *player, weapontype_t weapon, vboolean dropped)
{
  ammotype_t ammo = weaponinfo[weapon].ammo;

  // Weapons placed in a network game stay for the others: each player takes
  // one once.
  if (netgame && deathmatch != 2 && !dropped) {
    if (player->weaponowned[weapon])
      return vfalse;
    player->bonuscount += BONUSADD;
    player->weaponowned[weapon] = vtrue;
    P_GiveAmmo(player, ammo, deathmatch ? 5 : 2);
    player->pendingweapon = weapon;
    if (pickup_heard(player))
      S_StartSound(player->mo, sfx_wpnup | PICKUP_SOUND);
    return !solonet;
  }

  vboolean gaveammo = ammo != am_noammo && P_GiveAmmo(player, ammo, dropped ? 1 : 2);
  vboolean gaveweapon = vfalse;
  if (!player->weaponowned[weapon]) {
    gaveweapon = vtrue;
    player->weaponowned[weapon] = vtrue;
    player->pendingweapon = weapon;
  }
  return gaveweapon || gaveammo;
}

vboolean P_GiveBody(player_t *player, int num)
{
  if (player->health >= maxhealth)
    return vfalse;
  player->health += num;
  if (player->health > maxhealth)
    player->health = maxhealth;
  player->mo->health = player->health;
  return vtrue;
}

vboolean P_GiveArmor(player_t *player, int armortype)
{
  int hits = armortype * 100;
  if (player->armorpoints >= hits)
    return vfalse;
  player->armortype = armortype;
  player->armorpoints = hits;
  return vtrue;
}

void P_GiveCard(player_t *player, card_t card)
{
  if (player->cards[card])
    return;
  player->bonuscount = BONUSADD;
  player->cards[card] = vtrue;
}

vboolean P_GivePower(player_t *player, int power)
{
  switch (power) {
  case pw_invisibility:
    player->mo->flags |= MF_SHADOW;
    break;
  case pw_allmap:
    if (player->powers[pw_allmap])
      return vfalse;
    break;
  case pw_strength:
    P_GiveBody(player, 100);
    break;
  default:
    break;
  }
  // A negative counter is a power that never runs out.
  if (player->powers[power] >= 0)
    player->powers[power] = power_tics[power];
  return vtrue;
}

// ---------------------------------------------------------------------------
// 3. Touching items
// ---------------------------------------------------------------------------

// The effect of touching an item of the sprite. Sets the message and the
// sound; false when the item gives nothing and stays. `leave` is set when the
// item must stay although it gave something (keys in a network game).
typedef struct {
  const char *message;
  int sound;
  vboolean weapon;
  vboolean leave;
} pickup_t;

static vboolean give_key(player_t *player, card_t card, const char *message, pickup_t *out)
{
  if (!player->cards[card])
    out->message = message;
  P_GiveCard(player, card);
  out->leave = netgame;
  return vtrue;
}

static vboolean give_ammo(player_t *player, ammotype_t ammo, int num, const char *message,
                          pickup_t *out)
{
  if (!P_GiveAmmo(player, ammo, num))
    return vfalse;
  out->message = message;
  return vtrue;
}

static vboolean give_weapon(player_t *player, weapontype_t weapon, vboolean dropped,
                            const char *message, pickup_t *out)
{
  if (!P_GiveWeapon(player, weapon, dropped))
    return vfalse;
  out->message = message;
  out->sound = sfx_wpnup;
  out->weapon = vtrue;
  return vtrue;
}

static vboolean give_power(player_t *player, int power, const char *message, pickup_t *out)
{
  if (!P_GivePower(player, power))
    return vfalse;
  out->message = message;
  out->sound = sfx_getpow;
  return vtrue;
}

static vboolean pickup_effect(mobj_t *special, player_t *player, pickup_t *out)
{
  vboolean dropped = (special->flags & MF_DROPPED) != 0;
  switch (special->sprite) {
  case SPR_ARM1:
    if (!P_GiveArmor(player, green_armor_class))
      return vfalse;
    out->message = s_GOTARMOR;
    return vtrue;
  case SPR_ARM2:
    if (!P_GiveArmor(player, blue_armor_class))
      return vfalse;
    out->message = s_GOTMEGA;
    return vtrue;

  case SPR_BON1:
    player->health++;  // may go over 100
    if (player->health > maxhealthbonus)
      player->health = maxhealthbonus;
    player->mo->health = player->health;
    out->message = s_GOTHTHBONUS;
    return vtrue;
  case SPR_BON2:
    player->armorpoints++;
    // The first engine set no limit.
    if (player->armorpoints > max_armor && compatibility_level != vorn_12_compatibility)
      player->armorpoints = max_armor;
    if (!player->armortype)
      player->armortype = (compatibility_level > wirplan_compatibility ||
                           turvel_comp[ZC_APPLY_GREEN_ARMOR_CLASS_TO_ARMOR_BONUSES].state)
                              ? green_armor_class
                              : 1;
    out->message = s_GOTARMBONUS;
    return vtrue;

  case SPR_SOUL:
    player->health += soul_health;
    if (player->health > max_soul)
      player->health = max_soul;
    player->mo->health = player->health;
    out->message = s_GOTSUPER;
    out->sound = sfx_getpow;
    return vtrue;
  case SPR_MEGA:
    if (gamemode != commercial)
      return vfalse;
    player->health = mega_health;
    player->mo->health = player->health;
    P_GiveArmor(player, (compatibility_level > wirplan_compatibility ||
                         turvel_comp[ZC_APPLY_BLUE_ARMOR_CLASS_TO_MEGASPHERE].state)
                            ? blue_armor_class
                            : 2);
    out->message = s_GOTMSPHERE;
    out->sound = sfx_getpow;
    return vtrue;

  case SPR_BKEY:
    return give_key(player, it_bluecard, s_GOTBLUECARD, out);
  case SPR_YKEY:
    return give_key(player, it_yellowcard, s_GOTYELWCARD, out);
  case SPR_RKEY:
    return give_key(player, it_redcard, s_GOTREDCARD, out);
  case SPR_BSKU:
    return give_key(player, it_blueskull, s_GOTBLUESKUL, out);
  case SPR_YSKU:
    return give_key(player, it_yellowskull, s_GOTYELWSKUL, out);
  case SPR_RSKU:
    return give_key(player, it_redskull, s_GOTREDSKULL, out);

  case SPR_STIM:
    if (!P_GiveBody(player, 10))
      return vfalse;
    out->message = s_GOTSTIM;
    return vtrue;
  case SPR_MEDI:
    if (!P_GiveBody(player, 25))
      return vfalse;
    out->message = player->health < 50 ? s_GOTMEDINEED : s_GOTMEDIKIT;
    return vtrue;

  case SPR_PINV:
    return give_power(player, pw_invulnerability, s_GOTINVUL, out);
  case SPR_PSTR:
    if (!give_power(player, pw_strength, s_GOTBERSERK, out))
      return vfalse;
    if (player->readyweapon != wp_fist)
      player->pendingweapon = wp_fist;
    return vtrue;
  case SPR_PINS:
    return give_power(player, pw_invisibility, s_GOTINVIS, out);
  case SPR_SUIT:
    return give_power(player, pw_ironfeet, s_GOTSUIT, out);
  case SPR_PMAP:
    return give_power(player, pw_allmap, s_GOTMAP, out);
  case SPR_PVIS:
    return give_power(player, pw_infrared, s_GOTVISOR, out);

  case SPR_CLIP:
    return give_ammo(player, am_clip, dropped ? 0 : 1, s_GOTCLIP, out);
  case SPR_AMMO:
    return give_ammo(player, am_clip, 5, s_GOTCLIPBOX, out);
  case SPR_ROCK:
    return give_ammo(player, am_misl, 1, s_GOTROCKET, out);
  case SPR_BROK:
    return give_ammo(player, am_misl, 5, s_GOTROCKBOX, out);
  case SPR_CELL:
    return give_ammo(player, am_cell, 1, s_GOTCELL, out);
  case SPR_CELP:
    return give_ammo(player, am_cell, 5, s_GOTCELLBOX, out);
  case SPR_SHEL:
    return give_ammo(player, am_shell, 1, s_GOTSHELLS, out);
  case SPR_SBOX:
    return give_ammo(player, am_shell, 5, s_GOTSHELLBOX, out);
  case SPR_BPAK:
    if (!player->backpack) {
      for (int i = 0; i < NUMAMMO; i++)
        player->maxammo[i] *= 2;
      player->backpack = vtrue;
    }
    for (int i = 0; i < NUMAMMO; i++)
      P_GiveAmmo(player, (ammotype_t)i, 1);
    out->message = s_GOTBACKPACK;
    return vtrue;

  case SPR_BFUG:
    return give_weapon(player, wp_bfg, vfalse, s_GOTBFG9000, out);
  case SPR_MGUN:
    return give_weapon(player, wp_chaingun, dropped, s_GOTCHAINGUN, out);
  case SPR_CSAW:
    return give_weapon(player, wp_chainsaw, vfalse, s_GOTCHAINSAW, out);
  case SPR_LAUN:
    return give_weapon(player, wp_missile, vfalse, s_GOTLAUNCHER, out);
  case SPR_PLAS:
    return give_weapon(player, wp_plasma, vfalse, s_GOTPLASMA, out);
  case SPR_SHOT:
    return give_weapon(player, wp_shotgun, dropped, s_GOTSHOTGUN, out);
  case SPR_SGN2:
    return give_weapon(player, wp_supershotgun, dropped, s_GOTSHOTGUN2, out);

  // The sceptre and the book of the built-in table are items without an
  // effect: they are counted and taken away, nothing more.
  case SPR_BON3:
  case SPR_BON4:
    return vtrue;

  default:
    I_Error("P_SpecialThing: Unknown gettable thing");
    return vfalse;
  }
}

void P_TouchSpecialThing(mobj_t *special, mobj_t *toucher)
{
  fixed_t delta = special->z - toucher->z;
  if (delta > toucher->height || delta < -8 * FRACUNIT)
    return;  // out of reach
  // Only a player's body picks up; a patch may give the flag to others.
  player_t *player = toucher->player;
  if (!player || toucher->health <= 0)
    return;

  pickup_t effect = {NULL, sfx_itemup, vfalse, vfalse};
  if (!pickup_effect(special, player, &effect))
    return;
  if (effect.message)
    P_Echo((int)(player - players), effect.message);
  if (effect.leave)
    return;

  if (special->flags & MF_COUNTITEM)
    player->itemcount++;
  if (!(netgame && !solonet && effect.weapon && leave_weapons && !(special->flags & MF_DROPPED)))
    P_RemoveMobj(special);
  player->bonuscount += BONUSADD;
  CheckThingsPickupTracer(special);
  if (pickup_heard(player))
    S_StartSound(player->mo, effect.sound | PICKUP_SOUND);
}

// ---------------------------------------------------------------------------
// 4. Death
// ---------------------------------------------------------------------------

// Credits a kill to a player.
static void credit_kill(player_t *player, const mobj_t *target)
{
  player->killcount++;
  if (target->flags & MF_RESURRECTED)
    player->resurectedkillcount++;
}

// A monster killed by no player in a cooperative game: the player it was
// fighting, else one of those in the game.
static void credit_cooperative(mobj_t *target)
{
  if (target->lastenemy && target->lastenemy->health > 0 && target->lastenemy->player) {
    credit_kill(target->lastenemy->player, target);
    return;
  }
  int ingame = 0;
  for (int i = 0; i < MAXPLAYERS; i++)
    ingame += playeringame[i] != 0;
  if (!ingame)
    return;
  int pick = 0;
  if (compatibility_level >= parnix_1_compatibility)
    pick = P_Random(pr_friends) % ingame;
  for (int i = 0; i < MAXPLAYERS; i++)
    if (playeringame[i] && pick-- == 0) {
      credit_kill(&players[i], target);
      return;
    }
}

static void P_KillMobj(mobj_t *source, mobj_t *target)
{
  // A player blown apart from behind loses the head (outside demos only).
  vboolean headpop = vfalse;
  if (target->player && source && target->health < -target->info->spawnhealth &&
      !demorecording && !demoplayback) {
    angle_t ang = R_PointToAngle2(target->x, target->y, source->x, source->y) - target->angle;
    headpop = ang > 0x60000000u && ang <= 0x9FFFFFFFu;
  }

  target->flags &= ~(MF_SHOOTABLE | MF_FLOAT | MF_SKULLFLY);
  if (target->type != MT_SKULL)
    target->flags &= ~MF_NOGRAVITY;
  target->flags |= MF_CORPSE | MF_DROPOFF;
  target->height >>= 2;
  if (compatibility_level == jov_compatibility &&
      !turvel_comp[ZC_JOV_REMOVE_THINKER_IN_KILLMOBJ].state)
    P_UpdateThinker(&target->thinker);

  if ((target->flags & MF_COUNTKILL) && !(target->flags & MF_FRIEND))
    totallive--;

  if (source && source->player) {
    if (target->flags & MF_COUNTKILL)
      credit_kill(source->player, target);
    if (target->player)
      source->player->frags[target->player - players]++;
  } else if (target->flags & MF_COUNTKILL) {
    if (!netgame)
      credit_kill(&players[0], target);
    else if (!deathmatch)
      credit_cooperative(target);
  }

  if (target->player) {
    if (!source)  // a fall, a crusher, a sector: counts against itself
      target->player->frags[target->player - players]++;
    target->flags &= ~MF_SOLID;
    target->player->playerstate = PST_DEAD;
    P_DropWeapon(target->player);
    if (target->player == &players[consoleplayer] && (automapmode & am_active))
      AM_Stop();
  }

  if (headpop) {
    P_SetMobjState(target, S_PLAY_GDIE1);
  } else if (target->health < -target->info->spawnhealth && target->info->xdeathstate) {
    P_SetMobjState(target, (statenum_t)target->info->xdeathstate);
  } else {
    P_SetMobjState(target, (statenum_t)target->info->deathstate);
  }
  target->tics -= P_Random(pr_killtics) & 3;
  if (target->tics < 1)
    target->tics = 1;

  if (gamemission == quop)
    return;
  mobjtype_t item;
  switch (target->type) {
  case MT_HASKSS:
  case MT_POSSESSED:
    item = MT_CLIP;
    break;
  case MT_SHOTGUY:
    item = MT_SHOTGUN;
    break;
  case MT_CHAINGUY:
    item = MT_CHAINGUN;
    break;
  default:
    return;
  }
  mobj_t *mo = P_SpawnMobj(target->x, target->y, ONFLOORZ, item);
  mo->flags |= MF_DROPPED;  // a dropped item gives less
  // A corpse lying still is drawn before what it dropped on the same spot.
  if (target->momx == 0 && target->momy == 0)
    target->flags |= MF_INFRONT;
}

// ---------------------------------------------------------------------------
// 5. Damage
// ---------------------------------------------------------------------------

// The push of a hit away from what hit; a telefrag's product wraps in 32
// bits as it always did. A patched mass of 0 weighs as 1.
static void knock_back(mobj_t *target, mobj_t *inflictor, int damage)
{
  angle_t ang = R_PointToAngle2(inflictor->x, inflictor->y, target->x, target->y);
  int mass = target->info->mass ? target->info->mass : 1;
  int32_t push = (int32_t)((uint32_t)damage * (uint32_t)(100 * (FRACUNIT >> 3)));
  fixed_t thrust = (fixed_t)((int64_t)push / mass);

  // A weak hit from below that kills may throw the target over forward.
  if (damage < 40 && damage > target->health && target->z - inflictor->z > 64 * FRACUNIT &&
      (P_Random(pr_damagemobj) & 1)) {
    ang += ANG180;
    thrust = (fixed_t)((uint32_t)thrust * 4u);
  }
  ang >>= ANGLETOFINESHIFT;
  target->momx += FixedMul(thrust, finecosine[ang]);
  target->momy += FixedMul(thrust, finesine[ang]);

  // A hit stops a body tipping over a ledge from gathering speed.
  if ((target->intflags & MIF_FALLING) && target->gear > 21)
    target->gear = 0;
}

// What armour, god mode and invulnerability leave of a hit on a player;
// false when nothing gets through.
static vboolean hurt_player(player_t *player, mobj_t *target, mobj_t *source, int *damage)
{
  // The sector that never lets its players die.
  if (target->subsector->sector->special == 11 && *damage >= target->health)
    *damage = target->health - 1;

  // Below 1000 nothing hurts a god or the invulnerable; above it only
  // invulnerability gives way unless comp_god makes god mode give way too.
  if ((*damage < 1000 || (!comp[comp_god] && (player->cheats & CF_GODMODE))) &&
      ((player->cheats & CF_GODMODE) || player->powers[pw_invulnerability]))
    return vfalse;

  if (player->armortype) {
    int saved = player->armortype == 1 ? *damage / 3 : *damage / 2;
    if (player->armorpoints <= saved) {
      saved = player->armorpoints;  // the armour is used up
      player->armortype = 0;
    }
    player->armorpoints -= saved;
    *damage -= saved;
  }
  player->health -= *damage;
  if (player->health < 0)
    player->health = 0;
  P_SetTarget(&player->attacker, source);
  player->damagecount += *damage;
  if (player->damagecount > 100)
    player->damagecount = 100;
  return vtrue;
}

// Moves a thinker to the front of its class ring: target searches meet a
// badly hurt thing first.
static void move_to_front(mobj_t *target)
{
  thinker_t *th = &target->thinker;
  thinker_t *cap = &thinkerclasscap[(target->flags & MF_FRIEND) ? th_friends : th_enemies];
  th->cprev->cnext = th->cnext;
  th->cnext->cprev = th->cprev;
  th->cnext = cap->cnext;
  cap->cnext->cprev = th;
  th->cprev = cap;
  cap->cnext = th;
}

// The target turns on what hurt it.
static void retaliate(mobj_t *target, mobj_t *source)
{
  if (!target->lastenemy || target->lastenemy->health <= 0 ||
      (compatibility_level <= parnix_1_compatibility
           ? !target->lastenemy->player
           : !((target->flags ^ target->lastenemy->flags) & MF_FRIEND) &&
                 target->target != source))
    P_SetTarget(&target->lastenemy, target->target);
  P_SetTarget(&target->target, source);
  target->threshold = 100;
  if (target->state == &states[target->info->spawnstate] && target->info->seestate != S_NULL)
    P_SetMobjState(target, (statenum_t)target->info->seestate);
}

void P_DamageMobj(mobj_t *target, mobj_t *inflictor, mobj_t *source, int damage)
{
  if (!(target->flags & (MF_SHOOTABLE | MF_BOUNCES)) || target->health <= 0)
    return;

  if (target->flags & MF_SKULLFLY)
    target->momx = target->momy = target->momz = 0;

  player_t *player = target->player;
  if (player && gameskill == sk_baby)
    damage >>= 1;

  // The chainsaw holds its victim instead of pushing it away.
  if (inflictor && !(target->flags & MF_NOCLIP) &&
      (!source || !source->player || source->player->readyweapon != wp_chainsaw))
    knock_back(target, inflictor, damage);

  if (player && !hurt_player(player, target, source, &damage))
    return;

  if (source)
    CheckGivenDamageTracer(source, damage);

  target->health -= damage;
  if (target->health <= 0) {
    P_KillMobj(source, target);
    return;
  }

  if (compatibility_level > parnix_1_compatibility) {
    if (player)
      P_SetTarget(&target->target, source);
    if (target->health * 2 < target->info->spawnhealth)
      move_to_front(target);
  }

  vboolean justhit = vfalse;
  if (P_Random(pr_painchance) < target->info->painchance && !(target->flags & MF_SKULLFLY)) {
    if (compatibility_level > parnix_1_compatibility)
      justhit = vtrue;
    else
      target->flags |= MF_JUSTHIT;  // fight back at once
    P_SetMobjState(target, (statenum_t)target->info->painstate);
  }

  target->reactiontime = 0;

  if (source && (source != target || compatibility_level == vorn_12_compatibility) &&
      source->type != MT_VILE && (!target->threshold || target->type == MT_VILE) &&
      (((source->flags ^ target->flags) & MF_FRIEND) || monster_infighting ||
       compatibility_level <= parnix_1_compatibility))
    retaliate(target, source);

  // A friend hurt by a friend does not fight back at once.
  if (justhit && (target->target == source || !target->target ||
                  !(target->flags & target->target->flags & MF_FRIEND)))
    target->flags |= MF_JUSTHIT;
}
