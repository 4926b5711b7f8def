// Tic-command building, the game's responder, the game ticker with its
// deferred game actions, and the game options around them.
//
// Index:
//   0. Players and game options
//   1. Input state, speed tables and bindings
//   2. The game responder
//   3. Building the tic command
//   4. Weapon cycling and speeds
//   5. The game ticker

#include "g_game.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "am_map.h"
#include "c_console.h"
#include "d_loop.h"
#include "d_title.h"
#include "f_finale.h"
#include "g_demo.h"
#include "g_level.h"
#include "g_save.h"
#include "g_state.h"
#include "gl_main.h"
#include "hu_stuff.h"
#include "i_input.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_settings.h"
#include "n_network.h"
#include "n_proto.h"
#include "p_map.h"
#include "p_pspr.h"
#include "p_walkcam.h"
#include "r_fps.h"
#include "r_main.h"
#include "s_sound.h"
#include "st_stuff.h"
#include "wi_stuff.h"

// ---------------------------------------------------------------------------
// 0. Players and game options

player_t players[MAXPLAYERS];
vboolean playeringame[MAXPLAYERS];

int weapon_recoil;
int player_bobbing;
int leave_weapons;
int variable_friction;
int allow_pushers;
int monsters_remember;
int monster_infighting;
int dog_jumping;
int distfriend;
int monster_backing;
int monster_avoid_hazards;
int monster_friction;
int help_friends;
int monkeys;
int dogs;

// ---------------------------------------------------------------------------
// 1. Input state, speed tables and bindings

vboolean gamekeydown[NUMKEYS];
int mousearray[6];
int *mousebuttons = &mousearray[1];
vboolean joyarray[9];
vboolean *joybuttons = &joyarray[1];
int mousex, mousey, mlooky;
int joyxmove, joyymove;
int next_weapon;
int special_event;
int turnheld;
int upmove;
vboolean shorttics;

int dclicktime, dclickstate, dclicks;
int dclicktime2, dclickstate2, dclicks2;

fixed_t forwardmove[2] = {25, 50};
fixed_t sidemove[2] = {24, 40};
fixed_t angleturn[3] = {640, 1280, 320};
fixed_t flyspeed[2] = {256, 768};
const fixed_t forwardmove_normal[2] = {25, 50};
const fixed_t sidemove_normal[2] = {24, 40};
const fixed_t sidemove_strafe50[2] = {25, 50};

#define SLOWTURNTICS 6

const weapon_order_t weapon_order_table[9] = {
  {wp_fist, wp_fist},         {wp_chainsaw, wp_fist},        {wp_pistol, wp_pistol},
  {wp_shotgun, wp_shotgun},   {wp_supershotgun, wp_shotgun}, {wp_chaingun, wp_chaingun},
  {wp_missile, wp_missile},   {wp_plasma, wp_plasma},        {wp_bfg, wp_bfg},
};

// Configuration rows; their values come from the configuration table.
int default_compatibility_level, corpse_queue_size, defaultskill, default_weapon_recoil,
    vorn_weapon_toggles, default_player_bobbing, default_leave_weapons,
    default_monsters_remember, default_monster_infighting, default_monster_backing,
    default_monster_avoid_hazards, default_monkeys, default_monster_friction,
    default_help_friends, default_allow_pushers, default_variable_friction, default_dogs,
    default_distfriend, default_dog_jumping, autorun, mouseSensitivity_horiz,
    mouseSensitivity_vert, mousebfire, mousebstrafe, mousebforward, mousebbackward,
    mousebuse, key_right, key_left, key_up, key_down, key_mlook, key_help, key_menu_toggle,
    key_menu_right, key_menu_left, key_menu_up, key_menu_down, key_menu_backspace,
    key_menu_escape, key_menu_enter, key_setup, key_strafeleft, key_straferight, key_flyup,
    key_flydown, key_fire, key_use, key_strafe, key_speed, key_savegame, key_loadgame,
    key_soundvolume, key_hud, key_quicksave, key_endgame, key_messages, key_quickload,
    key_quit, key_gamma, key_spy, key_pause, key_autorun, key_chat, key_backspace, key_enter,
    key_map, key_map_right, key_map_left, key_map_up, key_map_down, key_map_zoomin,
    key_map_zoomout, key_map_gobig, key_map_follow, key_map_mark, key_map_clear,
    key_map_grid, key_map_rotate, key_map_overlay, key_map_textured, key_reverse, key_zoomin,
    key_zoomout;
