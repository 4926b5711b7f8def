// Alternative HUD layouts: compact status widgets placed anywhere on the
// 320x200 screen when the view fills it, chosen from layouts read from the
// engine's "-TVZHUD-" lump and stepped through with the HUD key.
#ifndef HU_LAYOUT_H
#define HU_LAYOUT_H

#include "hu_lib.h"
#include "v_video.h"
#include "vtypes.h"

typedef void (*HU_widget_build_func)(void);
typedef void (*HU_widget_draw_func)(void);

// One widget placed in a layout, and one row of the widget table.
typedef struct {
  hu_textline_t *hu_textline;
  int x, y;  // 320x200 units; negative values anchor to the right or bottom edge
  patch_translation_e flags;
  HU_widget_build_func build;
  HU_widget_draw_func draw;
  const char *name;
} hud_widget_t;

typedef struct {
  int count;
  hud_widget_t *items;
} hud_widgets_list_t;

// One parsed layout line.
typedef struct {
  char name[80];
  int x, y;
} hud_cfg_item_t;

extern hud_widgets_list_t *huds;
extern int huds_count;
extern hud_widgets_list_t *hud_current;

extern hu_textline_t w_ammo, w_weapon, w_keys, w_gkeys, w_monsec, w_health, w_armor, w_hudadd, w_keys_icon;
extern hu_textline_t w_health_big, w_armor_big, w_medict_icon_big, w_armor_icon_big, w_medict_icon_small,
    w_armor_icon_small, w_medict_icon_custom, w_armor_icon_custom, w_medict_percent, w_armor_percent,
    w_ammo_big, w_ammo_icon;

// The widget lines' set-up and prefixes, from HU_Start.
void HU_StartLayouts(void);
// Reads the layouts once per run; nothing when drawing is off.
void HU_LoadHUDDefs(void);
// Reads the layouts of a lump in place of those read before.
void HU_ReadLayouts(int lump);
// Applies layout hud_num (always with force, else only when it changed).
void HU_MoveHud(int force);
// Steps hud_num to the next layout.
void HU_NextHud(void);
// Builds (on a real frame) and draws the widgets of the current layout.
void HU_DrawLayout(void);

int HU_GetHealthColor(int health, int def);
int HU_GetArmorColor(int armor, int def);
int HU_GetAmmoColor(int ammo, int fullammo, int def, int tofire, vboolean backpack);

// The build and draw functions of the widget table.
void HU_widget_build_ammo(void);
void HU_widget_draw_ammo(void);
void HU_widget_build_weapon(void);
void HU_widget_draw_weapon(void);
void HU_widget_build_keys(void);
void HU_widget_draw_keys(void);
void HU_widget_build_monsec(void);
void HU_widget_draw_monsec(void);
void HU_widget_build_health(void);
void HU_widget_draw_health(void);
void HU_widget_build_armor(void);
void HU_widget_draw_armor(void);
void HU_widget_build_hudadd(void);
void HU_widget_draw_hudadd(void);
void HU_widget_build_gkeys(void);
void HU_widget_draw_gkeys(void);
void HU_widget_build_health_big(void);
void HU_widget_draw_health_big(void);
void HU_widget_build_armor_big(void);
void HU_widget_draw_armor_big(void);
void HU_widget_build_medict_icon_big(void);
void HU_widget_draw_medict_icon_big(void);
void HU_widget_build_armor_icon_big(void);
void HU_widget_draw_armor_icon_big(void);
void HU_widget_build_medict_icon_small(void);
void HU_widget_draw_medict_icon_small(void);
void HU_widget_build_armor_icon_small(void);
void HU_widget_draw_armor_icon_small(void);
void HU_widget_build_medict_icon_custom(void);
void HU_widget_draw_medict_icon_custom(void);
void HU_widget_build_armor_icon_custom(void);
void HU_widget_draw_armor_icon_custom(void);
void HU_widget_build_medict_percent(void);
void HU_widget_draw_medict_percent(void);
void HU_widget_build_armor_percent(void);
void HU_widget_draw_armor_percent(void);
void HU_widget_build_ammo_big(void);
void HU_widget_draw_ammo_big(void);
void HU_widget_build_ammo_icon(void);
void HU_widget_draw_ammo_icon(void);

#endif
