// Weapons and player sprites.
//
// Sections:
//   1. The weapon table's rows and ammunition
//   2. Player sprites
//   3. Choosing a weapon
//   4. Raising, lowering and readiness
//   5. Aiming and the attacks
//
// The attacks draw their random numbers in the order written, one draw per
// statement; the compatibility branches below are those of the recorded
// engines, and demos replay only with both exactly as they are.

#include "p_pspr.h"

#include "g_compat.h"
#include "g_demo.h"
#include "g_game.h"
#include "g_state.h"
#include "lprintf.h"
#include "m_random.h"
#include "p_attack.h"
#include "p_enemy.h"
#include "p_inter.h"
#include "p_map.h"
#include "p_missile.h"
#include "p_player.h"
#include "r_main.h"
#include "s_sound.h"

#define LOWERSPEED (6 * FRACUNIT)
#define RAISESPEED (6 * FRACUNIT)

int weapon_preferences[2][10] = {
  {6, 9, 4, 3, 2, 8, 5, 7, 1, 0},
  {6, 9, 4, 3, 2, 8, 5, 7, 1, 0},
};

const int recoil_values[NUMWEAPONS] = {10, 10, 30, 10, 100, 20, 100, 0, 80};

fixed_t bulletslope;
int autoaim;

// ---------------------------------------------------------------------------
// 1. The weapon table's rows and ammunition
// ---------------------------------------------------------------------------

// What an index beyond the table reads: a row whose states are all S_NULL.
static const weaponinfo_t no_weapon = {am_noammo, S_NULL, S_NULL, S_NULL, S_NULL, S_NULL};

static const weaponinfo_t *weapon_info(int weapon)
{
  return (unsigned)weapon < NUMWEAPONINFO ? &weaponinfo[weapon] : &no_weapon;
}

// The counter of the ready weapon's ammunition, NULL for a weapon without
// (or with an ammunition type a patch made up, which is never used up).
static int *ready_ammo(player_t *player)
{
  unsigned ammo = (unsigned)weapon_info(player->readyweapon)->ammo;
  return ammo < NUMAMMO ? &player->ammo[ammo] : NULL;
}

static void use_ammo(player_t *player, int count)
{
  int *ammo = ready_ammo(player);
  if (ammo)
    *ammo -= count;
}

// ---------------------------------------------------------------------------
// 2. Player sprites
// ---------------------------------------------------------------------------

// How deep actions may nest sprite changes (a ready state firing, a refire
// firing again): a few levels in the built-in tables. Only a patched table
// whose attack runs through zero-tic states back into itself goes deeper;
// the sprite goes off there.
#define MAX_PSPRITE_NESTING 32

void P_SetPsprite(player_t *player, int position, statenum_t stnum)
{
  static int nesting;
  pspdef_t *psp = &player->psprites[position];
  if (nesting >= MAX_PSPRITE_NESTING) {
    psp->state = NULL;
    return;
  }
  nesting++;
  // A chain of zero-tic states can only be as long as the table without
  // going round in a circle; a patched table's circle stops here.
  for (int chain = 0; chain <= NUMSTATES; chain++) {
    // A state outside the table (a flash offset past a patched row) is none.
    if (stnum == S_NULL || (unsigned)stnum >= NUMSTATES) {
      psp->state = NULL;
      break;
    }
    state_t *state = &states[stnum];
    psp->state = state;
    psp->tics = state->tics;
    if (state->misc1) {
      psp->sx = (fixed_t)((uint32_t)state->misc1 << FRACBITS);
      psp->sy = (fixed_t)((uint32_t)state->misc2 << FRACBITS);
    }
    // Only weapon actions suit a player sprite; a patch may name others.
    if (state->action.acp2) {
      state->action.acp2(player, psp);
      if (!psp->state)
        break;
    }
    stnum = psp->state->nextstate;
    if (psp->tics)
      break;
  }
  nesting--;
}

void P_SetupPsprites(player_t *player)
{
  for (int i = 0; i < NUMPSPRITES; i++)
    player->psprites[i].state = NULL;
  player->pendingweapon = player->readyweapon;
  P_BringUpWeapon(player);
}

void P_MovePsprites(player_t *player)
{
  pspdef_t *psp = player->psprites;
  for (int i = 0; i < NUMPSPRITES; i++, psp++)
    if (psp->state && psp->tics != -1 && !--psp->tics)
      P_SetPsprite(player, i, psp->state->nextstate);
  player->psprites[ps_flash].sx = player->psprites[ps_weapon].sx;
  player->psprites[ps_flash].sy = player->psprites[ps_weapon].sy;
}

