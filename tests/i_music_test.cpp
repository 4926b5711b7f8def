// The music dispatch: fake players show what is offered to whom and in what
// order (MUS only as MIDI, the inner-signature retry, the preferred order
// from "snd_midiplayer", pausing by option, replacement files and their
// bytes); the real player table on damaged tracks; SDL_mixer's temporary
// files; the render command on every player; and the engine itself into
// SDL's disk audio driver: a level's track on the OPL player (the default
// SoundFont missing), on FluidSynth with the generated SoundFont, past
// PortMidi without a device, Ogg Vorbis, MP3 and module tracks on their
// players, and a replacement WAV through SDL_mixer.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "g_state.h"
#include "i_music.h"
#include "i_sound.h"
#include "i_sysfile.h"
#include "memio.h"
#include "mus2mid.h"
#include "music_support.h"
#include "musicgen.h"
#include "run_until.h"
#include "s_sound.h"
#include "test_support.h"
#include "w_wad.h"
#include "wad_fixtures.h"
#include "z_zone.h"

// SDL_mixer keeps a few blocks of the files it failed to load (the temporary
// files' test feeds it such bytes on purpose).
extern "C" const char *__lsan_default_suppressions(void)
{
  // LeakSanitizer looks this function up by name, hence the C linkage. The string holds one
  // pattern per line, and a leak is ignored when a frame of its allocation stack matches, here by
  // the library's name.
  return "leak:libSDL2\nleak:libSDL_mixer\n";
}

namespace {

typedef std::vector<uint8_t> Bytes;

// ---------------------------------------------------------------------------
// Fake players
// ---------------------------------------------------------------------------

struct Fake {
  // What Init reports. It is read when Exp_InitMusic runs, so a test that changes it must call
  // that again.
  bool init_ok = true;
  bool takes_midi = false;  // registersong accepts data beginning "MThd"
  // Calls in the order they arrived, with their arguments as text, so one comparison checks both
  // order and values.
  std::vector<std::string> calls;
  // A copy of each block handed to Register, refused ones included.
  std::vector<Bytes> offered;
};
// The index is the player's slot in music_players; fake_names, handle_token and fake_records use
// the same numbering.
Fake fakes[NUM_MUSIC_PLAYERS];
// The dispatch matches players to music_player_order by name, so these must be the names used
// there. Otherwise a fake would be reported as not found and get no offers.
const char *const fake_names[NUM_MUSIC_PLAYERS] = {
  "vorbis player",     "mad mp3 player",    "dumb tracker player",
  "fluidsynth midi player", "opl2 synth player", "portmidi midi player",
};
// Only the addresses matter: each gives its player a non-null handle of its own, which means
// "taken".
int handle_token[NUM_MUSIC_PLAYERS];

// A player record holds plain function pointers with no user argument, so the functions cannot be
// told at run time which fake they serve. Making the index a template parameter gives each slot
// its own set.
template <int N>
struct FakeOps {
  static const char *Name(void) { return fake_names[N]; }
  static int Init(int) { return fakes[N].init_ok; }
  static void Shutdown(void) { fakes[N].calls.push_back("shutdown"); }
  static void SetVolume(int v) { fakes[N].calls.push_back("volume " + std::to_string(v)); }
  static void Pause(void) { fakes[N].calls.push_back("pause"); }
  static void Resume(void) { fakes[N].calls.push_back("resume"); }
  // Logs the offer before deciding, so refusals show as well. The length is checked before memcmp,
  // so shorter data is not read past its end.
  static const void *Register(const void *data, unsigned len)
  {
    fakes[N].offered.emplace_back((const uint8_t *)data, (const uint8_t *)data + len);
    fakes[N].calls.push_back("register");
    if (fakes[N].takes_midi && len >= 4 && !memcmp(data, "MThd", 4))
      return &handle_token[N];
    return nullptr;
  }
  static void UnRegister(const void *) { fakes[N].calls.push_back("unregister"); }
  static void Play(const void *, int looping) { fakes[N].calls.push_back("play " + std::to_string(looping)); }
  static void Stop(void) { fakes[N].calls.push_back("stop"); }
  // Fills nsamp stereo frames, thus nsamp * 2 values, with N + 1. The number in the buffer tells
  // which fake rendered, and it differs from the 0 of silence.
  static void Render(void *dest, unsigned nsamp)
  {
    int16_t *out = (int16_t *)dest;
    for (unsigned i = 0; i < nsamp * 2; i++)
      out[i] = (int16_t)(N + 1);
  }
  // Initialised by position, so the functions must stand in the order of music_player_t's fields.
  static constexpr music_player_t record = {Name, Init, Shutdown, SetVolume, Pause, Resume,
                                            Register, UnRegister, Play, Stop, Render};
};

// Naming each record here also instantiates FakeOps for the slots 0 to 5.
const music_player_t *const fake_records[NUM_MUSIC_PLAYERS] = {
  &FakeOps<0>::record, &FakeOps<1>::record, &FakeOps<2>::record,
  &FakeOps<3>::record, &FakeOps<4>::record, &FakeOps<5>::record,
};

// A smallest useful MUS song: press note 60, wait 140 ticks, release it, wait 10, end of score.
// The bit 0x80 on the note says that a volume byte, here 100, follows.
Bytes MusSong(void)
{
  return MG_MusLump({{1, 0, {0x80 | 60, 100}, 140}, {0, 0, {60}, 10}, {6, 0, {}, -1}});
}

// Makes the expected MIDI with the engine's own converter, so tests can compare offers byte for
// byte. mus2mid returns false on success.
Bytes Convert(Bytes mus)
{
  MEMFILE *in = mem_fopen_read(mus.data(), mus.size());
  MEMFILE *out = mem_fopen_write();
  EXPECT_FALSE(mus2mid(in, out));
  void *buf;
  size_t len;
  // buf points into the output stream's memory, so the bytes are copied into midi before the
  // stream is closed.
  mem_get_buf(out, &buf, &len);
  Bytes midi((uint8_t *)buf, (uint8_t *)buf + len);
  mem_fclose(in);
  mem_fclose(out);
  return midi;
}

// Puts the fakes into the global player table for one test and takes them out again. With
// takes_midi off by default a fake refuses everything; each test switches on the takers it needs.
struct DispatchTest : ::testing::Test {
  // One entry longer than the number of players: the table has an entry after the last player, and
  // the copy covers it too.
  const music_player_t *saved_players[NUM_MUSIC_PLAYERS + 1];
  const char *saved_order[NUM_MUSIC_PLAYERS];

