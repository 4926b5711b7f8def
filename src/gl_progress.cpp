// The progress bar of the OpenGL renderer's texture loading.
//
// The bar stands over the frame presented last, captured when it starts;
// each update draws that capture, the caption in the heads-up display's
// precache line and the bar, and presents the frame. Updates come from
// loops that load one texture each, so they are throttled to one frame per
// 100 ms.

#include "gl_progress.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "SDL/i_timer.h"
#include "SDL/i_video.h"
#include "gl_api.h"
#include "gl_2d.h"
#include "gl_wipe.h"
#include "hu_lib.h"
#include "hu_stuff.h"
#include "v_video.h"

#define PROGRESS_INTERVAL_MS 100
#define PROGRESS_CAPTION_MAX 31

static GLuint progress_tex;  // the captured frame; 0 while no bar is shown
static unsigned last_update;
static char last_caption[PROGRESS_CAPTION_MAX + 1];

vboolean glq_ProgressStart(void)
{
  if (progress_tex)
    return vfalse;
  progress_tex = glq_CaptureLastFrame();
  // A new bar starts without the last one's caption.
  HUlib_clearTextLine(&w_precache);
  last_caption[0] = 0;
  last_update = I_GetTicks() - PROGRESS_INTERVAL_MS;
  return vtrue;
}

static void SetCaption(const char *caption)
{
  if (!caption || !*caption || !strncmp(caption, last_caption, PROGRESS_CAPTION_MAX))
    return;
  strncpy(last_caption, caption, PROGRESS_CAPTION_MAX);
  last_caption[PROGRESS_CAPTION_MAX] = 0;
  if (!w_precache.f)
    HU_Start();
  HUlib_clearTextLine(&w_precache);
  for (const char *c = last_caption; *c; c++)
    HUlib_addCharToTextLine(&w_precache, *c);
  HUlib_setTextXCenter(&w_precache);
}

void glq_ProgressUpdate(const char *caption, int done, int total)
{
  if (!progress_tex)
    return;
  const unsigned now = I_GetTicks();
  if (now - last_update < PROGRESS_INTERVAL_MS)
    return;
  last_update = now;
  SetCaption(caption);

  glq_DrawCapturedFrame(progress_tex);
  if (w_precache.f && w_precache.len)
    HUlib_drawTextLine(&w_precache, vfalse);
  if (total > 0) {
    const int64_t full = (int64_t)done * SCREENWIDTH / total;
    const int len = (int)std::clamp<int64_t>(full, 0, SCREENWIDTH);
    if (len > 0)
      glq_FillBlock(0, SCREENHEIGHT - 4, len, 4, 4);
    if (len > 4)
      glq_FillBlock(2, SCREENHEIGHT - 3, len - 4, 2, 31);
  }
  I_FinishUpdate();
}

void glq_ProgressEnd(void)
{
  if (!progress_tex)
    return;
  // Into both buffers, so that whichever is shown next holds the picture.
  glq_DrawCapturedFrame(progress_tex);
  I_FinishUpdate();
  glq_DrawCapturedFrame(progress_tex);
  glapi.DeleteTextures(1, &progress_tex);
  glq_ProgressForget();
}

void glq_ProgressForget(void)
{
  progress_tex = 0;
  last_caption[0] = 0;
}
