// Tables (see txt_table.h).
//
// Sections: building; sizes and layout; drawing; selection and keys.

#include "txt_table.h"

#include <cstdarg>
#include <cstdlib>
#include <vector>

#include "txt_controls.h"
#include "txt_main.h"
#include "txt_window.h"

// Lays widgets out as a grid held in one flat array and passes sizing, drawing, keys and clicks on
// to them. Sizes come up from the cells: the widest visible widget sets its column and the tallest
// its row, and layout then hands positions back down, through nested tables too. Keys, clicks and
// TXT_SelectWidget share one selected cell, which drawing and key handling first move off an
// unselectable place. Clicks are matched against the positions the last layout stored, so a layout
// has to come before them.
const txt_widget_class_t txt_table_class = {
  TXT_TableSizeCalc, TXT_TableDrawer, TXT_TableKeyPress, TXT_TableDestructor, TXT_TableMousePress, TXT_TableLayout,
};

static txt_table_t *T(void *table)
{
  return (txt_table_t *)table;
}

int TXT_IsTable(void *widget)
{
  // The class pointer is the type tag. A window passes as well because its record begins with a
  // txt_table_t, so the same pointer can be used as a table.
  const txt_widget_class_t *c = ((txt_widget_t *)widget)->widget_class;
  return c == &txt_table_class || c == &txt_window_class;
}

//
// Building
//

void TXT_InitTable(txt_table_t *table, int columns)
{
  // At least one column, because rows and columns are found by dividing by this count.
  table->columns = columns > 0 ? columns : 1;
  table->widgets = NULL;
  table->num_widgets = 0;
  table->selected_x = table->selected_y = 0;
  // The struts take up row 0, so with 3 columns the first widget added later gets index 3: column
  // 0, row 1. TXT_SetColumnWidths and TXT_ClearTable rely on these leading cells.
  for (int i = 0; i < table->columns; i++)
    TXT_AddWidget(table, TXT_NewStrut(0, 0));
}

txt_table_t *TXT_NewTable(int columns)
{
  // The zeroed record matters: TXT_InitWidget leaves position and size alone, so they stay 0 until
  // a layout.
  txt_table_t *table = (txt_table_t *)calloc(1, sizeof(txt_table_t));
  TXT_InitWidget(table, &txt_table_class);
  TXT_InitTable(table, columns);
  return table;
}

void TXT_AddWidget(void *table, void *widget)
{
  txt_table_t *t = T(table);
  // A null widget skips this test and is stored as an empty cell. A replaced separator keeps its
  // index, so the grid does not shift, and the old one is destroyed because the table owns its
  // widgets.
  if (widget && TXT_IsSeparator(widget) && t->num_widgets > 0 && t->widgets[t->num_widgets - 1] &&
      TXT_IsSeparator(t->widgets[t->num_widgets - 1])) {
    TXT_DestroyWidget(t->widgets[t->num_widgets - 1]);
    t->widgets[t->num_widgets - 1] = (txt_widget_t *)widget;
    return;
  }
  // The array may move on each append, so a pointer into it must not be kept across an add.
  t->widgets = (txt_widget_t **)realloc(t->widgets, sizeof(txt_widget_t *) * (size_t)(t->num_widgets + 1));
  t->widgets[t->num_widgets++] = (txt_widget_t *)widget;
}

void TXT_AddWidgets(void *table, ...)
{
  va_list args;
  va_start(args, table);
  // A null ends the list here, so an empty cell has to be added with TXT_AddWidget instead.
  for (void *w = va_arg(args, void *); w; w = va_arg(args, void *))
    TXT_AddWidget(table, w);
  va_end(args);
}

txt_table_t *TXT_NewHorizBox(void *first, ...)
{
  // The widgets are gathered first because the column count must be known before the table is
  // made. Three widgets give struts at 0 to 2 and the widgets at 3 to 5, side by side in row 1.
  std::vector<void *> widgets;
  va_list args;
  va_start(args, first);
  for (void *w = first; w; w = va_arg(args, void *))
    widgets.push_back(w);
  va_end(args);
  txt_table_t *box = TXT_NewTable((int)widgets.size());
  for (void *w : widgets)
    TXT_AddWidget(box, w);
  return box;
}

