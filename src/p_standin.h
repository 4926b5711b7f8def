// The neighbours that map loading, spawning, damage and the level life cycle
// call but that are not built yet: specials, monsters, the tracers and
// the automap of the screens, the renderer's sky and interpolation and the
// start-up's choices. Each declaration
// moves to its own module's header, and its stand-in body out of
// p_standin.cpp, when that module is built.
#ifndef P_STANDIN_H
#define P_STANDIN_H

#include "d_items.h"
#include "d_player.h"
#include "m_fixed.h"
#include "p_mobj.h"
#include "r_defs.h"
#include "r_sky.h"
#include "vtypes.h"

// Switches and animations (p_switch): none.
void P_InitSwitchList(void);
void P_InitPicAnims(void);

// Script functions of the message queue (p_user).

// Tracers (screens): nothing is traced.
void CheckGivenDamageTracer(mobj_t *source, int damage);
void CheckThingsPickupTracer(mobj_t *special);
void TracerClearStarts(void);
void TracerAddPlayerStart(int num, int index);
void TracerAddDeathmatchStart(int num, int index);
int TracerGetPlayerStart(int index);
int TracerGetDeathmatchStart(int index);
// Reads the tracer options of the command line.
void InitTracers(void);
void CheckThingsHealthTracer(mobj_t *t);

// Secrets (p_spec): a sector's special now, and as the map loaded it,
// marks a secret (9, or the generalised secret bit).
vboolean P_IsSecret(const sector_t *sec);
vboolean P_WasSecret(const sector_t *sec);

// Renderer: box skies.
void R_SetBoxSkybox(int texture);
int R_BoxSkyboxNumForName(const char *name);

// Scrollers (p_spec): frame interpolation tells them by their think
// function and reads the fields below. The scrollers' module replaces this
// record with its full one (keeping these fields) and the think function
// with the real scroller; until then nothing in the game creates one.
typedef enum { sc_side, sc_floor, sc_ceiling, sc_carry, sc_carry_ceiling } scroll_type_e;
typedef struct {
  thinker_t thinker;
  int affectee;  // side number for wall scrollers, sector number otherwise
  scroll_type_e type;
} scroll_t;
void T_Scroll(scroll_t *s);

// The specials' level start (p_spec): the deathmatch limits of "-avg",
// "-timer" and "-frags", kept in saved games; nothing sets them yet.
extern vboolean levelTimer;
extern int levelTimeCount;
extern vboolean levelFragLimit;
extern int levelFragLimitCount;

// Friction (p_scroll): the thinkers of the friction lines, made again after a
// load; there are none yet.
void P_SpawnFrictionThinkers(void);

#endif
