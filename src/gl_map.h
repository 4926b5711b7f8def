// The OpenGL automap's batches: the queued lines in one call, and the
// players, things and marks as small textured, coloured icons ("nice
// things"), one queue per icon kind, clipped to the automap's frame.
#ifndef GL_MAP_H
#define GL_MAP_H

#include "m_misc.h"
#include "vtypes.h"

// The icon kinds, drawn in this order: shadows lie under everything.
typedef enum {
  am_icon_shadow,
  am_icon_corpse,
  am_icon_normal,
  am_icon_health,
  am_icon_armor,
  am_icon_ammo,
  am_icon_key,
  am_icon_power,
  am_icon_weap,
  am_icon_arrow,
  am_icon_monster,
  am_icon_player,
  am_icon_mark,
  am_icon_bullet,

  am_icon_count
} am_icon_e;

typedef struct {
  int tex_id;         // -1 until made
  const char *name;   // the kind's name
  const char *lumpname;
  int lumpnum;        // -1 when the lump is missing
} am_icon_t;
extern am_icon_t am_icons[am_icon_count + 1];

typedef struct {
  float x, y;
  float u, v;
  byte r, g, b, a;
} vbo_xy_uv_rgba_t;

typedef struct {
  vbo_xy_uv_rgba_t v[4];
} map_nice_thing_t;

// The queued quads of each kind.
extern array_t map_things[am_icon_count];

// Loads the icon pictures from the engine's own data; at GL start-up.
void glq_InitMapPics(void);
// Queues an icon centred at (x, y) in screen pixels, half-size `radius`,
// turned by `angle` radians.
void glq_AddNiceThing(int type, float x, float y, float radius, float angle, byte r, byte g, byte b, byte a);
// Draws every queued icon inside the frame (screen pixels, y downwards).
void glq_DrawNiceThings(int fx, int fy, int fw, int fh);
// Empties the queues; their storage is kept.
void glq_ClearNiceThings(void);
// Draws every line the automap queued in map_lines.
void glq_DrawMapLines(void);

#endif
