// Stand-ins for the action functions that their own modules do not provide
// yet. Each module that implements its actions deletes their lines here.

#include "p_action.h"

// Monster looking, chasing and attacks (p_enemy)
void A_Look(struct mobj_s *) {}
void A_Chase(struct mobj_s *) {}
void A_FaceTarget(struct mobj_s *) {}
void A_Hoof(struct mobj_s *) {}
void A_Metal(struct mobj_s *) {}
void A_BabyMetal(struct mobj_s *) {}
void A_PosAttack(struct mobj_s *) {}
void A_SPosAttack(struct mobj_s *) {}
void A_CPosAttack(struct mobj_s *) {}
void A_CPosRefire(struct mobj_s *) {}
void A_SpidRefire(struct mobj_s *) {}
void A_BspiAttack(struct mobj_s *) {}
void A_TroopAttack(struct mobj_s *) {}
void A_SargAttack(struct mobj_s *) {}
void A_HeadAttack(struct mobj_s *) {}
void A_CyberAttack(struct mobj_s *) {}
void A_BruisAttack(struct mobj_s *) {}
void A_SkelMissile(struct mobj_s *) {}
void A_Tracer(struct mobj_s *) {}
void A_SkelWhoosh(struct mobj_s *) {}
void A_SkelFist(struct mobj_s *) {}
void A_FatRaise(struct mobj_s *) {}
void A_FatAttack1(struct mobj_s *) {}
void A_FatAttack2(struct mobj_s *) {}
void A_FatAttack3(struct mobj_s *) {}

// Arch-vile, lost souls and pain elemental (p_enemy)
void A_VileChase(struct mobj_s *) {}
void A_VileStart(struct mobj_s *) {}
void A_VileTarget(struct mobj_s *) {}
void A_VileAttack(struct mobj_s *) {}
void A_StartFire(struct mobj_s *) {}
void A_Fire(struct mobj_s *) {}
void A_FireCrackle(struct mobj_s *) {}
void A_SkullAttack(struct mobj_s *) {}
void A_BetaSkullAttack(struct mobj_s *) {}
void A_Stop(struct mobj_s *) {}
void A_PainAttack(struct mobj_s *) {}
void A_PainDie(struct mobj_s *) {}

// Deaths, bosses and the boss brain (p_enemy)
void A_BossDeath(struct mobj_s *) {}
void A_GorbDie(struct mobj_s *) {}
void A_BrainAwake(struct mobj_s *) {}
void A_BrainPain(struct mobj_s *) {}
void A_BrainScream(struct mobj_s *) {}
void A_BrainExplode(struct mobj_s *) {}
void A_BrainDie(struct mobj_s *) {}
void A_BrainSpit(struct mobj_s *) {}
void A_SpawnSound(struct mobj_s *) {}
void A_SpawnFly(struct mobj_s *) {}

// Parameterised actions, reading misc1 and misc2 of the state (p_enemy)
void A_Die(struct mobj_s *) {}
void A_Detonate(struct mobj_s *) {}
void A_Mushroom(struct mobj_s *) {}
void A_Spawn(struct mobj_s *) {}
void A_Turn(struct mobj_s *) {}
void A_Face(struct mobj_s *) {}
void A_Scratch(struct mobj_s *) {}
void A_PlaySound(struct mobj_s *) {}
void A_RandomJump(struct mobj_s *) {}
void A_LineEffect(struct mobj_s *) {}
