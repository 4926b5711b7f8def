// Fixed-point arithmetic: signed 32-bit numbers with 16 fraction bits.
// Results are bit-exact on every machine: demos and network games replay the
// simulation from commands alone, so these are inline and identical everywhere.
#ifndef M_FIXED_H
#define M_FIXED_H

#include <cstdint>

#define FRACBITS 16
#define FRACUNIT (1 << FRACBITS)

typedef int32_t fixed_t;

// |x| in wrapping 32-bit arithmetic: the most negative number stays negative,
// which the saturation test of FixedDiv relies on.
static inline int32_t D_abs(int32_t x)
{
  uint32_t m = (uint32_t)(x >> 31);
  return (int32_t)(((uint32_t)x ^ m) - m);
}

static inline fixed_t FixedMul(fixed_t a, fixed_t b)
{
  return (fixed_t)(uint32_t)(((int64_t)a * b) >> FRACBITS);
}

// Saturates when the quotient would not fit. The saturation test lets only a
// divisor of 0 with the most negative dividend through (|INT_MIN| stays
// negative); that case also saturates here rather than trap.
static inline fixed_t FixedDiv(fixed_t a, fixed_t b)
{
  if ((D_abs(a) >> 14) >= D_abs(b) || b == 0)
    return ((a ^ b) >> 31) ? INT32_MIN : INT32_MAX;
  return (fixed_t)(((int64_t)a * FRACUNIT) / b);
}

// The remainder of a by b taken into [0, b) for a positive b; a power of two
// (or 0) masks. Done in 64 bits so that no operand pair can trap.
static inline fixed_t FixedMod(fixed_t a, fixed_t b)
{
  uint32_t ub = (uint32_t)b;
  if ((ub & (ub - 1)) == 0)
    return (fixed_t)((uint32_t)a & (ub - 1));
  int64_t r = (int64_t)a % b;
  if (r < 0)
    r += b;
  return (fixed_t)r;
}

#endif
