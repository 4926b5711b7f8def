// Automap: its state, keys and marks, and its drawing.
//
// Sections:
//   1. Settings and state
//   2. Frame rectangle, bounds and scale
//   3. Start, stop and the tic
//   4. Zoom, pan and follow
//   5. Marks
//   6. Keys
//   7. Setting appliers
//   8. Drawing: frame variables, placement and clipping
//   9. Drawing: grid and walls
//  10. Drawing: line characters, players and things
//  11. Drawing: marks, crosshair and the frame
//
// The zoom and pan of a frame are derived from the values of the last tic
// and the tic fraction, so frames drawn between two tics add no steps of
// their own. The zoom factors are compared with float expressions converted
// to int, exactly as the keys computed them: a changed speed or run key
// makes them differ, and the key's own factor is then used as it is.

#include "am_map.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "d_player.h"
#include "d_strings.h"
#include "g_demo.h"
#include "g_game.h"
#include "g_state.h"
#include "gl_2d.h"
#include "gl_main.h"
#include "gl_preprocess.h"
#include "gl_map.h"
#include "info.h"
#include "i_timer.h"
#include "m_bbox.h"
#include "m_misc.h"
#include "p_blockmap.h"
#include "p_mobj.h"
#include "p_setup.h"
#include "p_spec.h"
#include "p_user.h"
#include "r_drawflush.h"
#include "r_fps.h"
#include "r_main.h"
#include "r_patch.h"
#include "st_stuff.h"
#include "tables.h"
#include "v_palette.h"
#include "v_patch.h"
#include "v_video.h"
#include "w_wad.h"
#include "z_zone.h"

// ---------------------------------------------------------------------------
// 1. Settings and state
// ---------------------------------------------------------------------------

int automapmode;
// Palette indexes. For doors, exits, teleporters, secrets, closed and flat lines, 0 turns the
// special colour off in AM_LineColor, and the line falls through to a later rule or colour.
int mapcolor_back, mapcolor_grid, mapcolor_wall, mapcolor_fchg, mapcolor_cchg, mapcolor_clsd,
    mapcolor_rkey, mapcolor_bkey, mapcolor_ykey, mapcolor_rdor, mapcolor_bdor, mapcolor_ydor,
    mapcolor_tele, mapcolor_secr, mapcolor_exit, mapcolor_unsn, mapcolor_flat, mapcolor_sprt,
    mapcolor_item, mapcolor_hair, mapcolor_sngl, mapcolor_enemy, mapcolor_frnd;
int mapcolor_me;
int mapcolor_plyr[4] = {112, 88, 64, 32};
int map_secret_after, map_always_updates, map_grid_size, map_scroll_speed, map_wheel_zoom,
    map_use_multisamling, map_textured, map_textured_trans, map_textured_overlay_trans,
    map_lines_overlay_trans, map_overlay_pos_x, map_overlay_pos_y, map_overlay_pos_width,
    map_overlay_pos_height, map_things_appearance;
const char *map_things_appearance_list[4] = {"classic", "scaled", "icons", NULL};

// Nonzero shows every line whether seen or not; exactly 2 also shows the things.
int vmq_cheating;

am_frame_t am_frame;

// The frame on the screen, in pixels, with f_y at its top.
int f_x, f_y, f_w, f_h;
// The window onto the level, in automap units: map coordinates shifted right by 4, so 65536 stands
// for 16 map units. (m_x, m_y) is the lower left corner and (m_x2, m_y2) the upper right, and
// whoever moves or resizes the window must keep the two in step.
fixed_t m_x, m_y, m_w, m_h, m_x2, m_y2;
// The window and scale as of the last tic, from which smoothed frames start.
fixed_t prev_m_x, prev_m_y, prev_scale_mtof;
// The window as it was before the whole-level view, for AM_restoreScaleAndLoc.
static fixed_t old_m_x, old_m_y, old_m_w, old_m_h;
fixed_t min_x, min_y, max_x, max_y, max_w, max_h;
fixed_t scale_mtof = 13107;  // 0.2
// scale_ftom is the reciprocal of scale_mtof and has to be recalculated with it, since FTOM and
// the pan step use it.
fixed_t scale_ftom, min_scale_mtof, max_scale_mtof;
// The zoom factors in force; FRACUNIT means no zoom. curr_mtof_zoommul keeps the factor the key
// set, because smoothing overwrites mtof_zoommul with a part of it.
fixed_t mtof_zoommul = FRACUNIT, ftom_zoommul = FRACUNIT, curr_mtof_zoommul;
mpoint_t m_paninc;
markpoint_t *markpoints;
// Marks in use and marks allocated; AM_clearMarks resets only the first.
int markpointnum, markpointnum_max;
// Not in the header: the heads-up display has a file-local name of its own.
player_t *plr;
vboolean bigstate;
static vboolean stopped = vtrue;
// -1 matches no level, so the first start sets up the scale.
static int lastlevel = -1, lastepisode = -1;

// Map units to automap units.
#define FRACTOMAPBITS 4

static inline fixed_t FTOM(int pixels)
{
  // With scale_mtof at 0.2, scale_ftom is about 5, so 320 pixels span about 1600 units of 65536.
  // The shift leaves room for pixel counts below 32768.
  return FixedMul(pixels << FRACBITS, scale_ftom);
}

// The icon mode draws players, things and marks as OpenGL icons.
static inline vboolean AM_IconMode(void)
{
  return V_GetMode() == VID_MODEGL && map_things_appearance == 2;
}

// The run key doubles pan and zoom speed.
static int AM_Speed(void)
{
  return G_KeyHeld(key_speed) ? map_scroll_speed * 2 : map_scroll_speed;
}

static int AM_ZoomInFactor(int s)
{
  // Speed 20 gives a factor of 1.1, or 72089. AM_changeWindowScale tests for equality with this
  // result, so the expression and its rounding must stay the same for both users.
  return (int)(((float)s / 200.0f + 1.0f) * 65536.0f);
}

static int AM_ZoomOutFactor(int s)
{
  // The reciprocal of the zoom-in factor: speed 20 gives 65536 / 1.1, or 59578.
  return (int)(65536.0f / ((float)s / 200.0f + 1.0f));
}

// ---------------------------------------------------------------------------
// 2. Frame rectangle, bounds and scale
// ---------------------------------------------------------------------------

void AM_SetPosition(void)
{
  if (!(automapmode & am_overlay)) {
    f_x = f_y = 0;
    f_w = SCREENWIDTH;
    f_h = SCREENHEIGHT - ST_SCALED_HEIGHT;
    return;
  }
  // The overlay settings are in units of a 320 by 200 screen: 160 on a screen 640 wide becomes
  // 320.
  int x = map_overlay_pos_x * SCREENWIDTH / 320;
  int y = map_overlay_pos_y * SCREENHEIGHT / 200;
  int w = map_overlay_pos_width * SCREENWIDTH / 320;
  int h = map_overlay_pos_height * SCREENHEIGHT / 200;
  // Trimmed in whole-screen coordinates, before the rectangle is shrunk into the view window.
  if (x + w > SCREENWIDTH)
    w = SCREENWIDTH - x;
  if (y + h > SCREENHEIGHT)
    h = SCREENHEIGHT - y;
  // Maps the screen rectangle into the view window. With a view 320 wide at 160 on a 640 screen, x
  // = 320 becomes 320 * 320 / 640 + 160 = 320.
  f_x = x * viewwidth / SCREENWIDTH + viewwindowx;
  f_y = y * viewheight / SCREENHEIGHT + viewwindowy;
  f_w = w * viewwidth / SCREENWIDTH;
  f_h = h * viewheight / SCREENHEIGHT;
}

// The window keeps its centre while its size follows the scale.
static void AM_activateNewScale(void)
{
  // Half the old width must be added before m_w changes. A window at 100 and 40 wide has its
  // centre at 120; at 60 wide it then starts at 90.
  m_x += m_w / 2;
  m_y += m_h / 2;
  m_w = FTOM(f_w);
  m_h = FTOM(f_h);
  m_x -= m_w / 2;
  m_y -= m_h / 2;
  m_x2 = m_x + m_w;
  m_y2 = m_y + m_h;
}

static void AM_minOutWindowScale(void)
{
  scale_mtof = min_scale_mtof;
  // The reciprocal has to be ready before AM_activateNewScale, which sizes the window through
  // FTOM.
  scale_ftom = FixedDiv(FRACUNIT, scale_mtof);
  AM_activateNewScale();
}

static void AM_maxOutWindowScale(void)
{
  scale_mtof = max_scale_mtof;
  scale_ftom = FixedDiv(FRACUNIT, scale_mtof);
  AM_activateNewScale();
}