int destination_keys[4];
int key_weapontoggle, key_weapon1, key_weapon2, key_weapon3, key_weapon4, key_weapon5,
    key_weapon6, key_weapon7, key_weapon8, key_weapon9, key_nextweapon, key_prevweapon,
    key_screenshot, joybfire, joybstrafe, joybstrafeleft, joybstraferight, joybspeed,
    joybuse, key_speed_up, key_speed_down, key_speed_default, key_demo_skip,
    key_level_restart, key_demo_endlevel, key_nextlevel, key_demo_jointogame, key_walkcamera,
    key_showalive, speed_step, mouse_acceleration, mouseSensitivity_mlook,
    mouse_doubleclick_as_use, movement_strafe50, movement_strafe50onturns,
    movement_shorttics, movement_mouselook, movement_maxviewpitch, movement_mouseinvert;

// Bindings come from the configuration file, whose key rows allow codes far
// beyond the key table: a binding outside the table is simply never held.
static inline vboolean G_KeyDown(int key)
{
  return key >= 0 && key < NUMKEYS && gamekeydown[key];
}

vboolean G_KeyHeld(int key)
{
  return G_KeyDown(key);
}

static inline vboolean G_MouseButton(int b)
{
  return b >= -1 && b <= 4 && mousebuttons[b];
}

static inline vboolean G_JoyButton(int b)
{
  return b >= -1 && b <= 7 && joybuttons[b];
}

vboolean G_MouseButtonHeld(int b)
{
  return G_MouseButton(b);
}

vboolean G_JoyButtonHeld(int b)
{
  return G_JoyButton(b);
}

static inline void G_SetKey(int key, vboolean down)
{
  if (key >= 0 && key < NUMKEYS)
    gamekeydown[key] = down;
}

// ---------------------------------------------------------------------------
// 2. The game responder

vboolean G_Responder(event_t *ev)
{
  // Spy view: look through the next player's eyes.
  if (ev->data1 == key_spy && (netgame || demoplayback || !deathmatch) && gamestate == GS_LEVEL) {
    if (ev->type == ev_keyup) {
      G_SetKey(key_spy, vfalse);
    } else if (ev->type == ev_keydown && !G_KeyDown(key_spy)) {
      G_SetKey(key_spy, vtrue);
      do {
        if (++displayplayer >= MAXPLAYERS)
          displayplayer = 0;
      } while (!playeringame[displayplayer] && displayplayer != consoleplayer);
      ST_Start();
      HU_Start();
      S_UpdateSounds(players[displayplayer].mo);
      R_ActivateSectorInterpolations();
      R_SmoothPlaying_Reset(NULL);
    }
    return vtrue;
  }

  // The pause of demo playback and the title screen is local: it never
  // enters a command.
  if (gameaction == ga_nothing && (demoplayback || gamestate == GS_DEMOSCREEN) &&
      ev->type == ev_keydown && ev->data1 == key_pause) {
    paused ^= 2;
    if (paused)
      S_PauseSound();
    else
      S_ResumeSound();
    return vtrue;
  }

  if (gamestate == GS_FINALE && F_Responder(ev))
    return vtrue;

  if (ev->type == ev_keydown) {
    if (ev->data1 == key_prevweapon)
      next_weapon = -1;
    else if (ev->data1 == key_nextweapon)
      next_weapon = 1;
  }

  switch (ev->type) {
  case ev_keydown:
    if (ev->data1 == key_pause)
      special_event = BT_SPECIAL | (BTS_PAUSE & BT_SPECIALMASK);
    else
      G_SetKey(ev->data1, vtrue);
    return vtrue;

  case ev_keyup:
    G_SetKey(ev->data1, vfalse);
    return vfalse;

  case ev_mouse:
    for (int i = 0; i < 5; i++)
      mousebuttons[i] = ev->data1 & (1 << i);
    mousex += AccelerateMouse(ev->data2) * mouseSensitivity_horiz / 10;
    if (GetMouseLook()) {
      int look = AccelerateMouse(ev->data3) * mouseSensitivity_mlook / 10;
      if (movement_mouseinvert)
        mlooky += look;
      else
        mlooky -= look;
    } else {
      mousey += AccelerateMouse(ev->data3) * mouseSensitivity_vert / 40;
    }
    return vtrue;

  case ev_joystick:
    for (int i = 0; i < 8; i++)
      joybuttons[i] = (ev->data1 & (1 << i)) != 0;
    joyxmove = ev->data2;
    joyymove = ev->data3;
    return vtrue;

  default:
    return vfalse;
  }
}

