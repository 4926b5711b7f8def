// Finale: the story text typed out over a flat, the end pictures, the
// scrolling picture with its closing animation, and the cast call.
//
// Sections: state; start; text speed and the ticker; drawing the text and
// the end pictures; the cast call.
//
// The text stage's timing compares the tic count with a float (the length
// times 3.0 or 0.01 plus the wait) exactly as the engines whose demos this
// one replays did; the compatibility level decides which buttons end it.

#include "f_finale.h"

#include <cstdio>
#include <cstring>

#include "am_map.h"
#include "d_display.h"
#include "d_player.h"
#include "d_strings.h"
#include "g_compat.h"
#include "g_state.h"
#include "hu_lib.h"
#include "hu_stuff.h"
#include "lprintf.h"
#include "r_data.h"
#include "s_sound.h"
#include "sounds.h"
#include "v_palette.h"
#include "v_video.h"
#include "w_wad.h"
#include "wi_stuff.h"

// ---------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------

int finalestage, finalecount;
const char *finaletext = "";
const char *finaleflat = "";
int midstage;

int castnum, casttics, castframes;
state_t *caststate;
vboolean castdeath, castonmelee, castattacking;

castinfo_t castorder[18] = {
  {&s_CC_ZOMBIE, MT_POSSESSED}, {&s_CC_SHOTGUN, MT_SHOTGUY}, {&s_CC_HEAVY, MT_CHAINGUY},
  {&s_CC_IMP, MT_TROOP},        {&s_CC_DEMON, MT_SERGEANT},  {&s_CC_LOST, MT_SKULL},
  {&s_CC_CACO, MT_HEAD},        {&s_CC_HELL, MT_KNIGHT},     {&s_CC_BARON, MT_BRUISER},
  {&s_CC_ARACH, MT_BABY},       {&s_CC_PAIN, MT_PAIN},       {&s_CC_REVEN, MT_UNDEAD},
  {&s_CC_MANCU, MT_FATSO},      {&s_CC_ARCH, MT_VILE},       {&s_CC_SPIDER, MT_SPIDER},
  {&s_CC_CYBER, MT_CYBORG},     {&s_CC_HERO, MT_PLAYER},     {NULL, MT_PLAYER},
};

enum { TEXTSPEED = 3, TEXTWAIT = 250, NEWTEXTWAIT = 1000 };

static void F_StartCast(void);
static void F_CastTicker(void);
static vboolean F_CastResponder(event_t *ev);

// ---------------------------------------------------------------------------
// Start
// ---------------------------------------------------------------------------

// The texts of the second game and its two packs, by the order the maps
// show them.
static const char *F_CommercialText(int n)
{
  static const char **const rux[6] = {&s_T1TEXT, &s_T2TEXT, &s_T3TEXT, &s_T4TEXT, &s_T5TEXT, &s_T6TEXT};
  static const char **const kast[6] = {&s_P1TEXT, &s_P2TEXT, &s_P3TEXT, &s_P4TEXT, &s_P5TEXT, &s_P6TEXT};
  static const char **const base[6] = {&s_C1TEXT, &s_C2TEXT, &s_C3TEXT, &s_C4TEXT, &s_C5TEXT, &s_C6TEXT};
  if (gamemission == pack_rux)
    return *rux[n - 1];
  if (gamemission == pack_kast)
    return *kast[n - 1];
  return *base[n - 1];
}