void AM_SetScale(void)
{
  // The minimum and the maximum are tested apart for every vertex: vertices
  // in decreasing x would otherwise never raise the maximum.
  min_x = min_y = INT_MAX;
  max_x = max_y = -INT_MAX;
  for (int i = 0; i < numvertexes; i++) {
    const vertex_t *v = &vertexes[i];
    if (v->x < min_x)
      min_x = v->x;
    if (v->x > max_x)
      max_x = v->x;
    if (v->y < min_y)
      min_y = v->y;
    if (v->y > max_y)
      max_y = v->y;
  }
  // Shifted to automap units after the scan, so the bounds can be compared directly with the
  // window.
  min_x >>= FRACTOMAPBITS;
  max_x >>= FRACTOMAPBITS;
  min_y >>= FRACTOMAPBITS;
  max_y >>= FRACTOMAPBITS;
  max_w = max_x - min_x;
  max_h = max_y - min_y;

  // The scale at which the level's width just fills the frame. A level 4096 map units wide is 256
  // automap units of 65536, so a frame of 640 pixels gives 2.5. The smaller of the two scales is
  // kept so that both directions fit.
  fixed_t a = FixedDiv(f_w << FRACBITS, max_w);
  fixed_t b = FixedDiv(f_h << FRACBITS, max_h);
  min_scale_mtof = a < b ? a : b;
  // The closest zoom: the frame's height then covers 2 automap units, which is 32 map units.
  max_scale_mtof = FixedDiv(f_h << FRACBITS, 2 * FRACUNIT);

  // Dividing by 0.7 raises the scale, so the map opens closer than the whole-level view: 2.5
  // becomes about 3.57.
  scale_mtof = FixedDiv(min_scale_mtof, 45875);  // fits the level at 0.7
  // On a level so small that this passes the maximum, the map opens at the minimum instead.
  if (scale_mtof > max_scale_mtof)
    scale_mtof = min_scale_mtof;
  scale_ftom = FixedDiv(FRACUNIT, scale_mtof);
}

void AM_SetResolution(void)
{
  // The rectangle comes first, because the scale limits are worked out from f_w and f_h.
  AM_SetPosition();
  AM_SetScale();
}

static void AM_LevelInit(void)
{
  AM_SetPosition();
  AM_SetScale();
}

// ---------------------------------------------------------------------------
// 3. Start, stop and the tic
// ---------------------------------------------------------------------------

// The status bar hears of the automap through key-ups no key sends.
static void AM_NotifyStatusBar(int code)
{
  event_t ev = {};
  ev.type = ev_keyup;
  ev.data1 = code;
  ST_Responder(&ev);
}

static void AM_changeWindowLoc(void);

static void AM_initVariables(void)
{
  // Sets the active bit and leaves the follow, grid, rotate and overlay bits as they were.
  automapmode |= am_active;
  m_paninc.x = m_paninc.y = 0;
  ftom_zoommul = mtof_zoommul = FRACUNIT;
  // The window's size must be known before it is centred on the player below.
  m_w = FTOM(f_w);
  m_h = FTOM(f_h);

  // Falls back to the first player in the game when the console player is not in it.
  plr = &players[consoleplayer];
  if (!playeringame[consoleplayer])
    for (int pnum = 0; pnum < MAXPLAYERS; pnum++)
      if (playeringame[pnum]) {
        plr = &players[pnum];
        break;
      }
  // Without a body to centre on, the window keeps its earlier place.
  if (plr->mo) {
    m_x = (plr->mo->x >> FRACTOMAPBITS) - m_w / 2;
    m_y = (plr->mo->y >> FRACTOMAPBITS) - m_h / 2;
  }
  // Copies the new position into the prev_ values, which AM_changeWindowLoc starts from. Without
  // this the next call would put the window back where the last tic had it.
  AM_Ticker();
  // The pan is zero here, so this call just holds the window's centre inside the level and updates
  // its far corner.
  AM_changeWindowLoc();

  // Gives the saved window a valid size, since AM_restoreScaleAndLoc divides by the saved width.
  old_m_x = m_x;
  old_m_y = m_y;
  old_m_w = m_w;
  old_m_h = m_h;

  AM_NotifyStatusBar(AM_MSGENTERED);
}

// The pictures of the automap are looked up where they are drawn.
static void AM_loadPics(void) {}
static void AM_unloadPics(void) {}

void AM_Stop(void)
{
  AM_unloadPics();
  // Clears only the active bit. Marks, scale and the other mode bits stay for the next start.
  automapmode &= ~am_active;
  AM_NotifyStatusBar(AM_MSGEXITED);
  stopped = vtrue;
}

void AM_Start(void)
{
  // A map still running is stopped first, so the status bar gets an exit message before the next
  // entry message.
  if (!stopped)
    AM_Stop();
  stopped = vfalse;
  // The scale is reset only when the map or episode differs from the last start, so closing and
  // reopening the map on one level keeps the zoom.
  if (lastlevel != gamemap || lastepisode != gameepisode) {
    AM_LevelInit();
    lastlevel = gamemap;
    lastepisode = gameepisode;
  }
  AM_initVariables();
  AM_loadPics();
}

void AM_Ticker(void)
{
  // Takes over what the last frames reached as the new starting point. Between two calls, pans are
  // calculated from these fixed values, so the number of frames drawn does not change how far the
  // window moves.
  prev_scale_mtof = scale_mtof;
  prev_m_x = m_x;
  prev_m_y = m_y;
}

// ---------------------------------------------------------------------------
// 4. Zoom, pan and follow
// ---------------------------------------------------------------------------

// Turns (x, y) by a binary angle with the fine tables.
static void AM_rotate(fixed_t *x, fixed_t *y, angle_t a)
{
  fixed_t s = finesine[a >> ANGLETOFINESHIFT], c = finecosine[a >> ANGLETOFINESHIFT];
  // The new x waits in a temporary, because the new y still needs the old one.
  fixed_t tmpx = FixedMul(*x, c) - FixedMul(*y, s);
  *y = FixedMul(*x, s) + FixedMul(*y, c);
  *x = tmpx;
}

static void AM_changeWindowScale(void)
{
  if (movement_smooth) {
    int s = AM_Speed();
    // Goes back to the last tic's scale, so that the factor for this fraction is not applied on
    // top of an earlier frame's.
    scale_mtof = prev_scale_mtof;
    // The speed reached so far in this tic: speed 20 at half a tic gives f = 10, a factor of 1.05
    // and a multiplier of 68812.
    float f = (float)s * (float)tic_vars.frac / 65536.0f;
    // The floor keeps the factors away from FRACUNIT. At fraction 0 they would otherwise become
    // exactly that, and AM_Drawer, which tests ftom_zoommul, would stop zooming while the key is
    // still held.
    if (f < 0.01f)
      f = 0.01f;
    if (curr_mtof_zoommul == AM_ZoomInFactor(s)) {
      mtof_zoommul = (int)((1.0f + f / 200.0f) * 65536.0f);
      ftom_zoommul = (int)(65536.0f / (1.0f + f / 200.0f));
    }
    if (curr_mtof_zoommul == AM_ZoomOutFactor(s)) {
      mtof_zoommul = (int)(65536.0f / (1.0f + f / 200.0f));
      ftom_zoommul = (int)((1.0f + f / 200.0f) * 65536.0f);
    }
  }

  scale_mtof = FixedMul(scale_mtof, mtof_zoommul);
  scale_ftom = FixedDiv(FRACUNIT, scale_mtof);

  // At a limit the scale is set to the limit itself, and its reciprocal and the window are
  // calculated again from that.
  if (scale_mtof < min_scale_mtof)
    AM_minOutWindowScale();
  else if (scale_mtof > max_scale_mtof)
    AM_maxOutWindowScale();
  else
    AM_activateNewScale();
}

static void AM_changeWindowLoc(void)
{
  // Panning by hand ends follow mode; otherwise the next frame would centre the window on the
  // player again.
  if (m_paninc.x || m_paninc.y)
    automapmode &= ~am_follow;

  fixed_t incx = m_paninc.x, incy = m_paninc.y;
  if (movement_smooth) {
    // Only the part of the step that belongs to this moment: a step of 1000 at half a tic moves
    // the window 500 from its last tic's place.
    incx = FixedMul(m_paninc.x, tic_vars.frac);
    incy = FixedMul(m_paninc.y, tic_vars.frac);
  }
  // The keys give directions on the screen. On a turned map they are turned back into map
  // directions; a view facing ANG90 already points up, so the turn is then zero.
  if (automapmode & am_rotate)
    AM_rotate(&incx, &incy, viewangle - ANG90);

  m_x = prev_m_x + incx;
  m_y = prev_m_y + incy;

  // The limits apply to the window's centre, so up to half the window may show space beyond the
  // level. With max_x = 100 and a width of 40, m_x = 95 has its centre at 115 and goes back to 80.
  // A turned map is not limited.
  if (!(automapmode & am_rotate)) {
    if (m_x + m_w / 2 > max_x)
      m_x = max_x - m_w / 2;
    else if (m_x + m_w / 2 < min_x)
      m_x = min_x - m_w / 2;
    if (m_y + m_h / 2 > max_y)
      m_y = max_y - m_h / 2;
    else if (m_y + m_h / 2 < min_y)
      m_y = min_y - m_h / 2;
  }
  m_x2 = m_x + m_w;
  m_y2 = m_y + m_h;
}

