// Line and sector specials. Stand-in until the specials are built.

#include "p_spec.h"

#include "p_setup.h"

void P_UpdateSpecials(void) {}
vboolean P_UseSpecialLine(mobj_t *, line_t *, int) { return vfalse; }
void P_ShootSpecialLine(mobj_t *, line_t *) {}

// A walk over every line until the tag chains are built with the specials;
// the chains give the same lines in the same order.
int P_FindLineFromLineTag(const line_t *line, int start)
{
  for (int i = start + 1; i < numlines; i++)
    if (lines[i].tag == line->tag)
      return i;
  return -1;
}
