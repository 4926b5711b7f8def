// The heads-up display's text library: one line of text drawn with a patch
// font in 320x200 virtual coordinates, and three compound kinds built on it
// (a scrolling block, a boxed message list and an input line) that the
// running system does not create.
#ifndef HU_LIB_H
#define HU_LIB_H

#include "r_data.h"
#include "v_video.h"
#include "vtypes.h"

// A font is 95 glyphs, one per character code 33 to 127 (slot = code - 33).
#define HU_FONTSTART '!'
#define HU_FONTEND 127
#define HU_FONTSIZE (HU_FONTEND - HU_FONTSTART + 1)

#define HU_MAXLINELENGTH 80    // characters since the last newline
#define HU_MAXTEXT 2000        // characters of a whole line
#define HU_MAXLINES 4          // of a scrolling block
#define HU_MAXMESSAGES 16      // of a message list
#define HU_REFRESHSPACING 8    // rows between the lines of a message list

typedef struct {
  int x, y;     // a negative x puts the right edge at -x, a negative y the bottom at -y
  int w;        // measured width, 0 until the next draw
  int val;      // what the owner last built the text from; -1 none
  const patchnum_t *f;
  int sc;       // code of the font's first slot
  int cm;       // colour range of the glyphs
  int linelen;  // characters since the last newline
  char l[HU_MAXTEXT + 1];
  int len;
  int needsupdate;  // erase countdown, 4 after every change
  patch_translation_e flags;
} hu_textline_t;

void HUlib_initTextLine(hu_textline_t *t, int x, int y, const patchnum_t *f, int sc, int cm,
                        patch_translation_e flags);
void HUlib_clearTextLine(hu_textline_t *t);
// False, with nothing changed, once 80 characters stand since the last
// newline (a newline included) or 2000 in the whole line.
vboolean HUlib_addCharToTextLine(hu_textline_t *t, char ch);
vboolean HUlib_delCharFromTextLine(hu_textline_t *t);
void HUlib_drawTextLine(hu_textline_t *t, vboolean drawcursor);
// Restores the view border under the line while the view is smaller than
// the screen.
void HUlib_eraseTextLine(hu_textline_t *t);
void HUlib_setTextXCenter(hu_textline_t *t);

// A block of up to four lines, the newest first.
typedef struct {
  hu_textline_t l[HU_MAXLINES];
  int h;   // lines in use
  int cl;  // current line
  vboolean *on;
  vboolean laston;
} hu_stext_t;

void HUlib_initSText(hu_stext_t *s, int x, int y, int h, const patchnum_t *font, int startchar, int cm,
                     patch_translation_e flags, vboolean *on);
void HUlib_addMessageToSText(hu_stext_t *s, const char *prefix, const char *msg);
void HUlib_drawSText(hu_stext_t *s);
void HUlib_eraseSText(hu_stext_t *s);

// A list of up to sixteen messages (the setting "hud_msg_lines" of them),
// the newest at the top, over an optional nine-piece box.
typedef struct {
  hu_textline_t l[HU_MAXMESSAGES];
  int nl;  // lines holding a message
  int nr;
  int cl;  // current line, -1 before the first
  int x, y, w, h;
  const patchnum_t *bg;  // the nine box pieces
  vboolean *on;
  vboolean laston;
} hu_mtext_t;

void HUlib_initMText(hu_mtext_t *m, int x, int y, int w, int h, const patchnum_t *font, int startchar,
                     int cm, const patchnum_t *bgfont, vboolean *on);
void HUlib_addMessageToMText(hu_mtext_t *m, const char *prefix, const char *msg);
void HUlib_drawMText(hu_mtext_t *m);
void HUlib_eraseMText(hu_mtext_t *m);

// An input line whose first `lm` characters are a protected prefix.
typedef struct {
  hu_textline_t l;
  int lm;
  vboolean *on;
  vboolean laston;
} hu_itext_t;

void HUlib_initIText(hu_itext_t *it, int x, int y, const patchnum_t *font, int startchar, int cm,
                     patch_translation_e flags, vboolean *on);
void HUlib_resetIText(hu_itext_t *it);
void HUlib_addPrefixToIText(hu_itext_t *it, const char *str);
// True when the key was used (typed, deleted) or was the enter key.
vboolean HUlib_keyInIText(hu_itext_t *it, int ch);
void HUlib_drawIText(hu_itext_t *it);
void HUlib_eraseIText(hu_itext_t *it);

// Upper case of a character code: only codes 0..255, read as unsigned, are
// folded; larger key codes come back unchanged.
int HU_ToUpper(int c);

#endif
