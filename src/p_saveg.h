// World archive: the live play simulation as a sequence of typed values in a
// packed buffer, and the world rebuilt from one. It is the body of every
// savegame and of every network game-state snapshot.
//
// Six sections, always in this order: world (map state), players, thinkers
// (map objects), specials (movers, lights, scrollers, pushers), random
// numbers, automap. Sections carry no tags or lengths: the reader reads
// exactly what the writer wrote. Objects are named by their actor
// identifiers, states by their table index plus one, sectors and lines by
// index plus one (0 none).
#ifndef P_SAVEG_H
#define P_SAVEG_H

#include "d_player.h"
#include "m_pbuf.h"
#include "p_mobj.h"
#include "r_defs.h"
#include "vtypes.h"

// ---------------------------------------------------------------------------
// The error path
// ---------------------------------------------------------------------------

// Every inconsistency a reader finds goes through P_ArchiveError. On the
// savegame road it is fatal; on the network road (bail set) it is reported
// and the reader returns false. A false return inside the thinkers or later
// sections leaves the level without its thinkers: no tic may run until a
// good state is loaded.
void P_ArchiveSetBail(vboolean bail);
vboolean P_ArchiveBail(void);
// Never returns on the savegame road; returns false otherwise.
vboolean P_ArchiveError(const char *fmt, ...) VORN_PRINTF(1, 2);

// ---------------------------------------------------------------------------
// Sections
// ---------------------------------------------------------------------------

void P_ArchiveWorld(pbuf_t *savebuffer);
vboolean P_UnArchiveWorld(pbuf_t *savebuffer);

void P_ArchivePlayers(pbuf_t *savebuffer);
vboolean P_UnArchivePlayers(pbuf_t *savebuffer);
void P_ArchivePlayer(pbuf_t *savebuffer, player_t *player);
vboolean P_UnArchivePlayer(pbuf_t *savebuffer, player_t *player);

void P_ArchiveThinkers(pbuf_t *savebuffer);
vboolean P_UnArchiveThinkers(pbuf_t *savebuffer);
void P_ArchiveActor(pbuf_t *savebuffer, mobj_t *mobj);
vboolean P_UnArchiveActor(pbuf_t *savebuffer, mobj_t *mobj);
void P_ArchiveActorPointers(pbuf_t *savebuffer, mobj_t *mobj);
vboolean P_UnArchiveActorPointers(pbuf_t *savebuffer, mobj_t *mobj);

// The types written in the compact form: plasma balls, puffs and blood.
vboolean actor_type_frequently_spawns(mobjtype_t type);
void save_actor_specific_fields(pbuf_t *savebuffer, mobj_t *mobj);
vboolean fill_in_actor_fields(pbuf_t *savebuffer, mobj_t *mobj);
// The corpse queue walker's step: one body's identifier.
void serialize_corpse(mobj_t *mobj, pbuf_t *savebuffer);

void P_ArchiveSpecials(pbuf_t *savebuffer);
vboolean P_UnArchiveSpecials(pbuf_t *savebuffer);

void P_ArchiveRNG(pbuf_t *savebuffer);
vboolean P_UnArchiveRNG(pbuf_t *savebuffer);

void P_ArchiveMap(pbuf_t *savebuffer);
vboolean P_UnArchiveMap(pbuf_t *savebuffer);

// How special thinkers name their sector (an int) and line (a ulong); `fun`
// is the caller's name for the messages.
void P_ArchiveSectorIndex(pbuf_t *savebuffer, sector_t *sector, const char *fun);
vboolean P_UnArchiveSectorIndex(pbuf_t *savebuffer, sector_t **sector, const char *fun);
void P_ArchiveLineIndex(pbuf_t *savebuffer, line_t *line, const char *fun);
vboolean P_UnArchiveLineIndex(pbuf_t *savebuffer, line_t **line, const char *fun);

// The count of map objects the last thinkers section held.
extern int current_thinker_count;

#endif
