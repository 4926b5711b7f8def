// Stream generator: tones, Ogg Vorbis, MP3, a module and a SoundFont.
//
// Sections:
//   1. Tones
//   2. Ogg Vorbis
//   3. MP3
//   4. The module
//   5. The SoundFont
//   6. The streamed sample lumps

#include "streamgen.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

// ---------------------------------------------------------------------------
// 1. Tones
// ---------------------------------------------------------------------------

std::vector<float> SMG_Tone(const std::vector<smg_segment_t> &segments, unsigned rate)
{
  std::vector<float> out;
  // The phase runs on across segments, so a change of note bends the wave without a jump that
  // would be heard as a click.
  double phase = 0;
  for (const smg_segment_t &s : segments) {
    for (uint32_t i = 0; i < s.frames; i++) {
      out.push_back((float)(s.amplitude * std::sin(phase)));
      phase += 2 * M_PI * s.hz / rate;
      // Keeps the phase small so that sin stays precise in long tones; one subtraction is enough
      // as long as hz is below rate.
      if (phase > 2 * M_PI)
        phase -= 2 * M_PI;
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// 2. Ogg Vorbis
// ---------------------------------------------------------------------------

static void AppendPage(std::vector<uint8_t> *out, const ogg_page &page)
{
  // libogg hands out header and body as two separate pieces that it may reuse, so both are copied
  // before the next page is asked for.
  out->insert(out->end(), page.header, page.header + page.header_len);
  out->insert(out->end(), page.body, page.body + page.body_len);
}

// Encodes in three stages: the header packets, the audio in chunks, and an empty chunk that ends
// the stream. Every channel must be at least as long as the first, whose length sets the frame
// count. A nonzero header_rate changes only the rate written in the header, not the encoding.
// Settings that libvorbis refuses give an empty result.
std::vector<uint8_t> SMG_WriteOgg(const std::vector<std::vector<float>> &channels, unsigned rate,
                                  const std::vector<std::string> &comments, unsigned header_rate)
{
  std::vector<uint8_t> out;
  int nch = (int)channels.size();
  size_t frames = nch ? channels[0].size() : 0;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, nch, (long)rate, 0.3f) != 0) {
    vorbis_info_clear(&vi);
    return out;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  for (const std::string &c : comments)
    vorbis_comment_add(&vc, c.c_str());
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 0x4f535452);  // a fixed serial number: the same bytes every time

  ogg_packet id, comment, code;
  vorbis_analysis_headerout(&vd, &vc, &id, &comment, &code);
  // The packet's memory belongs to the encoder, so the rate is patched in a copy, which has to
  // live until ogg_stream_packetin has taken its bytes.
  std::vector<uint8_t> id_bytes(id.packet, id.packet + id.bytes);
  // Bytes 12..15 of a Vorbis identification header hold the sample rate, low byte first.
  if (header_rate && id_bytes.size() >= 16)
    for (int i = 0; i < 4; i++)
      id_bytes[12 + i] = (uint8_t)(header_rate >> (8 * i));
  id.packet = id_bytes.data();
  ogg_stream_packetin(&os, &id);
  ogg_stream_packetin(&os, &comment);
  ogg_stream_packetin(&os, &code);
  ogg_page page;
  // Flushing closes the header pages, so that audio starts on a fresh page, as Ogg Vorbis demands.
  while (ogg_stream_flush(&os, &page))
    AppendPage(&out, page);

  const size_t chunk = 1024;
  // The loop leaves only after a pass with n = 0: 2500 frames go in as 1024, 1024, 452 and 0.
  for (size_t pos = 0;; pos += chunk) {
    size_t n = pos < frames ? std::min(chunk, frames - pos) : 0;
    if (n) {
      float **buf = vorbis_analysis_buffer(&vd, (int)n);
      for (int c = 0; c < nch; c++)
        memcpy(buf[c], channels[(size_t)c].data() + pos, n * sizeof(float));
    }
    // A count of 0 tells libvorbis that the input is over; it then releases the remaining blocks
    // and marks the last packet as the end of the stream.
    vorbis_analysis_wrote(&vd, (int)n);
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        // Takes pages only as they fill up; the remainder comes out in the flush after the loop.
        while (ogg_stream_pageout(&os, &page))
          AppendPage(&out, page);
      }
    }
    if (!n)
      break;
  }
  while (ogg_stream_flush(&os, &page))
    AppendPage(&out, page);
  // vi goes last because the encoder state refers to it.
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

