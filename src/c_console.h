// Console front end: where all log text goes. Until the console widget exists
// the text is shown on standard output and kept for the console to take over.
#ifndef C_CONSOLE_H
#define C_CONSOLE_H

#include <cstdarg>
#include <string>

#include "vtypes.h"

int C_VPrintf(const char *fmt, va_list va);
int C_Printf(const char *fmt, ...) VORN_PRINTF(1, 2);
void C_Write(const char *msg);
void C_Ticker(void);

// Text collected before the console exists; capped so a long run cannot grow it without end.
#define C_PENDING_MAX (256 * 1024)
const std::string &C_PendingText(void);

#endif
