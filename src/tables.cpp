// Binary angles and the trigonometric tables of fine angles.

#include "tables.h"

#include "lprintf.h"
#include "w_wad.h"

fixed_t finesine[5 * FINEANGLES / 4];
fixed_t finetangent[FINEANGLES / 2];
angle_t tantoangle[SLOPERANGE + 1];

int SlopeDiv(uint32_t num, uint32_t den)
{
  if (den < 512)
    return SLOPERANGE;
  uint32_t ans = (num << 3) / (den >> 8);
  return ans <= SLOPERANGE ? (int)ans : SLOPERANGE;
}

static void LoadTable(const char *name, void *table, int bytes)
{
  int lump = W_CheckNumForName(name, ns_turvel);
  if (lump == -1)
    I_Error("Failed to locate trig tables");
  if (W_LumpLength(lump) != bytes)
    I_Error("R_LoadTrigTables: Invalid %s", name);
  W_ReadLump(lump, table);
}

static void SwapTable(uint32_t *t, int n)
{
  for (int i = 0; i < n; i++) {
    uint32_t u = t[i];
    t[i] = (u >> 24) | ((u >> 8) & 0xff00u) | ((u << 8) & 0xff0000u) | (u << 24);
  }
}

void R_LoadTrigTables(void)
{
  LoadTable("SINETABL", finesine, (int)sizeof(finesine));
  LoadTable("TANGTABL", finetangent, (int)sizeof(finetangent));
  LoadTable("TANTOANG", tantoangle, (int)sizeof(tantoangle));

  // The lumps hold little-endian numbers; a known small entry of the sine
  // tells whether this machine read them the right way round.
  lprintf(LO_INFO, "Endianness...");
  if (finesine[1] > 11 && finesine[1] < 99) {
    lprintf(LO_INFO, "ok.");
    return;
  }
  SwapTable((uint32_t *)finesine, 5 * FINEANGLES / 4);
  SwapTable((uint32_t *)finetangent, FINEANGLES / 2);
  SwapTable(tantoangle, SLOPERANGE + 1);
  lprintf(LO_INFO, "corrected.");
}