static void AM_doFollowPlayer(void)
{
  // Only the place changes, so the zoom carries on while following. The level's bounds are not
  // applied here.
  m_x = (viewx >> FRACTOMAPBITS) - m_w / 2;
  m_y = (viewy >> FRACTOMAPBITS) - m_h / 2;
  m_x2 = m_x + m_w;
  m_y2 = m_y + m_h;
}

static void AM_saveScaleAndLoc(void)
{
  old_m_x = m_x;
  old_m_y = m_y;
  old_m_w = m_w;
  old_m_h = m_h;
}

static void AM_restoreScaleAndLoc(void)
{
  m_w = old_m_w;
  m_h = old_m_h;
  // When following, just the saved size is used; the centre comes from where the viewer is now.
  if (!(automapmode & am_follow)) {
    m_x = old_m_x;
    m_y = old_m_y;
  } else {
    m_x = (viewx >> FRACTOMAPBITS) - m_w / 2;
    m_y = (viewy >> FRACTOMAPBITS) - m_h / 2;
  }
  m_x2 = m_x + m_w;
  m_y2 = m_y + m_h;
  // The scale was not saved, so it is derived from the saved width: frame pixels divided by
  // automap units.
  scale_mtof = FixedDiv(f_w << FRACBITS, m_w);
  scale_ftom = FixedDiv(FRACUNIT, scale_mtof);
}

// ---------------------------------------------------------------------------
// 5. Marks
// ---------------------------------------------------------------------------

void AM_setMarkParams(int num)
{
  markpoint_t *mark = &markpoints[num];
  mark->w = mark->h = 0;
  // Saved games keep the whole label and every width: nothing of an
  // earlier mark may linger past this one's digits.
  memset(mark->label, 0, sizeof(mark->label));
  memset(mark->widths, 0, sizeof(mark->widths));
  snprintf(mark->label, sizeof(mark->label), "%d", num);
  // One digit per pass, each measured from its own picture. The extra 1 is the gap after a digit,
  // the same step AM_drawMarks takes, so label 10 with digits 5 wide measures 12. The height is
  // that of the tallest digit.
  for (int i = 0; mark->label[i]; i++) {
    char name[9];
    snprintf(name, sizeof(name), "AMMNUM%c", mark->label[i]);
    int lump = W_GetNumForName(name);
    mark->widths[i] = R_NumPatchWidth(lump);
    mark->w += mark->widths[i] + 1;
    int h = R_NumPatchHeight(lump);
    if (h > mark->h)
      mark->h = h;
  }
}

void AM_addMark(void)
{
  if (markpointnum >= markpointnum_max) {
    // Room starts at 16 marks and doubles from there. The array may move, so pointers to marks do
    // not survive an add.
    markpointnum_max = markpointnum_max ? markpointnum_max * 2 : 16;
    markpoints = (markpoint_t *)Z_Realloc(markpoints, (size_t)markpointnum_max * sizeof(*markpoints),
                                          PU_STATIC, NULL);
  }
  // A mark is put at the window's centre, under the crosshair, and not at the player.
  markpoints[markpointnum].x = m_x + m_w / 2;
  markpoints[markpointnum].y = m_y + m_h / 2;
  // Runs before the count goes up, so the label equals the index and the first mark is 0.
  AM_setMarkParams(markpointnum);
  markpointnum++;
}

void AM_clearMarks(void)
{
  // Keeps the storage for later marks; numbering begins at 0 again.
  markpointnum = 0;
}

// ---------------------------------------------------------------------------
// 6. Keys
// ---------------------------------------------------------------------------

static vboolean AM_IsWheel(int key)
{
  return map_wheel_zoom && (key == KEYD_MWHEELUP || key == KEYD_MWHEELDOWN);
}

static vboolean AM_KeyDown(int ch)
{
  const int s = AM_Speed();
  const vboolean follow = (automapmode & am_follow) != 0;
  // The pan for one tic: the speed in pixels turned into automap units, so the map moves equally
  // fast across the screen at every zoom.
  const fixed_t step = FixedMul(s << FRACBITS, scale_ftom);

  if (ch == key_map_right) {
    // While following, pan keys are reported as unused, which leaves them to whatever the caller
    // asks next.
    if (follow)
      return vfalse;
    m_paninc.x = step;
  } else if (ch == key_map_left) {
    if (follow)
      return vfalse;
    m_paninc.x = -step;
  } else if (ch == key_map_up) {
    if (follow)
      return vfalse;
    m_paninc.y = step;
  } else if (ch == key_map_down) {
    if (follow)
      return vfalse;
    m_paninc.y = -step;
  } else if (ch == key_map_zoomout || (map_wheel_zoom && ch == KEYD_MWHEELDOWN)) {
    // The two factors are set together as opposites. The copy in curr_mtof_zoommul is what
    // AM_changeWindowScale later compares to learn the direction.
    mtof_zoommul = AM_ZoomOutFactor(s);
    ftom_zoommul = AM_ZoomInFactor(s);
    curr_mtof_zoommul = mtof_zoommul;
  } else if (ch == key_map_zoomin || (map_wheel_zoom && ch == KEYD_MWHEELUP)) {
    mtof_zoommul = AM_ZoomInFactor(s);
    ftom_zoommul = AM_ZoomOutFactor(s);
    curr_mtof_zoommul = mtof_zoommul;
  } else if (ch == key_map) {
    // Dropped on closing, so that the next press of the key_map_gobig key saves the window instead
    // of restoring an old one.
    bigstate = vfalse;
    AM_Stop();
  } else if (ch == key_map_gobig) {
    bigstate = !bigstate;
    if (bigstate) {
      // Saved first, because the next call overwrites the window's size and place.
      AM_saveScaleAndLoc();
      AM_minOutWindowScale();
    } else {
      AM_restoreScaleAndLoc();
    }
  } else if (ch == key_map_follow) {
    automapmode ^= am_follow;
    P_Echo(consoleplayer, (automapmode & am_follow) ? s_AMSTR_FOLLOWON : s_AMSTR_FOLLOWOFF);
  } else if (ch == key_map_grid) {
    automapmode ^= am_grid;
    P_Echo(consoleplayer, (automapmode & am_grid) ? s_AMSTR_GRIDON : s_AMSTR_GRIDOFF);
  } else if (ch == key_map_mark) {
    // Printed before the mark is added, while markpointnum is still the number the new mark will
    // get.
    P_Printf(consoleplayer, "%s %d\n", s_AMSTR_MARKEDSPOT, markpointnum);
    AM_addMark();
  } else if (ch == key_map_clear) {
    AM_clearMarks();
    P_Echo(consoleplayer, s_AMSTR_MARKSCLEARED);
  } else if (ch == key_map_rotate) {
    automapmode ^= am_rotate;
    P_Echo(consoleplayer, (automapmode & am_rotate) ? s_AMSTR_ROTATEON : s_AMSTR_ROTATEOFF);
  } else if (ch == key_map_overlay) {
    automapmode ^= am_overlay;
    // The frame rectangle differs between the two modes, so rectangle, scale and window are
    // rebuilt in that order. This resets the zoom and centres the map on the player again.
    AM_SetPosition();
    AM_SetScale();
    AM_initVariables();
    P_Echo(consoleplayer, (automapmode & am_overlay) ? s_AMSTR_OVERLAYON : s_AMSTR_OVERLAYOFF);
  } else if (key_map_textured && ch == key_map_textured) {
    // 0 binds no key: the setting's default.
    map_textured = !map_textured;
    M_ChangeMapTextured();
    P_Echo(consoleplayer, map_textured ? s_AMSTR_TEXTUREDON : s_AMSTR_TEXTUREDOFF);
  } else {
    return vfalse;
  }
  return vtrue;
}

vboolean AM_Responder(event_t *ev)
{
  // Only keys: a mouse event's button bits could pass for a key code.
  if (ev->type != ev_keydown && ev->type != ev_keyup)
    return vfalse;
  const int ch = ev->data1;

  if (!(automapmode & am_active)) {
    // The map of a level only: outside one there is no level to show, and
    // the player records may still point into a freed one.
    if (ev->type == ev_keydown && ch == key_map && gamestate == GS_LEVEL) {
      AM_Start();
      return vtrue;
    }
    return vfalse;
  }

  if (ev->type == ev_keydown)
    return AM_KeyDown(ch);

  // A released pan key stops its own axis only, so a pan in the other direction goes on.
  if (!(automapmode & am_follow)) {
    if (ch == key_map_right || ch == key_map_left)
      m_paninc.x = 0;
    else if (ch == key_map_up || ch == key_map_down)
      m_paninc.y = 0;
  }
  // Wheel codes count here only while wheel zoom is enabled, just as for the presses.
  if (ch == key_map_zoomout || ch == key_map_zoomin || AM_IsWheel(ch)) {
    mtof_zoommul = FRACUNIT;
    ftom_zoommul = FRACUNIT;
  }
  // Releases are reported as unused even when they stopped a pan or zoom, so the caller can still
  // offer them to others.
  return vfalse;
}

// ---------------------------------------------------------------------------
// 7. Setting appliers
// ---------------------------------------------------------------------------

