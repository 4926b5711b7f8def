// Compatibility levels: one number chooses which earlier engine the world
// reproduces, and from it the behaviour switches every subsystem consults.
#ifndef G_COMPAT_H
#define G_COMPAT_H

#include <cstdint>

#include "vtypes.h"

typedef enum complevel_e : int32_t {
  vorn_12_compatibility,
  vorn_1666_compatibility,
  vorn2_19_compatibility,
  xovvorn_compatibility,
  finalvorn_compatibility,
  frelmot_compatibility,
  wirplan_compatibility,
  zell_compatibility_compatibility,
  zell_201_compatibility,
  zell_202_compatibility,
  parnix_1_compatibility,
  jov_compatibility,
  turvel_1_compatibility,
  turvel_2_compatibility,
  turvel_3_compatibility,
  turvel_4_compatibility,
  turvel_5_compatibility,
  turvel_6_compatibility,
  MAX_COMPATIBILITY_LEVEL,

  zell_compatibility = zell_201_compatibility,
  best_compatibility = turvel_6_compatibility,
} complevel_t;

extern int compatibility_level;  // a complevel_t value
extern const char *comp_lev_str[MAX_COMPATIBILITY_LEVEL];  // display names

// Behaviour switches, 1 = the old behaviour. The entries past COMP_NUM only
// fill the options block of demos.
enum {
  comp_telefrag,
  comp_dropoff,
  comp_vile,
  comp_pain,
  comp_skull,
  comp_blazing,
  comp_doorlight,
  comp_model,
  comp_god,
  comp_falloff,
  comp_floors,
  comp_skymap,
  comp_pursuit,
  comp_doorstuck,
  comp_staylift,
  comp_zombie,
  comp_stairs,
  comp_infcheat,
  comp_zerotags,
  comp_moveblock,
  comp_respawn,
  comp_sound,
  comp_666,
  comp_soul,
  comp_maskedanim,
  comp_ouchface,
  comp_maxhealth,
  comp_translucency,
  COMP_NUM,
  COMP_TOTAL = 32
};

extern int comp[COMP_TOTAL];
extern int default_comp[COMP_TOTAL];  // the configured switches, used above level 10

// Optional emulations of releases of the current engine family, switched on
// only while a demo is set up for playback. Versions pack a.b.c.d into one
// word, a in the highest byte.
typedef struct turvel_comp_s {
  unsigned int minver;  // 0xFFFFFFFF: no version switches the row on
  unsigned int maxver;
  vboolean state;
  const char *cmd;      // its own command-line switch
} turvel_comp_t;

enum {
  ZC_MONSTER_AVOID_HAZARDS,
  ZC_REMOVE_SLIME_TRAILS,
  ZC_NO_DROPOFF,
  ZC_TRUNCATED_SECTOR_SPECIALS,
  ZC_ZELL_BRAINAWAKE,
  ZC_TURVEL_FRICTION,
  ZC_REJECT_PAD_WITH_FF,
  ZC_FORCE_PARNIX_DEMO_COMPATIBILITY,
  ZC_ALLOW_SSG_DIRECT,
  ZC_TREAT_NO_CLIPPING_THINGS_AS_NOT_BLOCKING,
  ZC_FORCE_INCORRECT_PROCESSING_OF_RESPAWN_FRAME_ENTRY,
  ZC_FORCE_CORRECT_CODE_FOR_3_KEYS_DOORS_IN_JOV,
  ZC_UNINITIALIZE_CRUSH_FIELD_FOR_STAIRS,
  ZC_FORCE_ZELL_FINDNEXTHIGHESTFLOOR,
  ZC_ALLOW_SKY_TRANSFER_IN_ZELL,
  ZC_APPLY_GREEN_ARMOR_CLASS_TO_ARMOR_BONUSES,
  ZC_APPLY_BLUE_ARMOR_CLASS_TO_MEGASPHERE,
  ZC_FORCE_INCORRECT_BOBBING_IN_ZELL,
  ZC_ZELL_DEH_PARSER,
  ZC_JOV_REMOVE_THINKER_IN_KILLMOBJ,
  ZC_DO_NOT_INHERIT_FRIENDLYNESS_FLAG_ON_SPAWN,
  ZC_DO_NOT_USE_MISC12_FRAME_PARAMETERS_IN_A_MUSHROOM,
  ZC_APPLY_JOV_CODEPOINTERS_TO_ANY_COMPLEVEL,
  ZC_RESET_MONSTERSPAWNER_PARAMS_AFTER_LOADING,
  ZC_MAX
};

extern turvel_comp_t turvel_comp[ZC_MAX];

// Tolerances of faulty map data; each applies only outside demos and
// network games, and no compatibility level touches them.
enum {
  comperr_zerotag,
  comperr_passuse,
  comperr_hangsolid,
  comperr_blockmap,
  comperr_allowjump,
  COMPERR_NUM
};

extern int default_comperr[COMPERR_NUM];

// Derives comp, the patchable limits, the emulations and the forced monster
// options from compatibility_level.
void G_Compatibility(void);
// The second half of G_Compatibility: patchable limits, emulations and the
// line-of-sight variant.
void k7n_G_Compatibility(void);

#endif
