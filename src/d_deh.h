// The patch module's start-up snapshot, its code-pointer names and the
// compatibility adjustments of the patchable limits.
#ifndef D_DEH_H
#define D_DEH_H

#include "info.h"
#include "sounds.h"
#include "vtypes.h"

// A code-pointer name that patches use, and its action.
typedef struct deh_qpxptr_s {
  actionf_t cptr;
  const char *lookup;
} deh_qpxptr;

// 87 names and a terminator row, A_NULL, which has no action.
#define DEH_NUMQPXPTRS 88
extern deh_qpxptr deh_qpxptrs[DEH_NUMQPXPTRS];

// What patches may rename or re-point, as built in: patches always refer to
// things by these.
extern actionf_t deh_codeptr[NUMSTATES];
extern char *deh_spritenames[NUMSPRITES + 1];  // the last entry NULL
extern char *deh_soundnames[NUMSFX + 1];      // entries 0 and NUMSFX NULL
extern char *deh_musicnames[NUMMUSIC + 1];    // entries 0 and NUMMUSIC NULL

// Values a patch set, and whether it set them.
extern int deh_maxhealth, deh_max_soul, deh_mega_health;
extern vboolean IsDehMaxHealth, IsDehMaxSoul, IsDehMegaHealth;
extern vboolean DEH_mobjinfo_bits[NUMMOBJTYPES];  // a patch set this type's flags
extern vboolean deh_pars;  // a patch set par times

// Same-kind projectiles hurt when 1 ("Monsters Infight" 221; 202 makes it 0).
extern int monsters_infight;

// The health limits in effect.
extern int maxhealth, maxhealthbonus, max_soul, mega_health;

// Once, at start-up, before any WAD file is read.
void D_BuildQPXTables(void);
// Re-derive the limits, the lost soul's kill flag and the translucency for the
// current level and video mode, keeping whatever a patch set. Idempotent.
void deh_applyCompatibility(void);
void deh_changeCompTranslucency(void);

#endif