void M_ChangeMapTextured(void)
{
  if (V_GetMode() == VID_MODEGL)
    glq_ProcessTexturedMap();
}

// The smoothed lines' colour tables cost a search of the palette for every
// 15-bit colour: they are built by the first software frame that draws
// smoothed lines (AM_Drawer), not when the setting is read at start-up,
// which also runs with drawing switched off.
void M_ChangeMapMultisamling(void) {}

// ---------------------------------------------------------------------------
// 8. Drawing: frame variables, placement and clipping
// ---------------------------------------------------------------------------

static void AM_setFrameVariables(void)
{
  // The turn that makes the view direction point up: a view at angle 0 needs a quarter turn.
  // Angles wrap in 32 bits, so the subtraction needs no range check.
  const angle_t a = ANG90 - viewangle;
  const float rad = (float)((double)a / 2147483648.0 * M_PI);
  am_frame.sin_f = sinf(rad);
  am_frame.cos_f = cosf(rad);
  am_frame.sin = finesine[a >> ANGLETOFINESHIFT];
  am_frame.cos = finecosine[a >> ANGLETOFINESHIFT];

  am_frame.centerx = m_x + m_w / 2;
  am_frame.centery = m_y + m_h / 2;
  am_frame.centerx_f = (float)m_x + (float)m_w / 2.0f;
  am_frame.centery_f = (float)m_y + (float)m_h / 2.0f;

  if (automapmode & am_rotate) {
    // In 64 bits: the squares of an ordinary window pass 2^31.
    const int64_t hw = m_w / 2, hh = m_h / 2;
    // Half the window's diagonal, which reaches the corners at whatever angle the map is turned. A
    // window of 300 by 400 gives halves of 150 and 200 and a radius of 250, so the box is 500
    // square.
    const double d = sqrt((double)(hw * hw + hh * hh));
    const fixed_t r = d < (double)INT_MAX ? (fixed_t)d : INT_MAX;
    am_frame.bbox[BOXLEFT] = am_frame.centerx - r;
    am_frame.bbox[BOXRIGHT] = am_frame.centerx + r;
    am_frame.bbox[BOXBOTTOM] = am_frame.centery - r;
    am_frame.bbox[BOXTOP] = am_frame.centery + r;
  } else {
    am_frame.bbox[BOXLEFT] = m_x;
    am_frame.bbox[BOXRIGHT] = m_x2;
    am_frame.bbox[BOXBOTTOM] = m_y;
    am_frame.bbox[BOXTOP] = m_y2;
  }
  // The float twins of points are filled in and used in OpenGL mode; in software mode helpers such
  // as AM_SetMPointFloatValue leave them as they are, so code there must not read them.
  am_frame.precise = V_GetMode() == VID_MODEGL;
}

static void AM_SetMPointFloatValue(mpoint_t *p)
{
  if (am_frame.precise) {
    p->fx = (float)p->x;
    p->fy = (float)p->y;
  }
}

static void AM_SetFPointFloatValue(fpoint_t *p)
{
  if (am_frame.precise) {
    p->fx = (float)p->x;
    p->fy = (float)p->y;
  }
}

// Turns a point about the frame centre so that the view points up.
static void AM_rotatePoint(mpoint_t *p)
{
  // Both offsets are taken before p->x is overwritten. The centre comes from am_frame, so
  // AM_setFrameVariables must have run for this frame.
  const fixed_t dx = p->x - am_frame.centerx, dy = p->y - am_frame.centery;
  p->x = am_frame.centerx + FixedMul(dx, am_frame.cos) - FixedMul(dy, am_frame.sin);
  p->y = am_frame.centery + FixedMul(dx, am_frame.sin) + FixedMul(dy, am_frame.cos);
  if (am_frame.precise) {
    const float fdx = p->fx - am_frame.centerx_f, fdy = p->fy - am_frame.centery_f;
    p->fx = am_frame.centerx_f + fdx * am_frame.cos_f - fdy * am_frame.sin_f;
    p->fy = am_frame.centery_f + fdx * am_frame.sin_f + fdy * am_frame.cos_f;
  }
}

// The float twins start from the fixed values, then both are turned.
static void AM_placePoint(mpoint_t *p)
{
  AM_SetMPointFloatValue(p);
  if (automapmode & am_rotate)
    AM_rotatePoint(p);
}

// Automap units to screen pixels, floored, from a 64-bit product. The
// result is held well inside int so that the clip's products cannot wrap.
static int AM_ScreenX(fixed_t x)
{
  // Offset and scale each have 16 fraction bits, so the product has 32. An offset of 65536 at
  // scale 2.5 gives 2 pixels, and one of -65536 gives -3, because the shift rounds down.
  int64_t px = f_x + (((int64_t)x - m_x) * scale_mtof >> 32);
  return (int)(px < -(1 << 30) ? -(1 << 30) : px > (1 << 30) ? (1 << 30) : px);
}

static int AM_ScreenY(fixed_t y)
{
  // Map y goes up and screen y goes down, so the result is measured from the bottom. The window's
  // lower edge m_y lands on f_y + f_h, one row below the last row of the frame.
  int64_t py = f_y + f_h - (((int64_t)y - m_y) * scale_mtof >> 32);
  return (int)(py < -(1 << 30) ? -(1 << 30) : py > (1 << 30) ? (1 << 30) : py);
}

static inline float AM_ScreenXf(float x)
{
  return (float)f_x + (x - (float)m_x) * (float)scale_mtof / 65536.0f / 65536.0f;
}

static inline float AM_ScreenYf(float y)
{
  return (float)f_y + ((float)f_h - (y - (float)m_y) * (float)scale_mtof / 65536.0f / 65536.0f);
}

enum { LEFT = 1, RIGHT = 2, BOTTOM = 4, TOP = 8 };

static int AM_ScreenOutcode(const fpoint_t *p)
{
  int oc = 0;
  // The far edges are outside: a frame from 0 with 320 columns holds 0 to 319, and x = 320 gets
  // RIGHT.
  if (p->y < f_y)
    oc |= TOP;
  else if (p->y >= f_y + f_h)
    oc |= BOTTOM;
  if (p->x < f_x)
    oc |= LEFT;
  else if (p->x >= f_x + f_w)
    oc |= RIGHT;
  return oc;
}

// Cohen-Sutherland: first against the window in automap units, then the
// screen ends against the frame rectangle.
static vboolean AM_clipMline(const mline_t *ml, fline_t *fl)
{
  // This first test only throws lines away, when both ends lie beyond the same side of the window.
  // The ends have already been turned, so it works on the picture as drawn.
  int outcode1 = 0, outcode2 = 0;
  if (ml->a.y > m_y2)
    outcode1 = TOP;
  else if (ml->a.y < m_y)
    outcode1 = BOTTOM;
  if (ml->b.y > m_y2)
    outcode2 = TOP;
  else if (ml->b.y < m_y)
    outcode2 = BOTTOM;
  if (outcode1 & outcode2)
    return vfalse;
  if (ml->a.x < m_x)
    outcode1 |= LEFT;
  else if (ml->a.x > m_x2)
    outcode1 |= RIGHT;
  if (ml->b.x < m_x)
    outcode2 |= LEFT;
  else if (ml->b.x > m_x2)
    outcode2 |= RIGHT;
  if (outcode1 & outcode2)
    return vfalse;

  fl->a.x = AM_ScreenX(ml->a.x);
  fl->a.y = AM_ScreenY(ml->a.y);
  fl->b.x = AM_ScreenX(ml->b.x);
  fl->b.y = AM_ScreenY(ml->b.y);
  if (am_frame.precise) {
    fl->a.fx = AM_ScreenXf(ml->a.fx);
    fl->a.fy = AM_ScreenYf(ml->a.fy);
    fl->b.fx = AM_ScreenXf(ml->b.fx);
    fl->b.fy = AM_ScreenYf(ml->b.fy);
  }

  // Tested again in pixels, since an end on the window's edge can land just outside the frame once
  // converted.
  outcode1 = AM_ScreenOutcode(&fl->a);
  outcode2 = AM_ScreenOutcode(&fl->b);
  if (outcode1 & outcode2)
    return vfalse;

  // Each pass moves one outside end onto a frame edge and works out its code again. It stops when
  // both ends are inside, or when they share an outer side and nothing is visible.
  while (outcode1 | outcode2) {
    const vboolean first = outcode1 != 0;
    const int outside = first ? outcode1 : outcode2;
    const fpoint_t a = fl->a, b = fl->b;
    fpoint_t tmp = {};
    if (outside & TOP) {
      // dy cannot be 0: the other end is not beyond the top, or the line would have been dropped.
      // From (10, -20) to (30, 20) with f_y = 0, x becomes 10 + 20 * -20 / -40 = 20. The products
      // need 64 bits, as the coordinates may reach 2^30.
      const int64_t dy = a.y - b.y, dx = b.x - a.x;
      tmp.x = a.x + (int)(dx * (a.y - f_y) / dy);
      tmp.y = f_y;
      if (am_frame.precise) {
        tmp.fx = a.fx + (b.fx - a.fx) * (a.fy - (float)f_y) / (a.fy - b.fy);
        tmp.fy = (float)f_y;
      }
    } else if (outside & BOTTOM) {
      const int64_t dy = a.y - b.y, dx = b.x - a.x;
      tmp.x = a.x + (int)(dx * (a.y - (f_y + f_h)) / dy);
      // The last row inside the frame. An end put on f_y + f_h would get BOTTOM again, and the
      // loop would not finish.
      tmp.y = f_y + f_h - 1;
      if (am_frame.precise) {
        tmp.fx = a.fx + (b.fx - a.fx) * (a.fy - (float)(f_y + f_h)) / (a.fy - b.fy);
        tmp.fy = (float)(f_y + f_h - 1);
      }
    } else if (outside & RIGHT) {
      const int64_t dy = b.y - a.y, dx = b.x - a.x;
      tmp.y = a.y + (int)(dy * (f_x + f_w - 1 - a.x) / dx);
      tmp.x = f_x + f_w - 1;
      if (am_frame.precise) {
        tmp.fy = a.fy + (b.fy - a.fy) * ((float)(f_x + f_w - 1) - a.fx) / (b.fx - a.fx);
        tmp.fx = (float)(f_x + f_w - 1);
      }
    } else {
      const int64_t dy = b.y - a.y, dx = b.x - a.x;
      tmp.y = a.y + (int)(dy * (f_x - a.x) / dx);
      tmp.x = f_x;
      if (am_frame.precise) {
        tmp.fy = a.fy + (b.fy - a.fy) * ((float)f_x - a.fx) / (b.fx - a.fx);
        tmp.fx = (float)f_x;
      }
    }
    if (first) {
      fl->a = tmp;
      outcode1 = AM_ScreenOutcode(&fl->a);
    } else {
      fl->b = tmp;
      outcode2 = AM_ScreenOutcode(&fl->b);
    }
    if (outcode1 & outcode2)
      return vfalse;
  }
  return vtrue;
}