// ---------------------------------------------------------------------------
// 3. MP3
// ---------------------------------------------------------------------------

static void Quiet(const char *format, va_list ap)
{
  (void)format, (void)ap;
}

std::vector<uint8_t> SMG_Id3v2Tag(const std::string &title)
{
  // ID3v2.3: the header, then one text frame (encoding byte 0, Latin-1).
  std::vector<uint8_t> frame = {'T', 'I', 'T', '2'};
  // The encoding byte counts as text: 16 letters make 17. A v2.3 frame size is a plain 32-bit
  // number, unlike the tag size below.
  uint32_t fsize = (uint32_t)title.size() + 1;
  for (int s = 24; s >= 0; s -= 8)
    frame.push_back((uint8_t)(fsize >> s));
  frame.push_back(0), frame.push_back(0), frame.push_back(0);
  frame.insert(frame.end(), title.begin(), title.end());
  // Padding, as taggers leave room for edits.
  frame.resize(frame.size() + 64, 0);
  // Covers the frame and its padding but not the tag's own 10 bytes; a 16-letter title gives 27 +
  // 64 = 91.
  uint32_t size = (uint32_t)frame.size();
  std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0};
  // The size in four bytes of seven bits.
  for (int s = 21; s >= 0; s -= 7)
    tag.push_back((uint8_t)((size >> s) & 0x7f));
  tag.insert(tag.end(), frame.begin(), frame.end());
  return tag;
}

// Converts to 16-bit samples, encodes them in a single call, then flushes. With other than one or
// two channels, or when LAME rejects the settings, the result is just the tag, or empty without
// id3. A second channel must be at least as long as the first.
std::vector<uint8_t> SMG_WriteMp3(const std::vector<std::vector<float>> &channels, unsigned rate, int kbps,
                                  bool id3)
{
  std::vector<uint8_t> out;
  if (id3)
    out = SMG_Id3v2Tag("ostrel test tone");
  int nch = (int)channels.size();
  if (nch < 1 || nch > 2)
    return out;
  size_t frames = channels[0].size();
  lame_global_flags *gf = lame_init();
  lame_set_errorf(gf, Quiet);
  lame_set_debugf(gf, Quiet);
  lame_set_msgf(gf, Quiet);
  lame_set_num_channels(gf, nch);
  lame_set_in_samplerate(gf, (int)rate);
  // Set explicitly, as LAME may otherwise choose a lower output rate to suit a low bit rate.
  lame_set_out_samplerate(gf, (int)rate);
  lame_set_brate(gf, kbps);
  lame_set_mode(gf, nch == 1 ? MONO : JOINT_STEREO);
  lame_set_quality(gf, 5);
  lame_set_bWriteVbrTag(gf, 0);
  lame_set_write_id3tag_automatic(gf, 0);
  if (lame_init_params(gf) < 0) {
    lame_close(gf);
    return out;
  }
  std::vector<short> left(frames), right(frames);
  for (size_t i = 0; i < frames; i++) {
    // Clamping first keeps a sample beyond 1.0 from wrapping round to the opposite sign; 1.0
    // becomes 32767.
    left[i] = (short)std::lrint(std::fmax(-1.0, std::fmin(1.0, channels[0][i])) * 32767);
    right[i] = nch == 2 ? (short)std::lrint(std::fmax(-1.0, std::fmin(1.0, channels[1][i])) * 32767) : left[i];
  }
  // LAME's documented worst case, 1.25 bytes per sample plus 7200, so that one call can take the
  // whole input.
  std::vector<unsigned char> buf(frames * 5 / 4 + 7200);
  int n = lame_encode_buffer(gf, left.data(), right.data(), (int)frames, buf.data(), (int)buf.size());
  if (n > 0)
    out.insert(out.end(), buf.begin(), buf.begin() + n);
  // The encoder still holds back samples for its last frames; without this call the end of the
  // sound would be lost.
  n = lame_encode_flush(gf, buf.data(), (int)buf.size());
  if (n > 0)
    out.insert(out.end(), buf.begin(), buf.begin() + n);
  lame_close(gf);
  return out;
}

