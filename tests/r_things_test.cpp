// Sprites in a drawn room: which things are projected (the near plane, the
// view's edges, the show-alive display), the weapon sprite's place on the
// screen whatever the pitch, and every weapon of the weapon cheat drawn,
// raised and fired on the sample's first map.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "d_player.h"
#include "g_game.h"
#include "g_state.h"
#include "game_support.h"
#include "gl_main.h"
#include "info.h"
#include "r_main.h"
#include "r_bsp.h"
#include "r_draw.h"
#include "r_drawflush.h"
#include "r_patch.h"
#include "r_segs.h"
#include "r_things.h"
#include "v_palette.h"
#include "tables.h"
#include "render_support.h"

namespace {

// An empty room with the viewer at (128, 0) facing east.
const char *const kRoom =
    "sector floor=0 ceil=128 floorflat=RSRED ceilflat=RSBLUE wall=STONE1 light=255\n"
    "  rect 0,-256 512,256\n"
    "thing 1 128,0\n";

class Sprites : public ::testing::Test {
protected:
  void SetUp() override
  {
    static std::string wad = RS_WriteFixtureWad({{"MAP31", kRoom}});
    RS_SetResolution(640, 480);
    RS_LoadData({wad});
    RS_StartLevel(31);
    RS_RemoveThings();
    RS_SetView(128, 0, 0);
  }
  void TearDown() override { show_alive = 0; }

  int Projected(void)
  {
    RS_Render();
    return rendered_vissprites;
  }
};

// The depth is FixedMul(dx, cos 0), and the table's cosine of 0 is just
// under one: the thing's offset is chosen to give a depth of exactly 4 units.
TEST_F(Sprites, ThingAtTheNearPlaneIsProjectedOneCloserIsNot)
{
  // A low eye: from 41 units up a thing this close lies wholly below the view.
  RS_SetView(128, 0, 0, 0, 8);
  fixed_t dx = 4 * FRACUNIT;
  while (FixedMul(dx, finecosine[0]) < 4 * FRACUNIT)
    dx++;
  RS_SpawnThing(MT_POSSESSED, 128 + dx / 65536.0, 0);
  EXPECT_EQ(Projected(), 1);
  RS_RemoveThings();
  RS_SpawnThing(MT_POSSESSED, 128 + (dx - 1) / 65536.0, 0);
  EXPECT_EQ(Projected(), 0);
}

TEST_F(Sprites, ThingWhollyOutsideTheViewIsNotQueued)
{
  RS_SpawnThing(MT_BARREL, 300, 0);
  // 40 degrees to the right it still reaches into the view; at 50 degrees,
  // inside the lateral limit of four times the depth, it lies wholly left
  // of it.
  RS_SetView(128, 0, 40);
  EXPECT_EQ(Projected(), 1);
  RS_SetView(128, 0, 50);
  EXPECT_EQ(Projected(), 0);
  RS_SetView(128, 0, -50);
  EXPECT_EQ(Projected(), 0);
}

TEST_F(Sprites, ShowAliveOneOmitsLiveCountedMonsters)
{
  RS_SpawnThing(MT_POSSESSED, 300, -40);
  RS_SpawnThing(MT_BARREL, 300, 40);
  EXPECT_EQ(Projected(), 2);
  show_alive = 1;
  EXPECT_EQ(Projected(), 1);
  show_alive = 2;
  EXPECT_EQ(Projected(), 0);
}

// The weapon's pixels are those a frame with it has and one without it
// lacks; pitching the view moves the world behind it, never them.
TEST_F(Sprites, WeaponStaysPutWhenTheViewPitches)
{
  RS_Render();
  std::vector<uint32_t> bare;
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++)
      bare.push_back(RS_Pixel(x, y));
  RS_SetWeapon(S_PISTOL, 0, 32);
  RS_Render();
  std::vector<std::pair<int, uint32_t>> weapon;
  for (int i = 0; i < 640 * 480; i++)
    if (RS_Pixel(i % 640, i / 640) != bare[i])
      weapon.push_back({i, RS_Pixel(i % 640, i / 640)});
  ASSERT_GT(weapon.size(), 500u);

  for (double pitch : {-30.0, 20.0}) {
    RS_SetView(128, 0, 0, pitch);
    RS_Render();
    int moved = 0;
    for (const auto &w : weapon)
      moved += RS_Pixel(w.first % 640, w.first / 640) != w.second;
    EXPECT_EQ(moved, 0) << "pitch " << pitch;
  }
  RS_SetWeapon(0);
}

// A thing four units away at 2560x1440 has a scale of 240: times 160 that
// leaves 32 bits, and its light column must still be the nearest, 47.
TEST_F(Sprites, LightColumnOfANearThingAtAWideResolution)
{
  RS_SetResolution(2560, 1440);
  ASSERT_GT(wide_centerx, 819);
  const fixed_t near = FixedDiv(projection, 4 * FRACUNIT);
  ASSERT_GT((int64_t)near * 160, (int64_t)INT32_MAX);
  EXPECT_EQ(R_ScaleLightIndex(near), MAXLIGHTSCALE - 1);
  EXPECT_EQ(R_ScaleLightIndex(FRACUNIT), 2);  // 160 / 960 of a unit, in 4096ths
  RS_SetResolution(640, 480);
}

