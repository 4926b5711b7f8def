// Video layer: screen buffers, palettes and the drawing-function table.
// Only what the lump directory needs is here so far.
#ifndef V_VIDEO_H
#define V_VIDEO_H

// Forgets the private copy of the palette lump, so that the next palette
// request reads it again from the current lump directory.
void V_FreePlaypal(void);

#endif
