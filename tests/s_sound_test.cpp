// The sound-effect front end over the real mixer: distance and stereo,
// priorities and take-over, sources that move and go away, reloaded origins,
// the played-sound log of a delta client, the debug log, the music choice,
// and one effect through SDL's disk driver compared with the mixer formula.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "cl_main.h"
#include "g_compat.h"
#include "g_state.h"
#include "i_music.h"
#include "i_sound.h"
#include "lprintf.h"
#include "s_sound.h"
#include <cstdint>
#include <cstddef>
#include "d_player.h"
#include "info.h"
#include "m_fixed.h"
#include "m_md5.h"
#include "p_mobj.h"
#include "p_user.h"
#include "vtypes.h"
#include "g_demo.h"
#include "n_network.h"
#include "p_ident.h"
#include "p_walkcam.h"
#include "r_main.h"
#include "tables.h"
#include "sfx_lumps.h"
#include "sounds.h"
#include "test_support.h"
#include "w_wad.h"

namespace {

// The mixer's volumes for a volume and separation.
std::pair<int, int> Vols(int vol, int sep)
{
  return {vol - ((vol * (sep + 1) * (sep + 1)) >> 16), vol - ((vol * (sep - 256) * (sep - 256)) >> 16)};
}

struct SoundTest : ::testing::Test {
  std::deque<mobj_t> objects;
  mobj_t *listener;

  void SetUp() override
  {
    snd_card = mus_card = 1;
    nosfxparm = nomusicparm = vfalse;
    snd_pcspeaker = pitched_sounds = 0;
    snd_samplerate = 22050;
    use_experimental_music = 0;
    netgame = netserver = solonet = vfalse;
    netsync = NET_SYNC_TYPE_NONE;
    cl_synchronizing = cl_repredicting = cl_running_nonconsoleplayer_commands = vfalse;
    cl_current_command_index = 0;
    gametic = 0;
    compatibility_level = best_compatibility;
    comp[comp_sound] = 0;
    walkcamera = {};
    doSkip = vfalse;
    gamemode = retail;
    gameepisode = gamemap = 1;
    S_StopMusic();
    for (int i = 0; i <= NUMMUSIC; i++) {
      S_music[i].lumpnum = 0;
      S_music[i].data = nullptr;
    }
    musinfo.current_item = -1;
    played_sounds.clear();
    default_numChannels = 32;

    I_SetChannels();
    // Every effect lasts 4000 frames at 22050 Hz unless a test renders. The
    // linked row's lump is left out: it plays the row it links to.
    std::vector<TestLump> lumps;
    for (int i = 1; i < NUMSFX; i++)
      if (i != sfx_chgun)
        lumps.push_back({std::string("ds") + S_sfx[i].name, MakeSfxLump(11025, 2000, 0xc0)});
    for (int i = 1; i < NUMMUSIC; i++)
      lumps.push_back({std::string("d_") + S_music[i].name, {'M', 'I', 'D', 'I'}});
    LoadTestLumps(lumps);
    P_IdentInit();
    S_Init(15, 8);

    listener = Spawn(0, 0);
    players[0].mo = listener;
    displayplayer = 0;
  }

  mobj_t *Spawn(double x, double y)
  {
    objects.push_back(mobj_t{});
    mobj_t *m = &objects.back();
    Place(m, x, y);
    P_IdentGetID(m, &m->id);
    return m;
  }
  static void Place(mobj_t *m, double x, double y)
  {
    m->x = (fixed_t)lround(x * FRACUNIT);
    m->y = (fixed_t)lround(y * FRACUNIT);
  }

