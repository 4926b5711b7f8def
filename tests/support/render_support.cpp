// The headless render harness.

#include "render_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>
#include <png.h>
#include <gtest/gtest.h>

#include "d_display.h"
#include "d_files.h"
#include "d_loop.h"
#include "d_main.h"
#include "d_player.h"
#include "g_game.h"
#include "g_level.h"
#include "g_state.h"
#include "hu_stuff.h"
#include "m_menu.h"
#include "game_support.h"
#include "i_sshot.h"
#include "i_timer.h"
#include "i_video.h"
#include "info.h"
#include "level_support.h"
#include "m_configvars.h"
#include "m_md5.h"
#include "mapbuilder.h"
#include "p_maputl.h"
#include "p_mobj.h"
#include "p_tick.h"
#include "palettegen.h"
#include "p_setup.h"
#include "r_data.h"
#include "r_fps.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_main.h"
#include "r_plane.h"
#include "r_smp.h"
#include "r_things.h"
#include "st_stuff.h"
#include "v_palette.h"
#include "v_patch.h"
#include "v_standin.h"
#include "v_video.h"
#include "test_support.h"
#include "w_wad.h"
#include "wad_fixtures.h"
#include "wadwriter.h"

namespace {

bool data_loaded;
int screen_blocks = 11;
std::vector<std::string> loaded_files;

// The settings that decide pixels.
void PinSettings(void)
{
  drawvars.filterwall = drawvars.filterfloor = drawvars.filtersprite = drawvars.filterpatch =
      RDRAW_FILTER_POINT;
  drawvars.filterz = RDRAW_FILTER_POINT;
  drawvars.sprite_edges = drawvars.patch_edges = RDRAW_MASKEDCOLUMNEDGE_SQUARE;
  render_precise = 0;
  render_vorn_lightmaps = 0;
  render_fov = 90;
  render_aspect = 0;
  render_stretch_hud = render_stretch_hud_default = 0;
  usegamma = 0;
  movement_smooth = 0;
  movement_mouselook = 1;
  flashing_hom = 0;
  render_wipescreen = 0;
  screenblocks = screen_blocks;
  general_translucency = 1;
  show_alive = 0;
}

}  // namespace

int RS_FlatColourIndex(int colour)
{
  static const int rgb[3][3] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
  static int index[3] = {-1, -1, -1};
  if (index[colour] < 0) {
    std::vector<uint8_t> pal = PG_Playpal();
    index[colour] = V_BestColor(pal.data(), rgb[colour][0], rgb[colour][1], rgb[colour][2]);
  }
  return index[colour];
}

uint32_t RS_FlatColourPixel(int colour)
{
  return VID_PAL32(RS_FlatColourIndex(colour)) & 0xFFFFFF;
}

std::string RS_WriteFixtureWad(const std::vector<std::pair<std::string, std::string>> &maps)
{
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  WW_AddMarker(&wad, "F_START");
  static const char *const names[] = {"RSRED", "RSBLUE", "RSGREEN"};
  for (int c = RS_RED; c <= RS_GREEN; c++)
    WW_AddLump(&wad, names[c], std::vector<uint8_t>(4096, (uint8_t)RS_FlatColourIndex(c)));
  // A damaged flat, shorter than its 64 rows.
  WW_AddLump(&wad, "RSSHORT", std::vector<uint8_t>(100, (uint8_t)RS_FlatColourIndex(RS_GREEN)));
  WW_AddLump(&wad, "RSSHORT2", std::vector<uint8_t>(100, (uint8_t)RS_FlatColourIndex(RS_RED)));
  WW_AddMarker(&wad, "F_END");
  for (const auto &m : maps) {
    mb_map_t map;
    mb_level_t level;
    std::string err;
    if (!MB_ParseText(m.second, &map, &err) || !MB_Build(&map, &level, &err) ||
        !MB_WriteLevel(&level, m.first, MB_NODES_CLASSIC, MB_GL_NONE, &wad, nullptr, &err))
      ADD_FAILURE() << "fixture map " << m.first << ": " << err;
  }
  return WriteWad(MakeTempDir() + "/fixture.wad", wad);
}

void RS_LoadData(const std::vector<std::string> &pwads, const std::string &iwad)
{
  std::vector<std::string> files = pwads;
  files.push_back(iwad);
  if (data_loaded) {
    if (files != loaded_files) {
      fprintf(stderr, "RS_LoadData: the data files of a process cannot change\n");
      abort();
    }
    return;
  }
  ResetGameState();
  PinSettings();
  if (!SCREENWIDTH)
    RS_SetResolution(320, 200);

  W_ReleaseAllWads();
  const std::string main_file = iwad.empty() ? SampleWadPath() : iwad;
  GameMode_t mode;
  vboolean secret;
  CheckIWAD(main_file.c_str(), &mode, &secret);
  D_AddFile(main_file.c_str(), source_iwad);
  D_AddFile(OSTREL_WAD_PATH, source_auto_load);
  for (const std::string &p : pwads)
    D_AddFile(p.c_str(), source_pwad);
  W_Init();
  gamemode = mode;
  gamemission = mode == commercial ? vorn2 : vorn;
  nomusicparm = nosfxparm = vtrue;

  RS_InitRenderer();
  data_loaded = true;
  loaded_files = files;
}

