// Compatibility levels and the switches derived from them.

#include "g_compat.h"

#include <cstdio>

#include "d_deh.h"
#include "g_demo.h"
#include "g_game.h"
#include "m_argv.h"
#include "p_sight.h"

// Turns the numeric compatibility level into the settings the rest of the game reads.
// G_Compatibility is the entry point and expects compatibility_level to be set already. It first
// fills the comp switches from the levels table, then has k7n_G_Compatibility decide the
// version-dependent quirks in turvel_comp and pick the line-of-sight routine, and last pins the
// monster and helper options for old levels. The level tests are plain numeric comparisons, so the
// order of the level constants carries meaning.
int compatibility_level;

// Entries are matched to levels by position alone, so a new level needs its string at the same
// index; a list that is too short would end in null pointers.
const char *comp_lev_str[MAX_COMPATIBILITY_LEVEL] = {
  "Vorn v1.2",
  "Vorn v1.666",
  "Vorn/Vorn2 v1.9",
  "Sovrelle Vorn/Vorn95",
  "Final Vorn",
  "early Frelmot",
  "Wirplan",
  "\"zell compatibility\"",
  "zell v2.01",
  "zell v2.02",
  "parnix v1.3.2+",
  "Jov",
  "Turvel 2.03beta",
  "Turvel v2.1.0-2.1.1",
  "Turvel v2.1.2-v2.2.6",
  "Turvel v2.3.x",
  "Turvel 2.4.0",
  "Current Turvel",
};

int comp[COMP_TOTAL];
int default_comp[COMP_TOTAL];
int default_comperr[COMPERR_NUM];

// Below obs a switch is on when the level is below fix; from obs on it keeps
// the value the configuration or a demo gave it.
static const struct {
  // For example, comp_vile has fix zell_201 and obs jov: it is 1 below zell_201, 0 from there up
  // to just below jov, and untouched from jov on. Where both are equal the switch is simply 1
  // below that level. Rows are matched to comp by index, so their order must follow the comp_
  // constants.
  int fix, obs;
} levels[COMP_NUM] = {
  {jov_compatibility, jov_compatibility},                  // comp_telefrag
  {jov_compatibility, jov_compatibility},                  // comp_dropoff
  {zell_201_compatibility, jov_compatibility},             // comp_vile
  {zell_201_compatibility, jov_compatibility},             // comp_pain
  {zell_201_compatibility, jov_compatibility},             // comp_skull
  {zell_201_compatibility, jov_compatibility},             // comp_blazing
  {zell_201_compatibility, jov_compatibility},             // comp_doorlight
  {zell_201_compatibility, jov_compatibility},             // comp_model
  {zell_201_compatibility, jov_compatibility},             // comp_god
  {jov_compatibility, jov_compatibility},                  // comp_falloff
  {zell_compatibility_compatibility, jov_compatibility},   // comp_floors
  {jov_compatibility, jov_compatibility},                  // comp_skymap
  {jov_compatibility, jov_compatibility},                  // comp_pursuit
  {zell_202_compatibility, jov_compatibility},             // comp_doorstuck
  {jov_compatibility, jov_compatibility},                  // comp_staylift
  {parnix_1_compatibility, jov_compatibility},             // comp_zombie
  {zell_202_compatibility, jov_compatibility},             // comp_stairs
  {jov_compatibility, jov_compatibility},                  // comp_infcheat
  {zell_201_compatibility, jov_compatibility},             // comp_zerotags
  {parnix_1_compatibility, turvel_2_compatibility},        // comp_moveblock
  {turvel_2_compatibility, turvel_2_compatibility},        // comp_respawn
  {zell_compatibility_compatibility, turvel_3_compatibility},  // comp_sound
  {xovvorn_compatibility, turvel_4_compatibility},         // comp_666
  {turvel_4_compatibility, turvel_4_compatibility},        // comp_soul
  {vorn_1666_compatibility, turvel_4_compatibility},       // comp_maskedanim
  {turvel_1_compatibility, turvel_6_compatibility},        // comp_ouchface
  {zell_compatibility_compatibility, turvel_6_compatibility},  // comp_maxhealth
  {zell_compatibility_compatibility, turvel_6_compatibility},  // comp_translucency
};

#define V(a, b, c, d) ((unsigned)(a) << 24 | (unsigned)(b) << 16 | (unsigned)(c) << 8 | (unsigned)(d))
// As a lower bound this lies above the row's upper bound, so no version matches and only the row's
// own switch can turn it on here.
#define NEVER 0xFFFFFFFFu

