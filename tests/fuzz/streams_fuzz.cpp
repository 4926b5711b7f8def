// Fuzz target: the streamed-music players (Ogg Vorbis, MP3, tracker
// modules) on any bytes. Each player is offered the data; one that takes it
// plays it looping for one second at 11025 Hz in the audio callback's
// slices, so that a stream whose loop would spin shows as a timeout, and is
// then stopped and given back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "lprintf.h"
#include "musicplayer.h"

static const unsigned RATE = 11025;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static const music_player_t *const players[] = {&vorb_player, &mp_player, &db_player};
  static bool started = [] {
    cons_output_mask = 0;
    cons_error_mask = 0;
    for (const music_player_t *p : players) {
      if (!p->init((int)RATE))
        abort();
      p->setvolume(15);
    }
    return true;
  }();
  (void)started;
  // The players keep the bytes while the song is registered.
  std::vector<uint8_t> song(data, data + size);
  static std::vector<int16_t> out(1024 * 2);
  for (const music_player_t *p : players) {
    if (const void *handle = p->registersong(song.data(), (unsigned)song.size())) {
      p->play(handle, 1);
      for (unsigned done = 0; done < RATE; done += 1024)
        p->render(out.data(), 1024);
      p->stop();
      p->unregistersong(handle);
    }
  }
  return 0;
}