void RS_InitRenderer(void)
{
  PinSettings();
  if (!SCREENWIDTH)
    RS_SetResolution(320, 200);
  V_InitColorTranslation();
  M_Init();
  R_Init();
  R_InitSprites(sprnames);
  R_ExecuteSetViewSize();
  V_SetPalette(0);
  nodrawers = vfalse;
  HU_Init();
  ST_Init();
}

void RS_SetResolution(int width, int height)
{
  PinSettings();
  V_InitMode(VID_MODE32);
  V_FreeScreens();
  SCREENWIDTH = REAL_SCREENWIDTH = width;
  SCREENHEIGHT = REAL_SCREENHEIGHT = height;
  // A pitch longer than the row, so that only the visible pixels count.
  SCREENPITCH = REAL_SCREENPITCH = width * 4 + 32;
  static const int sized[] = {0, 1, 2, 4};
  for (int i : sized) {
    screens[i].not_on_heap = vfalse;
    screens[i].width = width;
    screens[i].height = height;
    screens[i].byte_pitch = SCREENPITCH;
    screens[i].int_pitch = SCREENPITCH / 4;
  }
  R_InitMeltRes();
  R_InitSpritesRes();
  R_InitBuffersRes();
  R_InitPlanesRes();
  R_InitVisplanesRes();
  V_AllocScreens();
  R_InitBuffer(SCREENWIDTH, SCREENHEIGHT);
  R_SetViewSize(screenblocks);
  if (data_loaded)
    R_ExecuteSetViewSize();
}

void RS_SetScreenBlocks(int blocks)
{
  screen_blocks = screenblocks = blocks;
  R_SetViewSize(blocks);
  if (data_loaded)
    R_ExecuteSetViewSize();
}

void RS_StartLevel(int map)
{
  for (int i = 0; i < MAXPLAYERS; i++)
    playeringame[i] = i == 0;
  G_InitNew(sk_medium, 1, map);
  gamestate = GS_LEVEL;
  RS_SetWeapon(0);
}

void RS_RemoveThings(void)
{
  std::vector<mobj_t *> to_remove;
  for (thinker_t *th = P_NextThinker(NULL, th_all); th; th = P_NextThinker(th, th_all))
    if (th->function == P_MobjThinker && (mobj_t *)th != players[0].mo)
      to_remove.push_back((mobj_t *)th);
  for (mobj_t *mo : to_remove)
    P_RemoveMobj(mo);
}

mobj_t *RS_SpawnThing(int type, double x, double y, double angle, uint64_t flags)
{
  mobj_t *mo = P_SpawnMobj((fixed_t)lround(x * FRACUNIT), (fixed_t)lround(y * FRACUNIT), ONFLOORZ,
                           (mobjtype_t)type);
  mo->angle = (angle_t)(int64_t)llround(angle / 360.0 * 4294967296.0);
  mo->flags |= flags;
  return mo;
}

void RS_SetView(double x, double y, double angle, double pitch, double eyeheight)
{
  player_t *player = &players[0];
  mobj_t *mo = player->mo;
  P_UnsetThingPosition(mo);
  mo->x = mo->PrevX = (fixed_t)lround(x * FRACUNIT);
  mo->y = mo->PrevY = (fixed_t)lround(y * FRACUNIT);
  P_SetThingPosition(mo);
  mo->z = mo->PrevZ = mo->subsector->sector->floorheight;
  mo->angle = (angle_t)(int64_t)llround(angle / 360.0 * 4294967296.0);
  mo->pitch = (angle_t)(int64_t)llround(pitch / 360.0 * 4294967296.0);
  player->viewz = mo->z + (fixed_t)lround(eyeheight * FRACUNIT);
}

void RS_SetWeapon(int state, double sx, double sy)
{
  pspdef_t *psp = &players[0].psprites[ps_weapon];
  psp->state = state ? &states[state] : NULL;
  psp->sx = (fixed_t)lround(sx * FRACUNIT);
  psp->sy = (fixed_t)lround(sy * FRACUNIT);
  players[0].psprites[ps_flash].state = NULL;
}

void RS_Render(void)
{
  for (int y = 0; y < SCREENHEIGHT; y++)
    memset(screens[0].data + (size_t)y * screens[0].byte_pitch, 0, (size_t)SCREENWIDTH * 4);
  if (setsizeneeded)
    R_ExecuteSetViewSize();
  gametic++;
  R_InterpolateView(&players[0]);
  R_ClearStats();
  R_RenderPlayerView(&players[0]);
}

bool RS_SetDrawingThread(bool on)
{
  SMP_Free();
  use_smp_default = on;
  SMP_Init();
  return use_smp == (vboolean)on;
}

int RS_Width(void) { return SCREENWIDTH; }
int RS_Height(void) { return SCREENHEIGHT; }