  static int Active(void)
  {
    int n = 0;
    for (const channel_t &c : channels)
      n += c.sfxinfo != nullptr;
    return n;
  }
  // The channel playing effect `sfx`, or null.
  static const channel_t *Playing(int sfx)
  {
    for (const channel_t &c : channels)
      if (c.sfxinfo == &S_sfx[sfx])
        return &c;
    return nullptr;
  }
  static std::pair<int, int> LowVols(const channel_t *c)
  {
    return {channelinfo[c->handle].leftvol, channelinfo[c->handle].rightvol};
  }
};

TEST_F(SoundTest, DistanceSetsVolume)
{
  struct {
    double x, y;
    bool heard;
    int vol, sep;
  } cases[] = {
    {0, 0, true, 120, 128},     // at the listener: close range, centred
    {1, 0, true, 120, 129},     // dead ahead sits one fine step right of centre
    {160, 0, true, 120, 129},
    {680, 0, true, 60, 129},
    {300, 400, true, 75, 52},   // approximate distance 300 + 400 - 150
    {1190, 0, true, 1, 129},
    {1200, 0, false, 0, 0},     // volume 0 at the clipping distance
    {1201, 0, false, 0, 0},
    {-5000, 0, false, 0, 0},
  };
  for (const auto &c : cases) {
    S_Stop();
    mobj_t *m = Spawn(c.x, c.y);
    S_StartSound(m, sfx_pistol);
    const channel_t *ch = Playing(sfx_pistol);
    ASSERT_EQ(ch != nullptr, c.heard) << c.x << "," << c.y;
    if (!ch)
      continue;
    EXPECT_EQ(LowVols(ch), Vols(c.vol, c.sep)) << c.x << "," << c.y;
    EXPECT_EQ(ch->origin_id, m->id);
  }
}

// The sine table peaks one short of a unit, so a source at right angles sits
// at 33 or 224, not at 32.
TEST_F(SoundTest, StereoFollowsTheAngle)
{
  struct {
    angle_t facing;
    double x, y;
    int sep;
  } cases[] = {
    {0, 0, 500, 33},          // facing east, source north: left
    {0, 0, -500, 224},        // south: right
    {0, -500, 0, 128},        // behind: the table's angle is one short of half a turn
    {ANG90, 500, 0, 224},     // facing north, source east: right
    {ANG90, -500, 0, 33},     // west: left
    {ANG180, 0, 500, 224},    // facing west, source north: right
  };
  for (const auto &c : cases) {
    S_Stop();
    listener->angle = c.facing;
    S_StartSound(Spawn(c.x, c.y), sfx_pistol);
    const channel_t *ch = Playing(sfx_pistol);
    ASSERT_NE(ch, nullptr);
    EXPECT_EQ(LowVols(ch), Vols(80, c.sep)) << c.facing << " " << c.x << "," << c.y;
  }
}

TEST_F(SoundTest, UnplacedAndOwnSoundsAreCentredAtFullVolume)
{
  listener->angle = ANG90;
  S_StartSound(nullptr, sfx_swtchn);
  EXPECT_EQ(LowVols(Playing(sfx_swtchn)), Vols(120, 128));
  S_StartSound(listener, sfx_oof);
  EXPECT_EQ(LowVols(Playing(sfx_oof)), Vols(120, 128));

  // The chase view hears its own body from the camera.
  S_Stop();
  walkcamera.type = 2;
  walkcamera.x = 680 * FRACUNIT;
  S_StartSound(listener, sfx_pistol);
  EXPECT_EQ(LowVols(Playing(sfx_pistol)), Vols(60, 128));
}

TEST_F(SoundTest, ABusyChannelGoesOnlyToAStrictlyHigherPriority)
{
  default_numChannels = 4;
  S_Init(15, 8);
  const int busy[] = {sfx_pistol, sfx_shotgn, sfx_sgcock, sfx_dshtgn};  // priority 64
  for (int s : busy)
    S_StartSound(Spawn(10, 0), s);
  ASSERT_EQ(Active(), 4);

  S_StartSound(Spawn(10, 0), sfx_plasma);  // 64: dropped
  EXPECT_EQ(Playing(sfx_plasma), nullptr);
  S_StartSound(Spawn(10, 0), sfx_barexp);  // 60: dropped
  EXPECT_EQ(Playing(sfx_barexp), nullptr);
  S_StartSound(Spawn(10, 0), sfx_rxplod);  // 70: takes the first channel
  EXPECT_EQ(channels[0].sfxinfo, &S_sfx[sfx_rxplod]);
  EXPECT_EQ(channelinfo[0].id, sfx_rxplod);
  EXPECT_EQ(Playing(sfx_pistol), nullptr);
  EXPECT_EQ(Active(), 4);
  EXPECT_EQ(S_sfx[sfx_pistol].usefulness, 0);
  EXPECT_EQ(S_sfx[sfx_rxplod].usefulness, 1);
}

TEST_F(SoundTest, ASourceReplacesItsOwnEffectWithinItsClass)
{
  mobj_t *m = Spawn(50, 0);
  S_StartSound(m, sfx_pistol);
  S_StartSound(m, sfx_shotgn);
  EXPECT_EQ(Active(), 1);
  EXPECT_NE(Playing(sfx_shotgn), nullptr);

  S_StartSound(m, sfx_itemup | PICKUP_SOUND);  // the pickup class keeps its own channel
  S_StartSound(m, sfx_oof);                    // always pickup class: replaces itemup
  EXPECT_EQ(Active(), 2);
  EXPECT_NE(Playing(sfx_oof), nullptr);
  EXPECT_TRUE(Playing(sfx_oof)->is_pickup);

  // At level 12 the grunt of a blocked use is an ordinary effect.
  compatibility_level = turvel_1_compatibility;
  S_StartSound(m, sfx_noway);
  EXPECT_EQ(Playing(sfx_shotgn), nullptr);
  EXPECT_FALSE(Playing(sfx_noway)->is_pickup);
  compatibility_level = turvel_2_compatibility;
  S_StartSound(m, sfx_noway);  // replaces the grunt of the pickup class
  EXPECT_EQ(Active(), 2);
  EXPECT_EQ(channels[1].sfxinfo, &S_sfx[sfx_noway]);
  EXPECT_TRUE(channels[1].is_pickup);

  // With the old behaviour any class is replaced.
  S_Stop();
  comp[comp_sound] = 1;
  S_StartSound(m, sfx_itemup | PICKUP_SOUND);
  S_StartSound(m, sfx_pistol);
  EXPECT_EQ(Active(), 1);
  EXPECT_NE(Playing(sfx_pistol), nullptr);

  // An unplaced effect replaces the unplaced one before it.
  S_StartSound(nullptr, sfx_swtchn);
  S_StartSound(nullptr, sfx_swtchx);
  EXPECT_EQ(Active(), 2);
  EXPECT_EQ(Playing(sfx_swtchn), nullptr);
  EXPECT_NE(Playing(sfx_swtchx), nullptr);
}

TEST_F(SoundTest, SoundsFollowAMovingSourceAndStopWhenItIsRemoved)
{
  mobj_t *m = Spawn(0, 100);
  S_StartSound(m, sfx_posact);
  const channel_t *ch = Playing(sfx_posact);
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(LowVols(ch), Vols(120, 33));

  // It walks round the listener, then away: each pass of the loop follows it.
  struct {
    double x, y;
    int vol, sep;
  } path[] = {
    {100, 0, 120, 129}, {0, -300, 103, 224}, {-600, 0, 69, 128}, {0, 1000, 23, 33},
  };
  for (const auto &p : path) {
    Place(m, p.x, p.y);
    S_UpdateSounds(listener);
    ASSERT_EQ(Playing(sfx_posact), ch);
    EXPECT_EQ(LowVols(ch), Vols(p.vol, p.sep)) << p.x << "," << p.y;
  }
  // Out of hearing range the channel stops.
  Place(m, 0, 1300);
  S_UpdateSounds(listener);
  EXPECT_EQ(Playing(sfx_posact), nullptr);
  EXPECT_FALSE(I_AnySoundStillPlaying());

  // Removing the object stops its sound.
  Place(m, 0, 100);
  S_StartSound(m, sfx_posact);
  int handle = Playing(sfx_posact)->handle;
  EXPECT_TRUE(I_SoundIsPlaying(handle));
  S_StopSound(m);
  P_IdentReleaseID(&m->id);
  EXPECT_EQ(Active(), 0);
  EXPECT_FALSE(I_SoundIsPlaying(handle));

  // The listener's own sound and unplaced sounds stay as they started.
  S_StartSound(listener, sfx_oof);
  S_StartSound(nullptr, sfx_swtchn);
  Place(listener, 500, 500);
  S_UpdateSounds(listener);
  EXPECT_EQ(LowVols(Playing(sfx_oof)), Vols(120, 128));
  EXPECT_EQ(LowVols(Playing(sfx_swtchn)), Vols(120, 128));
}

TEST_F(SoundTest, EndedSoundsFreeTheirChannelAtTheNextUpdate)
{
  mobj_t *m = Spawn(10, 0);
  S_StartSound(m, sfx_pistol);
  S_StartSound(nullptr, sfx_chgun);  // plays the pistol's sound data
  EXPECT_EQ(Active(), 2);
  EXPECT_EQ(S_sfx[sfx_chgun].lumpnum, S_sfx[sfx_pistol].lumpnum);
  std::vector<int16_t> buf(8192 * 2);
  update_sound(nullptr, (uint8_t *)buf.data(), 8192 * 4);
  EXPECT_FALSE(I_AnySoundStillPlaying());
  EXPECT_EQ(Active(), 2);
  S_UpdateSounds(listener);
  EXPECT_EQ(Active(), 0);
  EXPECT_EQ(S_sfx[sfx_pistol].usefulness, 0);
}

TEST_F(SoundTest, ReloadedOriginsAreFoundAgainByIdentifier)
{
  mobj_t *a = Spawn(100, 0), *b = Spawn(200, 0), *c = Spawn(300, 0);
  S_StartSound(a, sfx_pistol);
  S_StartSound(b, sfx_shotgn);
  S_StartSound(c, sfx_sgcock);
  uint32_t aid = a->id;
  // A load replaces every object; a comes back under its identifier, b and c
  // do not, and c's sound has ended meanwhile.
  P_IdentReleaseID(&a->id);
  P_IdentReleaseID(&b->id);
  P_IdentReleaseID(&c->id);
  objects.push_back(mobj_t{});
  mobj_t *a2 = &objects.back();
  a2->id = aid;
  P_IdentAssignID(a2, aid);
  I_StopSound(Playing(sfx_sgcock)->handle);

  S_ReloadChannelOrigins();
  EXPECT_EQ(Playing(sfx_pistol)->origin, a2);
  EXPECT_EQ(Playing(sfx_pistol)->origin_id, aid);
  ASSERT_NE(Playing(sfx_shotgn), nullptr);
  EXPECT_EQ(Playing(sfx_shotgn)->origin, nullptr);
  EXPECT_EQ(Playing(sfx_shotgn)->origin_id, 0u);
  EXPECT_EQ(Playing(sfx_sgcock), nullptr);
}

TEST_F(SoundTest, BadNumbersAndVolumesAreFatal)
{
  struct {
    void (*call)(void);
    const char *message;
  } cases[] = {
    {[] { S_StartSound(nullptr, 0); }, "start_sound_at_volume: Bad sfx #: 0"},
    {[] { S_StartSound(nullptr, NUMSFX); }, "start_sound_at_volume: Bad sfx #: 116"},
    {[] { S_StartSound(nullptr, PICKUP_SOUND); }, "start_sound_at_volume: Bad sfx #: 0"},
    {[] { S_SetSfxVolume(128); }, "S_SetSfxVolume: Attempt to set sfx volume at 128"},
    {[] { S_SetSfxVolume(-1); }, "S_SetSfxVolume: Attempt to set sfx volume at -1"},
    {[] { S_SetMusicVolume(16); }, "S_SetMusicVolume: Attempt to set music volume at 16"},
    {[] { S_ChangeMusic(NUMMUSIC, 1); }, "S_ChangeMusic: Bad music number 68"},
    {[] { S_ChangeMusic(0, 1); }, "S_ChangeMusic: Bad music number 0"},
  };
  for (const auto &c : cases)
    EXPECT_EXIT((StdoutToStderr(), c.call()), ::testing::ExitedWithCode(255), c.message);

  // The last row and the loudest volume are taken; close by, the volume the
  // mixer is given stops at its ceiling.
  S_SetSfxVolume(127);
  S_StartSound(nullptr, sfx_gibdth | PICKUP_SOUND);
  ASSERT_NE(Playing(sfx_gibdth), nullptr);
  EXPECT_EQ(LowVols(Playing(sfx_gibdth)), Vols(127, 128));
  S_SetMusicVolume(15);
  EXPECT_EQ(snd_MusicVolume, 15);
}

TEST_F(SoundTest, NothingStartsWithEffectsOff)
{
  nosfxparm = vtrue;
  S_StartSound(nullptr, 0);  // not even the number check
  S_StartSound(nullptr, sfx_pistol);
  EXPECT_EQ(Active(), 0);
  nosfxparm = vfalse;
  snd_card = 0;
  S_StartSound(nullptr, sfx_pistol);
  EXPECT_EQ(Active(), 0);
}

TEST_F(SoundTest, ADeltaClientHearsEachEffectOnce)
{
  netgame = vtrue;
  netsync = NET_SYNC_TYPE_DELTA;
  mobj_t *m = Spawn(50, 0);
  gametic = 10;
  cl_current_command_index = 5;
  S_StartSound(m, sfx_pistol);
  ASSERT_EQ(played_sounds.size(), 1u);
  EXPECT_EQ(played_sounds[0].tic, 10);
  EXPECT_EQ(played_sounds[0].command_index, 5);
  EXPECT_EQ(played_sounds[0].origin_id, m->id);
  // The same effect again in the same tic is a duplicate.
  S_StartSound(m, sfx_pistol);
  EXPECT_EQ(played_sounds.size(), 1u);

  // A later command: heard and logged.
  gametic = 11;
  cl_current_command_index = 6;
  S_StartSound(m, sfx_shotgn);
  ASSERT_EQ(played_sounds.size(), 2u);

  // Re-predicting from a new server state: both were heard, once each.
  S_Stop();
  S_ResetSoundLog();
  cl_repredicting = vtrue;
  gametic = 10;
  cl_current_command_index = 5;
  S_StartSound(m, sfx_pistol);
  EXPECT_EQ(Active(), 0);
  EXPECT_TRUE(played_sounds[0].found);
  S_StartSound(m, sfx_pistol);  // a second pistol in the re-run is new
  EXPECT_EQ(Active(), 1);
  // Another player's command is always heard.
  cl_running_nonconsoleplayer_commands = vtrue;
  S_StartSound(m, sfx_shotgn);
  EXPECT_NE(Playing(sfx_shotgn), nullptr);

  // New entries go before the ones equal to them; the log stays sorted.
  ASSERT_EQ(played_sounds.size(), 4u);
  EXPECT_EQ(played_sounds[0].sfx_id, sfx_shotgn);
  EXPECT_EQ(played_sounds[1].sfx_id, sfx_pistol);
  EXPECT_FALSE(played_sounds[1].found);
  EXPECT_TRUE(played_sounds[2].found);
  EXPECT_EQ(played_sounds[3].tic, 11);

  // The server acknowledged up to tic 11, command 6.
  S_TrimSoundLog(11, 6);
  ASSERT_EQ(played_sounds.size(), 1u);
  EXPECT_EQ(played_sounds[0].tic, 11);
}

TEST_F(SoundTest, TheSoundDebugLogNamesEachStep)
{
  std::string path = MakeTempDir() + "/sound.log";
  D_EnableLogChannel(LOG_SOUND, path.c_str());
  gametic = 7;
  mobj_t *m = Spawn(20, 0);
  S_StartSound(m, sfx_pistol);
  S_StopSound(m);
  D_EnableLogChannel(LOG_SOUND, "/dev/null");
  std::string id = std::to_string(m->id);
  std::string log = ReadFileText(path);
  EXPECT_EQ(log, "(7 | 0) S_StartSound(" + id + ", pistol)\n"
                 "(7) get_channel: calling stop_channel (1)\n"
                 "(7 | 0) Starting sound: 0, pistol, " + id + "/" + id + ", 7, 0\n"
                 "(7) stopped channel, sfxinfo => NULL: 0, pistol, " + id + "/" + id + ", 7, 0\n");
}

TEST_F(SoundTest, LevelMusicFollowsModeEpisodeAndMap)
{
  struct {
    GameMode_t mode;
    int episode, map, cheat, track;
  } cases[] = {
    {registered, 1, 1, -1, mus_e1m1},  {registered, 2, 3, -1, mus_e2m3},
    {retail, 3, 9, -1, mus_e3m9},      {retail, 4, 1, -1, mus_e3m4},
    {retail, 4, 4, -1, mus_e1m5},      {retail, 4, 9, -1, mus_e1m9},
    {commercial, 1, 1, -1, mus_runnin}, {commercial, 1, 35, -1, mus_vn2int},
    {commercial, 1, 5, mus_evil, mus_evil},
    {retail, 4, 10, -1, 0},            {commercial, 1, 36, -1, 0},
    {retail, 5, 0, -1, 0},
  };
  for (const auto &c : cases) {
    gamemode = c.mode;
    gameepisode = c.episode;
    gamemap = c.map;
    yqmusnum = c.cheat;
    S_StartSound(nullptr, sfx_pistol);
    testing::internal::CaptureStdout();
    S_Start();
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Active(), 0) << "a level starts in silence";
    if (c.track) {
      EXPECT_EQ(mus_playing, &S_music[c.track]) << c.episode << " " << c.map;
      EXPECT_EQ(musicnum_current, c.track);
    } else {
      EXPECT_EQ(mus_playing, nullptr) << c.episode << " " << c.map;
      EXPECT_NE(log.find("S_Start: no music for episode"), std::string::npos);
    }
  }
}

