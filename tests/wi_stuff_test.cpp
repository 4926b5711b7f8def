// The intermission over the sample's pictures (the episode file loaded over
// the sample, so both kinds of game find theirs), tic by tic: the state, the
// counter's stage, the counters, the sounds it asks for and the tic at which
// it hands over to the game flow, for one player with and without secrets,
// two cooperative players and three in deathmatch, at compatibility levels
// 6, 9 and 17; hurrying on with fire or use; a delta-synchronised server
// that moves on by itself; the episode map's time at level 6, the skipped
// map after an episode's last level, the music of the first tic; numbers,
// times past 100 hours and the par of a modified game on the screen; golden
// frames of the statistics and of an episode map.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "d_deh.h"
#include "d_main.h"
#include "d_player.h"
#include "d_ticcmd.h"
#include "g_compat.h"
#include "g_state.h"
#include "m_random.h"
#include "r_patch.h"
#include "render_support.h"
#include "screen_support.h"
#include "s_sound.h"
#include "sound_log.h"
#include "sounds.h"
#include "v_palette.h"
#include "v_video.h"
#include "w_wad.h"
#include "wi_stuff.h"

namespace {

std::string EpisodeWad(void)
{
  return std::string(OSTREL_BUILD_DIR) + "/ostrel-sample-ep.wad";
}

// The finished level: 5 of 10 kills, 4 of 4 items, `secrets` of `maxsecret`
// secrets, 30 seconds on it, 60 in the game so far, a par of 20.
wbstartstruct_t Level(int maxsecret, int secrets)
{
  wbstartstruct_t w = {};
  w.epsd = 0;
  w.last = 1;
  w.next = 2;
  w.maxkills = 10;
  w.maxitems = 4;
  w.maxsecret = maxsecret;
  w.partime = 35 * 20;
  w.pnum = 0;
  w.plyr[0].in = vtrue;
  w.plyr[0].skills = 5;
  w.plyr[0].sitems = 4;
  w.plyr[0].ssecret = secrets;
  w.plyr[0].stime = 35 * 30;
  w.totaltimes = 35 * 60;
  return w;
}

struct WiTest : ::testing::Test {
  wbstartstruct_t wbs;
  std::map<int, std::vector<std::string>> events;  // by tic
  void SetUp() override
  {
    RS_SetScreenBlocks(11);
    RS_SetResolution(320, 200);
    RS_LoadData({EpisodeWad()});
    gamestate = GS_INTERMISSION;
    gamemode = commercial;
    gamemission = vorn2;
    gamemap = 2;
    deathmatch = 0;
    netgame = netserver = vfalse;
    netsync = NET_SYNC_TYPE_NONE;
    modifiedgame = deh_pars = vfalse;
    for (int i = 0; i < MAXPLAYERS; i++) {
      playeringame[i] = i == 0;
      players[i].cmd = ticcmd_t();
      players[i].attackdown = players[i].usedown = 0;
    }
    M_ClearRandom();
  }
  void TearDown() override
  {
    SL_Stop();
    deathmatch = 0;
    netgame = netserver = vfalse;
    netsync = NET_SYNC_TYPE_NONE;
    modifiedgame = vfalse;
    gamemode = commercial;
    gamestate = GS_LEVEL;
    gameaction = ga_nothing;
    compatibility_level = best_compatibility;
    WI_End();
  }

