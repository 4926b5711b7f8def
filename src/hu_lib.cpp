// The heads-up display's text library.
//
// Sections: text lines; erasing; scrolling blocks; message lists; input
// lines.
//
// The rules here differ from the menus' own text drawing on purpose (an
// 8-row newline to the left screen edge, tabs, colour escapes lasting one
// draw, the 80-character line): every HUD line is laid out by them.

#include "hu_lib.h"

#include "am_map.h"
#include "g_game.h"
#include "m_configvars.h"
#include "r_drawflush.h"
#include "r_main.h"
#include "v_palette.h"

// Stores HUD text in fixed line buffers, draws it glyph by glyph and restores the view border
// beneath it. Scrolling blocks, message lists and input lines are built on the same text line, and
// share its drawing and erasing. A change to a line sets its needsupdate counter, and each erase
// call counts it down, so erasing must go on for several calls after a change. The blocks also
// read a visibility flag through a pointer the caller owns, and compare it with the last erase
// call to notice being switched off.
int HU_ToUpper(int c)
{
  return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// ---------------------------------------------------------------------------
// Text lines
// ---------------------------------------------------------------------------

void HUlib_clearTextLine(hu_textline_t *t)
{
  t->w = 0;
  t->linelen = 0;
  t->len = 0;
  t->l[0] = 0;
  t->needsupdate = 1;
}

void HUlib_initTextLine(hu_textline_t *t, int x, int y, const patchnum_t *f, int sc, int cm,
                        patch_translation_e flags)
{
  // Position, font and colour are set here and survive HUlib_clearTextLine, which empties only the
  // text state, so a line can be refilled without another init.
  t->x = x;
  t->y = y;
  t->val = -1;
  t->f = f;
  t->sc = sc;
  t->cm = cm;
  t->flags = flags;
  HUlib_clearTextLine(t);
}

// Returns vfalse and leaves the line unchanged when it is full. linelen counts characters since
// the last newline while len counts the whole buffer, so text with newlines can grow past
// HU_MAXLINELENGTH, up to HU_MAXTEXT. A row already at its limit refuses a newline too.
vboolean HUlib_addCharToTextLine(hu_textline_t *t, char ch)
{
  if (t->linelen == HU_MAXLINELENGTH || t->len >= HU_MAXTEXT)
    return vfalse;
  t->linelen++;
  if (ch == '\n')
    t->linelen = 0;
  t->l[t->len++] = ch;
  t->l[t->len] = 0;
  t->needsupdate = 4;
  return vtrue;
}

vboolean HUlib_delCharFromTextLine(hu_textline_t *t)
{
  if (!t->len)
    return vfalse;
  t->l[--t->len] = 0;
  t->needsupdate = 4;
  return vtrue;
}

// The glyph of a character, or null when the font has none for it.
static const patchnum_t *Glyph(const hu_textline_t *t, int c)
{
  if (c == ' ' || c < t->sc || c > HU_FONTEND)
    return NULL;
  return &t->f[c - t->sc];
}

// Measures as the drawing does for glyphs and blanks: 4 units for a character without a glyph,
// nothing for an escape and the character after it. Rows split by newlines are added together.
static int TextWidth(const hu_textline_t *t)
{
  int w = 0;
  for (int i = 0; i < t->len; i++) {
    int c = HU_ToUpper((unsigned char)t->l[i]);
    if (c == '\n')
      continue;
    if (c == 27) {
      i++;
      continue;
    }
    const patchnum_t *g = Glyph(t, c);
    w += g ? g->width : 4;
  }
  return w;
}

void HUlib_drawTextLine(hu_textline_t *t, vboolean drawcursor)
{
  // The width is kept until HUlib_clearTextLine zeroes it.
  if (!t->w)
    t->w = TextWidth(t);

  // A negative x gives the right end of the text: with x = -318 and a width of 50, drawing starts
  // at 268 and ends at 318. A negative y gives the bottom in the same way.
  int x = t->x >= 0 ? t->x : -t->x - t->w;
  int y = t->y;
  if (y < 0) {
    // A line that starts without a glyph takes its bottom from slot 0.
    const patchnum_t *first = t->len ? Glyph(t, HU_ToUpper((unsigned char)t->l[0])) : NULL;
    y = -y - (first ? first : &t->f[0])->height;
  }

  // Escapes change this local copy, so t->cm is still the starting colour at the next draw.
  int cm = t->cm;
  for (int i = 0; i < t->len; i++) {
    int c = HU_ToUpper((unsigned char)t->l[i]);
    if (c == '\n') {
      y += 8;
      x = 0;
    } else if (c == '\t') {
      // Moves to the next multiple of 80, even from a stop: 85 goes to 160, and so does 80.
      x = x - x % 80 + 80;
    } else if (c == 27) {
      // The escape takes the next character, a colour range when a digit.
      if (++i < t->len && t->l[i] >= '0' && t->l[i] <= '9')
        cm = t->l[i] - '0';
    } else {
      const patchnum_t *g = Glyph(t, c);
      if (!g) {
        x += 4;
        if (x >= 320)
          break;
        continue;
      }
      // A glyph may end exactly at 320. The first one that would pass it ends the whole draw,
      // including any rows after a later newline.
      if (x + g->width - g->leftoffset > 320)
        break;
      // An empty slot of a sparse font draws nothing.
      if (g->width > 0)
        V_DrawNumPatch(x, y, 0, g->lumpnum, cm, (patch_translation_e)(t->flags | VPT_TRANS));
      x += g->width;
    }
  }

  if (drawcursor) {
    const patchnum_t *u = &t->f['_' - t->sc];
    if (x + u->width <= 320)
      V_DrawNumPatch(x, y, 0, u->lumpnum, CR_RED, (patch_translation_e)(t->flags | VPT_NONE));
  }
}

// Call it once the text is complete, as x comes from the present contents: a width of 100 leaves
// 220, so x becomes 110. Text wider than the screen starts at 0.
void HUlib_setTextXCenter(hu_textline_t *t)
{
  int x = 320;
  for (int i = 0; i < t->len; i++) {
    int c = HU_ToUpper((unsigned char)t->l[i]);
    x -= c < HU_FONTSTART || c > HU_FONTEND ? 4 : t->f[c - HU_FONTSTART].width;
  }
  t->x = x < 0 ? 0 : x / 2;
}

// ---------------------------------------------------------------------------
// Erasing
// ---------------------------------------------------------------------------

// Restores rows y .. y + rows - 1 of the border around a smaller view.
static void EraseRows(int y, int rows)
{
  for (int r = y; r < y + rows; r++) {
    if (r < 0 || r >= SCREENHEIGHT)
      continue;
    // Rows above or below the view are restored across the full width, rows beside it only in the
    // strips left and right, so the view itself is not touched.
    if (r < viewwindowy || r >= viewwindowy + viewheight) {
      R_VideoErase(0, r, SCREENWIDTH);
    } else {
      R_VideoErase(0, r, viewwindowx);
      R_VideoErase(viewwindowx + viewwidth, r, viewwindowx);
    }
  }
}

// No border needs restoring when the view spans the full width or the automap is active.
static vboolean BorderShows(void)
{
  return viewwindowx > 0 && !(automapmode & am_active);
}

void HUlib_eraseTextLine(hu_textline_t *t)
{
  if (BorderShows() && t->needsupdate)
    EraseRows(t->y, t->f[0].height + 1);
  // Counts down even when no border shows. A line set to 4 is therefore restored on four
  // successive calls at most.
  if (t->needsupdate)
    t->needsupdate--;
}

// ---------------------------------------------------------------------------
// Scrolling blocks
// ---------------------------------------------------------------------------

static void AddText(hu_textline_t *t, const char *s)
{
  if (s)
    while (*s)
      HUlib_addCharToTextLine(t, *s++);
}

void HUlib_initSText(hu_stext_t *s, int x, int y, int h, const patchnum_t *font, int startchar, int cm,
                     patch_translation_e flags, vboolean *on)
{
  // The clamp keeps at least one line and stays within the l array.
  s->h = h < 1 ? 1 : h > HU_MAXLINES ? HU_MAXLINES : h;
  s->on = on;
  s->laston = vtrue;
  s->cl = 0;
  // Slot i sits i rows above y: with a font 7 high, the slots lie at y, y - 8, y - 16 and so on.
  for (int i = 0; i < s->h; i++)
    HUlib_initTextLine(&s->l[i], x, y - i * (font[0].height + 1), font, startchar, cm, flags);
}

void HUlib_addMessageToSText(hu_stext_t *s, const char *prefix, const char *msg)
{
  // The slots form a ring, so the new message overwrites the oldest once the block is full. With h
  // = 1 it is slot 0 each time.
  if (++s->cl == s->h)
    s->cl = 0;
  HUlib_clearTextLine(&s->l[s->cl]);
  // Must follow the clear, which sets the counter to 1: an empty message would otherwise leave its
  // slot at that.
  for (int i = 0; i < s->h; i++)
    s->l[i].needsupdate = 4;
  AddText(&s->l[s->cl], prefix);
  AddText(&s->l[s->cl], msg);
}

void HUlib_drawSText(hu_stext_t *s)
{
  if (!*s->on)
    return;
  for (int i = 0; i < s->h; i++) {
    int idx = s->cl - i;
    if (idx < 0)
      idx += s->h;
    HUlib_drawTextLine(&s->l[idx], vfalse);
  }
}

void HUlib_eraseSText(hu_stext_t *s)
{
  for (int i = 0; i < s->h; i++) {
    // The block has just been switched off, so its lines are marked again to wipe what was last
    // drawn.
    if (s->laston && !*s->on)
      s->l[i].needsupdate = 4;
    HUlib_eraseTextLine(&s->l[i]);
  }
  s->laston = *s->on;
}

// ---------------------------------------------------------------------------
// Message lists
// ---------------------------------------------------------------------------

static int MessageLines(void)
{
  // Limits the configured count to the slots that exist, as callers use it to index the l array.
  return hud_msg_lines < 1 ? 1 : hud_msg_lines > HU_MAXMESSAGES ? HU_MAXMESSAGES : hud_msg_lines;
}

void HUlib_initMText(hu_mtext_t *m, int x, int y, int w, int h, const patchnum_t *font, int startchar,
                     int cm, const patchnum_t *bgfont, vboolean *on)
{
  m->nl = 0;
  m->nr = 0;
  // The first message increments this to slot 0.
  m->cl = -1;
  m->x = x;
  m->y = y;
  m->w = w;
  m->h = h;
  m->bg = bgfont;
  m->on = on;
  m->laston = vtrue;
  for (int i = 0; i < HU_MAXMESSAGES; i++)
    HUlib_initTextLine(&m->l[i], x, y + (HU_MAXMESSAGES - 1 - i) * HU_REFRESHSPACING, font, startchar,
                       cm, VPT_STRETCH);
}

void HUlib_addMessageToMText(hu_mtext_t *m, const char *prefix, const char *msg)
{
  int lines = MessageLines();
  // Testing with >= also brings the index back into range when the configured line count was
  // lowered between messages.
  if (++m->cl >= lines)
    m->cl = 0;
  HUlib_clearTextLine(&m->l[m->cl]);
  if (m->nl < lines)
    m->nl++;
  for (int i = 0; i < HU_MAXMESSAGES; i++)
    m->l[i].needsupdate = 4;
  AddText(&m->l[m->cl], prefix);
  AddText(&m->l[m->cl], msg);
}

// One row of the nine-piece box: its left piece, the middle piece tiled by
// the first piece's width, the right piece. A piece the data lacks is left
// out.
static void DrawBoxPiece(int x, int y, const patchnum_t *piece)
{
  if (piece->width > 0)
    V_DrawNumPatch(x, y, 0, piece->lumpnum, CR_RED, VPT_STRETCH);
}

static void DrawBoxRow(int x, int y, int w, int xs, const patchnum_t *piece)
{
  DrawBoxPiece(x, y, &piece[0]);
  int j;
  // The right piece goes where the tiling stops, so a row is rounded up to whole tiles: with x =
  // 0, w = 100 and xs = 8, middles run from 8 to 88 and the right piece lands at 96.
  for (j = x + xs; j < x + w - xs; j += xs)
    DrawBoxPiece(j, y, &piece[1]);
  DrawBoxPiece(j, y, &piece[2]);
}

// The corners at the corners, the edges and the middle tiled by the size of
// the first piece.
static void DrawBox(int x, int y, int w, int h, const patchnum_t *bg)
{
  const int xs = bg[0].width, ys = bg[0].height;
  // A first piece without size would keep the tiling loops from ever advancing.
  if (xs <= 0 || ys <= 0)
    return;
  DrawBoxRow(x, y, w, xs, &bg[0]);
  int i;
  for (i = y + ys; i < y + h - ys; i += ys)
    DrawBoxRow(x, i, w, xs, &bg[3]);
  DrawBoxRow(x, i, w, xs, &bg[6]);
}

void HUlib_drawMText(hu_mtext_t *m)
{
  if (!*m->on)
    return;
  if (hud_list_bgon)
    DrawBox(m->x, m->y, m->w, m->h, m->bg);
  for (int i = 0; i < m->nl; i++) {
    // Walks back from the newest message, which takes the top row. With nl = 4 and cl = 0 the
    // order is 0, 3, 2, 1.
    int idx = m->cl - i;
    if (idx < 0)
      idx += m->nl;
    // Positions are set afresh on each draw because a slot's row changes as messages arrive; the
    // erase then uses the y left here.
    m->l[idx].x = m->x + 4;
    m->l[idx].y = m->y + (i + 1) * HU_REFRESHSPACING;
    HUlib_drawTextLine(&m->l[idx], vfalse);
  }
}

void HUlib_eraseMText(hu_mtext_t *m)
{
  int lines = MessageLines();
  // The box covers more than its text lines, so its area is restored on each call, whatever the
  // lines' counters say.
  if (hud_list_bgon && BorderShows())
    EraseRows(m->y, (m->l[0].f[0].height + 1) * (lines + 2));
  for (int i = 0; i < lines; i++) {
    if (m->laston && !*m->on)
      m->l[i].needsupdate = 4;
    HUlib_eraseTextLine(&m->l[i]);
  }
  m->laston = *m->on;
}

// ---------------------------------------------------------------------------
// Input lines
// ---------------------------------------------------------------------------

void HUlib_initIText(hu_itext_t *it, int x, int y, const patchnum_t *font, int startchar, int cm,
                     patch_translation_e flags, vboolean *on)
{
  it->lm = 0;
  it->on = on;
  it->laston = vtrue;
  HUlib_initTextLine(&it->l, x, y, font, startchar, cm, flags);
}

void HUlib_resetIText(hu_itext_t *it)
{
  // Drops the prefix as well, so it has to be added again before typing starts.
  it->lm = 0;
  HUlib_clearTextLine(&it->l);
}

void HUlib_addPrefixToIText(hu_itext_t *it, const char *str)
{
  AddText(&it->l, str);
  // Everything in the line so far becomes protected from backspace, so call this before any typed
  // character is added.
  it->lm = it->l.len;
}

// Returns vtrue when the key belongs to the input line, even if nothing changes: a character that
// no longer fits, a backspace at the prefix, or enter, which is left for the caller to act on.
vboolean HUlib_keyInIText(hu_itext_t *it, int ch)
{
  ch = HU_ToUpper(ch);
  if (ch >= ' ' && ch <= '_')
    HUlib_addCharToTextLine(&it->l, (char)ch);
  else if (ch == key_backspace) {
    if (it->l.len != it->lm)
      HUlib_delCharFromTextLine(&it->l);
  } else if (ch != key_enter)
    return vfalse;
  return vtrue;
}

void HUlib_drawIText(hu_itext_t *it)
{
  if (*it->on)
    HUlib_drawTextLine(&it->l, vtrue);
}

void HUlib_eraseIText(hu_itext_t *it)
{
  if (it->laston && !*it->on)
    it->l.needsupdate = 4;
  HUlib_eraseTextLine(&it->l);
  it->laston = *it->on;
}