void F_StartFinale(void)
{
  gameaction = ga_nothing;
  gamestate = GS_FINALE;
  automapmode &= ~am_active;
  midstage = 0;
  acceleratestage = 0;

  switch (gamemode) {
  case commercial: {
    S_ChangeMusic(mus_read_m, vtrue);
    // Map, flat, and which of the six texts.
    static const struct {
      int map;
      const char **flat;
      int text;
    } maps[] = {
      {6, &s_BGFLAT06, 1}, {11, &s_BGFLAT11, 2}, {15, &s_BGFLAT15, 5},
      {20, &s_BGFLAT20, 3}, {30, &s_BGFLAT30, 4}, {31, &s_BGFLAT31, 6},
    };
    for (const auto &m : maps)
      if (gamemap == m.map) {
        finaleflat = *m.flat;
        finaletext = F_CommercialText(m.text);
      }
    if (gamemission == pack_vulme && gamemap == 8) {
      finaleflat = s_BGFLAT06;
      finaletext = s_C6TEXT;
    }
    break;
  }
  case shareware:
  case registered:
  case retail: {
    S_ChangeMusic(mus_victor, vtrue);
    static const char **const flats[4] = {&s_BGFLATE1, &s_BGFLATE2, &s_BGFLATE3, &s_BGFLATE4};
    static const char **const texts[4] = {&s_E1TEXT, &s_E2TEXT, &s_E3TEXT, &s_E4TEXT};
    if (gameepisode >= 1 && gameepisode <= 4) {
      finaleflat = *flats[gameepisode - 1];
      finaletext = *texts[gameepisode - 1];
    }
    break;
  }
  default:
    S_ChangeMusic(mus_read_m, vtrue);
    finaleflat = "F_SKY1";
    finaletext = s_C1TEXT;
    break;
  }
  if (!finaletext)
    finaletext = "";
  if (!finaleflat)
    finaleflat = "";
  finalestage = 0;
  finalecount = 0;
}

vboolean F_Responder(event_t *ev)
{
  if (finalestage == 2)
    return F_CastResponder(ev);
  return vfalse;
}

// ---------------------------------------------------------------------------
// Text speed and the ticker
// ---------------------------------------------------------------------------

// Tics per character: 3 normally, and once the player hurried the text
// (the press that set acceleratestage is consumed here) so small that the
// whole text shows at once.
static float Get_TextSpeed(void)
{
  if (midstage)
    return 0.01f;
  midstage = acceleratestage;
  if (acceleratestage) {
    acceleratestage = 0;
    return 0.01f;
  }
  return (float)TEXTSPEED;
}

// The same value without consuming the press: drawing never changes the
// game's state (a server draws nothing, its clients do).
static float F_ShownTextSpeed(void)
{
  return midstage || acceleratestage ? 0.01f : (float)TEXTSPEED;
}

static void F_LeaveText(void)
{
  if (gamemap == 30 || (gamemission == pack_vulme && gamemap == 8 && !demorecording && !demoplayback &&
                        !democontinue && !netgame))
    F_StartCast();
  else
    gameaction = ga_worlddone;
}

void F_Ticker(void)
{
  if (compatibility_level > wirplan_compatibility) {
    WI_checkForAccelerate();
  } else if (gamemode == commercial && finalecount > 50) {
    // The oldest engines: any button of any player leaves the text (and
    // restarts the cast call).
    for (int i = 0; i < MAXPLAYERS; i++)
      if (players[i].cmd.buttons) {
        F_LeaveText();
        return;
      }
  }

  finalecount++;
  if (finalestage == 2)
    F_CastTicker();
  if (finalestage)
    return;

  float speed = compatibility_level > wirplan_compatibility ? Get_TextSpeed() : (float)TEXTSPEED;
  float end = (float)strlen(finaletext) * speed + (float)(midstage ? NEWTEXTWAIT : TEXTWAIT);
  if (!((float)finalecount > end || (midstage && acceleratestage)))
    return;
  if (gamemode != commercial) {
    finalecount = 0;
    finalestage = 1;
    wipegamestate = GS_BAD;
    if (gameepisode == 3)
      S_StartMusic(mus_bunny);
  } else if (compatibility_level > wirplan_compatibility && midstage) {
    // The second game's text stays until the player pressed a button.
    F_LeaveText();
  }
}

// ---------------------------------------------------------------------------
// Drawing the text and the end pictures
// ---------------------------------------------------------------------------

// A picture the data files may lack draws nothing.
static void F_DrawPicture(const char *name, int x, int y)
{
  int lump = W_CheckNumForName(name, ns_global);
  if (lump < 0) {
    lprintf(LO_DEBUG, "F_Drawer: %.8s not found\n", name);
    return;
  }
  V_DrawNumPatch(x, y, 0, lump, CR_RED, VPT_STRETCH);
}

// The small font's glyph of a text byte (upper-cased as unsigned), or null.
static const patchnum_t *F_Glyph(unsigned char ch)
{
  int c = HU_ToUpper(ch) - HU_FONTSTART;
  return c < 0 || c >= HU_FONTSIZE ? NULL : &hu_font[c];
}

