// Video capture through encoder programs: every tic one frame of the screen
// and one tic of sound go into the standard input of a video and a sound
// encoder; at exit a muxer joins their outputs into the file named with
// "-viddump".
#ifndef I_CAPTURE_H
#define I_CAPTURE_H

#include "vtypes.h"

extern vboolean capturing_video;

// Starts capture into `file`: expands and starts the sound and video
// commands. Every failure is logged and leaves capture off.
void I_CapturePrep(const char *file);
// One tic: its sound and its frame into the encoders.
void I_CaptureFrame(void);
// Ends capture: closes the encoders, waits for them and runs the muxer.
// Registered with the exit list when capture starts; later calls do nothing.
void I_CaptureFinish(void);

// Expands the placeholders of a command into out (len bytes): "%w" and "%h"
// the window's size, "%s" the sample rate, "%f" the capture file, "%%" a
// percent sign. False for any other "%" sequence, or when out is too small.
vboolean parsecommand(char *out, const char *in, int len);

#endif
