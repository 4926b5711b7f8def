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
#include "f_wipe.h"
#include "gl_2d.h"
#include "gl_api.h"
#include "gl_gamma.h"
#include "gl_main.h"
#include "gl_texture.h"
#include "g_compat.h"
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
#include <cstdint>
#include "am_map.h"
#include "d_deh.h"
#include "gl_surface.h"
#include "i_capture.h"
#include "m_settings.h"
#include "p_walkcam.h"
#include "r_patch.h"
#include "s_sound.h"
#include "r_screenmultiply.h"
#include "sounds.h"
#include "tables.h"
#include "vtypes.h"
#include "v_video.h"
#include "test_support.h"
#include "w_wad.h"
#include "wad_fixtures.h"
#include "wadwriter.h"
#include "xvfb.h"

namespace {

// Set once the data files are in place. Until then the size functions only record a view size, and
// RS_InitRenderer applies it.
bool data_loaded;
// PinSettings writes this back into screenblocks each time it runs, so a size chosen with
// RS_SetScreenBlocks outlives later changes of resolution or video mode.
int screen_blocks = 11;
std::vector<std::string> loaded_files;

RS_VideoMode video_mode = RS_MODE_SOFTWARE;
bool window_open;
// The frame read back in the OpenGL modes, as 0x00RRGGBB.
std::vector<uint32_t> gl_frame;
int gl_frame_width, gl_frame_height;

// The settings of the OpenGL modes that decide pixels.
void PinGLSettings(void)
{
  gl_texture_filter = gl_sprite_filter = gl_patch_filter = 0;
  gl_texture_filter_anisotropic = 0;
  render_multisampling = 0;
  gl_ztrick = 0;
  gl_lightmode_default = 0;
  gl_hardware_gamma = 0;
  gl_compatibility = 0;
  gl_vsync = 0;
  try_to_reduce_cpu_cache_misses = 0;
  use_fullscreen = desired_fullscreen = 0;
}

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
  // The rows stand in the same order as the flat names in RS_WriteFixtureWad, so colour 1 is blue
  // in both.
  static const int rgb[3][3] = {{255, 0, 0}, {0, 0, 255}, {0, 255, 0}};
  static int index[3] = {-1, -1, -1};
  // The search through the palette is done once per colour; -1 marks an index not looked up yet.
  if (index[colour] < 0) {
    std::vector<uint8_t> pal = PG_Playpal();
    index[colour] = V_BestColor(pal.data(), rgb[colour][0], rgb[colour][1], rgb[colour][2]);
  }
  return index[colour];
}

uint32_t RS_FlatColourPixel(int colour)
{
  // The top byte is dropped so that the value can be compared directly with what RS_Pixel returns.
  return VID_PAL32(RS_FlatColourIndex(colour)) & 0xFFFFFF;
}

std::string RS_WriteFixtureWad(const std::vector<std::pair<std::string, std::string>> &maps,
                               const std::vector<ww_lump_t> &extra)
{
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  WW_AddMarker(&wad, "F_START");
  static const char *const names[] = {"RSRED", "RSBLUE", "RSGREEN"};
  // A flat is 64 x 64 bytes, one palette index per pixel, which gives the 4096.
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
    // The steps run in order and stop at the first that fails, whose message is in err. The
    // failure is recorded against the running test, and the remaining maps are still added.
    if (!MB_ParseText(m.second, &map, &err) || !MB_Build(&map, &level, &err) ||
        !MB_WriteLevel(&level, m.first, MB_NODES_CLASSIC, MB_GL_NONE, &wad, nullptr, &err))
      ADD_FAILURE() << "fixture map " << m.first << ": " << err;
  }
  for (const ww_lump_t &l : extra)
    WW_AddLump(&wad, l.name, l.data);
  return WriteWad(MakeTempDir() + "/fixture.wad", wad);
}

void RS_LoadFixtureData(void)
{
  // The list is kept for the whole process, because RS_LoadData aborts when a later call names
  // different files; every call here must pass the same path.
  static std::vector<std::string> pwads;
  if (pwads.empty()) {
    RS_SetResolution(320, 200);
    pwads = {RS_WriteFixtureWad({})};
  }
  RS_LoadData(pwads);
}