// ---------------------------------------------------------------------------
// 4. The module
// ---------------------------------------------------------------------------

static void PutBE16(std::vector<uint8_t> *out, uint16_t v)
{
  out->push_back((uint8_t)(v >> 8));
  out->push_back((uint8_t)v);
}

// Stores a single pattern and plays it as many times as patterns says. All three arguments are
// clamped: a pattern has 64 rows, a speed of 32 or more would be read as a tempo, and the table of
// positions has 128 entries.
std::vector<uint8_t> SMG_WriteMod(int rows, int speed, int patterns)
{
  rows = std::max(1, std::min(64, rows));
  speed = std::max(1, std::min(31, speed));
  patterns = std::max(1, std::min(128, patterns));
  // One cycle of a rounded wave, 32 bytes, looped whole.
  std::vector<uint8_t> sample(32);
  for (int i = 0; i < 32; i++)
    sample[(size_t)i] = (uint8_t)(int8_t)std::lrint(100 * std::sin(2 * M_PI * i / 32));

  std::vector<uint8_t> out;
  std::string title = "ostrel test module";
  title.resize(20, '\0');
  out.insert(out.end(), title.begin(), title.end());
  for (int s = 0; s < 31; s++) {
    std::string name = s == 0 ? "round" : "";
    name.resize(22, '\0');
    out.insert(out.end(), name.begin(), name.end());
    PutBE16(&out, s == 0 ? (uint16_t)(sample.size() / 2) : 0);  // length in words
    out.push_back(0);                                           // fine tune
    out.push_back(s == 0 ? 64 : 0);                             // volume
    PutBE16(&out, 0);                                           // loop start
    PutBE16(&out, s == 0 ? (uint16_t)(sample.size() / 2) : 1);  // loop length; 1: none
  }
  out.push_back((uint8_t)patterns);  // song length
  out.push_back(127);
  for (int i = 0; i < 128; i++)
    out.push_back(0);  // every position plays pattern 0
  out.insert(out.end(), {'M', '.', 'K', '.'});

  // Amiga periods of a rising and falling phrase.
  static const uint16_t periods[8] = {428, 381, 339, 320, 285, 320, 339, 381};
  // All 64 rows are written whatever rows says, since a pattern has a fixed size, here 1024 bytes;
  // rows after the used ones stay empty.
  for (int row = 0; row < 64; row++) {
    for (int ch = 0; ch < 4; ch++) {
      uint16_t period = 0;
      int sampnum = 0, effect = 0, param = 0;
      // A note every second row, so the phrase of eight starts again after 16 rows.
      if (ch == 0 && row < rows && row % 2 == 0)
        period = periods[(row / 2) % 8], sampnum = 1;
      // A bass note every eighth row: 856 is twice 428, an octave below the phrase's first note.
      if (ch == 1 && row < rows && row % 8 == 0)
        period = 856, sampnum = 1;
      if (ch == 2 && row == 0)
        effect = 0xf, param = speed;  // the speed
      // A full pattern of 64 rows ends by itself. With 16 rows the break sits on row 15.
      if (ch == 3 && row == rows - 1 && rows < 64)
        effect = 0xd;  // a break to the next position's first row
      // The sample number is split over the first and third bytes, round the 12-bit period: sample
      // 1 at period 428, 0x1ac, gives 01 ac 10 00.
      out.push_back((uint8_t)((sampnum & 0xf0) | (period >> 8)));
      out.push_back((uint8_t)period);
      out.push_back((uint8_t)(((sampnum & 0x0f) << 4) | effect));
      out.push_back((uint8_t)param);
    }
  }
  out.insert(out.end(), sample.begin(), sample.end());
  return out;
}

// ---------------------------------------------------------------------------
// 5. The SoundFont
// ---------------------------------------------------------------------------

static void PutLE16(std::vector<uint8_t> *out, uint16_t v)
{
  out->push_back((uint8_t)v);
  out->push_back((uint8_t)(v >> 8));
}