// ---------------------------------------------------------------------------
// 3. Building the tic command

int fudgef(int value)
{
  return value & 0xff;
}

int fudgea(int value)
{
  if (shorttics && !demorecording && !demoplayback)
    return (int16_t)((value + 128) & 0xff00);
  return (int16_t)value;
}

static int G_NumberKeyWeapon(void)
{
  if (G_KeyDown(key_weapon1))
    return wp_fist;
  if (G_KeyDown(key_weapon2))
    return wp_pistol;
  if (G_KeyDown(key_weapon3))
    return wp_shotgun;
  if (G_KeyDown(key_weapon4))
    return wp_chaingun;
  if (G_KeyDown(key_weapon5))
    return wp_missile;
  if (G_KeyDown(key_weapon6) && gamemode != shareware)
    return wp_plasma;
  if (G_KeyDown(key_weapon7) && gamemode != shareware)
    return wp_bfg;
  if (G_KeyDown(key_weapon8))
    return wp_chainsaw;
  if (G_KeyDown(key_weapon9) && compatibility_level > 6 && gamemode == commercial)
    return wp_supershotgun;
  return wp_nochange;
}

// Later engines turn the fist and shotgun keys into their stronger kin.
static int G_PreferStronger(const player_t *player, int newweapon)
{
  if (newweapon == wp_fist && player->weaponowned[wp_chainsaw] && player->readyweapon != wp_chainsaw &&
      (player->readyweapon == wp_fist || !player->powers[pw_strength] ||
       P_WeaponPreferred(wp_chainsaw, wp_fist)))
    return wp_chainsaw;
  if (newweapon == wp_shotgun && gamemode == commercial && player->weaponowned[wp_supershotgun] &&
      (!player->weaponowned[wp_shotgun] || player->readyweapon == wp_shotgun ||
       (player->readyweapon != wp_supershotgun && P_WeaponPreferred(wp_supershotgun, wp_shotgun))))
    return wp_supershotgun;
  return newweapon;
}

static int G_ChooseWeapon(void)
{
  player_t *player = &players[consoleplayer];

  if ((compatibility_level > 6 && player->attackdown && !P_CheckAmmo(player)) ||
      G_KeyDown(key_weapontoggle))
    return P_SwitchWeapon(player);

  int newweapon;
  if (next_weapon) {
    newweapon = G_NextWeapon(next_weapon);
    next_weapon = 0;
  } else {
    newweapon = G_NumberKeyWeapon();
  }
  if (compatibility_level > 6)
    newweapon = G_PreferStronger(player, newweapon);
  return newweapon;
}

// A double click of a mouse (or joystick) button acts as use.
static void G_DoubleClick(ticcmd_t *cmd, vboolean bstate, int *time, int *state, int *clicks)
{
  if (bstate != *state && *time > 1) {
    *state = bstate;
    if (*state)
      (*clicks)++;
    if (*clicks == 2) {
      cmd->buttons |= BT_USE;
      *clicks = 0;
    } else {
      *time = 0;
    }
  } else if ((*time)++ > 20) {
    *clicks = 0;
    *state = 0;
  }
}