static void AM_drawMline(const mline_t *ml, int color)
{
  if (color == -1)
    return;
  fline_t fl;
  if (!AM_clipMline(ml, &fl))
    return;
  if (color == 247)
    color = 0;
  if (map_use_multisamling)
    V_DrawLineWu(&fl, color);
  else
    V_DrawLine(&fl, color);
}

// ---------------------------------------------------------------------------
// 9. Drawing: grid and walls
// ---------------------------------------------------------------------------

// The grid's lines of one direction: at the multiples of g from `origin`
// between `start` and `end`, each from `lo` to `hi` across.
static void AM_drawGridLines(int64_t start, int64_t end, int64_t origin, int64_t g, int64_t lo, int64_t hi,
                             vboolean vertical, int color)
{
  // The remainder moves the start onto a multiple of g from the origin. With g = 64 and origin 0,
  // a start of 70 goes back to 64, while -70 has remainder -6 and goes forward to -64.
  const int64_t t = (start - origin) % g;  // with the sign of the dividend
  if (t)
    start -= t;
  for (int64_t v = start; v < end; v += g) {
    mline_t ml = {};
    // The pointers choose the axis, so one loop serves both directions: `along` is the coordinate
    // that steps from line to line, `across` the one the line runs over.
    fixed_t *along_a = vertical ? &ml.a.x : &ml.a.y, *along_b = vertical ? &ml.b.x : &ml.b.y;
    fixed_t *across_a = vertical ? &ml.a.y : &ml.a.x, *across_b = vertical ? &ml.b.y : &ml.b.x;
    *along_a = *along_b = (fixed_t)v;
    *across_a = (fixed_t)lo;
    *across_b = (fixed_t)hi;
    AM_placePoint(&ml.a);
    AM_placePoint(&ml.b);
    AM_drawMline(&ml, color);
  }
}

static void AM_drawGrid(int color)
{
  // One map unit is 4096 automap units, hence the shift by 12: a grid size of 128 becomes 524288.
  const int64_t g = (int64_t)map_grid_size << 12;
  // The grid covers a square of side L round the window whatever the
  // rotation; L in 64 bits, as the squares of an ordinary window pass 2^31.
  const double d = sqrt((double)m_w * m_w + (double)m_h * m_h);
  const int64_t L = d < (double)INT_MAX ? (int64_t)d : INT_MAX;
  // What the square sticks out past the window on each side. A window of 300 by 400 has L = 500,
  // so the grid reaches 100 further left and right and 50 further up and down.
  const int64_t ex = (L - m_w) / 2, ey = (L - m_h) / 2;
  AM_drawGridLines((int64_t)m_x - ex, m_x + L - ex, bmaporgx >> FRACTOMAPBITS, g, m_y - ey, m_y + L - ey, vtrue,
                   color);
  AM_drawGridLines((int64_t)m_y - ey, m_y + L - ey, bmaporgy >> FRACTOMAPBITS, g, m_x - ex, m_x + L - ex, vfalse,
                   color);
}

// Which key a locked door wants: 0 red, 1 blue, 2 yellow, 3 any or all
// keys; -1 for a special that is no locked door.
static int AM_DoorColor(int special)
{
  if (special >= 0x3800 && special <= 0x3BFF) {
    // Bits 6 to 8 hold the lock. Values 1 to 3 and 4 to 6 give the same three colours in turn, and
    // 0 and 7 go to the shared colour. Special 0x3880 has k = 2 and gives 1, blue.
    const int k = (special >> 6) & 7;
    if (k == 0 || k == 7)
      return 3;
    return (k - 1) % 3;
  }
  switch (special) {
  case 26:
  case 32:
  case 99:
  case 133:
    return 1;
  case 27:
  case 34:
  case 136:
  case 137:
    return 2;
  case 28:
  case 33:
  case 134:
  case 135:
    return 0;
  default:
    return -1;
  }
}

static vboolean AM_IsExit(int special)
{
  return special == 11 || special == 52 || special == 197 || special == 51 || special == 124 ||
         special == 198;
}

static vboolean AM_IsTeleporter(int special)
{
  return special == 39 || special == 97 || special == 125 || special == 126;
}

// A secret, or with map_secret_after a secret already found.
static vboolean AM_SecretSector(const sector_t *sec)
{
  return P_WasSecret(sec) && (!map_secret_after || !P_IsSecret(sec));
}

static int AM_LineColor(const line_t *line)
{
  const sector_t *front = line->frontsector, *back = line->backsector;
  const int flags = line->flags;

  // Lines not yet seen appear only with the map power, and then in one colour whatever they are.
  // Those marked ML_DONTDRAW stay hidden.
  if (!vmq_cheating && !(flags & ML_MAPPED)) {
    if (!plr->powers[pw_allmap] || (flags & ML_DONTDRAW))
      return -1;
    // An unseen line between two sectors of equal heights is left out unless a colour for flat
    // lines is set.
    if (!mapcolor_flat && back && back->floorheight == front->floorheight &&
        back->ceilingheight == front->ceilingheight)
      return -1;
    return mapcolor_unsn;
  }

  if ((flags & ML_DONTDRAW) && !vmq_cheating)
    return -1;

  // Lines flagged ML_SECRET are passed over, so a hidden door does not show its lock colour.
  if ((mapcolor_bdor || mapcolor_ydor || mapcolor_rdor) && !(flags & ML_SECRET)) {
    const int door = AM_DoorColor(line->special);
    if (door >= 0) {
      const int colors[4] = {mapcolor_rdor, mapcolor_bdor, mapcolor_ydor, mapcolor_clsd};
      // A door whose own colour is 0 is drawn in the colour of a ceiling change.
      return colors[door] ? colors[door] : mapcolor_cchg;
    }
  }
  if (mapcolor_exit && AM_IsExit(line->special))
    return mapcolor_exit;
  // One-sided lines must be settled here, because the tests below read the back sector.
  if (!back)
    return mapcolor_secr && AM_SecretSector(front) ? mapcolor_secr : mapcolor_wall;
  if (mapcolor_tele && !(flags & ML_SECRET) && AM_IsTeleporter(line->special))
    return mapcolor_tele;
  // Comes before the height tests, so a secret line looks like a plain wall and does not give away
  // the space behind it.
  if (flags & ML_SECRET)
    return mapcolor_wall;
  if (mapcolor_clsd && (back->floorheight == back->ceilingheight ||
                        front->floorheight == front->ceilingheight))
    return mapcolor_clsd;
  if (mapcolor_secr && (AM_SecretSector(front) || AM_SecretSector(back)))
    return mapcolor_secr;
  // Floor goes before ceiling, so a line where both differ gets the floor colour.
  if (back->floorheight != front->floorheight)
    return mapcolor_fchg;
  if (back->ceilingheight != front->ceilingheight)
    return mapcolor_cchg;
  if (mapcolor_flat && vmq_cheating)
    return mapcolor_flat;
  return -1;
}

