// The PortMidi player on a recording device and a clock of the test's own
// (the library table replaced): the device chosen by "snd_mididev", events
// stamped with their own millisecond across heartbeats, pauses that skip
// their time, volumes, SysEx as whole messages, a loop of no time, and the
// shut-down's wait. On the library itself: this machine has no MIDI output.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "m_configvars.h"
#include "music_support.h"
#include "musicgen.h"
#include "portmidiplayer.h"

namespace {

// Drives the PortMidi player through a replaced function table, so that no MIDI hardware is needed
// and the time is whatever the test sets. The fixture points pm_api at the fake, a song is built
// in memory and started, and each heartbeat moves the clock before asking the player to render.
// What the player then sends lands in one shared recording, which the tests compare with stamps
// worked out from the clock at the start of play. Resetting that recording before each fixture
// test keeps their results apart. The last test uses the real library table instead.
typedef std::vector<uint8_t> Bytes;

// One short message taken apart, with its stamp in milliseconds; the comparison lets whole vectors
// be checked with EXPECT_EQ.
struct Sent {
  int32_t when;
  int status, d1, d2;
  bool operator==(const Sent &o) const
  {
    return when == o.when && status == o.status && d1 == o.d1 && d2 == o.d2;
  }
};

// A single global, because the table holds plain function pointers and its lambdas can capture
// nothing. Assigning a fresh FakeDevice puts the defaults back, with the clock at 1000.
struct FakeDevice {
  std::vector<PmDeviceInfo> devices;
  PmDeviceID default_output = 0;
  PmDeviceID opened = -1;
  int32_t clock = 1000;
  std::vector<Sent> sent;
  std::vector<std::pair<int32_t, Bytes>> sysex;
  std::vector<int32_t> sleeps;
  bool closed = false, terminated = false;
} fake;

// Only a recognisable non-null handle: the fake calls ignore the stream they are given, and
// nothing may read through it.
PortMidiStream *const kStream = (PortMidiStream *)&fake;

// The entries are matched to the table's members by position, so their order has to follow
// pm_api_t.
const pm_api_t fake_api = {
  []() { return pmNoError; },
  []() { fake.terminated = true; return pmNoError; },
  []() { return fake.default_output; },
  []() { return (int)fake.devices.size(); },
  [](PmDeviceID id) -> const PmDeviceInfo * {
    return id >= 0 && id < (int)fake.devices.size() ? &fake.devices[(size_t)id] : nullptr;
  },
  [](PortMidiStream **s, PmDeviceID id, void *, int32_t buffer, PmTimeProcPtr, void *, int32_t latency) {
    EXPECT_EQ(buffer, 100);
    EXPECT_EQ(latency, 80);
    fake.opened = id;
    *s = kStream;
    return pmNoError;
  },
  [](PortMidiStream *, PmTimestamp when, int32_t msg) {
    // The status is in the lowest byte and the two data bytes follow: 0x643c90 becomes status
    // 0x90, note 60, velocity 100.
    fake.sent.push_back({when, msg & 0xff, (msg >> 8) & 0xff, (msg >> 16) & 0xff});
    return pmNoError;
  },
  [](PortMidiStream *, PmTimestamp when, unsigned char *msg) {
    Bytes bytes;
    // The call passes no length, so the copy runs up to and including the closing 0xf7.
    do
      bytes.push_back(*msg);
    while (*msg++ != 0xf7);
    fake.sysex.emplace_back(when, bytes);
    return pmNoError;
  },
  [](PortMidiStream *) { fake.closed = true; return pmNoError; },
  []() { return fake.clock; },
  [](int32_t ms) { fake.sleeps.push_back(ms); },
};

PmDeviceInfo Device(const char *interf, const char *name, int output)
{
  return {1, interf, name, !output, output, 0};
}

// 500 ticks a beat at the default tempo: one tick is one millisecond.
struct Song {
  mg_song_t song{500, {mg_track_t{}}};
  // A reference into this object's own song; a copied Song would still add its events to the track
  // of the one it was copied from.
  mg_track_t &t = song.tracks[0];
  void Add(const mg_event_t &e) { MG_Add(&t, e); }
  Bytes Midi(uint32_t end)
  {
    t.end_tick = end;
    return MG_WriteMidi(song, 0, false);
  }
};

struct PmTest : ::testing::Test {
  // Held by the fixture because the player is handed a bare pointer: the bytes have to outlast
  // Start and stay in place while the heartbeats run.
  Bytes midi;
  void SetUp() override
  {
    fake = FakeDevice();
    fake.devices = {Device("ALSA", "Midi Through", 1), Device("ALSA", "Synth A", 1)};
    pm_api = &fake_api;
    snd_mididev = "";
  }
  // Runs after tests that shut the player down themselves too. The library's table comes back
  // last, since shutting down must still reach the fake that opened the stream.
  void TearDown() override
  {
    pm_player.resume();
    pm_player.unregistersong(nullptr);
    pm_player.shutdown();
    pm_api = &pm_library;
  }
  // A failed ASSERT in here leaves only Start, not the test that called it.
  void Start(const Bytes &song, int looping, int volume = 15)
  {
    ASSERT_TRUE(pm_player.init(44100));
    pm_player.setvolume(volume);
    midi = song;
    ASSERT_TRUE(pm_player.registersong(midi.data(), (unsigned)midi.size()));
    pm_player.play(midi.data(), looping);
  }
  // A heartbeat `ms` after the last.
  void Beat(int32_t ms)
  {
    fake.clock += ms;
    // Filled with 7 so that a render that writes nothing fails the silence check. 512 frames last
    // under 12 ms at 44100 Hz, less than most beats here, so the events due must follow the clock
    // and not the frame count.
    std::vector<int16_t> out(512 * 2, 7);
    pm_player.render(out.data(), 512);
    EXPECT_EQ(PeakOf(out), 0) << "the player writes silence";
  }
  // Note-ons of any channel, leaving out the controller messages that starting and pausing send.
  std::vector<Sent> Notes(void)
  {
    std::vector<Sent> notes;
    for (const Sent &s : fake.sent)
      if ((s.status & 0xf0) == 0x90)
        notes.push_back(s);
    return notes;
  }
};

TEST_F(PmTest, TheDeviceIsChosenByName)
{
  struct {
    const char *wanted;
    std::vector<PmDeviceInfo> devices;
    // An index into devices, inputs included, so "Synth B" is 2 although it is listed second. A
    // name that matches nothing leaves the default output, 0.
    PmDeviceID opened;
    const char *listed;
  } cases[] = {
    {"", {Device("ALSA", "Midi Through", 1), Device("ALSA", "Synth A", 1)}, 0,
     "portmidiplayer device list:\n  ALSA:Midi Through\n  ALSA:Synth A\n"},
    // The last match wins; inputs are not listed.
    {"Synth",
     {Device("ALSA", "Synth A", 1), Device("ALSA", "Synth In", 0), Device("ALSA", "Synth B", 1)}, 2,
     "portmidiplayer device list:\n>>ALSA:Synth A\n>>ALSA:Synth B\n"},
    {"Nothing", {Device("ALSA", "Synth A", 1)}, 0, "  ALSA:Synth A\n"},
  };
  for (const auto &c : cases) {
    fake.devices = c.devices;
    snd_mididev = c.wanted;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(pm_player.init(44100)) << c.wanted;
    std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(fake.opened, c.opened) << c.wanted;
    EXPECT_NE(log.find(c.listed), std::string::npos) << c.wanted << "\n" << log;
    EXPECT_NE(log.find("portmidiplayer: Opening device ALSA:"), std::string::npos) << log;
    pm_player.shutdown();
  }
  // The shut-down waits twice the latency, then closes.
  EXPECT_EQ(fake.sleeps, std::vector<int32_t>({160, 160, 160}));
  EXPECT_TRUE(fake.closed);
  EXPECT_TRUE(fake.terminated);

  // A fresh record also clears the terminated flag, so the check below shows that the failed init
  // itself shut the library down.
  fake = FakeDevice();
  fake.default_output = pmNoDevice;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(pm_player.init(44100));
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("portmidiplayer: No output devices available\n"), std::string::npos) << log;
  EXPECT_TRUE(fake.terminated);
}

