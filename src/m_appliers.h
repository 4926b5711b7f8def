// The setting appliers of the menus: functions that make a changed setting
// take effect, run by the setup screens after a commit or a reset and by
// the menus' start-up. The appliers of other modules live with them.
#ifndef M_APPLIERS_H
#define M_APPLIERS_H

// "translucency" and "tran_filter_pct": the switch in effect, and the map
// rebuilt for the percentage while it is on.
void M_Trans(void);
// "use_fullscreen": between window and full screen.
void M_ChangeFullScreen(void);
// "videomode", "screen_resolution" and "use_gl_surface": the video mode again.
void M_ChangeVideoMode(void);
void M_ChangeUseGLSurface(void);
// "demo_smoothturns" and its factor: the smoothing starts over.
void M_ChangeDemoSmoothTurns(void);
// The OpenGL texture filters and format; nothing in the software mode.
void M_ChangeTextureParams(void);

#endif
