// The melt wipe. The frame driver captures the old frame before it draws a
// new game state and the new frame after, then advances the melt tic by
// tic. Each column waits a few steps, then shows rows of the new picture
// ever faster while the old picture slides down below them.
//
// The column delays come from the synchronised game generator's screen
// class (pr_misc), which has its own table position and seed: a wipe moves
// nothing the simulation reads. Under delta synchronisation a client's
// wipes may differ from the server's, so there they come from the
// unsynchronised generator and leave the game generator alone.
//
// In the OpenGL mode the same entry points hand the pictures to the OpenGL
// wipe, which draws the melt from textures with the offsets computed here.

#include "f_wipe.h"

#include <algorithm>
#include <cstring>

#include "d_display.h"
#include "g_state.h"
#include "gl_wipe.h"
#include "m_configvars.h"
#include "m_random.h"
#include "z_zone.h"

screeninfo_t wipe_scr_start, wipe_scr_end, wipe_scr;
int *y_lookup;
static int y_lookup_width;  // the SCREENWIDTH the column table was made for
static vboolean go;

static void wipe_AllocLookup(void)
{
  Z_Free(y_lookup);
  y_lookup_width = std::max(SCREENWIDTH, 1);
  y_lookup = (int *)Z_Calloc((size_t)y_lookup_width, sizeof(*y_lookup), PU_STATIC, NULL);
}

void R_InitMeltRes(void)
{
  wipe_AllocLookup();
  // A resolution change frees the screens: pictures of the old size are
  // gone, and a melt still running ends at its next step.
  wipe_scr_start.data = wipe_scr_end.data = NULL;
  wipe_scr_start.width = wipe_scr_start.height = 0;
  wipe_scr_end.width = wipe_scr_end.height = 0;
  screens[3] = wipe_scr_end;
}

// A wipe picture of the frame's size. A pitch that is a multiple of 1 KB
// puts every row in the same cache sets; 32 bytes more avoid that.
static void wipe_AllocPicture(screeninfo_t *pic, int scrn)
{
  // The record it replaces may still hold a buffer of the video layer's.
  if (screens[scrn].data && !screens[scrn].not_on_heap && screens[scrn].data != pic->data)
    V_FreeScreen(&screens[scrn]);
  V_FreeScreen(pic);
  pic->not_on_heap = vfalse;
  pic->width = SCREENWIDTH;
  pic->height = SCREENHEIGHT;
  pic->byte_pitch = screens[0].byte_pitch;
  if (pic->byte_pitch % 1024 == 0)
    pic->byte_pitch += 32;
  pic->int_pitch = pic->byte_pitch / 4;
  V_AllocScreen(pic);
  screens[scrn] = *pic;
}

int wipe_StartScreen(void)
{
  if (!render_wipescreen || wasWiped)
    return 0;
  wasWiped = vtrue;
  if (V_GetMode() == VID_MODEGL) {
    glq_wipe_StartScreen();
    return 0;
  }
  wipe_AllocPicture(&wipe_scr_start, 2);
  V_CopyRect(0, 2, 0, 0, SCREENWIDTH, SCREENHEIGHT, VPT_NONE);
  return 0;
}

int wipe_EndScreen(void)
{
  if (!render_wipescreen || !wasWiped)
    return 0;
  wasWiped = vfalse;
  if (V_GetMode() == VID_MODEGL) {
    glq_wipe_EndScreen();
    return 0;
  }
  wipe_AllocPicture(&wipe_scr_end, 3);
  V_CopyRect(0, 3, 0, 0, SCREENWIDTH, SCREENHEIGHT, VPT_NONE);
  V_CopyRect(2, 0, 0, 0, SCREENWIDTH, SCREENHEIGHT, VPT_NONE);
  return 0;
}

// Both pictures are there and of the frame's size (a resolution change
// under a melt leaves neither).
static vboolean wipe_PicturesFit(void)
{
  return wipe_scr.data && wipe_scr_start.data && wipe_scr_end.data && wipe_scr_start.width == SCREENWIDTH &&
         wipe_scr_start.height == SCREENHEIGHT && wipe_scr_end.width == SCREENWIDTH &&
         wipe_scr_end.height == SCREENHEIGHT;
}

