// The patch module: the start-up snapshot, the code-pointer names, the
// compatibility adjustments, and the patch reader.
//
// Sections: the snapshot and the adjustments; input and line parsing; the
// block table and ProcessDehFile; the classic blocks; the QPX sections.
//
// The reader takes a patch as outside input. Every value that indexes a
// table (a state, sprite, sound, ammunition kind, lump or object type) is
// checked before it is stored, and logged and dropped when out of range;
// every scanned word has a width; included files nest at most 16 deep.
// Everything else keeps the classic reader's behaviour, quirks included
// (the key loses its last character before "="; a bracketed section goes on
// after a blank line), since patches are written against it.

#include "d_deh.h"

#include <cctype>
#include <cstdarg>
#include <cstring>
#include <strings.h>

#include "d_files.h"
#include "d_strings.h"
#include "g_compat.h"
#include "g_level.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_cheat.h"
#include "m_configvars.h"
#include "m_misc.h"
#include "p_inter.h"
#include "p_mobj.h"
#include "p_things.h"
#include "v_video.h"
#include "w_wad.h"
#include "z_zone.h"

// Searched from the top in two directions: deh_procQpxCodePointers goes from name to function,
// deh_actionname from function to name. Each name must begin with "A_", since the first adds that
// prefix before comparing and the second skips two characters. The last row pairs the empty action
// with "A_NULL". DEH_NUMQPXPTRS must equal the number of rows, because the searches read the name
// of each row up to that count.
deh_qpxptr deh_qpxptrs[DEH_NUMQPXPTRS] = {
  {A_Light0, "A_Light0"},
  {A_WeaponReady, "A_WeaponReady"},
  {A_Lower, "A_Lower"},
  {A_Raise, "A_Raise"},
  {A_Punch, "A_Punch"},
  {A_ReFire, "A_ReFire"},
  {A_FirePistol, "A_FirePistol"},
  {A_Light1, "A_Light1"},
  {A_FireShotgun, "A_FireShotgun"},
  {A_Light2, "A_Light2"},
  {A_FireShotgun2, "A_FireShotgun2"},
  {A_CheckReload, "A_CheckReload"},
  {A_OpenShotgun2, "A_OpenShotgun2"},
  {A_LoadShotgun2, "A_LoadShotgun2"},
  {A_CloseShotgun2, "A_CloseShotgun2"},
  {A_FireCGun, "A_FireCGun"},
  {A_GunFlash, "A_GunFlash"},
  {A_FireMissile, "A_FireMissile"},
  {A_Saw, "A_Saw"},
  {A_FirePlasma, "A_FirePlasma"},
  {A_BFGsound, "A_BFGsound"},
  {A_FireBFG, "A_FireBFG"},
  {A_BFGSpray, "A_BFGSpray"},
  {A_Explode, "A_Explode"},
  {A_Pain, "A_Pain"},
  {A_PlayerScream, "A_PlayerScream"},
  {A_Fall, "A_Fall"},
  {A_XScream, "A_XScream"},
  {A_Look, "A_Look"},
  {A_Chase, "A_Chase"},
  {A_FaceTarget, "A_FaceTarget"},
  {A_PosAttack, "A_PosAttack"},
  {A_Scream, "A_Scream"},
  {A_SPosAttack, "A_SPosAttack"},
  {A_VileChase, "A_VileChase"},
  {A_VileStart, "A_VileStart"},
  {A_VileTarget, "A_VileTarget"},
  {A_VileAttack, "A_VileAttack"},
  {A_StartFire, "A_StartFire"},
  {A_Fire, "A_Fire"},
  {A_FireCrackle, "A_FireCrackle"},
  {A_Tracer, "A_Tracer"},
  {A_SkelWhoosh, "A_SkelWhoosh"},
  {A_SkelFist, "A_SkelFist"},
  {A_SkelMissile, "A_SkelMissile"},
  {A_FatRaise, "A_FatRaise"},
  {A_FatAttack1, "A_FatAttack1"},
  {A_FatAttack2, "A_FatAttack2"},
  {A_FatAttack3, "A_FatAttack3"},
  {A_BossDeath, "A_BossDeath"},
  {A_CPosAttack, "A_CPosAttack"},
  {A_CPosRefire, "A_CPosRefire"},
  {A_TroopAttack, "A_TroopAttack"},
  {A_SargAttack, "A_SargAttack"},
  {A_HeadAttack, "A_HeadAttack"},
  {A_BruisAttack, "A_BruisAttack"},
  {A_SkullAttack, "A_SkullAttack"},
  {A_Metal, "A_Metal"},
  {A_SpidRefire, "A_SpidRefire"},
  {A_BabyMetal, "A_BabyMetal"},
  {A_BspiAttack, "A_BspiAttack"},
  {A_Hoof, "A_Hoof"},
  {A_CyberAttack, "A_CyberAttack"},
  {A_PainAttack, "A_PainAttack"},
  {A_PainDie, "A_PainDie"},
  {A_GorbDie, "A_GorbDie"},
  {A_BrainPain, "A_BrainPain"},
  {A_BrainScream, "A_BrainScream"},
  {A_BrainDie, "A_BrainDie"},
  {A_BrainAwake, "A_BrainAwake"},
  {A_BrainSpit, "A_BrainSpit"},
  {A_SpawnSound, "A_SpawnSound"},
  {A_SpawnFly, "A_SpawnFly"},
  {A_BrainExplode, "A_BrainExplode"},
  {A_Detonate, "A_Detonate"},
  {A_Mushroom, "A_Mushroom"},
  {A_Die, "A_Die"},
  {A_Spawn, "A_Spawn"},
  {A_Turn, "A_Turn"},
  {A_Face, "A_Face"},
  {A_Scratch, "A_Scratch"},
  {A_PlaySound, "A_PlaySound"},
  {A_RandomJump, "A_RandomJump"},
  {A_LineEffect, "A_LineEffect"},
  {A_FireOldBFG, "A_FireOldBFG"},
  {A_BetaSkullAttack, "A_BetaSkullAttack"},
  {A_Stop, "A_Stop"},
  {{}, "A_NULL"},
};

// Each state's action as it was before the first patch. "Pointer" blocks copy from here and not
// from states, so the order in which a patch reassigns actions does not change what a frame number
// refers to.
actionf_t deh_codeptr[NUMSTATES];
// The start-up names, against which the renaming sections match the old name. Entry 0 being null
// also tells ProcessDehFile that the tables have not been built yet.
char *deh_spritenames[NUMSPRITES + 1];
// Row 0 stays null here and in the music table, since the numbered sounds and tunes begin at 1.
char *deh_soundnames[NUMSFX + 1];
char *deh_musicnames[NUMMUSIC + 1];

// The limits as a patch gave them, meaningful once the matching flag below is set. They are kept
// apart from the limits in force so that deh_applyCompatibility can work those out again from the
// same input.
int deh_maxhealth, deh_max_soul, deh_mega_health;
vboolean IsDehMaxHealth, IsDehMaxSoul, IsDehMegaHealth;
// Set once a "[PARS]" line has stored a time; a section with nothing but rejected lines leaves it
// alone.
vboolean deh_pars;
// Marks the types whose "Bits" a patch has set. The compatibility adjustments pass over the flags
// of these types, so that the patch has the last word.
vboolean DEH_mobjinfo_bits[NUMMOBJTYPES];

// 0 or 1, set by the "Monsters Infight" codes of a "Misc" block.
int monsters_infight;

// The limits in force. deh_applyCompatibility writes all four, so a value stored here directly
// lasts until its next call.
int maxhealth = 100;
int maxhealthbonus = 200;
int max_soul = 200;
int mega_health = 200;

// The types that carry MF_TRANSLUCENT as built in, in this order.
static const mobjtype_t deh_translucent[] = {
  MT_FIRE, MT_SMOKE, MT_FATSHOT, MT_BRUISERSHOT, MT_SPAWNFIRE, MT_TROOPSHOT, MT_HEADSHOT, MT_PLASMA,
  MT_BFG, MT_ARACHPLAZ, MT_PUFF, MT_TFOG, MT_IFOG, MT_MISC12, MT_INV, MT_INS, MT_MEGA,
};

// Must run before a patch changes anything: run later, it would record patched actions and names
// as the start-up ones, and "Pointer" blocks and the renaming sections would then work from the
// wrong base. ProcessDehFile sees to this on its first call.
void D_BuildQPXTables(void)
{
  for (int i = 0; i < NUMSTATES; i++)
    deh_codeptr[i] = states[i].action;
  for (int i = 0; i < NUMSPRITES; i++)
    deh_spritenames[i] = Z_Strdup(sprnames[i], PU_STATIC, NULL);
  // The arrays have one entry more than there are names, so that this null can close the list.
  deh_spritenames[NUMSPRITES] = NULL;
  deh_musicnames[0] = NULL;
  for (int i = 1; i < NUMMUSIC; i++)
    deh_musicnames[i] = Z_Strdup(S_music[i].name, PU_STATIC, NULL);
  deh_musicnames[NUMMUSIC] = NULL;
  deh_soundnames[0] = NULL;
  for (int i = 1; i < NUMSFX; i++)
    deh_soundnames[i] = Z_Strdup(S_sfx[i].name, PU_STATIC, NULL);
  deh_soundnames[NUMSFX] = NULL;
}