TEST_F(SoundTest, MusicSwitching)
{
  S_ChangeMusic(mus_e1m2, 1);
  ASSERT_EQ(mus_playing, &S_music[mus_e1m2]);
  EXPECT_EQ(S_music[mus_e1m2].lumpnum, W_CheckNumForName("d_e1m2"));
  // The track already playing is not restarted: its data stays as it is.
  void *marker = &marker;
  S_music[mus_e1m2].data = marker;
  S_ChangeMusic(mus_e1m2, 1);
  EXPECT_EQ(S_music[mus_e1m2].data, marker);

  S_PauseSound();
  EXPECT_TRUE(mus_paused);
  S_ChangeMusic(mus_e1m3, 1);
  EXPECT_EQ(S_music[mus_e1m2].data, nullptr) << "the old track was let go";
  EXPECT_EQ(mus_playing, &S_music[mus_e1m3]);
  S_ResumeSound();
  EXPECT_FALSE(mus_paused);

  // A map's changer plays any lump through the last row.
  int lump = W_CheckNumForName("d_runnin");
  S_ChangeMusInfoMusic(lump, 1);
  EXPECT_EQ(mus_playing, &S_music[mus_musinfo]);
  EXPECT_EQ(musinfo.current_item, lump);
  S_ChangeMusic(mus_e1m1, 1);
  EXPECT_EQ(musinfo.current_item, -1);
  S_RestartMusic();
  EXPECT_EQ(mus_playing, &S_music[mus_e1m1]);

  // Skipping a demo only records the changer's track; the restart plays it.
  doSkip = vtrue;
  S_ChangeMusInfoMusic(lump, 1);
  EXPECT_EQ(mus_playing, &S_music[mus_e1m1]);
  doSkip = vfalse;
  S_music[mus_musinfo].lumpnum = -1;
  S_RestartMusic();
  EXPECT_EQ(mus_playing, &S_music[mus_musinfo]);

  S_StopMusic();
  EXPECT_EQ(mus_playing, nullptr);
  // With music off nothing is looked up: a missing lump does not matter.
  nomusicparm = vtrue;
  LoadTestLumps({});
  S_ChangeMusic(mus_e1m4, 1);
  EXPECT_EQ(mus_playing, nullptr);
  EXPECT_EQ(musicnum_current, mus_e1m4);
  nomusicparm = vfalse;
  // A missing track stops the one playing and plays nothing, with one
  // warning naming it however often it is asked for; play goes on.
  LoadTestLumps({{"d_e1m1", {'M', 'U', 'S', 0x1A}}});
  S_music[mus_e1m1].lumpnum = S_music[mus_e1m4].lumpnum = 0;
  S_ChangeMusic(mus_e1m1, 1);
  ASSERT_EQ(mus_playing, &S_music[mus_e1m1]);
  testing::internal::CaptureStdout();
  S_ChangeMusic(mus_e1m4, 1);
  S_ChangeMusic(mus_e1m1, 1);
  S_ChangeMusic(mus_e1m4, 1);
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(mus_playing, nullptr);
  EXPECT_EQ(musicnum_current, mus_e1m4);
  const std::string warning = "S_ChangeMusic: no music lump d_e1m4; playing no music\n";
  EXPECT_NE(log.find(warning), std::string::npos) << log;
  EXPECT_EQ(log.find(warning), log.rfind(warning)) << log;
}

