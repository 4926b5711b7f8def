// Overflow emulation: what the first engine read or overwrote when some of its
// fixed-size arrays ran over, reproduced at the compatibility levels of that
// engine because demos recorded with it depend on the effects.
#ifndef P_OVERFLOW_H
#define P_OVERFLOW_H

#include "m_fixed.h"
#include "p_maputl.h"
#include "r_defs.h"
#include "vtypes.h"

typedef enum overrun_list_s {
  OVERFLOW_SPECHIT,
  OVERFLOW_REJECT,
  OVERFLOW_INTERCEPT,
  OVERFLOW_PLYERINGAME,
  OVERFLOW_DONUT,
  OVERFLOW_MISSEDBACKSIDE,
  OVERFLOW_MAX
} overrun_list_t;

typedef struct overrun_param_s {
  int warn;            // report the overflow (configuration)
  int emulate;         // reproduce it (configuration)
  int footer;          // a demo footer gave its own setting
  int footer_emulate;  // that setting
  int promted;         // warned about in this run
  int shit_happens;    // happened in this run
} overrun_param_t;

extern overrun_param_t overflows[OVERFLOW_MAX];
extern const char *overflow_cfgname[OVERFLOW_MAX];  // the emulate keys, in kind order

static inline int EMULATE(int o)
{
  return overflows[o].footer ? overflows[o].footer_emulate : overflows[o].emulate;
}
static inline int PROCESS(int o) { return overflows[o].warn || EMULATE(o); }

// The special-line overflow's view of the position check.
typedef struct spechit_overrun_param_s {
  line_t *line;
  line_t **spechit;
  int *numspechit;
  fixed_t *tmbbox;
  fixed_t *tmfloorz;
  fixed_t *tmceilingz;
  vboolean *crushchange;
  vboolean *nofit;
} spechit_overrun_param_t;

// The base address of the first engine's lines, from which the fake values
// of the special-line overflow are made; 0 until first needed. A demo footer
// may set it first.
extern unsigned int spechit_baseaddr;

void ShowOverflowWarning(overrun_list_t overflow, int fatal, const char *params, ...);
void InterceptsOverrun(int num_intercepts, intercept_t *intercept);
void InterceptsMemoryOverrun(int location, int value);
vboolean PlayeringameOverrun(const mapthing_t *mthing);
void SpechitOverrun(spechit_overrun_param_t *params);
void RejectOverrun(int rejectlump, const byte **rejectmatrix, int totallines);
vboolean DonutOverrun(fixed_t *pfloorheight, short *pfloorpic);
vboolean MissedBackSideOverrun(line_t *line);
sector_t *GetSectorAtNullAddress(void);
vboolean GetMemoryValue(unsigned int offset, void *value, int size);

#endif