// Sets or clears the flag outright for each listed type, whatever it was before, so it can be
// called again after the video mode or the compatibility option changes.
void deh_changeCompTranslucency(void)
{
  vboolean gl = V_GetMode() == VID_MODEGL;
  for (mobjtype_t type : deh_translucent) {
    // A patch that set this type's flags decided about translucency too, so the type is left as
    // patched.
    if (DEH_mobjinfo_bits[type])
      continue;
    // In GL mode the flag comes off whatever the option says; otherwise the option alone decides.
    if (gl || comp[comp_translucency])
      mobjinfo[type].flags &= ~MF_TRANSLUCENT;
    else
      mobjinfo[type].flags |= MF_TRANSLUCENT;
  }
}

// Derives the limits and flags afresh from the patched values, the compatibility level and the
// options. Nothing adds up from call to call, so it can run after each patch, included files too,
// and again when the level changes.
void deh_applyCompatibility(void)
{
  // The ceiling where no patch set one: 199 at the 1.2 level, 200 at the others.
  int limit = compatibility_level == vorn_12_compatibility ? 199 : 200;

  max_soul = IsDehMaxSoul ? deh_max_soul : limit;
  mega_health = IsDehMegaHealth ? deh_mega_health : limit;

  // "Max Health" has two meanings. With the option on it is the ceiling for bonuses, and maxhealth
  // stays 100; with it off it is maxhealth itself, and the bonus ceiling is twice that. A patched
  // 150 thus gives 100 and 150 with the option, 150 and 300 without it.
  if (comp[comp_maxhealth]) {
    maxhealth = 100;
    maxhealthbonus = IsDehMaxHealth ? deh_maxhealth : limit;
  } else {
    // Unpatched, this gives 100 and 200. The 199 of the 1.2 level does not enter here, as the
    // ceiling is derived from maxhealth.
    maxhealth = IsDehMaxHealth ? deh_maxhealth : 100;
    maxhealthbonus = maxhealth * 2;
  }

  // Both branches write the flag, so leaving the 1.2 level takes away what entering it had added.
  if (!DEH_mobjinfo_bits[MT_SKULL]) {
    if (compatibility_level == vorn_12_compatibility)
      mobjinfo[MT_SKULL].flags |= MF_COUNTKILL;
    else
      mobjinfo[MT_SKULL].flags &= ~MF_COUNTKILL;
  }

  deh_changeCompTranslucency();
}


// ---------------------------------------------------------------------------
// Input and line parsing
// ---------------------------------------------------------------------------

// The longest line the reader takes; a longer one is read in pieces.
#define DEH_BUFFERMAX 1024
// The text of a "Text" block: the rest of a longer one is read and dropped.
#define DEH_TEXTMAX 2048
// How deep included files may nest.
#define DEH_MAXINCLUDE 16

// A patch being read: a file, or a lump's bytes.
typedef struct {
  const byte *inp;   // the read position in the lump
  const byte *lump;  // the lump's data, null for a file
  long size;         // bytes left in the lump
  // Used when lump is null. ProcessDehFile opens and closes it, and moves it back when a section
  // has to read a line again.
  FILE *f;
} DEHFILE;

// fgets for either source. From a lump it copies at most n - 1 bytes, stops after a line break and
// keeps that break; a zero byte counts as the end of the input. With n = 4 the text "abcdef" comes
// out as "abc" and then "def".
static char *dehfgets(char *buf, int n, DEHFILE *fp)
{
  if (!fp->lump)
    return fgets(buf, n, fp->f);
  if (n <= 0 || fp->size <= 0 || !*fp->inp)
    return NULL;
  char *p = buf;
  // n counts the room left in buf, and stopping at 1 keeps a byte for the terminator.
  while (n > 1 && fp->size > 0 && *fp->inp) {
    n--;
    fp->size--;
    char c = (char)*fp->inp++;
    *p++ = c;
    if (c == '\n')
      break;
  }
  *p = 0;
  return buf;
}

// The two sources differ in timing: feof turns true after a read has met the end of the file,
// while a lump is at its end as soon as its last byte is taken. Callers therefore test the result
// of dehfgets as well.
static int dehfeof(DEHFILE *fp)
{
  if (!fp->lump)
    return feof(fp->f);
  return fp->size <= 0 || !*fp->inp;
}

// For a lump the size alone ends the input here, and a zero byte is handed on like any other.
// Bytes come back as 0 to 255, so a 0xFF in the text is not mistaken for the -1 that marks the
// end.
static int dehfgetc(DEHFILE *fp)
{
  if (!fp->lump)
    return fgetc(fp->f);
  if (fp->size <= 0)
    return -1;
  fp->size--;
  return *fp->inp++;
}

// Removes trailing CR and LF characters.
static char *lfstrip(char *s)
{
  size_t n = strlen(s);
  // Testing n first keeps an empty string from being read before its start.
  while (n && (s[n - 1] == '\n' || s[n - 1] == '\r'))
    s[--n] = 0;
  return s;
}

// Removes trailing white space.
static char *rstrip(char *s)
{
  size_t n = strlen(s);
  // The cast matters: isspace is undefined for negative values, which plain char can yield for
  // bytes above 127.
  while (n && isspace((unsigned char)s[n - 1]))
    s[--n] = 0;
  return s;
}

// Returns a place inside the same string and moves nothing, so the result lives as long as the
// buffer and must not be freed on its own.
static char *ptr_lstrip(char *p)
{
  while (*p && isspace((unsigned char)*p))
    p++;
  return p;
}

// The classic parser of one engine family compared keys and flag names
// with letter case, and joined flag names with "+" only; its demos may rely
// on patches read that way.
static vboolean deh_zellparser(void)
{
  return compatibility_level >= 7 && compatibility_level <= 9 && turvel_comp[ZC_ZELL_DEH_PARSER].state;
}

// Zero means equal, as with strcmp. With the strict parser "hit points" no longer matches "Hit
// points". Block headers and cheat names are compared without this function and ignore letter case
// in both modes.
static int deh_strcasecmp(const char *a, const char *b)
{
  return deh_zellparser() ? strcmp(a, b) : strcasecmp(a, b);
}

// The separators handed to strtok. By default "SOLID | SHOOTABLE" falls into two clean names. With
// "+" alone the blanks stay in the pieces, so "SOLID + SHOOTABLE" yields "SOLID " and "
// SHOOTABLE", and neither is found.
static const char *deh_getBitsDelims(void)
{
  return deh_zellparser() ? "+" : ",+| \t\f\r";
}

// Splits a line at its first "=". Returns 0 when there is none, 1 when the value reads as a
// number, 2 when it does not. "Hit points = 60" gives the key "Hit points", the value 60 and 1;
// "Hit points=60" gives the key "Hit point". key needs room for DEH_MAXKEYLEN + 1 characters.
int deh_GetData(char *s, char *key, int64_t *value, char **strval)
{
  char buffer[DEH_MAXKEYLEN + 1];
  int i = 0;
  const char *t = s;
  // The scan gives up after DEH_MAXKEYLEN characters, so a line whose "=" comes later than that is
  // treated as having none.
  for (; *t && i < DEH_MAXKEYLEN; t++, i++) {
    if (*t == '=')
      break;
    buffer[i] = *t;
  }
  // The character before "=" goes, blank or not: patches are written so.
  buffer[i ? i - 1 : 0] = 0;
  strcpy(key, ptr_lstrip(buffer));
  if (*t != '=') {
    *value = 0;
    if (strval)
      *strval = NULL;
    return 0;
  }
  t++;
  // The value is not copied: strval points into s, just behind the "=", with any leading blanks
  // still there. It is valid until the caller reads the next line into that buffer.
  if (strval)
    *strval = (char *)t;
  int n;
  // Failing to read a number is no error here, as the value may be a text or a list of flag names.
  // A caller that ignores the return kind sees 0 for such a value.
  if (M_StrToInt(t, &n)) {
    *value = n;
    return 1;
  }
  *value = 0;
  return 2;
}

// The log, when there is one.
static void deh_log(FILE *log, const char *fmt, ...) VORN_PRINTF(2, 3);
static void deh_log(FILE *log, const char *fmt, ...)
{
  // A null log is the normal case when no log file was asked for, so the handlers call this
  // without testing.
  if (!log)
    return;
  va_list ap;
  va_start(ap, fmt);
  vfprintf(log, fmt, ap);
  va_end(ap);
}

// Reads the next line of a block into buf. False at the block's end: the
// end of the input, a last line that was empty or began with a blank, no
// line left, or an empty line.
static vboolean deh_nextline(DEHFILE *fpin, char *buf)
{
  // This judges the line read last time, before it is overwritten, so buf must already hold one;
  // deh_startblock puts the header there for the first call. A line beginning with a blank is thus
  // still handed out and ends the block on the call after it: of "A", " B" and "C", the first two
  // are returned and "C" stays unread.
  if (dehfeof(fpin) || !*buf || *buf == ' ')
    return vfalse;
  // buf must have room for DEH_BUFFERMAX characters, whatever size the caller gave it.
  if (!dehfgets(buf, DEH_BUFFERMAX, fpin))
    return vfalse;
  lfstrip(buf);
  return *buf != 0;
}

// A block's first line, copied where its further lines are read.
static void deh_startblock(char *buf, const char *line)
{
  strncpy(buf, line, DEH_BUFFERMAX - 1);
  // strncpy writes no terminator when the source fills the whole count.
  buf[DEH_BUFFERMAX - 1] = 0;
}

