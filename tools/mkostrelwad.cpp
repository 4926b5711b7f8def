// mkostrelwad: generates the engine's own resource file, ostrel.wad.
//
//   mkostrelwad OUTPUT [--swap-trig | --short-sine | --no-trig]
//
// Every lump is computed here from its definition; nothing is copied from
// anywhere. The options make the damaged variants the tests need.
//
// Sections (each a builder function below; add new content as new builders
// and call them from main in the order the lumps should appear):
//   - engine extras between B_START and B_END: the trigonometric tables,
//     the gamma tables (palettegen.cpp), the HUD layouts ("-TVZHUD-"),
//     the OpenGL automap icons "M_SHADOW" .. "M_MARK" and the blob shadow
//     "GLSHADOW" (imagegen.cpp), and the shader light mode's programs
//     ("GLVP", "GLFP");
//   - the colour ranges, in the global namespace (palettegen.cpp);
//   - what main data files lack, in the global namespace, where a data
//     file's own lump of the same name is found first: the default switch and
//     animation lists, and the engine's own pictures (drawn by the sample's
//     art code, mksample_art.cpp): the alternative HUD's digit font and the
//     small font's bar glyphs, the status bar's pairs of card and skull, the
//     setup screens' button, question panel and palette pictures, the
//     crosshairs, the alternative HUD's icons, the message box pieces and the
//     engine's title;
//   - an empty extra-colormap range, C_START and C_END: the renderer requires
//     the markers, and a main data file without extra colormaps has none;
//   - the flat that stands in for a missing one, "-N0_TEX-", between F_START
//     and F_END.

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "imagegen.h"
#include "mksample_art.h"
#include "palettegen.h"
#include "wadwriter.h"

// ---------------------------------------------------------------------------
// Trigonometric tables
// ---------------------------------------------------------------------------
//
// A turn has 8192 fine angles. Each table entry is the value at the middle of
// its fine angle (offset by half a step), so no entry falls on a zero or a
// pole, and is converted to 16.16 fixed point by truncation toward zero. The
// first quarter is computed; the rest follows by the exact symmetries of sine
// and tangent, so mirrored entries are equal by construction rather than by
// luck of rounding.

static const int FINEANGLES = 8192;
static const int SINE_ENTRIES = FINEANGLES * 5 / 4;
static const int TAN_ENTRIES = FINEANGLES / 2;
static const int SLOPERANGE = 2048;

static const long double PI = 3.14159265358979323846264338327950288L;

static int32_t ToFixed(long double v) { return (int32_t)truncl(v * 65536.0L); }

static std::vector<int32_t> FineSine(void)
{
  std::vector<int32_t> t(SINE_ENTRIES);
  const int q = FINEANGLES / 4;
  for (int i = 0; i < q; i++)
    t[i] = ToFixed(sinl((i + 0.5L) * 2 * PI / FINEANGLES));
  for (int i = 0; i < q; i++)
    t[q + i] = t[q - 1 - i];                       // sin(90 + x) = sin(90 - x)
  for (int i = 0; i < 2 * q; i++)
    t[2 * q + i] = -t[i];                          // sin(180 + x) = -sin(x)
  for (int i = 0; i < q; i++)
    t[FINEANGLES + i] = t[i];                      // the extra quarter for cosine
  return t;
}

// Fine angles of half a turn, from -90 to +90 degrees.
static std::vector<int32_t> FineTangent(void)
{
  std::vector<int32_t> t(TAN_ENTRIES);
  const int h = TAN_ENTRIES / 2;
  for (int i = 0; i < h; i++)
    t[h + i] = ToFixed(tanl((i + 0.5L) * 2 * PI / FINEANGLES));
  for (int i = 0; i < h; i++)
    t[h - 1 - i] = -t[h + i];                      // tan(-x) = -tan(x)
  return t;
}

// The binary angle (a turn is 2^32) of the slopes 0 to 1 in 2048 steps.
static std::vector<int32_t> TanToAngle(void)
{
  std::vector<int32_t> t(SLOPERANGE + 1);
  for (int i = 0; i <= SLOPERANGE; i++) {
    long double a = atanl((long double)i / SLOPERANGE) / (2 * PI) * 4294967296.0L;
    t[i] = (int32_t)(uint32_t)truncl(a);
  }
  return t;
}

