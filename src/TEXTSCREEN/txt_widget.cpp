// The text-screen widgets' common part (see txt_widget.h).

#include "txt_widget.h"

#include <cstdlib>
#include <cstring>

#include "txt_io.h"
#include "txt_table.h"

// Holds what widgets have in common: it sets up the shared head of a record, forwards sizing,
// layout, drawing, keys, clicks and destruction through the class's function pointers, and keeps
// named callbacks. TXT_InitWidget has to run first, since the other calls follow the class and
// callback pointers it stores. The callback table is counted separately from its widget, so it can
// outlive the widget while a signal is being sent.
static txt_widget_t *W(void *widget)
{
  return (txt_widget_t *)widget;
}

static void TXT_UnrefCallbackTable(txt_callback_table_t *table)
{
  // The widget holds one reference and each signal in progress another. A callback that destroys
  // its widget takes the count from 2 to 1, and the end of the signal frees the table.
  if (--table->refcount > 0)
    return;
  for (int i = 0; i < table->num_callbacks; i++)
    free(table->callbacks[i].signal_name);
  free(table->callbacks);
  free(table);
}

void TXT_InitWidget(void *widget, const txt_widget_class_t *widget_class)
{
  txt_widget_t *w = W(widget);
  w->widget_class = widget_class;
  w->callback_table = (txt_callback_table_t *)calloc(1, sizeof(txt_callback_table_t));
  w->callback_table->refcount = 1;
  w->selectable = 1;
  w->visible = 1;
  w->align = TXT_HORIZ_LEFT;
}

void TXT_SignalConnect(void *widget, const char *signal_name, TxtWidgetSignalFunc func, void *user_data)
{
  txt_callback_table_t *t = W(widget)->callback_table;
  t->callbacks = (txt_callback_t *)realloc(t->callbacks, sizeof(txt_callback_t) * (size_t)(t->num_callbacks + 1));
  txt_callback_t *c = &t->callbacks[t->num_callbacks++];
  // The name is copied, so the caller's string need not outlive this call.
  c->signal_name = strdup(signal_name);
  c->func = func;
  c->user_data = user_data;
}

void TXT_EmitSignal(void *widget, const char *signal_name)
{
  // The reference keeps the table alive should a callback destroy the widget.
  txt_callback_table_t *t = W(widget)->callback_table;
  t->refcount++;
  // Count and array are read afresh on each pass, because a callback may connect another and so
  // move the array.
  for (int i = 0; i < t->num_callbacks; i++)
    if (!strcmp(t->callbacks[i].signal_name, signal_name))
      t->callbacks[i].func((txt_widget_t *)widget, t->callbacks[i].user_data);
  TXT_UnrefCallbackTable(t);
}

void TXT_CalcWidgetSize(void *widget)
{
  if (W(widget)->widget_class->size_calc)
    W(widget)->widget_class->size_calc(W(widget));
}

void TXT_DrawWidget(void *widget, int selected)
{
  int attribute = TXT_CurrentAttribute();
  TXT_GotoXY(W(widget)->x, W(widget)->y);
  if (W(widget)->widget_class->drawer)
    W(widget)->widget_class->drawer(W(widget), selected);
  TXT_SetCurrentAttribute(attribute);
}

int TXT_WidgetKeyPress(void *widget, int key)
{
  if (W(widget)->widget_class->key_press)
    return W(widget)->widget_class->key_press(W(widget), key);
  return 0;
}

void TXT_WidgetMousePress(void *widget, int x, int y, int button)
{
  if (W(widget)->widget_class->mouse_press)
    W(widget)->widget_class->mouse_press(W(widget), x, y, button);
}

void TXT_LayoutWidget(void *widget)
{
  if (W(widget)->widget_class->layout)
    W(widget)->widget_class->layout(W(widget));
}

void TXT_DestroyWidget(void *widget)
{
  if (!widget)
    return;
  // The destructor runs while the record is still whole; it must not free the record itself.
  if (W(widget)->widget_class->destructor)
    W(widget)->widget_class->destructor(W(widget));
  TXT_UnrefCallbackTable(W(widget)->callback_table);
  free(widget);
}

void TXT_SetWidgetAlign(void *widget, txt_horiz_align_t align)
{
  W(widget)->align = align;
}

int TXT_SelectableWidget(void *widget)
{
  txt_widget_t *w = W(widget);
  if (!w || !w->visible)
    return 0;
  // A table's own `selectable` flag is not consulted, so an empty table gives 0.
  if (TXT_IsTable(w))
    return TXT_TableHasSelectable((txt_table_t *)w);
  return w->selectable;
}

int TXT_WidgetContains(void *widget, int x, int y)
{
  txt_widget_t *w = W(widget);
  // The far edges are outside: x = 5 with width 3 covers cells 5 to 7.
  return x >= w->x && x < w->x + (int)w->w && y >= w->y && y < w->y + (int)w->h;
}
