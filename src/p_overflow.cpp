// Overflow emulation.
//
// Where the first engine wrote a memory address into the game (the address of
// a line or a thing behind an overrun array), we write a fixed stand-in made
// from the object's index instead: a real address differs from run to run and
// would break demos and network games.

#include "p_overflow.h"

#include <cstdio>
#include <cstring>

#include "d_player.h"
#include "g_compat.h"
#include "g_k7n.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_misc.h"
#include "p_blockmap.h"
#include "p_mobj.h"
#include "p_setup.h"
#include "d_items.h"
#include "m_fixed.h"
#include "p_tracers.h"
#include "r_defs.h"
#include "r_sky.h"
#include "vtypes.h"
#include "p_pspr.h"
#include "r_data.h"
#include "w_wad.h"
#include "z_zone.h"

// Imitates what the old engine's memory held after certain arrays ran over, with one settings slot
// per kind of overflow. The detectors report through ShowOverflowWarning, then ask EMULATE before
// imitating an effect. InterceptsOverrun and SpechitOverrun write made-up values over live game
// variables and take line addresses from one shared base. RejectOverrun builds a longer matrix,
// while DonutOverrun and GetSectorAtNullAddress read a ten-byte memory image through
// GetMemoryValue.
overrun_param_t overflows[OVERFLOW_MAX];

const char *overflow_cfgname[OVERFLOW_MAX] = {
  "overrun_spechit_emulate",  "overrun_reject_emulate", "overrun_intercept_emulate",
  "overrun_playeringame_emulate", "overrun_donut_emulate", "overrun_missedbackside_emulate",
};

static const char *overflow_name[OVERFLOW_MAX] = {
  "SPECHIT", "REJECT", "INTERCEPT", "PLYERINGAME", "DONUT", "MISSEDBACKSIDE",
};

unsigned int spechit_baseaddr;

void ShowOverflowWarning(overrun_list_t overflow, int fatal, const char *params, ...)
{
  // Set ahead of the early return, so the event is noted even when warnings are off or this kind
  // was already shown.
  overflows[overflow].shit_happens = vtrue;
  if (!overflows[overflow].warn || overflows[overflow].promted)
    return;
  overflows[overflow].promted = vtrue;

  const char *text;
  if (fatal)
    text = "Too big or not supported %s overflow has been detected. Desync or crash can occur soon "
           "or during playback with the vanilla engine in case you're recording demo.%s%s";
  else if (EMULATE(overflow))
    text = "%s overflow has been detected.%s%s";
  else
    text = "%s overflow has been detected. The option responsible for emulation of this overflow "
           "is switched off hence desync or crash can occur soon or during playback with the "
           "vanilla engine in case you're recording demo.%s%s";

  // The result is itself a format: params carries the details' conversions.
  char buffer[1024];
  // Formatting happens twice. This pass inserts params without reading its conversions, and
  // I_vWarning then expands them from the variable arguments, so a literal percent sign in params
  // must be doubled.
  vorn_snprintf(buffer, sizeof(buffer), text, overflow_name[overflow],
                "\nYou can change Ostrel behaviour for this overflow through in-game menu.", params);
  va_list args;
  va_start(args, params);
  I_vWarning(buffer, args);
  va_end(args);
}

// --- Intercepts

// The memory after the first engine's 128 intercepts, and what of ours stands
// in each part of it.
typedef struct {
  int len;
  int *int_var;    // a 32-bit variable, or NULL
  vboolean shorts; // the 16-bit values of the player starts
} intercepts_overrun_t;

// A row's position is the sum of the lengths before it, so inserting or reordering rows shifts all
// that follow. lowfloor starts at byte 12, bulletslope at 160, the player starts at 176 and
// bmapheight at 240. A row with neither a variable nor shorts swallows the write.
static const intercepts_overrun_t intercepts_overrun[] = {
  {4, NULL, vfalse},         {4, NULL, vfalse},       {4, NULL, vfalse},
  {4, &lowfloor, vfalse},    {4, &openbottom, vfalse}, {4, &opentop, vfalse},
  {4, &openrange, vfalse},   {4, NULL, vfalse},       {120, NULL, vfalse},
  {8, NULL, vfalse},         {4, &bulletslope, vfalse}, {4, NULL, vfalse},
  {4, NULL, vfalse},         {4, NULL, vfalse},       {40, NULL, vtrue},
  {4, NULL, vfalse},         {4, &bmapwidth, vfalse}, {4, NULL, vfalse},
  {4, &bmaporgx, vfalse},    {4, &bmaporgy, vfalse},  {4, NULL, vfalse},
  {4, &bmapheight, vfalse},  {0, NULL, vfalse},
};

