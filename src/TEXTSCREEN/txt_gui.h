// The text screen's desktop: overlapping framed windows (later ones on top)
// between a title bar and a bottom bar, the event loop that feeds the top
// window, and the drawing primitives widgets use, clipped to a stack of
// rectangles.
#ifndef TXT_GUI_H
#define TXT_GUI_H

#include "txt_window.h"

#define TXT_MAX_WINDOWS 128

// Frame characters: rows top, middle, separator, bottom; columns left,
// inner, junction, right.
extern const int borders[4][4];

// A 129th window is refused with a warning.
void TXT_AddDesktopWindow(txt_window_t *win);
void TXT_RemoveDesktopWindow(txt_window_t *win);
// Also the window caption.
void TXT_SetDesktopTitle(const char *title);
int TXT_NumDesktopWindows(void);
txt_window_t *TXT_DesktopWindow(int i);

void TXT_DrawDesktop(void);
// Every pending key or click goes to the top window.
void TXT_DispatchEvents(void);
// Until TXT_ExitMainLoop or no window is left: dispatch, draw, sleep.
void TXT_GUIMainLoop(void);
void TXT_ExitMainLoop(void);
// A 16 by 16 chart of the character codes with their hexadecimal values.
void TXT_DrawASCIITable(void);

// Drawing at the cursor in the current colours, skipping cells outside the
// clip area.
void TXT_DrawString(const char *s);
void TXT_DrawWindowFrame(const char *title, int x, int y, int w, int h);
// Turns the frame's sides on a row into junctions and the row into a line.
void TXT_DrawSeparator(int x, int y, int w);
// Dark grey on black, the characters kept.
void TXT_DrawShadow(int x, int y, int w, int h);
void TXT_DrawHorizScrollbar(int x, int y, int w, int cursor, int range);
void TXT_DrawVertScrollbar(int x, int y, int h, int cursor, int range);

// The base clip area is columns 0..79 and rows 1..23; a pushed area is the
// intersection with the one below; the base is never popped.
void TXT_InitClipArea(void);
void TXT_PushClipArea(int x1, int x2, int y1, int y2);
void TXT_PopClipArea(void);
int TXT_InClipArea(int x, int y);

#endif