static inline int G_Clamp(int v, int limit)
{
  return v < -limit ? -limit : v > limit ? limit : v;
}

void G_BuildTiccmd(ticcmd_t *cmd)
{
  int speed = autorun;
  I_StartTic();

  vboolean strafe = G_KeyDown(key_strafe) || G_MouseButton(mousebstrafe) || G_JoyButton(joybstrafe);
  if (G_KeyDown(key_speed))
    speed = !autorun;
  if (G_JoyButton(joybspeed))
    speed = !autorun;

  int forward = 0, side = 0;
  G_SkipDemoCheck();

  if (democontinue) {
    mousex = mousey = 0;
    return;
  }

  if (joyxmove != 0 || G_KeyDown(key_right) || G_KeyDown(key_left))
    turnheld++;
  else
    turnheld = 0;
  int tspeed = turnheld < SLOWTURNTICS ? 2 : speed;

  // Turns are 16-bit and wrap; keep the sum in an int and wrap once at the end.
  int turn = cmd->angleturn;

  if (G_KeyDown(key_reverse)) {
    turn += 0x8000;
    G_SetKey(key_reverse, vfalse);
  }

  if (strafe) {
    if (G_KeyDown(key_right))
      side += sidemove[speed];
    if (G_KeyDown(key_left))
      side -= sidemove[speed];
    if (joyxmove > 0)
      side += sidemove[speed];
    if (joyxmove < 0)
      side -= sidemove[speed];
  } else {
    if (G_KeyDown(key_right))
      turn -= angleturn[tspeed];
    if (G_KeyDown(key_left))
      turn += angleturn[tspeed];
    if (joyxmove > 0)
      turn -= angleturn[tspeed];
    if (joyxmove < 0)
      turn += angleturn[tspeed];
  }

  if (G_KeyDown(key_up))
    forward += forwardmove[speed];
  if (G_KeyDown(key_down))
    forward -= forwardmove[speed];
  if (joyymove < 0)
    forward += forwardmove[speed];
  if (joyymove > 0)
    forward -= forwardmove[speed];
  if (G_KeyDown(key_straferight) || G_JoyButton(joybstraferight))
    side += sidemove[speed];
  if (G_KeyDown(key_strafeleft) || G_JoyButton(joybstrafeleft))
    side -= sidemove[speed];

  if (G_KeyDown(key_fire) || G_MouseButton(mousebfire))
    cmd->buttons |= BT_ATTACK;

  if (G_KeyDown(key_use) || G_MouseButton(mousebuse) || G_JoyButton(joybuse)) {
    cmd->buttons |= BT_USE;
    dclicks = 0;
  }

  int newweapon = G_ChooseWeapon();
  if (newweapon != wp_nochange)
    cmd->buttons |= BT_CHANGE | (newweapon << BT_WEAPONSHIFT);

  if (G_MouseButton(mousebforward))
    forward += forwardmove[speed];
  if (G_MouseButton(mousebbackward))
    forward -= forwardmove[speed];

  if (mouse_doubleclick_as_use) {
    G_DoubleClick(cmd, G_MouseButton(mousebforward), &dclicktime, &dclickstate, &dclicks);
    G_DoubleClick(cmd, G_MouseButton(mousebstrafe) || G_JoyButton(joybstrafe), &dclicktime2,
                  &dclickstate2, &dclicks2);
  }

  forward += mousey;
  if (strafe)
    side += mousex / 4;
  else
    turn -= mousex;

  // With the walk camera on, the camera consumes the mouse motion itself.
  if (!(walkcamera.type && !menuactive))
    mousex = mousey = 0;

  motion_blur.curr_speed_pow2 = 0;

  forward = G_Clamp(forward, forwardmove[1]);
  side = G_Clamp(side, forwardmove[1]);

  if (movement_strafe50) {
    if (!speed)
      side = G_Clamp(side, sidemove_strafe50[0]);
    else if (!movement_strafe50onturns && !strafe && (int16_t)turn)
      side = G_Clamp(side, sidemove_normal[1]);
  }

  cmd->forwardmove = (int8_t)(cmd->forwardmove + (int8_t)fudgef(forward));
  cmd->sidemove = (int8_t)(cmd->sidemove + side);
  cmd->angleturn = (int16_t)fudgea((int16_t)turn);

  upmove = 0;
  if (G_KeyDown(key_flyup))
    upmove += flyspeed[speed];
  if (G_KeyDown(key_flydown))
    upmove -= flyspeed[speed];

  // A special event replaces every button of this tic.
  if (special_event & BT_SPECIAL) {
    cmd->buttons = (uint8_t)special_event;
    special_event = 0;
  }
}