static void PutLE32(std::vector<uint8_t> *out, uint32_t v)
{
  for (int i = 0; i < 4; i++)
    out->push_back((uint8_t)(v >> (8 * i)));
}

static void PutName(std::vector<uint8_t> *out, const char *name, size_t size)
{
  std::string s = name;
  s.resize(size, '\0');
  out->insert(out->end(), s.begin(), s.end());
}

// A chunk: its four-letter id, its size, its bytes, padded to even.
static std::vector<uint8_t> Chunk(const char *id, const std::vector<uint8_t> &body)
{
  std::vector<uint8_t> out(id, id + 4);
  // The size leaves out the 8 header bytes and the pad byte.
  PutLE32(&out, (uint32_t)body.size());
  out.insert(out.end(), body.begin(), body.end());
  if (body.size() % 2)
    out.push_back(0);
  return out;
}

static std::vector<uint8_t> List(const char *type, const std::vector<std::vector<uint8_t>> &chunks)
{
  std::vector<uint8_t> body(type, type + 4);
  for (const std::vector<uint8_t> &c : chunks)
    body.insert(body.end(), c.begin(), c.end());
  return Chunk("LIST", body);
}

// Builds two presets, each with one zone pointing to its own instrument, and two instruments
// sharing one sample. The tables refer to each other by index, and a preset's, instrument's or
// zone's range ends where the next record's begins. That is why each table closes with a terminal
// record: without it the last item would have no end.
std::vector<uint8_t> SMG_WriteSoundFont(void)
{
  enum {
    GEN_RELEASE_VOL_ENV = 38,
    GEN_INSTRUMENT = 41,
    GEN_SAMPLE_ID = 53,
    GEN_SAMPLE_MODES = 54,
    GEN_ROOT_KEY = 58,
    SAMPLE_RATE = 44000,  // a period of 100 samples is 440 Hz
    SAMPLE_FRAMES = 2000,
    // 1200 frames are 12 whole periods, so frame 1600 continues like frame 400 and the loop has no
    // seam.
    LOOP_START = 400,
    LOOP_END = 1600,
  };
  std::vector<uint8_t> info_ifil, isng, inam, smpl;
  PutLE16(&info_ifil, 2), PutLE16(&info_ifil, 1);
  PutName(&isng, "EMU8000", 8);
  PutName(&inam, "ostrel test", 12);
  for (int i = 0; i < SAMPLE_FRAMES; i++)
    PutLE16(&smpl, (uint16_t)(int16_t)std::lrint(16000 * std::sin(2 * M_PI * i / 100)));
  // The format wants 46 zero samples after each sample.
  for (int i = 0; i < 46; i++)
    PutLE16(&smpl, 0);

  std::vector<uint8_t> phdr, pbag, pmod, pgen, inst, ibag, imod, igen, shdr;
  struct {
    const char *name;
    uint16_t bank;
  } presets[] = {{"Sine", 0}, {"Drum", 128}};
  // With one zone and one generator per preset, p serves as zone, generator and instrument index
  // at once.
  for (uint16_t p = 0; p < 2; p++) {
    PutName(&phdr, presets[p].name, 20);
    PutLE16(&phdr, 0);                // program
    PutLE16(&phdr, presets[p].bank);  // bank
    PutLE16(&phdr, p);                // first zone
    PutLE32(&phdr, 0), PutLE32(&phdr, 0), PutLE32(&phdr, 0);
    PutLE16(&pbag, p), PutLE16(&pbag, 0);
    PutLE16(&pgen, GEN_INSTRUMENT), PutLE16(&pgen, p);
  }
  PutName(&phdr, "EOP", 20);
  PutLE16(&phdr, 0), PutLE16(&phdr, 0), PutLE16(&phdr, 2);
  PutLE32(&phdr, 0), PutLE32(&phdr, 0), PutLE32(&phdr, 0);
  PutLE16(&pbag, 2), PutLE16(&pbag, 0);
  pmod.resize(10, 0);
  PutLE16(&pgen, 0), PutLE16(&pgen, 0);

  // The melodic instrument loops the sample; the percussion one plays it
  // once. Both end 0.25 s after their note-off (-2400 timecents).
  uint16_t gens = 0;
  for (uint16_t i = 0; i < 2; i++) {
    PutName(&inst, presets[i].name, 20);
    PutLE16(&inst, i);
    PutLE16(&ibag, gens), PutLE16(&ibag, 0);
    PutLE16(&igen, GEN_RELEASE_VOL_ENV), PutLE16(&igen, (uint16_t)(int16_t)-2400);
    PutLE16(&igen, GEN_SAMPLE_MODES), PutLE16(&igen, i == 0 ? 1 : 0);
    // Key 69 is the A at 440 Hz, the pitch of the sample, so that key plays it unshifted.
    PutLE16(&igen, GEN_ROOT_KEY), PutLE16(&igen, 69);
    // The sample has to be the last generator of its zone.
    PutLE16(&igen, GEN_SAMPLE_ID), PutLE16(&igen, 0);
    // Four generators in each zone: the instrument zones start at 0 and 4, and the terminal record
    // says 8.
    gens += 4;
  }
  PutName(&inst, "EOI", 20);
  PutLE16(&inst, 2);
  PutLE16(&ibag, gens), PutLE16(&ibag, 0);
  imod.resize(10, 0);
  PutLE16(&igen, 0), PutLE16(&igen, 0);

  PutName(&shdr, "sine", 20);
  PutLE32(&shdr, 0);
  PutLE32(&shdr, SAMPLE_FRAMES);
  PutLE32(&shdr, LOOP_START);
  PutLE32(&shdr, LOOP_END);
  PutLE32(&shdr, SAMPLE_RATE);
  shdr.push_back(69);  // original pitch
  shdr.push_back(0);   // pitch correction
  PutLE16(&shdr, 0);   // link
  PutLE16(&shdr, 1);   // mono
  // Fills the whole 46 bytes of a sample record, so every field after the name is zero.
  PutName(&shdr, "EOS", 46);

  std::vector<uint8_t> body = {'s', 'f', 'b', 'k'};
  // INFO, sdta and pdta, and the nine tables within pdta, must come in this order.
  for (const std::vector<uint8_t> &list :
       {List("INFO", {Chunk("ifil", info_ifil), Chunk("isng", isng), Chunk("INAM", inam)}),
        List("sdta", {Chunk("smpl", smpl)}),
        List("pdta", {Chunk("phdr", phdr), Chunk("pbag", pbag), Chunk("pmod", pmod), Chunk("pgen", pgen),
                      Chunk("inst", inst), Chunk("ibag", ibag), Chunk("imod", imod), Chunk("igen", igen),
                      Chunk("shdr", shdr)})})
    body.insert(body.end(), list.begin(), list.end());
  return Chunk("RIFF", body);
}