void P_BringUpWeapon(player_t *player)
{
  if (player->pendingweapon == wp_nochange)
    player->pendingweapon = player->readyweapon;
  if (player->pendingweapon == wp_chainsaw)
    S_StartSound(player->mo, sfx_sawup);
  if ((unsigned)player->pendingweapon >= NUMWEAPONS)
    lprintf(LO_WARN, "P_BringUpWeapon: weaponinfo overrun has occured.\n");

  statenum_t newstate = (statenum_t)weapon_info(player->pendingweapon)->upstate;
  player->pendingweapon = wp_nochange;
  // Later engines start the weapon 2 units lower: one more tic to raise it.
  player->psprites[ps_weapon].sy =
      compatibility_level >= jov_compatibility ? WEAPONBOTTOM + 2 * FRACUNIT : WEAPONBOTTOM;
  P_SetPsprite(player, ps_weapon, newstate);
}

void P_DropWeapon(player_t *player)
{
  P_SetPsprite(player, ps_weapon, (statenum_t)weapon_info(player->readyweapon)->downstate);
}

void P_FireWeapon(player_t *player)
{
  if (!P_CheckAmmo(player))
    return;
  P_SetMobjState(player->mo, S_PLAY_ATK1);
  P_SetPsprite(player, ps_weapon, (statenum_t)weapon_info(player->readyweapon)->atkstate);
  P_NoiseAlert(player->mo, player->mo);
}

// ---------------------------------------------------------------------------
// 3. Choosing a weapon
// ---------------------------------------------------------------------------

vboolean P_CheckAmmo(player_t *player)
{
  int count = 1;
  if (player->readyweapon == wp_bfg)
    count = bfgcells;
  else if (player->readyweapon == wp_supershotgun)
    count = 2;
  const int *ammo = ready_ammo(player);
  if (!ammo || *ammo >= count)
    return vtrue;

  // The first engine switched at once; the later ones leave the choice to
  // the command builder, where each player's own preferences apply.
  if (compatibility_level <= wirplan_compatibility) {
    player->pendingweapon = (weapontype_t)P_SwitchWeapon(player);
    P_SetPsprite(player, ps_weapon, (statenum_t)weapon_info(player->readyweapon)->downstate);
  }
  return vfalse;
}

int P_SwitchWeapon(player_t *player)
{
  vboolean old = compatibility_level <= wirplan_compatibility;
  const int *prefer = weapon_preferences[old ? 1 : 0];
  int current = player->readyweapon;
  int newweapon = current;
  const vboolean *owned = player->weaponowned;
  const int *ammo = player->ammo;

  for (int i = 0; i < 10 && newweapon == current; i++) {
    switch (prefer[i]) {
    case 1:
      if (player->powers[pw_strength])
        newweapon = wp_fist;
      break;
    case 0:
      newweapon = wp_fist;
      break;
    case 2:
      if (ammo[am_clip] > 0)
        newweapon = wp_pistol;
      break;
    case 3:
      if (owned[wp_shotgun] && ammo[am_shell] > 0)
        newweapon = wp_shotgun;
      break;
    case 4:
      if (owned[wp_chaingun] && ammo[am_clip] > 0)
        newweapon = wp_chaingun;
      break;
    case 5:
      if (owned[wp_missile] && ammo[am_misl] > 0)
        newweapon = wp_missile;
      break;
    case 6:
      if (owned[wp_plasma] && ammo[am_cell] > 0 && gamemode != shareware)
        newweapon = wp_plasma;
      break;
    case 7:
      if (owned[wp_bfg] && gamemode != shareware && ammo[am_cell] >= (old ? 41 : 40))
        newweapon = wp_bfg;
      break;
    case 8:
      if (owned[wp_chainsaw])
        newweapon = wp_chainsaw;
      break;
    case 9:
      if (owned[wp_supershotgun] && gamemode == commercial && ammo[am_shell] >= (old ? 3 : 2))
        newweapon = wp_supershotgun;
      break;
    default:
      break;
    }
  }
  return newweapon;
}

vboolean P_WeaponPreferred(int w1, int w2)
{
  // Only the first eight entries count; the weaker weapon is looked for first.
  for (int i = 0; i < 8; i++) {
    if (weapon_preferences[0][i] == w2 + 1)
      return vfalse;
    if (weapon_preferences[0][i] == w1 + 1)
      return vtrue;
  }
  return vfalse;
}

// ---------------------------------------------------------------------------
// 4. Raising, lowering and readiness
// ---------------------------------------------------------------------------