// ---------------------------------------------------------------------------
// 4. Weapon cycling and speeds

vboolean WeaponSelectable(weapontype_t weapon)
{
  if (gamemode == shareware && (weapon == wp_plasma || weapon == wp_bfg))
    return vfalse;
  if (weapon == wp_supershotgun && gamemission == vorn)
    return vfalse;
  return players[consoleplayer].weaponowned[weapon];
}

int G_NextWeapon(int direction)
{
  const player_t *player = &players[consoleplayer];
  weapontype_t weapon = player->pendingweapon == wp_nochange ? player->readyweapon : player->pendingweapon;

  int i = 0;
  while (i < 9 && weapon_order_table[i].weapon != weapon)
    i++;

  // A player who owns nothing selectable (no body yet) gets no change,
  // rather than a search that never ends.
  for (int tries = 0; tries < 9; tries++) {
    i = (i + direction + 9) % 9;
    if (WeaponSelectable(weapon_order_table[i].weapon))
      return weapon_order_table[i].weapon_num;
  }
  return wp_nochange;
}

void G_SetSpeed(void)
{
  if (movement_strafe50) {
    memcpy(sidemove, sidemove_strafe50, sizeof(sidemove));
  } else {
    movement_strafe50onturns = 0;
    memcpy(sidemove, sidemove_normal, sizeof(sidemove));
  }

  int p = M_CheckParm("-turbo");
  if (p) {
    int scale = 200;
    if (p + 1 < myargc) {
      char *end;
      errno = 0;
      long v = strtol(myargv[p + 1], &end, 10);
      if (end != myargv[p + 1] && !*end && !errno)
        scale = v < 10 ? 10 : v > 400 ? 400 : (int)v;
    }
    lprintf(LO_CONFIRM, "turbo scale: %i%%\n", scale);
    for (int i = 0; i < 2; i++) {
      forwardmove[i] = forwardmove_normal[i] * scale / 100;
      sidemove[i] = sidemove[i] * scale / 100;
    }
  }
}

void G_RestartLevel(void)
{
  special_event = BT_SPECIAL | (BTS_RESTARTLEVEL & BT_SPECIALMASK);
}

// ---------------------------------------------------------------------------
// 5. The game ticker

#define TURBOTHRESHOLD 0x32

static void G_DropDisconnected(int i)
{
  player_t *player = &players[i];
  C_Printf("Player %d disconnected\n", i);
  if (player->mo) {
    mobj_t *body = player->mo;
    fixed_t x = body->x, y = body->y, z = body->z;
    P_RemoveMobj(body);
    player->mo = NULL;
    P_SpawnMobj(x, y, z, MT_TFOG);
    S_StartSound(body, sfx_telept);
  }
  playeringame[i] = vfalse;
  player->playerstate = PST_LIVE;
}

static void G_DoGameActions(void)
{
  while (gameaction != ga_nothing) {
    switch (gameaction) {
    case ga_loadlevel:
      for (int i = 0; i < MAXPLAYERS; i++)
        players[i].playerstate = PST_REBORN;
      G_DoLoadLevel();
      break;
    case ga_newgame:
      G_DoNewGame();
      break;
    case ga_loadgame:
      G_DoLoadGame();
      break;
    case ga_savegame:
      G_DoSaveGame(vfalse);
      break;
    case ga_playdemo:
      G_DoPlayDemo();
      break;
    case ga_completed:
      G_DoCompleted();
      break;
    case ga_victory:
      F_StartFinale();
      break;
    case ga_worlddone:
      G_DoWorldDone();
      break;
    case ga_nothing:
      break;
    }
  }
}