TEST_F(SoundTest, OnlyTracksOfTheMainDataFileLookForAReplacementFile)
{
  std::string file = MakeTempDir() + "/mysong.mp3";
  WriteFileText(file, "not really music");
  const char *saved = S_music_files[mus_e1m1];
  S_music_files[mus_e1m1] = file.c_str();
  // Through the player table, none of whose players takes these bytes.
  use_experimental_music = 1;
  for (bool iwad : {false, true}) {
    S_StopMusic();
    I_SetChannels();
    LoadTestLumps({{"d_e1m1", {'M', 'I', 'D', 'I'}}}, iwad);
    S_music[mus_e1m1].lumpnum = 0;
    testing::internal::CaptureStdout();
    S_ChangeMusic(mus_e1m1, 1);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(log.find(" found " + file) != std::string::npos, iwad) << log;
    // No player takes the file, so the lump is registered instead.
    EXPECT_EQ(mus_playing, &S_music[mus_e1m1]);
    EXPECT_EQ(S_music[mus_e1m1].data, W_CacheLumpNum(S_music[mus_e1m1].lumpnum));
  }
  S_StopMusic();
  use_experimental_music = 0;
  S_music_files[mus_e1m1] = saved;
}

TEST(SoundTables, ReplacementFileDefaults)
{
  const std::pair<int, const char *> moved[] = {
    {mus_e2m5, "e1m7.mp3"},   {mus_e2m9, "e3m1.mp3"},   {mus_e3m4, "e1m8.mp3"},
    {mus_e3m5, "e1m7.mp3"},   {mus_e3m6, "e1m6.mp3"},   {mus_e3m7, "e2m7.mp3"},
    {mus_e3m9, "e1m9.mp3"},   {mus_inter, "e2m3.mp3"},  {mus_introa, "intro.mp3"},
    {mus_stlks2, "stalks.mp3"}, {mus_stlks3, "stalks.mp3"}, {mus_theda2, "the_da.mp3"},
    {mus_theda3, "the_da.mp3"}, {mus_vorn2, "vorn.mp3"}, {mus_vmqbl2, "vmqblu.mp3"},
    {mus_vmqbl3, "vmqblu.mp3"}, {mus_runni2, "runnin.mp3"}, {mus_dead2, "dead.mp3"},
    {mus_kelmo2, "kelmor.mp3"}, {mus_tibal2, "tibal.mp3"}, {mus_tibal3, "tibal.mp3"},
    {mus_count2, "countd.mp3"}, {mus_messg2, "messag.mp3"},
  };
  for (int i = 1; i < NUMMUSIC; i++) {
    std::string want = std::string(S_music[i].name) + ".mp3";
    for (const auto &m : moved)
      if (m.first == i)
        want = m.second;
    EXPECT_EQ(S_music_files[i], want) << S_music[i].name;
  }
}

