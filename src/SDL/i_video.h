// Window, video modes and frame presentation.
#ifndef I_VIDEO_H
#define I_VIDEO_H

void I_PreInitGraphics(void);
void I_LoadCustomFonts(void);
void I_EnableKeyEvents(void);

// The modifier keys held now, as IMOD_ bits (either key of a pair counts).
enum { IMOD_SHIFT = 1, IMOD_CTRL = 2, IMOD_ALT = 4, IMOD_META = 8 };
int I_GetModifierState(void);

#endif