static void G_ReadCommands(void)
{
  for (int i = 0; i < MAXPLAYERS; i++) {
    if (!playeringame[i])
      continue;
    ticcmd_t *cmd = &players[i].cmd;
    if (demoplayback) {
      memset(cmd, 0, sizeof(*cmd));
      G_ReadDemoTiccmd(cmd);
    } else if (democontinue) {
      memset(cmd, 0, sizeof(*cmd));
      G_ReadDemoContinueTiccmd(cmd);
    }
    if (demorecording)
      G_WriteDemoTiccmd(cmd);

    // Each player is looked at once every 128 tics.
    if ((netgame || demoplayback) && cmd->forwardmove > TURBOTHRESHOLD && !(gametic & 31) &&
        ((gametic >> 5) & 3) == i)
      P_Printf(consoleplayer, "%s is turbo!\n", player_names[i]);
  }
}

static void G_DoSpecialEvents(void)
{
  for (int i = 0; i < MAXPLAYERS; i++) {
    if (!playeringame[i] || !(players[i].cmd.buttons & BT_SPECIAL))
      continue;
    int buttons = players[i].cmd.buttons;
    switch (buttons & BT_SPECIALMASK) {
    case BTS_PAUSE:
      paused ^= 1;
      if (paused)
        S_PauseSound();
      else
        S_ResumeSound();
      break;
    case BTS_SAVEGAME:
      if (!savedescription[0])
        strcpy(savedescription, "NET GAME");
      savegameslot = (byte)((buttons & BTS_SAVEMASK) >> BTS_SAVESHIFT);
      gameaction = ga_savegame;
      break;
    case BTS_LOADGAME:
      savegameslot = (byte)((buttons & BTS_SAVEMASK) >> BTS_SAVESHIFT);
      gameaction = ga_loadgame;
      forced_loadgame = netgame;
      command_loadgame = vfalse;
      break;
    case BTS_RESTARTLEVEL:
      if (!demoplayback && compatibility_level > 9)
        gameaction = ga_loadlevel;
      break;
    }
    players[i].cmd.buttons = 0;
  }
}

void G_Ticker(void)
{
  static gamestate_t prevgamestate = GS_LEVEL;

  if (!demoplayback && mapcolor_me != mapcolor_plyr[consoleplayer]) {
    if (netgame && !solonet && !netserver)
      CL_SendColorIndexChange(mapcolor_me);
    G_ChangedPlayerColour(consoleplayer, mapcolor_me);
  }

  P_MapStart();
  for (int i = 0; i < MAXPLAYERS; i++) {
    if (playeringame[i] && players[i].playerstate == PST_REBORN)
      G_DoReborn(i);
    if (players[i].playerstate == PST_DISCONNECTED)
      G_DropDisconnected(i);
  }
  P_MapEnd();

  G_DoGameActions();

  // The world stands still under the local pause, and under a menu in a
  // local game that is not a demo.
  if ((paused & 2) || (!demoplayback && menuactive && !netgame)) {
    basetic++;
  } else if (!(netgame && !solonet && netsync == NET_SYNC_TYPE_DELTA)) {
    G_ReadCommands();
    G_DoSpecialEvents();
  }

  if (gamestate != prevgamestate) {
    if (prevgamestate == GS_INTERMISSION)
      WI_End();
    prevgamestate = gamestate;
  }

  if ((paused & 2) && gamestate != GS_LEVEL)
    return;

  switch (gamestate) {
  case GS_LEVEL:
    P_Ticker();
    P_WalkTicker();
    mlooky = 0;
    AM_Ticker();
    ST_Ticker();
    HU_Ticker();
    break;
  case GS_INTERMISSION:
    WI_Ticker();
    break;
  case GS_FINALE:
    F_Ticker();
    break;
  case GS_DEMOSCREEN:
    D_PageTicker();
    break;
  case GS_BAD:
    break;
  }
}