void A_Raise(player_t *player, pspdef_t *psp)
{
  psp->sy -= RAISESPEED;
  if (psp->sy > WEAPONTOP)
    return;
  psp->sy = WEAPONTOP;
  P_SetPsprite(player, ps_weapon, (statenum_t)weapon_info(player->readyweapon)->readystate);
}

void A_Lower(player_t *player, pspdef_t *psp)
{
  psp->sy += LOWERSPEED;
  if (psp->sy < WEAPONBOTTOM)
    return;
  // A dead player's weapon stays down.
  if (player->playerstate == PST_DEAD) {
    psp->sy = WEAPONBOTTOM;
    return;
  }
  if (!player->health) {
    P_SetPsprite(player, ps_weapon, S_NULL);
    return;
  }
  player->readyweapon = player->pendingweapon;
  P_BringUpWeapon(player);
}

void A_WeaponReady(player_t *player, pspdef_t *psp)
{
  mobj_t *mo = player->mo;
  if (mo->state == &states[S_PLAY_ATK1] || mo->state == &states[S_PLAY_ATK2])
    P_SetMobjState(mo, S_PLAY);

  if (player->readyweapon == wp_chainsaw && psp->state == &states[S_SAW])
    S_StartSound(mo, sfx_sawidl);

  if (player->pendingweapon != wp_nochange || !player->health) {
    P_SetPsprite(player, ps_weapon, (statenum_t)weapon_info(player->readyweapon)->downstate);
    return;
  }

  // The rocket launcher and the BFG fire once per press.
  if (player->cmd.buttons & BT_ATTACK) {
    if (!player->attackdown ||
        (player->readyweapon != wp_missile && player->readyweapon != wp_bfg)) {
      player->attackdown = vtrue;
      P_FireWeapon(player);
      return;
    }
  } else {
    player->attackdown = vfalse;
  }

  int angle = (128 * leveltime) & FINEMASK;
  psp->sx = FRACUNIT + FixedMul(player->bob, finecosine[angle]);
  angle &= FINEANGLES / 2 - 1;
  psp->sy = WEAPONTOP + FixedMul(player->bob, finesine[angle]);
}

void A_ReFire(player_t *player, pspdef_t *)
{
  if ((player->cmd.buttons & BT_ATTACK) && player->pendingweapon == wp_nochange &&
      player->health) {
    player->refire++;
    P_FireWeapon(player);
  } else {
    player->refire = 0;
    P_CheckAmmo(player);
  }
}

void A_CheckReload(player_t *player, pspdef_t *)
{
  if (!P_CheckAmmo(player) && compatibility_level >= turvel_4_compatibility)
    P_SetPsprite(player, ps_weapon, (statenum_t)weapon_info(player->readyweapon)->downstate);
}

// The muzzle flash with an offset into the weapon's flash states, and the
// recoil that later engines may add.
static void fire_flash(player_t *player, int adder)
{
  P_SetPsprite(player, ps_flash,
               (statenum_t)(weapon_info(player->readyweapon)->flashstate + adder));
  if (!(player->mo->flags & MF_NOCLIP) && compatibility_level > zell_compatibility_compatibility &&
      weapon_recoil) {
    int recoil = (unsigned)player->readyweapon < NUMWEAPONS ? recoil_values[player->readyweapon] : 0;
    P_Thrust(player, ANG180 + player->mo->angle, 2048 * recoil);
  }
}

void A_GunFlash(player_t *player, pspdef_t *)
{
  P_SetMobjState(player->mo, S_PLAY_ATK2);
  fire_flash(player, 0);
}

void A_Light0(player_t *player, pspdef_t *)
{
  player->extralight = 0;
}

void A_Light1(player_t *player, pspdef_t *)
{
  player->extralight = 1;
}

void A_Light2(player_t *player, pspdef_t *)
{
  player->extralight = 2;
}

// ---------------------------------------------------------------------------
// 5. Aiming and the attacks
// ---------------------------------------------------------------------------

// A random spread of an angle: the difference of two draws, shifted.
static angle_t spread(pr_class_t cls, int shift)
{
  int r1 = P_Random(cls);
  int r2 = P_Random(cls);
  return (angle_t)((r1 - r2) << shift);
}

// Aims ahead, then 5.625 degrees to each side; later engines first pass over
// friends and look again without that rule only when nothing else is in
// sight. The angle keeps the last value tried.
static fixed_t aim_ahead(mobj_t *mo, angle_t *an, uint64_t mask)
{
  fixed_t slope;
  do {
    slope = P_AimLineAttack(mo, *an, 16 * 64 * FRACUNIT, mask);
    if (!linetarget)
      slope = P_AimLineAttack(mo, *an += 1 << 26, 16 * 64 * FRACUNIT, mask);
    if (!linetarget)
      slope = P_AimLineAttack(mo, *an -= 2 << 26, 16 * 64 * FRACUNIT, mask);
  } while (mask && (mask = 0, !linetarget));
  return slope;
}

