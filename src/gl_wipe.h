// The melt wipe in the OpenGL mode: the old and the new frame captured as
// textures, and each melt step drawn from them with the column offsets the
// video layer's wipe advanced. The capture also serves the progress bar.
#ifndef GL_WIPE_H
#define GL_WIPE_H

// The captured frames while a melt runs; 0 when none.
extern unsigned int wipe_scr_start_tex, wipe_scr_end_tex;

// A new texture holding the frame buffer's SCREENWIDTH x SCREENHEIGHT
// pixels, bottom row first, in a texture of the GL sizes of the screen.
unsigned int CaptureScreenAsTexID(void);
// A new texture holding the frame presented last (GL leaves the back
// buffer undefined after a swap): the kept frame is drawn back into the
// frame buffer and captured; black when no frame was kept.
unsigned int glq_CaptureLastFrame(void);
// Draws a captured frame over the whole screen.
void glq_DrawCapturedFrame(unsigned int tex);

// The old frame, when a wipe starts: the frame presented last.
void glq_wipe_StartScreen(void);
// The new frame, just drawn.
void glq_wipe_EndScreen(void);
// One melt step: the new frame, and over it every column of the old frame
// lowered by max(0, its offset). The tic count is not used.
void glq_wipe_doMelt(int ticks, int *y_lookup);
// Deletes both frames; the texture cache binds anew afterwards.
void glq_wipe_exitMelt(void);
// Forgets both frames without deleting them: for a new context, where
// their names belong to nothing or to other textures.
void glq_wipe_ForgetTextures(void);

#endif
