// The text-screen widgets' common part: a widget is a record whose first
// member is a txt_widget_t, with a class of six operations and a table of
// named signals.
#ifndef TXT_WIDGET_H
#define TXT_WIDGET_H

typedef enum {
  TXT_HORIZ_LEFT,
  TXT_HORIZ_CENTER,
  TXT_HORIZ_RIGHT,
} txt_horiz_align_t;

typedef enum {
  TXT_VERT_TOP,
  TXT_VERT_CENTER,
  TXT_VERT_BOTTOM,
} txt_vert_align_t;

typedef struct txt_widget_s txt_widget_t;
typedef void (*TxtWidgetSignalFunc)(txt_widget_t *widget, void *user_data);

// An absent operation does nothing (a key press: not used).
typedef struct {
  void (*size_calc)(txt_widget_t *widget);
  void (*drawer)(txt_widget_t *widget, int selected);
  int (*key_press)(txt_widget_t *widget, int key);  // 1 when the key was used
  void (*destructor)(txt_widget_t *widget);
  void (*mouse_press)(txt_widget_t *widget, int x, int y, int button);
  void (*layout)(txt_widget_t *widget);
} txt_widget_class_t;

typedef struct {
  char *signal_name;
  TxtWidgetSignalFunc func;
  void *user_data;
} txt_callback_t;

// Shared by the signal in progress, so that a callback may destroy its widget.
typedef struct {
  int refcount;
  txt_callback_t *callbacks;
  int num_callbacks;
} txt_callback_table_t;

struct txt_widget_s {
  const txt_widget_class_t *widget_class;
  txt_callback_table_t *callback_table;
  int selectable;
  int visible;
  txt_horiz_align_t align;
  int x, y;          // the screen cell of the top left corner
  unsigned int w, h;  // the size in cells
};

// Gives a widget its class and a fresh signal table: selectable, visible,
// left-aligned.
void TXT_InitWidget(void *widget, const txt_widget_class_t *widget_class);
void TXT_CalcWidgetSize(void *widget);
// Moves the cursor to the widget and draws it; the writer's colours are
// kept.
void TXT_DrawWidget(void *widget, int selected);
int TXT_WidgetKeyPress(void *widget, int key);
void TXT_WidgetMousePress(void *widget, int x, int y, int button);
void TXT_LayoutWidget(void *widget);
void TXT_DestroyWidget(void *widget);
void TXT_SetWidgetAlign(void *widget, txt_horiz_align_t align);
// Whether the widget (a table: any widget inside it) can be selected.
int TXT_SelectableWidget(void *widget);
// Whether a screen cell lies inside the widget.
int TXT_WidgetContains(void *widget, int x, int y);

void TXT_SignalConnect(void *widget, const char *signal_name, TxtWidgetSignalFunc func, void *user_data);
void TXT_EmitSignal(void *widget, const char *signal_name);

// The signal names.
#define TXT_SIGNAL_PRESSED "pressed"
#define TXT_SIGNAL_CHANGED "changed"
#define TXT_SIGNAL_SELECTED "selected"
#define TXT_SIGNAL_CLOSED "closed"

#endif