static std::vector<uint8_t> Pack(const std::vector<int32_t> &v, bool swap)
{
  std::vector<uint8_t> out;
  for (int32_t x : v) {
    uint32_t u = (uint32_t)x;
    if (swap)
      u = (u >> 24) | ((u >> 8) & 0xFF00u) | ((u << 8) & 0xFF0000u) | (u << 24);
    WW_PutLE32(&out, u);
  }
  return out;
}

enum trig_variant_e { TRIG_NORMAL, TRIG_SWAPPED, TRIG_SHORT_SINE, TRIG_NONE };

static void AddTrigTables(ww_wad_t *wad, trig_variant_e variant)
{
  if (variant == TRIG_NONE)
    return;
  bool swap = variant == TRIG_SWAPPED;
  std::vector<uint8_t> sine = Pack(FineSine(), swap);
  if (variant == TRIG_SHORT_SINE)
    sine.resize(sine.size() - 4);
  WW_AddLump(wad, "SINETABL", sine);
  WW_AddLump(wad, "TANGTABL", Pack(FineTangent(), swap));
  WW_AddLump(wad, "TANTOANG", Pack(TanToAngle(), swap));
}

// ---------------------------------------------------------------------------
// HUD layouts
// ---------------------------------------------------------------------------
//
// The alternative heads-up display's layouts: layout 0 shows nothing, the
// default ("hud_num" 6) the fullest.

static const char kHudLayouts[] = R"(; The alternative HUD layouts of ostrel, chosen by "hud_num" and stepped
; through with the HUD key. Layout 0 shows nothing. Positions are 320x200
; units: x beyond 159 anchors to the right edge, y from 101 to the bottom.
hud 0 (none)

hud 1 (minimal)
health 2 184
armor 2 192
ammo 200 192

hud 2 (text, bottom)
monsec 2 160
weapon 2 168
keys 2 176
health 2 184
armor 2 192
ammo 200 192
hudadd 200 184
tracers 2 8

hud 3 (text, top)
health 2 2
armor 2 10
ammo 2 18
weapon 2 26
keys 2 34
monsec 2 42
hudadd 2 50
tracers 2 58

hud 4 (big numbers)
medict_icon_big 2 176
health_big 34 180
medict_percent 78 180
armor_icon_big 96 176
armor_big 124 180
armor_percent 152 180
ammo_big 258 180
ammo_icon 304 176
keys 2 166

hud 5 (small icons)
medict_icon_small 2 182
health_big 22 180
medict_percent 66 180
armor_icon_small 88 182
armor_big 110 180
armor_percent 152 180
ammo_big 262 180
ammo_icon 304 176
gkeys 2 168

hud 6 (full)
monsec 2 152
weapon 2 160
keys 2 168
medict_icon_big 2 176
health_big 34 180
medict_percent 78 180
armor_icon_big 96 176
armor_big 124 180
armor_percent 152 180
ammo_big 258 180
ammo_icon 304 176
ammo 200 168
hudadd 200 2
tracers 2 8
)";

static void AddHudLayouts(ww_wad_t *wad)
{
  WW_AddLump(wad, "-TVZHUD-", kHudLayouts, sizeof(kHudLayouts) - 1);
}

// ---------------------------------------------------------------------------
// OpenGL pictures: automap icons and the blob shadow
// ---------------------------------------------------------------------------

static void AddGLPictures(ww_wad_t *wad)
{
  for (const auto &icon : IG_MapIcons())
    WW_AddLump(wad, icon.first, icon.second);
  WW_AddLump(wad, "GLSHADOW", IG_ShadowBMP());
}

// ---------------------------------------------------------------------------
// The shader light mode's programs
// ---------------------------------------------------------------------------
//
// GLSL 1.10. The scene passes each surface's sector light as "lightlevel"
// (0..1, 1 under a fixed colormap) with a white vertex colour. Light falls
// off with the distance from the eye, as the software view's does: near
// surfaces a little brighter than their sector, far ones towards the square
// of it, so dark sectors darken faster; a full-light sector stays full.
// One GL unit is 128 map units: the fall-off spans 1536 map units.

