// Game random numbers: one synchronised generator for every random decision
// of the simulation, and an unsynchronised one for cosmetic effects.
#ifndef M_RANDOM_H
#define M_RANDOM_H

#include <cstdint>

// The kind of decision a draw is for. The order of draws and their classes
// are part of the demo format: never renumber.
typedef enum {
  pr_skullfly,      // 0
  pr_damage,
  pr_crush,
  pr_genlift,
  pr_killtics,
  pr_damagemobj,    // 5
  pr_painchance,
  pr_lights,
  pr_explode,
  pr_respawn,
  pr_lastlook,      // 10
  pr_spawnthing,
  pr_spawnpuff,
  pr_spawnblood,
  pr_missile,
  pr_shadow,        // 15
  pr_plats,
  pr_punch,
  pr_punchangle,
  pr_saw,
  pr_plasma,        // 20
  pr_gunshot,
  pr_misfire,
  pr_shotgun,
  pr_bfg,
  pr_slimehurt,     // 25
  pr_dmspawn,
  pr_missrange,
  pr_trywalk,
  pr_newchase,
  pr_newchasedir,   // 30
  pr_see,
  pr_facetarget,
  pr_posattack,
  pr_sposattack,
  pr_cposattack,    // 35
  pr_spidrefire,
  pr_troopattack,
  pr_sargattack,
  pr_headattack,
  pr_bruisattack,   // 40
  pr_tracer,
  pr_skelfist,
  pr_scream,
  pr_brainscream,
  pr_cposrefire,    // 45
  pr_brainexp,
  pr_spawnfly,
  pr_misc,          // 48: its own table position, free for the screens
  pr_all_in_one,    // 49: the seed every class shares without demo insurance
  pr_opendoor,      // 50
  pr_targetsearch,
  pr_friends,
  pr_threshold,
  pr_skiptarget,
  pr_enemystrafe,   // 55
  pr_avoidcrush,
  pr_stayonlift,
  pr_helpfriend,
  pr_dropoff,
  pr_randomjump,    // 60
  pr_defect,
  NUMPRCLASS        // 62
} pr_class_t;

// The generator's whole state; savegames and network states carry it.
typedef struct {
  uint32_t seed[NUMPRCLASS];
  int rndindex;   // table position of every class but pr_misc
  int prndindex;  // table position of pr_misc
} rng_t;

extern rng_t rng;
extern uint32_t rngseed;  // the game's seed, 1993 until a game sets it
extern const unsigned char rndtable[256];

// 0..255, from the table at the oldest compatibility levels, else from the
// class's seed.
int P_Random(pr_class_t pr_class);
// Seeds every class from rngseed; called when a new game starts.
void M_ClearRandom(void);

// Unsynchronised: never use these for anything the simulation decides.
uint32_t D_Random(void);
// An integer in [begin, end); begin when the range is empty.
int D_RandomRange(int begin, int end);

#endif