  void SetUp() override
  {
    memcpy(saved_players, music_players, sizeof(saved_players));
    memcpy(saved_order, music_player_order, sizeof(saved_order));
    for (int i = 0; i < NUM_MUSIC_PLAYERS; i++) {
      // Reset before Exp_InitMusic below, which calls each Init and so depends on init_ok.
      fakes[i] = Fake();
      music_players[i] = fake_records[i];
    }
    mus_card = 1;
    nomusicparm = vfalse;
    // 1 selects the player table, 0 the SDL_mixer back end, and -1 means not chosen yet. Tests of
    // M_ChangeMIDIPlayer set -1 themselves.
    use_experimental_music = 1;
    mus_pause_opt = 1;
    snd_MusicVolume = 8;
    Exp_InitMusic();
  }
  void TearDown() override
  {
    // The song is stopped and unregistered while the fakes are still in the table. After the
    // restore, a fake's handle would belong to a real player.
    S_StopMusic();
    Exp_UnRegisterSong(0);
    memcpy(music_players, saved_players, sizeof(saved_players));
    memcpy(music_player_order, saved_order, sizeof(saved_order));
  }
  // Registers through the public entry point and returns what was printed. The log is how tests
  // learn which player took the song or why it failed.
  static std::string Register(const Bytes &data)
  {
    testing::internal::CaptureStdout();
    I_RegisterSong(data.data(), data.size());
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(DispatchTest, MusIsOfferedOnlyAsMidi)
{
  fakes[4].takes_midi = true;
  Bytes mus = MusSong(), midi = Convert(mus);
  std::string log = Register(mus);
  // Offers go down the preferred order until one player accepts. Slots 0 to 3 refuse the MIDI and
  // 4 takes it, so 5 must not be asked.
  for (int i = 0; i <= 4; i++) {
    ASSERT_EQ(fakes[i].offered.size(), 1u) << i;
    EXPECT_EQ(fakes[i].offered[0], midi) << i;
  }
  EXPECT_TRUE(fakes[5].offered.empty());
  EXPECT_NE(log.find("Exp_RegisterSongEx: Using player opl2 synth player\n"), std::string::npos) << log;
  // Play and volume reach the player that took it, under the order's name.
  I_PlaySong(0, 1);
  // The volume is sent after the song has started, not before.
  EXPECT_EQ(fakes[4].calls, (std::vector<std::string>{"register", "play 1", "volume 8"}));
  int16_t buf[8];
  Exp_UpdateMusic(buf, 4);
  // Four frames are eight values; the last one is 5, which is slot 4 plus one, so the whole buffer
  // came from the taker.
  EXPECT_EQ(buf[7], 5);
}

TEST_F(DispatchTest, NothingTakesIt)
{
  struct {
    const char *what;
    Bytes data;
  } cases[] = {
    {"four bytes", {'M', 'T', 'h', 'd'}},
    {"not music", Bytes(300, 'z')},
    // A signature within the first 15 bytes of data that short is not looked for.
    {"fourteen bytes", {'x', 'M', 'U', 'S', 0x1a, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  // Makes the "MThd" case meaningful: the fake would accept those four bytes, so the failure shows
  // that they were not offered to it.
  fakes[4].takes_midi = true;
  for (const auto &c : cases) {
    for (Fake &f : fakes)
      f.offered.clear();
    std::string log = Register(c.data);
    EXPECT_NE(log.find("Exp_RegisterSongEx: Failed\n"), std::string::npos) << c.what;
    for (const Fake &f : fakes)
      for (const Bytes &b : f.offered)
        EXPECT_EQ(b, c.data) << c.what << ": only the data itself is offered";
    if (c.data.size() <= 4) {
      EXPECT_TRUE(fakes[0].offered.empty()) << "four bytes are never offered";
    }
    // Starts at 1, so zeros afterwards prove that the dispatch wrote silence and did not just
    // leave the buffer alone.
    int16_t buf[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    Exp_UpdateMusic(buf, 4);
    for (int16_t s : buf)
      EXPECT_EQ(s, 0) << c.what << ": silence without a song";
  }
}

TEST_F(DispatchTest, InnerSignatureRetryConvertsFromThere)
{
  fakes[3].takes_midi = true;
  Bytes mus = MusSong();
  // A song without the signature that fails half-way (type 5), after
  // writing a note and queueing a delay; the real one follows.
  Bytes data = MG_MusLump({{1, 0, {0x80 | 40, 90}, 77}, {5, 0, {}, -1}});
  // Overwrites the four signature bytes at the front, so the only MUS signature left is the one of
  // the song appended below.
  memcpy(data.data(), "JUNK", 4);
  size_t at = data.size();
  data.resize(at + mus.size());
  std::copy(mus.begin(), mus.end(), data.begin() + (long)at);
  std::string log = Register(data);
  // The second offer comes from the retry at the inner signature. It must equal the inner song's
  // own conversion; output left over from the broken first attempt would make it longer.
  ASSERT_EQ(fakes[3].offered.size(), 2u) << log;
  EXPECT_EQ(fakes[3].offered[1], Convert(mus)) << "a clean file, not appended to the failed one";
  EXPECT_NE(log.find("Using player fluidsynth midi player"), std::string::npos);
}

TEST_F(DispatchTest, PreferredOrderFromTheSetting)
{
  // Three players would take the song, so the order alone decides which one gets it.
  fakes[3].takes_midi = fakes[4].takes_midi = fakes[5].takes_midi = true;
  struct {
    const char *setting;
    // The slot expected to win. The mixed spellings show that case does not matter. "nonesuch"
    // comes after "portmidi" and still gives 5: an unknown name leaves the order as it was.
    int taker;
  } cases[] = {{"opl2", 4}, {"FluidSynth", 3}, {"portmidi", 5}, {"nonesuch", 5}, {"OPL2", 4}};
  const char *saved = snd_midiplayer;
  use_experimental_music = -1;
  for (const auto &c : cases) {
    snd_midiplayer = c.setting;
    M_ChangeMIDIPlayer();
    EXPECT_EQ(use_experimental_music, 1);
    for (Fake &f : fakes)
      f.offered.clear();
    std::string log = Register(MusSong());
    EXPECT_NE(log.find(std::string("Using player ") + fake_names[c.taker]), std::string::npos)
        << c.setting << "\n" << log;
  }
  // "sdl" later on changes nothing: the back end stays as the first call chose.
  snd_midiplayer = "sdl";
  M_ChangeMIDIPlayer();
  EXPECT_EQ(use_experimental_music, 1);
  // Back to "not chosen", so the same "sdl" setting that was ignored a moment ago now selects
  // SDL_mixer.
  use_experimental_music = -1;
  M_ChangeMIDIPlayer();
  EXPECT_EQ(use_experimental_music, 0);
  snd_midiplayer = saved;
}

// The first call only records the choice (the order too); a later one
// restarts the playing song so the new order takes it.
TEST_F(DispatchTest, LaterChangesRestartTheMusic)
{
  fakes[3].takes_midi = fakes[4].takes_midi = true;
  // S_ChangeMusic finds its track by lump name, so the lump has to exist before the song is asked
  // for.
  LoadMusicLumps({{"d_runnin", MG_SampleTrackBytes(mg_sample_tracks[0])}});
  S_Init(8, 8);
  const char *saved = snd_midiplayer;
  // Makes the next M_ChangeMIDIPlayer the first call, which sets the order but has no song to
  // restart.
  use_experimental_music = -1;
  snd_midiplayer = "fluidsynth";
  M_ChangeMIDIPlayer();
  testing::internal::CaptureStdout();
  S_ChangeMusic(mus_runnin, 1);
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("Using player fluidsynth midi player"), std::string::npos) << log;
  EXPECT_EQ(fakes[3].calls, (std::vector<std::string>{"register", "play 1", "volume 8"}));

  snd_midiplayer = "opl2";
  testing::internal::CaptureStdout();
  M_ChangeMIDIPlayer();
  log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("Using player opl2 synth player"), std::string::npos) << log;
  // The old player is stopped and then loses the song, and the new one goes through the full
  // start: register, play with the same looping flag, volume.
  EXPECT_EQ(fakes[3].calls,
            (std::vector<std::string>{"register", "play 1", "volume 8", "stop", "unregister"}));
  EXPECT_EQ(fakes[4].calls, (std::vector<std::string>{"register", "play 1", "volume 8"}));
  snd_midiplayer = saved;
}

TEST_F(DispatchTest, PauseByOption)
{
  fakes[4].takes_midi = true;
  Register(MusSong());
  I_PlaySong(0, 1);
  // Option 0 stops the song and starts it again from the beginning, still looping; 1 uses the
  // player's own pause and resume; 2 lets the music run on, so the player hears of neither.
  struct {
    int option;
    std::vector<std::string> calls;
  } cases[] = {
    {0, {"stop", "play 1"}},
    {1, {"pause", "resume"}},
    {2, {}},
  };
  for (const auto &c : cases) {
    mus_pause_opt = c.option;
    fakes[4].calls.clear();
    I_PauseSong(0);
    I_ResumeSong(0);
    EXPECT_EQ(fakes[4].calls, c.calls) << c.option;
  }
}

TEST_F(DispatchTest, PlayersThatFailOrAreMissing)
{
  fakes[0].init_ok = false;
  // SetUp has already initialised the players with init_ok true; only a second round notices the
  // failure of slot 0.
  Exp_InitMusic();
  fakes[4].takes_midi = true;
  // Replaces the second entry of the preferred order, so whatever player stood there is not
  // offered the song. TearDown puts the saved order back.
  music_player_order[1] = "nonesuch";
  std::string log = Register(MusSong());
  EXPECT_NE(log.find("Exp_RegisterSongEx: Music player vorbis player on preferred list but it failed to init\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Exp_RegisterSongEx: Couldn't find preferred music player nonesuch in list\n"
                     "  (typo or support not included at compile time)\n"),
            std::string::npos)
      << log;
  EXPECT_TRUE(fakes[0].offered.empty());
  // The run is told once that a player failed, not before every song.
  log = Register(MusSong());
  EXPECT_EQ(log.find("failed to init"), std::string::npos) << log;
  EXPECT_NE(log.find("Couldn't find preferred music player nonesuch"), std::string::npos) << log;
}

TEST_F(DispatchTest, MusicOffOffersNothing)
{
  fakes[4].takes_midi = true;
  // The two ways to switch music off are tried one at a time, each with the other one set to allow
  // music.
  mus_card = 0;
  Register(MusSong());
  // The direct call reports 1, the value for "nothing registered".
  EXPECT_EQ(Exp_RegisterSongEx("MThd", 4, 1), 1);
  mus_card = 1;
  nomusicparm = vtrue;
  Register(MusSong());
  nomusicparm = vfalse;
  for (const Fake &f : fakes)
    EXPECT_TRUE(f.offered.empty());
}

// A replacement file: the song before it goes first, a MUS file is played as
// its MIDI and its own bytes go, and nothing stays behind afterwards.
TEST_F(DispatchTest, ReplacementFiles)
{
  fakes[4].takes_midi = true;
  std::string dir = MakeTempDir();
  Bytes mus = MusSong();
  std::string good = dir + "/song.mus", bad = dir + "/bad.mus";
  WriteFileText(good, std::string(mus.begin(), mus.end()));
  WriteFileText(bad, std::string(500, 'q'));
  Register(mus);
  // Counted while the first song's converted MIDI is held, so the counts below show whether a
  // replacement adds a block or frees one.
  size_t blocks = Z_BlockCount(PU_STATIC);
  // The fields get non-zero values so that the clearing is visible. The data pointer is a mere
  // marker, not a real block.
  musicinfo_t song = {"test", 7, (void *)1, 3};
  fakes[4].calls.clear();
  EXPECT_EQ(I_RegisterMusic(good.c_str(), &song), 0);
  // "unregister" comes before "register": the old song lets go of its player before the new one is
  // offered.
  EXPECT_EQ(fakes[4].calls, (std::vector<std::string>{"unregister", "register"}));
  EXPECT_EQ(fakes[4].offered.back(), Convert(mus));
  EXPECT_EQ(song.lumpnum, 0);
  EXPECT_EQ(song.data, nullptr);
  EXPECT_EQ(song.handle, 0);
  // The first song's MIDI went with it, the file's MIDI took its place.
  EXPECT_EQ(Z_BlockCount(PU_STATIC), blocks);
  I_UnRegisterSong(0);
  // With no song left, the MIDI block is gone as well, hence one fewer than at the start.
  EXPECT_EQ(Z_BlockCount(PU_STATIC), blocks - 1);

  testing::internal::CaptureStdout();
  EXPECT_EQ(I_RegisterMusic(bad.c_str(), &song), 1);
  EXPECT_EQ(I_RegisterMusic((dir + "/none.mus").c_str(), &song), 1);
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("Couldn't load music from " + bad + "\nAttempting to load default MIDI music.\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Couldn't read " + dir + "/none.mus\nAttempting to load default MIDI music.\n"),
            std::string::npos)
      << log;
  // Neither the unusable file nor the missing one leaves a block behind.
  EXPECT_EQ(Z_BlockCount(PU_STATIC), blocks - 1);
}

// ---------------------------------------------------------------------------
// The real player table on damaged tracks
// ---------------------------------------------------------------------------

TEST(MusicTable, DamagedTracksRegisterNothingAndPlaySilence)
{
  Bytes mus = MG_SampleTrackBytes(mg_sample_tracks[0]);
  Bytes midi = MG_SampleTrackBytes(mg_sample_tracks[2]);
  // One note from tick 0 to 90 keeps the song under 100 ticks. The 120-byte text event makes the
  // file bigger without making the song longer.
  Bytes short_song = MG_WriteMidi([] {
    mg_song_t s = {96, {{}}};
    MG_Note(&s.tracks[0], 0, 90, 0, 60, 100);
    MG_Add(&s.tracks[0], {0, MG_TEXT, 0, 0, 0, 0, Bytes(120, 't')});
    return s;
  }(), 0, false);
  Bytes cut_mus(mus.begin(), mus.begin() + (long)mus.size() / 2);
  Bytes bad_division = midi;
  // Bytes 12 and 13 of a MIDI file hold the division, after the 4-byte tag, the 4-byte length, the
  // format and the track count. With 0 ticks per beat no tempo can be worked out.
  bad_division[12] = bad_division[13] = 0;
  Bytes cut_midi(midi.begin(), midi.begin() + (long)midi.size() - 40);
  Bytes huge_meta = midi;
  // The first track's first event (the tempo) becomes a text event claiming
  // 256 MB.
  huge_meta[24] = 0x01, huge_meta[25] = 0xff;
  // Together with the 0xff at byte 25 these form the length ff ff ff 7f. Each byte gives seven
  // bits, so the value is 2^28 - 1 = 268435455, far more than the file holds.
  const uint8_t length_rest[3] = {0xff, 0xff, 0x7f};
  huge_meta.insert(huge_meta.begin() + 26, length_rest, length_rest + 3);
  struct {
    const char *what;
    Bytes data;
  } cases[] = {
    {"cut MUS", cut_mus},       {"division 0", bad_division}, {"cut MIDI", cut_midi},
    {"huge meta", huge_meta},   {"under 100 ticks", short_song},
  };
  LoadMusicLumps();
  mus_card = 1;
  nomusicparm = vfalse;
  use_experimental_music = 1;
  // Set before Exp_InitMusic, so that the players start with the rate the checks below count in.
  snd_samplerate = 22050;
  snd_MusicVolume = 15;
  Exp_InitMusic();
  for (const auto &c : cases) {
    testing::internal::CaptureStdout();
    I_RegisterSong(c.data.data(), c.data.size());
    // Playing after a failed registration must do no harm; the engine's callers need not check
    // first.
    I_PlaySong(0, 1);
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("Exp_RegisterSongEx: Failed\n"), std::string::npos) << c.what << "\n" << log;
    // 4410 frames are a fifth of a second in stereo. The filling with 7 shows up if the buffer is
    // not written.
    std::vector<int16_t> out(2 * 4410, 7);
    Exp_UpdateMusic(out.data(), 4410);
    // A largest and a smallest value of 0 together mean that every sample is 0.
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0) << c.what;
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), 0) << c.what;
  }
  // The undamaged ones play.
  for (const Bytes *good : {&mus, &midi}) {
    I_RegisterSong(good->data(), good->size());
    I_PlaySong(0, 1);
    // One second of each good song. This also shows that the silence above is due to the damage
    // and not to a table that plays nothing.
    std::vector<int16_t> out(2 * 22050);
    Exp_UpdateMusic(out.data(), 22050);
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 200);
    I_StopSong(0);
    I_UnRegisterSong(0);
  }
  Exp_ShutdownMusic();
}

