// The tables a patch may change, kept and put back.

#include "deh_support.h"

#include <cstring>
#include <vector>

#include "d_deh.h"
#include "d_items.h"
#include "d_strings.h"
#include "g_level.h"
#include "info.h"
#include "m_cheat.h"
#include "p_inter.h"
#include "p_things.h"
#include "sounds.h"
#include "z_zone.h"

namespace {

// The snapshot holds the text pointers, not copies of the texts, so a patched text is recognised
// by its changed address.
struct Kept {
  bool saved = false;
  std::vector<state_t> states;
  std::vector<mobjinfo_t> mobjinfo;
  std::vector<sfxinfo_t> sfx;
  std::vector<musicinfo_t> music;
  std::vector<const char *> sprnames, strings, cheats;
  std::vector<weaponinfo_t> weapons;
  int maxammo[NUMAMMO], clipammo[NUMAMMO];
  // DS_SaveTables copies as many bytes as the engine's own arrays have, so these dimensions must
  // follow the engine's.
  int pars[5][10], cpars[34];
  std::vector<int> values;
  vboolean flags[3], deh_pars, bits[NUMMOBJTYPES];
} kept;

// Every int a patch's "Misc", "[HELPER]" or the compatibility rules write.
int *const kValues[] = {
  &initial_health, &initial_bullets, &max_armor,        &green_armor_class, &blue_armor_class,
  &soul_health,    &god_health,      &yqfa_armor,       &yqfa_armor_class,  &yqkfa_armor,
  &yqkfa_armor_class, &bfgcells,     &monsters_infight, &deh_maxhealth,     &deh_max_soul,
  &deh_mega_health, &maxhealth,      &maxhealthbonus,   &max_soul,          &mega_health,
  &HelperThing,
};

// A text pointer patched since it was kept: the reader made it.
void PutBack(const char **now, const char *was)
{
  // An unchanged pointer is the text as it was kept and must not go to Z_Free. Afterwards both are
  // equal, so a second restore frees nothing.
  if (*now != was)
    Z_Free((void *)*now);
  *now = was;
}

}  // namespace

// Must run before the first patch is read. Later calls return at once, so the snapshot stays that
// of the first call even when patches have changed the tables since.
void DS_SaveTables(void)
{
  if (kept.saved)
    return;
  D_BuildQPXTables();
  kept.states.assign(states, states + NUMSTATES);
  kept.mobjinfo.assign(mobjinfo, mobjinfo + NUMMOBJTYPES);
  kept.sfx.assign(S_sfx, S_sfx + NUMSFX);
  // One entry beyond NUMMUSIC is kept too; the restore loop matches this with its <=.
  kept.music.assign(S_music, S_music + NUMMUSIC + 1);
  kept.sprnames.assign(sprnames, sprnames + NUMSPRITES);
  for (int i = 0; i < deh_numstrlookup; i++)
    kept.strings.push_back(*deh_strlookup[i].ppstr);
  // The list ends at the entry with a null cheat, and the number kept here bounds the restore
  // loop.
  for (int i = 0; cheat[i].cheat; i++)
    kept.cheats.push_back(cheat[i].cheat);
  kept.weapons.assign(weaponinfo, weaponinfo + NUMWEAPONINFO);
  memcpy(kept.maxammo, maxammo, sizeof(maxammo));
  memcpy(kept.clipammo, clipammo, sizeof(clipammo));
  memcpy(kept.pars, pars, sizeof(pars));
  memcpy(kept.cpars, cpars, sizeof(cpars));
  // Stored in the order of kValues, so values[i] belongs to kValues[i]; the restore relies on
  // this.
  for (int *v : kValues)
    kept.values.push_back(*v);
  kept.flags[0] = IsDehMaxHealth;
  kept.flags[1] = IsDehMaxSoul;
  kept.flags[2] = IsDehMegaHealth;
  kept.deh_pars = deh_pars;
  memcpy(kept.bits, DEH_mobjinfo_bits, sizeof(kept.bits));
  kept.saved = true;
}

// The snapshot itself is left untouched, so this can be called after each of many patches.
void DS_RestoreTables(void)
{
  // Without a snapshot the vectors are empty, and the copies below would read past them.
  if (!kept.saved)
    return;
  memcpy(states, kept.states.data(), sizeof(state_t) * NUMSTATES);
  memcpy(mobjinfo, kept.mobjinfo.data(), sizeof(mobjinfo_t) * NUMMOBJTYPES);
  for (int i = 0; i < NUMSFX; i++) {
    // Has to come before the whole entry is copied: the copy overwrites the name, and the patched
    // text could then no longer be freed.
    PutBack(&S_sfx[i].name, kept.sfx[i].name);
    S_sfx[i] = kept.sfx[i];
  }
  for (int i = 0; i <= NUMMUSIC; i++) {
    PutBack(&S_music[i].name, kept.music[i].name);
    S_music[i] = kept.music[i];
  }
  for (int i = 0; i < NUMSPRITES; i++)
    PutBack(&sprnames[i], kept.sprnames[i]);
  // ppstr points at the engine's own string variable, so this changes what the engine reads, not
  // just the lookup table.
  for (int i = 0; i < deh_numstrlookup; i++)
    PutBack(deh_strlookup[i].ppstr, kept.strings[i]);
  for (size_t i = 0; i < kept.cheats.size(); i++)
    PutBack(&cheat[i].cheat, kept.cheats[i]);
  memcpy(weaponinfo, kept.weapons.data(), sizeof(weaponinfo_t) * NUMWEAPONINFO);
  memcpy(maxammo, kept.maxammo, sizeof(maxammo));
  memcpy(clipammo, kept.clipammo, sizeof(clipammo));
  memcpy(pars, kept.pars, sizeof(pars));
  memcpy(cpars, kept.cpars, sizeof(cpars));
  for (size_t i = 0; i < kept.values.size(); i++)
    *kValues[i] = kept.values[i];
  IsDehMaxHealth = kept.flags[0];
  IsDehMaxSoul = kept.flags[1];
  IsDehMegaHealth = kept.flags[2];
  deh_pars = kept.deh_pars;
  memcpy(DEH_mobjinfo_bits, kept.bits, sizeof(kept.bits));
}
