// Fuzz target: a screen picture from outside drawn as a font glyph, as a
// menu entry, as a status-bar digit and face and as an intermission number,
// at 320x200 and at 640x400. The picture is the small font's "A"
// ("STCFN065"), the main page's "M_OPTION", the bar's "STTNUM0" and
// "STFST00" and the intermission's "WINUM0" in a PWAD over the sample data;
// the fonts and the bar's pictures are filled from it, and HUD text lines
// (anchored left, right and bottom, with the cursor), the menus' text
// helpers, the main page, the whole status bar and the intermission's
// counters are drawn. A picture the check refuses stops with its fatal
// error; every other one draws without reading or writing out of bounds.
//
// The input is the picture lump itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>
#include <vector>

#include "d_files.h"
#include "d_player.h"
#include "d_ticcmd.h"
#include "fuzz_temp.h"
#include "g_state.h"
#include "hu_lib.h"
#include "hu_stuff.h"
#include "info.h"
#include "lprintf.h"
#include "m_menu.h"
#include "r_data.h"
#include "r_main.h"
#include "r_patch.h"
#include "render_support.h"
#include "st_stuff.h"
#include "tables.h"
#include "v_palette.h"
#include "v_video.h"
#include "w_wad.h"
#include "wadwriter.h"
#include "wi_stuff.h"

namespace {

struct FatalError {};

void Throw(const char *) { throw FatalError(); }

// The sample, ostrel.wad and a PWAD of five lumps: the numbers of the
// sample's and the engine's lumps never change from one input to the next.
void LoadDirectory(const std::string &pwad)
{
  W_ReleaseAllWads();
  D_AddFile(OSTREL_BUILD_DIR "/ostrel-sample.wad", source_iwad);
  D_AddFile(OSTREL_BUILD_DIR "/ostrel.wad", source_auto_load);
  D_AddFile(pwad.c_str(), source_pwad);
  W_Init();
}

std::string WritePictureWad(const std::vector<uint8_t> &picture)
{
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  WW_AddLump(&wad, "STCFN065", picture);
  WW_AddLump(&wad, "M_OPTION", picture);
  WW_AddLump(&wad, "STTNUM0", picture);
  WW_AddLump(&wad, "STFST00", picture);
  WW_AddLump(&wad, "WINUM0", picture);
  // Two files in turn, so a mapping is never replaced while in use.
  static int turn;
  std::string path = FuzzTempPath(std::to_string(turn++ & 1) + ".wad");
  std::string err;
  return WW_WriteFile(&wad, path, &err) ? path : "";
}

bool Prepare(void)
{
  cons_output_mask = 0;
  cons_error_mask = 0;
  RS_SetResolution(320, 200);
  std::string path = WritePictureWad(std::vector<uint8_t>());
  if (path.empty())
    return false;
  LoadDirectory(path);
  gamemode = commercial;
  gamemission = vorn2;
  nomusicparm = nosfxparm = vtrue;
  nodrawers = vfalse;
  V_InitColorTranslation();
  M_Init();
  R_Init();
  R_InitSprites(sprnames);
  R_ExecuteSetViewSize();
  V_SetPalette(0);
  unlink(path.c_str());
  I_ErrorHook = Throw;
  return true;
}

void DrawText(void)
{
  static hu_textline_t line;
  const int anchors[3][2] = {{10, 20}, {-320, 40}, {30, -190}};
  for (const auto &a : anchors) {
    HUlib_initTextLine(&line, a[0], a[1], hu_font, HU_FONTSTART, CR_RED, VPT_STRETCH);
    for (const char *p = "A\0333AaA\tA\nAA A"; *p; p++)
      HUlib_addCharToTextLine(&line, *p);
    HUlib_drawTextLine(&line, vtrue);
    HUlib_setTextXCenter(&line);
    HUlib_drawTextLine(&line, vfalse);
  }
  M_WriteText(0, 100, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", CR_GOLD);
  M_DrawString(300, 150, CR_GREEN, "AAAA");
  M_DrawStringCentered(160, 170, CR_GRAY, "AAA");
  M_DrawTitle(20, 180, "M_OPTION", CR_GOLD, "OPTIONS", CR_GOLD);
}

// The status bar of a player with numbers that take every digit place,
// then the intermission's counters at their ends.
void DrawScreens(void)
{
  player_t *p = &players[0];
  p->health = 100;
  p->armorpoints = 10;
  p->readyweapon = wp_pistol;
  p->ammo[0] = 200;
  p->maxammo[0] = 400;
  playeringame[0] = vtrue;
  ST_Start();
  ST_Ticker();
  ST_Drawer(vtrue, vtrue, vfalse);

  static wbstartstruct_t wbs;
  wbs = wbstartstruct_t();
  wbs.last = 0;
  wbs.next = 1;
  wbs.maxkills = wbs.maxitems = wbs.maxsecret = 10;
  wbs.plyr[0].in = vtrue;
  wbs.plyr[0].skills = 10;
  wbs.plyr[0].stime = wbs.totaltimes = 35 * 3600;
  wbs.partime = 35 * 100;
  WI_Start(&wbs);
  p->cmd.buttons = BT_USE;
  p->usedown = vfalse;
  WI_Ticker();
  p->cmd.buttons = 0;
  WI_Drawer();
  WI_End();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static bool ready = Prepare();
  if (!ready)
    return 0;
  std::string path = WritePictureWad(std::vector<uint8_t>(data, data + size));
  if (path.empty())
    return 0;
  try {
    LoadDirectory(path);
    // The colour ranges are read in place and the conversions of the last
    // input's pictures belong to it: both go with the directory.
    V_InitColorTranslation();
    R_FlushAllPatches();
    R_InitPatches();
    HU_Init();
    ST_Init();
    for (int scale = 1; scale <= 2; scale++) {
      RS_SetResolution(320 * scale, 200 * scale);
      DrawText();
      M_StartControlPanel();
      M_Drawer();
      M_ClearMenus();
      DrawScreens();
    }
  } catch (FatalError &) {
  }
  unlink(path.c_str());
  return 0;
}
