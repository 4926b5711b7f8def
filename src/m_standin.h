// The neighbours of the menus that are not built yet: setting appliers of
// the setting handlers. Each declaration moves to its own module's header,
// and its stand-in body out of m_standin.cpp, when that module is built.
#ifndef M_STANDIN_H
#define M_STANDIN_H

// Setting appliers the menus' start-up and the setup screens run.
void M_ChangeSpeed(void);
void M_ChangeMaxViewPitch(void);
void M_ChangeMouseInvert(void);
void M_ChangeSpriteClip(void);
void M_ChangeAllowZellColormaps(void);
void M_ChangeInterlacedScanning(void);
void M_ChangeAspectRatio(void);
void M_ChangeStretch(void);
void M_ChangeMultiSample(void);
void M_ChangeScreenMultipleFactor(void);
void M_ChangeTextureUseHires(void);
void M_ChangeTextureHQResize(void);

#endif
