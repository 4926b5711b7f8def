// Sounds from objects that the simulation moves: a monster walking away down
// a hall is heard fainter tic by tic, and its sound stops when it is removed.

#include <gtest/gtest.h>

#include "g_state.h"
#include "i_sound.h"
#include "m_configvars.h"
#include "p_mobj.h"
#include "s_sound.h"
#include "sim_support.h"
#include "sounds.h"

namespace {

const channel_t *Playing(int sfx)
{
  for (const channel_t &c : channels)
    if (c.sfxinfo == &S_sfx[sfx])
      return &c;
  return nullptr;
}

int Loudness(const channel_t *c)
{
  return channelinfo[c->handle].leftvol + channelinfo[c->handle].rightvol;
}

TEST(SoundInPlay, ASoundFollowsItsMovingSourceAndStopsWithIt)
{
  SimStart(kSimHall, 17);
  // The bench keeps the game silent; effects are wanted here, mixed without a device.
  nosfxparm = vfalse;
  snd_card = 1;
  I_SetChannels();
  S_Init(15, 0);

  mobj_t *body = SimBody();
  mobj_t *m = SimSpawn(MT_POSSESSED, body->x / FRACUNIT + 128, body->y / FRACUNIT);
  m->flags |= MF_NOGRAVITY;
  S_StartSound(m, sfx_posact);
  S_UpdateSounds(body);
  const channel_t *ch = Playing(sfx_posact);
  ASSERT_NE(ch, nullptr);

  // Shoved east, away from the listener: the real movement carries it and
  // each update follows it, so it never gets louder.
  int last = Loudness(ch);
  fixed_t startx = m->x;
  for (int tic = 0; tic < 20; tic++) {
    m->momx = 12 * FRACUNIT;
    SimTic(SimCmd(0));
    S_UpdateSounds(body);
    ASSERT_EQ(Playing(sfx_posact), ch) << "tic " << tic;
    EXPECT_LE(Loudness(ch), last) << "tic " << tic;
    last = Loudness(ch);
  }
  EXPECT_GT(m->x, startx + 100 * FRACUNIT);
  EXPECT_LT(last, 200);  // clearly fainter than at 128 units

  P_RemoveMobj(m);
  EXPECT_EQ(Playing(sfx_posact), nullptr);
  nosfxparm = vtrue;
}

}  // namespace
