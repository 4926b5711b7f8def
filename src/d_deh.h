// The patch module: the start-up snapshot, the code-pointer names, the
// compatibility adjustments of the patchable limits, and the reader of
// DeHackEd and QPX patches that change the built-in tables.
#ifndef D_DEH_H
#define D_DEH_H

#include <cstdint>
#include <cstdio>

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

// Reads one patch, the file `filename` or, when that is null, the lump
// `lumpnum`, logging what it does into `outfilename` ("-" standard output;
// null or empty: no log of its own, an open one is shared). Ends with
// deh_applyCompatibility. Nothing at start-up calls it: patches are queued,
// never applied, so that demos and peers see the built-in tables.
void ProcessDehFile(const char *filename, const char *outfilename, int lumpnum);

// A line's key and value: 0 without "=", 1 for a number, 2 for a text
// (number 0). `key` receives at most DEH_MAXKEYLEN - 1 characters.
#define DEH_MAXKEYLEN 32
int deh_GetData(char *s, char *key, int64_t *value, char **strval);

// Sets "Thing" value keyIndex (an index of the 24 thing keys) of a type;
// false when the value is not stored (an index out of its range).
vboolean setMobjInfoValue(int type, int keyIndex, int64_t value);
// A numeric "Bits" value in the object flags' own bit order.
uint64_t getConvertedDEHBits(int64_t bits);

// Replaces one string of the table: by key when key is given, else the one
// whose built-in text is lookfor (letter case ignored either way); "\n" in
// newstring becomes a line break. Whether one was found.
vboolean deh_procStringSub(const char *key, const char *lookfor, const char *newstring, FILE *log);

#endif