// ---------------------------------------------------------------------------
// 6. The streamed sample lumps
// ---------------------------------------------------------------------------

void SMG_AddStreamLumps(ww_wad_t *wad)
{
  // Eight seconds of a phrase at 22050 Hz, stereo (the right a fifth above),
  // looping from its second half.
  const unsigned ogg_rate = 22050;
  std::vector<smg_segment_t> phrase, fifth;
  static const double notes[8] = {262, 294, 330, 349, 392, 349, 330, 294};
  for (double hz : notes) {
    phrase.push_back({hz, 0.4, ogg_rate});
    fifth.push_back({hz * 1.5, 0.3, ogg_rate});
  }
  WW_AddLump(wad, "D_RUNNIN",
             SMG_WriteOgg({SMG_Tone(phrase, ogg_rate), SMG_Tone(fifth, ogg_rate)}, ogg_rate,
                          {"TITLE=runnin", "LOOP_START=4.0"}));
  // Six seconds of a falling phrase, mono, at 44100 Hz.
  const unsigned mp3_rate = 44100;
  std::vector<smg_segment_t> falling;
  // The same notes backwards, three quarters of a second or 33075 frames each.
  for (int i = 7; i >= 0; i--)
    falling.push_back({notes[i], 0.5, mp3_rate * 3 / 4});
  WW_AddLump(wad, "D_STALKS", SMG_WriteMp3({SMG_Tone(falling, mp3_rate)}, mp3_rate, 96, true));
  // Sixteen rows at speed 6, four times: about eight seconds.
  WW_AddLump(wad, "D_COUNTD", SMG_WriteMod(16, 6, 4));
}