static void AM_drawWalls(void)
{
  // The frame box in map coordinates, in 64 bits: a window over a whole
  // wide level does not fit in 32 bits shifted back.
  const int64_t top = (int64_t)am_frame.bbox[BOXTOP] << FRACTOMAPBITS;
  const int64_t bottom = (int64_t)am_frame.bbox[BOXBOTTOM] << FRACTOMAPBITS;
  const int64_t left = (int64_t)am_frame.bbox[BOXLEFT] << FRACTOMAPBITS;
  const int64_t right = (int64_t)am_frame.bbox[BOXRIGHT] << FRACTOMAPBITS;

  for (int i = 0; i < numlines; i++) {
    const line_t *line = &lines[i];
    // Compared in unturned map coordinates against the box round the frame, which is wide enough
    // for a turned map. This drops far lines before their colour is worked out; AM_clipMline does
    // the exact cut.
    if (line->bbox[BOXLEFT] > right || line->bbox[BOXRIGHT] < left || line->bbox[BOXBOTTOM] > top ||
        line->bbox[BOXTOP] < bottom)
      continue;
    const int color = AM_LineColor(line);
    if (color == -1)
      continue;
    mline_t l;
    l.a.x = line->v1->x >> FRACTOMAPBITS;
    l.a.y = line->v1->y >> FRACTOMAPBITS;
    l.b.x = line->v2->x >> FRACTOMAPBITS;
    l.b.y = line->v2->y >> FRACTOMAPBITS;
    AM_placePoint(&l.a);
    AM_placePoint(&l.b);
    AM_drawMline(&l, color);
  }
}

// ---------------------------------------------------------------------------
// 10. Drawing: line characters, players and things
// ---------------------------------------------------------------------------

// In automap units: 65536 is 16 map units, one player radius.
#define L(ax, ay, bx, by) {{ax, ay, 0, 0}, {bx, by, 0, 0}}
// Line figures lie round (0, 0) and point along +x, which is angle 0. The shaft runs from -65536
// to the tip at 74898, about 18 map units ahead of the centre.
static const mline_t player_arrow[] = {
  L(-65536, 0, 74898, 0),
  L(74898, 0, 37449, 18724),
  L(74898, 0, 37449, -18724),
  L(-65536, 0, -84260, 18724),
  L(-65536, 0, -84260, -18724),
  L(-46812, 0, -65536, 18724),
  L(-46812, 0, -65536, -18724),
};
// The arrow with the letters of the map cheat inside.
static const mline_t cheat_player_arrow[] = {
  L(-65536, 0, 74898, 0),
  L(74898, 0, 37449, 18724),
  L(74898, 0, 37449, -18724),
  L(-65536, 0, -84260, 18724),
  L(-65536, 0, -84260, -18724),
  L(-46812, 0, -65536, 18724),
  L(-46812, 0, -65536, -18724),
  L(-19972, 18724, -19972, -18724),
  L(-19972, -18724, -29334, -18724),
  L(-29334, -18724, -29334, -9362),
  L(-7489, 18724, -7489, -18724),
  L(-7489, 18724, 1873, 18724),
  L(11235, 18724, 11235, -18724),
  L(11235, 18724, 20597, 18724),
};
static const mline_t cross_mark[] = {
  L(-65536, 0, 65536, 0),
  L(0, -65536, 0, 65536),
};
// The tip at (65536, 0) shows which way the thing faces.
static const mline_t thintriangle_guy[] = {
  L(-32768, -45875, 65536, 0),
  L(65536, 0, -32768, 45875),
  L(-32768, 45875, -32768, -45875),
};
#undef L
// Works on the array itself; through a pointer the size would be wrong.
#define COUNT(table) (int)(sizeof(table) / sizeof((table)[0]))

static void AM_drawLineCharacter(const mline_t *lineguy, int lineguylines, fixed_t scale, angle_t angle,
                                 int color, fixed_t x, fixed_t y)
{
  // Only the figure is turned here. The caller must pass x and y already placed by AM_placePoint,
  // or the figure would turn while its position did not.
  if (automapmode & am_rotate)
    angle += ANG90 - viewangle;
  for (int i = 0; i < lineguylines; i++) {
    mline_t l = lineguy[i];
    mpoint_t *ends[2] = {&l.a, &l.b};
    for (mpoint_t *p : ends) {
      // Scaled and turned about its own origin first, then moved into place; moving it earlier
      // would swing it round the map's origin.
      p->x = FixedMul(p->x, scale);
      p->y = FixedMul(p->y, scale);
      if (angle)
        AM_rotate(&p->x, &p->y, angle);
      p->x += x;
      p->y += y;
      // Taken from the finished fixed values, because AM_rotate does not turn the float twins.
      p->fx = (float)p->x;
      p->fy = (float)p->y;
    }
    AM_drawMline(&l, color);
  }
}

// The scale of a drawn thing in the scaled appearance: a radius of 16 map
// units draws at 1.0, held between 4 and 256 units.
static fixed_t AM_ThingScale(fixed_t radius)
{
  if (map_things_appearance != 1)
    return FRACUNIT;
  if (radius < 4 * FRACUNIT)
    return FRACUNIT / 4;
  if (radius > 256 * FRACUNIT)
    return 16 * FRACUNIT;
  // A radius of 32 map units gives 2.0, so the figure is drawn at twice its size.
  return radius / 16;
}

// A thing's place in automap units and its angle, blended between the last
// two tics when frames are interpolated.
static void AM_GetMobjPosition(const mobj_t *mo, mpoint_t *p, angle_t *angle)
{
  if (paused || !movement_smooth) {
    p->x = mo->x;
    p->y = mo->y;
    *angle = mo->angle;
  } else {
    const fixed_t frac = tic_vars.frac;
    // From 100 to 110 at half a tic gives 105.
    p->x = mo->PrevX + FixedMul(frac, mo->x - mo->PrevX);
    p->y = mo->PrevY + FixedMul(frac, mo->y - mo->PrevY);
    if (mo->player) {
      // The difference is read as a signed number, so the turn takes the short way round: from 350
      // to 10 degrees is +20, and half a tic gives 0. For things that are not players the present
      // angle is used unblended.
      const angle_t prev = mo->player->prev_viewangle;
      *angle = prev + (angle_t)FixedMul(frac, (fixed_t)(R_SmoothPlaying_Get(mo->player) - prev));
    } else {
      *angle = mo->angle;
    }
  }
  p->x >>= FRACTOMAPBITS;
  p->y >>= FRACTOMAPBITS;
  p->fx = (float)p->x;
  p->fy = (float)p->y;
}

static void AM_drawPlayers(void)
{
  if (AM_IconMode())
    return;
  // Taken from the displayed player's radius and used for the other arrows as well.
  const fixed_t scale = plr->mo ? AM_ThingScale(plr->mo->radius) : FRACUNIT;

  // Outside a net game the arrow uses the view's own position and angle, the same source
  // AM_doFollowPlayer centres on, so the two agree in every frame.
  if (!netgame) {
    mpoint_t pt;
    pt.x = viewx >> FRACTOMAPBITS;
    pt.y = viewy >> FRACTOMAPBITS;
    pt.fx = (float)pt.x;
    pt.fy = (float)pt.y;
    AM_placePoint(&pt);
    if (vmq_cheating)
      AM_drawLineCharacter(cheat_player_arrow, COUNT(cheat_player_arrow), scale, viewangle, mapcolor_sngl,
                           pt.x, pt.y);
    else
      AM_drawLineCharacter(player_arrow, COUNT(player_arrow), scale, viewangle, mapcolor_sngl, pt.x, pt.y);
    return;
  }

  for (int i = 0; i < MAXPLAYERS; i++) {
    player_t *p = &players[i];
    // In a deathmatch the other players stay hidden, except while a demo is played back.
    if (!playeringame[i] || !p->mo || (deathmatch && !demoplayback && p != plr))
      continue;
    mpoint_t pt;
    angle_t angle;
    AM_GetMobjPosition(p->mo, &pt, &angle);
    AM_placePoint(&pt);
    const int color = p->powers[pw_invisibility] ? 246 : mapcolor_plyr[i];
    AM_drawLineCharacter(player_arrow, COUNT(player_arrow), scale, angle, color, pt.x, pt.y);
  }
}

static vboolean AM_LiveMonster(const mobj_t *t)
{
  return (t->flags & MF_COUNTKILL) && !(t->flags & MF_CORPSE);
}

// The things step skips a sector whose box lies outside the frame box,
// unless the display player walks through walls.
static vboolean AM_SectorOutside(const sector_t *sec)
{
  if (players[displayplayer].cheats & CF_NOCLIP)
    return vfalse;
  return sec->bbox[BOXLEFT] > am_frame.bbox[BOXRIGHT] || sec->bbox[BOXRIGHT] < am_frame.bbox[BOXLEFT] ||
         sec->bbox[BOXBOTTOM] > am_frame.bbox[BOXTOP] || sec->bbox[BOXTOP] < am_frame.bbox[BOXBOTTOM];
}

// ---------------------------------------------------------------------------
// 10a. Drawing: the OpenGL icons of players, things and marks
// ---------------------------------------------------------------------------