// The next "key = value" line of a block into key and value (and the kind
// deh_GetData gives); false at the block's end. A line without "=" is
// logged and skipped.
static vboolean deh_nextpair(DEHFILE *fpin, FILE *log, char *buf, char *key, int64_t *value, char **strval,
                             int *kind = NULL)
{
  // Loops past lines without "=", so a single bad line does not cut the block short.
  while (deh_nextline(fpin, buf)) {
    // strval points into buf, so a caller must be done with it, or have copied it, before asking
    // for the next pair.
    int k = deh_GetData(buf, key, value, strval);
    if (k) {
      if (kind)
        *kind = k;
      return vtrue;
    }
    deh_log(log, "Bad data pair in '%s'\n", buf);
  }
  return vfalse;
}

// The header "Name N" of a numbered block: N, logged, and whether it is
// below count ("Bad ... number" otherwise, and the block changes nothing).
static vboolean deh_numberedblock(FILE *log, const char *buf, const char *title, const char *noun, int count,
                                  int *indexnum)
{
  char word[DEH_MAXKEYLEN + 1] = "";
  *indexnum = 0;
  // %i takes the base from the prefix: "Frame 0x10" is index 16 and "Frame 010" is index 8.
  // Without a readable number the index keeps the 0 set above.
  sscanf(buf, "%31s %i", word, indexnum);
  deh_log(log, "Processing %s at index %d: %s\n", title, *indexnum, word);
  // The result covers the header alone. On false the callers still read the block to its end and
  // drop each pair, so that its lines are not taken for new blocks.
  if (*indexnum >= 0 && *indexnum < count)
    return vtrue;
  deh_log(log, "Bad %s number %d of %d\n", noun, *indexnum, count);
  return vfalse;
}

// A value that indexes a table, or is dropped.
static vboolean deh_inrange(FILE *log, const char *key, int64_t value, int64_t lo, int64_t hi)
{
  // Both bounds belong to the range, so table callers pass the count less one. The test is made on
  // the 64-bit value, before a cast could fold a large number into a valid index.
  if (value >= lo && value <= hi)
    return vtrue;
  deh_log(log, "Value %lld of '%s' is out of range (%lld to %lld), not stored\n", (long long)value, key,
          (long long)lo, (long long)hi);
  return vfalse;
}

// Names kept in the tables must outlive the line buffers, which sit on the handlers' stacks, hence
// a static zone copy.
static char *deh_strdup(const char *s)
{
  return Z_Strdup(s, PU_STATIC, NULL);
}

// ---------------------------------------------------------------------------
// The block table and ProcessDehFile
// ---------------------------------------------------------------------------

typedef void (*deh_handler_t)(DEHFILE *fpin, FILE *log, char *line);

// Declared ahead because deh_blocks refers to them. They share one contract: line holds the
// block's first line, fpin stands just behind it, and the handler reads on from there until its
// block ends.
static void deh_procThing(DEHFILE *, FILE *, char *);
static void deh_procFrame(DEHFILE *, FILE *, char *);
static void deh_procPointer(DEHFILE *, FILE *, char *);
static void deh_procSounds(DEHFILE *, FILE *, char *);
static void deh_procAmmo(DEHFILE *, FILE *, char *);
static void deh_procWeapon(DEHFILE *, FILE *, char *);
static void deh_procSprite(DEHFILE *, FILE *, char *);
static void deh_procCheat(DEHFILE *, FILE *, char *);
static void deh_procMisc(DEHFILE *, FILE *, char *);
static void deh_procText(DEHFILE *, FILE *, char *);
static void deh_procStrings(DEHFILE *, FILE *, char *);
static void deh_procPars(DEHFILE *, FILE *, char *);
static void deh_procQpxCodePointers(DEHFILE *, FILE *, char *);
static void deh_procHelperThing(DEHFILE *, FILE *, char *);
static void deh_procQpxSprites(DEHFILE *, FILE *, char *);
static void deh_procQpxSounds(DEHFILE *, FILE *, char *);
static void deh_procQpxMusic(DEHFILE *, FILE *, char *);
static void deh_procError(DEHFILE *, FILE *, char *);

// One way to begin a block. The key is compared as a prefix, so "Sound" also matches a line
// beginning "Sounds".
typedef struct {
  const char *key;
  deh_handler_t fptr;
} deh_block;

// Searched in order; a line beginning with a key (letter case ignored)
// begins that block. The last row takes what matches nothing.
#define DEH_BLOCKMAX 18
// A row number, so it has to move when a row is added or taken away above "[STRINGS]".
#define DEH_FIRSTSECTION 10  // rows 10 to 16 are the bracketed sections
static const deh_block deh_blocks[DEH_BLOCKMAX] = {
  {"Thing", deh_procThing},
  {"Frame", deh_procFrame},
  {"Pointer", deh_procPointer},
  {"Sound", deh_procSounds},
  {"Ammo", deh_procAmmo},
  {"Weapon", deh_procWeapon},
  {"Sprite", deh_procSprite},
  {"Cheat", deh_procCheat},
  {"Misc", deh_procMisc},
  {"Text", deh_procText},
  {"[STRINGS]", deh_procStrings},
  {"[PARS]", deh_procPars},
  {"[CODEPTR]", deh_procQpxCodePointers},
  {"[HELPER]", deh_procHelperThing},
  {"[SPRITES]", deh_procQpxSprites},
  {"[SOUNDS]", deh_procQpxSounds},
  {"[MUSIC]", deh_procQpxMusic},
  {"", deh_procError},
};

// Kept between patches, and around included files, as they always were.
static FILE *fileout;
// Makes the first log file opened start empty and later ones append, so patches that use the same
// log name do not wipe each other's output.
static vboolean firstfile = vtrue;
// The row of the last block recognised, from which a section can go on. It starts at the catch-all
// row, which stands for no section. An included file changes it and it is not put back, so a
// section begun there can continue in the including file.
static int last_i = DEH_BLOCKMAX - 1;
// While set, "Text" blocks are read past without being applied.
static vboolean includenotext;
// Counts the included files being read at the moment; it is 0 in the outermost patch.
static int include_depth;

// Applies one patch, from filename when that is not null and otherwise from lump lumpnum. It hands
// each line to the handler of its block, and the handler reads the rest of that block from the
// same input. outfilename names the log; passing null, as the include branch does, writes to the
// log already open and leaves it open.
void ProcessDehFile(const char *filename, const char *outfilename, int lumpnum)
{
  // Has to come before the first handler runs, as the handlers overwrite what the tables record.
  if (!deh_spritenames[0])
    D_BuildQPXTables();

  // A log that is already open is kept, even when this call names another one.
  if (!fileout && outfilename && *outfilename) {
    if (!strcmp(outfilename, "-")) {
      fileout = stdout;
    } else {
      fileout = fopen(outfilename, firstfile ? "w" : "a");
      if (fileout) {
        firstfile = vfalse;
      } else {
        lprintf(LO_WARN, "Could not open -dehout file %s\n... using stdout.\n", outfilename);
        fileout = stdout;
      }
    }
  }

  DEHFILE infile = {NULL, NULL, 0, NULL};
  const char *file_or_lump, *name;
  if (filename) {
    infile.f = fopen(filename, "r");
    if (!infile.f) {
      lprintf(LO_WARN, "-deh file %s not found\n", filename);
      return;
    }
    file_or_lump = "file";
    name = filename;
  } else {
    // A bad lump number or wad index goes to I_Error, while a patch file that cannot be opened
    // brings just a warning. The index is checked because the name shown in the log comes from the
    // wad's entry.
    if (lumpnum < 0 || lumpnum >= numlumps)
      I_Error("ProcessDehFile: Bad lump number %d\n", lumpnum);
    int wadfile = lumpinfo[lumpnum].wadfile;
    if (wadfile < 0 || wadfile >= (int)resource_files.size())
      I_Error("ProcessDehFile: Out of range wadfile index in lump %d (%d)\n", lumpnum, wadfile);
    if (!resource_files[wadfile] || !resource_files[wadfile]->name)
      I_Error("ProcessDehFile: Bad wadfile index in lump %d (%d)\n", lumpnum, wadfile);
    // An empty lump has no data to lock, and is still no file.
    static const byte empty = 0;
    // The lump stays locked for the whole loop, since infile reads straight from its bytes without
    // a copy.
    infile.lump = infile.inp = (const byte *)W_LockLumpNum(lumpnum);
    infile.size = infile.lump ? W_LumpLength(lumpnum) : 0;
    if (!infile.lump)
      infile.lump = infile.inp = &empty;
    file_or_lump = "lump from";
    name = resource_files[wadfile]->name;
  }

  lprintf(LO_INFO, "Loading DEH %s %s\n", file_or_lump, name);
  deh_log(fileout, "\nLoading DEH %s %s\n\n", file_or_lump, name);

  char inbuffer[DEH_BUFFERMAX];
  // Where the line being handled began in a file: a section that goes on
  // reads it again from there.
  long linepos = 0;
  // The position is taken before the read, because it must name the start of the line about to
  // come. Keeping both steps in the condition makes them run again after each continue.
  while ((linepos = infile.lump ? 0 : ftell(infile.f)), dehfgets(inbuffer, sizeof(inbuffer), &infile)) {
    lfstrip(inbuffer);
    deh_log(fileout, "Line='%s'\n", inbuffer);
    // Such lines between blocks carry nothing. Empty lines mostly arrive here as separators after
    // a finished block.
    if (!*inbuffer || *inbuffer == '#' || *inbuffer == ' ')
      continue;

    // Tested ahead of the table, as an include is handled here and has no row of its own.
    if (!strncasecmp(inbuffer, "INCLUDE", 7)) {
      if (infile.lump) {
        deh_log(fileout, "No files may be included from wads: %s\n", inbuffer);
        continue;
      }
      char *nextfile = ptr_lstrip(inbuffer + 7);
      // Saved so that NOTEXT holds for this one include and whatever it includes in turn, and ends
      // with it. An include without the word inherits the present setting.
      vboolean oldnotext = includenotext;
      if (!strncasecmp(nextfile, "NOTEXT", 6)) {
        includenotext = vtrue;
        nextfile = ptr_lstrip(nextfile + 6);
      }
      // The limit also ends a file that includes itself. The outermost patch runs at depth 0, so
      // sixteen levels below it are read and a seventeenth is skipped.
      if (include_depth >= DEH_MAXINCLUDE) {
        deh_log(fileout, "Include files nest deeper than %d, skipping %s\n", DEH_MAXINCLUDE, nextfile);
      } else {
        deh_log(fileout, "Branching to include file %s...\n", nextfile);
        include_depth++;
        // The nested call runs to its end, its own deh_applyCompatibility included, before the
        // next line here is read; what follows can therefore override what the included file set.
        ProcessDehFile(nextfile, NULL, 0);
        include_depth--;
      }
      includenotext = oldnotext;
      deh_log(fileout, "...continuing with %s\n", filename);
      continue;
    }

    int i;
    // The search stops short of the last row, so i equals DEH_BLOCKMAX - 1 when no key matched,
    // which is the row of deh_procError.
    for (i = 0; i < DEH_BLOCKMAX - 1; i++)
      if (!strncasecmp(inbuffer, deh_blocks[i].key, strlen(deh_blocks[i].key))) {
        // Recorded for real matches only; an unmatched line in between does not make the reader
        // forget its section.
        last_i = i;
        break;
      }
    // After "[PARS]" and an empty line, "par 5 120" matches no key; last_i is 11, so the line goes
    // back to deh_procPars. After a classic block such as "Thing" the same line is reported as
    // unmatched.
    if (i == DEH_BLOCKMAX - 1 && last_i >= DEH_FIRSTSECTION && last_i < DEH_BLOCKMAX - 1) {
      // A bracketed section goes on after a blank line, also into the next
      // patch. From a file its handler reads this line again; from a lump
      // it goes on after it.
      i = last_i;
      // fseek also clears the end-of-file mark that reading a last line without a line break
      // leaves behind; with that mark still set the handler would stop before reading the line
      // again.
      if (!infile.lump)
        fseek(infile.f, linepos, SEEK_SET);
    }
    deh_log(fileout, "Processing function [%d] for %s\n", i, deh_blocks[i].key);
    deh_blocks[i].fptr(&infile, fileout, inbuffer);
  }

  if (infile.lump)
    W_UnlockLumpNum(lumpnum);
  else
    fclose(infile.f);

  // The call that named the log closes it, so an included file leaves it alone. Standard output is
  // let go of but not closed.
  if (outfilename && *outfilename) {
    if (fileout && fileout != stdout)
      fclose(fileout);
    fileout = NULL;
  }

  // Runs after the handlers, as a patch may have changed the limits and the marks this works from.
  deh_applyCompatibility();
}

