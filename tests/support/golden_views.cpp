// The golden views' table; see golden_views.h.

#include "golden_views.h"

#include <cstdint>

#include "info.h"
#include "p_mobj.h"
#include "render_support.h"

namespace {

void Pistol(void)
{
  RS_SetWeapon(S_PISTOL, 0, 32);
}

// A monster behind the barred window and one in front of it.
void BehindAndBeforeTheBars(void)
{
  RS_SpawnThing(MT_POSSESSED, 490, 867, 0);
  RS_SpawnThing(MT_SHOTGUY, 570, 880, 180);
}

// The three sprite pipelines besides the plain one: the shadow (fuzz), a
// player colour (translated) and a translucent object, lined up.
void SpritePipelines(void)
{
  RS_SpawnThing(MT_SHADOWS, 300, 200, 225);
  RS_SpawnThing(MT_PLAYER, 300, 280, 180, MF_TRANSLATION & (UINT64_C(1) << MF_TRANSSHIFT));
  RS_SpawnThing(MT_POSSESSED, 300, 360, 135, MF_TRANSLUCENT);
}

}  // namespace

const GoldenView golden_views[] = {
  // A one-sided room: the corner of MAP01's first hall.
  {"room", 1, 640, 400, 256, 256, 225, 0, nullptr, "4c89cc22b5325029b7b1d41d2f7f638b"},
  // Steps up out of the yard, under the sky.
  {"steps", 1, 640, 400, 700, 200, 80, 0, nullptr, "6e7de2c116cd1d05d0a4d02f469f399d"},
  // A window: a two-sided wall with upper and lower textures.
  {"window", 1, 640, 400, 300, 384, 0, 0, nullptr, "a70328a1f0dec41241e72718e34e10fe"},
  // The sky looked up into from the yard.
  {"sky", 1, 640, 400, 800, 256, 45, -25, nullptr, "d69dc4a6afb8346f21ed0bb4de54a55b"},
  // Lights and heights: steps down from a hall into a dim basement and its pool.
  {"heights", 2, 640, 400, 880, 1000, 0, 15, nullptr, "2bcfd4d0871490ceb7a907fccd4c4a78"},
  // A masked middle texture with sprites behind and in front of it.
  {"bars", 2, 640, 400, 650, 864, 180, 0, BehindAndBeforeTheBars, "8b79cb71adb8732692c0afdd45236905"},
  // Fuzz, translated and translucent sprites.
  {"sprites", 1, 640, 400, 128, 280, 0, 0, SpritePipelines, "a66c1fa0f89a8dcfe1237b0444ef1612"},
  // The weapon sprite, at 4:3.
  {"weapon", 1, 640, 480, 128, 128, 45, 0, Pistol, "6c4fb13394654856ee0860e6309d0a87"},
  // A wide screen, looking down into the pit.
  {"wide", 1, 1280, 720, 1000, 800, 10, 20, nullptr, "5da0c68e171ecf6c2ede67c342087f11"},
};
const size_t golden_view_count = sizeof(golden_views) / sizeof(golden_views[0]);
