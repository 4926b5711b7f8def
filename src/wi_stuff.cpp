// Intermission.
//
// Sections:
//   1. Tables: the episode maps' level spots and background animations
//   2. Pictures
//   3. Drawing numbers, times and titles
//   4. Background animations
//   5. The no-state and next-location screens
//   6. Deathmatch
//   7. Cooperative
//   8. Single player
//   9. Entry points
//
// The counters' stages, their sounds and the branches by compatibility level
// are those of the earlier engines: a demo or a network game moves on from
// the intermission at the tic they would, since the tic commands that hurry
// it on are recorded. The animations draw from the random class kept for the
// screens, which the simulation never reads.

#include "wi_stuff.h"

#include <cstdio>
#include <cstring>

#include "d_deh.h"
#include "d_main.h"
#include "d_ticcmd.h"
#include "g_compat.h"
#include "g_level.h"
#include "g_state.h"
#include "lprintf.h"
#include "m_random.h"
#include "r_patch.h"
#include "s_sound.h"
#include "sounds.h"
#include "v_palette.h"
#include "v_video.h"
#include "w_wad.h"

// The state shared by the whole intermission: WI_Start fills it, the update functions advance it
// once a tic and the draw functions turn it into a screen. While wi.wbs is null, WI_Ticker and
// WI_Drawer return at once.
wi_t wi;
// Set to 1 by WI_checkForAccelerate on a fresh button press. The code that acts on it, or the
// start of the next screen, puts it back to 0; left set, one press would hurry on several stages.
int acceleratestage;

// ---------------------------------------------------------------------------
// 1. Tables
// ---------------------------------------------------------------------------

#define NUMEPISODES 4
#define NUMMAPS 9
#define TICRATE 35
#define WI_TITLEY 2
#define WI_SPACINGY 33

#define SP_STATSX 50
#define SP_STATSY 50
#define SP_TIMEX 8
#define SP_TIMEY 160

#define NG_STATSY 50
#define NG_SPACINGX 64

#define DM_MATRIXX 42
#define DM_MATRIXY 68
#define DM_SPACINGX 40
#define DM_TOTALSX 269
#define DM_KILLERSX 10
#define DM_KILLERSY 100
#define DM_VICTIMSX 5
#define DM_VICTIMSY 50

#define SHOWNEXTLOCDELAY 4  // seconds

typedef struct {
  int x, y;
} point_t;

