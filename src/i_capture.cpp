// Video capture. Stand-in until capture is built: no encoder ever runs.

#include "i_capture.h"

vboolean capturing_video;

void I_CaptureFrame(void) {}
void I_CaptureFinish(void) {}
void I_CapturePrep(const char *) {}