// Reads nothing further, so the next line is judged on its own and may begin a proper block.
static void deh_procError(DEHFILE *, FILE *log, char *line)
{
  deh_log(log, "Unmatched Block: '%s'\n", line);
}

// ---------------------------------------------------------------------------
// The classic blocks
// ---------------------------------------------------------------------------

static const char *const deh_mobjinfo[] = {
  "ID #",              // 0 vornednum
  "Initial frame",     // 1 spawnstate
  "Hit points",        // 2 spawnhealth
  "First moving frame",  // 3 seestate
  "Alert sound",       // 4 seesound
  "Reaction time",     // 5 reactiontime
  "Attack sound",      // 6 attacksound
  "Injury frame",      // 7 painstate
  "Pain chance",       // 8 painchance
  "Pain sound",        // 9 painsound
  "Close attack frame",  // 10 meleestate
  "Far attack frame",  // 11 missilestate
  "Death frame",       // 12 deathstate
  "Exploding frame",   // 13 xdeathstate
  "Death sound",       // 14 deathsound
  "Speed",             // 15 speed
  "Width",             // 16 radius
  "Height",            // 17 height
  "Mass",              // 18 mass
  "Missile damage",    // 19 damage
  "Action sound",      // 20 activesound
  "Bits",              // 21 flags
  "Bits2",             // 22 raisestate, with the respawn-frame emulation
  "Respawn frame",     // 23 raisestate
};
// A row's place in the list is the keyIndex of setMobjInfoValue, and deh_procThing tests for row
// 21 by number, so rows cannot be moved without changing both.
#define DEH_MOBJINFOMAX 24

typedef struct {
  const char *name;
  uint64_t value;
} deh_mobjflags_t;

// Values in the 64-bit layout, so they are not put through getConvertedDEHBits. Several names may
// stand for one bit: "TRANSLATION" and "TRANSLATION1" are both 0x4000000, "UNUSED4" and
// "TRANSLUCENT" both 0x40000000.
static const deh_mobjflags_t deh_mobjflags[] = {
  {"SPECIAL", 0x1},          {"SOLID", 0x2},           {"SHOOTABLE", 0x4},
  {"NOSECTOR", 0x8},         {"NOBLOCKMAP", 0x10},     {"AMBUSH", 0x20},
  {"JUSTHIT", 0x40},         {"JUSTATTACKED", 0x80},   {"SPAWNCEILING", 0x100},
  {"NOGRAVITY", 0x200},      {"DROPOFF", 0x400},       {"PICKUP", 0x800},
  {"NOCLIP", 0x1000},        {"SLIDE", 0x2000},        {"FLOAT", 0x4000},
  {"TELEPORT", 0x8000},      {"MISSILE", 0x10000},     {"DROPPED", 0x20000},
  {"SHADOW", 0x40000},       {"NOBLOOD", 0x80000},     {"CORPSE", 0x100000},
  {"INFLOAT", 0x200000},     {"COUNTKILL", 0x400000},  {"COUNTITEM", 0x800000},
  {"SKULLFLY", 0x1000000},   {"NOTDMATCH", 0x2000000}, {"TRANSLATION", 0x4000000},
  {"TRANSLATION1", 0x4000000}, {"TRANSLATION2", 0x8000000}, {"UNUSED1", 0x8000000},
  {"UNUSED2", 0x10000000},   {"UNUSED3", 0x20000000},  {"UNUSED4", 0x40000000},
  {"TRANSLUCENT", 0x40000000}, {"TOUCHY", UINT64_C(0x100000000)}, {"BOUNCES", UINT64_C(0x200000000)},
  {"FRIEND", UINT64_C(0x400000000)},
};

// Maps a numeric "Bits" value bit by bit. Bits 0 to 27 keep their place, bits 28, 29 and 30 go to
// 32, 33 and 34, and bit 31 goes to 30: 0x80000002 becomes 0x40000002, and 0x10000000 becomes
// 0x100000000.
uint64_t getConvertedDEHBits(int64_t bits)
{
  // Bits 28 to 31 of the classic word moved when the flags grew to 64 bits.
  static const uint64_t bitMap[32] = {
    0x1,       0x2,       0x4,       0x8,       0x10,      0x20,      0x40,      0x80,
    0x100,     0x200,     0x400,     0x800,     0x1000,    0x2000,    0x4000,    0x8000,
    0x10000,   0x20000,   0x40000,   0x80000,   0x100000,  0x200000,  0x400000,  0x800000,
    0x1000000, 0x2000000, 0x4000000, 0x8000000, UINT64_C(0x100000000), UINT64_C(0x200000000),
    UINT64_C(0x400000000), 0x40000000,
  };
  uint64_t out = 0;
  // Takes the low 32 bits alone, so a word written as a negative number works too: -2147483648 has
  // just bit 31 set.
  const uint32_t word = (uint32_t)bits;
  for (int i = 0; i < 32; i++)
    if (word & (1u << i))
      out |= bitMap[i];
  return out;
}

// Stores one field of a type, keyIndex being a row of deh_mobjinfo. Returns false and changes
// nothing for an unknown type or key, or for a state or sound number outside its table. The flags
// must come already converted, since they are stored as given.
vboolean setMobjInfoValue(int type, int keyIndex, int64_t value)
{
  if (type < 0 || type >= NUMMOBJTYPES)
    return vfalse;
  mobjinfo_t *mi = &mobjinfo[type];
  const int32_t v = (int32_t)value;
  // The fields that index the state and sound tables.
  const vboolean state = keyIndex == 1 || keyIndex == 3 || keyIndex == 7 || keyIndex == 10 || keyIndex == 11 ||
                         keyIndex == 12 || keyIndex == 13 || keyIndex == 22 || keyIndex == 23;
  const vboolean sound = keyIndex == 4 || keyIndex == 6 || keyIndex == 9 || keyIndex == 14 || keyIndex == 20;
  // Tests the full 64-bit value and not v, whose narrowing could turn an oversized number into a
  // valid index.
  if ((state && (value < 0 || value >= NUMSTATES)) || (sound && (value < 0 || value >= NUMSFX)))
    return vfalse;
  // Chooses which of two keys sets raisestate: "Bits2" with the emulation on, "Respawn frame" with
  // it off. The other key is accepted and does nothing, so it still counts as success and is not
  // logged as out of range.
  const vboolean bits2 = turvel_comp[ZC_FORCE_INCORRECT_PROCESSING_OF_RESPAWN_FRAME_ENTRY].state;
  switch (keyIndex) {
  case 0: mi->vornednum = v; break;
  case 1: mi->spawnstate = v; break;
  case 2: mi->spawnhealth = v; break;
  case 3: mi->seestate = v; break;
  case 4: mi->seesound = v; break;
  case 5: mi->reactiontime = v; break;
  case 6: mi->attacksound = v; break;
  case 7: mi->painstate = v; break;
  case 8: mi->painchance = v; break;
  case 9: mi->painsound = v; break;
  case 10: mi->meleestate = v; break;
  case 11: mi->missilestate = v; break;
  case 12: mi->deathstate = v; break;
  case 13: mi->xdeathstate = v; break;
  case 14: mi->deathsound = v; break;
  case 15: mi->speed = v; break;
  case 16: mi->radius = v; break;
  case 17: mi->height = v; break;
  case 18: mi->mass = v; break;
  case 19: mi->damage = v; break;
  case 20: mi->activesound = v; break;
  // The one field that takes all 64 bits, because flags such as FRIEND lie above bit 31.
  case 21: mi->flags = (uint64_t)value; break;
  case 22:
    if (bits2)
      mi->raisestate = v;
    break;
  case 23:
    if (!bits2)
      mi->raisestate = v;
    break;
  default: return vfalse;
  }
  return vtrue;
}