static const char kVertexProgram[] = R"(#version 110
varying float eyedist;

void main()
{
  vec4 eye = gl_ModelViewMatrix * gl_Vertex;
  eyedist = length(eye.xyz);
  gl_FrontColor = gl_Color;
  gl_TexCoord[0] = gl_MultiTexCoord0;
  gl_Position = ftransform();
}
)";

static const char kFragmentProgram[] = R"(#version 110
uniform sampler2D tex;
uniform float lightlevel;
varying float eyedist;

void main()
{
  vec4 texel = texture2D(tex, gl_TexCoord[0].st);
  float l = lightlevel;
  if (l < 0.999) {
    float near = min(1.0, l * 1.2 + 0.1);
    float far = l * l * 0.8;
    l = mix(near, far, clamp(eyedist / 12.0, 0.0, 1.0));
  }
  gl_FragColor = vec4(texel.rgb * gl_Color.rgb * l, texel.a * gl_Color.a);
}
)";

static void AddShaders(ww_wad_t *wad)
{
  WW_AddLump(wad, "GLVP", kVertexProgram, sizeof(kVertexProgram) - 1);
  WW_AddLump(wad, "GLFP", kFragmentProgram, sizeof(kFragmentProgram) - 1);
}

// ---------------------------------------------------------------------------
// Default switch and animation lists
// ---------------------------------------------------------------------------
//
// Main data files carry no SWITCHES or ANIMATED of their own: these lists are
// what the engine uses then. They name every switch pair and cycle of the
// texture and flat sets of the standard main data files of both kinds. The
// episode field says which game editions have a pair: 1 all of them, 2 the
// registered and retail episode games and the second game, 3 the second game
// only. A pair or cycle whose pictures a file lacks is left out at start-up.

static const sa_switch_t kSwitches[] = {
  {"SW1BRCOM", "SW2BRCOM", 1}, {"SW1BRN1", "SW2BRN1", 1},   {"SW1BRN2", "SW2BRN2", 1},
  {"SW1BRNGN", "SW2BRNGN", 1}, {"SW1BROWN", "SW2BROWN", 1}, {"SW1COMM", "SW2COMM", 1},
  {"SW1COMP", "SW2COMP", 1},   {"SW1DIRT", "SW2DIRT", 1},   {"SW1EXIT", "SW2EXIT", 1},
  {"SW1GRAY", "SW2GRAY", 1},   {"SW1GRAY1", "SW2GRAY1", 1}, {"SW1METAL", "SW2METAL", 1},
  {"SW1PIPE", "SW2PIPE", 1},   {"SW1SLAD", "SW2SLAD", 1},   {"SW1STARG", "SW2STARG", 1},
  {"SW1STON1", "SW2STON1", 1}, {"SW1STON2", "SW2STON2", 1}, {"SW1STONE", "SW2STONE", 1},
  {"SW1STRTN", "SW2STRTN", 1},

  {"SW1BLUE", "SW2BLUE", 2},   {"SW1CMT", "SW2CMT", 2},     {"SW1GARG", "SW2GARG", 2},
  {"SW1GSTON", "SW2GSTON", 2}, {"SW1HOT", "SW2HOT", 2},     {"SW1LION", "SW2LION", 2},
  {"SW1SATYR", "SW2SATYR", 2}, {"SW1SKIN", "SW2SKIN", 2},   {"SW1VINE", "SW2VINE", 2},
  {"SW1WOOD", "SW2WOOD", 2},

  {"SW1PANEL", "SW2PANEL", 3}, {"SW1ROCK", "SW2ROCK", 3},   {"SW1MET2", "SW2MET2", 3},
  {"SW1WDMET", "SW2WDMET", 3}, {"SW1BRIK", "SW2BRIK", 3},   {"SW1MOD1", "SW2MOD1", 3},
  {"SW1ZIM", "SW2ZIM", 3},     {"SW1STON6", "SW2STON6", 3}, {"SW1TEK", "SW2TEK", 3},
  {"SW1MARB", "SW2MARB", 3},   {"SW1SKULL", "SW2SKULL", 3},
};

