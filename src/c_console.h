// Console front end: the one place console text goes (the log, the console
// player's messages, game notices), and the console's command line.
//
// Every text reaches standard output as plain text (markup loses its tags).
// With drawing on it also goes to the console widget, or, while there is
// none, into a capped collecting buffer that the console takes over when it
// is created. Plain text is escaped for markup on its way; markup is passed
// on when it parses and escaped when it does not. Nothing is written while a
// network client re-predicts its commands.
//
// Nothing in the running engine creates the console (C_Init): its drawing,
// event and scroll entry points exist for it, and C_Responder takes no event.
#ifndef C_CONSOLE_H
#define C_CONSOLE_H

#include <cstdarg>
#include <string>

#include "d_event.h"
#include "hu_conwidget.h"
#include "vtypes.h"

extern console_widget_t *cons;  // null until C_Init

int C_VPrintf(const char *fmt, va_list va);
int C_Printf(const char *fmt, ...) VORN_PRINTF(1, 2);
int C_MVPrintf(const char *fmt, va_list va);
int C_MPrintf(const char *fmt, ...) VORN_PRINTF(1, 2);
void C_Echo(const char *message);
void C_MEcho(const char *message);
void C_Write(const char *message);
void C_MWrite(const char *message);

// Creates the console on the render context, compiles the shorthand
// pattern, hands the collected text over and registers "echo" and "mecho".
void C_Init(void);
void C_Reset(void);
void C_Ticker(void);
void C_Drawer(void);
vboolean C_Responder(event_t *ev);
void C_ScrollDown(void);
void C_ScrollUp(void);
void C_ToggleScroll(void);
void C_Summon(void);
void C_Banish(void);
void C_SetFullScreen(void);
vboolean C_Active(void);

// The text collected while there is no console (escaped, as markup).
#define C_PENDING_MAX HU_TEXTBUF_CAP
const std::string &C_PendingText(void);

// A command line beginning with "/" as the script chunk it stands for:
// "/give 1 2 3" is "xf.give(1, 2, 3)", "//quit" "xf.quit()", "/" nothing.
std::string C_ParseShorthand(const char *line);

#endif
