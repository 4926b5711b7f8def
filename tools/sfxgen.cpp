// Generated sound effects for the sample data.

#include "sfxgen.h"

// Gunfire and blasts are noise that darkens as it fades; voices are glides
// (up for sighting, down for pain and death); machinery is buzz or clicks.
const sg_effect_t sg_effects[] = {
  {"pistol", SG_NOISE, 220, 60, 150},  {"shotgn", SG_NOISE, 200, 40, 300},
  {"sgcock", SG_CLICK, 1800, 1200, 80}, {"dshtgn", SG_NOISE, 230, 30, 400},
  {"dbopn", SG_CLICK, 900, 700, 120},  {"dbcls", SG_CLICK, 700, 900, 120},
  {"dbload", SG_CLICK, 1200, 1000, 150}, {"plasma", SG_TONE, 1200, 400, 160},
  {"bfg", SG_TONE, 150, 900, 800},     {"sawup", SG_BUZZ, 60, 110, 400},
  {"sawidl", SG_BUZZ, 110, 110, 300},  {"sawful", SG_BUZZ, 110, 160, 300},
  {"sawhit", SG_BUZZ, 140, 90, 300},   {"rlaunc", SG_NOISE, 120, 20, 400},
  {"rxplod", SG_NOISE, 90, 10, 700},   {"firsht", SG_NOISE, 160, 60, 300},
  {"firxpl", SG_NOISE, 100, 20, 500},  {"pstart", SG_TONE, 110, 140, 300},
  {"pstop", SG_TONE, 140, 90, 300},    {"doropn", SG_NOISE, 40, 80, 500},
  {"dorcls", SG_NOISE, 80, 30, 500},   {"stnmov", SG_NOISE, 30, 30, 250},
  {"swtchn", SG_CLICK, 2200, 1800, 50}, {"swtchx", SG_CLICK, 1800, 2200, 50},
  {"plpain", SG_TONE, 450, 250, 300},  {"dmpain", SG_TONE, 300, 150, 350},
  {"popain", SG_TONE, 400, 200, 300},  {"vipain", SG_TONE, 250, 120, 400},
  {"mnpain", SG_TONE, 200, 100, 400},  {"pepain", SG_TONE, 350, 180, 350},
  {"slop", SG_NOISE, 60, 10, 500},     {"itemup", SG_TONE, 900, 1400, 120},
  {"wpnup", SG_TONE, 600, 1100, 250},  {"oof", SG_TONE, 180, 110, 180},
  {"telept", SG_TONE, 150, 1500, 600}, {"posit1", SG_TONE, 250, 500, 400},
  {"posit2", SG_TONE, 300, 550, 400},  {"posit3", SG_TONE, 200, 450, 450},
  {"bgsit1", SG_TONE, 350, 200, 500},  {"bgsit2", SG_TONE, 300, 150, 500},
  {"sgtsit", SG_TONE, 150, 80, 500},   {"cacsit", SG_TONE, 120, 60, 600},
  {"brssit", SG_TONE, 100, 200, 700},  {"cybsit", SG_TONE, 80, 160, 900},
  {"spisit", SG_TONE, 90, 140, 800},   {"bspsit", SG_TONE, 400, 700, 500},
  {"kntsit", SG_TONE, 120, 250, 600},  {"vilsit", SG_TONE, 500, 900, 700},
  {"mansit", SG_TONE, 100, 70, 700},   {"pesit", SG_TONE, 200, 120, 600},
  {"sklatk", SG_TONE, 600, 300, 300},  {"sgtatk", SG_NOISE, 140, 40, 300},
  {"skepch", SG_NOISE, 200, 60, 200},  {"vilatk", SG_NOISE, 60, 200, 700},
  {"claw", SG_NOISE, 180, 40, 200},    {"skeswg", SG_NOISE, 50, 150, 250},
  {"pldeth", SG_TONE, 400, 80, 800},   {"pdiehi", SG_TONE, 600, 100, 900},
  {"podth1", SG_TONE, 350, 90, 600},   {"podth2", SG_TONE, 300, 80, 600},
  {"podth3", SG_TONE, 380, 70, 700},   {"bgdth1", SG_TONE, 300, 60, 700},
  {"bgdth2", SG_TONE, 260, 50, 700},   {"sgtdth", SG_TONE, 160, 40, 800},
  {"cacdth", SG_TONE, 120, 40, 900},   {"skldth", SG_NOISE, 150, 20, 400},
  {"brsdth", SG_TONE, 120, 30, 1000},  {"cybdth", SG_TONE, 90, 20, 1200},
  {"spidth", SG_TONE, 100, 25, 1200},  {"bspdth", SG_TONE, 350, 60, 900},
  {"vildth", SG_TONE, 500, 80, 1000},  {"kntdth", SG_TONE, 150, 35, 900},
  {"pedth", SG_TONE, 250, 50, 800},    {"skedth", SG_TONE, 300, 60, 800},
  {"posact", SG_TONE, 180, 220, 400},  {"bgact", SG_TONE, 160, 200, 450},
  {"dmact", SG_TONE, 120, 140, 500},   {"bspact", SG_BUZZ, 90, 100, 400},
  {"bspwlk", SG_CLICK, 300, 200, 200}, {"vilact", SG_TONE, 250, 300, 500},
  {"noway", SG_TONE, 160, 120, 200},   {"barexp", SG_NOISE, 100, 10, 800},
  {"punch", SG_NOISE, 120, 30, 150},   {"hoof", SG_CLICK, 200, 120, 200},
  {"metal", SG_CLICK, 400, 300, 250},  {"tink", SG_CLICK, 2500, 2500, 80},
  {"bdopn", SG_NOISE, 60, 120, 400},   {"bdcls", SG_NOISE, 120, 40, 400},
  {"itmbk", SG_TONE, 700, 1000, 300},  {"flame", SG_NOISE, 200, 120, 600},
  {"flamst", SG_NOISE, 120, 200, 400}, {"getpow", SG_TONE, 500, 1500, 500},
  {"bospit", SG_NOISE, 80, 150, 500},  {"boscub", SG_TONE, 200, 800, 600},
  {"bossit", SG_TONE, 80, 60, 1200},   {"bospn", SG_TONE, 100, 80, 800},
  {"bosdth", SG_TONE, 100, 20, 1500},  {"manatk", SG_NOISE, 150, 50, 500},
  {"mandth", SG_TONE, 120, 30, 1000},  {"sssit", SG_TONE, 400, 600, 400},
  {"ssdth", SG_TONE, 350, 80, 700},    {"gorbpn", SG_TONE, 300, 200, 300},
  {"gorbdt", SG_TONE, 400, 100, 600},  {"skeact", SG_TONE, 250, 230, 350},
  {"skesit", SG_TONE, 300, 600, 500},  {"skeatk", SG_NOISE, 180, 60, 300},
  {"radio", SG_CLICK, 1500, 1500, 250}, {"dgsit", SG_TONE, 500, 800, 300},
  {"dgatk", SG_NOISE, 180, 60, 200},   {"dgact", SG_TONE, 400, 380, 250},
  {"dgdth", SG_TONE, 500, 120, 500},   {"dgpain", SG_TONE, 600, 400, 250},
  {"secret", SG_TONE, 500, 1200, 600}, {"gibdth", SG_NOISE, 150, 15, 600},
};
const int sg_num_effects = (int)(sizeof(sg_effects) / sizeof(sg_effects[0]));