// Reads a "Thing" block: each key is looked up in deh_mobjinfo and its row number passed on to
// setMobjInfoValue. "Thing 1" changes mobjinfo[0]. A block with a bad number is still read to its
// end.
static void deh_procThing(DEHFILE *fpin, FILE *log, char *line)
{
  char inbuffer[DEH_BUFFERMAX], key[DEH_MAXKEYLEN + 1];
  int indexnum = 0;
  deh_startblock(inbuffer, line);
  deh_log(log, "Thing line: '%s'\n", inbuffer);
  int count = sscanf(inbuffer, "%31s %i", key, &indexnum);
  deh_log(log, "count=%d, Thing %d\n", count, indexnum);
  // Numbered from 1; a number outside the table changes nothing.
  const int ix = indexnum - 1;
  const vboolean valid = count == 2 && ix >= 0 && ix < NUMMOBJTYPES;

  int64_t value;
  char *strval;
  int kind;
  while (deh_nextpair(fpin, log, inbuffer, key, &value, &strval, &kind)) {
    for (int ix2 = 0; ix2 < DEH_MOBJINFOMAX; ix2++) {
      // A key found in no row falls through the loop and changes nothing.
      if (deh_strcasecmp(key, deh_mobjinfo[ix2]))
        continue;
      if (ix2 == 21) {
        // A number is a classic 32-bit word and has to be rearranged; anything else is read as a
        // list of names. "SOLID+SHOOTABLE" gives 0x2 and 0x4, together 0x6.
        if (kind == 1) {
          value = (int64_t)getConvertedDEHBits(value);
        } else {
          // A text of flag names: each one found is added, the whole
          // replaces the type's flags. The blanks around the text are no
          // part of a name, also where only "+" separates them.
          uint64_t bits = 0;
          strval = rstrip(ptr_lstrip(strval));
          // strtok cuts the text up inside inbuffer. That is harmless because the next pair
          // overwrites the line anyway, and the key was copied out before.
          for (char *name = strtok(strval, deh_getBitsDelims()); name;
               name = strtok(NULL, deh_getBitsDelims())) {
            const deh_mobjflags_t *f = NULL;
            for (const deh_mobjflags_t &m : deh_mobjflags)
              if (!deh_strcasecmp(name, m.name)) {
                f = &m;
                break;
              }
            if (!f) {
              deh_log(log, "Could not find bit mnemonic %s\n", name);
              // An unknown name is passed over and the remaining names still count.
              continue;
            }
            bits |= f->value;
            deh_log(log, "ORed value 0x%08lX%08lX %s\n", (unsigned long)(f->value >> 32),
                    (unsigned long)(f->value & 0xFFFFFFFF), name);
          }
          deh_log(log, "Bits = 0x%08lX%08lX\n", (unsigned long)(bits >> 32), (unsigned long)(bits & 0xFFFFFFFF));
          value = (int64_t)bits;
        }
        // From now on deh_applyCompatibility leaves this type's flags alone.
        if (valid)
          DEH_mobjinfo_bits[ix] = vtrue;
      }
      // Tested this late so that the flag names of a block with a bad number are still checked and
      // logged.
      if (!valid)
        break;
      if (!setMobjInfoValue(ix, ix2, value)) {
        deh_log(log, "Value %lld of '%s' is out of range, not stored\n", (long long)value, deh_mobjinfo[ix2]);
        break;
      }
      deh_log(log, "Assigned 0x%08lx%08lx to %s(%d) at index %d\n", (unsigned long)((uint64_t)value >> 32),
              (unsigned long)((uint64_t)value & 0xFFFFFFFF), key, ix, ix2);
      break;
    }
  }
}

// Reads a "Frame" block. The sprite and the next state index tables and are checked; the other
// fields are stored as given, cut to 32 bits.
static void deh_procFrame(DEHFILE *fpin, FILE *log, char *line)
{
  char inbuffer[DEH_BUFFERMAX], key[DEH_MAXKEYLEN + 1];
  int indexnum;
  deh_startblock(inbuffer, line);
  const vboolean valid = deh_numberedblock(log, inbuffer, "Frame", "frame", NUMSTATES, &indexnum);

  int64_t value;
  while (deh_nextpair(fpin, log, inbuffer, key, &value, NULL)) {
    if (!valid)
      continue;
    state_t *st = &states[indexnum];
    // For the log only: a duration of -1 shows up there as a very large number but is stored as
    // -1.
    const unsigned long long u = (unsigned long long)value;
    if (!deh_strcasecmp(key, "Sprite number")) {
      deh_log(log, " - sprite = %llu\n", u);
      if (deh_inrange(log, key, value, 0, NUMSPRITES - 1))
        st->sprite = (spritenum_t)value;
    } else if (!deh_strcasecmp(key, "Sprite subnumber")) {
      deh_log(log, " - frame = %llu\n", u);
      st->frame = (int32_t)value;
    } else if (!deh_strcasecmp(key, "Duration")) {
      deh_log(log, " - tics = %llu\n", u);
      st->tics = (int32_t)value;
    } else if (!deh_strcasecmp(key, "Next frame")) {
      deh_log(log, " - nextstate = %llu\n", u);
      if (deh_inrange(log, key, value, 0, NUMSTATES - 1))
        st->nextstate = (statenum_t)value;
    } else if (!deh_strcasecmp(key, "Codep Frame")) {
      // Recognised just to give a clearer message; a state's action is changed by "Pointer" blocks
      // and "[CODEPTR]".
      deh_log(log, " - codep, should not be set in Frame section!\n");
    } else if (!deh_strcasecmp(key, "Unknown 1")) {
      deh_log(log, " - misc1 = %llu\n", u);
      st->misc1 = (int32_t)value;
    } else if (!deh_strcasecmp(key, "Unknown 2")) {
      deh_log(log, " - misc2 = %llu\n", u);
      st->misc2 = (int32_t)value;
    } else {
      deh_log(log, "Invalid frame string index for '%s'\n", key);
    }
  }
}

// The code-pointer name of an action, without its "A_", or null.
static const char *deh_actionname(actionf_t action)
{
  // The first row with this function wins. An empty action matches the last row and so yields
  // "NULL", the word "[CODEPTR]" takes for it. The result points into the table and must not be
  // freed.
  for (const deh_qpxptr &p : deh_qpxptrs)
    if (p.cptr == action)
      return p.lookup + 2;
  return NULL;
}

// Gives one state the start-up action of another. "Pointer 12 (Frame 34)" with "Codep Frame = 5"
// makes states[34] run what states[5] ran before the first patch; the 12 is read past.
static void deh_procPointer(DEHFILE *fpin, FILE *log, char *line)
{
  char inbuffer[DEH_BUFFERMAX], key[DEH_MAXKEYLEN + 1];
  int indexnum = 0;
  deh_startblock(inbuffer, line);
  // "Pointer N (Frame S)": the state in parentheses is the one changed.
  if (sscanf(inbuffer, "%*s %*i (%31s %i)", key, &indexnum) != 2) {
    deh_log(log, "Bad data pair in '%s'\n", inbuffer);
    return;
  }
  deh_log(log, "Processing Pointer at index %d: %s\n", indexnum, key);
  if (indexnum < 0 || indexnum >= NUMSTATES) {
    deh_log(log, "Bad pointer number %d of %d\n", indexnum, NUMSTATES);
    return;
  }

  int64_t value;
  while (deh_nextpair(fpin, log, inbuffer, key, &value, NULL)) {
    // Checked before the key is looked at, because the value indexes deh_codeptr. A bad one ends
    // the block.
    if (value < 0 || value >= NUMSTATES) {
      deh_log(log, "Bad pointer number %llu of %d\n", (unsigned long long)value, NUMSTATES);
      return;
    }
    if (!deh_strcasecmp(key, "Codep Frame")) {
      // The start-up action of that state, whatever patches did to it since.
      states[indexnum].action = deh_codeptr[value];
      deh_log(log, " - applied from codeptr[%llu] to states[%d]\n", (unsigned long long)value, indexnum);
      // Logs the change a second time in the form a "[CODEPTR]" section would use; an action
      // without a row in deh_qpxptrs gets no such line.
      const char *name = deh_actionname(deh_codeptr[value]);
      if (name)
        deh_log(log, "QPX [CODEPTR] -> FRAME %d = %s\n", indexnum, name);
    } else {
      deh_log(log, "Invalid frame pointer index for '%s' at %llu\n", key, (unsigned long long)value);
    }
  }
}

