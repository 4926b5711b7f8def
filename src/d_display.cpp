// Frame composition, the screen wipe between game states, and the global
// hot keys.

#include "d_display.h"

#include "am_map.h"
#include <cstdint>
#include <cstddef>
#include "d_player.h"
#include "g_compat.h"
#include "info.h"
#include "m_fixed.h"
#include "m_md5.h"
#include "p_mobj.h"
#include "p_user.h"
#include "sounds.h"
#include "vtypes.h"
#include "d_loop.h"
#include "d_strings.h"
#include "d_title.h"
#include "f_finale.h"
#include "f_wipe.h"
#include "g_demo.h"
#include "g_game.h"
#include "g_level.h"
#include "gl_main.h"
#include "gl_preprocess.h"
#include "hu_stuff.h"
#include "i_input.h"
#include "i_system.h"
#include "i_timer.h"
#include "i_video.h"
#include "m_configvars.h"
#include "m_menu.h"
#include "m_misc.h"
#include "m_settings.h"
#include "p_walkcam.h"
#include "r_fps.h"
#include "r_main.h"
#include "s_sound.h"
#include "st_stuff.h"
#include "v_palette.h"
#include "d_deh.h"
#include "g_state.h"
#include "gl_2d.h"
#include "gl_gamma.h"
#include "gl_surface.h"
#include "gl_texture.h"
#include "i_capture.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_data.h"
#include "r_patch.h"
#include "r_plane.h"
#include "r_things.h"
#include "r_screenmultiply.h"
#include "tables.h"
#include "v_patch.h"
#include "w_wad.h"
#include "v_video.h"
#include "wi_stuff.h"

// Turns input events into actions and the state of the game into finished frames. D_RespondToEvent
// offers an event to the menus, the hot keys of D_Responder and the game's own responder, while
// D_Display draws one frame according to gamestate. The two meet in shared globals such as doSkip,
// automapmode and menuactive, which the keys change and the next frame reads. A frame whose
// gamestate differs from wipegamestate is shown through D_Wipe instead of being presented
// directly.
gamestate_t wipegamestate = GS_DEMOSCREEN;
vboolean wasWiped;
static const char *const showalive_messages[3] = {
  "Show Alive Monsters off",
  "Show Alive Monsters (mode 1) on",
  "Show Alive Monsters (mode 2) on",
};

static void D_OpenMenuSound(void)
{
  // A null origin makes the sound belong to no object in the level, so it is not placed in space.
  S_StartSound(NULL, sfx_swtchn);
}

// The game speed keys act only where changing the clock cannot desync a
// network game.
static vboolean D_SpeedKey(int key)
{
  // A refusal is not final: D_Responder goes on comparing the key, and later responders may still
  // take it.
  if (netgame && !demoplayback)
    return vfalse;
  if (key == key_speed_default)
    realtic_clock_rate = 100;
  else if (key == key_speed_up)
    realtic_clock_rate = StepwiseSum(realtic_clock_rate, 1, speed_step, 3, 10000, 100);
  else
    realtic_clock_rate = StepwiseSum(realtic_clock_rate, -1, speed_step, 3, 10000, 100);
  I_Init2();
  return vtrue;
}