static uint64_t friend_mask(void)
{
  return compatibility_level >= jov_compatibility ? MF_FRIEND : 0;
}

void P_BulletSlope(mobj_t *mo)
{
  angle_t an = mo->angle;
  bulletslope = aim_ahead(mo, &an, friend_mask());
}

void P_GunShot(mobj_t *mo, vboolean accurate)
{
  int damage = 5 * (P_Random(pr_gunshot) % 3 + 1);
  angle_t angle = mo->angle;
  if (!accurate)
    angle += spread(pr_misfire, 18);
  P_LineAttack(mo, angle, MISSILERANGE, bulletslope, damage);
}

// The melee aim: later engines pass over friends first.
static fixed_t aim_melee(mobj_t *mo, angle_t angle, fixed_t range)
{
  fixed_t slope = 0;
  if (compatibility_level >= jov_compatibility) {
    slope = P_AimLineAttack(mo, angle, range, MF_FRIEND);
    if (linetarget)
      return slope;
  }
  return P_AimLineAttack(mo, angle, range, 0);
}

void A_Punch(player_t *player, pspdef_t *)
{
  mobj_t *mo = player->mo;
  int damage = (P_Random(pr_punch) % 10 + 1) << 1;
  if (player->powers[pw_strength])
    damage *= 10;
  angle_t angle = mo->angle + spread(pr_punchangle, 18);
  fixed_t slope = aim_melee(mo, angle, MELEERANGE);
  P_LineAttack(mo, angle, MELEERANGE, slope, damage);
  if (!linetarget)
    return;
  S_StartSound(mo, sfx_punch);
  mo->angle = R_PointToAngle2(mo->x, mo->y, linetarget->x, linetarget->y);
  R_SmoothPlaying_Reset(player);
}

void A_Saw(player_t *player, pspdef_t *)
{
  mobj_t *mo = player->mo;
  int damage = 2 * (P_Random(pr_saw) % 10 + 1);
  angle_t angle = mo->angle + spread(pr_saw, 18);
  // One fraction unit past melee range, so that the puff is not a punch's.
  fixed_t slope = aim_melee(mo, angle, MELEERANGE + 1);
  P_LineAttack(mo, angle, MELEERANGE + 1, slope, damage);
  if (!linetarget) {
    S_StartSound(mo, sfx_sawful);
    return;
  }
  S_StartSound(mo, sfx_sawhit);

  // Pull toward the victim, a little at a time.
  const angle_t step = ANG90 / 20, close = ANG90 / 21;
  angle = R_PointToAngle2(mo->x, mo->y, linetarget->x, linetarget->y);
  angle_t delta = angle - mo->angle;
  if (delta > ANG180) {
    if ((int32_t)delta < -(int32_t)step)
      mo->angle = angle + close;
    else
      mo->angle -= step;
  } else {
    if (delta > step)
      mo->angle = angle - close;
    else
      mo->angle += step;
  }
  mo->flags |= MF_JUSTATTACKED;
  R_SmoothPlaying_Reset(player);
}

void A_FirePistol(player_t *player, pspdef_t *)
{
  S_StartSound(player->mo, sfx_pistol);
  P_SetMobjState(player->mo, S_PLAY_ATK2);
  use_ammo(player, 1);
  fire_flash(player, 0);
  P_BulletSlope(player->mo);
  P_GunShot(player->mo, !player->refire);
}

void A_FireShotgun(player_t *player, pspdef_t *)
{
  S_StartSound(player->mo, sfx_shotgn);
  P_SetMobjState(player->mo, S_PLAY_ATK2);
  use_ammo(player, 1);
  fire_flash(player, 0);
  P_BulletSlope(player->mo);
  for (int i = 0; i < 7; i++)
    P_GunShot(player->mo, vfalse);
}

void A_FireShotgun2(player_t *player, pspdef_t *)
{
  mobj_t *mo = player->mo;
  S_StartSound(mo, sfx_dshtgn);
  P_SetMobjState(mo, S_PLAY_ATK2);
  use_ammo(player, 2);
  fire_flash(player, 0);
  P_BulletSlope(mo);
  for (int i = 0; i < 20; i++) {
    int damage = 5 * (P_Random(pr_shotgun) % 3 + 1);
    angle_t angle = mo->angle + spread(pr_shotgun, 19);
    fixed_t slope = bulletslope + (fixed_t)spread(pr_shotgun, 5);
    P_LineAttack(mo, angle, MISSILERANGE, slope, damage);
  }
}