void TXT_ClearTable(void *table)
{
  txt_table_t *t = T(table);
  // Index `columns` is the first cell after the strut row, so the column widths outlive the
  // clearing.
  for (int i = t->columns; i < t->num_widgets; i++)
    TXT_DestroyWidget(t->widgets[i]);
  if (t->num_widgets > t->columns)
    t->num_widgets = t->columns;
  t->selected_x = t->selected_y = 0;
}

void TXT_TableDestructor(txt_widget_t *widget)
{
  // Frees the children and the array but not the record, which TXT_DestroyWidget frees after this
  // returns.
  txt_table_t *t = T(widget);
  for (int i = 0; i < t->num_widgets; i++)
    TXT_DestroyWidget(t->widgets[i]);
  free(t->widgets);
  t->widgets = NULL;
  t->num_widgets = 0;
}

void TXT_SetColumnWidths(void *table, ...)
{
  txt_table_t *t = T(table);
  va_list args;
  va_start(args, table);
  for (int i = 0; i < t->columns; i++) {
    // The argument is read even when the cell is no strut, to keep the later ones in step. The
    // caller must pass one int per column. A width acts as a minimum, since a wider widget still
    // widens its column.
    int width = va_arg(args, int);
    if (i < t->num_widgets && t->widgets[i] && TXT_IsStrut(t->widgets[i]))
      TXT_SetStrutSize(t->widgets[i], width < 0 ? 0 : width, 0);
  }
  va_end(args);
}

//
// Sizes and layout
//

static int TXT_Rows(const txt_table_t *t)
{
  // Rounds up, so a part-filled last row counts: 7 widgets in 3 columns give (7 + 2) / 3 = 3 rows.
  return (t->num_widgets + t->columns - 1) / t->columns;
}

static txt_widget_t *TXT_Cell(const txt_table_t *t, int x, int y)
{
  int i = y * t->columns + x;
  // x needs its own check: with 3 columns, x = 3 in row 0 would otherwise yield the first cell of
  // row 1. Empty and hidden cells also come back null, so callers treat them alike.
  if (x < 0 || x >= t->columns || y < 0 || i >= t->num_widgets)
    return NULL;
  txt_widget_t *w = t->widgets[i];
  return w && w->visible ? w : NULL;
}

static void TXT_CellSizes(txt_table_t *t, std::vector<unsigned> *col_w, std::vector<unsigned> *row_h)
{
  col_w->assign((size_t)t->columns, 0);
  row_h->assign((size_t)TXT_Rows(t), 0);
  for (int i = 0; i < t->num_widgets; i++) {
    txt_widget_t *w = TXT_Cell(t, i % t->columns, i / t->columns);
    if (!w)
      continue;
    // The child's size has to be fresh before it is compared. For a nested table this call runs
    // the same calculation one level down.
    TXT_CalcWidgetSize(w);
    unsigned &cw = (*col_w)[(size_t)(i % t->columns)], &rh = (*row_h)[(size_t)(i / t->columns)];
    if (w->w > cw)
      cw = w->w;
    if (w->h > rh)
      rh = w->h;
  }
}

void TXT_TableSizeCalc(txt_widget_t *widget)
{
  // The natural size: columns of 10 and 6 with rows of 1 and 2 make 16 by 3.
  txt_table_t *t = T(widget);
  std::vector<unsigned> col_w, row_h;
  TXT_CellSizes(t, &col_w, &row_h);
  widget->w = widget->h = 0;
  for (unsigned c : col_w)
    widget->w += c;
  for (unsigned r : row_h)
    widget->h += r;
}

