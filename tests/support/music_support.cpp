// Helpers of the music tests.

#include "music_support.h"

#include <algorithm>

#include <cmath>

#include "m_md5.h"
#include "memio.h"
#include "mus2mid.h"
#include "musicgen.h"
#include "opl.h"

std::string MusicMD5(const void *data, size_t len)
{
  // MD5Init, then MD5Update, then MD5Final is the required order; the digest is filled only by the
  // last call.
  MD5Context ctx;
  unsigned char digest[16];
  MD5Init(&ctx);
  MD5Update(&ctx, data, len);
  MD5Final(digest, &ctx);
  static const char hex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : digest) {
    // The high half of the byte comes first, so 0xA5 adds "a" and then "5", and the 16 bytes give
    // 32 characters.
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

void LoadMusicLumps(std::vector<TestLump> lumps)
{
  bool has_genmidi = std::any_of(lumps.begin(), lumps.end(), [](const TestLump &l) { return l.name == "GENMIDI"; });
  // The list was passed by value, so putting the default lump in front changes only this copy and
  // not the caller's vector.
  if (!has_genmidi)
    lumps.insert(lumps.begin(), {"GENMIDI", MG_WriteGenmidi(MG_SampleInstruments())});
  LoadTestLumps(lumps);
}

static OplSpy *active_spy;

static void SpyHook(int reg, int value)
{
  if (active_spy)
    active_spy->writes.push_back({reg, value});
}

OplSpy::OplSpy()
{
  // The hook is a plain function with no context argument, so it finds its spy through this one
  // pointer. A second spy takes over the writes, and the destructor of either one removes the
  // hook.
  active_spy = this;
  opl_write_hook = SpyHook;
}

OplSpy::~OplSpy()
{
  active_spy = nullptr;
  opl_write_hook = nullptr;
}

std::vector<OplWrite> OplSpy::To(int lo, int hi) const
{
  std::vector<OplWrite> out;
  for (const OplWrite &w : writes)
    if (w.reg >= lo && w.reg <= hi)
      out.push_back(w);
  return out;
}

std::vector<int16_t> RenderOpl(unsigned frames)
{
  std::vector<int16_t> out((size_t)frames * 2);
  OPL_Render_Samples(out.data(), frames);
  return out;
}

double CrossingHz(const std::vector<int16_t> &stereo, unsigned rate, size_t from)
{
  size_t frames = stereo.size() / 2;
  int crossings = 0;
  size_t first = 0, last = 0;
  for (size_t i = from + 1; i < frames; i++) {
    // Only the left sample of each frame is looked at. Zero counts as positive, so a signal that
    // falls to 0 and rises again makes no crossing.
    if ((stereo[(i - 1) * 2] < 0) != (stereo[i * 2] < 0)) {
      if (!crossings)
        first = i;
      last = i;
      crossings++;
    }
  }
  if (crossings < 2)
    return 0;
  // N crossings span N - 1 half periods. Crossings at frames 100, 150 and 200 at a rate of 44100
  // give 2 / 2.0 * 44100 / 100 = 441 Hz.
  return (crossings - 1) / 2.0 * rate / (double)(last - first);
}

std::vector<int16_t> RenderPlayer(const music_player_t *player, unsigned frames, unsigned slice)
{
  std::vector<int16_t> out((size_t)frames * 2);
  for (unsigned done = 0; done < frames;) {
    // The last slice is cut to what is left: 2500 frames in slices of 1024 are rendered as 1024,
    // 1024 and 452. The slice must be above 0 for the loop to advance.
    unsigned n = std::min(slice, frames - done);
    player->render(out.data() + (size_t)done * 2, n);
    done += n;
  }
  return out;
}

std::vector<int16_t> ChannelOf(const std::vector<int16_t> &stereo, int channel, size_t from, size_t to)
{
  std::vector<int16_t> out;
  // An end past the signal is cut to its length, and a start at or past the end gives an empty
  // result.
  to = std::min(to, stereo.size() / 2);
  for (size_t i = from; i < to; i++)
    out.push_back(stereo[i * 2 + (size_t)channel]);
  return out;
}

int PeakOf(const std::vector<int16_t> &samples)
{
  int peak = 0;
  for (int16_t v : samples)
    peak = std::max(peak, std::abs((int)v));
  return peak;
}

double RmsOf(const std::vector<int16_t> &samples)
{
  double sum = 0;
  for (int16_t v : samples)
    sum += (double)v * v;
  return samples.empty() ? 0 : std::sqrt(sum / (double)samples.size());
}

std::vector<int16_t> AsStereo(const std::vector<int16_t> &mono)
{
  std::vector<int16_t> out;
  for (int16_t v : mono)
    out.push_back(v), out.push_back(v);
  return out;
}

std::vector<NamedSong> SampleSongs(void)
{
  std::vector<NamedSong> songs;
  for (int i = 0; i < mg_num_sample_tracks; i++) {
    std::vector<uint8_t> bytes = MG_SampleTrackBytes(mg_sample_tracks[i]);
    songs.push_back({mg_sample_tracks[i].name, bytes});
    if (mg_sample_tracks[i].format >= 0)
      continue;
    MEMFILE *in = mem_fopen_read(bytes.data(), bytes.size());
    MEMFILE *out = mem_fopen_write();
    // A result of 0 means the conversion succeeded. The bytes are copied into the song before the
    // streams are closed below, and a track that fails to convert is kept only in its stored form.
    if (!mus2mid(in, out)) {
      void *buf;
      size_t len;
      mem_get_buf(out, &buf, &len);
      songs.push_back({std::string(mg_sample_tracks[i].name) + " as MIDI",
                       std::vector<uint8_t>((uint8_t *)buf, (uint8_t *)buf + len)});
    }
    mem_fclose(in);
    mem_fclose(out);
  }
  return songs;
}