static void deh_procSounds(DEHFILE *fpin, FILE *log, char *line)
{
  char inbuffer[DEH_BUFFERMAX], key[DEH_MAXKEYLEN + 1];
  int indexnum;
  deh_startblock(inbuffer, line);
  const vboolean valid = deh_numberedblock(log, inbuffer, "Sounds", "sound", NUMSFX, &indexnum);

  int64_t value;
  while (deh_nextpair(fpin, log, inbuffer, key, &value, NULL)) {
    if (!valid)
      continue;
    sfxinfo_t *sfx = &S_sfx[indexnum];
    const int32_t v = (int32_t)value;
    // These keys are named so that they do not end up in the log as invalid.
    if (!deh_strcasecmp(key, "Offset") || !deh_strcasecmp(key, "Zero 1") || !deh_strcasecmp(key, "Zero 4"))
      ;  // read and ignored
    else if (!deh_strcasecmp(key, "Zero/One"))
      sfx->singularity = v;
    else if (!deh_strcasecmp(key, "Value"))
      sfx->priority = v;
    else if (!deh_strcasecmp(key, "Zero 2"))
      sfx->pitch = v;
    else if (!deh_strcasecmp(key, "Zero 3"))
      sfx->volume = v;
    else if (!deh_strcasecmp(key, "Neg. One 1"))
      sfx->usefulness = v;
    else if (!deh_strcasecmp(key, "Neg. One 2")) {
      // A lump number: -1 has the sound layer look the lump up itself.
      if (deh_inrange(log, key, value, -1, numlumps - 1))
        sfx->lumpnum = v;
    } else
      deh_log(log, "Invalid sound string index for '%s'\n", key);
  }
}

// One index serves two tables, maxammo and clipammo. The values are amounts, not indexes, so no
// range is enforced.
static void deh_procAmmo(DEHFILE *fpin, FILE *log, char *line)
{
  char inbuffer[DEH_BUFFERMAX], key[DEH_MAXKEYLEN + 1];
  int indexnum;
  deh_startblock(inbuffer, line);
  const vboolean valid = deh_numberedblock(log, inbuffer, "Ammo", "ammo", NUMAMMO, &indexnum);

  int64_t value;
  while (deh_nextpair(fpin, log, inbuffer, key, &value, NULL)) {
    if (!valid)
      continue;
    if (!deh_strcasecmp(key, "Max ammo"))
      maxammo[indexnum] = (int)value;
    else if (!deh_strcasecmp(key, "Per ammo"))
      clipammo[indexnum] = (int)value;
    else
      deh_log(log, "Invalid ammo string index for '%s'\n", key);
  }
}

static void deh_procWeapon(DEHFILE *fpin, FILE *log, char *line)
{
  char inbuffer[DEH_BUFFERMAX], key[DEH_MAXKEYLEN + 1];
  int indexnum;
  deh_startblock(inbuffer, line);
  const vboolean valid = deh_numberedblock(log, inbuffer, "Weapon", "weapon", NUMWEAPONS, &indexnum);

  int64_t value;
  while (deh_nextpair(fpin, log, inbuffer, key, &value, NULL)) {
    if (!valid)
      continue;
    weaponinfo_t *w = &weaponinfo[indexnum];
    // The frame keys just pick the field to change; the single check at the end of the loop then
    // covers all five of them.
    int32_t *frame = NULL;
    // Stands apart from the frames because its range differs: am_noammo is accepted although it is
    // no ammunition index. For a bad value deh_inrange is called for its log message.
    if (!deh_strcasecmp(key, "Ammo type")) {
      // One of the four kinds, or none (the fist and the chainsaw).
      if ((value >= 0 && value < NUMAMMO) || value == am_noammo)
        w->ammo = (ammotype_t)value;
      else
        deh_inrange(log, key, value, 0, NUMAMMO - 1);
      continue;
    } else if (!deh_strcasecmp(key, "Deselect frame")) {
      // The patch's "Deselect frame" belongs to upstate and "Select frame" to downstate. Patches
      // depend on this pairing, so it should not be turned round to suit the words.
      frame = &w->upstate;
    } else if (!deh_strcasecmp(key, "Select frame")) {
      frame = &w->downstate;
    } else if (!deh_strcasecmp(key, "Bobbing frame")) {
      frame = &w->readystate;
    } else if (!deh_strcasecmp(key, "Shooting frame")) {
      frame = &w->atkstate;
    } else if (!deh_strcasecmp(key, "Firing frame")) {
      frame = &w->flashstate;
    } else {
      deh_log(log, "Invalid weapon string index for '%s'\n", key);
      continue;
    }
    if (deh_inrange(log, key, value, 0, NUMSTATES - 1))
      *frame = (int32_t)value;
  }
}

// Sprite offsets are not supported. The block is read through and logged so that its lines are not
// mistaken for new blocks.
static void deh_procSprite(DEHFILE *fpin, FILE *log, char *line)
{
  char inbuffer[DEH_BUFFERMAX], key[DEH_MAXKEYLEN + 1];
  int indexnum = 0;
  deh_startblock(inbuffer, line);
  sscanf(inbuffer, "%31s %i", key, &indexnum);
  deh_log(log, "Ignoring Sprite offset change at index %d: %s\n", indexnum, key);
  while (deh_nextline(fpin, inbuffer))
    deh_log(log, "- %s\n", inbuffer);
}

static void deh_procCheat(DEHFILE *fpin, FILE *log, char *line)
{
  char inbuffer[DEH_BUFFERMAX], key[DEH_MAXKEYLEN + 1];
  deh_startblock(inbuffer, line);
  deh_log(log, "Processing Cheat: %s\n", inbuffer);
  // When cheats are not to be patched the block is still read and logged, just without assigning
  // anything.
  const vboolean apply = deh_apply_cheats && !M_CheckParm("-nocheats");

  int64_t value;
  char *strval;
  while (deh_nextpair(fpin, log, inbuffer, key, &value, &strval)) {
    // The classic editor ends codes with a byte 0xFF.
    char *end = strchr(strval, '\xFF');
    if (end)
      *end = 0;
    char *code = ptr_lstrip(strval);
    // An empty code would match before any key, firing at every key press.
    if (apply && *code) {
      // The list ends at a row without a code. The search goes on after a match, so rows that
      // share a patch name all get the new code, each with a copy of its own.
      for (int i = 0; cheat[i].cheat; i++)
        if (cheat[i].deh_cheat && !strcasecmp(cheat[i].deh_cheat, key)) {
          cheat[i].cheat = deh_strdup(code);
          deh_log(log, "Assigned new cheat '%s' to cheat '%s'at index %d\n", code, cheat[i].deh_cheat, i);
        }
    }
    deh_log(log, "- %s\n", inbuffer);
  }
}

static void deh_procMisc(DEHFILE *fpin, FILE *log, char *line)
{
  char inbuffer[DEH_BUFFERMAX], key[DEH_MAXKEYLEN + 1];
  deh_startblock(inbuffer, line);

  // Maps each key to the variable it sets. The three limits with a flag go to the deh_ variables,
  // from which deh_applyCompatibility later works out the limits in force; the rest take effect at
  // once.
  struct {
    const char *key;
    int *target;
    vboolean *set;  // marks a patched limit that the compatibility rules keep
  } const items[] = {
    {"Initial Health", &initial_health, NULL},
    {"Initial Bullets", &initial_bullets, NULL},
    {"Max Health", &deh_maxhealth, &IsDehMaxHealth},
    {"Max Armor", &max_armor, NULL},
    {"Green Armor Class", &green_armor_class, NULL},
    {"Blue Armor Class", &blue_armor_class, NULL},
    {"Max Soulsphere", &deh_max_soul, &IsDehMaxSoul},
    {"Soulsphere Health", &soul_health, NULL},
    {"Megasphere Health", &deh_mega_health, &IsDehMegaHealth},
    {"God Mode Health", &god_health, NULL},
    {"YQFA Armor", &yqfa_armor, NULL},
    {"YQFA Armor Class", &yqfa_armor_class, NULL},
    {"YQKFA Armor", &yqkfa_armor, NULL},
    {"YQKFA Armor Class", &yqkfa_armor_class, NULL},
    {"BFG Cells/Shot", &bfgcells, NULL},
  };

  int64_t value;
  while (deh_nextpair(fpin, log, inbuffer, key, &value, NULL)) {
    deh_log(log, "Processing Misc item '%s'\n", key);
    vboolean found = vfalse;
    for (const auto &item : items)
      if (!deh_strcasecmp(key, item.key)) {
        *item.target = (int)value;
        if (item.set)
          *item.set = vtrue;
        found = vtrue;
        break;
      }
    if (found)
      continue;
    // Kept out of the table because the patch does not hold the value itself but one of two codes:
    // 202 for off, 221 for on. Another number is logged and the setting stays.
    if (!deh_strcasecmp(key, "Monsters Infight")) {
      if (value == 202)
        monsters_infight = 0;
      else if (value == 221)
        monsters_infight = 1;
      else
        deh_log(log, "Invalid value for 'Monsters Infight': %i", (int)value);
    } else {
      deh_log(log, "Invalid misc item string index for '%s'\n", key);
    }
  }
}

// Which names a "Text" block renamed: each is renamed once at most.
static vboolean text_renamed_sprite[NUMSPRITES], text_renamed_sfx[NUMSFX], text_renamed_music[NUMMUSIC];

