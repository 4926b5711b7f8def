// Running averages.

#include "m_avg.h"

#include <cstdint>

#include "z_zone.h"

avg_t *M_AverageNew(void)
{
  return (avg_t *)Z_Calloc(1, sizeof(avg_t), PU_STATIC, NULL);
}

void M_AverageInit(avg_t *avg)
{
  avg->count = 0;
  avg->value = 0;
}

// The weighted sum is formed in 64 bits: a server feeds one point per tic, and
// count * value would wrap 32 bits within the hour. Until then the result is
// the same as with 32-bit unsigned arithmetic.
int M_AverageUpdate(avg_t *avg, int new_data_point)
{
  uint64_t old_count = avg->count;
  avg->count++;
  uint64_t sum = (uint64_t)(uint32_t)new_data_point + old_count * (uint32_t)avg->value;
  avg->value = (int)(uint32_t)(sum / avg->count);
  return avg->value;
}