// Every cycle changes picture every 8 tics.
static const sa_anim_t kAnims[] = {
  {false, "NUKAGE1", "NUKAGE3", 8},  {false, "FWATER1", "FWATER4", 8}, {false, "SWATER1", "SWATER4", 8},
  {false, "LAVA1", "LAVA4", 8},      {false, "BLOOD1", "BLOOD3", 8},   {false, "RROCK05", "RROCK08", 8},
  {false, "SLIME01", "SLIME04", 8},  {false, "SLIME05", "SLIME08", 8}, {false, "SLIME09", "SLIME12", 8},

  {true, "BLODGR1", "BLODGR4", 8},   {true, "SLADRIP1", "SLADRIP3", 8}, {true, "BLODRIP1", "BLODRIP4", 8},
  {true, "FIREWALA", "FIREWALL", 8}, {true, "GSTFONT1", "GSTFONT3", 8}, {true, "FIRELAVA", "FIRELAV3", 8},
  {true, "FIREMAG1", "FIREMAG3", 8}, {true, "FIREBLU1", "FIREBLU2", 8}, {true, "ROCKRED1", "ROCKRED3", 8},
  {true, "BFALL1", "BFALL4", 8},     {true, "SFALL1", "SFALL4", 8},     {true, "WFALL1", "WFALL4", 8},
  {true, "DBRAIN1", "DBRAIN4", 8},
};

// ---------------------------------------------------------------------------
// What main data files lack
// ---------------------------------------------------------------------------

static void AddDefaults(ww_wad_t *wad, const sa_art_t &art)
{
  WW_AddLump(wad, "SWITCHES",
             SA_SwitchesLump(std::vector<sa_switch_t>(std::begin(kSwitches), std::end(kSwitches))));
  WW_AddLump(wad, "ANIMATED", SA_AnimatedLump(std::vector<sa_anim_t>(std::begin(kAnims), std::end(kAnims))));
  for (const sa_named_picture_t &p : art.engine_graphics)
    WW_AddLump(wad, p.name, SA_PictureLump(p.pic));
}

static void AddFlats(ww_wad_t *wad, const sa_art_t &art)
{
  WW_AddMarker(wad, "F_START");
  for (const sa_flat_t &f : art.engine_flats)
    WW_AddLump(wad, f.name, f.pixels);
  WW_AddMarker(wad, "F_END");
}

// ---------------------------------------------------------------------------

int main(int argc, char **argv)
{
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: mkostrelwad OUTPUT [--swap-trig|--short-sine|--no-trig]\n");
    return 2;
  }
  trig_variant_e trig = TRIG_NORMAL;
  if (argc == 3) {
    std::string opt = argv[2];
    if (opt == "--swap-trig")
      trig = TRIG_SWAPPED;
    else if (opt == "--short-sine")
      trig = TRIG_SHORT_SINE;
    else if (opt == "--no-trig")
      trig = TRIG_NONE;
    else {
      fprintf(stderr, "mkostrelwad: unknown option %s\n", argv[2]);
      return 2;
    }
  }

  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  WW_AddMarker(&wad, "B_START");
  AddTrigTables(&wad, trig);
  PG_AddGammaTables(&wad);
  AddHudLayouts(&wad);
  AddGLPictures(&wad);
  AddShaders(&wad);
  WW_AddMarker(&wad, "B_END");
  PG_AddColourRanges(&wad);
  sa_art_t art;
  SA_MakeEngineArt(&art);
  AddDefaults(&wad, art);
  WW_AddMarker(&wad, "C_START");
  WW_AddMarker(&wad, "C_END");
  AddFlats(&wad, art);

  std::string err;
  if (!WW_WriteFile(&wad, argv[1], &err)) {
    fprintf(stderr, "mkostrelwad: %s\n", err.c_str());
    return 1;
  }
  return 0;
}