TEST(SoundTables, PrioritiesAndSingularity)
{
  const std::pair<int, std::vector<const char *>> priorities[] = {
    {32, {"telept", "pldeth", "pdiehi", "brsdth", "cybdth", "spidth", "bspdth", "vildth", "kntdth",
          "pedth", "skedth", "flame", "flamst"}},
    {60, {"barexp", "tink", "getpow", "radio", "secret", "gibdth"}},
    {64, {"pistol", "shotgn", "sgcock", "dshtgn", "dbopn", "dbcls", "dbload", "plasma", "bfg", "sawup",
          "sawful", "sawhit", "rlaunc", "punch", "chgun"}},
    {70, {"rxplod", "firsht", "firxpl", "sklatk", "sgtatk", "skepch", "vilatk", "claw", "skeswg",
          "podth1", "podth2", "podth3", "bgdth1", "bgdth2", "sgtdth", "cacdth", "skldth", "hoof",
          "metal", "bospit", "boscub", "bossit", "bospn", "bosdth", "manatk", "mandth", "sssit",
          "ssdth", "gorbpn", "gorbdt", "skeact", "skesit", "skeatk", "dgatk", "dgdth"}},
    {78, {"swtchn", "swtchx", "slop", "itemup", "wpnup", "noway"}},
    {90, {"spisit", "bspsit", "kntsit", "vilsit", "mansit", "pesit"}},
    {92, {"cybsit"}},
    {94, {"brssit"}},
    {96, {"plpain", "dmpain", "popain", "vipain", "mnpain", "pepain", "oof", "dgpain"}},
    {98, {"posit1", "posit2", "posit3", "bgsit1", "bgsit2", "sgtsit", "cacsit", "dgsit"}},
    {100, {"pstart", "pstop", "doropn", "dorcls", "bspact", "bspwlk", "vilact", "bdopn", "bdcls",
           "itmbk"}},
    {118, {"sawidl"}},
    {119, {"stnmov"}},
    {120, {"posact", "bgact", "dmact", "dgact"}},
  };
  const std::vector<std::string> singular = {
    "itemup", "wpnup",  "posit1", "posit2", "posit3", "bgsit1", "bgsit2", "sgtsit",
    "cacsit", "brssit", "cybsit", "spisit", "bspsit", "kntsit", "vilsit", "mansit",
    "pesit",  "posact", "bgact",  "dmact",  "bspact", "bspwlk", "vilact",
  };
  int seen = 0;
  for (int i = 1; i < NUMSFX; i++) {
    std::string name = S_sfx[i].name;
    int want = -1;
    for (const auto &p : priorities)
      for (const char *n : p.second)
        if (name == n)
          want = p.first, seen++;
    EXPECT_EQ(S_sfx[i].priority, want) << name;
    bool one = std::find(singular.begin(), singular.end(), name) != singular.end();
    EXPECT_EQ(S_sfx[i].singularity, one ? 1 : 0) << name;
    if (i != sfx_chgun) {
      EXPECT_EQ(S_sfx[i].link, nullptr) << name;
      EXPECT_EQ(S_sfx[i].pitch, -1) << name;
      EXPECT_EQ(S_sfx[i].volume, -1) << name;
    }
  }
  EXPECT_EQ(seen, NUMSFX - 1) << "every row has exactly one priority";
  EXPECT_EQ(S_sfx[sfx_chgun].pitch, 150);
  EXPECT_EQ(S_sfx[sfx_chgun].volume, 0);
}