TEST_F(PmTest, EventsKeepTheirSpacingAcrossHeartbeats)
{
  Song s;
  for (uint32_t tick = 10; tick < 110; tick++)
    s.Add({tick, MG_NOTE_ON, 0, 60, 100, 0, {}});
  Start(s.Midi(300), 0);
  // The clock stands still during Start, so this is the moment play began. With 1000 here the
  // notes must be stamped 1010 to 1109, one a millisecond; stamps taken from the heartbeats would
  // bunch them in steps of 20.
  int32_t start = fake.clock;
  for (int i = 0; i < 8; i++)
    Beat(20);
  std::vector<Sent> notes = Notes();
  ASSERT_EQ(notes.size(), 100u);
  for (size_t i = 0; i < notes.size(); i++)
    EXPECT_EQ(notes[i].when, start + 10 + (int32_t)i) << i;
  // Nothing is stamped later than the heartbeat that sent it.
  EXPECT_LE(notes.back().when, fake.clock);
}

TEST_F(PmTest, APauseDoesNotJump)
{
  Song s;
  s.Add({100, MG_NOTE_ON, 0, 60, 100, 0, {}});
  s.Add({200, MG_NOTE_ON, 0, 62, 100, 0, {}});
  Start(s.Midi(400), 0);
  int32_t start = fake.clock;
  Beat(50);
  pm_player.pause();
  // Counted after the pause, so that its own messages belong to the baseline and the paused
  // heartbeat must add none.
  size_t sent = fake.sent.size();
  fake.clock += 10000;
  Beat(20);
  EXPECT_EQ(Notes().size(), 0u);
  // The pause sent all notes off, nothing since.
  EXPECT_EQ(fake.sent.size(), sent);
  pm_player.resume();
  // Play began at 1000 and paused at 1050; the clock now reads 11070. The note of tick 100 has 50
  // ms left and is due at 11120, the one of tick 200 at 11220, both within the ten beats that
  // follow.
  int32_t resumed = fake.clock;
  for (int i = 0; i < 10; i++)
    Beat(20);
  std::vector<Sent> notes = Notes();
  ASSERT_EQ(notes.size(), 2u);
  // 50 ms had played: the rest follows the resume.
  EXPECT_EQ(notes[0].when, resumed + 50);
  EXPECT_EQ(notes[1].when, resumed + 150);
  EXPECT_GT(notes[0].when - start, 10000);
}