void A_FireCGun(player_t *player, pspdef_t *psp)
{
  const int *ammo = ready_ammo(player);
  vboolean loaded = !ammo || *ammo;
  if (loaded || comp[comp_sound])
    S_StartSound(player->mo, sfx_pistol);
  if (!loaded)
    return;
  P_SetMobjState(player->mo, S_PLAY_ATK2);
  use_ammo(player, 1);
  fire_flash(player, (int)(psp->state - &states[S_CHAIN1]));
  P_BulletSlope(player->mo);
  P_GunShot(player->mo, !player->refire);
}

void A_FireMissile(player_t *player, pspdef_t *)
{
  use_ammo(player, 1);
  P_SpawnPlayerMissile(player->mo, MT_ROCKET);
}

void A_FirePlasma(player_t *player, pspdef_t *)
{
  use_ammo(player, 1);
  fire_flash(player, P_Random(pr_plasma) & 1);
  P_SpawnPlayerMissile(player->mo, MT_PLASMA);
}

void A_FireBFG(player_t *player, pspdef_t *)
{
  use_ammo(player, bfgcells);
  P_SpawnPlayerMissile(player->mo, MT_BFG);
}

void A_BFGsound(player_t *player, pspdef_t *)
{
  S_StartSound(player->mo, sfx_bfg);
}

// The angle of a slope of the aim window. The table holds the slopes 0 to 1;
// a negative slope takes the mirror angle instead of reading before it.
static angle_t slope_angle(fixed_t slope)
{
  uint32_t magnitude = slope >= 0 ? (uint32_t)slope : 0u - (uint32_t)slope;
  uint32_t index = magnitude >> DBITS;
  if (index > SLOPERANGE)
    index = SLOPERANGE;
  return slope >= 0 ? tantoangle[index] : (angle_t)0 - tantoangle[index];
}

// The early plasma gun of the later engines: two balls of a random spread.
void A_FireOldBFG(player_t *player, pspdef_t *)
{
  if (compatibility_level <= parnix_1_compatibility)
    return;
  mobj_t *mo = player->mo;
  if (weapon_recoil && !(mo->flags & MF_NOCLIP))
    P_Thrust(player, ANG180 + mo->angle, 512 * 20);
  use_ammo(player, 1);
  player->extralight = 2;

  mobjtype_t type = MT_PLASMA1;
  for (int ball = 0; ball < 2; ball++, type = MT_PLASMA2) {
    angle_t an = mo->angle;
    angle_t an1 = (angle_t)(((P_Random(pr_bfg) & 127) - 64) * (int)(ANG90 / 768)) + an;
    angle_t an2 = (angle_t)(((P_Random(pr_bfg) & 127) - 64) * (int)(ANG90 / 640)) + ANG90;
    if (autoaim) {
      fixed_t slope = aim_ahead(mo, &an, MF_FRIEND);
      if (!linetarget) {
        slope = 0;
        an = mo->angle;
      }
      an1 += an - mo->angle;
      an2 += slope_angle(slope);
    }
    mobj_t *th = P_SpawnMobj(mo->x, mo->y, mo->z + 62 * FRACUNIT - player->psprites[ps_weapon].sy, type);
    P_SetTarget(&th->target, mo);
    th->angle = an1;
    th->momx = finecosine[an1 >> ANGLETOFINESHIFT] * 25;
    th->momy = finesine[an1 >> ANGLETOFINESHIFT] * 25;
    th->momz = finetangent[an2 >> ANGLETOFINESHIFT] * 25;
    P_CheckMissileSpawn(th);
  }
}

void A_BFGSpray(mobj_t *mo)
{
  for (int i = 0; i < 40; i++) {
    angle_t an = mo->angle - ANG90 / 2 + ANG90 / 40 * (angle_t)i;
    // Each ray is the shooter's aim from where it stands, fanned round the
    // direction the ball flew.
    if (compatibility_level < jov_compatibility ||
        (P_AimLineAttack(mo->target, an, 16 * 64 * FRACUNIT, MF_FRIEND), !linetarget))
      P_AimLineAttack(mo->target, an, 16 * 64 * FRACUNIT, 0);
    if (!linetarget)
      continue;
    P_SpawnMobj(linetarget->x, linetarget->y, linetarget->z + (linetarget->height >> 2),
                MT_EXTRABFG);
    int damage = 0;
    for (int j = 0; j < 15; j++)
      damage += (P_Random(pr_bfg) & 7) + 1;
    P_DamageMobj(linetarget, mo->target, mo->target, damage);
  }
}