// The player starts as the first engine laid them out: five 16-bit fields each.
static void P_WritePlayerStartShort(int k, int16_t value)
{
  // A 32-bit write covers fields k and k + 1, so one that starts in the last field would run past
  // the array; that half is dropped.
  if (k < 0 || k >= MAXPLAYERS * 5)
    return;
  mapthing_t *m = &playerstarts[k / 5];
  int16_t *field[5] = {&m->x, &m->y, &m->angle, &m->type, &m->options};
  *field[k % 5] = value;
}

void InterceptsMemoryOverrun(int location, int value)
{
  int offset = 0;
  for (int i = 0; intercepts_overrun[i].len; i++) {
    const intercepts_overrun_t *row = &intercepts_overrun[i];
    if (location >= offset && location < offset + row->len) {
      int within = location - offset;
      if (row->shorts) {
        int k = within / 2;
        // The low half goes first, as in little-endian memory. Location 184 gives within 8 and k
        // 4: the low half becomes the first start's options, the high half the second start's x.
        P_WritePlayerStartShort(k, (int16_t)(value & 0xffff));
        P_WritePlayerStartShort(k + 1, (int16_t)(((unsigned)value >> 16) & 0xffff));
      } else if (row->int_var) {
        *row->int_var = value;
      }
      return;
    }
    offset += row->len;
  }
}

// The first engine's lines began here, 62 bytes each.
static unsigned int P_SpechitBase(void)
{
  // Zero means not yet chosen, and a base set earlier wins over the command line. If the word
  // after -spechit is not a number, the base stays 0.
  if (spechit_baseaddr == 0) {
    int p = M_CheckParm("-spechit");
    int value;
    if (!p || p + 1 >= myargc)
      spechit_baseaddr = 0x01C09C98;
    else if (M_StrToInt(myargv[p + 1], &value))
      spechit_baseaddr = (unsigned int)value;
  }
  return spechit_baseaddr;
}

// A stand-in for a thing's address: fixed per identifier.
#define THING_BASEADDR 0x02000000u
#define THING_RECORDSIZE 154u

void InterceptsOverrun(int num_intercepts, intercept_t *intercept)
{
  if (num_intercepts <= 128 || compatibility_level > wirplan_compatibility ||
      !PROCESS(OVERFLOW_INTERCEPT))
    return;
  ShowOverflowWarning(OVERFLOW_INTERCEPT, vfalse, "");
  if (!EMULATE(OVERFLOW_INTERCEPT))
    return;
  // An old record took 12 bytes: frac, isaline, then a pointer. Count 129 gives location 0; count
  // 130 gives 12, so frac lands in lowfloor, isaline in openbottom and the address in opentop.
  int location = 12 * num_intercepts - 1548;
  unsigned int addr;
  if (intercept->isaline)
    addr = P_SpechitBase() + 62u * (unsigned)(intercept->d.line - lines);
  else
    addr = THING_BASEADDR + THING_RECORDSIZE * intercept->d.thing->id;
  InterceptsMemoryOverrun(location, intercept->frac);
  InterceptsMemoryOverrun(location + 4, intercept->isaline);
  InterceptsMemoryOverrun(location + 8, (int)addr);
}

// --- Player starts

vboolean PlayeringameOverrun(const mapthing_t *mthing)
{
  if (mthing->type == 0 && PROCESS(OVERFLOW_PLYERINGAME)) {
    // The first engine read the fourth player's secret flag as the in-game
    // flag of a player numbered 0.
    ShowOverflowWarning(OVERFLOW_PLYERINGAME, players[MAXPLAYERS - 1].didsecret, "");
    return EMULATE(OVERFLOW_PLYERINGAME);
  }
  return vfalse;
}

// --- Special lines