// One effect through SDL's disk driver: the file holds exactly what the
// mixer's formula gives for the effect's volume, separation and pitch.
TEST_F(SoundTest, DiskOutputMatchesTheFormula)
{
  std::string path = MakeTempDir() + "/out.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  use_experimental_music = 1;  // the raw device; music renders silence under the effect
  pitched_sounds = 1;
  // Below 44100 Hz the platform's audio layer resamples what the callback
  // gives before it reaches the file; at 44100 the file holds it unchanged.
  snd_samplerate = 44100;
  std::vector<uint8_t> samples(3000);
  for (size_t i = 0; i < samples.size(); i++)
    samples[i] = (uint8_t)(128 + 100 * sin((double)i * 0.07) + (i * 7919 % 23) - 11);
  samples[0] = 0xf0;  // a loud first sample marks the start in the file
  I_SetChannels();
  LoadTestLumps({{"dspistol", MakeSfxLump(11025, samples)}});
  S_Init(15, 8);

  I_InitSound();
  ASSERT_TRUE(sound_inited);
  mobj_t *m = Spawn(0, 300);  // left of the listener, at 300 units
  S_StartSound(m, sfx_pistol);
  const channel_t *ch = Playing(sfx_pistol);
  ASSERT_NE(ch, nullptr);
  int pitch = ch->pitch;
  int handle = ch->handle;
  int left = channelinfo[handle].leftvol, right = channelinfo[handle].rightvol;
  EXPECT_EQ(std::make_pair(left, right), Vols(103, 33));
  for (int i = 0; i < 400 && I_SoundIsPlaying(handle); i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_FALSE(I_SoundIsPlaying(handle));
  I_ShutdownSound();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);

  std::string raw = ReadFileText(path);
  ASSERT_EQ(raw.size() % 4, 0u);
  const int16_t *out = (const int16_t *)raw.data();
  size_t frames = raw.size() / 4, start = 0;
  while (start < frames && out[start * 2] == 0 && out[start * 2 + 1] == 0)
    start++;
  ASSERT_LT(start, frames);

  // The formula, written out apart from the mixer.
  unsigned step = (unsigned)(pow(1.2, (pitch - 128) / (64.0 * 44100 / 11025)) * 65536.0) +
                  (11025u << 16) / 44100 - 65536;
  std::vector<uint8_t> lump = MakeSfxLump(11025, samples);
  size_t pos = 8, end = lump.size() - 9;
  unsigned frac = 0;
  size_t f = start;
  for (; pos < end; f++) {
    ASSERT_LT(f, frames);
    int s = lump[pos] * (int)(65536 - frac) + lump[pos + 1] * (int)frac - 0x800000;
    ASSERT_EQ(out[f * 2], left * s / 49152) << "frame " << f - start;
    ASSERT_EQ(out[f * 2 + 1], right * s / 49152) << "frame " << f - start;
    frac += step;
    pos += frac >> 16;
    frac &= 0xffff;
  }
  for (; f < frames; f++)
    ASSERT_EQ(out[f * 2] | out[f * 2 + 1], 0) << "silence after the effect";
}

}  // namespace
