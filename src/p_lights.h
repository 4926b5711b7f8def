// Light effects: the flickering, flashing, strobing and glowing sectors
// spawned at level start, and the line actions that set tagged sectors'
// lights once.
#ifndef P_LIGHTS_H
#define P_LIGHTS_H

#include "m_fixed.h"
#include "p_tick.h"
#include "r_defs.h"

#define GLOWSPEED 8
#define STROBEBRIGHT 5
#define FASTDARK 15
#define SLOWDARK 35

typedef struct {
  thinker_t thinker;  // T_FireFlicker
  sector_t *sector;
  int count;
  int maxlight;
  int minlight;
} fireflicker_t;

typedef struct {
  thinker_t thinker;  // T_LightFlash
  sector_t *sector;
  int count;
  int maxlight;
  int minlight;
  int maxtime;
  int mintime;
} lightflash_t;

typedef struct {
  thinker_t thinker;  // T_StrobeFlash
  sector_t *sector;
  int count;
  int minlight;
  int maxlight;
  int darktime;
  int brighttime;
} strobe_t;

typedef struct {
  thinker_t thinker;  // T_Glow
  sector_t *sector;
  int minlight;
  int maxlight;
  int direction;
} glow_t;

void T_FireFlicker(void *thinker);  // a fireflicker_t
void T_LightFlash(void *thinker);  // a lightflash_t
void T_StrobeFlash(void *thinker);  // a strobe_t
void T_Glow(void *thinker);  // a glow_t

void P_SpawnFireFlicker(sector_t *sector);
void P_SpawnLightFlash(sector_t *sector);
void P_SpawnStrobeFlash(sector_t *sector, int fastOrSlow, int inSync);
void P_SpawnGlowingLight(sector_t *sector);

int EV_StartLightStrobing(line_t *line);
int EV_TurnTagLightsOff(line_t *line);
// bright 0: each sector takes its brightest neighbour's light.
int EV_LightTurnOn(line_t *line, int bright);
// level 0..FRACUNIT: between the darkest and the brightest of each tagged
// sector and its neighbours.
int EV_LightTurnOnPartway(line_t *line, fixed_t level);

#endif