void SpechitOverrun(spechit_overrun_param_t *params)
{
  int numspechit = *params->numspechit;
  // Eight entries fit, so the ninth is the first to spill. The test also guarantees the nine
  // entries read below.
  if (compatibility_level > wirplan_compatibility || numspechit < 9)
    return;

  // The largest count the switches below can reproduce; anything above it selects the sterner
  // warning text.
  int limit = compatibility_level == frelmot_compatibility ||
                      compatibility_level == wirplan_compatibility
                  ? 10
                  : 14;
  int id[9];
  for (int i = 0; i < 9; i++)
    id[i] = params->spechit[i]->iLineID;
  ShowOverflowWarning(OVERFLOW_SPECHIT, numspechit > limit,
                      "\n\nThe list of LineID leading to overrun:\n%d, %d, %d, %d, %d, %d, %d, %d, %d.",
                      id[0], id[1], id[2], id[3], id[4], id[5], id[6], id[7], id[8]);

  if (!EMULATE(OVERFLOW_SPECHIT))
    return;
  unsigned int base = P_SpechitBase();
  if (base == 0)
    return;
  unsigned int addr = base + 62u * (unsigned)(params->line - lines);

  if (compatibility_level == frelmot_compatibility || compatibility_level == wirplan_compatibility) {
    switch (numspechit) {
    case 9:
      *params->tmfloorz = (fixed_t)addr;
      break;
    case 10:
      *params->tmceilingz = (fixed_t)addr;
      break;
    default:
      fprintf(stderr, "SpechitOverrun: Warning: unable to emulatean overrun where numspechit=%i\n",
              numspechit);
      break;
    }
  } else {
    switch (numspechit) {
    case 9:
    case 10:
    case 11:
    case 12:
      params->tmbbox[numspechit - 9] = (fixed_t)addr;
      break;
    case 13:
      *params->nofit = (vboolean)addr;
      break;
    case 14:
      *params->crushchange = (vboolean)addr;
      break;
    default:
      lprintf(LO_ERROR, "SpechitOverrun: Warning: unable to emulate an overrun where numspechit=%i\n",
              numspechit);
      break;
    }
  }
}

// --- Reject

void RejectOverrun(int rejectlump, const byte **rejectmatrix, int totallines)
{
  // The matrix needs one bit per ordered pair of sectors, rounded up to whole bytes: 33 sectors
  // make 1089 bits, hence (1089 + 7) / 8 = 137 bytes.
  unsigned int length = (unsigned int)W_LumpLength(rejectlump);
  // 64 bits: the square of a large sector count does not fit in 32.
  uint64_t required64 = ((uint64_t)numsectors * (uint64_t)numsectors + 7) / 8;
  if (length >= required64)
    return;
  unsigned int required = (unsigned int)required64;

  byte *newreject = (byte *)Z_Malloc(required, PU_LEVEL, NULL);
  if (length)
    memcpy(newreject, *rejectmatrix, length);
  // Padding happens at every compatibility level. Set bits make the missing sector pairs count as
  // unable to see each other; clear bits leave them to the normal sight check.
  memset(newreject + length, turvel_comp[ZC_REJECT_PAD_WITH_FF].state ? 0xff : 0, required - length);
  *rejectmatrix = newreject;

  if (compatibility_level <= wirplan_compatibility && PROCESS(OVERFLOW_REJECT)) {
    ShowOverflowWarning(OVERFLOW_REJECT, required - length > 16 || length % 4 != 0, "");
    if (EMULATE(OVERFLOW_REJECT)) {
      // Laid over the padding, low byte first. With 50 lines the first word is 200 + 24 = 224, so
      // the first added byte is 0xE0.
      uint32_t words[4] = {(((uint32_t)totallines * 4 + 3) & ~3u) + 24, 0, 50, 0x1D4A11};
      // The smaller of the gap and 16, which keeps the loop inside newreject when fewer bytes are
      // missing.
      unsigned int n = required - length < 16 ? required - length : 16;
      for (unsigned int i = 0; i < n; i++)
        newreject[length + i] = (byte)(words[i / 4] >> (8 * (i % 4)));
    }
  }
  lprintf(LO_WARN, "P_LoadReject: REJECT too short (%u<%u) - padded\n", length, required);
}

// --- Memory at address zero