// ---------------------------------------------------------------------------
// SDL_mixer's temporary files
// ---------------------------------------------------------------------------

std::vector<std::string> ListDir(const std::string &dir)
{
  // Names beginning with a dot are skipped, "." and ".." among them, and the rest are sorted
  // because readdir has no fixed order. A folder that cannot be opened gives an empty list, the
  // same as an empty folder.
  std::vector<std::string> names;
  if (DIR *d = opendir(dir.c_str())) {
    while (struct dirent *e = readdir(d))
      if (e->d_name[0] != '.')
        names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(MusicSdlMixer, TemporaryFilesAreUniqueAndRemoved)
{
  std::string tmp = MakeTempDir();
  // Must be set before anything asks for the temporary folder; the assertion below fails if an
  // earlier call has already settled on another one.
  setenv("TMPDIR", tmp.c_str(), 1);
  ASSERT_EQ(std::string(I_GetTempDir()), tmp) << "the first look at the temporary folder";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  snd_card = 1;
  mus_card = 1;
  nosfxparm = nomusicparm = vfalse;
  // Selects the SDL_mixer back end, the one that needs files on disk.
  use_experimental_music = 0;
  snd_samplerate = 22050;
  I_InitSound();
  ASSERT_TRUE(sound_inited);
  // Bytes SDL_mixer does not know are tried from memory, then from a file of
  // each suffix; a MUS song is converted, then tried from memory and a file.
  Bytes junk(200, 'j');
  I_RegisterSong(junk.data(), junk.size());
  I_UnRegisterSong(0);
  Bytes mus = MusSong();
  I_RegisterSong(mus.data(), mus.size());
  I_UnRegisterSong(0);
  // Both songs are unregistered by now, yet files are still expected: they stay until
  // I_ShutdownMusic, which removes them and names each one.
  std::vector<std::string> files = ListDir(tmp);
  ASSERT_FALSE(files.empty());
  for (const std::string &f : files) {
    // rfind with position 0 can match only at the start, so this tests the prefix.
    EXPECT_EQ(f.rfind("vorn-", 0), 0u) << f;
    EXPECT_NE(f.find(".tmp"), std::string::npos) << f;
  }
  testing::internal::CaptureStdout();
  I_ShutdownMusic();
  std::string log = testing::internal::GetCapturedStdout();
  for (const std::string &f : files)
    EXPECT_NE(log.find("I_ShutdownMusic: removed " + tmp + "/" + f + "\n"), std::string::npos) << log;
  EXPECT_TRUE(ListDir(tmp).empty());
  I_ShutdownSound();
  // Closes the dummy audio device, so a later test can open audio with its own settings.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// ---------------------------------------------------------------------------
// The render command
// ---------------------------------------------------------------------------

// Each sample track renders to the same samples twice, and not to silence.
const std::string kStreams = std::string(OSTREL_BUILD_DIR) + "/ostrel-streams.wad";
const std::string kSoundFont = std::string(OSTREL_BUILD_DIR) + "/ostrel-sample.sf2";

TEST(MusicRender, SampleTracksRenderTheSameTwice)
{
  // The MD5 of two seconds of zeros: 22050 frames a second, two seconds, four bytes for each
  // 16-bit stereo frame, 176400 bytes in all. It has to match the length given by "-seconds 2"
  // below.
  std::string silence = [] {
    std::vector<uint8_t> zeros((size_t)22050 * 2 * 4);
    return MusicMD5(zeros.data(), zeros.size());
  }();
  for (int i = 0; i < mg_num_sample_tracks; i++) {
    std::string md5[2];
    for (std::string &m : md5) {
      // Each rendering is a process of its own, so equal sums cannot come from state kept between
      // two runs.
      RunResult r = RunProgram({OSTREL_RENDER_MUSIC, "-track", mg_sample_tracks[i].name, "-seconds", "2"});
      ASSERT_EQ(r.status, 0) << r.out;
      size_t at = r.out.find("  D_");
      ASSERT_NE(at, std::string::npos) << r.out;
      // The 32 hex digits of the sum stand directly before the two spaces and the track's lump
      // name, so they are cut out backwards from there.
      m = r.out.substr(at - 32, 32);
      EXPECT_NE(r.out.find("Using player opl2 synth player"), std::string::npos) << r.out;
    }
    EXPECT_EQ(md5[0], md5[1]) << mg_sample_tracks[i].name;
    EXPECT_NE(md5[0], silence) << mg_sample_tracks[i].name;
  }
}

// Each player's track renders to the same samples twice, and not to silence.
TEST(MusicRender, EveryPlayerRendersTheSameTwice)
{
  std::vector<uint8_t> zeros((size_t)22050 * 2 * 4);
  std::string silence = MusicMD5(zeros.data(), zeros.size());
  // The first three take their tracks from the streams file, one format for each player.
  // FluidSynth needs both the player and the SoundFont named, or the result would depend on the
  // defaults.
  struct {
    std::vector<std::string> args;
    const char *player;
  } cases[] = {
    {{"-file", kStreams, "-track", "runnin"}, "vorbis player"},
    {{"-file", kStreams, "-track", "stalks"}, "mad mp3 player"},
    {{"-file", kStreams, "-track", "countd"}, "dumb tracker player"},
    {{"-track", "stalks", "-player", "fluidsynth", "-soundfont", kSoundFont}, "fluidsynth midi player"},
  };
  for (const auto &c : cases) {
    std::string md5[2];
    for (std::string &m : md5) {
      std::vector<std::string> argv = {OSTREL_RENDER_MUSIC, "-seconds", "2"};
      argv.insert(argv.end(), c.args.begin(), c.args.end());
      RunResult r = RunProgram(argv);
      ASSERT_EQ(r.status, 0) << r.out;
      size_t at = r.out.find("  D_");
      ASSERT_NE(at, std::string::npos) << r.out;
      m = r.out.substr(at - 32, 32);
      // Checked as well as the sums: another player stepping in could also render the same samples
      // twice.
      EXPECT_NE(r.out.find(std::string("Using player ") + c.player), std::string::npos) << r.out;
    }
    EXPECT_EQ(md5[0], md5[1]) << c.player;
    EXPECT_NE(md5[0], silence) << c.player;
  }
}

// ---------------------------------------------------------------------------
// The engine itself
// ---------------------------------------------------------------------------

const std::string kSample = std::string(OSTREL_BUILD_DIR) + "/ostrel-sample.wad";

// Reads the disk driver's output as 16-bit samples in the machine's byte order, left and right
// interleaved. An odd last byte is dropped by the division.
std::vector<int16_t> ReadRaw(const std::string &path)
{
  std::string raw = ReadFileText(path);
  std::vector<int16_t> s(raw.size() / 2);
  memcpy(s.data(), raw.data(), s.size() * 2);
  return s;
}


// Runs the engine on the sample data with its sound going to out.raw in dir. The extra arguments
// come last, after the fixed ones. TMPDIR names a folder inside dir that is not created here; a
// test that looks into it makes it first.
RunResult RunLevel(const std::string &dir, const std::vector<std::string> &extra, const std::string &config,
                   int map = 1, int ms = 3000)
{
  WriteFileText(dir + "/x.cfg", config);
  std::vector<std::string> argv = {OSTREL_BINARY, "-iwad", kSample, "-warp", std::to_string(map), "-nodraw",
                                   "-config", dir + "/x.cfg"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  // The line printed when sound is ready marks the start of the run proper, so a slow start-up
  // does not eat into the recorded time.
  return RunProgramUntil(argv, "I_InitSound: sound module ready", {"SDL_AUDIODRIVER=disk",
                         "SDL_DISKAUDIOFILE=" + dir + "/out.raw", "TMPDIR=" + dir + "/tmp"},
                         "", 60, ms);
}

// Effects at volume 0: what the file holds is the music alone.
const char kQuietEffects[] = "sfx_volume 0\n";

TEST(MusicEngine, ALevelTrackPlaysOnTheOplPlayer)
{
  std::string dir = MakeTempDir();
  RunResult r = RunLevel(dir, {}, kQuietEffects);
  EXPECT_NE(r.out.find("Exp_RegisterSongEx: Using player opl2 synth player\n"), std::string::npos) << r.out;
  std::vector<int16_t> s = ReadRaw(dir + "/out.raw");
  // 22050 frames of two samples make one second at that rate, well under the three seconds the run
  // is given.
  ASSERT_GT(s.size(), 22050u * 2) << "a second or more of output";
  EXPECT_GT(RmsOf(s), 100) << "music, not silence";
}

// Five seconds at 44100 Hz of each map's track.
TEST(MusicEngine, TracksPlayOnEachPlayer)
{
  std::string font = "snd_soundfont \"" + kSoundFont + "\"\n";
  // lines lists the messages in the order they must appear, so a fallback case shows the failed
  // player before the one that steps in.
  struct {
    int map;
    std::vector<std::string> extra;
    std::string config;
    std::vector<std::string> lines;
  } cases[] = {
    {1, {"-file", kStreams}, "", {"Exp_RegisterSongEx: Using player vorbis player\n"}},
    {2, {"-file", kStreams}, "", {"Exp_RegisterSongEx: Using player mad mp3 player\n"}},
    {3, {"-file", kStreams}, "", {"Exp_RegisterSongEx: Using player dumb tracker player\n"}},
    {1, {}, font, {"Exp_RegisterSongEx: Using player fluidsynth midi player\n"}},
    // By default FluidSynth comes first, and its default SoundFont is not here.
    {1,
     {},
     "",
     {"fl_init: error loading soundfont QorGM6mb.sf2\n", "Exp_RegisterSongEx: Using player opl2 synth player\n"}},
    // No MIDI output here: the next in the order plays.
    {2, {}, font + "snd_midiplayer \"portmidi\"\n",
     {"portmidiplayer: No output devices available\n",
      "Exp_RegisterSongEx: Music player portmidi midi player on preferred list but it failed to init\n",
      "Exp_RegisterSongEx: Using player fluidsynth midi player\n"}},
  };
  for (const auto &c : cases) {
    std::string dir = MakeTempDir();
    RunResult r = RunLevel(dir, c.extra, std::string(kQuietEffects) + "samplerate 44100\n" + c.config, c.map, 5000);
    size_t at = 0;
    for (const std::string &line : c.lines) {
      // Each search begins where the last one matched, which enforces the order. After a miss the
      // position is npos, so the lines that follow fail too.
      at = r.out.find(line, at);
      EXPECT_NE(at, std::string::npos) << line << r.out;
    }
    std::vector<int16_t> s = ReadRaw(dir + "/out.raw");
    // At 44100 Hz this is two seconds of stereo, a loose lower bound for a five-second run.
    ASSERT_GT(s.size(), 44100u * 2 * 2) << c.lines.back();
    EXPECT_GT(RmsOf(s), 200) << c.lines.back() << "music, not silence";
  }
}

TEST(MusicEngine, DamagedTracksLeaveTheLevelSilent)
{
  std::string dir = MakeTempDir();
  ww_wad_t wad;
  WW_Init(&wad, "PWAD");
  Bytes mus = MG_SampleTrackBytes(mg_sample_tracks[0]);
  mus.resize(mus.size() / 3);
  // Named like the first map's track, so the added file's damaged lump is used instead of the good
  // one in the main data.
  WW_AddLump(&wad, "D_RUNNIN", mus);
  std::string pwad = WriteWad(dir + "/damaged.wad", wad);
  RunResult r = RunLevel(dir, {"-file", pwad}, kQuietEffects);
  EXPECT_NE(r.out.find("Exp_RegisterSongEx: Failed\n"), std::string::npos) << r.out;
  // Signal 2 is the requested stop. It shows that the level kept running after the track failed.
  EXPECT_NE(r.out.find("Exiting on signal 2"), std::string::npos) << r.out;
  std::vector<int16_t> s = ReadRaw(dir + "/out.raw");
  // Output must exist: the sound device keeps running without a song, and an empty file would say
  // nothing about silence.
  ASSERT_FALSE(s.empty());
  // Exactly 0, since the effects are at volume 0 and no player adds anything.
  EXPECT_EQ(RmsOf(s), 0.0);
}

TEST(MusicEngine, AReplacementWavPlaysThroughSdlMixer)
{
  std::string dir = MakeTempDir();
  // Needed for the last check too: ListDir would also report a folder that does not exist as
  // empty.
  ASSERT_EQ(mkdir((dir + "/tmp").c_str(), 0700), 0);
  // Three seconds of a 16-bit 660 Hz sine at 22050 Hz.
  const int rate = 22050, n = rate * 3;
  std::string wav = "RIFF";
  // RIFF numbers are little-endian, so the low byte goes first: 22050 is 0x5622 and is written as
  // 22 56 00 00.
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; i++) wav += (char)(v >> (8 * i)); };
  auto put16 = [&](uint16_t v) { wav += (char)v, wav += (char)(v >> 8); };
  // The RIFF size leaves out its own first 8 bytes: 36 bytes of headers plus 66150 samples of two
  // bytes give 132336.
  put32(36 + n * 2);
  wav += "WAVEfmt ";
  // The format block: 16 bytes long, PCM, one channel, the rate, 44100 bytes a second, 2 bytes a
  // frame, 16 bits a sample.
  put32(16), put16(1), put16(1), put32(rate), put32(rate * 2), put16(2), put16(16);
  wav += "data";
  put32(n * 2);
  for (int i = 0; i < n; i++)
    put16((uint16_t)(int16_t)(12000 * std::sin(2 * M_PI * 660 * i / rate)));
  WriteFileText(dir + "/song.wav", wav);
  // SDL's disk driver writes what it gets at 44100 Hz unchanged.
  RunResult r = RunLevel(dir, {}, std::string(kQuietEffects) + "samplerate 44100\nsnd_midiplayer \"sdl\"\n" +
                                      "mus_runnin \"" + dir + "/song.wav\"\n");
  EXPECT_EQ(r.out.find("Couldn't load music"), std::string::npos) << r.out;
  // No message from the player table may appear, which shows that "sdl" kept the song away from
  // it.
  EXPECT_EQ(r.out.find("Exp_RegisterSongEx"), std::string::npos) << r.out;
  std::vector<int16_t> s = ReadRaw(dir + "/out.raw");
  ASSERT_GT(s.size(), (size_t)rate * 2);
  EXPECT_GT(RmsOf(s), 1000) << r.out;
  // Drops the first quarter, so that silence before the song starts does not lower the measured
  // pitch.
  std::vector<int16_t> late(s.begin() + (long)s.size() / 4, s.end());
  // The mono 22050 Hz file has to be turned into stereo at 44100 Hz with its pitch kept. Played
  // without the rate conversion the tone would be an octave off, far outside the 10 Hz allowed.
  EXPECT_NEAR(CrossingHz(late, 44100), 660.0, 10.0);
  EXPECT_TRUE(ListDir(dir + "/tmp").empty()) << "no temporary file is left";
}

}  // namespace
