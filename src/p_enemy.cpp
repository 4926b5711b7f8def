// Monster behaviour and the actions of dying things: screams, falling,
// explosions and the player's death, and the super shotgun's sounds, which
// its states share with the monsters' table.

#include "p_enemy.h"

#include "d_player.h"
#include "g_state.h"
#include "i_sound.h"
#include "m_random.h"
#include "p_attack.h"
#include "p_inter.h"
#include "p_pspr.h"
#include "s_sound.h"
#include "sounds.h"

// ---------------------------------------------------------------------------
// Noise
// ---------------------------------------------------------------------------

// Stand-in until monsters hear: no sector carries the noise.
void P_NoiseAlert(mobj_t *, mobj_t *) {}

// ---------------------------------------------------------------------------
// Dying
// ---------------------------------------------------------------------------

void A_Scream(mobj_t *actor)
{
  int sound;
  switch (actor->info->deathsound) {
  case sfx_None:
    return;
  // The soldiers and the imps have several death cries.
  case sfx_podth1:
  case sfx_podth2:
  case sfx_podth3:
    sound = sfx_podth1 + P_Random(pr_scream) % 3;
    break;
  case sfx_bgdth1:
  case sfx_bgdth2:
    sound = sfx_bgdth1 + P_Random(pr_scream) % 2;
    break;
  default:
    sound = actor->info->deathsound;
    break;
  }
  // The two bosses are heard at full volume wherever they die.
  if (actor->type == MT_SPIDER || actor->type == MT_CYBORG)
    S_StartSound(NULL, sound);
  else
    S_StartSound(actor, sound);
}

void A_XScream(mobj_t *actor)
{
  S_StartSound(actor, sfx_slop);
}

void A_Pain(mobj_t *actor)
{
  if (actor->info->painsound)
    S_StartSound(actor, actor->info->painsound);
}

void A_Fall(mobj_t *actor)
{
  // A corpse no longer blocks.
  actor->flags &= ~MF_SOLID;
}

void A_Explode(mobj_t *thing)
{
  P_RadiusAttack(thing, thing->target, 128);
}

void A_PlayerScream(mobj_t *mo)
{
  int sound = sfx_pldeth;
  if (gamemode != shareware && mo->health < -50)
    sound = sfx_pdiehi;  // the louder death of a gibbed player
  S_StartSound(mo, sound);
}

// The head of a player blown apart flies off and takes over the view. Only
// outside demos: the draws below are not part of any recording.
void A_SkullPop(mobj_t *actor)
{
  if (demorecording || demoplayback)
    return;

  S_StartSound(actor, I_GetSfxLumpNum(&S_sfx[sfx_gibdth]) < 0 ? sfx_pldeth : sfx_gibdth);
  actor->flags &= ~MF_SOLID;

  mobj_t *mo = P_SpawnMobj(actor->x, actor->y, actor->z + 48 * FRACUNIT, MT_GIBDTH);
  int r1 = P_Random(pr_misc);
  int r2 = P_Random(pr_misc);
  mo->momx = (r1 - r2) << 9;
  int r3 = P_Random(pr_misc);
  int r4 = P_Random(pr_misc);
  mo->momy = (r3 - r4) << 9;
  mo->momz = 2 * FRACUNIT + (P_Random(pr_misc) << 6);

  player_t *player = actor->player;
  actor->player = NULL;
  mo->player = player;
  mo->health = actor->health;
  mo->angle = actor->angle;
  mo->pitch = 0;
  if (player) {
    player->mo = mo;
    player->damagecount = 32;
  }
}

// ---------------------------------------------------------------------------
// The super shotgun's sounds
// ---------------------------------------------------------------------------

void A_OpenShotgun2(player_t *player, pspdef_t *)
{
  S_StartSound(player->mo, sfx_dbopn);
}

void A_LoadShotgun2(player_t *player, pspdef_t *)
{
  S_StartSound(player->mo, sfx_dbload);
}

void A_CloseShotgun2(player_t *player, pspdef_t *psp)
{
  S_StartSound(player->mo, sfx_dbcls);
  A_ReFire(player, psp);
}