// A seed per effect, so that two noises of the same shape still differ.
static uint32_t NameSeed(const char *name)
{
  // FNV-1a over the name's bytes, with the lowest bit then set so that the seed is never zero.
  // Both lumps of an effect start from the same seed.
  uint32_t h = 2166136261u;
  for (const char *c = name; *c; c++)
    h = (h ^ (uint8_t)*c) * 16777619u;
  return h | 1;
}

// Each sample takes three steps: the frequency or filter value at this point of the glide, a wave
// for the kind of effect, and an envelope that scales it around the centre.
std::vector<uint8_t> SG_MakeEffect(const sg_effect_t &e)
{
  const int64_t n = (int64_t)e.ms * SG_RATE / 1000;
  // About 5 ms of rise at most: the pistol's 1653 samples give 82, cut to 55. The + 1 keeps a very
  // short effect from dividing by zero below. A click rises within one sample, so only its first
  // sample is silent.
  const int64_t attack = e.kind == SG_CLICK ? 1 : (n / 20 < 55 ? n / 20 + 1 : 55);
  // Silence everywhere first: the header and samples are written over it.
  std::vector<uint8_t> out((size_t)(n + 16), 128);
  // Counts the 8 closing bytes of silence but not the 8 header bytes: 1661 for the pistol, in a
  // lump of 1669 bytes.
  uint32_t count = (uint32_t)(n + 8);
  out[0] = 3;
  out[1] = 0;
  out[2] = SG_RATE & 0xff;
  out[3] = SG_RATE >> 8;
  for (int b = 0; b < 4; b++)
    out[(size_t)(4 + b)] = (uint8_t)(count >> (8 * b));

  uint32_t phase = 0, seed = NameSeed(e.name);
  int64_t lowpass = 0;
  for (int64_t i = 0; i < n; i++) {
    // Glides in a straight line from f0 and stops just short of f1, since i never reaches n. The
    // pistol, going from 220 to 60, is at 141 by sample 826.
    int64_t f = e.f0 + (int64_t)(e.f1 - e.f0) * i / n;
    // The generator wraps modulo 2^32, and only its upper 16 bits are used, because the low bits
    // of such a generator repeat after short periods.
    seed = seed * 1664525u + 1013904223u;
    int64_t noise = (int64_t)(seed >> 16) - 32768;

    int64_t wave;
    if (e.kind == SG_NOISE) {
      // Moves the filter f/256 of the way towards the new noise value, so a small f follows slowly
      // and keeps only the low frequencies.
      lowpass += (noise - lowpass) * f / 256;
      // A darker filter passes less: make up for it, within the range.
      wave = lowpass * 512 / (f + 64);
      wave = wave > 32767 ? 32767 : wave < -32767 ? -32767 : wave;
    } else {
      // The full 32-bit range is one cycle, so overflow is simply the start of the next. Adding up
      // steps, instead of computing the phase from i, keeps the wave continuous while f changes.
      phase += (uint32_t)(((uint64_t)f << 32) / SG_RATE);
      uint32_t p = phase >> 16;
      int64_t tri = p < 32768 ? (int64_t)p * 2 - 32768 : (int64_t)(65535 - p) * 2 - 32768;
      int64_t square = phase < 0x80000000u ? 32767 : -32767;
      // Three parts of square and one of noise stay within 16 bits together: 24575 + 8191 is
      // 32766.
      wave = e.kind == SG_BUZZ ? square * 3 / 4 + noise / 4 : tri;
    }

    // 0..256: a short rise, then a fall to silence (steeper for clicks).
    int64_t env;
    if (i < attack) {
      env = i * 256 / attack;
    } else {
      // left falls from span to 1, so env starts at 256. Halfway down, a click is at 64 and the
      // others at 128.
      int64_t left = n - i, span = n - attack;
      env = e.kind == SG_CLICK ? 256 * left * left / (span * span) : 256 * left / span;
    }
    // Full scale swings 100 around the centre, which keeps samples within 28..228.
    int64_t v = 128 + wave * env * 100 / (32768 * 256);
    out[(size_t)(8 + i)] = (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
  }
  return out;
}

int SG_PcsTone(int hz)
{
  // Zero has to leave here, as doubling it would never reach 175.
  if (hz <= 0)
    return 0;
  while (hz < 175)
    hz *= 2;
  // 16.16 steps of the table's ratio, about 1.0293.
  int64_t g = (int64_t)175 << 16, target = (int64_t)hz << 16;
  int b = 1;
  // Steps on only while the next tone is not above the target: 180 Hz stays at byte 1, as byte 2
  // is about 180.1 Hz, and 181 Hz gives 2.
  while (b < 95 && (g * 67455 >> 16) <= target) {
    g = g * 67455 >> 16;
    b++;
  }
  return b;
}

// The speaker has one square voice: tones glide as on the digital side,
// buzzes flutter an octave up and down, noises are random tones in a band
// that follows the filter, and clicks sound for their first half only.
std::vector<uint8_t> SG_MakePcSpeakerEffect(const sg_effect_t &e)
{
  // Whole tones only, and at least one, since the glide divides by count: 150 ms give 21.
  int count = e.ms / SG_PCS_TONE_MS;
  if (count < 1)
    count = 1;
  std::vector<uint8_t> out((size_t)(4 + count), 0);
  out[2] = (uint8_t)(count & 0xff);
  out[3] = (uint8_t)(count >> 8);
  uint32_t seed = NameSeed(e.name);
  for (int i = 0; i < count; i++) {
    int f = e.f0 + (e.f1 - e.f0) * i / count;
    int tone;
    switch (e.kind) {
    case SG_BUZZ:
      tone = SG_PcsTone(i & 1 ? f * 2 : f);
      break;
    case SG_NOISE: {
      seed = seed * 1664525u + 1013904223u;
      // Maps the filter value onto tone bytes 1..95, then takes up to six either side: 220 gives
      // centre 81 and the band 75..87, while 10 gives centre 4 and a band cut to 1..10.
      int centre = 1 + f * 94 / 256;
      int lo = centre - 6 < 1 ? 1 : centre - 6, hi = centre + 6 > 95 ? 95 : centre + 6;
      tone = lo + (int)((seed >> 16) % (uint32_t)(hi - lo + 1));
      break;
    }
    case SG_CLICK:
      // Rounded up, so a click of one tone is still heard; 50 ms make 7 tones, of which 4 sound.
      tone = i < (count + 1) / 2 ? SG_PcsTone(f) : 0;
      break;
    default:
      tone = SG_PcsTone(f);
      break;
    }
    out[(size_t)(4 + i)] = (uint8_t)tone;
  }
  return out;
}

// Effect names have at most six letters, so with the prefix they still fit the eight characters of
// a WAD lump name.
void SG_AddEffectLumps(ww_wad_t *wad)
{
  for (int i = 0; i < sg_num_effects; i++) {
    WW_AddLump(wad, std::string("ds") + sg_effects[i].name, SG_MakeEffect(sg_effects[i]));
    WW_AddLump(wad, std::string("dp") + sg_effects[i].name, SG_MakePcSpeakerEffect(sg_effects[i]));
  }
}