static void F_TextWrite(void)
{
  V_DrawBackground(finaleflat, 0);
  int count = (int)((float)(finalecount - 10) / F_ShownTextSpeed());
  if (count < 0)
    count = 0;
  int cx = 10, cy = 10;
  for (const char *p = finaletext; *p && count > 0; p++, count--) {
    if (*p == '\n') {
      cx = 10;
      cy += 11;
      continue;
    }
    const patchnum_t *g = F_Glyph((unsigned char)*p);
    if (!g) {
      cx += 4;
      continue;
    }
    // The edge is the screen's own width, in the 320-wide units the text
    // is drawn in, as the text always stopped.
    if (cx + g->width > SCREENWIDTH)
      break;
    V_DrawNumPatch(cx, cy, 0, g->lumpnum, CR_RED, VPT_STRETCH);
    cx += g->width;
  }
}

static void F_BunnyScroll(void)
{
  static int laststage;
  int scrolled = 320 - (finalecount - 230) / 2;
  if (scrolled <= 0) {
    F_DrawPicture("PFUB2", 0, 0);
  } else if (scrolled >= 320) {
    F_DrawPicture("PFUB1", 0, 0);
  } else {
    F_DrawPicture("PFUB1", 320 - scrolled, 0);
    F_DrawPicture("PFUB2", -scrolled, 0);
  }
  if (finalecount < 1130)
    return;
  if (finalecount < 1180) {
    F_DrawPicture("END0", 108, 68);
    laststage = 0;
    return;
  }
  int stage = (finalecount - 1180) / 5;
  if (stage > 6)
    stage = 6;
  if (stage > laststage) {
    S_StartSound(NULL, sfx_pistol);
    laststage = stage;
  }
  char name[16];
  snprintf(name, sizeof(name), "END%i", stage);
  F_DrawPicture(name, 108, 68);
}

static void F_DrawEndPicture(const char *name)
{
  F_DrawPicture(name, 0, 0);
  V_FillBorder(-1, 0);
}

static void F_CastDrawer(void);

void F_Drawer(void)
{
  if (finalestage == 2) {
    F_CastDrawer();
    return;
  }
  if (finalestage == 0) {
    F_TextWrite();
    return;
  }
  switch (gameepisode) {
  case 1:
    F_DrawEndPicture(gamemode == retail ? "CREDIT" : "HELP2");
    break;
  case 2:
    F_DrawEndPicture("VICTORY2");
    break;
  case 3:
    F_BunnyScroll();
    break;
  case 4:
    F_DrawEndPicture("ENDPIC");
    break;
  default:
    break;
  }
}

// ---------------------------------------------------------------------------
// The cast call
// ---------------------------------------------------------------------------

// Patches may point a type at any state number; one outside the table
// behaves as the null state (it ends the row).
static state_t *F_State(int n)
{
  return &states[n >= 0 && n < NUMSTATES ? n : S_NULL];
}

static const mobjinfo_t *F_CastInfo(void)
{
  return &mobjinfo[castorder[castnum].type];
}

static void F_CastSound(int sfx)
{
  if (sfx > 0 && sfx < NUMSFX)
    S_StartSound(NULL, sfx);
}

static void F_StartCast(void)
{
  wipegamestate = GS_BAD;
  castnum = 0;
  caststate = F_State(F_CastInfo()->seestate);
  casttics = caststate->tics;
  castdeath = vfalse;
  finalestage = 2;
  castframes = 0;
  castonmelee = vfalse;
  castattacking = vfalse;
  S_ChangeMusic(mus_evil, vtrue);
}

// The sound of an attack frame, or 0.
static int F_AttackSound(int st)
{
  switch (st) {
  case S_PLAY_ATK1:
    return sfx_dshtgn;
  case S_POSS_ATK2:
    return sfx_pistol;
  case S_SPOS_ATK2:
  case S_CPOS_ATK2:
  case S_CPOS_ATK3:
  case S_CPOS_ATK4:
  case S_SPID_ATK2:
  case S_SPID_ATK3:
    return sfx_shotgn;
  case S_VILE_ATK2:
    return sfx_vilatk;
  case S_SKEL_FIST2:
    return sfx_skeswg;
  case S_SKEL_FIST4:
    return sfx_skepch;
  case S_SKEL_MISS2:
    return sfx_skeatk;
  case S_FATT_ATK2:
  case S_FATT_ATK5:
  case S_FATT_ATK8:
  case S_HEAD_ATK2:
  case S_BOSS_ATK2:
  case S_BOS2_ATK2:
    return sfx_firsht;
  case S_TROO_ATK3:
    return sfx_claw;
  case S_SARG_ATK2:
    return sfx_sgtatk;
  case S_SKULL_ATK2:
  case S_PAIN_ATK3:
    return sfx_sklatk;
  case S_BSPI_ATK2:
    return sfx_plasma;
  case S_CYBER_ATK2:
  case S_CYBER_ATK4:
  case S_CYBER_ATK6:
    return sfx_rlaunc;
  default:
    return 0;
  }
}

