// Video capture through encoder programs.
#ifndef I_CAPTURE_H
#define I_CAPTURE_H

#include "vtypes.h"

extern vboolean capturing_video;

// Prepares capture of the video to a file.
void I_CapturePrep(const char *file);
void I_CaptureFrame(void);
void I_CaptureFinish(void);

#endif
