// The text screen's writer: a cursor, a foreground and a background colour,
// and characters and marked-up strings put at the cursor.
#ifndef TXT_IO_H
#define TXT_IO_H

void TXT_GotoXY(int x, int y);
void TXT_GetXY(int *x, int *y);
void TXT_FGColor(int color);
// `blinking` sets the background's bit 3, the blink bit of the cell.
void TXT_BGColor(int color, int blinking);
// The current colours as a cell attribute.
int TXT_CurrentAttribute(void);
void TXT_SetCurrentAttribute(int attribute);

// Spaces in the current colours everywhere; the cursor home.
void TXT_ClearScreen(void);
// Backspace moves left (not past column 0); a newline or the end of a row
// moves to the next row; below the last row the screen scrolls up.
void TXT_PutChar(int c);
// A string with colour tags: "<yellow>" switches the foreground, "</>"
// returns to the colour before the last switch, "<<" is "<". An unknown
// colour name or a newline ends the output.
void TXT_Puts(const char *s);

#endif
