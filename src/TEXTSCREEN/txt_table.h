// Tables: widgets laid out in a grid of columns, with keyboard and mouse
// selection. Widget i sits at column i mod columns, row i div columns; a
// null entry is an empty cell. A new table starts with one row of
// zero-size struts, one per column, which TXT_SetColumnWidths sets.
#ifndef TXT_TABLE_H
#define TXT_TABLE_H

#include "txt_widget.h"

typedef struct {
  txt_widget_t widget;
  txt_widget_t **widgets;
  int num_widgets;
  int columns;
  int selected_x, selected_y;
} txt_table_t;

extern const txt_widget_class_t txt_table_class;

txt_table_t *TXT_NewTable(int columns);
void TXT_InitTable(txt_table_t *table, int columns);
// A one-row table of the widgets given (a null ends the list).
txt_table_t *TXT_NewHorizBox(void *first, ...);
// A separator added right after another replaces it.
void TXT_AddWidget(void *table, void *widget);
void TXT_AddWidgets(void *table, ...);
// Destroys every widget but the first row's.
void TXT_ClearTable(void *table);
// Selects a widget of the table or of a table inside it; 0 when not there.
int TXT_SelectWidget(void *table, void *widget);
// The selected widget, descending into tables inside the table; null when
// nothing is selected.
txt_widget_t *TXT_GetSelectedWidget(void *table);
// One width for each column.
void TXT_SetColumnWidths(void *table, ...);
// Moves the selection row by row (column by column) until the heights
// (widths) passed reach |pagey| (|pagex|); whether it moved.
int TXT_PageTable(void *table, int pagex, int pagey);

int TXT_IsTable(void *widget);
int TXT_TableHasSelectable(txt_table_t *table);

// The table's operations, for records built on a table (windows).
void TXT_TableSizeCalc(txt_widget_t *widget);
void TXT_TableLayout(txt_widget_t *widget);
void TXT_TableDrawer(txt_widget_t *widget, int selected);
int TXT_TableKeyPress(txt_widget_t *widget, int key);
void TXT_TableMousePress(txt_widget_t *widget, int x, int y, int button);
void TXT_TableDestructor(txt_widget_t *widget);

#endif
