// Demo recording and playback control.
#ifndef G_DEMO_H
#define G_DEMO_H

#include "vtypes.h"

// Stops the program when recording and playback are both asked for; returns
// whether a playback option is present.
vboolean ParamsMatchingCheck(void);
vboolean G_CheckDemoStatus(void);
// The position of the demo to play on the command line ("-playdemo", else
// "-timedemo", else "-fastdemo", each only with a value after it), else 0.
int IsDemoPlayback(void);
void I_DemoExShutdown(void);

#endif