void TXT_TableLayout(txt_widget_t *widget)
{
  txt_table_t *t = T(widget);
  std::vector<unsigned> col_w, row_h;
  // The parent must have set this table's x, y and width beforehand. Only the children's sizes are
  // recalculated here, so a width the parent stretched is kept.
  TXT_CellSizes(t, &col_w, &row_h);
  // A one-column table's column is as wide as the table itself.
  if (t->columns == 1 && widget->w > col_w[0])
    col_w[0] = widget->w;
  int y = widget->y;
  for (int row = 0; row < TXT_Rows(t); row++) {
    int x = widget->x;
    for (int col = 0; col < t->columns; col++) {
      txt_widget_t *w = TXT_Cell(t, col, row);
      if (w) {
        // Starts at the column's left edge. In a column of 10, a centred widget 4 wide then moves
        // 3 cells right and a right-aligned one 6.
        w->x = x;
        w->y = y;
        // Left-aligned widgets (and separators) fill their column; others
        // keep their size and move.
        if (w->align == TXT_HORIZ_LEFT || TXT_IsSeparator(w))
          w->w = col_w[(size_t)col];
        else if (w->align == TXT_HORIZ_CENTER)
          w->x += ((int)col_w[(size_t)col] - (int)w->w) / 2;
        else
          w->x += (int)col_w[(size_t)col] - (int)w->w;
        // Comes after the child's place and width are final, since a nested table positions its
        // own children from them.
        TXT_LayoutWidget(w);
      }
      x += (int)col_w[(size_t)col];
    }
    y += (int)row_h[(size_t)row];
  }
}

//
// Drawing
//

// The nearest selectable column of a row, right before left at each
// distance; -1 when the row has none.
static int TXT_NearestSelectable(const txt_table_t *t, int row, int col)
{
  // From column 1 the order is 1, 2, 0, 3. Columns off the grid need no check, because TXT_Cell
  // gives null and TXT_SelectableWidget turns that into 0.
  for (int d = 0; d < t->columns; d++) {
    if (TXT_SelectableWidget(TXT_Cell(t, col + d, row)))
      return col + d;
    if (d > 0 && TXT_SelectableWidget(TXT_Cell(t, col - d, row)))
      return col - d;
  }
  return -1;
}

int TXT_TableHasSelectable(txt_table_t *table)
{
  for (int i = 0; i < table->num_widgets; i++)
    if (TXT_SelectableWidget(TXT_Cell(table, i % table->columns, i / table->columns)))
      return 1;
  return 0;
}

// An unselectable selection moves down to the next row that has a
// selectable widget.
static void TXT_CheckValidSelection(txt_table_t *t)
{
  if (TXT_SelectableWidget(TXT_Cell(t, t->selected_x, t->selected_y)))
    return;
  // The current row is searched first, so a neighbour in it wins over a lower row. Rows above are
  // not tried, and when nothing is found the selection stays as it was, so callers must test it
  // again.
  for (int row = t->selected_y; row < TXT_Rows(t); row++) {
    int col = TXT_NearestSelectable(t, row, t->selected_x);
    if (col >= 0) {
      t->selected_x = col;
      t->selected_y = row;
      return;
    }
  }
}

void TXT_TableDrawer(txt_widget_t *widget, int selected)
{
  txt_table_t *t = T(widget);
  TXT_CheckValidSelection(t);
  for (int i = 0; i < t->num_widgets; i++) {
    int col = i % t->columns, row = i / t->columns;
    txt_widget_t *w = TXT_Cell(t, col, row);
    if (w)
      TXT_DrawWidget(w, selected && col == t->selected_x && row == t->selected_y);
  }
}

//
// Selection and keys
//

static int TXT_MoveToRow(txt_table_t *t, int dir)
{
  // Rows without a selectable widget are stepped over. At the edge the selection is unchanged and
  // 0 is returned, which lets an enclosing table use the key.
  for (int row = t->selected_y + dir; row >= 0 && row < TXT_Rows(t); row += dir) {
    int col = TXT_NearestSelectable(t, row, t->selected_x);
    if (col >= 0) {
      t->selected_x = col;
      t->selected_y = row;
      return 1;
    }
  }
  return 0;
}

static int TXT_MoveInRow(txt_table_t *t, int dir)
{
  for (int col = t->selected_x + dir; col >= 0 && col < t->columns; col += dir) {
    if (TXT_SelectableWidget(TXT_Cell(t, col, t->selected_y))) {
      t->selected_x = col;
      return 1;
    }
  }
  return 0;
}