  int Stage(void) const
  {
    return deathmatch ? wi.dm_state : netgame ? wi.ng_state : wi.sp_state;
  }
  // Runs the intermission for `tics` tics from WI_Start, the console
  // player pressing use on the tics listed; the trace goes to `events`.
  void Run(int level, int tics, const std::vector<int> &use = {})
  {
    compatibility_level = level;
    gameaction = ga_nothing;
    SL_Start();
    WI_Start(&wbs);
    events.clear();
    for (int t = 1; t <= tics; t++) {
      int stage = Stage(), state = wi.state;
      vboolean press = vfalse;
      for (int u : use)
        press |= u == t;
      players[0].cmd.buttons = press ? BT_USE : 0;
      gametic = t;
      WI_Ticker();
      for (const std::string &s : SL_Take())
        events[t].push_back(s);
      if (wi.state == StatCount && Stage() != stage)
        events[t].push_back(">" + std::to_string(Stage()));
      if (wi.state != state)
        events[t].push_back(wi.state == NoState ? "nostate" : "nextloc");
      // The game flow's next step: the next level, or the end of the episode.
      if (gameaction != ga_nothing) {
        events[t].push_back("done");
        break;
      }
    }
    SL_Stop();
  }
};

// The expected trace: the pistol on every fourth tic of the ranges, then the
// other events in the order given ("61 barexp", "61 >3").
std::map<int, std::vector<std::string>> Expect(const std::vector<std::pair<int, int>> &pistols,
                                               const std::vector<std::string> &rest)
{
  std::map<int, std::vector<std::string>> e;
  for (const auto &r : pistols)
    for (int t = r.first; t <= r.second; t++)
      if (t % 4 == 0)
        e[t].push_back("pistol");
  for (const std::string &s : rest) {
    size_t sp = s.find(' ');
    e[std::stoi(s.substr(0, sp))].push_back(s.substr(sp + 1));
  }
  return e;
}

std::string Show(const std::map<int, std::vector<std::string>> &e)
{
  std::string out;
  for (const auto &t : e) {
    out += std::to_string(t.first) + ":";
    for (const std::string &s : t.second)
      out += " " + s;
    out += "\n";
  }
  return out;
}

TEST_F(WiTest, SinglePlayerWithoutSecrets)
{
  // Pauses of 35 tics between the stages; percentages 2 a tic, times 3
  // seconds a tic. A level without secrets counts its secrets up to 100.
  wbs = Level(0, 0);
  Run(17, 400, {340, 342});
  EXPECT_EQ(Show(events), Show(Expect({{36, 60}, {97, 146}, {183, 232}, {269, 289}},
                                       {"35 >2", "61 barexp", "61 >3", "96 >4", "147 barexp", "147 >5", "182 >6",
                                        "233 barexp", "233 >7", "268 >8", "289 barexp", "289 >9", "324 >10",
                                        "340 sgcock", "340 nostate", "350 done"})));
  EXPECT_EQ(wi.cnt_kills[0], 50);
  EXPECT_EQ(wi.cnt_items[0], 100);
  EXPECT_EQ(wi.cnt_secret[0], 100);
  EXPECT_EQ(wi.cnt_time, 30);
  EXPECT_EQ(wi.cnt_total_time, 60);
  EXPECT_EQ(wi.cnt_par, 20);
  EXPECT_EQ(musicnum_current, mus_vn2int);

  // At levels 9 and below the secrets of such a level show 100 at once, and
  // the times end with the player's own (the total jumps to its end).
  for (int level : {9, 6}) {
    SCOPED_TRACE(level);
    wbs = Level(0, 0);
    Run(level, 400, {300, 302});
    EXPECT_EQ(Show(events), Show(Expect({{36, 60}, {97, 146}, {219, 229}},
                                         {"35 >2", "61 barexp", "61 >3", "96 >4", "147 barexp", "147 >5",
                                          "182 >6", "183 barexp", "183 >7", "218 >8", "229 barexp", "229 >9",
                                          "264 >10", "300 sgcock", "300 nostate", "310 done"})));
    EXPECT_EQ(wi.cnt_secret[0], 100);
    EXPECT_EQ(wi.cnt_total_time, 60);
  }
}

TEST_F(WiTest, SinglePlayerWithSecrets)
{
  for (int level : {17, 9, 6}) {
    SCOPED_TRACE(level);
    wbs = Level(3, 1);
    Run(level, 400, {330, 335});
    // 33% of the secrets; the total of 60 seconds ends the times above
    // level 9, the player's 30 at and below it.
    int times_end = level > 9 ? 255 : 245;
    EXPECT_EQ(Show(events),
              Show(Expect({{36, 60}, {97, 146}, {183, 198}, {235, times_end}},
                          {"35 >2", "61 barexp", "61 >3", "96 >4", "147 barexp", "147 >5", "182 >6", "199 barexp",
                           "199 >7", "234 >8", std::to_string(times_end) + " barexp",
                           std::to_string(times_end) + " >9", std::to_string(times_end + 35) + " >10",
                           "330 sgcock", "330 nostate", "340 done"})));
    EXPECT_EQ(wi.cnt_secret[0], 33);
  }
}

TEST_F(WiTest, FireOrUseHurriesOn)
{
  wbs = Level(3, 1);
  Run(17, 100, {50, 51, 60});
  // The first press shows every final value at once; a held button does
  // nothing more; a new press goes on.
  EXPECT_EQ(Show(events), Show(Expect({{36, 49}}, {"35 >2", "50 barexp", "50 >10", "60 sgcock", "60 nostate",
                                                   "70 done"})));
  EXPECT_EQ(wi.cnt_kills[0], 50);
  EXPECT_EQ(wi.cnt_secret[0], 33);
  EXPECT_EQ(wi.cnt_time, 30);

  // Fire from another player in the game counts as well.
  playeringame[1] = vtrue;
  wbs = Level(3, 1);
  compatibility_level = best_compatibility;
  WI_Start(&wbs);
  players[1].cmd.buttons = BT_ATTACK;
  WI_Ticker();
  WI_Ticker();
  EXPECT_EQ(wi.sp_state, 10);
  players[1].cmd.buttons = 0;
  playeringame[1] = vfalse;
}

TEST_F(WiTest, TwoCooperativePlayers)
{
  netgame = vtrue;
  playeringame[1] = vtrue;
  for (int level : {17, 9, 6}) {
    SCOPED_TRACE(level);
    wbs = Level(2, 1);
    wbs.plyr[0].sitems = 2;
    wbs.plyr[1] = wbs.plyr[0];
    wbs.plyr[1].skills = 10;
    wbs.plyr[1].sitems = 4;
    wbs.plyr[1].ssecret = 2;
    wbs.plyr[0].frags[1] = 2;
    wbs.plyr[1].frags[0] = 1;
    Run(level, 400, {350, 352});
    // Each stage ends when the slowest player's count is up; the frags
    // count one a tic and end with a death sound.
    EXPECT_EQ(Show(events), Show(Expect({{36, 85}, {121, 170}, {206, 255}, {291, 292}},
                                         {"35 >2", "85 barexp", "85 >3", "120 >4", "170 barexp", "170 >5",
                                          "205 >6", "255 barexp", "255 >7", "290 >8", "292 pldeth", "292 >9",
                                          "327 >10", "350 sgcock", "350 nostate", "360 done"})));
    EXPECT_EQ(wi.cnt_kills[0], 50);
    EXPECT_EQ(wi.cnt_kills[1], 100);
    EXPECT_EQ(wi.cnt_secret[0], 50);
    EXPECT_EQ(wi.cnt_frags[0], 2);
    EXPECT_EQ(wi.cnt_frags[1], 1);
  }

  // Without frags the frag stage is left out; a level without secrets
  // shows 100 at once at level 9 and below, counted above.
  for (int level : {17, 9}) {
    SCOPED_TRACE(level);
    wbs = Level(0, 0);
    wbs.plyr[1] = wbs.plyr[0];
    Run(level, 300);
    int secrets_end = level > 9 ? 230 : 181;
    ASSERT_EQ(events[secrets_end], (std::vector<std::string>{"barexp", ">9"}));
    EXPECT_EQ(events[secrets_end + 35], (std::vector<std::string>{">10"}));
    EXPECT_EQ(wi.cnt_secret[0], 100);
    EXPECT_EQ(wi.cnt_secret[1], 100);
  }
  playeringame[1] = vfalse;
}

TEST_F(WiTest, ThreePlayersInDeathmatch)
{
  deathmatch = 1;
  netgame = vtrue;
  playeringame[1] = playeringame[2] = vtrue;
  for (int level : {17, 9, 6}) {
    SCOPED_TRACE(level);
    wbs = Level(0, 0);
    wbs.plyr[1] = wbs.plyr[2] = wbs.plyr[0];
    wbs.plyr[0].frags[1] = 3;
    wbs.plyr[0].frags[2] = 1;
    wbs.plyr[1].frags[0] = 2;
    wbs.plyr[2].frags[1] = 1;
    wbs.plyr[2].frags[2] = 1;  // a suicide
    Run(level, 200, {90});
    // Each count steps one a tic toward its final; the stage ends on the
    // first tic nothing moves.
    EXPECT_EQ(Show(events), Show(Expect({{36, 39}}, {"35 >2", "39 barexp", "39 >3", "74 >4", "90 slop",
                                                     "90 nostate", "100 done"})));
    EXPECT_EQ(wi.dm_frags[0][1], 3);
    EXPECT_EQ(wi.dm_frags[2][2], 1);
    EXPECT_EQ(wi.dm_totals[0], 4);
    EXPECT_EQ(wi.dm_totals[1], 2);
    EXPECT_EQ(wi.dm_totals[2], 0);
  }

  // Counts beyond three digits stop at 999, and the stage still ends.
  wbs = Level(0, 0);
  wbs.plyr[1] = wbs.plyr[2] = wbs.plyr[0];
  wbs.plyr[0].frags[1] = 1200;
  Run(17, 1100);
  EXPECT_EQ(wi.dm_frags[0][1], 999);
  EXPECT_EQ(wi.dm_totals[0], 999);
  EXPECT_EQ(wi.dm_state, 4);
  playeringame[1] = playeringame[2] = vfalse;
}

TEST_F(WiTest, ADeltaServerMovesOnByItself)
{
  netgame = netserver = vtrue;
  netsync = NET_SYNC_TYPE_DELTA;
  playeringame[1] = vtrue;
  wbs = Level(2, 1);
  wbs.plyr[1] = wbs.plyr[0];
  Run(17, 400);
  ASSERT_EQ(events[205], (std::vector<std::string>{"barexp", ">9"}));
  EXPECT_EQ(events[240], (std::vector<std::string>{">10"}));
  EXPECT_EQ(events[241], (std::vector<std::string>{"sgcock", "nostate"}));
  EXPECT_EQ(events[251], (std::vector<std::string>{"done"}));

  deathmatch = 1;
  wbs = Level(0, 0);
  wbs.plyr[1] = wbs.plyr[0];
  Run(17, 200);
  EXPECT_EQ(events[36], (std::vector<std::string>{"pistol", "barexp", ">3"}));
  EXPECT_EQ(events[72], (std::vector<std::string>{"slop", "nostate"}));
  EXPECT_EQ(events[82], (std::vector<std::string>{"done"}));
  playeringame[1] = vfalse;
}

TEST_F(WiTest, TheEpisodeMapShowsUntilAKeyOrItsTime)
{
  gamemode = registered;
  gamemission = vorn;
  for (int level : {17, 9, 6}) {
    SCOPED_TRACE(level);
    gamemap = 2;
    wbs = Level(0, 0);
    Run(level, 500, {10, 12});
    // The map for 140 tics (60 at level 6), then 10 more to the next level.
    int shown = level == 6 ? 60 : 140;
    EXPECT_EQ(events[12], (std::vector<std::string>{"sgcock", "nextloc"}));
    EXPECT_EQ(events[12 + shown], (std::vector<std::string>{"nostate"}));
    EXPECT_EQ(events[12 + shown + 10], (std::vector<std::string>{"done"}));
  }
  // A press on the map goes on at once.
  wbs = Level(0, 0);
  Run(17, 500, {10, 12, 40});
  EXPECT_EQ(events[40], (std::vector<std::string>{"nostate"}));
  EXPECT_EQ(events[50], (std::vector<std::string>{"done"}));
  // After the episode's last map there is no map to show.
  gamemap = 8;
  wbs = Level(0, 0);
  wbs.last = 7;
  wbs.next = 8;
  Run(17, 100, {10, 12});
  EXPECT_EQ(events[12], (std::vector<std::string>{"sgcock", "done"}));
  EXPECT_EQ(musicnum_current, mus_inter);
}

TEST_F(WiTest, TimesParAndNumbersOnTheScreen)
{
  const int digit = R_NumPatchWidth(W_GetNumForName("WINUM0"));
  const int colon = R_NumPatchWidth(W_GetNumForName("WICOLON"));
  const int sucks = R_NumPatchWidth(W_GetNumForName("WISUCKS"));
  struct Case {
    int time;             // seconds of the level
    bool modified, pars;  // add-on files, a patch's par times
    bool sucks, par;
  } cases[] = {
    {30, false, false, false, true},
    {359999, false, false, false, true},
    {360000, false, false, true, true},
    {30, true, false, false, false},
    {30, true, true, false, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.time);
    wbs = Level(0, 0);
    wbs.plyr[0].stime = 35 * c.time;
    wbs.totaltimes = 35 * c.time;
    modifiedgame = c.modified;
    deh_pars = c.pars;
    compatibility_level = best_compatibility;
    WI_Start(&wbs);
    players[0].cmd.buttons = BT_USE;
    players[0].usedown = 0;
    WI_Ticker();  // every value at its end
    players[0].cmd.buttons = 0;
    WI_Drawer();
    EXPECT_EQ(SS_PictureAt("WISUCKS", 152 - sucks, 160), c.sucks);
    if (!c.sucks) {
      // Seconds and minutes of two digits, their colons, then the hours.
      int s = c.time % 60, m = c.time / 60 % 60;
      EXPECT_TRUE(SS_PictureAt(("WINUM" + std::to_string(s % 10)).c_str(), 152 - digit, 160));
      EXPECT_TRUE(SS_PictureAt(("WINUM" + std::to_string(s / 10)).c_str(), 152 - 2 * digit, 160));
      EXPECT_EQ(SS_PictureAt("WICOLON", 152 - 2 * digit - colon, 160), c.time >= 60);
      if (c.time >= 60) {
        EXPECT_TRUE(
            SS_PictureAt(("WINUM" + std::to_string(m % 10)).c_str(), 152 - 3 * digit - colon, 160));
      }
    }
    EXPECT_EQ(SS_PictureAt("WIPAR", 168, 160), c.par);
  }
  modifiedgame = deh_pars = vfalse;

  // A modified game without patched pars: the explosion marks the player's
  // time, not the end of the stage, and the pistol stops with it.
  modifiedgame = vtrue;
  wbs = Level(3, 1);
  wbs.totaltimes = 35 * 30;
  wbs.partime = 35 * 60;
  Run(17, 300);
  EXPECT_EQ(events[245], (std::vector<std::string>{"barexp"}));
  EXPECT_EQ(events[255], (std::vector<std::string>{">9"}));
  EXPECT_EQ(events.count(248), 0u);  // no pistol after the explosion
}

// Golden frames (see r_golden_test.cpp for accepting new ones).
TEST_F(WiTest, GoldenStatistics)
{
  wbs = Level(3, 1);
  WI_Start(&wbs);
  players[0].cmd.buttons = BT_USE;
  WI_Ticker();
  players[0].cmd.buttons = 0;
  WI_Drawer();
  RS_ExpectGolden("intermission", "817e82622a32383c22d937f5f6a72d3e");
}

TEST_F(WiTest, GoldenEpisodeMap)
{
  gamemode = registered;
  gamemission = vorn;
  wbs = Level(0, 0);
  wbs.last = 3;
  wbs.next = 4;
  wbs.didsecret = vtrue;
  compatibility_level = best_compatibility;
  WI_Start(&wbs);
  for (int t = 1; t <= 30; t++) {
    players[0].cmd.buttons = t == 1 || t == 3 ? BT_USE : 0;
    WI_Ticker();
  }
  ASSERT_EQ(wi.state, ShowNextLoc);
  ASSERT_TRUE(wi.snl_pointeron);
  WI_Drawer();
  RS_ExpectGolden("intermission_map", "eccb6c147e97af061346b919131b708f");
}

}  // namespace