vboolean D_Responder(event_t *ev)
{
  // Key releases are refused too, so a hot key acts on the press alone.
  if (menuactive || ev->type != ev_keydown)
    return vfalse;
  int key = ev->data1;
  vboolean single_demo = demoplayback && singledemo;

  if (key == key_autorun) {
    autorun = !autorun;
    return vtrue;
  }
  if (key == key_help) {
    M_StartControlPanel();
    M_SetCurrentMenu(&HelpDef);
    itemOn = 0;
    D_OpenMenuSound();
    return vtrue;
  }
  if (key == key_savegame) {
    M_StartControlPanel();
    D_OpenMenuSound();
    M_SaveGame(0);
    return vtrue;
  }
  if (key == key_loadgame) {
    M_StartControlPanel();
    D_OpenMenuSound();
    M_LoadGame(0);
    return vtrue;
  }
  if (key == key_soundvolume) {
    M_StartControlPanel();
    M_SetCurrentMenu(&SoundDef);
    itemOn = 0;
    D_OpenMenuSound();
    return vtrue;
  }
  if (key == key_quicksave) {
    D_OpenMenuSound();
    M_QuickSave();
    return vtrue;
  }
  if (key == key_endgame) {
    D_OpenMenuSound();
    M_EndGame(0);
    return vtrue;
  }
  if (key == key_messages) {
    M_ChangeMessages(0);
    D_OpenMenuSound();
    return vtrue;
  }
  if (key == key_quickload) {
    D_OpenMenuSound();
    M_QuickLoad();
    return vtrue;
  }
  if (key == key_quit) {
    D_OpenMenuSound();
    M_QuitVORN(0);
    return vtrue;
  }
  if (key == key_gamma) {
    // The level runs from 0 to 32 and wraps, so 31 gives 32 and 32 gives 0. As this branch does
    // not return, the event stays untaken unless a later comparison matches it.
    if (V_GetMode() == VID_MODEGL && gl_hardware_gamma) {
      // Hardware gamma acts and lets the comparison go on.
      if (++useglgamma > 32)
        useglgamma = 0;
      P_Printf(consoleplayer, "Gamma correction level %d", useglgamma);
      glq_SetGammaRamp(useglgamma);
    } else {
      if (++usegamma > 4)
        usegamma = 0;
      // The table holds the addresses of the string pointers, so a text replaced at run time is
      // the one echoed. Level 4 has no entry, and the test below keeps the index inside the table.
      static const char *const *const messages[4] = {&s_GAMMALVL0, &s_GAMMALVL1, &s_GAMMALVL2,
                                                     &s_GAMMALVL3};
      if (usegamma < 4)
        P_Echo(consoleplayer, *messages[usegamma]);
      V_SetPalette(0);
      return vtrue;
    }
  }
  // With the automap open the zoom and HUD keys belong to the automap.
  if (key == key_zoomout || key == key_zoomin) {
    // Refusing the key lets it travel on to AM_Responder, which is asked after this function.
    if (automapmode & am_active)
      return vfalse;
    M_SizeDisplay(key == key_zoomin);
    S_StartSound(NULL, sfx_stnmov);
    return vtrue;
  }
  if ((key == key_speed_default || key == key_speed_up || key == key_speed_down) && D_SpeedKey(key))
    return vtrue;
  if (key == key_nextlevel) {
    // In a single demo the key skips ahead with demo_stoponnext set; otherwise it asks for a real
    // level change, and if that is refused the key stays untaken.
    if (single_demo && !doSkip) {
      demo_stoponnext = vtrue;
      G_SkipDemoStart();
      return vtrue;
    }
    if (G_GotoNextLevel())
      return vtrue;
  }
  if (key == key_level_restart && G_ReloadLevel())
    return vtrue;
  if (key == key_demo_endlevel && single_demo && !doSkip) {
    demo_stoponend = vtrue;
    G_SkipDemoStart();
    return vtrue;
  }
  // One key starts and stops skipping, which is why D_RespondToEvent lets it through while doSkip
  // is set.
  if (key == key_demo_skip && single_demo) {
    if (doSkip)
      G_SkipDemoStop();
    else
      G_SkipDemoStart();
    return vtrue;
  }
  if (key == key_walkcamera && demoplayback && gamestate == GS_LEVEL) {
    // The type cycles 0, 1, 2 and back to 0. Interpolation is reset each time because the
    // viewpoint may jump, and blending from the old one would show a false movement.
    walkcamera.type = (walkcamera.type + 1) % 3;
    P_SyncWalkcam(vtrue, walkcamera.type != 2);
    R_ResetViewInterpolation();
    if (walkcamera.type == 0)
      R_SmoothPlaying_Reset(NULL);
    return vtrue;
  }
  if (key == key_showalive && V_GetMode() == VID_MODEGL) {
    // The value stays within 0 to 2 because it indexes showalive_messages. The event is not taken
    // here.
    show_alive = (show_alive + 1) % 3;
    P_Echo(consoleplayer, showalive_messages[show_alive]);
  }
  if (key == key_mlook) {
    movement_mouselook = !movement_mouselook;
    M_ChangeMouseLook();
    return vtrue;
  }
  if (key == key_hud) {
    if (automapmode & am_active)
      return vfalse;
    // With a large view the key steps to the next HUD; with a smaller one it enlarges the view
    // until the HUD shows. If each call adds one size, a view of 5 needs three calls to reach 8.
    if (screenSize > 7) {
      hud_displayed = 1;
      HU_NextHud();
      HU_MoveHud(1);
    } else {
      // Bounded: the largest view is at most a dozen steps away.
      for (int i = 0; i < 16 && !(screenSize > 7 && hud_displayed); i++)
        M_SizeDisplay(1);
    }
    return vtrue;
  }
  if (key == key_setup) {
    M_StartControlPanel();
    D_OpenMenuSound();
    M_SetupNextMenu(&SetupDef);
    return vtrue;
  }
  return vfalse;
}

