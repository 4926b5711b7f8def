// Light effects.
//
// Sections:
//   1. The light thinkers
//   2. Spawning them
//   3. Line actions on tagged sectors' lights
//
// The flicker, the flash and the unsynchronised strobe draw from pr_lights
// in the order below; a level's lights share that stream, so their order of
// creation and of thinking is part of every demo.

#include "p_lights.h"

#include "g_compat.h"
#include "m_random.h"
#include "p_setup.h"
#include "p_spec.h"
#include "z_zone.h"

// ---------------------------------------------------------------------------
// 1. The light thinkers
// ---------------------------------------------------------------------------

void T_FireFlicker(void *thinker)
{
  fireflicker_t *flick = (fireflicker_t *)thinker;
  // Runs down to zero, so the flicker acts on every fourth tic; the other tics draw no random
  // number.
  if (--flick->count)
    return;
  int amount = (P_Random(pr_lights) & 3) * 16;
  // The test subtracts from the present level, the result from maxlight. With maxlight 160 and
  // minlight 96, a draw of 48 at 160 gives 112; at 96 a draw of 16 or more stays at 96, and only a
  // draw of 0 goes back to 160.
  if (flick->sector->lightlevel - amount < flick->minlight)
    flick->sector->lightlevel = (short)flick->minlight;
  else
    flick->sector->lightlevel = (short)(flick->maxlight - amount);
  flick->count = 4;
}

void T_LightFlash(void *thinker)
{
  lightflash_t *flash = (lightflash_t *)thinker;
  if (--flash->count)
    return;
  if (flash->sector->lightlevel == flash->maxlight) {
    flash->sector->lightlevel = (short)flash->minlight;
    // The times are bit masks, not ranges: the 7 set at spawning gives 1 to 8 dark tics, while the
    // 64 of maxtime keeps a single bit and gives 1 or 65 bright tics. The added 1 keeps the count
    // from starting at 0, which the decrement would carry below zero.
    flash->count = (P_Random(pr_lights) & flash->mintime) + 1;
  } else {
    flash->sector->lightlevel = (short)flash->maxlight;
    flash->count = (P_Random(pr_lights) & flash->maxtime) + 1;
  }
}

void T_StrobeFlash(void *thinker)
{
  strobe_t *flash = (strobe_t *)thinker;
  if (--flash->count)
    return;
  if (flash->sector->lightlevel == flash->minlight) {
    flash->sector->lightlevel = (short)flash->maxlight;
    flash->count = flash->brighttime;
  } else {
    flash->sector->lightlevel = (short)flash->minlight;
    flash->count = flash->darktime;
  }
}

// Moves the level by one step a tic and turns at the limits. A step that reaches a limit is taken
// back, so the level holds for that tic and never rests on minlight; with equal limits it does not
// change at all.
void T_Glow(void *thinker)
{
  glow_t *g = (glow_t *)thinker;
  sector_t *sec = g->sector;
  switch (g->direction) {
  case -1:
    sec->lightlevel -= GLOWSPEED;
    if (sec->lightlevel <= g->minlight) {
      sec->lightlevel += GLOWSPEED;
      g->direction = 1;
    }
    break;
  case 1:
    sec->lightlevel += GLOWSPEED;
    if (sec->lightlevel >= g->maxlight) {
      sec->lightlevel -= GLOWSPEED;
      g->direction = -1;
    }
    break;
  }
}

// ---------------------------------------------------------------------------
// 2. Spawning them
// ---------------------------------------------------------------------------

// A light thinker of `size` bytes; the sector keeps only the generalised
// bits of its special.
static void *NewLight(sector_t *sector, size_t size, think_t think)
{
  // The block is used both as a thinker_t and as the caller's light type, so each light type must
  // begin with its thinker. The caller fills in the other fields, which start as zero.
  thinker_t *th = (thinker_t *)Z_Calloc(1, size, PU_LEVSPEC, NULL);
  sector->special &= ~31;
  P_AddThinker(th);
  th->function = think;
  return th;
}

void P_SpawnFireFlicker(sector_t *sector)
{
  fireflicker_t *flick =
      (fireflicker_t *)NewLight(sector, sizeof(fireflicker_t), T_FireFlicker);
  flick->sector = sector;
  flick->maxlight = sector->lightlevel;
  flick->minlight = P_FindMinSurroundingLight(sector, sector->lightlevel) + 16;
  flick->count = 4;
}

