// Actor identifiers: numbers that name map objects and sound origins across
// savegames and network states, handed out in creation order so that two
// processes running the same tics give the same objects the same numbers.

#include "p_ident.h"

#include <unordered_map>

#include "lprintf.h"

static std::unordered_map<uint32_t, void *> id_hash;
static uint32_t max_id;

void P_IdentInit(void)
{
  id_hash.clear();
  max_id = 0;
}

void P_IdentGetID(void *obj, uint32_t *obj_id)
{
  if (max_id == UINT32_MAX)
    I_Error("P_IdentGetID: ID number rolled over");
  uint32_t id = max_id + 1;
  if (!id_hash.emplace(id, obj).second)
    I_Error("P_IdentGetID: ID %u already assigned", id);
  max_id = id;
  *obj_id = id;
}

void P_IdentAssignID(void *obj, uint32_t id)
{
  if (id == 0)
    I_Error("P_IdentAssignID: ID is 0");
  if (!id_hash.emplace(id, obj).second)
    I_Error("P_IdentAssignID: ID %u already assigned", id);
  if (id > max_id)
    max_id = id;
}

void P_IdentReleaseID(uint32_t *obj_id)
{
  if (*obj_id == 0)
    I_Error("P_IdentReleaseID: ID %u not assigned", *obj_id);
  id_hash.erase(*obj_id);
  *obj_id = 0;
}

void *P_IdentLookup(uint32_t id)
{
  auto it = id_hash.find(id);
  return it == id_hash.end() ? nullptr : it->second;
}

void P_IdentReset(void)
{
  id_hash.clear();
  max_id = 0;
}

uint32_t P_IdentGetMaxID(void) { return max_id; }
void P_IdentSetMaxID(uint32_t id) { max_id = id; }
