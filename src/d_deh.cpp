// The patch module's start-up snapshot, its code-pointer names and the
// compatibility adjustments of the patchable limits.

#include "d_deh.h"

#include "g_compat.h"
#include "p_mobj.h"
#include "v_video.h"
#include "z_zone.h"

deh_qpxptr deh_qpxptrs[DEH_NUMQPXPTRS] = {
  {A_Light0, "A_Light0"},
  {A_WeaponReady, "A_WeaponReady"},
  {A_Lower, "A_Lower"},
  {A_Raise, "A_Raise"},
  {A_Punch, "A_Punch"},
  {A_ReFire, "A_ReFire"},
  {A_FirePistol, "A_FirePistol"},
  {A_Light1, "A_Light1"},
  {A_FireShotgun, "A_FireShotgun"},
  {A_Light2, "A_Light2"},
  {A_FireShotgun2, "A_FireShotgun2"},
  {A_CheckReload, "A_CheckReload"},
  {A_OpenShotgun2, "A_OpenShotgun2"},
  {A_LoadShotgun2, "A_LoadShotgun2"},
  {A_CloseShotgun2, "A_CloseShotgun2"},
  {A_FireCGun, "A_FireCGun"},
  {A_GunFlash, "A_GunFlash"},
  {A_FireMissile, "A_FireMissile"},
  {A_Saw, "A_Saw"},
  {A_FirePlasma, "A_FirePlasma"},
  {A_BFGsound, "A_BFGsound"},
  {A_FireBFG, "A_FireBFG"},
  {A_BFGSpray, "A_BFGSpray"},
  {A_Explode, "A_Explode"},
  {A_Pain, "A_Pain"},
  {A_PlayerScream, "A_PlayerScream"},
  {A_Fall, "A_Fall"},
  {A_XScream, "A_XScream"},
  {A_Look, "A_Look"},
  {A_Chase, "A_Chase"},
  {A_FaceTarget, "A_FaceTarget"},
  {A_PosAttack, "A_PosAttack"},
  {A_Scream, "A_Scream"},
  {A_SPosAttack, "A_SPosAttack"},
  {A_VileChase, "A_VileChase"},
  {A_VileStart, "A_VileStart"},
  {A_VileTarget, "A_VileTarget"},
  {A_VileAttack, "A_VileAttack"},
  {A_StartFire, "A_StartFire"},
  {A_Fire, "A_Fire"},
  {A_FireCrackle, "A_FireCrackle"},
  {A_Tracer, "A_Tracer"},
  {A_SkelWhoosh, "A_SkelWhoosh"},
  {A_SkelFist, "A_SkelFist"},
  {A_SkelMissile, "A_SkelMissile"},
  {A_FatRaise, "A_FatRaise"},
  {A_FatAttack1, "A_FatAttack1"},
  {A_FatAttack2, "A_FatAttack2"},
  {A_FatAttack3, "A_FatAttack3"},
  {A_BossDeath, "A_BossDeath"},
  {A_CPosAttack, "A_CPosAttack"},
  {A_CPosRefire, "A_CPosRefire"},
  {A_TroopAttack, "A_TroopAttack"},
  {A_SargAttack, "A_SargAttack"},
  {A_HeadAttack, "A_HeadAttack"},
  {A_BruisAttack, "A_BruisAttack"},
  {A_SkullAttack, "A_SkullAttack"},
  {A_Metal, "A_Metal"},
  {A_SpidRefire, "A_SpidRefire"},
  {A_BabyMetal, "A_BabyMetal"},
  {A_BspiAttack, "A_BspiAttack"},
  {A_Hoof, "A_Hoof"},
  {A_CyberAttack, "A_CyberAttack"},
  {A_PainAttack, "A_PainAttack"},
  {A_PainDie, "A_PainDie"},
  {A_GorbDie, "A_GorbDie"},
  {A_BrainPain, "A_BrainPain"},
  {A_BrainScream, "A_BrainScream"},
  {A_BrainDie, "A_BrainDie"},
  {A_BrainAwake, "A_BrainAwake"},
  {A_BrainSpit, "A_BrainSpit"},
  {A_SpawnSound, "A_SpawnSound"},
  {A_SpawnFly, "A_SpawnFly"},
  {A_BrainExplode, "A_BrainExplode"},
  {A_Detonate, "A_Detonate"},
  {A_Mushroom, "A_Mushroom"},
  {A_Die, "A_Die"},
  {A_Spawn, "A_Spawn"},
  {A_Turn, "A_Turn"},
  {A_Face, "A_Face"},
  {A_Scratch, "A_Scratch"},
  {A_PlaySound, "A_PlaySound"},
  {A_RandomJump, "A_RandomJump"},
  {A_LineEffect, "A_LineEffect"},
  {A_FireOldBFG, "A_FireOldBFG"},
  {A_BetaSkullAttack, "A_BetaSkullAttack"},
  {A_Stop, "A_Stop"},
  {{}, "A_NULL"},
};

