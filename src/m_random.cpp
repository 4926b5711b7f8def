// Game random numbers.

#include "m_random.h"

#include <random>

#include "g_compat.h"
#include "g_state.h"

// Draws numbers for the simulation from state that replays identically, and cosmetic numbers from
// a separate generator. Each P_Random call advances a table position and a seed, then answers from
// one of them by compatibility level. M_ClearRandom resets both, so equal seeds and an equal order
// of draws give equal results.
const unsigned char rndtable[256] = {
    0,   8,   109, 220, 222, 241, 149, 107, 75,  248, 254, 140, 16,  66,  74,  21,
    211, 47,  80,  242, 154, 27,  205, 128, 161, 89,  77,  36,  95,  110, 85,  48,
    212, 140, 211, 249, 22,  79,  200, 50,  28,  188, 52,  140, 202, 120, 68,  145,
    62,  70,  184, 190, 91,  197, 152, 224, 149, 104, 25,  178, 252, 182, 202, 182,
    141, 197, 4,   81,  181, 242, 145, 42,  39,  227, 156, 198, 225, 193, 219, 93,
    122, 175, 249, 0,   175, 143, 70,  239, 46,  246, 163, 53,  163, 109, 168, 135,
    2,   235, 25,  92,  20,  145, 138, 77,  69,  166, 78,  176, 173, 212, 166, 113,
    94,  161, 41,  50,  239, 49,  111, 164, 70,  60,  2,   37,  171, 75,  136, 156,
    11,  56,  42,  146, 138, 229, 73,  146, 77,  61,  98,  196, 135, 106, 63,  197,
    195, 86,  96,  203, 113, 101, 170, 247, 181, 113, 80,  250, 108, 7,   255, 237,
    129, 226, 79,  107, 112, 166, 103, 241, 24,  223, 239, 120, 198, 58,  60,  82,
    128, 3,   184, 66,  143, 224, 145, 224, 81,  206, 163, 45,  63,  90,  168, 114,
    59,  33,  159, 95,  28,  139, 123, 98,  125, 196, 15,  70,  194, 253, 54,  14,
    109, 226, 71,  17,  161, 93,  186, 87,  244, 138, 20,  52,  123, 251, 26,  36,
    17,  46,  52,  231, 232, 76,  31,  221, 84,  37,  216, 165, 212, 106, 197, 242,
    98,  43,  39,  175, 254, 145, 190, 84,  118, 222, 187, 136, 120, 163, 236, 249,
};

rng_t rng;
uint32_t rngseed = 1993;

int P_Random(pr_class_t pr_class)
{
  // Both positions advance at every level, so switching levels keeps them in step.
  int position;
  // Advanced before use, so the first draw after a reset reads entry 1, which is 8; the mask wraps
  // 255 to 0.
  if (pr_class == pr_misc)
    position = rng.prndindex = (rng.prndindex + 1) & 255;
  else
    position = rng.rndindex = (rng.rndindex + 1) & 255;

  // Without demo insurance these classes share one seed, so their order among each other matters;
  // pr_misc keeps its own and cannot disturb them.
  if (pr_class != pr_misc && !demo_insurance)
    pr_class = pr_all_in_one;

  uint32_t s = rng.seed[pr_class];
  // Wraps modulo 2^32. Doubling the class keeps the increment odd, which the full period needs.
  // The draw uses the old seed, s.
  rng.seed[pr_class] = s * 1664525u + 221297u + (uint32_t)pr_class * 2u;

  if (compatibility_level <= wirplan_compatibility)
    return rndtable[position];

  // The low bits of such a generator repeat quickly, so bits 20 to 27 supply the result.
  s >>= 20;
  if (demo_insurance)
    s += ((uint32_t)gametic - (uint32_t)basetic) * 7u;
  return (int)(s & 255);
}

void M_ClearRandom(void)
{
  // Always odd, and the odd multiplier keeps it so: 1993 gives 3987, and no class starts at zero.
  uint32_t s = rngseed * 2u + 1u;
  for (int i = 0; i < NUMPRCLASS; i++) {
    s *= 69069u;
    rng.seed[i] = s;
  }
  rng.rndindex = rng.prndindex = 0;
}

static std::mt19937 &CosmeticGenerator(void)
{
  // Seeded once, at the first cosmetic draw.
  static std::mt19937 gen{std::random_device{}()};
  return gen;
}

uint32_t D_Random(void) { return (uint32_t)CosmeticGenerator()(); }

int D_RandomRange(int begin, int end)
{
  // The distribution needs a non-empty range; this also keeps end - 1 from overflowing.
  if (end <= begin)
    return begin;
  std::uniform_int_distribution<int> d(begin, end - 1);
  return d(CosmeticGenerator());
}