// While a menu is open only the menus see events; otherwise each responder
// is asked in turn until one takes the event, and the game's own responder
// gets whatever none took.
void D_RespondToEvent(event_t *ev)
{
  // A demo being skipped through answers only to use, skip and quit.
  if (doSkip && (ev->type == ev_keydown || ev->type == ev_keyup)) {
    // Quitting acts at once here, without the menu path that D_Responder uses.
    if (ev->data1 == key_quit)
      I_SafeExit(0);
    if (ev->data1 != key_use && ev->data1 != key_demo_skip)
      return;
  }

  if (nodrawers) {
    G_Responder(ev);
    return;
  }

  // Tested before the menu check so that menus can be captured as well; the event still goes on to
  // the responders.
  if (ev->type == ev_keydown && ev->data1 == key_screenshot)
    M_ScreenShot();

  if (menuactive) {
    M_Responder(ev);
    return;
  }

  if (HU_Responder(ev) || M_Responder(ev) || D_Responder(ev) || ST_Responder(ev) || AM_Responder(ev))
    return;
  G_Responder(ev);
}

static vboolean D_AutomapFull(void)
{
  return (automapmode & am_active) && !(automapmode & am_overlay);
}

void D_Display(void)
{
  static gamestate_t oldgamestate = GS_BAD;  // GS_BAD forces a full background redraw
  static vboolean isborderstate = vfalse;
  static vboolean borderwillneedredraw = vfalse;
  vboolean isborder = vfalse;

  I_TestHangPoint();
  vboolean skip_with_use = vfalse;
  if (doSkip) {
    if (HU_DrawDemoProgress(vfalse))
      I_FinishUpdate();
    // Holding the use key shows frames during a skip, even with nodrawers set; without it only the
    // progress display is updated.
    if (!G_KeyHeld(key_use))
      return;
    skip_with_use = vtrue;
    if (V_GetMode() == VID_MODEGL)
      glq_PreprocessLevel();
  }

  if (nodrawers && !skip_with_use)
    return;

  // Once this succeeds no path returns early, so I_EndDisplay at the bottom always pairs with it.
  if (!I_StartDisplay())
    return;

  if (setsizeneeded) {
    R_ExecuteSetViewSize();
    oldgamestate = GS_BAD;
  }

  vboolean wipe = gamestate != wipegamestate;
  if (wipe) {
    // The old picture must be captured before anything of the new state is drawn over it.
    wipe_StartScreen();
    R_ResetViewInterpolation();
  }

  if (gamestate != GS_LEVEL) {
    // Coming from a level, the palette may still carry a tint such as damage red, so the base
    // palette is restored.
    if (oldgamestate == GS_BAD || oldgamestate == GS_LEVEL)
      V_SetPalette(0);
    switch (gamestate) {
    case GS_INTERMISSION:
      WI_Drawer();
      break;
    case GS_FINALE:
      F_Drawer();
      break;
    case GS_DEMOSCREEN:
      D_PageDrawer();
      break;
    default:
      break;
    }
  } else if (gametic != basetic) {
    // Nothing of the level is drawn before its first tic.
    HU_Erase();
    vboolean viewactive = (!(automapmode & am_active) || (automapmode & am_overlay)) && !inhelpscreens;
    // A full automap hides the view yet counts as having a border, while a help screen never does.
    isborder = viewactive ? viewheight != SCREENHEIGHT : !inhelpscreens && (automapmode & am_active);

    vboolean redrawborderstuff;
    if (oldgamestate != GS_LEVEL) {
      R_FillBackScreen();
      redrawborderstuff = isborder;
    } else {
      // The flag read here was set by the previous frame; the next line sets it for the following
      // one, since a menu over the border or a full automap leaves pixels to repaint.
      redrawborderstuff = isborder && (!isborderstate || borderwillneedredraw);
      borderwillneedredraw = (menuactive && isborder && viewactive) || D_AutomapFull();
    }
    if (redrawborderstuff || V_GetMode() == VID_MODEGL)
      R_DrawViewBorder();

    use_zell_cm = vtrue;
    R_InterpolateView(&players[displayplayer]);
    R_ClearStats();
    if (viewactive || map_always_updates)
      R_RenderPlayerView(&players[displayplayer]);
    R_ShowStats();
    use_zell_cm = vfalse;
    frame_fixedcolormap = 0;

    if (automapmode & am_active)
      AM_Drawer();
    // Undoes R_InterpolateView, so that the next tic computes from true positions and not from
    // blended ones.
    R_RestoreInterpolations();

    ST_Drawer(viewheight != SCREENHEIGHT || D_AutomapFull(), redrawborderstuff || BorderNeedRefresh,
              menuactive == 2);
    BorderNeedRefresh = vfalse;
    if (V_GetMode() != VID_MODEGL)
      R_DrawViewBorder();  // over anything that spilled
  }

  HU_Drawer();

  isborderstate = isborder;
  // Making both equal to gamestate keeps the next frame from wiping or refilling the background
  // again.
  wipegamestate = oldgamestate = gamestate;

  // A data file without the pause picture pauses without it.
  if (paused && menuactive != 2) {
    int lump = W_CheckNumForName("M_PAUSE", ns_global);
    // Centres the picture on a 320-wide screen: one 68 wide starts at 126.
    if (lump >= 0)
      V_DrawNumPatch((320 - R_NumPatchWidth(lump)) / 2, 4, 0, lump, CR_RED, VPT_STRETCH);
  }

  M_Drawer();
  HU_DrawDemoProgress(vtrue);

  if (!wipe) {
    I_FinishUpdate();
  } else {
    // Captured only now, so the melt's end picture includes the menu and the pause sign.
    wipe_EndScreen();
    D_Wipe();
  }

  int rest = D_FrameRestMs();
  if (rest > 0)
    I_Sleep(rest);

  I_EndDisplay();
}

int D_FrameRestMs(void)
{
  if (timingdemo)
    return 0;
  // A paused game with the walk camera on gets no rest, as its view can still move; a window
  // without focus rests in either case.
  return (paused && !walkcamera.type) || !window_focused ? 5 : 0;
}

void D_Wipe(void)
{
  if (!render_wipescreen)
    return;

  // Starting one tic back lets the first step run without waiting: at time 100 the start is 99,
  // which gives 1 tic.
  int wipestart = I_GetTime() - 1;
  vboolean done;
  do {
    int nowtime, tics;
    do {
      // The melt keeps the main loop waiting: a termination request is
      // carried out here as it would be there.
      I_CheckTermination();
      I_Sleep(5);
      nowtime = I_GetTime();
      tics = nowtime - wipestart;
    } while (tics <= 0);
    wipestart = nowtime;
    // Passing the elapsed tics keeps the melt's speed independent of the drawing rate: after a
    // slow frame of 3 tics it advances by 3.
    done = wipe_ScreenWipe(tics);
    I_UpdateNoBlit();
    // A network game keeps its world and the network running under the melt.
    if (netgame && !solonet)
      N_TryRunTics();
    else
      M_Drawer();
    I_FinishUpdate();
  } while (!done && render_wipescreen);
}