// The icon of each sprite: kind, radius in map units, colour. Rows end
// with sprite -1.
static const map_nice_icon_param_t icons[] = {
  {SPR_STIM, am_icon_health, 12, 0, 100, 100, 200},
  {SPR_MEDI, am_icon_health, 16, 0, 100, 100, 200},
  {SPR_BON1, am_icon_health, 10, 0, 0, 0, 200},
  {SPR_BON2, am_icon_armor, 10, 0, 0, 200, 0},
  {SPR_ARM1, am_icon_armor, 16, 0, 100, 200, 100},
  {SPR_ARM2, am_icon_armor, 16, 0, 100, 100, 200},
  {SPR_CLIP, am_icon_ammo, 10, 0, 180, 150, 50},
  {SPR_ROCK, am_icon_ammo, 10, 0, 180, 150, 50},
  {SPR_CELL, am_icon_ammo, 10, 0, 180, 150, 50},
  {SPR_SHEL, am_icon_ammo, 10, 0, 180, 150, 50},
  {SPR_AMMO, am_icon_ammo, 16, 0, 180, 150, 50},
  {SPR_BROK, am_icon_ammo, 16, 0, 180, 150, 50},
  {SPR_CELP, am_icon_ammo, 16, 0, 180, 150, 50},
  {SPR_SBOX, am_icon_ammo, 16, 0, 180, 150, 50},
  {SPR_BPAK, am_icon_ammo, 16, 0, 180, 150, 50},
  {SPR_BKEY, am_icon_key, 10, 0, 0, 0, 255},
  {SPR_BSKU, am_icon_key, 10, 0, 0, 0, 255},
  {SPR_YKEY, am_icon_key, 10, 0, 255, 255, 0},
  {SPR_YSKU, am_icon_key, 10, 0, 255, 255, 0},
  {SPR_RKEY, am_icon_key, 10, 0, 255, 0, 0},
  {SPR_RSKU, am_icon_key, 10, 0, 255, 0, 0},
  {SPR_PINV, am_icon_power, 16, 0, 220, 100, 220},
  {SPR_PSTR, am_icon_power, 16, 0, 220, 100, 220},
  {SPR_PINS, am_icon_power, 16, 0, 220, 100, 220},
  {SPR_SUIT, am_icon_power, 16, 0, 220, 100, 220},
  {SPR_PMAP, am_icon_power, 16, 0, 220, 100, 220},
  {SPR_PVIS, am_icon_power, 16, 0, 220, 100, 220},
  {SPR_SOUL, am_icon_power, 16, 0, 220, 100, 220},
  {SPR_MEGA, am_icon_power, 16, 0, 220, 100, 220},
  {SPR_BFUG, am_icon_weap, 20, 0, 220, 180, 100},
  {SPR_MGUN, am_icon_weap, 20, 0, 220, 180, 100},
  {SPR_CSAW, am_icon_weap, 20, 0, 220, 180, 100},
  {SPR_LAUN, am_icon_weap, 20, 0, 220, 180, 100},
  {SPR_PLAS, am_icon_weap, 20, 0, 220, 180, 100},
  {SPR_SHOT, am_icon_weap, 20, 0, 220, 180, 100},
  {SPR_SGN2, am_icon_weap, 20, 0, 220, 180, 100},
  {SPR_BLUD, am_icon_bullet, 8, 0, 255, 0, 0},
  {SPR_PUFF, am_icon_bullet, 8, 0, 255, 255, 115},
  {SPR_MISL, am_icon_bullet, 8, 0, 91, 71, 43},
  {SPR_PLSS, am_icon_bullet, 8, 0, 115, 115, 255},
  {SPR_PLSE, am_icon_bullet, 8, 0, 115, 115, 255},
  {SPR_BFS1, am_icon_bullet, 12, 0, 119, 255, 111},
  {SPR_BFE1, am_icon_bullet, 12, 0, 119, 255, 111},
  {-1, 0, 0, 0, 0, 0, 0},
};

// Automap units to screen pixels as floats, the product in 64 bits: an
// ordinary zoom times a far point passes 2^31.
static float AM_IconScreenX(fixed_t x)
{
  // Dividing by 2^32 matches the shift in AM_ScreenX but keeps the fraction, so icons can move by
  // parts of a pixel.
  return (float)f_x + (float)((int64_t)(x - (int64_t)m_x) * scale_mtof) / 4294967296.0f;
}

static float AM_IconScreenY(fixed_t y)
{
  return (float)(f_y + f_h) - (float)((int64_t)(y - (int64_t)m_y) * scale_mtof) / 4294967296.0f;
}

void AM_ProcessNiceThing(const mobj_t *mobj, angle_t angle, fixed_t x, fixed_t y)
{
  fixed_t radius = mobj->radius;
  int type, rotate;
  byte r, g, b, a;
  vboolean shadow = vtrue;

  if (mobj->player) {
    const player_t *p = mobj->player;
    if (deathmatch && !demoplayback && p != plr)
      return;
    const int num = (int)(p - players);
    const byte *playpal = V_GetPlaypal();
    // An index outside the player array falls back to the first colour. The palette holds 3 bytes
    // per colour, so colour 112 starts at byte 336; without a palette the icon is black.
    const int colour = mapcolor_plyr[num >= 0 && num < MAXPLAYERS ? num : 0] & 255;
    r = playpal ? playpal[colour * 3] : 0;
    g = playpal ? playpal[colour * 3 + 1] : 0;
    b = playpal ? playpal[colour * 3 + 2] : 0;
    a = p->powers[pw_invisibility] ? 128 : 255;
    type = am_icon_player;
    rotate = 1;
  } else if (mobj->flags & MF_COUNTKILL) {
    radius = radius < 4 * FRACUNIT ? 4 * FRACUNIT : radius > 256 * FRACUNIT ? 256 * FRACUNIT : radius;
    // The monster icons are arrows: they point where the monster faces.
    rotate = 1;
    if (mobj->flags & MF_CORPSE) {
      r = 120, g = 0, b = 0, a = 128;
      type = am_icon_corpse;
      shadow = vfalse;
    } else {
      r = 200, g = 0, b = 0, a = 255;
      type = am_icon_monster;
    }
  } else {
    const map_nice_icon_param_t *row = icons;
    // The row with sprite -1 ends the search. A sprite that is not listed gets the general icon
    // below, at the thing's own radius.
    while (row->sprite != -1 && row->sprite != (int)mobj->sprite)
      row++;
    if (row->sprite != -1) {
      r = row->r, g = row->g, b = row->b, a = 255;
      // The table's radius replaces the thing's, so pickups of one kind look equally large.
      radius = row->radius << FRACBITS;
      rotate = row->rotate;
      type = row->icon;
    } else {
      r = 220, g = 180, b = 100, a = 255;
      rotate = 1;
      type = am_icon_normal;
    }
  }

  // The radius in pixels: 16 map units are 65536, and at a scale of 10.0 that makes 10 pixels.
  // Below one pixel the icon is left out.
  const float pr = (float)((int64_t)(radius >> FRACTOMAPBITS) * scale_mtof) / 65536.0f / 65536.0f;
  if (pr < 1.0f)
    return;
  // The shadow is 1.3 times as large as the icon. The tests against the screen use this larger
  // radius, so a shadow still partly visible keeps its icon in the list.
  const float sr = 1.3f * pr;
  const float fx = AM_IconScreenX(x);
  if (fx + sr < 0 || fx - sr > (float)SCREENWIDTH)
    return;
  const float fy = AM_IconScreenY(y);
  if (fy + sr < 0 || fy - sr > (float)SCREENHEIGHT)
    return;

  angle_t turn = (automapmode & am_rotate) ? ANG90 - viewangle : 0;
  if (rotate)
    turn += angle;
  // The angle is read as signed, giving a range from -pi to pi, and then negated: 270 degrees
  // counts as -90 and ends as +pi / 2.
  const float rad = -(float)((double)(int32_t)turn * M_PI / 2147483648.0);

  glq_AddNiceThing(type, fx, fy, pr, rad, r, g, b, a);
  // Icons with a radius under 4 pixels go without a shadow, and so do corpses.
  if (pr >= 4.0f && shadow)
    glq_AddNiceThing(am_icon_shadow, fx, fy, sr, rad, 0, 0, 0, 128);
}

static void AM_NiceThingAt(const mobj_t *mobj)
{
  mpoint_t p;
  angle_t angle;
  AM_GetMobjPosition(mobj, &p, &angle);
  AM_placePoint(&p);
  AM_ProcessNiceThing(mobj, angle, p.x, p.y);
}

