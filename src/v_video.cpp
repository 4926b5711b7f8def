// Video layer: screen buffers, palettes and the drawing-function table.

#include "v_video.h"

// Nothing reads the palette yet, so no copy is ever kept to forget.
void V_FreePlaypal(void) {}
