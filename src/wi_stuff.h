// Intermission: the screen between two levels. It counts up the finished
// level's percentages and times (one player), the same for each player
// (cooperative game) or a frag matrix (deathmatch), then shows the episode
// map with the finished levels and the next one, and asks the game flow to go
// on.
#ifndef WI_STUFF_H
#define WI_STUFF_H

#include <cstdint>

#include "d_event.h"
#include "d_player.h"
#include "vtypes.h"

typedef enum {
  NoState = -1,
  StatCount,
  ShowNextLoc,
} stateenum_t;

// The running intermission, for the finale (which shares the hurry-up) and
// for whoever watches it.
typedef struct {
  wbstartstruct_t *wbs;
  wbplayerstruct_t *plrs;
  int me;                 // the console player
  stateenum_t state;
  int bcnt;               // tics since the start
  int cnt;                // countdown of the current state
  int cnt_pause;          // tics left of a pause between stages
  int sp_state, ng_state, dm_state;  // stages of the three counters
  int cnt_kills[MAXPLAYERS], cnt_items[MAXPLAYERS], cnt_secret[MAXPLAYERS], cnt_frags[MAXPLAYERS];
  int cnt_time, cnt_total_time, cnt_par;  // seconds
  int16_t dm_frags[MAXPLAYERS][MAXPLAYERS];
  int16_t dm_totals[MAXPLAYERS];
  vboolean dofrags;
  vboolean snl_pointeron;
  vboolean play_early_explosion;
} wi_t;

extern wi_t wi;
// A player asked to hurry on.
extern int acceleratestage;

void WI_Start(wbstartstruct_t *wbstartstruct);
void WI_Ticker(void);
void WI_Drawer(void);
void WI_End(void);
// A newly pressed fire or use button of any player sets acceleratestage.
void WI_checkForAccelerate(void);
vboolean WI_Responder(event_t *ev);

// A player asked to hurry: set by WI_checkForAccelerate, also read by the
// finale.
extern int acceleratestage;
// A fire or use button of any player in the game, pressed since the last
// tic, sets acceleratestage.
void WI_checkForAccelerate(void);

#endif
