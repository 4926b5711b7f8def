// Tracers. The hooks only write text: nothing the simulation reads is
// touched, so demos and their checksums are the same with tracers on.
//
// Every text is formatted bounded: a value holds any integer and any time,
// and a tracer's line is cut at the 79 characters a text line shows.

#include "p_tracers.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "g_state.h"
#include "hu_stuff.h"
#include "i_system.h"
#include "i_timer.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_misc.h"
#include "v_palette.h"

// Keeps short texts about chosen things and lines, up to three identifiers for each command-line
// option. InitTracers fills traces from the options; the Check hooks then compare the identifier
// of a thing or line with the stored ones and update the text or counters of a match. On a real
// frame HU_DrawTracers has ApplyFunc join the item texts into hudstr, copies that into a text line
// and calls ResetFunc; on other frames the line is redrawn as it was. HU_StartTracers has to set
// up the text lines before they are drawn. Separate tables hold the map-thing indexes of the
// starts.
traceslist_t traces[NUMTRACES];
vboolean traces_present;
hu_textline_t w_traces[NUMTRACES];

// The rows must stand in the order of the TRACE_ constants, because the hooks pick their list by
// those while InitTracers fills it by row number.
static const traceslistinit_t traceslistinit[NUMTRACES] = {
  {"-trace_thingshealth", "health ", TracerApply, NULL},
  {"-trace_thingspickup", "pickup ", TracerApply, NULL},
  {"-trace_linescross", "lcross ", TracerApply, NULL},
  {"-trace_givendamage", "damage ", GivenDamageApply, GivenDamageReset},
};

// By item of the damage tracer.
static int given_damage_pertic[8], given_damage_pertic_saved[8], given_damage_total[8];
static vboolean given_damage_processed[8];
static int crossed_lines_count;

typedef struct {
  int init_index, index;
} tracer_mapthing_t;
// index is what the getter returns; init_index keeps the value recorded at gametic 0 and outlives
// TracerClearStarts.
static tracer_mapthing_t playerstarts_indexes[4];
static std::vector<tracer_mapthing_t> deathmatchstarts_indexes;

