// Window, video modes and frame presentation.
#ifndef I_VIDEO_H
#define I_VIDEO_H

void I_PreInitGraphics(void);
void I_LoadCustomFonts(void);
void I_EnableKeyEvents(void);

#endif
