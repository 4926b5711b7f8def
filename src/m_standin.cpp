// Stand-ins for the setting appliers of the setting handlers; see
// m_standin.h. Each changes nothing but its setting.

#include "m_standin.h"

void M_ChangeSpeed(void) {}
void M_ChangeMaxViewPitch(void) {}
void M_ChangeMouseInvert(void) {}
void M_ChangeSpriteClip(void) {}
void M_ChangeAllowZellColormaps(void) {}
void M_ChangeInterlacedScanning(void) {}
void M_ChangeAspectRatio(void) {}
void M_ChangeStretch(void) {}
void M_ChangeMultiSample(void) {}
void M_ChangeScreenMultipleFactor(void) {}
void M_ChangeTextureUseHires(void) {}
void M_ChangeTextureHQResize(void) {}
