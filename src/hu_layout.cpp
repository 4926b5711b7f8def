// Alternative HUD layouts: the widget table, the layout lump's reader, the
// colour rules for health, armour and ammunition, and every widget's build
// and draw function.
//
// Sections: the widget lines and the table; reading and applying layouts;
// colours; the text widgets; the big widgets; drawing.
//
// Every text is formatted into a bounded buffer and cut at 79 characters,
// the most a text line shows; bar fields never pass their seven glyphs.

#include "hu_layout.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "d_items.h"
#include "d_player.h"
#include "g_demo.h"
#include "g_state.h"
#include "hu_stuff.h"
#include "i_timer.h"
#include "m_configvars.h"
#include "p_tracers.h"
#include "sc_man.h"
#include "st_stuff.h"
#include "v_palette.h"
#include "w_wad.h"
#include "z_zone.h"

// ---------------------------------------------------------------------------
// The widget lines and the table
// ---------------------------------------------------------------------------

hu_textline_t w_ammo, w_weapon, w_keys, w_gkeys, w_monsec, w_health, w_armor, w_hudadd, w_keys_icon;
// The table below ties these lines to names. HU_MoveHud writes their position and flags, the build
// functions their text and colour.
hu_textline_t w_health_big, w_armor_big, w_medict_icon_big, w_armor_icon_big, w_medict_icon_small,
    w_armor_icon_small, w_medict_icon_custom, w_armor_icon_custom, w_medict_percent, w_armor_percent,
    w_ammo_big, w_ammo_icon;

// The fixed starts of the lines, written by HU_StartLayouts; the build functions append to a copy.
static char hud_ammostr[80], hud_healthstr[80], hud_armorstr[80], hud_weapstr[80], hud_keysstr[80],
    hud_gkeysstr[80], hud_monsecstr[80];

// One entry a layout, in the order read. Each entry owns its items array, which HU_ReadLayouts
// frees before the outer one.
hud_widgets_list_t *huds;
int huds_count;
// Points into huds, so it must be dropped before that array is freed or grown.
hud_widgets_list_t *hud_current;
// The hud_num last applied by HU_MoveHud; -1 makes the next call apply the layout again.
static int ohud_num = -1;