uint32_t RS_Pixel(int x, int y)
{
  const uint32_t *row = (const uint32_t *)(screens[0].data + (size_t)y * screens[0].byte_pitch);
  return row[x] & 0xFFFFFF;
}

std::string RS_MD5(void)
{
  MD5Context ctx;
  MD5Init(&ctx);
  for (int y = 0; y < SCREENHEIGHT; y++)
    MD5Update(&ctx, screens[0].data + (size_t)y * screens[0].byte_pitch, (size_t)SCREENWIDTH * 4);
  unsigned char digest[16];
  MD5Final(digest, &ctx);
  char hex[33];
  for (int i = 0; i < 16; i++)
    snprintf(hex + 2 * i, 3, "%02x", digest[i]);
  return hex;
}

bool RS_WritePNG(const std::string &path)
{
  std::vector<byte> rgb((size_t)SCREENWIDTH * SCREENHEIGHT * 3);
  size_t k = 0;
  for (int y = 0; y < SCREENHEIGHT; y++)
    for (int x = 0; x < SCREENWIDTH; x++) {
      uint32_t p = RS_Pixel(x, y);
      rgb[k++] = (byte)(p >> 16);
      rgb[k++] = (byte)(p >> 8);
      rgb[k++] = (byte)p;
    }
  return I_WritePNG(path.c_str(), rgb.data(), SCREENWIDTH, SCREENHEIGHT) == 0;
}

int RS_KeyCode(const std::string &name)
{
  const std::string n = name == "enter" ? "return" : name;
  for (int k = SDLK_FIRST + 1; k < SDLK_LAST; k++)
    if (n == SDL_GetKeyName((SDLKey)k))
      return k;
  return -1;
}

bool RS_PostKeys(const std::string &names, std::string *err)
{
  nodrawers = vfalse;
  size_t start = 0;
  while (start <= names.size()) {
    size_t end = names.find(',', start);
    std::string name = names.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!name.empty()) {
      int key = RS_KeyCode(name);
      if (key < 0) {
        if (err)
          *err = "no key is named \"" + name + "\"";
        return false;
      }
      PostKey(ev_keydown, key);
      PostKey(ev_keyup, key);
    }
    if (end == std::string::npos)
      break;
    start = end + 1;
  }
  return true;
}

void RS_RunTics(int n)
{
  // The main loop's pass on a clock moved n tics on, with no frame drawn.
  vboolean drawing = !nodrawers;
  nodrawers = vtrue;
  D_RunHeadless(n);
  nodrawers = !drawing;
}

bool RS_LeaveIntermission(void)
{
  for (int i = 0; i < 100 && gamestate == GS_INTERMISSION; i++) {
    PostKey(ev_keydown, key_use);
    RS_RunTics(1);
    PostKey(ev_keyup, key_use);
    if (gamestate == GS_INTERMISSION)
      RS_RunTics(1);
  }
  return gamestate != GS_INTERMISSION;
}

void RS_RenderFrame(void)
{
  for (int y = 0; y < SCREENHEIGHT; y++)
    memset(screens[0].data + (size_t)y * screens[0].byte_pitch, 0, (size_t)SCREENWIDTH * 4);
  if (setsizeneeded)
    R_ExecuteSetViewSize();
  // Nothing of a level is drawn before its first tic.
  if (gametic == basetic)
    gametic++;
  nodrawers = vfalse;
  render_wipescreen = 0;  // a melt would wait for a clock that stands still
  D_Display();
}

bool RS_ReadPNG(const std::string &path, int *width, int *height, std::vector<uint32_t> *pixels)
{
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return false;
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
    return false;
  *width = (int)image.width;
  *height = (int)image.height;
  pixels->resize((size_t)image.width * image.height);
  for (size_t i = 0; i < pixels->size(); i++)
    (*pixels)[i] = (uint32_t)rgb[3 * i] << 16 | (uint32_t)rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
  return true;
}

void RS_ExpectGolden(const std::string &name, const std::string &md5)
{
  const std::string path = std::string(OSTREL_SOURCE_DIR) + "/tests/golden/" + name + ".png";
  const std::string now = RS_MD5();
  if (getenv("OSTREL_UPDATE_GOLDEN")) {
    EXPECT_TRUE(RS_WritePNG(path)) << path;
    printf("golden %s %s\n", name.c_str(), now.c_str());
    return;
  }
  int w = 0, h = 0;
  std::vector<uint32_t> kept;
  ASSERT_TRUE(RS_ReadPNG(path, &w, &h, &kept)) << path;
  ASSERT_EQ(w, SCREENWIDTH) << name;
  ASSERT_EQ(h, SCREENHEIGHT) << name;
  int differ = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      differ += kept[(size_t)y * w + x] != RS_Pixel(x, y);
  if (differ) {
    std::string out = MakeTempDir() + "/" + name + ".png";
    RS_WritePNG(out);
    ADD_FAILURE() << name << ": " << differ << " pixels differ from the kept picture; this frame is " << out;
  }
  EXPECT_EQ(now, md5) << name;
}