TEST_F(PmTest, VolumesAreScaledByTheMusicVolume)
{
  Song s;
  s.Add({10, MG_CONTROLLER, 3, 7, 100, 0, {}});
  s.Add({20, MG_CONTROLLER, 3, 121, 0, 0, {}});
  Start(s.Midi(300), 0, 0);
  // Volume 0 sends 0 on every channel (at play too).
  std::vector<Sent> volumes;
  for (const Sent &m : fake.sent)
    if ((m.status & 0xf0) == 0xb0 && m.d1 == 7)
      volumes.push_back(m);
  // Two rounds over the 16 channels, each in channel order: entry 17 has to be channel 1 again.
  ASSERT_EQ(volumes.size(), 32u);
  for (size_t i = 0; i < volumes.size(); i++) {
    EXPECT_EQ(volumes[i].status, 0xb0 | (int)(i % 16));
    EXPECT_EQ(volumes[i].d2, 0);
  }
  pm_player.setvolume(8);
  // Drops whatever was sent so far, the volume change included, so that only the song's own events
  // are compared.
  fake.sent.clear();
  Beat(50);
  // The song's 100 at volume 8, then the reset restores 127 at volume 8.
  int32_t t0 = fake.clock - 50;
  // The scale is volume / 15, rounded down: 100 * 8 / 15 gives 53 and 127 * 8 / 15 gives 67. The
  // restored volume must come after controller 121, with the same stamp.
  std::vector<Sent> expected = {{t0 + 10, 0xb3, 7, 53}, {t0 + 20, 0xb3, 121, 0}, {t0 + 20, 0xb3, 7, 67}};
  EXPECT_EQ(fake.sent, expected);
}