// The name serves three times: pasted into the names of the build and the draw function, and as
// the string that a layout uses. The flags are added to the alignment worked out for each item.
#define WIDGET(name, line, flags) \
  { &line, 0, 0, (patch_translation_e)(flags), HU_widget_build_##name, HU_widget_draw_##name, #name }

// Templates: HU_AddLayoutItem copies a row and fills in the position. The gkeys row is written out
// because its line is called w_keys_icon. The tracers row has no functions, so HU_DrawLayout
// passes over it. The row with a NULL name ends the search.
static const hud_widget_t hud_name_widget[] = {
  WIDGET(ammo, w_ammo, 0),
  WIDGET(weapon, w_weapon, 0),
  WIDGET(keys, w_keys, 0),
  WIDGET(monsec, w_monsec, 0),
  WIDGET(health, w_health, 0),
  WIDGET(armor, w_armor, 0),
  WIDGET(hudadd, w_hudadd, 0),
  {&w_keys_icon, 0, 0, (patch_translation_e)0, HU_widget_build_gkeys, HU_widget_draw_gkeys, "gkeys"},
  {&w_traces[0], 0, 0, (patch_translation_e)0, NULL, NULL, "tracers"},
  WIDGET(health_big, w_health_big, VPT_NOOFFSET),
  WIDGET(armor_big, w_armor_big, VPT_NOOFFSET),
  WIDGET(medict_icon_big, w_medict_icon_big, VPT_NOOFFSET),
  WIDGET(armor_icon_big, w_armor_icon_big, VPT_NOOFFSET),
  WIDGET(medict_icon_small, w_medict_icon_small, VPT_NOOFFSET),
  WIDGET(armor_icon_small, w_armor_icon_small, VPT_NOOFFSET),
  WIDGET(medict_icon_custom, w_medict_icon_custom, VPT_NOOFFSET),
  WIDGET(armor_icon_custom, w_armor_icon_custom, VPT_NOOFFSET),
  WIDGET(medict_percent, w_medict_percent, VPT_NOOFFSET),
  WIDGET(armor_percent, w_armor_percent, VPT_NOOFFSET),
  WIDGET(ammo_big, w_ammo_big, VPT_NOOFFSET),
  WIDGET(ammo_icon, w_ammo_icon, VPT_NOOFFSET),
  {NULL, 0, 0, (patch_translation_e)0, NULL, NULL, NULL},
};

// Gives each line its font and starting colour and sets the label texts. Call it once the game
// mode is known, since the keys label depends on deathmatch.
void HU_StartLayouts(void)
{
  static const struct {
    hu_textline_t *line;
    const patchnum_t *font;
    int cm;
  } lines[] = {
    {&w_ammo, hu_font2, CR_GOLD},
    {&w_weapon, hu_font2, CR_GRAY},
    {&w_keys, hu_font2, CR_GRAY},
    {&w_gkeys, hu_fontk, CR_RED},
    {&w_monsec, hu_font2, CR_GRAY},
    {&w_health, hu_font2, CR_GREEN},
    {&w_armor, hu_font2, CR_GREEN},
    {&w_hudadd, hu_font2, CR_GRAY},
    {&w_keys_icon, hu_fontk, CR_RED},
    {&w_health_big, hu_font_hud, CR_RED},
    {&w_armor_big, hu_font_hud, CR_RED},
    {&w_medict_icon_big, hu_font_hud, CR_RED},
    {&w_armor_icon_big, hu_font_hud, CR_RED},
    {&w_medict_icon_small, hu_font_hud, CR_RED},
    {&w_armor_icon_small, hu_font_hud, CR_RED},
    {&w_medict_icon_custom, hu_font_hud, CR_RED},
    {&w_armor_icon_custom, hu_font_hud, CR_RED},
    {&w_medict_percent, hu_font_hud, CR_GRAY},
    {&w_armor_percent, hu_font_hud, CR_GRAY},
    {&w_ammo_big, hu_font_hud, CR_RED},
    {&w_ammo_icon, hu_font_hud, CR_RED},
  };
  // All lines start at 0, 0; their real places come from HU_MoveHud.
  for (const auto &l : lines)
    HUlib_initTextLine(l.line, 0, 0, l.font, HU_FONTSTART, l.cm, VPT_NONE);

  snprintf(hud_ammostr, sizeof(hud_ammostr), "AMM ");
  snprintf(hud_healthstr, sizeof(hud_healthstr), "HEL ");
  snprintf(hud_armorstr, sizeof(hud_armorstr), "ARM ");
  snprintf(hud_weapstr, sizeof(hud_weapstr), "WEA ");
  snprintf(hud_keysstr, sizeof(hud_keysstr), deathmatch ? "FRG " : "KEY ");
  snprintf(hud_gkeysstr, sizeof(hud_gkeysstr), " ");
  snprintf(hud_monsecstr, sizeof(hud_monsecstr), "STS ");
  // The lines have just lost their positions, so the current layout has to be applied again even
  // if hud_num is unchanged.
  ohud_num = -1;
}

// ---------------------------------------------------------------------------
// Reading and applying layouts
// ---------------------------------------------------------------------------

static const hud_widget_t *HU_FindWidget(const char *name)
{
  // Upper and lower case are the same; an unknown name gives NULL.
  for (const hud_widget_t *w = hud_name_widget; w->name; w++)
    if (!strcasecmp(w->name, name))
      return w;
  return NULL;
}

static void HU_AddLayout(void)
{
  // The array may move here, which would leave hud_current stale; HU_ReadLayouts has cleared it by
  // then.
  huds = (hud_widgets_list_t *)Z_Realloc(huds, (size_t)(huds_count + 1) * sizeof(*huds), PU_STATIC, NULL);
  huds[huds_count].count = 0;
  // An empty layout starts without an array; the first item's Z_Realloc creates it.
  huds[huds_count].items = NULL;
  huds_count++;
}

// Places the alignment by the position: beyond 159 from the left edge the
// right edge, from 101 down the bottom.
static patch_translation_e HU_LayoutAlignment(int x, int y)
{
  // The distance counts in either direction: x 159 stays left while 160 and -160 go right, and y
  // 100 stays at the top while 101 and -101 go to the bottom.
  const bool right = x < -159 || x > 159;
  const bool top = y > -101 && y < 101;
  if (top)
    return right ? VPT_ALIGN_RIGHT_TOP : VPT_ALIGN_LEFT_TOP;
  return right ? VPT_ALIGN_RIGHT_BOTTOM : VPT_ALIGN_LEFT_BOTTOM;
}

static void HU_AddLayoutItem(const hud_cfg_item_t *cfg)
{
  // A line with an unknown widget name is skipped and the rest of the layout still loads.
  const hud_widget_t *row = HU_FindWidget(cfg->name);
  if (!row)
    return;
  // Items go to the layout opened last, so at least one must exist; the reader checks that.
  hud_widgets_list_t *list = &huds[huds_count - 1];
  list->items = (hud_widget_t *)Z_Realloc(list->items, (size_t)(list->count + 1) * sizeof(*list->items),
                                          PU_STATIC, NULL);
  hud_widget_t *item = &list->items[list->count++];
  *item = *row;
  item->x = cfg->x;
  item->y = cfg->y;
  // Keeps the row's own flags, such as VPT_NOOFFSET, beside the alignment.
  item->flags = (patch_translation_e)(HU_LayoutAlignment(cfg->x, cfg->y) | row->flags);
}

// The rest of the current line's tokens, joined by single spaces onto
// `line` (at most 199 characters).
static void HU_JoinLine(std::string *line)
{
  while (SC_Check() && SC_GetString()) {
    if (line->size() < 199)
      *line += ' ';
    // The inner minimum keeps the unsigned subtraction from going below 0 when the line is already
    // longer than 199.
    line->append(sc_String, 0, 199 - std::min<size_t>(line->size(), 199));
  }
  // The first token was taken whole by the caller and may exceed the limit by itself.
  if (line->size() > 199)
    line->resize(199);
}

// Replaces all layouts with those of the lump. A line starting with "hud" opens a layout, and each
// later line of the form name, x, y adds a widget to it.
void HU_ReadLayouts(int lump)
{
  for (int i = 0; i < huds_count; i++)
    Z_Free(huds[i].items);
  Z_Free(huds);
  huds = NULL;
  huds_count = 0;
  // It pointed into the array just freed. HU_MoveHud sets it again at the next draw.
  hud_current = NULL;
  ohud_num = -1;

  SC_OpenLumpByNum(lump);
  while (SC_GetString()) {
    std::string line = sc_String;
    if (SC_Compare("hud")) {
      HU_AddLayout();
      HU_JoinLine(&line);  // the rest of its line is not read
      continue;
    }
    // Joined before the check below, so that a line ahead of the first "hud" is used up whole and
    // its later tokens are not read as new lines.
    HU_JoinLine(&line);
    if (!huds_count)
      continue;
    hud_cfg_item_t cfg;
    // All three fields must be there or the line is ignored. "ammo 0 192" puts the ammo widget at
    // 0, 192, which aligns it left and bottom.
    if (sscanf(line.c_str(), "%79s %d %d", cfg.name, &cfg.x, &cfg.y) == 3)
      HU_AddLayoutItem(&cfg);
  }
  SC_Close();
}

void HU_LoadHUDDefs(void)
{
  static vboolean loaded;
  if (nodrawers || loaded)
    return;
  // Set before the lookup, so a missing lump is not searched for again. With drawing off the
  // function returns earlier and stays ready to load.
  loaded = vtrue;
  const int lump = W_CheckNumForName("-TVZHUD-", ns_turvel);
  if (lump >= 0)
    HU_ReadLayouts(lump);
}

// Copies the chosen layout's positions and flags into the shared text lines. Without force it does
// nothing until hud_num changes, so it is cheap to call on every draw.
void HU_MoveHud(int force)
{
  if (nodrawers || huds_count <= 0)
    return;
  if (!force && hud_num == ohud_num)
    return;
  // Wraps any number into range, negative ones too: with 3 layouts, 7 gives 1 and -1 gives 2.
  hud_current = &huds[(hud_num % huds_count + huds_count) % huds_count];
  // Two items with the same name share one text line, so the later one's position holds for both.
  for (int i = 0; i < hud_current->count; i++) {
    hud_widget_t *item = &hud_current->items[i];
    item->hu_textline->x = item->x;
    item->hu_textline->y = item->y;
    item->hu_textline->flags = item->flags;
  }
  ohud_num = hud_num;
}

void HU_NextHud(void)
{
  if (nodrawers || huds_count <= 0)
    return;
  // Only the number changes here; the next HU_DrawLayout notices it and moves the lines.
  hud_num = (hud_num + 1) % huds_count;
}

// ---------------------------------------------------------------------------
// Colours
// ---------------------------------------------------------------------------

int HU_GetHealthColor(int health, int def)
{
  // The first two limits are exclusive and the last inclusive. With limits of 25, 50 and 100, 24
  // is red, 25 gold, 50 and 100 green, and 101 takes the caller's default.
  if (health < health_red)
    return CR_RED;
  if (health < health_yellow)
    return CR_GOLD;
  if (health <= health_green)
    return CR_GREEN;
  return def;
}

// The same steps as for health, with armour's own limits.
int HU_GetArmorColor(int armor, int def)
{
  if (armor < armor_red)
    return CR_RED;
  if (armor < armor_yellow)
    return CR_GOLD;
  if (armor <= armor_green)
    return CR_GREEN;
  return def;
}

int HU_GetAmmoColor(int ammo, int fullammo, int def, int tofire, vboolean backpack)
{
  // Comes first, so ammunition too low for one shot is brown whatever share of the maximum it is.
  if (ammo < tofire)
    return CR_BROWN;
  if (ammo == fullammo)
    return def;
  // Under this setting half of the maximum already counts as full for a player with a backpack:
  // 200 of 400 gives the default colour. The 64-bit product cannot overflow.
  if (ammo_colour_behaviour == ammo_colour_behaviour_no && backpack && (long long)ammo * 2 >= fullammo)
    return def;
  // A patch may set a maximum of 0: there is no share of it to colour.
  if (fullammo <= 0)
    return def;
  long long p = (long long)ammo * 100 / fullammo;
  // Measures against half the maximum for a backpack owner: 50 of 400 is 12 percent, doubled to
  // 24.
  if (backpack && ammo_colour_behaviour != ammo_colour_behaviour_yes)
    p *= 2;
  if (p < ammo_red)
    return CR_RED;
  if (p < ammo_yellow)
    return CR_GOLD;
  return CR_GREEN;
}

// ---------------------------------------------------------------------------
// The text widgets
// ---------------------------------------------------------------------------

static player_t *HU_Player(void)
{
  // The player being shown; every widget reads its values through this.
  return &players[displayplayer];
}

// The line's text, cut at the 79 characters a line shows.
static void HU_SetLineText(hu_textline_t *t, const char *text)
{
  // Colour escapes count towards the 79 characters as well, since they are added like any other.
  HUlib_clearTextLine(t);
  for (int i = 0; text[i] && i < 79; i++)
    HUlib_addCharToTextLine(t, text[i]);
}

// The attribute lets the compiler check the arguments against the format string.
static void HU_Appendf(std::string *s, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
static void HU_Appendf(std::string *s, const char *fmt, ...)
{
  char buf[128];
  va_list ap;
  va_start(ap, fmt);
  // One call adds at most 127 characters; anything longer is cut.
  vsnprintf(buf, sizeof(buf), fmt, ap);
  va_end(ap);
  *s += buf;
}

// A bar field of seven glyphs for n bars, four a glyph.
static void HU_AppendBars(std::string *s, int n)
{
  // For n = 18 this writes four full glyphs, then the one for a remainder of 2, then two blanks
  // (127). A negative n gives seven blanks, and from 28 up all seven glyphs are full.
  int glyphs = 0;
  if (n >= 0) {
    n = std::min(n, 7 * 4);
    for (; glyphs < n / 4; glyphs++)
      *s += '{';
    if (n % 4 && glyphs < 7) {
      *s += "~}|"[n % 4 - 1];
      glyphs++;
    }
  }
  for (; glyphs < 7; glyphs++)
    *s += (char)127;
}

// The ready weapon's ammunition and its maximum; false for a weapon
// without ammunition.
static bool HU_ReadyAmmo(const player_t *p, int *ammo, int *max)
{
  // As unsigned, a negative weapon number becomes very large, so a single comparison rejects both
  // ends.
  const unsigned w = (unsigned)p->readyweapon;
  if (w >= NUMWEAPONINFO)
    return false;
  const ammotype_t type = weaponinfo[w].ammo;
  if ((unsigned)type >= NUMAMMO)
    return false;
  *ammo = p->ammo[type];
  *max = p->maxammo[type];
  return true;
}

static int HU_ReadyPerShot(const player_t *p)
{
  // The same range check as in HU_ReadyAmmo; 0 means no shot is ever short of ammunition.
  return (unsigned)p->readyweapon < NUMWEAPONINFO ? ammopershot[p->readyweapon] : 0;
}

void HU_widget_build_ammo(void)
{
  const player_t *p = HU_Player();
  std::string s = hud_ammostr;
  int ammo, max;
  // The order matters: max is not set when HU_ReadyAmmo returns false, and the || then skips
  // reading it. A maximum of 0 is shown as having no ammunition too.
  if (!HU_ReadyAmmo(p, &ammo, &max) || max == 0) {
    HU_AppendBars(&s, -1);
    s += " N/A";
    w_ammo.cm = CR_GRAY;
  } else {
    const long long pct = max > 0 ? (long long)ammo * 100 / max : 0;
    // One bar for 4 percent: 50 of 200 is 25 percent, or 6 bars, and a full 100 percent gives 25.
    // Above 700 percent the count is fixed at 28 before the cast, so a huge share cannot overflow
    // the int.
    HU_AppendBars(&s, pct > 100 * 7 ? 28 : (int)(pct / 4));
    HU_Appendf(&s, "%d/%d", ammo, max);
    w_ammo.cm = HU_GetAmmoColor(ammo, max, CR_BLUE, HU_ReadyPerShot(p), p->backpack);
  }
  HU_SetLineText(&w_ammo, s.c_str());
}

void HU_widget_draw_ammo(void)
{
  HUlib_drawTextLine(&w_ammo, vfalse);
}

// Health and armour share their bar text: n = value / 4, 25 above 100.
static void HU_BuildBarLine(hu_textline_t *t, const char *prefix, int value, int cm)
{
  // An unchanged value leaves both text and colour as they are.
  if (t->val == value)
    return;
  t->val = value;
  std::string s = prefix;
  // A value of 50 gives 12 bars, three full glyphs; 100 and 200 both give 25, and only the number
  // tells them apart.
  HU_AppendBars(&s, value > 100 ? 25 : value / 4);
  HU_Appendf(&s, "%3d", value);
  HU_SetLineText(t, s.c_str());
  t->cm = cm;
}

void HU_widget_build_health(void)
{
  const int health = HU_Player()->health;
  HU_BuildBarLine(&w_health, hud_healthstr, health, HU_GetHealthColor(health, CR_BLUE));
}

void HU_widget_draw_health(void)
{
  HUlib_drawTextLine(&w_health, vfalse);
}

void HU_widget_build_armor(void)
{
  const int armor = HU_Player()->armorpoints;
  HU_BuildBarLine(&w_armor, hud_armorstr, armor, HU_GetArmorColor(armor, CR_BLUE));
}

void HU_widget_draw_armor(void)
{
  HUlib_drawTextLine(&w_armor, vfalse);
}

// The colour digit of a weapon in the weapon list.
static char HU_WeaponColour(const player_t *p, int w)
{
  // A weapon without ammunition shows '3' while pw_strength is active, otherwise '2'. The
  // remaining cases follow HU_GetAmmoColor, but answer with the digit that goes behind an escape
  // character.
  const ammotype_t type = weaponinfo[w].ammo;
  if ((unsigned)type >= NUMAMMO)
    return p->powers[pw_strength] ? '3' : '2';
  const int ammo = p->ammo[type], max = p->maxammo[type];
  if (ammo < ammopershot[w])
    return '4';
  // Full, or at least half full with a backpack under this setting, gives '7'. A maximum of 0
  // never gets here as full; it counts as 100 percent below.
  if (max > 0 &&
      (ammo == max || (ammo_colour_behaviour == ammo_colour_behaviour_no && p->backpack && (long long)ammo * 2 >= max)))
    return '7';
  long long pct = max ? (long long)ammo * 100 / max : 100;
  if (p->backpack && max > 0 && ammo_colour_behaviour != ammo_colour_behaviour_yes)
    pct *= 2;
  if (pct < ammo_red)
    return '6';
  if (pct < ammo_yellow)
    return '5';
  return '3';
}

void HU_widget_build_weapon(void)
{
  const player_t *p = HU_Player();
  std::string s = hud_weapstr;
  for (int w = 0; w < NUMWEAPONS; w++) {
    // The first game's shareware has weapons 1 to 5 and 8; the first
    // game has no ninth.
    if (gamemode == shareware && (w > wp_missile && w != wp_chainsaw))
      continue;
    if ((gamemode == registered || gamemode == retail) && w > wp_chainsaw)
      continue;
    if (!p->weaponowned[w])
      continue;
    // An escape and a digit set the colour of what follows, so each weapon adds its own pair
    // before its number.
    s += '\033';
    s += HU_WeaponColour(p, w);
    HU_Appendf(&s, "%d ", w + 1);
  }
  // Removes the space after the last weapon, or the one after the label when none is listed.
  while (!s.empty() && s.back() == ' ')
    s.pop_back();
  HU_SetLineText(&w_weapon, s.c_str());
}

void HU_widget_draw_weapon(void)
{
  HUlib_drawTextLine(&w_weapon, vfalse);
}

// Colour digits by player number, for the frag list.
static const char plyrcoltran[MAXPLAYERS] = {'3', '2', '4', '6'};

// The key glyphs of the keys owned, cached on the set of keys.
static void HU_BuildKeyGlyphs(hu_textline_t *t)
{
  const player_t *p = HU_Player();
  // One bit a key: keys 0 and 2 give 1 + 4 = 5 and the text "!  #". The text is rebuilt only when
  // this set differs from the one in val.
  int set = 0;
  for (int k = 0; k < 6; k++)
    set |= p->cards[k] ? 1 << k : 0;
  if (t->val == set)
    return;
  t->val = set;
  std::string s;
  for (int k = 0; k < 6; k++)
    if (p->cards[k]) {
      s += (char)('!' + k);
      s += "  ";
    }
  while (!s.empty() && s.back() == ' ')
    s.pop_back();
  HU_SetLineText(t, s.c_str());
}

// In deathmatch the line lists frag totals. Otherwise it holds only its label, and the key glyphs
// go to w_gkeys, which uses another font.
void HU_widget_build_keys(void)
{
  std::string s = hud_keysstr;
  if (deathmatch) {
    int total[MAXPLAYERS], order[MAXPLAYERS], n = 0;
    for (int k = 0; k < MAXPLAYERS; k++) {
      if (!playeringame[k])
        continue;
      total[k] = 0;
      for (int m = 0; m < MAXPLAYERS; m++)
        if (playeringame[m])
          total[k] += m == k ? -players[k].frags[m] : players[k].frags[m];
      order[n++] = k;
    }
    // Highest first; an equal total ranks after the earlier player.
    std::stable_sort(order, order + n, [&](int a, int b) { return total[a] > total[b]; });
    for (int i = 0; i < n && i < 4; i++)
      if (total[order[i]] > -999) {
        s += '\033';
        s += plyrcoltran[order[i]];
        HU_Appendf(&s, "%5d", total[order[i]]);
      }
  } else {
    HU_BuildKeyGlyphs(&w_gkeys);
  }
  HU_SetLineText(&w_keys, s.c_str());
  // w_gkeys has no row in the table, so HU_MoveHud never places it. Copying on each build keeps it
  // 20 to the right of the label when the layout changes.
  w_gkeys.x = w_keys.x + 20;
  w_gkeys.y = w_keys.y;
  w_gkeys.flags = w_keys.flags;
}

void HU_widget_draw_keys(void)
{
  HUlib_drawTextLine(&w_keys, vfalse);
  if (!deathmatch)
    HUlib_drawTextLine(&w_gkeys, vfalse);
}

void HU_widget_build_gkeys(void)
{
  // Draws on its own line with its own cached set, so a layout can use it together with the keys
  // widget.
  HU_BuildKeyGlyphs(&w_keys_icon);
}

void HU_widget_draw_gkeys(void)
{
  HUlib_drawTextLine(&w_keys_icon, vfalse);
}

// Shows kills, items and secrets, either as plain counts of the displayed player or, with
// hudadd_smarttotals outside deathmatch, with kills and secrets summed over all players.
void HU_widget_build_monsec(void)
{
  const player_t *p = HU_Player();
  char buf[256];
  if (deathmatch || !hudadd_smarttotals) {
    // An octal escape ends after three digits, so \0336 is the escape character followed by the
    // digit 6.
    snprintf(buf, sizeof(buf), "%s\0336K \0333%d \0336M \0333%d \0337I \0333%d/%d \0335S \0333%d/%d",
             hud_monsecstr, p->killcount, totallive, p->itemcount, totalitems, p->secretcount, totalsecret);
    HU_SetLineText(&w_monsec, buf);
    return;
  }
  std::string kills, secrets;
  int players_in = 0, killsum = 0, itemsum = 0, secretsum = 0;
  for (int i = 0; i < MAXPLAYERS; i++) {
    if (!playeringame[i])
      continue;
    const player_t *q = &players[i];
    // Kills of resurrected monsters are taken off, so they do not count towards totalkills twice.
    const int k = q->killcount - q->resurectedkillcount;
    const char c = i == displayplayer ? '3' : '2';
    // Only later players get a plus sign: 10 and 5 kills read "10+5" before the sum 15. The
    // displayed player has colour '3', the others '2'.
    HU_Appendf(&kills, players_in ? "\033%c+%d" : "\033%c%d", c, k);
    HU_Appendf(&secrets, players_in ? "\033%c+%d" : "\033%c%d", c, q->secretcount);
    killsum += k;
    itemsum += q->itemcount;
    secretsum += q->secretcount;
    players_in++;
  }
  // '5' while the sum is below the level's total, '7' once it is reached.
  const char kc = killsum < totalkills ? '5' : '7';
  const char ic = itemsum < totalitems ? '5' : '7';
  const char sc = secretsum < totalsecret ? '5' : '7';
  if (players_in > 1)
    snprintf(buf, sizeof(buf), "%s\0336K %s \033%c%d/%d \0336I \033%c%d/%d \0336S %s \033%c%d/%d", hud_monsecstr,
             kills.c_str(), kc, killsum, totalkills, ic, p->itemcount, totalitems, secrets.c_str(), sc, secretsum,
             totalsecret);
  else
    snprintf(buf, sizeof(buf), "%s\0336K \033%c%d/%d \0336I \033%c%d/%d \0336S \033%c%d/%d", hud_monsecstr, kc,
             killsum, totalkills, ic, p->itemcount, totalitems, sc, secretsum, totalsecret);
  HU_SetLineText(&w_monsec, buf);
}

void HU_widget_draw_monsec(void)
{
  HUlib_drawTextLine(&w_monsec, vfalse);
}

void HU_widget_build_hudadd(void)
{
  // The draw function makes the same test, so the old text left here is not shown.
  if (!hudadd_gamespeed && !hudadd_leveltime)
    return;
  std::string s;
  if (hudadd_gamespeed)
    HU_Appendf(&s, "\0332speed \0333%.2d ", realtic_clock_rate);
  // The demo's length is added behind the time only while a demo plays with this setting on.
  const bool demotime = demoplayback && hudadd_demotime;
  if (hudadd_leveltime || demotime) {
    const char *d = demotime ? demo_len_st : "";
    if (totalleveltimes > 0) {
      // Times are in tics, 35 a second. A total of 7000 is 200 seconds, shown as 3:20.
      const int t = totalleveltimes + leveltime;
      HU_Appendf(&s, "\0332time \0335%d:%02d%s \0333%d:%05.2f ", t / 35 / 60, t / 35 % 60, d, leveltime / 2100,
                 (float)(leveltime % 2100) / 35);
    } else {
      // 2100 tics are a minute: 4235 gives 2 and a rest of 35 tics, shown as 2:01.00.
      HU_Appendf(&s, "\0332time \0333%d:%05.2f%s ", leveltime / 2100, (float)(leveltime % 2100) / 35, d);
    }
  }
  HU_SetLineText(&w_hudadd, s.c_str());
}

void HU_widget_draw_hudadd(void)
{
  if (hudadd_gamespeed || hudadd_leveltime)
    HUlib_drawTextLine(&w_hudadd, vfalse);
}

// ---------------------------------------------------------------------------
// The big widgets
// ---------------------------------------------------------------------------

static void HU_BuildNumber(hu_textline_t *t, int value)
{
  // The text is rebuilt only for a new value; callers set the colour separately.
  if (t->val == value)
    return;
  t->val = value;
  char buf[16];
  snprintf(buf, sizeof(buf), "%d", value);
  HU_SetLineText(t, buf);
}

void HU_widget_build_health_big(void)
{
  const int health = HU_Player()->health;
  HU_BuildNumber(&w_health_big, health);
  // Done on each build, outside the cache. With sts_always_red on the colour is not touched and
  // stays CR_RED from HU_StartLayouts, unless an earlier build changed it.
  if (!sts_always_red)
    w_health_big.cm = HU_GetHealthColor(health, CR_BLUE2);
}

void HU_widget_draw_health_big(void)
{
  HUlib_drawTextLine(&w_health_big, vfalse);
}

void HU_widget_build_armor_big(void)
{
  const int armor = HU_Player()->armorpoints;
  HU_BuildNumber(&w_armor_big, armor);
  if (!sts_always_red)
    w_armor_big.cm = HU_GetArmorColor(armor, CR_BLUE2);
}

void HU_widget_draw_armor_big(void)
{
  HUlib_drawTextLine(&w_armor_big, vfalse);
}

static void HU_BuildGlyph(hu_textline_t *t, char c)
{
  const char text[2] = {c, 0};
  // The glyph's own code is the cached value, so a changed armour type rebuilds the text.
  if (t->val == c)
    return;
  t->val = c;
  HU_SetLineText(t, text);
}

// The armour type as a glyph offset, 0..2.
static int HU_ArmorType(void)
{
  // Keeps any other number within the three glyphs that each armour icon set has.
  return std::clamp(HU_Player()->armortype, 0, 2);
}

void HU_widget_build_medict_icon_big(void)
{
  HU_BuildGlyph(&w_medict_icon_big, '%');
}

void HU_widget_draw_medict_icon_big(void)
{
  HUlib_drawTextLine(&w_medict_icon_big, vfalse);
}

void HU_widget_build_armor_icon_big(void)
{
  // Codes 38 to 40, right after the '%' of the big medical icon.
  HU_BuildGlyph(&w_armor_icon_big, (char)(38 + HU_ArmorType()));
}

void HU_widget_draw_armor_icon_big(void)
{
  HUlib_drawTextLine(&w_armor_icon_big, vfalse);
}

void HU_widget_build_medict_icon_small(void)
{
  HU_BuildGlyph(&w_medict_icon_small, ')');
}

void HU_widget_draw_medict_icon_small(void)
{
  HUlib_drawTextLine(&w_medict_icon_small, vfalse);
}

void HU_widget_build_armor_icon_small(void)
{
  // Codes 42 to 44, following the ')' of the small medical icon.
  HU_BuildGlyph(&w_armor_icon_small, (char)(42 + HU_ArmorType()));
}

void HU_widget_draw_armor_icon_small(void)
{
  HUlib_drawTextLine(&w_armor_icon_small, vfalse);
}

void HU_widget_build_medict_icon_custom(void)
{
  HU_BuildGlyph(&w_medict_icon_custom, '?');
}

void HU_widget_draw_medict_icon_custom(void)
{
  HUlib_drawTextLine(&w_medict_icon_custom, vfalse);
}

void HU_widget_build_armor_icon_custom(void)
{
  // Codes 64 to 66, following the '?' of the custom medical icon.
  HU_BuildGlyph(&w_armor_icon_custom, (char)(64 + HU_ArmorType()));
}

void HU_widget_draw_armor_icon_custom(void)
{
  HUlib_drawTextLine(&w_armor_icon_custom, vfalse);
}

// The percent sign after a big number, coloured as its number.
static void HU_BuildPercent(hu_textline_t *t, char glyph, int value, int colour)
{
  if (t->val != value) {
    t->val = value;
    const char text[2] = {glyph, 0};
    HU_SetLineText(t, text);
  }
  // The colour is set on each build, not only for a new value. With sts_always_red on, the sign
  // keeps its colour, which HU_StartLayouts set to CR_GRAY, and the gray setting is not looked at.
  if (!sts_always_red)
    t->cm = sts_pct_always_gray ? CR_GRAY : colour;
}

void HU_widget_build_medict_percent(void)
{
  const int health = HU_Player()->health;
  HU_BuildPercent(&w_medict_percent, '-', health, HU_GetHealthColor(health, CR_BLUE2));
}

void HU_widget_draw_medict_percent(void)
{
  HUlib_drawTextLine(&w_medict_percent, vfalse);
}

void HU_widget_build_armor_percent(void)
{
  const int armor = HU_Player()->armorpoints;
  HU_BuildPercent(&w_armor_percent, '.', armor, HU_GetArmorColor(armor, CR_BLUE2));
}

void HU_widget_draw_armor_percent(void)
{
  HUlib_drawTextLine(&w_armor_percent, vfalse);
}

void HU_widget_build_ammo_big(void)
{
  const player_t *p = HU_Player();
  int ammo, max;
  if (!HU_ReadyAmmo(p, &ammo, &max) || max == 0) {
    // A weapon without ammunition leaves the line empty. No value is cached here, so the number
    // returns at the next build after a weapon change.
    HUlib_clearTextLine(&w_ammo_big);
    return;
  }
  char buf[16];
  snprintf(buf, sizeof(buf), "%d", ammo);
  HU_SetLineText(&w_ammo_big, buf);
  if (!sts_always_red)
    w_ammo_big.cm = HU_GetAmmoColor(ammo, max, CR_BLUE2, HU_ReadyPerShot(p), p->backpack);
}

void HU_widget_draw_ammo_big(void)
{
  HUlib_drawTextLine(&w_ammo_big, vfalse);
}

void HU_widget_build_ammo_icon(void)
{
  const player_t *p = HU_Player();
  const unsigned w = (unsigned)p->readyweapon;
  // An invalid weapon number is treated like a weapon without ammunition.
  const int type = w < NUMWEAPONINFO ? (int)weaponinfo[w].ammo : (int)am_noammo;
  if (w_ammo_icon.val == type)
    return;
  w_ammo_icon.val = type;
  // One letter for each ammunition type, picked by its number, so the string must keep up with
  // NUMAMMO. Any other type gives an empty text, which removes the icon.
  const char text[2] = {(unsigned)type < NUMAMMO ? "IJKL"[type] : '\0', 0};
  HU_SetLineText(&w_ammo_icon, text);
}

void HU_widget_draw_ammo_icon(void)
{
  HUlib_drawTextLine(&w_ammo_icon, vfalse);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

void HU_DrawLayout(void)
{
  // Applies a changed hud_num before anything is drawn. As long as no layout was read, hud_current
  // stays NULL and nothing is drawn, tracers included.
  HU_MoveHud(vfalse);
  if (!hud_current)
    return;
  for (int i = 0; i < hud_current->count; i++) {
    const hud_widget_t *item = &hud_current->items[i];
    if (!item->build || !item->draw)
      continue;
    // Texts are rebuilt only when realframe is set; draws in between show the text built last.
    if (realframe)
      item->build();
    item->draw();
  }
  // Called once after the widgets, whether or not the layout has a tracers item, which only sets
  // the position of w_traces[0].
  HU_DrawTracers();
}