void AM_DrawNiceThings(void)
{
  // The list is rebuilt for each frame; AM_Drawer draws it later, after the map lines.
  glq_ClearNiceThings();

  for (int i = 0; i < MAXPLAYERS; i++) {
    const player_t *p = &players[i];
    if (!playeringame[i] || !p->mo || (deathmatch && !demoplayback && p != plr))
      continue;
    AM_NiceThingAt(p->mo);
  }

  if (vmq_cheating == 2)
    for (int i = 0; i < numsectors; i++) {
      const sector_t *sec = &sectors[i];
      if (AM_SectorOutside(sec))
        continue;
      for (const mobj_t *t = sec->thinglist; t; t = t->snext)
        if (!t->player)
          AM_NiceThingAt(t);
    }

  // Marks keep a readable size at every zoom and pulse over 32 tics.
  const int t = gametic & 31;
  // Rises from 127 at t = 0 to 255 at t = 16, the most a byte holds, and falls to 135 at t = 31.
  const byte alpha = (byte)(127 + 8 * (t < 16 ? t : 32 - t));
  float radius = (float)scale_mtof / 65536.0f;
  // The pixel size of 16 map units, held between 8 and 128.
  radius = radius < 8.0f ? 8.0f : radius > 128.0f ? 128.0f : radius;
  for (int i = 0; i < markpointnum; i++) {
    const markpoint_t *mark = &markpoints[i];
    if (mark->x == -1)
      continue;
    mpoint_t pt = {mark->x, mark->y, (float)mark->x, (float)mark->y};
    AM_placePoint(&pt);
    glq_AddNiceThing(am_icon_mark, AM_ScreenXf(pt.fx), AM_ScreenYf(pt.fy), radius, 0.0f, 255, 255, 0, alpha);
  }
}

static void AM_drawThing(const mobj_t *t)
{
  const fixed_t scale = AM_ThingScale(t->radius);
  mpoint_t p;
  angle_t angle;
  AM_GetMobjPosition(t, &p, &angle);
  AM_placePoint(&p);

  // Keys are told apart by their editor number and drawn as crosses, ahead of the general colours.
  // They get this treatment once at least one key colour is set; -1 means the thing is no key.
  if (mapcolor_rkey || mapcolor_ykey || mapcolor_bkey) {
    int color = -1;
    switch (t->info->vornednum) {
    case 5:
    case 40:
      color = mapcolor_bkey;
      break;
    case 6:
    case 39:
      color = mapcolor_ykey;
      break;
    case 13:
    case 38:
      color = mapcolor_rkey;
      break;
    default:
      break;
    }
    if (color != -1) {
      AM_drawLineCharacter(cross_mark, COUNT(cross_mark), scale, t->angle, color, p.x, p.y);
      return;
    }
  }

  int color;
  // Friends are tested first, so a friendly thing has this colour whether it is alive or a corpse.
  if ((t->flags & MF_FRIEND) && !t->player)
    color = mapcolor_frnd;
  else if (!AM_LiveMonster(t))
    color = (t->flags & MF_COUNTITEM) ? mapcolor_item : mapcolor_sprt;
  else
    color = mapcolor_enemy;
  AM_drawLineCharacter(thintriangle_guy, COUNT(thintriangle_guy), scale, angle, color, p.x, p.y);
}

static void AM_drawThings(void)
{
  if (AM_IconMode()) {
    AM_DrawNiceThings();
    return;
  }
  if (vmq_cheating != 2)
    return;
  for (int i = 0; i < numsectors; i++) {
    const sector_t *sec = &sectors[i];
    if (AM_SectorOutside(sec))
      continue;
    // Live monsters go over the rest.
    vboolean monsters = vfalse;
    // The first pass draws everything else and notes whether a live monster turned up, so the
    // second walk is made only when needed. The order holds within one sector, not between
    // sectors.
    for (const mobj_t *t = sec->thinglist; t; t = t->snext) {
      if (AM_LiveMonster(t))
        monsters = vtrue;
      else
        AM_drawThing(t);
    }
    if (monsters)
      for (const mobj_t *t = sec->thinglist; t; t = t->snext)
        if (AM_LiveMonster(t))
          AM_drawThing(t);
  }
}

// ---------------------------------------------------------------------------
// 11. Drawing: marks, crosshair and the frame
// ---------------------------------------------------------------------------

static void AM_drawMarks(void)
{
  if (AM_IconMode())
    return;
  for (int i = 0; i < markpointnum; i++) {
    const markpoint_t *mark = &markpoints[i];
    if (mark->x == -1)
      continue;
    mpoint_t pt = {mark->x, mark->y, (float)mark->x, (float)mark->y};
    AM_placePoint(&pt);

    // The label is centred on the mark.
    fpoint_t fp = {};
    // Label sizes are in units of a screen 320 wide, and half of one scales by SCREENWIDTH / 640.
    // A label 12 wide on a 640 screen is 24 pixels, so it starts 12 to the left.
    fp.x = AM_ScreenX(pt.x) - mark->w * SCREENWIDTH / 640;
    fp.y = AM_ScreenY(pt.y) - mark->h * SCREENHEIGHT / 400;
    if (am_frame.precise) {
      fp.fx = AM_ScreenXf(pt.fx) - (float)mark->w * SCREENWIDTH / 640.0f;
      fp.fy = AM_ScreenYf(pt.fy) - (float)mark->h * SCREENHEIGHT / 400.0f;
    }
    if (fp.y >= f_y + f_h)
      continue;
    // In precise mode a label stays until its bottom edge has left the frame. In software mode it
    // goes as soon as its top row lies above the frame.
    if (am_frame.precise ? fp.y + mark->h * SCREENHEIGHT / 200 < f_y : fp.y < f_y)
      continue;

    for (int k = 0; mark->label[k]; k++) {
      const int w = mark->widths[k];
      // Tested digit by digit, so a label crossing the frame's side loses only the digits that lie
      // wholly outside.
      if (fp.x < f_x + f_w && fp.x + w * SCREENWIDTH / 320 >= f_x) {
        char name[9];
        snprintf(name, sizeof(name), "AMMNUM%c", mark->label[k]);
        const int lump = W_GetNumForName(name);
        const patch_translation_e flags = (patch_translation_e)(VPT_ALIGN_WIDE | VPT_STRETCH);
        if (am_frame.precise)
          V_DrawNumPatchPrecise(fp.fx * 320.0f / SCREENWIDTH, fp.fy * 200.0f / SCREENHEIGHT, 0, lump, 6, flags);
        else
          V_DrawNumPatch(fp.x * 320 / SCREENWIDTH, fp.y * 200 / SCREENHEIGHT, 0, lump, 6, flags);
      }
      // Moves on even when the digit was skipped, to keep the later ones in place. The patch calls
      // take 320 by 200 coordinates, which is why pixels are converted back above.
      fp.x += (w + 1) * SCREENWIDTH / 320;
      if (am_frame.precise)
        fp.fx += (float)(w + 1) * SCREENWIDTH / 320.0f;
    }
  }
}

static void AM_drawCrosshair(int color)
{
  // Placed from the frame's own centre in pixels, so it needs neither turning nor clipping. Each
  // arm reaches one pixel either side of the centre.
  const int cx = f_x + f_w / 2, cy = f_y + f_h / 2;
  fline_t line;
  line.a.x = cx - 1;
  line.a.y = cy;
  line.b.x = cx + 1;
  line.b.y = cy;
  AM_SetFPointFloatValue(&line.a);
  AM_SetFPointFloatValue(&line.b);
  V_DrawLine(&line, color);
  line.a.x = cx;
  line.a.y = cy - 1;
  line.b.x = cx;
  line.b.y = cy + 1;
  AM_SetFPointFloatValue(&line.a);
  AM_SetFPointFloatValue(&line.b);
  V_DrawLine(&line, color);
}

void AM_Drawer(void)
{
  // A mode read from the configuration (or set by hand) without a start
  // has no window to draw.
  if (!(automapmode & am_active) || stopped || !plr)
    return;
  const vboolean gl = V_GetMode() == VID_MODEGL;

  // Follow, zoom and pan have to finish before AM_setFrameVariables, which takes the turning
  // centre and the bounding box from the final window.
  if (automapmode & am_follow)
    AM_doFollowPlayer();
  // A held zoom key keeps ftom_zoommul away from FRACUNIT; releasing it puts that value back and
  // ends the zooming.
  if (ftom_zoommul != FRACUNIT)
    AM_changeWindowScale();
  if (m_paninc.x || m_paninc.y)
    AM_changeWindowLoc();

  AM_setFrameVariables();
  if (gl)
    glq_MultisamplingSet();
  else if (map_use_multisamling)
    V_InitFlexTranTable();
  // As an overlay the map leaves the picture behind it in place, so the background is not filled.
  if (!(automapmode & am_overlay))
    V_FillRect(0, f_x, f_y, f_w, f_h, (byte)mapcolor_back);
  if (map_textured && gl)
    glq_MapDrawSubsectors(plr, f_x, f_y, m_x, m_y, f_w, f_h, scale_mtof);
  if (automapmode & am_grid)
    AM_drawGrid(mapcolor_grid);
  AM_drawWalls();
  AM_drawPlayers();
  AM_drawThings();
  AM_drawCrosshair(mapcolor_hair);
  if (gl) {
    glq_DrawMapLines();
    // Emptied after drawing, so the next frame does not repeat this frame's lines.
    M_ArrayClear(&map_lines);
    if (AM_IconMode())
      glq_DrawNiceThings(f_x, f_y, f_w, f_h);
  }
  // Drawn last, over the lines and things. In icon mode this returns at once, as the marks are
  // already among the icons.
  AM_drawMarks();
}