static void wipe_initMelt(void)
{
  // A frame whose resolution was set without the video layer's start-up.
  if (!y_lookup || y_lookup_width < SCREENWIDTH)
    wipe_AllocLookup();
  if (V_GetMode() != VID_MODEGL && wipe_PicturesFit()) {
    size_t n = (size_t)SCREENWIDTH * (size_t)V_GetPixelDepth();
    for (int y = 0; y < SCREENHEIGHT; y++)
      memcpy(wipe_scr.data + (size_t)y * wipe_scr.byte_pitch,
             wipe_scr_start.data + (size_t)y * wipe_scr_start.byte_pitch, n);
  }

  const vboolean delta = netsync == NET_SYNC_TYPE_DELTA;
  y_lookup[0] = -(delta ? D_RandomRange(0, 16) : P_Random(pr_misc) % 16);
  for (int i = 1; i < SCREENWIDTH; i++) {
    int r = delta ? D_RandomRange(-1, 2) : P_Random(pr_misc) % 3 - 1;
    y_lookup[i] = y_lookup[i - 1] + r;
    if (y_lookup[i] > 0)
      y_lookup[i] = 0;
    else if (y_lookup[i] == -16)
      y_lookup[i] = -15;
  }
}

// Column x: rows [y, y + dy) of the new picture appear, and the old
// picture's top SCREENHEIGHT - (y + dy) rows slide down below them.
static void wipe_MoveColumn(int x, int y, int dy)
{
  const int depth = V_GetPixelDepth();
  const size_t off = (size_t)x * (size_t)depth;
  const size_t fp = (size_t)wipe_scr.byte_pitch;
  const byte *e = wipe_scr_end.data + (size_t)y * wipe_scr_end.byte_pitch + off;
  byte *d = wipe_scr.data + (size_t)y * fp + off;
  for (int r = 0; r < dy; r++, e += wipe_scr_end.byte_pitch, d += fp)
    memcpy(d, e, (size_t)depth);
  const byte *s = wipe_scr_start.data + off;
  for (int r = y + dy; r < SCREENHEIGHT; r++, s += wipe_scr_start.byte_pitch, d += fp)
    memcpy(d, s, (size_t)depth);
}

// `ticks` melt steps; true when no column waited or moved in any of them.
static vboolean wipe_doMelt(int ticks)
{
  const vboolean soft = V_GetMode() != VID_MODEGL;
  if ((soft && !wipe_PicturesFit()) || !y_lookup || y_lookup_width < SCREENWIDTH)
    return vtrue;
  // Below 25 rows the fast speed would be 0 rows a step and never finish.
  const int fast = std::max(SCREENHEIGHT / 25, 1);
  vboolean done = vtrue;
  for (int t = 0; t < ticks; t++) {
    for (int i = 0; i < SCREENWIDTH; i++) {
      int y = y_lookup[i];
      if (y < 0) {
        y_lookup[i]++;
        done = vfalse;
      } else if (y < SCREENHEIGHT) {
        int dy = y < 16 ? y + 1 : fast;
        if (y + dy >= SCREENHEIGHT)
          dy = SCREENHEIGHT - y;
        if (soft)
          wipe_MoveColumn(i, y, dy);
        y_lookup[i] += dy;
        done = vfalse;
      }
    }
  }
  if (!soft)
    glq_wipe_doMelt(ticks, y_lookup);
  return done;
}

static void wipe_exitMelt(void)
{
  if (V_GetMode() == VID_MODEGL) {
    glq_wipe_exitMelt();
    return;
  }
  V_FreeScreen(&wipe_scr_start);
  wipe_scr_start.width = wipe_scr_start.height = 0;
  V_FreeScreen(&wipe_scr_end);
  wipe_scr_end.width = wipe_scr_end.height = 0;
  screens[2] = wipe_scr_start;
  screens[3] = wipe_scr_end;
}

int wipe_ScreenWipe(int ticks)
{
  if (!render_wipescreen) {
    // Switched off under a running melt: its pictures go.
    if (go) {
      wipe_exitMelt();
      go = vfalse;
    }
    return 0;
  }
  if (!go) {
    go = vtrue;
    wipe_scr = screens[0];
    wipe_initMelt();
  }
  if (V_GetMode() != VID_MODEGL)
    V_MarkDrawn(0, 0, 0, SCREENWIDTH, SCREENHEIGHT);
  if (wipe_doMelt(ticks)) {
    wipe_exitMelt();
    go = vfalse;
  }
  return !go;
}