void RS_LoadData(const std::vector<std::string> &pwads, const std::string &iwad, const std::string &resource)
{
  std::vector<std::string> files = pwads;
  files.push_back(iwad);
  files.push_back(resource);
  if (data_loaded) {
    // The comparison covers the order as well as the names, and it uses the arguments as given: an
    // empty iwad and the sample WAD's own path count as different.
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

  // Files of an earlier load are let go before the new list is built. The main file is added
  // first, then the resource file, then the PWADs in the caller's order, and W_Init reads them
  // only after all have been added.
  W_ReleaseAllWads();
  const std::string main_file = iwad.empty() ? SampleWadPath() : iwad;
  GameMode_t mode;
  vboolean secret;
  CheckIWAD(main_file.c_str(), &mode, &secret);
  D_AddFile(main_file.c_str(), source_iwad);
  D_AddFile(resource.empty() ? OSTREL_WAD_PATH : resource.c_str(), source_auto_load);
  for (const std::string &p : pwads)
    D_AddFile(p.c_str(), source_pwad);
  W_Init();
  gamemode = mode;
  // Only the commercial mode selects vorn2; every other mode is treated as vorn.
  gamemission = mode == commercial ? vorn2 : vorn;
  nomusicparm = nosfxparm = vtrue;

  RS_InitRenderer();
  // Set last, so the resolution calls made during the set-up above do not touch a renderer that is
  // not ready.
  data_loaded = true;
  loaded_files = files;
}

void RS_InitRenderer(void)
{
  PinSettings();
  if (!SCREENWIDTH)
    RS_SetResolution(320, 200);
  V_InitColorTranslation();
  {
    // The lock's scope is this block alone: it is held through M_Init and R_Init and released
    // before the sprites are set up.
    TranMapFileLock lock;
    M_Init();
    R_Init();
  }
  R_InitSprites(sprnames);
  R_ExecuteSetViewSize();
  V_SetPalette(0);
  nodrawers = vfalse;
  HU_Init();
  ST_Init();
}

static void UpdateWindowMode(int width, int height)
{
  // Static, so the text is still there after this call returns.
  static char resolution[32];
  snprintf(resolution, sizeof(resolution), "%dx%d", width, height);
  screen_resolution = resolution;
  default_videomode = video_mode == RS_MODE_GL ? "gl" : "32bit";
  use_gl_surface = video_mode == RS_MODE_SURFACE;
  PinSettings();
  PinGLSettings();
  // This is needed only while there is no window surface. CloseWindow sets screen back to NULL, so
  // a window opened again passes through here once more.
  if (!screen)
    I_InitScreenResolution();
  I_UpdateVideoMode();
  // A frame read at the old size is dropped; until the next one is read, RS_Pixel gives 0 in the
  // modes that read back.
  gl_frame.clear();
}

void RS_SetResolution(int width, int height)
{
  // With a window open the engine's own video code sets the sizes and buffers. The rest of this
  // function does that work for the mode without a window.
  if (window_open) {
    UpdateWindowMode(width, height);
    return;
  }
  PinSettings();
  V_InitMode(VID_MODE32);
  // The old buffers are freed before the sizes change, and V_AllocScreens makes new ones only
  // after every size and pitch below has been set.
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
    // The same pitch counted in 32-bit pixels: a width of 320 gives (1280 + 32) / 4 = 328.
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
  // Before the data is loaded only the request from R_SetViewSize stands, since drawing the border
  // needs lumps.
  if (data_loaded) {
    R_ExecuteSetViewSize();
    R_FillBackScreen();  // as the status bar does for a new resolution
  }
}

void RS_SetScreenBlocks(int blocks)
{
  // Both variables are set, as the next PinSettings would otherwise put the old size back.
  screen_blocks = screenblocks = blocks;
  R_SetViewSize(blocks);
  if (data_loaded) {
    R_ExecuteSetViewSize();
    R_FillBackScreen();  // as the frame driver does after a size change
  }
}

void RS_SetCompatibilityLevel(int level)
{
  // A negative level stands for best_compatibility. The options in comp are reset to their
  // defaults only for levels above parnix_1_compatibility, and G_Compatibility runs last because
  // it works on the level and options chosen here.
  compatibility_level = level < 0 ? best_compatibility : level;
  if (compatibility_level > parnix_1_compatibility)
    memcpy(comp, default_comp, sizeof(comp));
  G_Compatibility();
}

void RS_StartLevel(int map)
{
  // Only player 0 takes part, which is the player that the view and weapon functions work on.
  for (int i = 0; i < MAXPLAYERS; i++)
    playeringame[i] = i == 0;
  G_InitNew(sk_medium, 1, map);
  gamestate = GS_LEVEL;
  // State 0 takes the weapon off the screen, so that it covers no part of the view unless a test
  // asks for it.
  RS_SetWeapon(0);
}

void RS_RemoveThings(void)
{
  // The things are collected first and removed in a second pass, so that removal cannot disturb
  // the walk along the thinker list. Player 0's own thing stays, because the view is drawn from
  // it.
  std::vector<mobj_t *> to_remove;
  for (thinker_t *th = P_NextThinker(NULL, th_all); th; th = P_NextThinker(th, th_all))
    if (th->function == P_MobjThinker && (mobj_t *)th != players[0].mo)
      to_remove.push_back((mobj_t *)th);
  for (mobj_t *mo : to_remove)
    P_RemoveMobj(mo);
}

mobj_t *RS_SpawnThing(int type, double x, double y, double angle, uint64_t flags)
{
  // Map units become 16.16 fixed point, rounded to the nearest step: 1.5 turns into 98304. The
  // thing is placed on the floor at that point.
  mobj_t *mo = P_SpawnMobj((fixed_t)lround(x * FRACUNIT), (fixed_t)lround(y * FRACUNIT), ONFLOORZ,
                           (mobjtype_t)type);
  // A full turn is 2^32, so 90 degrees is 0x40000000. Going through a signed 64-bit integer lets
  // negative angles wrap: -90 becomes 0xC0000000, and 360 becomes 0.
  mo->angle = (angle_t)(int64_t)llround(angle / 360.0 * 4294967296.0);
  // The flags are added to those the type already has; none can be taken away here.
  mo->flags |= flags;
  return mo;
}

void RS_SetView(double x, double y, double angle, double pitch, double eyeheight)
{
  player_t *player = &players[0];
  mobj_t *mo = player->mo;
  // The thing must be unlinked while its old position still stands, since its place in the map's
  // lists follows from it, and linked again after the move.
  P_UnsetThingPosition(mo);
  // The previous position is set along with the new one, so that interpolation has no movement to
  // smooth out.
  mo->x = mo->PrevX = (fixed_t)lround(x * FRACUNIT);
  mo->y = mo->PrevY = (fixed_t)lround(y * FRACUNIT);
  P_SetThingPosition(mo);
  // The floor height comes from the subsector, which is the right one only after
  // P_SetThingPosition has run.
  mo->z = mo->PrevZ = mo->subsector->sector->floorheight;
  mo->angle = (angle_t)(int64_t)llround(angle / 360.0 * 4294967296.0);
  mo->pitch = (angle_t)(int64_t)llround(pitch / 360.0 * 4294967296.0);
  // The eye height is measured from the floor under the new position, not from 0.
  player->viewz = mo->z + (fixed_t)lround(eyeheight * FRACUNIT);
}

void RS_SetWeapon(int state, double sx, double sy)
{
  pspdef_t *psp = &players[0].psprites[ps_weapon];
  psp->state = state ? &states[state] : NULL;
  psp->sx = (fixed_t)lround(sx * FRACUNIT);
  psp->sy = (fixed_t)lround(sy * FRACUNIT);
  // The muzzle flash is removed whatever the weapon state is, so a flash left from an earlier shot
  // does not show.
  players[0].psprites[ps_flash].state = NULL;
}

// Clears the frame about to be drawn to black.
static void ClearFrame(void)
{
  if (V_GetMode() == VID_MODEGL) {
    glapi.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glapi.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // The clear colour is state of the context and would stay black for later clears, so it is set
    // to this other value once the frame has been cleared.
    glapi.ClearColor(0.0f, 0.5f, 0.5f, 1.0f);
    return;
  }
  if (!screens[0].data)
    return;
  // Rows are cleared one at a time over the visible width, leaving the padding at the end of each
  // pitch untouched.
  for (int y = 0; y < SCREENHEIGHT; y++)
    memset(screens[0].data + (size_t)y * screens[0].byte_pitch, 0, (size_t)SCREENWIDTH * 4);
  V_MarkDrawn(0, 0, 0, SCREENWIDTH, SCREENHEIGHT);
}

static bool ReadPresentedFrame(void)
{
  const byte *rgb = glq_ReadScreen();
  // The old frame is emptied before the result is tested, so a failed read leaves no earlier
  // picture behind to be taken for the new one.
  gl_frame.clear();
  if (!rgb)
    return false;
  gl_frame_width = REAL_SCREENWIDTH;
  gl_frame_height = REAL_SCREENHEIGHT;
  gl_frame.resize((size_t)gl_frame_width * gl_frame_height);
  // The three bytes 0x12, 0x34, 0x56 become 0x00123456, the form RS_Pixel also gives for the
  // software frame.
  for (size_t i = 0; i < gl_frame.size(); i++)
    gl_frame[i] = (uint32_t)rgb[3 * i] << 16 | (uint32_t)rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
  return true;
}

// The OpenGL modes read the presented frame back; the plain window's frame
// is screen 0 itself.
static bool ReadsBack(void)
{
  return window_open && video_mode != RS_MODE_WINDOW;
}

bool RS_PresentAndRead(void)
{
  if (!window_open)
    return false;
  // The frame has to be presented first, because the read takes what was presented.
  I_FinishUpdate();
  return ReadsBack() ? ReadPresentedFrame() : true;
}

void RS_Render(void)
{
  // Anything the renderer does not cover is therefore black instead of the previous frame's
  // pixels.
  ClearFrame();
  // A size change is only noted when it is requested; it has to be carried out before the view is
  // set up.
  if (setsizeneeded)
    R_ExecuteSetViewSize();
  // The counter is moved on by hand, as no game tic is run for this frame.
  gametic++;
  R_InterpolateView(&players[0]);
  R_ClearStats();
  R_RenderPlayerView(&players[0]);
  if (window_open)
    RS_PresentAndRead();
}

bool RS_SetDrawingThread(bool on)
{
  // The drawing thread is taken down before the setting changes and set up again after it. The
  // result is false when the renderer did not end up in the state asked for.
  SMP_Free();
  use_smp_default = on;
  SMP_Init();
  return use_smp == (vboolean)on;
}

int RS_Width(void) { return SCREENWIDTH; }
int RS_Height(void) { return SCREENHEIGHT; }

uint32_t RS_Pixel(int x, int y)
{
  // Coordinates are not checked and must lie within the frame. In the modes that read back, a
  // missing frame reads as black.
  if (ReadsBack())
    return gl_frame.empty() ? 0 : gl_frame[(size_t)y * gl_frame_width + x];
  const uint32_t *row = (const uint32_t *)(screens[0].data + (size_t)y * screens[0].byte_pitch);
  return row[x] & 0xFFFFFF;
}

std::vector<uint32_t> RS_Frame(void)
{
  std::vector<uint32_t> f;
  f.reserve((size_t)SCREENWIDTH * SCREENHEIGHT);
  for (int y = 0; y < SCREENHEIGHT; y++)
    for (int x = 0; x < SCREENWIDTH; x++)
      f.push_back(RS_Pixel(x, y));
  return f;
}

std::string RS_MD5(void)
{
  MD5Context ctx;
  MD5Init(&ctx);
  if (ReadsBack()) {
    // The same bytes as the software frame's: 0x00RRGGBB words, little-endian.
    std::vector<uint32_t> frame = gl_frame;
    // A missing frame is filled up with zeros, so the hash still covers exactly width x height
    // pixels.
    frame.resize((size_t)SCREENWIDTH * SCREENHEIGHT);
    MD5Update(&ctx, (const unsigned char *)frame.data(), frame.size() * 4);
  } else {
    // Only the visible part of each row is hashed, so the sum does not depend on the pitch.
    for (int y = 0; y < SCREENHEIGHT; y++)
      MD5Update(&ctx, screens[0].data + (size_t)y * screens[0].byte_pitch, (size_t)SCREENWIDTH * 4);
  }
  unsigned char digest[16];
  MD5Final(digest, &ctx);
  char hex[33];
  // Each step writes two digits and a terminator, which the next step overwrites; the last
  // terminator lands in hex[32], hence the 33 bytes.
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
  // SDL's name for the key is "return", so "enter" is accepted as another word for it.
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
  // The names are split at commas and empty ones are skipped, so "a,,b" posts two keys. An unknown
  // name ends the loop with false, but the keys before it have already been posted.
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
  // Drawing is put back as the caller had it, whether it was on or off.
  nodrawers = !drawing;
}

bool RS_LeaveIntermission(void)
{
  // The limit of 100 presses, at most 200 tics, keeps a test from hanging when the intermission
  // does not end.
  for (int i = 0; i < 100 && gamestate == GS_INTERMISSION; i++) {
    PostKey(ev_keydown, key_use);
    RS_RunTics(1);
    // The key is released between presses, and a tic is run with it up, so that the next press
    // counts as a new one.
    PostKey(ev_keyup, key_use);
    if (gamestate == GS_INTERMISSION)
      RS_RunTics(1);
  }
  return gamestate != GS_INTERMISSION;
}

void RS_RenderFrame(void)
{
  // This clear is the only difference from RS_RenderFrameOver, which draws on top of whatever the
  // frame already holds.
  ClearFrame();
  RS_RenderFrameOver();
}

void RS_RenderFrameOver(void)
{
  if (setsizeneeded)
    R_ExecuteSetViewSize();
  // Nothing of a level is drawn before its first tic.
  if (gametic == basetic)
    gametic++;
  nodrawers = vfalse;
  render_wipescreen = 0;  // a melt would wait for a clock that stands still
  // Without the melt a frame that changes the game state is not presented.
  wipegamestate = gamestate;
  D_Display();
  // D_Display does the presenting itself, so only the read is left to do here.
  if (ReadsBack())
    ReadPresentedFrame();
}

bool RS_ReadPNG(const std::string &path, int *width, int *height, std::vector<uint32_t> *pixels)
{
  png_image image = {};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return false;
  // The format has to be chosen before PNG_IMAGE_SIZE is used, as the size depends on it; with
  // this one libpng converts any picture to three bytes per pixel. The caller's outputs are
  // written only after the whole picture has been read.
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

// The frame against a kept picture and its MD5.
static void ExpectKeptPicture(const std::string &name, const std::string &path, const std::string &md5,
                              int allowed = 0)
{
  // An assertion that fails below returns from this function only; the calling test carries on.
  int w = 0, h = 0;
  std::vector<uint32_t> kept;
  ASSERT_TRUE(RS_ReadPNG(path, &w, &h, &kept)) << path;
  ASSERT_EQ(w, SCREENWIDTH) << name;
  ASSERT_EQ(h, SCREENHEIGHT) << name;
  int differ = 0;
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++)
      differ += kept[(size_t)y * w + x] != RS_Pixel(x, y);
  // With allowed = 5, no differing pixel leads to the MD5 comparison, 3 are reported and accepted
  // without it, and 6 fail the test, leave the frame as a PNG for inspection, and still have the
  // MD5 compared.
  if (differ > allowed) {
    std::string out = MakeTempDir() + "/" + name + ".png";
    RS_WritePNG(out);
    ADD_FAILURE() << name << ": " << differ << " pixels differ from the kept picture; this frame is " << out;
  }
  if (differ && differ <= allowed) {
    printf("%s: %d pixels differ from the kept picture, as allowed: MD5 not compared\n", name.c_str(), differ);
    return;
  }
  EXPECT_EQ(RS_MD5(), md5) << name;
}

void RS_ExpectGolden(const std::string &name, const std::string &md5)
{
  const std::string path = std::string(OSTREL_SOURCE_DIR) + "/tests/golden/" + name + ".png";
  // With this variable set, the frame replaces the kept picture instead of being compared with it,
  // and its MD5 is printed so that it can be copied into the test.
  if (getenv("OSTREL_UPDATE_GOLDEN")) {
    EXPECT_TRUE(RS_WritePNG(path)) << path;
    printf("golden %s %s\n", name.c_str(), RS_MD5().c_str());
    return;
  }
  ExpectKeptPicture(name, path, md5);
}

//
// The OpenGL modes
//

const std::string &RS_Display(void)
{
  static std::string display;
  static bool tried;
  if (!tried) {
    // Set before the attempt, so a server that could not be started is not tried again by every
    // later test; they get the empty name at once.
    tried = true;
    // A child process of a test takes its parent's server; else one of our
    // own, large enough for the 1920x1080 window of the benchmarks.
    if (const char *d = getenv("OSTREL_TEST_DISPLAY"))
      display = d;
    else
      display = StartXvfb(2048, 1280);
  }
  return display;
}

static void CloseWindow(void)
{
  if (!window_open)
    return;
  // The OpenGL objects are released while their context still exists, which ends with SDL's video
  // subsystem below.
  if (V_GetMode() == VID_MODEGL) {
    glq_CleanMemory();
    glq_CleanStaticMemory();
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  screen = NULL;
  // These names and surfaces belonged to the context that has just gone, so they are reset and the
  // next window creates its own.
  vid_8ingl.enabled = 0;
  vid_8ingl.screen = vid_8ingl.surface = NULL;
  vid_8ingl.texid = 0;
  vid_8ingl.pboids[0] = vid_8ingl.pboids[1] = 0;
  // Screens whose memory is not on the heap point into buffers that went with the window. Their
  // pointers are dropped, while heap screens keep theirs.
  for (screeninfo_t &s : screens)
    if (s.not_on_heap) {
      s.data = NULL;
      s.not_on_heap = vfalse;
    }
  window_open = false;
  gl_frame.clear();
}

// SDL's video on the private display; false, with *why beginning with
// `what`, when there is none.
static bool ProbeWindow(std::string *why, const std::string &what = "no window: ")
{
  const std::string &display = RS_Display();
  if (display.empty()) {
    *why = what + "no private X server (Xvfb) could be started";
    return false;
  }
  // SDL reads both variables when its video starts, so they must be set before SDL_InitSubSystem.
  setenv("DISPLAY", display.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) {
    *why = what + "SDL video: " + SDL_GetError();
    return false;
  }
  return true;
}

// Whether SDL can make an OpenGL window on the display at all.
static bool ProbeContext(std::string *why)
{
  if (!ProbeWindow(why, "no OpenGL context: "))
    return false;
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // A small trial window is enough to find out whether a context can be made; UpdateWindowMode
  // then sets the real size.
  if (!SDL_SetVideoMode(64, 64, 32, SDL_OPENGL)) {
    *why = std::string("no OpenGL context: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  typedef const GLubyte *(APIENTRY * get_string_f)(GLenum);
  // The function is looked up through SDL because this probe comes before the engine's video code
  // has set up the window.
  get_string_f get_string = (get_string_f)SDL_GL_GetProcAddress("glGetString");
  if (!get_string || !get_string(GL_VERSION)) {
    *why = "no OpenGL context: the context reports no GL_VERSION";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  return true;
}

bool RS_SetVideoMode(RS_VideoMode mode, std::string *why)
{
  std::string reason;
  // Callers may pass no string; the reason then goes into a local one, so the probes need no test
  // for null.
  if (!why)
    why = &reason;
  // The current size carries over to the new mode, and 320 x 200 is used when none has been set
  // yet.
  const int width = SCREENWIDTH > 0 ? SCREENWIDTH : 320, height = SCREENHEIGHT > 0 ? SCREENHEIGHT : 200;
  if (mode == RS_MODE_SOFTWARE) {
    // The window must be closed first: while window_open is true, RS_SetResolution would take the
    // window's path instead of allocating software screens.
    CloseWindow();
    video_mode = mode;
    RS_SetResolution(width, height);
    return true;
  }
  // The probe is made only when no window is open yet. When it fails, the mode in use stays as it
  // was.
  if (!window_open && !(mode == RS_MODE_WINDOW ? ProbeWindow(why) : ProbeContext(why)))
    return false;
  video_mode = mode;
  window_open = true;
  UpdateWindowMode(width, height);
  return true;
}

RS_VideoMode RS_GetVideoMode(void)
{
  return video_mode;
}

std::string RS_GLVersion(void)
{
  if (!window_open || !glq_APILoaded())
    return "";
  const GLubyte *v = glapi.GetString(GL_VERSION);
  return v ? (const char *)v : "";
}

// A PNG with the GL_VERSION in a text chunk.
static bool WriteGLGolden(const std::string &path, const std::string &version)
{
  FILE *f = fopen(path.c_str(), "wb");
  if (!f)
    return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png ? png_create_info_struct(png) : NULL;
  // libpng reports errors by jumping back to this setjmp, which then returns a nonzero value. That
  // makes ok false and leads straight to the clean-up below.
  bool ok = png && info && !setjmp(png_jmpbuf(png));
  if (ok) {
    png_init_io(png, f);
    png_set_IHDR(png, info, (png_uint_32)SCREENWIDTH, (png_uint_32)SCREENHEIGHT, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_text text = {};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = (png_charp) "GL_VERSION";
    text.text = (png_charp)version.c_str();
    // The text is set before png_write_info, so it is stored ahead of the pixels, where
    // GoldenGLVersion finds it by reading only the header part.
    png_set_text(png, info, &text, 1);
    png_write_info(png, info);
    std::vector<png_byte> row((size_t)SCREENWIDTH * 3);
    for (int y = 0; y < SCREENHEIGHT; y++) {
      for (int x = 0; x < SCREENWIDTH; x++) {
        uint32_t p = RS_Pixel(x, y);
        row[3 * x] = (png_byte)(p >> 16);
        row[3 * x + 1] = (png_byte)(p >> 8);
        row[3 * x + 2] = (png_byte)p;
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, info);
  }
  png_destroy_write_struct(&png, &info);
  fclose(f);
  return ok;
}

// The GL_VERSION text of a kept picture, "" when it has none.
static std::string GoldenGLVersion(const std::string &path)
{
  FILE *f = fopen(path.c_str(), "rb");
  if (!f)
    return "";
  std::string version;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png ? png_create_info_struct(png) : NULL;
  // A file that libpng cannot read ends up here again with a nonzero value and skips the block, so
  // no error leaves this function.
  if (png && info && !setjmp(png_jmpbuf(png))) {
    png_init_io(png, f);
    png_read_info(png, info);
    png_textp texts = NULL;
    int count = png_get_text(png, info, &texts, NULL);
    for (int i = 0; i < count; i++)
      if (!strcmp(texts[i].key, "GL_VERSION"))
        version = texts[i].text;
  }
  png_destroy_read_struct(&png, &info, NULL);
  fclose(f);
  return version;
}

void RS_ExpectGLGolden(const std::string &name, const std::string &md5, int allowed)
{
  const std::string path = std::string(OSTREL_SOURCE_DIR) + "/tests/golden/gl/" + name + ".png";
  const std::string version = RS_GLVersion();
  if (getenv("OSTREL_UPDATE_GOLDEN")) {
    EXPECT_TRUE(WriteGLGolden(path, version)) << path;
    printf("golden gl/%s %s\n", name.c_str(), RS_MD5().c_str());
    return;
  }
  const std::string kept_version = GoldenGLVersion(path);
  // Different OpenGL drivers may draw slightly different pixels, so pictures are compared only
  // under the version that drew the kept one. Otherwise a note is printed and the test does not
  // fail.
  if (kept_version != version) {
    printf("%s: the kept picture was drawn under GL_VERSION \"%s\", this context is \"%s\": "
           "picture and MD5 not compared\n",
           name.c_str(), kept_version.c_str(), version.c_str());
    return;
  }
  ExpectKeptPicture(name, path, md5, allowed);
}