static void SetValue(traceitem_t *item, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
static void SetValue(traceitem_t *item, const char *fmt, ...)
{
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(item->value, sizeof(item->value), fmt, ap);
  va_end(ap);
}

void InitTracers(void)
{
  traces_present = vfalse;
  for (int n = 0; n < NUMTRACES; n++) {
    traceslist_t *t = &traces[n];
    memset(t, 0, sizeof(*t));
    strncpy(t->cmd, traceslistinit[n].cmd, sizeof(t->cmd) - 1);
    strncpy(t->prefix, traceslistinit[n].prefix, sizeof(t->prefix) - 1);
    t->ApplyFunc = traceslistinit[n].ApplyFunc;
    t->ResetFunc = traceslistinit[n].ResetFunc;

    int p = M_CheckParm(t->cmd);
    if (!p || p >= myargc - 1)
      continue;
    int id;
    // Reading stops after three items or at the first argument that is not an integer: an option
    // followed by 5 12 -x stores 5 and 12.
    for (int i = p + 1; t->count < 3 && i < myargc && M_StrToInt(myargv[i], &id); i++) {
      traceitem_t *item = &t->items[t->count++];
      item->index = id;
      // An octal escape takes at most three digits, so \0336 is the escape character followed by
      // the character 6.
      SetValue(item, "\0336%d\0333 0", id);
      t->ApplyFunc(n);
      traces_present = vtrue;
    }
  }
  memset(given_damage_pertic, 0, sizeof(given_damage_pertic));
  memset(given_damage_pertic_saved, 0, sizeof(given_damage_pertic_saved));
  memset(given_damage_total, 0, sizeof(given_damage_total));
  memset(given_damage_processed, 0, sizeof(given_damage_processed));
  crossed_lines_count = 0;
}

void TracerApply(int n)
{
  traceslist_t *t = &traces[n];
  std::string s = t->prefix;
  for (int i = 0; i < t->count; i++) {
    s += "\0333";
    s += t->items[i].value;
    s += ' ';
  }
  snprintf(t->hudstr, sizeof(t->hudstr), "%s", s.c_str());
}

void CheckThingsHealthTracer(mobj_t *thing)
{
  traceslist_t *t = &traces[TRACE_HEALTH];
  for (int i = 0; i < t->count; i++)
    if (t->items[i].index == thing->index)
      SetValue(&t->items[i], "\0336%d \0333%d", thing->index, thing->health);
}

void CheckThingsPickupTracer(mobj_t *thing)
{
  traceslist_t *t = &traces[TRACE_PICKUP];
  // Tics are shown as seconds, 35 tics to one: leveltime 1234 gives 35.26.
  for (int i = 0; i < t->count; i++)
    if (t->items[i].index == thing->index)
      SetValue(&t->items[i], "\0336%d \0333%05.2f", thing->index, (float)leveltime / 35);
}

void ClearLinesCrossTracer(void)
{
  traceslist_t *t = &traces[TRACE_CROSS];
  if (!t->count)
    return;
  // The count covers every reported line, traced or not, so the recorded marks are released only
  // after an interval without a crossing; until then a traced line keeps the time of its first
  // one.
  if (!crossed_lines_count)
    for (int i = 0; i < t->count; i++)
      t->items[i].data1 = 0;
  crossed_lines_count = 0;
}

void CheckLinesCrossTracer(line_t *line)
{
  traceslist_t *t = &traces[TRACE_CROSS];
  if (!t->count)
    return;
  crossed_lines_count++;
  for (int i = 0; i < t->count; i++)
    if (t->items[i].index == line->iLineID && !t->items[i].data1) {
      SetValue(&t->items[i], "\0336%d \0333%05.2f", line->iLineID, (float)leveltime / 35);
      t->items[i].data1 = 1;
    }
}

void CheckGivenDamageTracer(mobj_t *thing, int damage)
{
  traceslist_t *t = &traces[TRACE_DAMAGE];
  for (int i = 0; i < t->count; i++)
    if (t->items[i].index == thing->index) {
      given_damage_processed[i] = vfalse;
      given_damage_pertic[i] += damage;
      given_damage_total[i] += damage;
    }
}

void GivenDamageApply(int n)
{
  traceslist_t *t = &traces[n];
  for (int i = 0; i < t->count; i++) {
    // The sum is saved once after a hit, so it stays on display when GivenDamageReset has zeroed
    // the running one. Hits of 10 and 15 before a real frame show 25/25; a single later hit of 5
    // shows 5/30.
    if (!given_damage_processed[i]) {
      given_damage_processed[i] = vtrue;
      given_damage_pertic_saved[i] = given_damage_pertic[i];
    }
    SetValue(&t->items[i], "\0336%d \0333%d/\0333%d", t->items[i].index, given_damage_pertic_saved[i],
             given_damage_total[i]);
  }
  TracerApply(n);
}

void GivenDamageReset(int n)
{
  for (int i = 0; i < traces[n].count; i++)
    given_damage_pertic[i] = 0;
}

void TracerAddPlayerStart(int num, int index)
{
  if (!traces_present || num < 0 || num >= 4)
    return;
  tracer_mapthing_t *s = &playerstarts_indexes[num];
  // After gametic 0 the index argument is ignored and the first recorded one is restored, which
  // undoes the zero left by TracerClearStarts.
  if (gametic == 0)
    s->init_index = s->index = index;
  else
    s->index = s->init_index;
}

void TracerAddDeathmatchStart(int num, int index)
{
  if (num < 0)
    return;
  // Starts may arrive in any order: number 3 on an empty vector makes four entries, and those not
  // yet filled return 0.
  if ((size_t)num >= deathmatchstarts_indexes.size())
    deathmatchstarts_indexes.resize((size_t)num + 1, tracer_mapthing_t{0, 0});
  deathmatchstarts_indexes[(size_t)num].index = index;
}

int TracerGetPlayerStart(int num)
{
  if (num < 0 || num >= 4) {
    I_Error("TracerGetPlayerStart: index out of bounds");
    return 0;
  }
  return playerstarts_indexes[num].index;
}

int TracerGetDeathmatchStart(int num)
{
  if (num < 0 || (size_t)num >= deathmatchstarts_indexes.size()) {
    I_Error("TracerGetDeathmatchStart: index out of bounds");
    return 0;
  }
  return deathmatchstarts_indexes[(size_t)num].index;
}

void TracerClearStarts(void)
{
  for (tracer_mapthing_t &s : playerstarts_indexes)
    s.index = 0;
  deathmatchstarts_indexes.clear();
  deathmatchstarts_indexes.shrink_to_fit();
}

void HU_StartTracers(void)
{
  const int h = hu_font2['A' - HU_FONTSTART].height;
  for (int i = 0; i < NUMTRACES; i++) {
    HUlib_initTextLine(&w_traces[i], 2, h + 8 * i, hu_font2, HU_FONTSTART, CR_GRAY, VPT_ALIGN_LEFT_BOTTOM);
    traces[i].hudstr[0] = '\0';
  }
}

// The active tracers on consecutive lines, each 8 rows below the one
// before: the first line's place (which a layout may set) leads them all.
void HU_DrawTracers(void)
{
  if (!traces_present)
    return;
  int k = 0;
  for (int n = 0; n < NUMTRACES; n++) {
    traceslist_t *t = &traces[n];
    if (!t->count)
      continue;
    hu_textline_t *line = &w_traces[k];
    if (realframe) {
      if (k) {
        line->x = w_traces[0].x;
        line->y = w_traces[0].y + 8 * k;
        line->flags = w_traces[0].flags;
      }
      if (t->ApplyFunc)
        t->ApplyFunc(n);
      HUlib_clearTextLine(line);
      for (int i = 0; t->hudstr[i] && i < 79; i++)
        HUlib_addCharToTextLine(line, t->hudstr[i]);
      if (t->ResetFunc)
        t->ResetFunc(n);
    }
    HUlib_drawTextLine(line, vfalse);
    k++;
  }
}