void P_SpawnLightFlash(sector_t *sector)
{
  lightflash_t *flash =
      (lightflash_t *)NewLight(sector, sizeof(lightflash_t), T_LightFlash);
  flash->sector = sector;
  flash->maxlight = sector->lightlevel;
  flash->minlight = P_FindMinSurroundingLight(sector, sector->lightlevel);
  flash->maxtime = 64;
  flash->mintime = 7;
  flash->count = (P_Random(pr_lights) & flash->maxtime) + 1;
}

void P_SpawnStrobeFlash(sector_t *sector, int fastOrSlow, int inSync)
{
  strobe_t *flash = (strobe_t *)NewLight(sector, sizeof(strobe_t), T_StrobeFlash);
  flash->sector = sector;
  flash->darktime = fastOrSlow;
  flash->brighttime = STROBEBRIGHT;
  flash->maxlight = sector->lightlevel;
  flash->minlight = P_FindMinSurroundingLight(sector, sector->lightlevel);
  // Without a darker neighbour both levels would be equal and nothing would blink, so the dark
  // phase drops to 0.
  if (flash->minlight == flash->maxlight)
    flash->minlight = 0;
  // A synchronised strobe draws no random number and first changes on its first tic, so strobes
  // started together with equal dark times stay in step. The others wait 1 to 8 tics.
  flash->count = inSync ? 1 : (P_Random(pr_lights) & 7) + 1;
}

void P_SpawnGlowingLight(sector_t *sector)
{
  glow_t *g = (glow_t *)NewLight(sector, sizeof(glow_t), T_Glow);
  g->sector = sector;
  g->minlight = P_FindMinSurroundingLight(sector, sector->lightlevel);
  g->maxlight = sector->lightlevel;
  g->direction = -1;
}

// ---------------------------------------------------------------------------
// 3. Line actions on tagged sectors' lights
// ---------------------------------------------------------------------------

int EV_StartLightStrobing(line_t *line)
{
  for (int secnum = -1; (secnum = P_FindSectorFromLineTag(line, secnum)) >= 0;) {
    sector_t *sec = &sectors[secnum];
    // A sector whose light already has a thinker is left alone; two would fight over one level.
    if (P_SectorActive(lighting_special, sec))
      continue;
    P_SpawnStrobeFlash(sec, SLOWDARK, 0);
  }
  return 1;
}

int EV_TurnTagLightsOff(line_t *line)
{
  for (int secnum = -1; (secnum = P_FindSectorFromLineTag(line, secnum)) >= 0;) {
    sector_t *sec = &sectors[secnum];
    // Starting from the sector's own level means this can only darken. Levels are written during
    // the walk, so a later tagged sector sees neighbours that were already darkened.
    int min = sec->lightlevel;
    for (int i = 0; i < sec->linecount; i++) {
      const sector_t *other = getNextSector(sec->lines[i], sec);
      if (other && other->lightlevel < min)
        min = other->lightlevel;
    }
    sec->lightlevel = (short)min;
  }
  return 1;
}

int EV_LightTurnOn(line_t *line, int bright)
{
  for (int secnum = -1; (secnum = P_FindSectorFromLineTag(line, secnum)) >= 0;) {
    sector_t *sec = &sectors[secnum];
    int tbright = bright;
    // A bright of 0 asks for the brightest neighbour. The sector's own level does not count: one
    // at 200 beside 128 and 160 drops to 160.
    if (!bright)
      for (int i = 0; i < sec->linecount; i++) {
        const sector_t *other = getNextSector(sec->lines[i], sec);
        if (other && other->lightlevel > tbright)
          tbright = other->lightlevel;
      }
    sec->lightlevel = (short)tbright;
    // The older engines took the brightest neighbour of any tagged sector.
    if (comp[comp_model])
      bright = tbright;
  }
  return 1;
}

int EV_LightTurnOnPartway(line_t *line, fixed_t level)
{
  if (level < 0)
    level = 0;
  if (level > FRACUNIT)
    level = FRACUNIT;
  for (int secnum = -1; (secnum = P_FindSectorFromLineTag(line, secnum)) >= 0;) {
    sector_t *sec = &sectors[secnum];
    int bright = 0, min = sec->lightlevel;
    for (int i = 0; i < sec->linecount; i++) {
      const sector_t *other = getNextSector(sec->lines[i], sec);
      if (!other)
        continue;
      if (other->lightlevel > bright)
        bright = other->lightlevel;
      if (other->lightlevel < min)
        min = other->lightlevel;
    }
    // Blends the darkest level, own included, with the brightest neighbour. At half of FRACUNIT,
    // an own level of 128 beside 96 and 192 gives 144. The clamping above keeps the result between
    // the two.
    sec->lightlevel = (short)((level * bright + (FRACUNIT - level) * min) >> FRACBITS);
  }
  return 1;
}
