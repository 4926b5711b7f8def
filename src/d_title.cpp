// The title loop: the title page with its music, the help and credit pages
// and the main data file's demos, by a table of steps with a column for each
// edition.

#include "d_title.h"

#include <cstring>

#include "d_files.h"
#include "d_loop.h"
#include "d_player.h"
#include "g_demo.h"
#include "g_state.h"
#include "m_menu.h"
#include "s_sound.h"
#include "sounds.h"
#include "v_palette.h"
#include "v_video.h"
#include "w_wad.h"

int demosequence = -1;
int pagetic;
const char *pagename;

typedef struct {
  void (*func)(const char *name);  // null ends the sequence
  const char *name;
} demostate_t;

#define NUMDEMOSTEPS 9

// Columns by game mode: shareware, registered, commercial, retail.
static const demostate_t demostates[NUMDEMOSTEPS][4] = {
  {{D_DrawTitle1, "TITLEPIC"}, {D_DrawTitle1, "TITLEPIC"}, {D_DrawTitle2, "TITLEPIC"},
   {D_DrawTitle1, "TITLEPIC"}},
  {{G_DeferedPlayDemo, "demo1"}, {G_DeferedPlayDemo, "demo1"}, {G_DeferedPlayDemo, "demo1"},
   {G_DeferedPlayDemo, "demo1"}},
  {{D_SetPageName, NULL}, {D_SetPageName, NULL}, {D_SetPageName, NULL}, {D_SetPageName, NULL}},
  {{G_DeferedPlayDemo, "demo2"}, {G_DeferedPlayDemo, "demo2"}, {G_DeferedPlayDemo, "demo2"},
   {G_DeferedPlayDemo, "demo2"}},
  {{D_SetPageName, "HELP2"}, {D_SetPageName, "HELP2"}, {D_SetPageName, "CREDIT"},
   {D_DrawTitle1, "TITLEPIC"}},
  {{G_DeferedPlayDemo, "demo3"}, {G_DeferedPlayDemo, "demo3"}, {G_DeferedPlayDemo, "demo3"},
   {G_DeferedPlayDemo, "demo3"}},
  {{NULL, NULL}, {NULL, NULL}, {G_DeferedPlayDemo, "demo4"}, {D_SetPageName, "CREDIT"}},
  {{NULL, NULL}, {NULL, NULL}, {NULL, NULL}, {G_DeferedPlayDemo, "demo4"}},
  {{NULL, NULL}, {NULL, NULL}, {NULL, NULL}, {NULL, NULL}},
};

// A game of no known edition shows the shortest sequence, the shareware one.
static int D_TitleColumn(void)
{
  return gamemode >= shareware && gamemode <= retail ? (int)gamemode : (int)shareware;
}

void D_StartTitle(void)
{
  gameaction = ga_nothing;
  demosequence = -1;
  D_AdvanceDemo();
}

void D_AdvanceDemo(void)
{
  advancedemo = vtrue;
}

void D_DoAdvanceDemo(void)
{
  players[consoleplayer].playerstate = PST_LIVE;
  advancedemo = vfalse;
  usergame = vfalse;
  paused = 0;
  gameaction = ga_nothing;

  pagetic = 385;  // 11 seconds
  gamestate = GS_DEMOSCREEN;

  const int column = D_TitleColumn();
  // A network game only ever shows the title page.
  if (netgame && !demoplayback) {
    demosequence = 0;
  } else {
    demosequence++;
    if (demosequence < 0 || demosequence >= NUMDEMOSTEPS || !demostates[demosequence][column].func)
      demosequence = 0;
  }
  const demostate_t *step = &demostates[demosequence][column];
  step->func(step->name);
}

void D_PageTicker(void)
{
  if (--pagetic < 0)
    D_AdvanceDemo();
}

void D_PageDrawer(void)
{
  if (!pagename) {
    M_DrawCredits();
    return;
  }
  V_FillBorder(-1, 0);
  // A main data file without the page shows a black screen rather than stop.
  int lump = W_CheckNumForName(pagename, ns_global);
  if (lump < 0)
    V_FillRect(0, 0, 0, SCREENWIDTH, SCREENHEIGHT, 0);
  else
    V_DrawNumPatch(0, 0, 0, lump, CR_RED, VPT_STRETCH);
}

void D_SetPageName(const char *name)
{
  // The re-release edition keeps its title picture under another name.
  if (qrxedition && name && !strncmp(name, "TITLEPIC", 8))
    name = "DMENUPIC";
  pagename = name;
}

void D_DrawTitle1(const char *name)
{
  S_StartMusic(mus_intro);
  pagetic = 170;
  D_SetPageName(name);
}

void D_DrawTitle2(const char *name)
{
  S_StartMusic(mus_vn2ttl);
  D_SetPageName(name);
}