static byte mem_dump_dos622[10] = {0x57, 0x92, 0x19, 0x00, 0xF4, 0x06, 0x70, 0x00, 0x16, 0x00};
static byte mem_dump_win98[10] = {0x9E, 0x0F, 0xC9, 0x00, 0x65, 0x04, 0x70, 0x00, 0x16, 0x00};
static byte mem_dump_dosbox[10] = {0x00, 0x00, 0x00, 0xF1, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00};
static byte *dos_mem_dump = mem_dump_dos622;

vboolean GetMemoryValue(unsigned int offset, void *value, int size)
{
  static vboolean firsttime = vtrue;
  if (firsttime) {
    firsttime = vfalse;
    int p = M_CheckParm("-setmem");
    if (p && p < myargc - 1) {
      if (!strcasecmp(myargv[p + 1], "dos622")) {
        dos_mem_dump = mem_dump_dos622;
      } else if (!strcasecmp(myargv[p + 1], "dos71")) {
        dos_mem_dump = mem_dump_win98;
      } else if (!strcasecmp(myargv[p + 1], "dosbox")) {
        dos_mem_dump = mem_dump_dosbox;
      } else {
        // A value that is not a number leaves its byte as it was.
        for (int i = 0; i < 10 && p + 1 + i < myargc && myargv[p + 1 + i][0] != '-'; i++) {
          // Argument i sets byte i of the default image, up to ten values or the next word that
          // starts with a minus sign. After -setmem 1 2 3, bytes 3 to 9 keep their defaults.
          int v;
          if (M_StrToInt(myargv[p + 1 + i], &v))
            dos_mem_dump[i] = (byte)v;
        }
      }
    }
  }
  // Testing offset alone first stops the unsigned sum from wrapping. Offset 8 with size 2 ends
  // exactly at 10 and passes; with size 4 it fails and value is left untouched.
  if (!value || offset > 10 || (size != 1 && size != 2 && size != 4) || offset + (unsigned)size > 10)
    return vfalse;
  memcpy(value, dos_mem_dump + offset, (size_t)size);
  return vtrue;
}

// --- Donut

vboolean DonutOverrun(fixed_t *pfloorheight, short *pfloorpic)
{
  if (compatibility_level <= wirplan_compatibility && PROCESS(OVERFLOW_DONUT)) {
    ShowOverflowWarning(OVERFLOW_DONUT, vfalse, "");
    if (EMULATE(OVERFLOW_DONUT) && pfloorheight && pfloorpic) {
      int32_t height = 0;
      int16_t pic = 0;
      GetMemoryValue(0, &height, 4);
      GetMemoryValue(8, &pic, 2);
      // A number outside the loaded flats becomes 22, or the last flat when there are fewer than
      // 23: with 10 flats it becomes 9.
      if (pic <= 0 || pic >= numflats)
        pic = (int16_t)(numflats - 1 < 22 ? numflats - 1 : 22);
      *pfloorheight = height;
      *pfloorpic = pic;
      // True means both outputs were written; the other paths leave them alone.
      return vtrue;
    }
  }
  return vfalse;
}

// --- Missed back side

vboolean MissedBackSideOverrun(line_t *line)
{
  // This only reports, and the result is false in every case; the imitated effect comes from
  // GetSectorAtNullAddress.
  if (compatibility_level <= wirplan_compatibility) {
    if (line)
      ShowOverflowWarning(OVERFLOW_MISSEDBACKSIDE, vfalse,
                          "\n\nLinedef %d has two-sided flag set, but no second sidedef",
                          line->iLineID);
    else
      ShowOverflowWarning(OVERFLOW_MISSEDBACKSIDE, vfalse, "");
  }
  return vfalse;
}

sector_t *GetSectorAtNullAddress(void)
{
  // The sector is built on first use and handed out again afterwards, so changes made to it
  // persist into later calls.
  static vboolean null_sector_is_initialized = vfalse;
  static sector_t null_sector;
  // Callers must be ready for NULL, the answer when emulation is off or the compatibility level is
  // newer.
  if (compatibility_level > wirplan_compatibility || !EMULATE(OVERFLOW_MISSEDBACKSIDE))
    return NULL;
  if (!null_sector_is_initialized) {
    null_sector_is_initialized = vtrue;
    memset(&null_sector, 0, sizeof(null_sector));
    null_sector.flags = 8;
    GetMemoryValue(0, &null_sector.floorheight, 4);
    GetMemoryValue(4, &null_sector.ceilingheight, 4);
  }
  return &null_sector;
}