// A viewer in a corner looking out of the room draws no wall at all; in a
// fresh process the wall records were then never allocated, and the masked
// pass stepped a null pointer back. The thing out there is still drawn.
TEST_F(Sprites, AFrameWithoutAnyWallDrawsItsSprites)
{
  RS_SetView(0, -256, 225);
  RS_SpawnThing(MT_BARREL, -60, -316);
  RS_Render();
  EXPECT_EQ(ds_p, drawsegs);
  EXPECT_EQ(rendered_vissprites, 1);
  int lit = 0;
  for (int y = 0; y < 480; y++)
    for (int x = 0; x < 640; x++)
      lit += RS_Pixel(x, y) != 0;
  EXPECT_GT(lit, 20);
}

// A post's first row can start a hair above the post (its top rounded up to
// a whole screen row): that row is the picture's own row above the post,
// never a byte past the end of the column.
TEST_F(Sprites, APostsFirstRowAboveThePostStaysInItsColumn)
{
  RS_Render();
  std::vector<byte> block(512, 0xEE);  // bytes past the 128-row column
  for (int y = 0; y < 128; y++)
    block[(size_t)y] = (byte)(y + 1);
  rpost_t post = {10, 20, (edgeslope_t)0};
  rcolumn_t column = {1, &post, block.data()};
  rpatch_t patch = {};
  patch.width = 1;
  patch.height = 128;
  std::vector<int> floorclip((size_t)viewwidth, viewheight), ceilingclip((size_t)viewwidth, -1);
  mfloorclip = floorclip.data();
  mceilingclip = ceilingclip.data();
  spryscale = FRACUNIT;
  sprtopscreen = (int64_t)centery << FRACBITS;

  draw_column_vars_t dc;
  R_SetDefaultDrawColumnVars(&dc);
  dc.x = 5;
  dc.iscale = FRACUNIT;
  dc.texturemid = -24;  // the post's top row lands 24/65536 of a row short
  R_DrawMaskedColumn(&patch, R_DrawColumn32_PointUV, &dc, &column, &column, &column);
  R_ResetColumnBuffer();
  EXPECT_EQ(RS_Pixel(5, centery + 10), V_Palette32[block[9] * 64 + 63]);
  for (int y = 11; y < 30; y++)
    EXPECT_EQ(RS_Pixel(5, centery + y), V_Palette32[block[(size_t)y - 1] * 64 + 63]) << y;
}

}  // namespace

// The weapon cheat, then each weapon key held for a tic: every weapon is
// raised, drawn at the ready and fired for a second, drawn each tic with
// its flash, its missiles and their bursts. Each weapon shows a picture of
// its own.
TEST_F(Sprites, EveryWeaponOfTheCheatIsDrawnRaisedAndFired)
{
  RS_StartLevel(1);
  RS_SetWeapon(S_PISTOL, 0, 32);
  std::string err;
  ASSERT_TRUE(RS_PostKeys("u,x,l,o,m", &err)) << err;
  ASSERT_TRUE(RS_PostKeys("u,x,w,a,r,n,e,k,s", &err)) << err;  // berserk: the fist is wanted again
  RS_RunTics(1);
  for (int w = 0; w < NUMWEAPONS; w++)
    ASSERT_TRUE(players[0].weaponowned[w]) << w;

  std::map<int, std::string> pictures;  // weapon: its frame at the ready
  // 1 gives the chainsaw and, once that is up, the fist; 3 the
  // double-barrelled shotgun and, once that is up, the single one.
  for (int key : {key_weapon1, key_weapon1, key_weapon2, key_weapon3, key_weapon3, key_weapon4, key_weapon5,
                  key_weapon6, key_weapon7, key_weapon8, key_weapon9}) {
    PostKey(ev_keydown, key);
    RS_RunTics(1);
    PostKey(ev_keyup, key);
    player_t *p = &players[0];
    for (int t = 0; t < 70 && (p->pendingweapon != wp_nochange ||
                               p->psprites[ps_weapon].state != &states[weaponinfo[p->readyweapon].readystate]);
         t++) {
      RS_RunTics(1);
      RS_Render();
    }
    SCOPED_TRACE(p->readyweapon);
    ASSERT_EQ(p->psprites[ps_weapon].state, &states[weaponinfo[p->readyweapon].readystate]);
    RS_Render();
    pictures.emplace(p->readyweapon, RS_MD5());

    PostKey(ev_keydown, key_fire);
    for (int t = 0; t < 35; t++) {
      RS_RunTics(1);
      RS_Render();
    }
    PostKey(ev_keyup, key_fire);
    RS_RunTics(1);
  }
  ASSERT_EQ(pictures.size(), (size_t)NUMWEAPONS);
  std::set<std::string> distinct;
  for (const auto &w : pictures)
    distinct.insert(w.second);
  EXPECT_EQ(distinct.size(), (size_t)NUMWEAPONS);
}
