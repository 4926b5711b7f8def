// The action functions that states run on entry, and the type that holds one.
// A map-object state calls its action with the object; a weapon state calls
// it with the player and the player sprite.
#ifndef P_ACTION_H
#define P_ACTION_H

#include <cstddef>

struct mobj_s;
struct player_s;
struct pspdef_s;

typedef void (*actionf_p1)(struct mobj_s *mo);
typedef void (*actionf_p2)(struct player_s *player, struct pspdef_s *psp);

// At most one of the two is set. Patches may give any state any action, so a
// caller checks the kind it can call instead of trusting the state's owner.
typedef struct actionf_s {
  actionf_p1 acp1;
  actionf_p2 acp2;

  constexpr actionf_s() : acp1(nullptr), acp2(nullptr) {}
  constexpr actionf_s(std::nullptr_t) : acp1(nullptr), acp2(nullptr) {}
  constexpr actionf_s(actionf_p1 f) : acp1(f), acp2(nullptr) {}
  constexpr actionf_s(actionf_p2 f) : acp1(nullptr), acp2(f) {}
  constexpr bool operator==(const actionf_s &) const = default;
  constexpr explicit operator bool() const { return acp1 || acp2; }
} actionf_t;
// Weapons and player sprites (p_pspr; the three super shotgun sounds live in p_enemy)
void A_Light0(struct player_s *player, struct pspdef_s *psp);
void A_Light1(struct player_s *player, struct pspdef_s *psp);
void A_Light2(struct player_s *player, struct pspdef_s *psp);
void A_WeaponReady(struct player_s *player, struct pspdef_s *psp);
void A_Lower(struct player_s *player, struct pspdef_s *psp);
void A_Raise(struct player_s *player, struct pspdef_s *psp);
void A_ReFire(struct player_s *player, struct pspdef_s *psp);
void A_CheckReload(struct player_s *player, struct pspdef_s *psp);
void A_GunFlash(struct player_s *player, struct pspdef_s *psp);
void A_Punch(struct player_s *player, struct pspdef_s *psp);
void A_Saw(struct player_s *player, struct pspdef_s *psp);
void A_FirePistol(struct player_s *player, struct pspdef_s *psp);
void A_FireShotgun(struct player_s *player, struct pspdef_s *psp);
void A_FireShotgun2(struct player_s *player, struct pspdef_s *psp);
void A_OpenShotgun2(struct player_s *player, struct pspdef_s *psp);
void A_LoadShotgun2(struct player_s *player, struct pspdef_s *psp);
void A_CloseShotgun2(struct player_s *player, struct pspdef_s *psp);
void A_FireCGun(struct player_s *player, struct pspdef_s *psp);
void A_FireMissile(struct player_s *player, struct pspdef_s *psp);
void A_FirePlasma(struct player_s *player, struct pspdef_s *psp);
void A_BFGsound(struct player_s *player, struct pspdef_s *psp);
void A_FireBFG(struct player_s *player, struct pspdef_s *psp);
void A_FireOldBFG(struct player_s *player, struct pspdef_s *psp);

// The BFG ball's spray (p_pspr)
void A_BFGSpray(struct mobj_s *actor);

// Monster looking, chasing and attacks (p_enemy)
void A_Look(struct mobj_s *actor);
void A_Chase(struct mobj_s *actor);
void A_FaceTarget(struct mobj_s *actor);
void A_Hoof(struct mobj_s *actor);
void A_Metal(struct mobj_s *actor);
void A_BabyMetal(struct mobj_s *actor);
void A_PosAttack(struct mobj_s *actor);
void A_SPosAttack(struct mobj_s *actor);
void A_CPosAttack(struct mobj_s *actor);
void A_CPosRefire(struct mobj_s *actor);
void A_SpidRefire(struct mobj_s *actor);
void A_BspiAttack(struct mobj_s *actor);
void A_TroopAttack(struct mobj_s *actor);
void A_SargAttack(struct mobj_s *actor);
void A_HeadAttack(struct mobj_s *actor);
void A_CyberAttack(struct mobj_s *actor);
void A_BruisAttack(struct mobj_s *actor);
void A_SkelMissile(struct mobj_s *actor);
void A_Tracer(struct mobj_s *actor);
void A_SkelWhoosh(struct mobj_s *actor);
void A_SkelFist(struct mobj_s *actor);
void A_FatRaise(struct mobj_s *actor);
void A_FatAttack1(struct mobj_s *actor);
void A_FatAttack2(struct mobj_s *actor);
void A_FatAttack3(struct mobj_s *actor);

// Arch-vile, lost souls and pain elemental (p_enemy)
void A_VileChase(struct mobj_s *actor);
void A_VileStart(struct mobj_s *actor);
void A_VileTarget(struct mobj_s *actor);
void A_VileAttack(struct mobj_s *actor);
void A_StartFire(struct mobj_s *actor);
void A_Fire(struct mobj_s *actor);
void A_FireCrackle(struct mobj_s *actor);
void A_SkullAttack(struct mobj_s *actor);
void A_BetaSkullAttack(struct mobj_s *actor);
void A_Stop(struct mobj_s *actor);
void A_PainAttack(struct mobj_s *actor);
void A_PainDie(struct mobj_s *actor);

// Deaths, bosses and the boss brain (p_enemy)
void A_Scream(struct mobj_s *actor);
void A_XScream(struct mobj_s *actor);
void A_SkullPop(struct mobj_s *actor);
void A_Pain(struct mobj_s *actor);
void A_Fall(struct mobj_s *actor);
void A_Explode(struct mobj_s *actor);
void A_PlayerScream(struct mobj_s *actor);
void A_BossDeath(struct mobj_s *actor);
void A_GorbDie(struct mobj_s *actor);
void A_BrainAwake(struct mobj_s *actor);
void A_BrainPain(struct mobj_s *actor);
void A_BrainScream(struct mobj_s *actor);
void A_BrainExplode(struct mobj_s *actor);
void A_BrainDie(struct mobj_s *actor);
void A_BrainSpit(struct mobj_s *actor);
void A_SpawnSound(struct mobj_s *actor);
void A_SpawnFly(struct mobj_s *actor);

// Parameterised actions, reading misc1 and misc2 of the state (p_enemy)
void A_Die(struct mobj_s *actor);
void A_Detonate(struct mobj_s *actor);
void A_Mushroom(struct mobj_s *actor);
void A_Spawn(struct mobj_s *actor);
void A_Turn(struct mobj_s *actor);
void A_Face(struct mobj_s *actor);
void A_Scratch(struct mobj_s *actor);
void A_PlaySound(struct mobj_s *actor);
void A_RandomJump(struct mobj_s *actor);
void A_LineEffect(struct mobj_s *actor);

#endif