// Replaces one text by another. The header gives two lengths; the characters after it are the old
// text directly followed by the new. Lengths of 4 and 4 are looked up among the sprite names,
// other pairs up to 6 among sounds and then music, and whatever is not found there goes to the
// game's strings through deh_procStringSub.
static void deh_procText(DEHFILE *fpin, FILE *log, char *line)
{
  char inbuffer[DEH_TEXTMAX], key[DEH_MAXKEYLEN + 1];
  deh_startblock(inbuffer, line);

  if (includenotext) {
    deh_log(log, "Skipped text block because of notext directive\n");
    // Follows the same end rule as deh_nextline, but reads with this function's larger buffer.
    while (!dehfeof(fpin) && *inbuffer && *inbuffer != ' ') {
      if (!dehfgets(inbuffer, sizeof(inbuffer), fpin))
        break;
      lfstrip(inbuffer);
    }
    return;
  }

  int fromlen = 0, tolen = 0;
  sscanf(inbuffer, "%31s %i %i", key, &fromlen, &tolen);
  deh_log(log, "Processing Text (key=%s, from=%d, to=%d)\n", key, fromlen, tolen);
  // The lengths become offsets into inbuffer further down, so a negative one must not get past
  // here.
  if (fromlen < 0 || tolen < 0) {
    deh_log(log, "Bad text lengths from=%d, to=%d, block skipped\n", fromlen, tolen);
    return;
  }

  // The text runs on over lines; carriage returns are not counted.
  const int64_t want = (int64_t)fromlen + tolen;
  // got counts the characters of the text, kept those that fitted. A text of 3000 is read to its
  // end while 2047 characters stay, so the input still stands behind the text when the main loop
  // goes on.
  int64_t got = 0;
  int kept = 0;
  while (got < want) {
    int c = dehfgetc(fpin);
    if (c == EOF)
      break;
    if (c == '\r')
      continue;
    if (kept < DEH_TEXTMAX - 1)
      inbuffer[kept++] = (char)c;
    got++;
  }
  inbuffer[kept] = 0;
  // Falls short of the announced length when the input ended early, the text was cut to the
  // buffer, or it holds a zero byte. The renaming below is done for complete texts only.
  const int textlen = (int)strlen(inbuffer);
  const vboolean whole = textlen == want;

  vboolean found = vfalse;
  if (fromlen == 4 && tolen == 4) {
    for (int i = 0; i < NUMSPRITES && whole; i++)
      if (!text_renamed_sprite[i] && !strncasecmp(sprnames[i], inbuffer, 4)) {
        deh_log(log, "Changing name of sprite at index %d from %s to %*s\n", i, sprnames[i], tolen,
                &inbuffer[fromlen]);
        // The new name is the tail of the buffer, so it runs from fromlen to the terminator.
        sprnames[i] = deh_strdup(&inbuffer[fromlen]);
        // The mark makes swaps work. After "TROO" became "PLAY", a second block that turns "PLAY"
        // into "TROO" passes over the sprite just renamed and finds the one that had the name
        // first.
        text_renamed_sprite[i] = vtrue;
        found = vtrue;
        break;
      }
  } else if (fromlen <= 6 && tolen <= 6) {
    const int usedlen = fromlen < tolen ? fromlen : tolen;
    if (fromlen != tolen)
      deh_log(log, "Warning: Mismatched lengths from=%d, to=%d, used %d\n", fromlen, tolen, usedlen);
    // Comparing lengths as well keeps a short old text from matching the beginning of a longer
    // name.
    for (int i = 1; i < NUMSFX && whole && !found; i++)
      if (!text_renamed_sfx[i] && strlen(S_sfx[i].name) == (size_t)fromlen &&
          !strncasecmp(S_sfx[i].name, inbuffer, fromlen)) {
        deh_log(log, "Changing name of sfx from %s to %*s\n", S_sfx[i].name, usedlen, &inbuffer[fromlen]);
        S_sfx[i].name = deh_strdup(&inbuffer[fromlen]);
        text_renamed_sfx[i] = vtrue;
        found = vtrue;
      }
    // Reached with found still false when no sound had the name, so a sound goes before a tune of
    // the same name.
    for (int i = 1; i < NUMMUSIC && whole && !found; i++)
      if (!text_renamed_music[i] && strlen(S_music[i].name) == (size_t)fromlen &&
          !strncasecmp(S_music[i].name, inbuffer, fromlen)) {
        deh_log(log, "Changing name of music from %s to %*s\n", S_music[i].name, usedlen, &inbuffer[fromlen]);
        S_music[i].name = deh_strdup(&inbuffer[fromlen]);
        text_renamed_music[i] = vtrue;
        found = vtrue;
      }
  }

  if (!found) {
    deh_log(log, "Checking text area through strings for '%.12s%s' from=%d to=%d\n", inbuffer,
            textlen > 12 ? "..." : "", fromlen, tolen);
    // A cut text is good enough here provided the old part is complete; the new text is then as
    // long as what was kept.
    if (textlen >= fromlen) {
      // Nothing separates the two texts, so a terminator is put at the seam while the old one is
      // copied, and the character is then put back. With lengths 3 and 5, "abcvwxyz" gives "abc"
      // and "vwxyz".
      char *newtext = &inbuffer[fromlen];
      char saved = *newtext;
      *newtext = 0;
      char *oldtext = deh_strdup(inbuffer);
      *newtext = saved;
      deh_procStringSub(NULL, oldtext, newtext, log);
      // Can go at once: deh_procStringSub compares and logs the old text but keeps no pointer to
      // it.
      Z_Free(oldtext);
    }
  }
}

// ---------------------------------------------------------------------------
// The QPX sections
// ---------------------------------------------------------------------------

// A text in the continuation form of "[STRINGS]", for the log: each line
// break as a backslash, "n", a backslash and a line break.
static const char *dehReformatStr(const char *s)
{
  // Shared by all calls, so a result is good until the next one.
  static char buff[DEH_BUFFERMAX];
  size_t n = 0;
  // Leaves room for the longest step, four characters for a line break, and the terminator. A
  // longer text is cut, which affects the log alone.
  for (; *s && n < sizeof(buff) - 5; s++) {
    if (*s == '\n') {
      memcpy(buff + n, "\\n\\\n", 4);
      n += 4;
    } else {
      buff[n++] = *s;
    }
  }
  buff[n] = 0;
  return buff;
}

// Replaces one game string, found by its present-day key from "[STRINGS]" or, when lookfor is
// given, by its original text from a "Text" block. key may be null in the second case. newstring
// is copied, so the caller keeps its own buffer. Returns whether a row was found.
vboolean deh_procStringSub(const char *key, const char *lookfor, const char *newstring, FILE *log)
{
  vboolean found = vfalse;
  for (int i = 0; i < deh_numstrlookup; i++) {
    deh_strs *row = &deh_strlookup[i];
    // Remembers the text before the first change. "Text" blocks are compared with it, so they
    // still find a string that an earlier patch has replaced.
    if (!row->orig)
      row->orig = *row->ppstr;
    found = lookfor ? !strcasecmp(row->orig, lookfor) : !strcasecmp(row->lookup, key);
    if (!found)
      continue;

    // The copy can only shrink, as each written "\n" of two characters becomes one, so the length
    // of the source is enough. The former text is not freed, since orig may point to it.
    char *t = (char *)Z_Malloc(strlen(newstring) + 1, PU_STATIC, NULL);
    char *p = t;
    for (const char *s = newstring; *s; s++) {
      if (s[0] == '\\' && (s[1] == 'n' || s[1] == 'N')) {
        *p++ = '\n';
        s++;
      } else {
        *p++ = *s;
      }
    }
    *p = 0;
    *row->ppstr = t;

    if (key) {
      deh_log(log, "Assigned key %s => '%s'\n", key, newstring);
    } else {
      deh_log(log, "Assigned '%.12s%s' to'%.12s%s' at key %s\n", lookfor, strlen(lookfor) > 12 ? "..." : "",
              newstring, strlen(newstring) > 12 ? "..." : "", row->lookup);
      deh_log(log, "*QPX FORMAT:\n%s = %s\n*END QPX\n", row->lookup, dehReformatStr(newstring));
    }
    // The first matching row is the only one changed, even if a later row has the same text.
    break;
  }
  if (!found)
    deh_log(log, "Could not find '%.12s'\n", key ? key : lookfor);
  return found;
}

// Continued texts of "[STRINGS]" are joined here; it only grows.
static char *holdstring;
// The size of holdstring, which must be raised together with each reallocation. 128 is just the
// size of the first allocation.
static size_t maxstrlen = 128;