// Indexed by episode and zero-based map, in 320x200 coordinates. The row of zeros only fills the
// fourth episode's place: WI_drawShowNextLoc returns before it would look there.
static const point_t lnodes[NUMEPISODES][NUMMAPS] = {
  {{185, 164}, {148, 143}, {69, 122}, {209, 102}, {116, 89}, {166, 55}, {71, 56}, {135, 29}, {71, 24}},
  {{254, 25}, {97, 50}, {188, 64}, {128, 78}, {214, 92}, {133, 130}, {208, 136}, {148, 140}, {235, 158}},
  {{156, 168}, {48, 154}, {174, 95}, {265, 75}, {130, 48}, {279, 23}, {198, 48}, {140, 25}, {281, 136}},
  {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
};

// ANIM_ALWAYS loops through its frames, ANIM_RANDOM plays them once and then hides for a random
// wait, and ANIM_LEVEL steps only when the next map is the one in data1, then holds its last
// frame.
typedef enum {
  ANIM_ALWAYS,
  ANIM_RANDOM,
  ANIM_LEVEL,
} animenum_t;

// The fields up to data2 are fixed by the tables below. WI_loadData fills p, and
// WI_initAnimatedBack resets nexttic and ctr, so the same entries serve one intermission after
// another.
typedef struct {
  animenum_t type;
  int period;   // tics between frames
  int nanims;   // frames, at most 3
  point_t loc;
  int data1;    // ANIM_LEVEL: the next map it waits for; ANIM_RANDOM: the random wait's range
  int data2;    // ANIM_RANDOM: the wait's base
  int p[3];     // frame lumps
  // Compared with wi.bcnt for equality, not for having passed: a value that is not in the future
  // when it is set means the animation never steps.
  int nexttic;
  int lastdrawn;
  int ctr;      // the frame shown, -1 none
  int state;
} anim_t;

// TICRATE / 3 is an integer division, 35 / 3 = 11 tics a frame, so a three-frame loop lasts 33
// tics.
static anim_t epsd0animinfo[] = {
  {ANIM_ALWAYS, TICRATE / 3, 3, {224, 104}, 0, 0, {0}, 0, 0, 0, 0},
  {ANIM_ALWAYS, TICRATE / 3, 3, {184, 160}, 0, 0, {0}, 0, 0, 0, 0},
  {ANIM_ALWAYS, TICRATE / 3, 3, {112, 136}, 0, 0, {0}, 0, 0, 0, 0},
  {ANIM_ALWAYS, TICRATE / 3, 3, {72, 112}, 0, 0, {0}, 0, 0, 0, 0},
  {ANIM_ALWAYS, TICRATE / 3, 3, {88, 96}, 0, 0, {0}, 0, 0, 0, 0},
  {ANIM_ALWAYS, TICRATE / 3, 3, {64, 48}, 0, 0, {0}, 0, 0, 0, 0},
  {ANIM_ALWAYS, TICRATE / 3, 3, {192, 40}, 0, 0, {0}, 0, 0, 0, 0},
  {ANIM_ALWAYS, TICRATE / 3, 3, {136, 16}, 0, 0, {0}, 0, 0, 0, 0},
  {ANIM_ALWAYS, TICRATE / 3, 3, {80, 16}, 0, 0, {0}, 0, 0, 0, 0},
  {ANIM_ALWAYS, TICRATE / 3, 3, {64, 24}, 0, 0, {0}, 0, 0, 0, 0},
};

// The order matters: WI_loadData treats index 8 specially and WI_updateAnimatedBack index 7. data1
// is compared with the zero-based next map, so going to map index 8 runs both of the last two
// entries, and going to index 0 runs none.
static anim_t epsd1animinfo[] = {
  {ANIM_LEVEL, TICRATE / 3, 1, {128, 136}, 1, 0, {0}, 0, 0, 0, 0},
  {ANIM_LEVEL, TICRATE / 3, 1, {128, 136}, 2, 0, {0}, 0, 0, 0, 0},
  {ANIM_LEVEL, TICRATE / 3, 1, {128, 136}, 3, 0, {0}, 0, 0, 0, 0},
  {ANIM_LEVEL, TICRATE / 3, 1, {128, 136}, 4, 0, {0}, 0, 0, 0, 0},
  {ANIM_LEVEL, TICRATE / 3, 1, {128, 136}, 5, 0, {0}, 0, 0, 0, 0},
  {ANIM_LEVEL, TICRATE / 3, 1, {128, 136}, 6, 0, {0}, 0, 0, 0, 0},
  {ANIM_LEVEL, TICRATE / 3, 1, {128, 136}, 7, 0, {0}, 0, 0, 0, 0},
  {ANIM_LEVEL, TICRATE / 3, 3, {192, 144}, 8, 0, {0}, 0, 0, 0, 0},
  {ANIM_LEVEL, TICRATE / 3, 1, {128, 136}, 8, 0, {0}, 0, 0, 0, 0},
};

static anim_t epsd2animinfo[] = {
  {ANIM_ALWAYS, TICRATE / 3, 3, {104, 168}, 0, 0, {0}, 0, 0, 0, 0},
  {ANIM_ALWAYS, TICRATE / 3, 3, {40, 136}, 0, 0, {0}, 0, 0, 0, 0},
  {ANIM_ALWAYS, TICRATE / 3, 3, {160, 96}, 0, 0, {0}, 0, 0, 0, 0},
  {ANIM_ALWAYS, TICRATE / 3, 3, {104, 80}, 0, 0, {0}, 0, 0, 0, 0},
  {ANIM_ALWAYS, TICRATE / 3, 3, {120, 32}, 0, 0, {0}, 0, 0, 0, 0},
  {ANIM_ALWAYS, TICRATE / 4, 3, {40, 0}, 0, 0, {0}, 0, 0, 0, 0},
};

// These must equal the lengths of the three tables above, since the loops over anims have no other
// bound. The fourth episode has a count of 0 to match its null pointer.
static const int NUMANIMS[NUMEPISODES] = {10, 9, 6, 0};
static anim_t *const anims[NUMEPISODES] = {epsd0animinfo, epsd1animinfo, epsd2animinfo, NULL};

// ---------------------------------------------------------------------------
// 2. Pictures
// ---------------------------------------------------------------------------

static int num[10];       // "WINUM0".."WINUM9"
static int lname_last;    // the finished and the next level's names, -1 when missing
static int lname_next;

// For pictures the screens cannot do without: W_GetNumForName stops the program when the name is
// absent, so callers need not check the result. WI_LevelNameLump looks its name up itself because
// that one may be missing.
static int WI_Lump(const char *name)
{
  return W_GetNumForName(name);
}

static void WI_DrawLump(int x, int y, int lump)
{
  V_DrawNumPatch(x, y, 0, lump, CR_RED, VPT_STRETCH);
}

static void WI_DrawName(int x, int y, const char *name)
{
  WI_DrawLump(x, y, WI_Lump(name));
}

static int WI_NameWidth(const char *name)
{
  return R_NumPatchWidth(WI_Lump(name));
}

// The face background in the player's colour; the first player's is the
// picture's own.
static void WI_DrawFaceBack(int x, int y, int player)
{
  int lump = WI_Lump("STPB0");
  if (player)
    V_DrawNumPatch(x, y, 0, lump, CR_LIMIT + player, (patch_translation_e)(VPT_STRETCH | VPT_TRANS));
  else
    WI_DrawLump(x, y, lump);
}

// The picture of a level's name. A map the data file has no name picture
// for (an add-on's) shows without it, with one warning.
static int WI_LevelNameLump(int epsd, int map)
{
  // Both numbers are zero-based: episode 1 with map 3 gives "WILV13", and map 4 of the commercial
  // game gives "CWILV04".
  char name[40];
  if (gamemode == commercial)
    snprintf(name, sizeof(name), "CWILV%2.2d", map);
  else
    snprintf(name, sizeof(name), "WILV%d%d", epsd, map);
  int lump = W_CheckNumForName(name);
  if (lump < 0)
    lprintf(LO_WARN, "WI_LevelNameLump: %s not found, the level's name is not shown\n", name);
  return lump;
}

// Guards each use of the animation tables. It also keeps the episode index within 0 to 2, the rows
// that have animations.
static vboolean WI_EpisodeGame(void)
{
  return gamemode != commercial && wi.wbs->epsd >= 0 && wi.wbs->epsd <= 2;
}

// Runs after WI_Start has settled the episode number, because the picture names and table rows are
// chosen by it, and before anything is drawn, because the drawing uses the lump numbers stored
// here.
static void WI_loadData(void)
{
  char name[40];
  for (int i = 0; i < 10; i++) {
    snprintf(name, sizeof(name), "WINUM%d", i);
    num[i] = WI_Lump(name);
  }
  lname_last = WI_LevelNameLump(wi.wbs->epsd, wi.wbs->last);
  // When both maps are the same the first result is reused, so a missing name picture is warned
  // about once, not twice.
  lname_next = wi.wbs->next == wi.wbs->last ? lname_last : WI_LevelNameLump(wi.wbs->epsd, wi.wbs->next);

  if (!WI_EpisodeGame())
    return;
  int e = wi.wbs->epsd;
  for (int j = 0; j < NUMANIMS[e]; j++) {
    anim_t *a = &anims[e][j];
    for (int i = 0; i < a->nanims; i++) {
      // The second episode's last animation shows the frames of its fifth.
      if (e == 1 && j == 8) {
        // Entry 4 is already filled because j rises, and both entries have a single frame. No
        // picture is looked up under index 8, where a missing one would be fatal.
        a->p[i] = anims[1][4].p[i];
      } else {
        // Episode 0, animation 2, frame 1 gives "WIA00201", which uses all eight characters a lump
        // name can have.
        snprintf(name, sizeof(name), "WIA%d%.2d%.2d", e, j, i);
        a->p[i] = WI_Lump(name);
      }
    }
  }
}

// The background of every screen, with the border outside 320x200 filled.
static void WI_slamBackground(void)
{
  char name[40];
  if (gamemode == commercial || (gamemode == retail && wi.wbs->epsd == 3))
    snprintf(name, sizeof(name), "INTERPIC");
  else
    snprintf(name, sizeof(name), "WIMAP%d", wi.wbs->epsd);
  V_FillBorder(-1, 0);
  WI_DrawName(0, 0, name);
}

// ---------------------------------------------------------------------------
// 3. Drawing numbers, times and titles
// ---------------------------------------------------------------------------

// Right-aligned at x; digits < 0 takes as many as the number has. Returns
// the left edge.
static int WI_drawNum(int x, int y, int n, int digits)
{
  // Each digit moves left by the width of the zero, whatever its own width, so the columns stay in
  // place while a counter runs.
  const int fontwidth = R_NumPatchWidth(num[0]);
  // Wider than int so that the negation below also holds for the smallest int.
  long long value = n;
  if (digits < 0) {
    // The counting loop below would find no digits in 0 and nothing would be drawn, so zero is
    // given one digit here.
    if (!value) {
      digits = 1;
    } else {
      digits = 0;
      for (long long t = value; t; t /= 10)
        digits++;
    }
  }
  vboolean neg = value < 0;
  if (neg)
    value = -value;
  // For this value nothing is drawn and 0 is returned instead of a left edge. WI_drawTime, the
  // caller that uses the result, passes 0 to 59 and so never meets it.
  if (value == 1994)
    return 0;
  // Works from the lowest digit leftwards. A fixed count pads with zeros: 7 with two digits is
  // drawn as 07.
  while (digits--) {
    x -= fontwidth;
    WI_DrawLump(x, y, num[value % 10]);
    value /= 10;
  }
  if (neg)
    WI_DrawName(x -= 8, y, "WIMINUS");
  return x;
}

// x is where the number ends and the percent sign begins. A negative p draws nothing, which keeps
// the single-player counters hidden while they hold their starting -1.
static void WI_drawPercent(int x, int y, int p)
{
  if (p < 0)
    return;
  WI_DrawName(x, y, "WIPCNT");
  WI_drawNum(x, y, p, -1);
}

// Seconds as h:mm:ss, right-aligned at x; 100 hours or more "sucks".
static void WI_drawTime(int x, int y, int t)
{
  if (t < 0)
    return;
  // 359999 seconds is 99:59:59, the last time below 100 hours.
  if (t <= 359999) {
    const int colon = WI_Lump("WICOLON");
    // Builds the time from the right, padding a group to two digits when another follows on its
    // left. 3725 gives 05, then 02, then 1, shown as 1:02:05, while 45 is drawn as 45 without a
    // colon.
    for (;;) {
      int n = t % 60;
      t /= 60;
      // Room for the colon is taken off x at once, but the colon is drawn only after the check
      // that more groups follow.
      x = WI_drawNum(x, y, n, (t || n > 9) ? 2 : 1) - R_NumPatchWidth(colon);
      if (!t)
        break;
      WI_DrawLump(x, y, colon);
    }
  } else {
    WI_DrawName(x - WI_NameWidth("WISUCKS"), y, "WISUCKS");
  }
}

// The later episode game's extra levels are reached outside demos and
// network games only, and so is its own way of showing par times.
static vboolean WI_ExtraLevelsAllowed(void)
{
  return gamemission == pack_vulme && !demorecording && !demoplayback && !democontinue && !netgame;
}

// The three values are in seconds, not tics; a negative one shows its label without a time. The
// total goes on the lower line, at y = (160 + 200) / 2 = 180.
static void WI_drawTimeStats(int time, int total, int par)
{
  WI_DrawName(SP_TIMEX, SP_TIMEY, "WITIME");
  WI_drawTime(320 / 2 - SP_TIMEX, SP_TIMEY, time);
  WI_DrawName(SP_TIMEX, (SP_TIMEY + 200) / 2, "WIMSTT");
  WI_drawTime(320 / 2 - SP_TIMEX, (SP_TIMEY + 200) / 2, total);
  // Add-on levels have no par times unless a patch gave them.
  if ((wi.wbs->epsd <= 3 && !(modifiedgame && !deh_pars)) || WI_ExtraLevelsAllowed()) {
    WI_DrawName(320 / 2 + SP_TIMEX, SP_TIMEY, "WIPAR");
    WI_drawTime(320 - SP_TIMEX, SP_TIMEY, par);
  }
}

// The finished level's name and "finished".
static void WI_drawLF(void)
{
  int y = WI_TITLEY;
  if (lname_last >= 0) {
    WI_DrawLump((320 - R_NumPatchWidth(lname_last)) / 2, y, lname_last);
    // A gap of a quarter of the picture's height: one 12 high moves the next line down by 15.
    // Without a name picture "WIF" takes the top line itself.
    y += (5 * R_NumPatchHeight(lname_last)) / 4;
  }
  WI_DrawName((320 - WI_NameWidth("WIF")) / 2, y, "WIF");
}

// "Entering" and the next level's name.
static void WI_drawEL(void)
{
  int y = WI_TITLEY;
  WI_DrawName((320 - WI_NameWidth("WIENTER")) / 2, y, "WIENTER");
  if (lname_next >= 0) {
    y += (5 * R_NumPatchHeight(lname_next)) / 4;
    WI_DrawLump((320 - R_NumPatchWidth(lname_next)) / 2, y, lname_next);
  }
}

// The first of the pictures that, placed at a level's spot, lies wholly
// inside the screen.
static void WI_drawOnLnode(int n, const char *const *c, int count)
{
  // There is no range check here: the caller must pass n from 0 to 8 and have ruled out an episode
  // without spots.
  const point_t *spot = &lnodes[wi.wbs->epsd][n];
  for (int i = 0; i < count; i++) {
    int lump = WI_Lump(c[i]);
    // The patch is locked just long enough to work out its edges. They are copied into locals
    // because the pointer must not be used after the unlock.
    const rpatch_t *patch = R_CachePatchNum(lump);
    int left = spot->x - patch->leftoffset;
    int top = spot->y - patch->topoffset;
    int right = left + patch->width;
    int bottom = top + patch->height;
    R_UnlockPatchNum(lump);
    if (left >= 0 && right <= 320 && top >= 0 && bottom <= 200) {
      WI_DrawLump(spot->x, spot->y, lump);
      return;
    }
  }
  // When none of the pictures fits, the level simply gets no mark. The message gives the one-based
  // map number.
  lprintf(LO_DEBUG, "Could not place patch on level %d\n", n + 1);
}

// ---------------------------------------------------------------------------
// 4. Background animations
// ---------------------------------------------------------------------------

static void WI_initAnimatedBack(void)
{
  if (!WI_EpisodeGame())
    return;
  for (int i = 0; i < NUMANIMS[wi.wbs->epsd]; i++) {
    anim_t *a = &anims[wi.wbs->epsd][i];
    // -1 keeps the animation hidden until its first step brings it to frame 0.
    a->ctr = -1;
    // The random part spreads the first steps over one period so that the animations do not move
    // in unison. The 1 added puts the step after the current tic, as the equality test in
    // WI_updateAnimatedBack needs: at bcnt 0 with period 11 it falls on tics 1 to 11.
    if (a->type == ANIM_ALWAYS)
      a->nexttic = wi.bcnt + 1 + (P_Random(pr_misc) % a->period);
    else if (a->type == ANIM_RANDOM)
      a->nexttic = wi.bcnt + 1 + a->data2 + (a->data1 > 0 ? P_Random(pr_misc) % a->data1 : 0);
    else if (a->type == ANIM_LEVEL)
      a->nexttic = wi.bcnt + 1;
  }
}

static void WI_updateAnimatedBack(void)
{
  if (!WI_EpisodeGame())
    return;
  for (int i = 0; i < NUMANIMS[wi.wbs->epsd]; i++) {
    anim_t *a = &anims[wi.wbs->epsd][i];
    if (wi.bcnt != a->nexttic)
      continue;
    switch (a->type) {
    case ANIM_ALWAYS:
      // From the hidden -1 this gives 0, 1, 2 and then 0 again.
      if (++a->ctr >= a->nanims)
        a->ctr = 0;
      a->nexttic = wi.bcnt + a->period;
      break;
    case ANIM_RANDOM:
      a->ctr++;
      // After the last frame the picture disappears and waits data2 tics plus a random part; the
      // test on data1 avoids a remainder by zero.
      if (a->ctr == a->nanims) {
        a->ctr = -1;
        a->nexttic = wi.bcnt + a->data2 + (a->data1 > 0 ? P_Random(pr_misc) % a->data1 : 0);
      } else {
        a->nexttic = wi.bcnt + a->period;
      }
      break;
    // An animation held back here gets another chance when WI_initShowNextLoc calls
    // WI_initAnimatedBack, which sets a new tic; that is how the eighth one comes to play on the
    // map screen.
    case ANIM_LEVEL:
      // The eighth animation of the second episode stays still while the
      // counters run. One that does not step keeps its old tic, and so never
      // steps again.
      if (!(wi.state == StatCount && i == 7) && wi.wbs->next == a->data1) {
        a->ctr++;
        // Stays on the last frame instead of wrapping: three frames run 0, 1, 2, 2, and a single
        // frame remains at 0.
        if (a->ctr == a->nanims)
          a->ctr--;
        a->nexttic = wi.bcnt + a->period;
      }
      break;
    }
  }
}

static void WI_drawAnimatedBack(void)
{
  if (!WI_EpisodeGame())
    return;
  for (int i = 0; i < NUMANIMS[wi.wbs->epsd]; i++) {
    const anim_t *a = &anims[wi.wbs->epsd][i];
    if (a->ctr >= 0)
      WI_DrawLump(a->loc.x, a->loc.y, a->p[a->ctr]);
  }
}

// ---------------------------------------------------------------------------
// 5. The no-state and next-location screens
// ---------------------------------------------------------------------------

static void WI_initNoState(void)
{
  wi.state = NoState;
  acceleratestage = 0;
  // Ten tics on this last screen before the game moves on.
  wi.cnt = 10;
}

static void WI_updateNoState(void)
{
  WI_updateAnimatedBack();
  // The call comes on the one tic where cnt reaches exactly zero. Should more tics follow, cnt is
  // negative and the world is not ended again.
  if (!--wi.cnt)
    G_WorldDone();
}

static void WI_initShowNextLoc(void)
{
  // The episode's last map ends the episode: no map to show.
  if (gamemode != commercial && gamemap == 8) {
    G_WorldDone();
    return;
  }
  wi.state = ShowNextLoc;
  acceleratestage = 0;
  // Normally 4 * 35 = 140 tics. The length decides the tic on which the game goes on, so changing
  // it would put recorded demos out of step.
  wi.cnt = compatibility_level == wirplan_compatibility ? 60 : SHOWNEXTLOCDELAY * TICRATE;
  // Starts the animations afresh, including those that stopped stepping during the counters.
  WI_initAnimatedBack();
}

static void WI_updateShowNextLoc(void)
{
  WI_updateAnimatedBack();
  // cnt goes down even when a press ends the screen, and WI_initNoState clears that press.
  // Otherwise the mark blinks in a cycle of 32 tics, 20 shown and 12 hidden: the first count, 139,
  // gives 139 & 31 = 11, so it starts out visible.
  if (!--wi.cnt || acceleratestage)
    WI_initNoState();
  else
    wi.snl_pointeron = (wi.cnt & 31) < 20;
}

static void WI_drawShowNextLoc(void)
{
  WI_slamBackground();
  WI_drawAnimatedBack();

  if (gamemode != commercial) {
    // Such episodes have neither map nor spots, so only the title is shown. The return also
    // protects the lookup in lnodes.
    if (wi.wbs->epsd > 2 || wi.wbs->epsd < 0) {
      WI_drawEL();
      return;
    }
    static const char *const splat[1] = {"WISPLAT"};
    static const char *const yah[2] = {"WIURH0", "WIURH1"};
    // Spots exist for the nine maps of an episode only; an add-on's map
    // numbers beyond them get no mark.
    int last = wi.wbs->last == 8 ? wi.wbs->next - 1 : wi.wbs->last;
    // After map index 8 the marks run up to the map before the next one: last 8 and next 3 mark
    // indices 0 to 2. Otherwise they include the map just finished.
    if (last > 8)
      last = 8;
    for (int i = 0; i <= last; i++)
      WI_drawOnLnode(i, splat, 1);
    // The ninth map lies outside the normal order, so it is marked from its own flag and not by
    // the loop.
    if (wi.wbs->didsecret)
      WI_drawOnLnode(8, splat, 1);
    // Two pictures are offered so that the second can be used where the first would stick out of
    // the screen.
    if (wi.snl_pointeron && wi.wbs->next >= 0 && wi.wbs->next <= 8)
      WI_drawOnLnode(wi.wbs->next, yah, 2);
  }

  if (WI_ExtraLevelsAllowed() && wi.wbs->last == 7)
    return;
  if (gamemode != commercial || wi.wbs->next != 30)
    WI_drawEL();
}

// Draws the same screen as the state before it but forces the pointer on, so that the mark does
// not vanish if the blink was in its hidden part when the state changed.
static void WI_drawNoState(void)
{
  wi.snl_pointeron = vtrue;
  WI_drawShowNextLoc();
}

// The screen after the counters: the episode map, or straight to the
// entering title in the game without one.
static void WI_initNextScreen(void)
{
  if (gamemode == commercial)
    WI_initNoState();
  else
    WI_initShowNextLoc();
}

// The server of a delta-synchronised game waits for nobody's key.
static vboolean WI_DeltaServer(void)
{
  return netserver && netsync == NET_SYNC_TYPE_DELTA;
}

// Counts kills of players still in the game, less the player's own suicides: 3 kills and 1 suicide
// give 2. The result can be negative.
static int WI_fragSum(int playernum)
{
  int frags = 0;
  for (int i = 0; i < MAXPLAYERS; i++)
    if (playeringame[i] && i != playernum)
      frags += wi.plrs[playernum].frags[i];
  // Suicides count against the player.
  frags -= wi.plrs[playernum].frags[playernum];
  return frags;
}

// ---------------------------------------------------------------------------
// 6. Deathmatch
// ---------------------------------------------------------------------------

static int WI_ClampFrags(int n)
{
  // Keeps a count to three digits, which also makes the casts to int16_t lossless.
  return n > 999 ? 999 : n < -999 ? -999 : n;
}

static void WI_initDeathmatchStats(void)
{
  wi.state = StatCount;
  acceleratestage = 0;
  // Stage 1 is a pause, 2 counts the frags, 3 is a pause and 4 waits for a press. The even and odd
  // stages are told apart by number in WI_updateDeathmatchStats.
  wi.dm_state = 1;
  wi.cnt_pause = TICRATE;
  memset(wi.dm_frags, 0, sizeof(wi.dm_frags));
  memset(wi.dm_totals, 0, sizeof(wi.dm_totals));
  WI_initAnimatedBack();
}

static void WI_updateDeathmatchStats(void)
{
  WI_updateAnimatedBack();

  if (acceleratestage && wi.dm_state != 4) {
    // Must be cleared before the stage becomes 4: the stage-4 test below runs in this same call
    // and would take the same press as the order to leave the screen.
    acceleratestage = 0;
    for (int i = 0; i < MAXPLAYERS; i++) {
      if (!playeringame[i])
        continue;
      for (int j = 0; j < MAXPLAYERS; j++)
        if (playeringame[j])
          wi.dm_frags[i][j] = (int16_t)WI_ClampFrags(wi.plrs[i].frags[j]);
      wi.dm_totals[i] = (int16_t)WI_ClampFrags(WI_fragSum(i));
    }
    S_StartSound(NULL, sfx_barexp);
    wi.dm_state = 4;
  }

  if (wi.dm_state == 2) {
    // The counting sound plays on every fourth tic.
    if (!(wi.bcnt & 3))
      S_StartSound(NULL, sfx_pistol);
    vboolean stillticking = vfalse;
    for (int i = 0; i < MAXPLAYERS; i++) {
      if (!playeringame[i])
        continue;
      for (int j = 0; j < MAXPLAYERS; j++) {
        // Toward the count as shown: one beyond three digits would
        // otherwise never be reached, and the stage never end.
        int target = WI_ClampFrags(wi.plrs[i].frags[j]);
        if (playeringame[j] && wi.dm_frags[i][j] != target) {
          // One step a tic in either direction, since a count can be negative. The stage lasts as
          // long as the largest count needs: a highest count of 20 takes 20 tics to reach.
          wi.dm_frags[i][j] += wi.dm_frags[i][j] < target ? 1 : -1;
          stillticking = vtrue;
        }
      }
      // The totals are not counted up; they show their final value from the first tic of this
      // stage.
      wi.dm_totals[i] = (int16_t)WI_ClampFrags(WI_fragSum(i));
    }
    if (!stillticking) {
      S_StartSound(NULL, sfx_barexp);
      wi.dm_state++;
    }
  } else if (wi.dm_state == 4) {
    // A press seen here is a new one, because the one that skipped the counting has been cleared.
    // A delta server leaves on its first tic in this stage.
    if (acceleratestage || WI_DeltaServer()) {
      S_StartSound(NULL, sfx_slop);
      WI_initNextScreen();
    }
  } else if (wi.dm_state & 1) {
    // The pause is refilled as it ends, so that the next odd stage again lasts 35 tics.
    if (!--wi.cnt_pause) {
      wi.dm_state++;
      wi.cnt_pause = TICRATE;
    }
  }
}

static void WI_drawDeathmatchStats(void)
{
  WI_slamBackground();
  WI_drawAnimatedBack();
  WI_drawLF();

  WI_DrawName(DM_TOTALSX - WI_NameWidth("WIMSTT") / 2, DM_MATRIXY - WI_SPACINGY + 10, "WIMSTT");
  WI_DrawName(DM_KILLERSX, DM_KILLERSY, "WIKILRS");
  WI_DrawName(DM_VICTIMSX, DM_VICTIMSY, "WIVCTMS");

  const int halfface = WI_NameWidth("STPB0") / 2;
  // The first column is at 42 + 40 = 82. Rows are the killers and columns their victims, as in
  // dm_frags[i][j].
  int x = DM_MATRIXX + DM_SPACINGX;
  int y = DM_MATRIXY;
  for (int i = 0; i < MAXPLAYERS; i++) {
    if (playeringame[i]) {
      WI_DrawFaceBack(x - halfface, DM_MATRIXY - WI_SPACINGY, i);
      WI_DrawFaceBack(DM_MATRIXX - halfface, y, i);
      // The local player's own face is the dead one among the victims and the living one among the
      // killers.
      if (i == wi.me) {
        WI_DrawName(x - halfface, DM_MATRIXY - WI_SPACINGY, "STFDEAD0");
        WI_DrawName(DM_MATRIXX - halfface, y, "STFST01");
      }
    }
    // Moves on for absent players too, leaving their row and column empty. The loop for the
    // numbers does the same, which keeps numbers and faces lined up.
    x += DM_SPACINGX;
    y += WI_SPACINGY;
  }

  y = DM_MATRIXY + 10;
  // WI_drawNum aligns to the right, so ending one digit width past the column's centre puts two
  // digits evenly around it.
  const int w = R_NumPatchWidth(num[0]);
  for (int i = 0; i < MAXPLAYERS; i++) {
    x = DM_MATRIXX + DM_SPACINGX;
    if (playeringame[i]) {
      for (int j = 0; j < MAXPLAYERS; j++) {
        if (playeringame[j])
          WI_drawNum(x + w, y, wi.dm_frags[i][j], 2);
        x += DM_SPACINGX;
      }
      WI_drawNum(DM_TOTALSX + w, y, wi.dm_totals[i], 2);
    }
    y += WI_SPACINGY;
  }
}

// ---------------------------------------------------------------------------
// 7. Cooperative
// ---------------------------------------------------------------------------

static int WI_Percent(int count, int max)
{
  // The product is taken in long long so that a large count cannot overflow, and the result is
  // rounded down: 3 of 7 is 42. max must not be zero; WI_Start raises zero kill and item totals to
  // 1, and WI_SecretPercent tests its own.
  return (int)((long long)count * 100 / max);
}

static int WI_SecretPercent(int p)
{
  return wi.wbs->maxsecret ? WI_Percent(wi.plrs[p].ssecret, wi.wbs->maxsecret) : 100;
}

static void WI_initNetgameStats(void)
{
  wi.state = StatCount;
  acceleratestage = 0;
  // Stages 2, 4, 6 and 8 count kills, items, secrets and frags, 10 waits for a press, and the odd
  // ones between are pauses.
  wi.ng_state = 1;
  wi.cnt_pause = TICRATE;
  int frags = 0;
  for (int i = 0; i < MAXPLAYERS; i++) {
    wi.cnt_kills[i] = wi.cnt_items[i] = wi.cnt_secret[i] = wi.cnt_frags[i] = 0;
    if (playeringame[i])
      frags += WI_fragSum(i);
  }
  // Decides for the whole screen whether there is a frag column, and with it stage 8.
  wi.dofrags = frags != 0;
  WI_initAnimatedBack();
}

static void WI_updateNetgameStats(void)
{
  WI_updateAnimatedBack();

  if (acceleratestage && wi.ng_state != 10) {
    // Cleared before entering stage 10 for the same reason as in WI_updateDeathmatchStats: stage
    // 10 is tested further down in this call.
    acceleratestage = 0;
    for (int i = 0; i < MAXPLAYERS; i++) {
      if (!playeringame[i])
        continue;
      wi.cnt_kills[i] = WI_Percent(wi.plrs[i].skills, wi.wbs->maxkills);
      wi.cnt_items[i] = WI_Percent(wi.plrs[i].sitems, wi.wbs->maxitems);
      wi.cnt_secret[i] = WI_SecretPercent(i);
      if (wi.dofrags)
        wi.cnt_frags[i] = WI_fragSum(i);
    }
    S_StartSound(NULL, sfx_barexp);
    wi.ng_state = 10;
  }

  if (wi.ng_state == 2 || wi.ng_state == 4 || wi.ng_state == 6 || wi.ng_state == 8) {
    if (!(wi.bcnt & 3))
      S_StartSound(NULL, sfx_pistol);
    vboolean stillticking = vfalse;
    for (int i = 0; i < MAXPLAYERS; i++) {
      if (!playeringame[i])
        continue;
      // final is the value to end on, ceiling the value at which counting stops; they differ only
      // for a level without secrets.
      int *count, final, ceiling;
      if (wi.ng_state == 2) {
        count = &wi.cnt_kills[i];
        *count += 2;
        final = ceiling = WI_Percent(wi.plrs[i].skills, wi.wbs->maxkills);
      } else if (wi.ng_state == 4) {
        count = &wi.cnt_items[i];
        *count += 2;
        final = ceiling = WI_Percent(wi.plrs[i].sitems, wi.wbs->maxitems);
      } else if (wi.ng_state == 6) {
        count = &wi.cnt_secret[i];
        *count += 2;
        final = WI_SecretPercent(i);
        // A level without secrets shows 100; the earlier engines ended the
        // stage at once on it, later ones count up to it.
        ceiling = wi.wbs->maxsecret || compatibility_level > zell_202_compatibility ? final : 0;
      } else {
        // Frags rise by 1, not 2. A negative total needs no counting: with -2 the first tic
        // reaches 1, which is past the ceiling, and the count is set to -2.
        count = &wi.cnt_frags[i];
        *count += 1;
        final = ceiling = WI_fragSum(i);
      }
      // Cuts off the overshoot of the steps of 2: 75 percent is reached as 74, 76, then 75. A
      // player who is done is still raised each tic while others count, and is brought back here.
      if (*count >= ceiling)
        *count = final;
      else
        stillticking = vtrue;
    }
    if (!stillticking) {
      if (wi.ng_state == 8) {
        S_StartSound(NULL, sfx_pldeth);
        wi.ng_state++;
      } else {
        S_StartSound(NULL, sfx_barexp);
        // Without frags, stage 6 goes to 9, a pause that leads to 10, and so skips the frag stage.
        // Otherwise it goes to 7.
        wi.ng_state += wi.ng_state == 6 && !wi.dofrags ? 3 : 1;
      }
    }
  } else if (wi.ng_state == 10) {
    if (acceleratestage || WI_DeltaServer()) {
      S_StartSound(NULL, sfx_sgcock);
      WI_initNextScreen();
    }
  } else if (wi.ng_state & 1) {
    if (!--wi.cnt_pause) {
      wi.ng_state++;
      wi.cnt_pause = TICRATE;
    }
  }
}

static void WI_drawNetgameStats(void)
{
  const int pwidth = WI_NameWidth("WIPCNT");
  // Without the frag column the table moves 32 to the right, half a column's width, which keeps it
  // centred.
  const int statsx = 32 + WI_NameWidth("STFST01") / 2 + (wi.dofrags ? 0 : 32);

  WI_slamBackground();
  WI_drawAnimatedBack();
  WI_drawLF();

  WI_DrawName(statsx + NG_SPACINGX - WI_NameWidth("WIOSTK"), NG_STATSY, "WIOSTK");
  WI_DrawName(statsx + 2 * NG_SPACINGX - WI_NameWidth("WIOSTI"), NG_STATSY, "WIOSTI");
  WI_DrawName(statsx + 3 * NG_SPACINGX - WI_NameWidth("WIOSTS"), NG_STATSY, "WIOSTS");
  if (wi.dofrags)
    WI_DrawName(statsx + 4 * NG_SPACINGX - WI_NameWidth("WIFRGS"), NG_STATSY, "WIFRGS");

  int y = NG_STATSY + R_NumPatchHeight(WI_Lump("WIOSTK"));
  const int facew = WI_NameWidth("STPB0");
  for (int i = 0; i < MAXPLAYERS; i++) {
    // Unlike the deathmatch table, an absent player takes no row: y moves on only for players in
    // the game.
    if (!playeringame[i])
      continue;
    int x = statsx;
    WI_DrawFaceBack(x - facew, y, i);
    if (i == wi.me)
      WI_DrawName(x - facew, y, "STFST01");
    x += NG_SPACINGX;
    // Drawn a percent sign's width short of the column's edge, so that the sign ends in line with
    // the heading above.
    WI_drawPercent(x - pwidth, y + 10, wi.cnt_kills[i]);
    x += NG_SPACINGX;
    WI_drawPercent(x - pwidth, y + 10, wi.cnt_items[i]);
    x += NG_SPACINGX;
    WI_drawPercent(x - pwidth, y + 10, wi.cnt_secret[i]);
    x += NG_SPACINGX;
    if (wi.dofrags)
      WI_drawNum(x, y + 10, wi.cnt_frags[i], -1);
    // With a heading h high, two players end at 50 + h + 66, which leaves room for the times at
    // 160 unless h is over 44. Four players end at 182 + h, so their times are not drawn.
    y += WI_SPACINGY;
  }

  // The times, when the rows leave room for them.
  if (y <= SP_TIMEY)
    WI_drawTimeStats(wi.plrs[wi.me].stime / TICRATE, wi.wbs->totaltimes / TICRATE, wi.wbs->partime / TICRATE);
}

// ---------------------------------------------------------------------------
// 8. Single player
// ---------------------------------------------------------------------------

static void WI_initStats(void)
{
  wi.state = StatCount;
  acceleratestage = 0;
  // Stages 2, 4 and 6 count kills, items and secrets, 8 runs the times, 10 waits for a press, and
  // the odd ones are pauses.
  wi.sp_state = 1;
  // Entry 0 is used whatever the player's number. The -1 hides each value until its stage begins,
  // because the percent and time drawing skip negative numbers.
  wi.cnt_kills[0] = wi.cnt_items[0] = wi.cnt_secret[0] = -1;
  wi.cnt_time = wi.cnt_par = wi.cnt_total_time = -1;
  wi.cnt_pause = TICRATE;
  WI_initAnimatedBack();
}

static void WI_updateStats(void)
{
  const wbplayerstruct_t *me = &wi.plrs[wi.me];
  const vboolean early = compatibility_level <= zell_202_compatibility;
  WI_updateAnimatedBack();

  if (acceleratestage && wi.sp_state != 10) {
    // Cleared first, so that the wait in stage 10, tested later in this call, needs a press of its
    // own.
    acceleratestage = 0;
    wi.cnt_kills[0] = WI_Percent(me->skills, wi.wbs->maxkills);
    wi.cnt_items[0] = WI_Percent(me->sitems, wi.wbs->maxitems);
    wi.cnt_secret[0] = WI_SecretPercent(wi.me);
    wi.cnt_total_time = wi.wbs->totaltimes / TICRATE;
    wi.cnt_time = me->stime / TICRATE;
    wi.cnt_par = wi.wbs->partime / TICRATE;
    S_StartSound(NULL, sfx_barexp);
    wi.sp_state = 10;
  }

  if (wi.sp_state == 2 || wi.sp_state == 4 || wi.sp_state == 6) {
    int *count, final;
    vboolean done;
    if (wi.sp_state == 2) {
      count = &wi.cnt_kills[0];
      final = WI_Percent(me->skills, wi.wbs->maxkills);
    } else if (wi.sp_state == 4) {
      count = &wi.cnt_items[0];
      final = WI_Percent(me->sitems, wi.wbs->maxitems);
    } else {
      count = &wi.cnt_secret[0];
      final = WI_SecretPercent(wi.me);
    }
    *count += 2;
    if (!(wi.bcnt & 3))
      S_StartSound(NULL, sfx_pistol);
    // Counting starts from -1, so the values run 1, 3, 5 and on. A final 0 is passed on the first
    // tic and set right below.
    done = *count >= final;
    // A level without secrets: the earlier engines end the stage at once.
    if (wi.sp_state == 6 && !wi.wbs->maxsecret && early)
      done = vtrue;
    if (done) {
      *count = final;
      S_StartSound(NULL, sfx_barexp);
      wi.sp_state++;
    }
  } else if (wi.sp_state == 8) {
    // The ticking stops once the flag is cleared, which happens in a modified game when the
    // player's times are complete, although the par time may still be running.
    if (wi.play_early_explosion && !(wi.bcnt & 3))
      S_StartSound(NULL, sfx_pistol);

    const int time = me->stime / TICRATE, total = wi.wbs->totaltimes / TICRATE;
    // Three seconds are added each tic and the result is held at the real time: a level of 10
    // seconds shows 2, 5, 8, 10.
    wi.cnt_time += 3;
    if (wi.cnt_time >= time)
      wi.cnt_time = time;
    wi.cnt_total_time += 3;
    if (wi.cnt_total_time >= total)
      wi.cnt_total_time = total;
    // At the earlier compatibility levels the total time does not hold the stage up. It may then
    // still be behind when the stage ends, which is why it is set to its final value below.
    const vboolean times_done = wi.cnt_time >= time && (early || wi.cnt_total_time >= total);

    // An add-on level shows no par: the explosion marks the player's time.
    if (modifiedgame && wi.play_early_explosion && times_done) {
      if (early)
        wi.cnt_total_time = total;
      S_StartSound(NULL, sfx_barexp);
      // Clearing the flag makes the explosion sound once, not on each remaining tic.
      wi.play_early_explosion = vfalse;
    }

    wi.cnt_par += 3;
    // The stage waits for the par time even in a modified game that does not show it, so the
    // length is the same either way. A par of 90 seconds is reached on the 31st tic.
    if (wi.cnt_par >= wi.wbs->partime / TICRATE) {
      wi.cnt_par = wi.wbs->partime / TICRATE;
      if (times_done) {
        if (early)
          wi.cnt_total_time = total;
        if (!modifiedgame)
          S_StartSound(NULL, sfx_barexp);
        wi.sp_state++;
      }
    }
  } else if (wi.sp_state == 10) {
    if (acceleratestage) {
      S_StartSound(NULL, sfx_sgcock);
      WI_initNextScreen();
    }
  } else if (wi.sp_state & 1) {
    // Set again in each pause, so that it is on when stage 8 begins.
    wi.play_early_explosion = vtrue;
    if (!--wi.cnt_pause) {
      wi.sp_state++;
      wi.cnt_pause = TICRATE;
    }
  }
}

static void WI_drawStats(void)
{
  // Rows are one and a half digit heights apart.
  const int lh = (3 * R_NumPatchHeight(num[0])) / 2;

  WI_slamBackground();
  WI_drawAnimatedBack();
  WI_drawLF();

  WI_DrawName(SP_STATSX, SP_STATSY, "WIOSTK");
  WI_drawPercent(320 - SP_STATSX, SP_STATSY, wi.cnt_kills[0]);
  WI_DrawName(SP_STATSX, SP_STATSY + lh, "WIOSTI");
  WI_drawPercent(320 - SP_STATSX, SP_STATSY + lh, wi.cnt_items[0]);
  WI_DrawName(SP_STATSX, SP_STATSY + 2 * lh, "WISCRT2");
  WI_drawPercent(320 - SP_STATSX, SP_STATSY + 2 * lh, wi.cnt_secret[0]);
  WI_drawTimeStats(wi.cnt_time, wi.cnt_total_time, wi.cnt_par);
}

// ---------------------------------------------------------------------------
// 9. Entry points
// ---------------------------------------------------------------------------

void WI_checkForAccelerate(void)
{
  // A press counts only on the tic it begins: attackdown and usedown hold the previous tic's
  // state, so a held button hurries on one stage, not all of them. Any player in the game can do
  // it, and the buttons come from the tic commands, which keeps demos and network games in step.
  for (int i = 0; i < MAXPLAYERS; i++) {
    if (!playeringame[i])
      continue;
    player_t *player = &players[i];
    if (player->cmd.buttons & BT_ATTACK) {
      if (!player->attackdown)
        acceleratestage = 1;
      player->attackdown = vtrue;
    } else {
      player->attackdown = vfalse;
    }
    if (player->cmd.buttons & BT_USE) {
      if (!player->usedown)
        acceleratestage = 1;
      player->usedown = vtrue;
    } else {
      player->usedown = vfalse;
    }
  }
}

// Claims no event: the screens are hurried on through the tic commands, not through raw input.
vboolean WI_Responder(event_t *)
{
  return vfalse;
}

void WI_Ticker(void)
{
  if (!wi.wbs)
    return;
  // The music starts on the first tic, not in WI_Start. bcnt is also the clock for the animations
  // and the counting sound.
  if (++wi.bcnt == 1)
    S_ChangeMusic(gamemode == commercial ? mus_vn2int : mus_inter, vtrue);
  // Comes before the state's update so that a press takes effect on the same tic.
  WI_checkForAccelerate();

  switch (wi.state) {
  case StatCount:
    // Deathmatch is tested before netgame here, in WI_Drawer and in WI_Start. The three must
    // choose alike, since each kind of screen has its own stage field and counters.
    if (deathmatch)
      WI_updateDeathmatchStats();
    else if (netgame)
      WI_updateNetgameStats();
    else
      WI_updateStats();
    break;
  case ShowNextLoc:
    WI_updateShowNextLoc();
    break;
  case NoState:
    WI_updateNoState();
    break;
  }
}

void WI_Drawer(void)
{
  if (!wi.wbs)
    return;
  switch (wi.state) {
  case StatCount:
    if (deathmatch)
      WI_drawDeathmatchStats();
    else if (netgame)
      WI_drawNetgameStats();
    else
      WI_drawStats();
    break;
  case ShowNextLoc:
    WI_drawShowNextLoc();
    break;
  case NoState:
    WI_drawNoState();
    break;
  }
}

void WI_Start(wbstartstruct_t *wbstartstruct)
{
  // Only the pointer is kept, and WI_End does not clear it, so the caller's record has to stay
  // valid for as long as the ticker and drawer may run.
  wi.wbs = wbstartstruct;
  acceleratestage = 0;
  wi.cnt = wi.bcnt = 0;
  // A player number out of range falls back to 0, because wi.me is used as an index without
  // further checks.
  wi.me = wbstartstruct->pnum >= 0 && wbstartstruct->pnum < MAXPLAYERS ? wbstartstruct->pnum : 0;
  wi.plrs = wbstartstruct->plyr;
  // Written into the caller's record to keep WI_Percent from dividing by zero. A level without
  // monsters then shows 0 percent, 0 * 100 / 1.
  if (!wi.wbs->maxkills)
    wi.wbs->maxkills = 1;
  if (!wi.wbs->maxitems)
    wi.wbs->maxitems = 1;
  // Episodes past the third share the first three's maps outside the game
  // that has a fourth.
  if (gamemode != retail && wi.wbs->epsd > 2)
    wi.wbs->epsd -= 3;
  wi.play_early_explosion = vtrue;

  // Has to follow the change to the episode number above, which selects the pictures and the
  // animation table.
  WI_loadData();

  if (deathmatch)
    WI_initDeathmatchStats();
  else if (netgame)
    WI_initNetgameStats();
  else
    WI_initStats();
}

void WI_End(void)
{
  // The counters are the record's own arrays: ending only forgets them.
  memset(wi.cnt_kills, 0, sizeof(wi.cnt_kills));
  memset(wi.cnt_items, 0, sizeof(wi.cnt_items));
  memset(wi.cnt_secret, 0, sizeof(wi.cnt_secret));
  memset(wi.cnt_frags, 0, sizeof(wi.cnt_frags));
  memset(wi.dm_frags, 0, sizeof(wi.dm_frags));
  memset(wi.dm_totals, 0, sizeof(wi.dm_totals));
}