int TXT_TableKeyPress(txt_widget_t *widget, int key)
{
  txt_table_t *t = T(widget);
  // A key may come before the first drawing.
  TXT_CheckValidSelection(t);
  // The selected widget sees the key before the table does. A nested table thus uses up the arrows
  // until it reaches its edge, and then this table moves.
  txt_widget_t *selected = TXT_Cell(t, t->selected_x, t->selected_y);
  if (selected && TXT_SelectableWidget(selected) && TXT_WidgetKeyPress(selected, key))
    return 1;
  switch (key) {
  case TXT_KEY_DOWNARROW: return TXT_MoveToRow(t, 1);
  case TXT_KEY_UPARROW: return TXT_MoveToRow(t, -1);
  case TXT_KEY_LEFTARROW: return TXT_MoveInRow(t, -1);
  case TXT_KEY_RIGHTARROW: return TXT_MoveInRow(t, 1);
  default: return 0;
  }
}

void TXT_TableMousePress(txt_widget_t *widget, int x, int y, int button)
{
  txt_table_t *t = T(widget);
  for (int i = 0; i < t->num_widgets; i++) {
    int col = i % t->columns, row = i / t->columns;
    txt_widget_t *w = TXT_Cell(t, col, row);
    if (!w || !TXT_WidgetContains(w, x, y))
      continue;
    // An unselectable widget still gets the click but does not take the selection. The selection
    // is stored before the click is passed on, so the widget's handler already finds it in place.
    if (TXT_SelectableWidget(w)) {
      t->selected_x = col;
      t->selected_y = row;
    }
    TXT_WidgetMousePress(w, x, y, button);
    return;
  }
}

int TXT_SelectWidget(void *table, void *widget)
{
  txt_table_t *t = T(table);
  for (int i = 0; i < t->num_widgets; i++) {
    // Reads the array directly, so a hidden widget can be found too. A nested table sets its own
    // selection first, then each table around it selects the cell leading there.
    txt_widget_t *w = t->widgets[i];
    if (!w)
      continue;
    if (w == widget || (TXT_IsTable(w) && TXT_SelectWidget(w, widget))) {
      t->selected_x = i % t->columns;
      t->selected_y = i / t->columns;
      return 1;
    }
  }
  return 0;
}

txt_widget_t *TXT_GetSelectedWidget(void *table)
{
  txt_table_t *t = T(table);
  txt_widget_t *w = TXT_Cell(t, t->selected_x, t->selected_y);
  if (w && TXT_IsTable(w)) {
    txt_widget_t *inner = TXT_GetSelectedWidget(w);
    // A nested table with no selected widget of its own is itself the answer.
    return inner ? inner : w;
  }
  return w;
}

// Moves the selection one step at a time; each step's rows (columns) count
// towards the distance.
static int TXT_PageAxis(txt_table_t *t, int amount, bool vertical)
{
  if (amount == 0)
    return 0;
  std::vector<unsigned> col_w, row_h;
  TXT_CellSizes(t, &col_w, &row_h);
  const std::vector<unsigned> &size = vertical ? row_h : col_w;
  int dir = amount > 0 ? 1 : -1;
  int remaining = abs(amount), moved = 0;
  while (remaining > 0) {
    int from = vertical ? t->selected_y : t->selected_x;
    if (!(vertical ? TXT_MoveToRow(t, dir) : TXT_MoveInRow(t, dir)))
      break;
    int to = vertical ? t->selected_y : t->selected_x;
    // Rows jumped over count as well: moving from row 2 to row 4 over heights 1 and 3 takes 4 off.
    // A row of size 0 counts as 1.
    for (int i = from + dir; i != to + dir; i += dir)
      remaining -= (int)size[(size_t)i] > 0 ? (int)size[(size_t)i] : 1;
    moved = 1;
  }
  return moved;
}

int TXT_PageTable(void *table, int pagex, int pagey)
{
  int moved = TXT_PageAxis(T(table), pagex, false);
  // The vertical call stands first in the test so that it runs even when the horizontal one has
  // moved.
  return TXT_PageAxis(T(table), pagey, true) || moved;
}