// Reads "key = text" lines, where a backslash at the end of a line continues the text on the next.
// A non-empty holdstring means a text is still open, and key then keeps the name from its first
// line. "KEY = one \" followed by "  two" stores "one two".
static void deh_procStrings(DEHFILE *fpin, FILE *log, char *line)
{
  char inbuffer[DEH_BUFFERMAX], key[DEH_MAXKEYLEN + 1] = "";
  deh_log(log, "Processing extended string substitution\n");
  if (!holdstring)
    holdstring = (char *)Z_Malloc(maxstrlen, PU_STATIC, NULL);
  *holdstring = 0;
  deh_startblock(inbuffer, line);

  // deh_nextline would not do here: it stops after a line that begins with a blank, and continued
  // lines are often indented.
  while (!dehfeof(fpin) && *inbuffer) {
    if (!dehfgets(inbuffer, sizeof(inbuffer), fpin))
      break;
    // Skipped before anything else, so a comment line may also stand between the lines of a
    // continued text.
    if (*inbuffer == '#')
      continue;
    lfstrip(inbuffer);
    // An empty line ends the section. If a text is still open, it is stored first and the loop
    // condition ends the section afterwards.
    if (!*inbuffer && !*holdstring)
      break;

    char *strval;
    if (!*holdstring) {
      int64_t value;
      // Done for the first line of a text only. A continued line is taken whole, so an "=" in it
      // is plain text.
      if (!deh_GetData(inbuffer, key, &value, &strval)) {
        deh_log(log, "Bad data pair in '%s'\n", inbuffer);
        continue;
      }
    } else {
      strval = inbuffer;
    }
    strval = ptr_lstrip(strval);
    // Counts the joined text and its terminator; strcat below relies on the room being there.
    const size_t need = strlen(holdstring) + strlen(strval) + 1;
    if (need > maxstrlen) {
      maxstrlen = need;
      holdstring = (char *)Z_Realloc(holdstring, maxstrlen, PU_STATIC, NULL);
      deh_log(log, "* increased buffer from to %zu for buffer size %d\n", maxstrlen, (int)strlen(inbuffer));
    }
    strcat(holdstring, strval);
    // Trailing blanks go first, so that a backslash followed by blanks still counts as a
    // continuation. Blanks in front of the backslash survive and separate the joined words.
    rstrip(holdstring);

    size_t len = strlen(holdstring);
    if (len && holdstring[len - 1] == '\\') {
      holdstring[len - 1] = 0;
      continue;
    }
    if (*holdstring && !deh_procStringSub(key, NULL, holdstring, log))
      deh_log(log, "Invalid string key '%s', substitution skipped.\n", key);
    *holdstring = 0;
  }
}

// Accepts "par episode level time" and "par level time". The numbers are checked against the
// layout of the two tables before they are used as indexes.
static void deh_procPars(DEHFILE *fpin, FILE *log, char *line)
{
  char inbuffer[DEH_BUFFERMAX], key[DEH_MAXKEYLEN + 1];
  int indexnum = 0;
  deh_startblock(inbuffer, line);
  sscanf(inbuffer, "%31s %i", key, &indexnum);
  deh_log(log, "Processing Par value at index %d: %s\n", indexnum, key);

  while (deh_nextline(fpin, inbuffer)) {
    // The literal "par" in the sscanf formats is matched with letter case, so the line is lowered
    // first.
    M_Strlwr(inbuffer);
    int episode, level, partime;
    // The longer form has to be tried first: the shorter one would also accept "par 1 2 90", as a
    // time of 2 for MAP01.
    if (sscanf(inbuffer, "par %i %i %i", &episode, &level, &partime) == 3) {
      if (episode < 1 || episode > 3 || level < 1 || level > 9) {
        deh_log(log, "Invalid ExMx values E%dM%d\n", episode, level);
      } else {
        deh_log(log, "Changed par time for E%dM%d from %d to %d\n", episode, level, pars[episode][level],
                partime);
        pars[episode][level] = partime;
        deh_pars = vtrue;
      }
    } else if (sscanf(inbuffer, "par %i %i", &level, &partime) == 2) {
      if (level < 1 || level > 32) {
        deh_log(log, "Invalid MAPnn value MAP%d\n", level);
      } else {
        deh_log(log, "Changed par time for MAP%02d from %d to %d\n", level, cpars[level - 1], partime);
        // Maps count from 1 and this table from 0, so MAP01 is cpars[0]; pars above is indexed by
        // episode and level directly.
        cpars[level - 1] = partime;
        deh_pars = vtrue;
      }
    } else {
      deh_log(log, "Invalid par time setting string: %s\n", inbuffer);
    }
  }
}

// Each line names a state and an action without its prefix: "FRAME 12 = Chase" looks for "A_Chase"
// and gives that function to states[12].
static void deh_procQpxCodePointers(DEHFILE *fpin, FILE *log, char *line)
{
  char inbuffer[DEH_BUFFERMAX], key[DEH_MAXKEYLEN + 1], mnemonic[DEH_MAXKEYLEN + 1];
  // Larger than mnemonic by enough to take the "A_" put in front of it.
  char ptr[DEH_MAXKEYLEN + 4];
  deh_startblock(inbuffer, line);

  while (deh_nextline(fpin, inbuffer)) {
    int indexnum;
    // The blanks in the format match any amount of white space, none included, so "FRAME 12=Chase"
    // is read as well.
    if (sscanf(inbuffer, "%31s %i = %31s", key, &indexnum, mnemonic) != 3 || strcasecmp(key, "FRAME")) {
      deh_log(log, "Invalid QPX codepointer line - must start with 'FRAME': '%s'\n", inbuffer);
      return;
    }
    deh_log(log, "Processing pointer at index %d: %s\n", indexnum, mnemonic);
    if (indexnum < 0 || indexnum >= NUMSTATES) {
      deh_log(log, "Bad pointer number %d of %d\n", indexnum, NUMSTATES);
      return;
    }
    snprintf(ptr, sizeof(ptr), "A_%s", ptr_lstrip(mnemonic));
    // Through the terminator: "NULL" takes the state's action away.
    vboolean found = vfalse;
    for (int i = 0; i < DEH_NUMQPXPTRS; i++)
      if (!strcasecmp(ptr, deh_qpxptrs[i].lookup)) {
        states[indexnum].action = deh_qpxptrs[i].cptr;
        deh_log(log, " - applied %s from codeptr[%d] to states[%d]\n", ptr, i, indexnum);
        found = vtrue;
        break;
      }
    // The state keeps the action it had when the name is unknown, and the section goes on.
    if (!found)
      deh_log(log, "Invalid frame pointer mnemonic '%s' at %d\n", mnemonic, indexnum);
  }
}

static void deh_procHelperThing(DEHFILE *fpin, FILE *log, char *line)
{
  char inbuffer[DEH_BUFFERMAX], key[DEH_MAXKEYLEN + 1];
  deh_startblock(inbuffer, line);

  while (deh_nextline(fpin, inbuffer)) {
    int64_t value;
    // Lines without "=" are passed over without a log entry here, and the section goes on.
    if (!deh_GetData(inbuffer, key, &value, NULL))
      continue;
    deh_log(log, "Processing Helper Thing item '%s'\n", key);
    deh_log(log, "value is %i", (int)value);
    // A thing number counted from 1, as in "Thing" blocks; -1 is none.
    if (!strncasecmp(key, "type", 4) && (value == -1 || deh_inrange(log, key, value, 1, NUMMOBJTYPES)))
      HelperThing = (int)value;
  }
}

// A renaming section: "old = new" by the start-up names, new names of
// `minlen` to `maxlen` characters (the first maxlen of the value).
static void deh_procRenames(DEHFILE *fpin, FILE *log, char *line, const char *what, int minlen, int maxlen,
                            char *const *startup, int first, int count, const char **(*name_at)(int))
{
  char inbuffer[DEH_BUFFERMAX], key[DEH_MAXKEYLEN + 1];
  deh_startblock(inbuffer, line);

  while (deh_nextline(fpin, inbuffer)) {
    if (*inbuffer == '#')
      continue;
    int64_t value;
    char *strval;
    if (!deh_GetData(inbuffer, key, &value, &strval)) {
      deh_log(log, "Bad data pair in '%s'\n", inbuffer);
      continue;
    }
    // Holds at most seven characters and the terminator, so a caller must not pass a larger
    // maxlen; the present ones pass 4 and 6.
    char candidate[8] = "";
    strncpy(candidate, ptr_lstrip(strval), (size_t)maxlen);
    // Needed when the value is longer than maxlen, as strncpy then writes no terminator.
    candidate[maxlen] = 0;
    const int len = (int)strlen(candidate);
    // With sprites, "ABCDE" has been cut to "ABCD" and passes, while "ABC" is too short and is
    // dropped.
    if (len < minlen || len > maxlen) {
      deh_log(log, "Bad length for %s name '%s'\n", what, candidate);
      continue;
    }
    // Matching start-up names and not present ones lets two lines swap a pair of names, and lets a
    // later patch rename something again under its first name.
    for (int i = first; i < count; i++)
      if (startup[i] && !strncasecmp(startup[i], key, (size_t)maxlen)) {
        deh_log(log, "Substituting '%s' for %s '%s'\n", candidate, what, key);
        *name_at(i) = deh_strdup(candidate);
        break;
      }
  }
}

// Gives deh_procRenames the address of the slot to write. The three tables have different row
// types, and these small functions let a single routine serve them all.
static const char **SpriteNameAt(int i)
{
  return &sprnames[i];
}
static const char **SoundNameAt(int i)
{
  return &S_sfx[i].name;
}
static const char **MusicNameAt(int i)
{
  return &S_music[i].name;
}

// Sprite names have exactly four characters, hence the equal limits, and their table starts at row
// 0.
static void deh_procQpxSprites(DEHFILE *fpin, FILE *log, char *line)
{
  deh_log(log, "Processing sprite name substitution\n");
  deh_procRenames(fpin, log, line, "sprite", 4, 4, deh_spritenames, 0, NUMSPRITES, SpriteNameAt);
}

// Names of one to six characters are allowed, and the search begins at row 1 because row 0 has no
// start-up name.
static void deh_procQpxSounds(DEHFILE *fpin, FILE *log, char *line)
{
  deh_log(log, "Processing sound name substitution\n");
  deh_procRenames(fpin, log, line, "sound", 1, 6, deh_soundnames, 1, NUMSFX, SoundNameAt);
}

// Takes the same limits and the same first row as the sounds.
static void deh_procQpxMusic(DEHFILE *fpin, FILE *log, char *line)
{
  deh_log(log, "Processing music name substitution\n");
  deh_procRenames(fpin, log, line, "music", 1, 6, deh_musicnames, 1, NUMMUSIC, MusicNameAt);
}