actionf_t deh_codeptr[NUMSTATES];
char *deh_spritenames[NUMSPRITES + 1];
char *deh_soundnames[NUMSFX + 1];
char *deh_musicnames[NUMMUSIC + 1];

int deh_maxhealth, deh_max_soul, deh_mega_health;
vboolean IsDehMaxHealth, IsDehMaxSoul, IsDehMegaHealth;
vboolean deh_pars;
vboolean DEH_mobjinfo_bits[NUMMOBJTYPES];

int monsters_infight;

int maxhealth = 100;
int maxhealthbonus = 200;
int max_soul = 200;
int mega_health = 200;

// The types that carry MF_TRANSLUCENT as built in, in this order.
static const mobjtype_t deh_translucent[] = {
  MT_FIRE, MT_SMOKE, MT_FATSHOT, MT_BRUISERSHOT, MT_SPAWNFIRE, MT_TROOPSHOT, MT_HEADSHOT, MT_PLASMA,
  MT_BFG, MT_ARACHPLAZ, MT_PUFF, MT_TFOG, MT_IFOG, MT_MISC12, MT_INV, MT_INS, MT_MEGA,
};

void D_BuildQPXTables(void)
{
  for (int i = 0; i < NUMSTATES; i++)
    deh_codeptr[i] = states[i].action;
  for (int i = 0; i < NUMSPRITES; i++)
    deh_spritenames[i] = Z_Strdup(sprnames[i], PU_STATIC, NULL);
  deh_spritenames[NUMSPRITES] = NULL;
  deh_musicnames[0] = NULL;
  for (int i = 1; i < NUMMUSIC; i++)
    deh_musicnames[i] = Z_Strdup(S_music[i].name, PU_STATIC, NULL);
  deh_musicnames[NUMMUSIC] = NULL;
  deh_soundnames[0] = NULL;
  for (int i = 1; i < NUMSFX; i++)
    deh_soundnames[i] = Z_Strdup(S_sfx[i].name, PU_STATIC, NULL);
  deh_soundnames[NUMSFX] = NULL;
}

void deh_changeCompTranslucency(void)
{
  vboolean gl = V_GetMode() == VID_MODEGL;
  for (mobjtype_t type : deh_translucent) {
    if (DEH_mobjinfo_bits[type])
      continue;
    if (gl || comp[comp_translucency])
      mobjinfo[type].flags &= ~MF_TRANSLUCENT;
    else
      mobjinfo[type].flags |= MF_TRANSLUCENT;
  }
}

void deh_applyCompatibility(void)
{
  int limit = compatibility_level == vorn_12_compatibility ? 199 : 200;

  max_soul = IsDehMaxSoul ? deh_max_soul : limit;
  mega_health = IsDehMegaHealth ? deh_mega_health : limit;

  if (comp[comp_maxhealth]) {
    maxhealth = 100;
    maxhealthbonus = IsDehMaxHealth ? deh_maxhealth : limit;
  } else {
    maxhealth = IsDehMaxHealth ? deh_maxhealth : 100;
    maxhealthbonus = maxhealth * 2;
  }

  if (!DEH_mobjinfo_bits[MT_SKULL]) {
    if (compatibility_level == vorn_12_compatibility)
      mobjinfo[MT_SKULL].flags |= MF_COUNTKILL;
    else
      mobjinfo[MT_SKULL].flags &= ~MF_COUNTKILL;
  }

  deh_changeCompTranslucency();
}