static void F_CastTicker(void)
{
  if (--casttics > 0)
    return;

  vboolean stopattack = vfalse;
  if (caststate->tics == -1 || caststate->nextstate == S_NULL) {
    // The row is done (a death ends standing still): the next monster.
    castnum++;
    castdeath = vfalse;
    if (!castorder[castnum].name)
      castnum = 0;
    F_CastSound(F_CastInfo()->seesound);
    caststate = F_State(F_CastInfo()->seestate);
    castframes = 0;
  } else if (caststate == &states[S_PLAY_ATK1]) {
    // The player's attack frame ends the attack at once.
    stopattack = vtrue;
  } else {
    int st = caststate->nextstate;
    caststate = F_State(st);
    castframes++;
    F_CastSound(F_AttackSound(st));
  }

  if (!stopattack && castframes == 12) {
    // Missile and melee in turn, each standing in for the other when the
    // monster lacks it.
    castattacking = vtrue;
    caststate = F_State(castonmelee ? F_CastInfo()->meleestate : F_CastInfo()->missilestate);
    castonmelee = !castonmelee;
    if (caststate == &states[S_NULL])
      caststate = F_State(castonmelee ? F_CastInfo()->meleestate : F_CastInfo()->missilestate);
  }
  if (stopattack ||
      (castattacking && (castframes == 24 || caststate == F_State(F_CastInfo()->seestate)))) {
    castattacking = vfalse;
    castframes = 0;
    caststate = F_State(F_CastInfo()->seestate);
  }
  casttics = caststate->tics;
  if (casttics == -1)
    casttics = 15;
}

static vboolean F_CastResponder(event_t *ev)
{
  if (ev->type != ev_keydown)
    return vfalse;
  // Shooting a monster that is already dying changes nothing.
  if (castdeath)
    return vtrue;
  castdeath = vtrue;
  caststate = F_State(F_CastInfo()->deathstate);
  casttics = caststate->tics;
  castframes = 0;
  castattacking = vfalse;
  F_CastSound(F_CastInfo()->deathsound);
  return vtrue;
}

static void F_CastPrint(const char *text)
{
  int width = 0;
  for (const char *p = text; *p; p++) {
    const patchnum_t *g = F_Glyph((unsigned char)*p);
    width += g ? g->width : 4;
  }
  int cx = 160 - width / 2;
  for (const char *p = text; *p; p++) {
    const patchnum_t *g = F_Glyph((unsigned char)*p);
    if (!g) {
      cx += 4;
      continue;
    }
    V_DrawNumPatch(cx, 180, 0, g->lumpnum, CR_RED, VPT_STRETCH);
    cx += g->width;
  }
}

static void F_CastDrawer(void)
{
  F_DrawPicture(s_BGCASTCALL, 0, 0);
  V_FillBorder(-1, 0);
  const char *name = castorder[castnum].name ? *castorder[castnum].name : NULL;
  if (name)
    F_CastPrint(name);

  // A patched state may name any sprite and frame: only a frame the sprite
  // has, with a picture for rotation 0, is drawn.
  if (!caststate || caststate->sprite < 0 || caststate->sprite >= numsprites)
    return;
  const spritedef_t *sprdef = &sprites[caststate->sprite];
  int frame = caststate->frame & FF_FRAMEMASK;
  if (!sprdef->spriteframes || frame >= sprdef->numframes)
    return;
  const spriteframe_t *sprframe = &sprdef->spriteframes[frame];
  int lump = sprframe->lump[0];
  if (lump < 0 || lump >= numspritelumps)
    return;
  int flags = VPT_STRETCH;
  if (sprframe->flip & 1)
    flags |= VPT_FLIP;
  V_DrawNumPatch(160, 170, 0, firstspritelump + lump, CR_RED, (patch_translation_e)flags);
}
