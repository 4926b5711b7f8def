// Video capture through encoder programs.
#ifndef I_CAPTURE_H
#define I_CAPTURE_H

#include "vtypes.h"

extern vboolean capturing_video;

void I_CaptureFrame(void);

#endif