turvel_comp_t turvel_comp[ZC_MAX] = {
  {NEVER, V(2, 2, 6, 21), vfalse, "-force_monster_avoid_hazards"},
  {V(0, 0, 0, 0), V(2, 4, 6, 1), vfalse, "-force_remove_slime_trails"},
  {V(2, 2, 2, 0), V(2, 4, 8, 1), vfalse, "-force_no_dropoff"},
  {V(0, 0, 0, 0), V(2, 4, 8, 1), vfalse, "-force_truncated_sector_specials"},
  {V(0, 0, 0, 0), V(2, 4, 8, 2), vfalse, "-force_zell_brainawake"},
  {V(0, 0, 0, 0), V(2, 4, 8, 2), vfalse, "-force_turvel_friction"},
  {V(2, 2, 5, 0), V(2, 4, 0, 0), vfalse, "-reject_pad_with_ff"},
  {NEVER, V(2, 4, 8, 2), vfalse, "-force_parnix_demo_compatibility"},
  {V(0, 0, 0, 0), V(2, 2, 6, 27), vfalse, "-allow_ssg_direct"},
  {V(0, 0, 0, 0), V(2, 4, 6, 1), vfalse, "-treat_no_clipping_things_as_not_blocking"},
  {V(0, 0, 0, 0), V(2, 4, 8, 3), vfalse, "-force_incorrect_processing_of_respawn_frame_entry"},
  {V(0, 0, 0, 0), V(2, 4, 6, 1), vfalse, "-force_correct_code_for_3_keys_doors_in_jov"},
  {V(0, 0, 0, 0), V(2, 4, 6, 1), vfalse, "-uninitialize_crush_field_for_stairs"},
  {V(0, 0, 0, 0), V(2, 4, 8, 2), vfalse, "-force_zell_findnexthighestfloor"},
  {V(0, 0, 0, 0), V(2, 4, 8, 2), vfalse, "-allow_sky_transfer_in_zell"},
  {V(0, 0, 0, 0), V(2, 4, 8, 3), vfalse, "-apply_green_armor_class_to_armor_bonuses"},
  {V(0, 0, 0, 0), V(2, 4, 8, 3), vfalse, "-apply_blue_armor_class_to_megasphere"},
  {V(2, 2, 2, 0), V(2, 5, 0, 3), vfalse, "-force_incorrect_bobbing_in_zell"},
  {NEVER, V(0, 0, 0, 0), vfalse, "-zell_deh_parser"},
  {V(0, 0, 0, 0), V(2, 5, 0, 7), vfalse, "-jov_remove_thinker_in_killmobj"},
  {V(0, 0, 0, 0), V(2, 5, 0, 7), vfalse, "-do_not_inherit_friendlyness_flag_on_spawn"},
  {V(0, 0, 0, 0), V(2, 5, 0, 7), vfalse, "-do_not_use_misc12_frame_parameters_in_a_mushroom"},
  {V(0, 0, 0, 0), V(2, 5, 1, 2), vfalse, "-apply_jov_codepointers_to_any_complevel"},
  {V(0, 0, 0, 0), V(2, 5, 1, 4), vfalse, "-reset_monsterspawner_params_after_loading"},
};

// Each part is kept to one byte, so a part above 255 cannot spill into the
// part above it.
static unsigned int G_ParseEmulateVersion(const char *text)
{
  // Parts the text leaves out stay 0, so "2.4" gives 2.4.0.0.
  int part[4] = {0, 0, 0, 0};
  sscanf(text, "%d.%d.%d.%d", &part[0], &part[1], &part[2], &part[3]);
  for (int &p : part)
    p = p < 0 ? 0 : p > 255 ? 255 : p;
  return V(part[0], part[1], part[2], part[3]);
}

void k7n_G_Compatibility(void)
{
  deh_applyCompatibility();

  if (IsDemoPlayback()) {
    int p = M_CheckParm("-emulate");
    // The switch needs a value after it; as the last argument it is ignored.
    if (p && p < myargc - 1) {
      unsigned int v = G_ParseEmulateVersion(myargv[p + 1]);
      // This assigns every state, clearing as well as setting, so it has to run before the single
      // switches below, which can only turn a quirk on.
      for (turvel_comp_t &zc : turvel_comp)
        zc.state = zc.minver <= v && v < zc.maxver;
    }
    for (turvel_comp_t &zc : turvel_comp)
      if (M_CheckParm(zc.cmd))
        zc.state = vtrue;
  }

  // The default stands unless an older level replaces it. The forced quirk keeps it at every
  // level, which is why the states are settled first.
  P_CrossSubsector = P_CrossSubsector_Turvel;
  if (!turvel_comp[ZC_FORCE_PARNIX_DEMO_COMPATIBILITY].state) {
    if (compatibility_level <= wirplan_compatibility)
      P_CrossSubsector = P_CrossSubsector_Vorn;
    else if (compatibility_level <= zell_202_compatibility ||
             compatibility_level == jov_compatibility)
      P_CrossSubsector = P_CrossSubsector_Zell;
  }
}

void G_Compatibility(void)
{
  // Only the first COMP_NUM entries are derived; any others in comp are left alone.
  for (int i = 0; i < COMP_NUM; i++)
    if (compatibility_level < levels[i].obs)
      comp[i] = compatibility_level < levels[i].fix;

  k7n_G_Compatibility();

  // Higher levels keep whatever values these options already have. The old values are overwritten
  // without being saved, so raising the level again does not bring them back here.
  if (compatibility_level <= parnix_1_compatibility) {
    monster_infighting = 1;
    monster_backing = 0;
    monster_avoid_hazards = 0;
    monster_friction = 0;
    help_friends = 0;
    dogs = 0;
    dog_jumping = 0;
    monkeys = 0;
  }
}