TEST_F(PmTest, SysExGoesOutWhole)
{
  Song s;
  s.Add({10, MG_SYSEX, 0, 0, 0, 0, {0x7e, 0x7f, 0x09, 0x01, 0xf7}});
  // 1500 bytes with the end mark: properly closed, so it is the size alone that makes the player
  // drop it.
  Bytes large(1499, 0x11);
  large.push_back(0xf7);
  s.Add({20, MG_SYSEX, 0, 0, 0, 0, large});
  s.Add({30, MG_SYSEX, 0, 0, 0, 0, {0x43, 0x10, 0xf7}});
  // An unfinished message gives way to the next; an escape event (F7)
  // alone is no message.
  s.Add({40, MG_SYSEX, 0, 0, 0, 0, {0x41, 0x10}});
  s.Add({41, MG_SYSEX, 0, 0, 0, 0, {0x42, 0x11, 0xf7}});
  s.Add({45, MG_SYSEX, 0, 0, 0, 0, {0x44, 0x12, 0xf7}});
  Bytes song = s.Midi(300);
  // The tick 45 event as it stands in the file: status, length 3, data. Changing only the status
  // byte to 0xf7 keeps the length right, so the rest of the track still parses.
  const uint8_t escape[] = {0xf0, 0x03, 0x44, 0x12, 0xf7};
  auto at = std::search(song.begin(), song.end(), escape, escape + 5);
  ASSERT_NE(at, song.end());
  *at = 0xf7;
  Start(song, 0);
  int32_t t0 = fake.clock;
  testing::internal::CaptureStdout();
  Beat(50);
  std::string log = testing::internal::GetCapturedStdout();
  // Three of the six events arrive, those of ticks 10, 30 and 41, each with the leading 0xf0 that
  // the song data leaves out.
  ASSERT_EQ(fake.sysex.size(), 3u);
  EXPECT_EQ(fake.sysex[0], std::make_pair(t0 + 10, Bytes({0xf0, 0x7e, 0x7f, 0x09, 0x01, 0xf7})));
  EXPECT_EQ(fake.sysex[1], std::make_pair(t0 + 30, Bytes({0xf0, 0x43, 0x10, 0xf7})));
  EXPECT_EQ(fake.sysex[2], std::make_pair(t0 + 41, Bytes({0xf0, 0x42, 0x11, 0xf7})));
  EXPECT_NE(log.find("portmidiplayer: ignoring large or malformed sysex message\n"), std::string::npos) << log;
}

TEST_F(PmTest, ALoopOfNoTimeStops)
{
  Song s;
  // A tempo of zero makes every tick last no time, so a looping song could start over endlessly
  // within one heartbeat.
  s.Add({0, MG_TEMPO, 0, 0, 0, 0, {}});
  s.Add({50, MG_NOTE_ON, 0, 60, 100, 0, {}});
  Start(s.Midi(200), 1);
  testing::internal::CaptureStdout();
  Beat(20);
  std::string log = testing::internal::GetCapturedStdout();
  EXPECT_NE(log.find("pm_render: a pass of the song takes no time; it stops\n"), std::string::npos) << log;
  size_t sent = fake.sent.size();
  // Once stopped it stays stopped: a further heartbeat sends nothing.
  Beat(20);
  EXPECT_EQ(fake.sent.size(), sent);
}

// Outside the fixture, so pm_api is the library's own table, which TearDown has put back if
// fixture tests ran before.
TEST(PmLibrary, ThisMachineHasNoMidiOutput)
{
  testing::internal::CaptureStdout();
  int started = pm_player.init(44100);
  std::string log = testing::internal::GetCapturedStdout();
  if (started) {
    // GTEST_SKIP returns at once, so the opened device has to be released first.
    pm_player.shutdown();
    GTEST_SKIP() << "a MIDI output device exists here:\n" << log;
  }
  EXPECT_NE(log.find("portmidiplayer: No output devices available\n"), std::string::npos) << log;
}

}  // namespace
