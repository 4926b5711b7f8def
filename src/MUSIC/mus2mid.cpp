// MUS to MIDI conversion.
//
// A MUS event is a descriptor byte (bit 7: a delay follows the event; bits
// 4..6 the type; bits 0..3 the MUS channel), the type's data bytes, and after
// a descriptor with bit 7 set a delay in ticks as a big-endian base-128
// number. MUS channels become MIDI channels in order of first appearance,
// skipping the percussion channel 9, which MUS channel 15 always takes.
//
// Each conversion starts from an empty delay and track length, so a retry
// after a failed one never inherits its leftovers; the last velocity of each
// MIDI channel is kept from one conversion to the next, as the format's
// players always did.

#include "mus2mid.h"

#include <cstdint>

typedef enum {
  mus_releasekey = 0x00,
  mus_presskey = 0x10,
  mus_pitchwheel = 0x20,
  mus_systemevent = 0x30,
  mus_changecontroller = 0x40,
  mus_scoreend = 0x60,
} musevent;

typedef enum {
  midi_releasekey = 0x80,
  midi_presskey = 0x90,
  midi_changecontroller = 0xb0,
  midi_changepatch = 0xc0,
  midi_pitchwheel = 0xe0,
} midievent;

typedef struct {
  uint8_t id[4];
  uint16_t scorelength;
  uint16_t scorestart;
  uint16_t primarychannels;
  uint16_t secondarychannels;
  uint16_t instrumentcount;
} musheader;

enum { NUM_CHANNELS = 16, MUS_PERCUSSION_CHAN = 15, MIDI_PERCUSSION_CHAN = 9, MIDI_TRACKLENGTH_OFS = 18 };

// By MUS controller number: 0 program change, 1 bank select, 2 modulation,
// 3 volume, 4 pan, 5 expression, 6 reverb, 7 chorus, 8 sustain, 9 soft pedal;
// system events 10 all sounds off, 11 all notes off, 12 mono, 13 poly, 14
// reset all controllers.
static const uint8_t controller_map[15] = {
  0x00, 0x20, 0x01, 0x07, 0x0a, 0x0b, 0x5b, 0x5d, 0x40, 0x43, 0x78, 0x7b, 0x7e, 0x7f, 0x79,
};

static const uint8_t midiheader[22] = {
  'M', 'T', 'h', 'd', 0x00, 0x00, 0x00, 0x06,  // the header chunk, size 6
  0x00, 0x00,                                  // format 0
  0x00, 0x01,                                  // one track
  0x00, 0x46,                                  // 70 ticks a quarter note
  'M', 'T', 'r', 'k', 0x00, 0x00, 0x00, 0x00,  // the track; its length comes last
};

static int channel_map[NUM_CHANNELS];
static uint8_t channelvelocities[NUM_CHANNELS] = {
  127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127, 127,
};
static uint32_t queuedtime;
static uint32_t tracksize;

static bool WriteByte(uint8_t b, MEMFILE *midioutput)
{
  return mem_fwrite(&b, 1, 1, midioutput) != 1;
}

// The queued delay as a variable-length quantity, most significant group
// first. Delays past 28 bits take a fifth byte rather than losing their top.
static bool WriteTime(uint32_t time, MEMFILE *midioutput)
{
  uint64_t buffer = time & 0x7f;
  while ((time >>= 7) != 0) {
    buffer <<= 8;
    buffer |= (time & 0x7f) | 0x80;
  }
  for (;;) {
    if (WriteByte((uint8_t)(buffer & 0xff), midioutput))
      return true;
    ++tracksize;
    if ((buffer & 0x80) != 0) {
      buffer >>= 8;
    } else {
      queuedtime = 0;
      return false;
    }
  }
}

static bool WriteEndTrack(MEMFILE *midioutput)
{
  static const uint8_t endtrack[] = {0xff, 0x2f, 0x00};
  if (WriteTime(queuedtime, midioutput))
    return true;
  if (mem_fwrite(endtrack, 1, 3, midioutput) != 3)
    return true;
  tracksize += 3;
  return false;
}

// An event: the queued delay, the status byte and its data bytes.
static bool WriteEvent(uint8_t status, const uint8_t *data, int ndata, MEMFILE *midioutput)
{
  if (WriteTime(queuedtime, midioutput))
    return true;
  if (WriteByte(status, midioutput))
    return true;
  for (int i = 0; i < ndata; i++)
    if (WriteByte(data[i] & 0x7f, midioutput))
      return true;
  tracksize += (uint32_t)(1 + ndata);
  return false;
}

static bool WritePressKey(uint8_t channel, uint8_t key, uint8_t velocity, MEMFILE *midioutput)
{
  const uint8_t data[2] = {key, velocity};
  return WriteEvent(midi_presskey | channel, data, 2, midioutput);
}

static bool WriteReleaseKey(uint8_t channel, uint8_t key, MEMFILE *midioutput)
{
  const uint8_t data[2] = {key, 0};
  return WriteEvent(midi_releasekey | channel, data, 2, midioutput);
}

static bool WritePitchWheel(uint8_t channel, int16_t wheel, MEMFILE *midioutput)
{
  const uint8_t data[2] = {(uint8_t)(wheel & 0x7f), (uint8_t)((wheel >> 7) & 0x7f)};
  return WriteEvent(midi_pitchwheel | channel, data, 2, midioutput);
}

static bool WriteChangePatch(uint8_t channel, uint8_t patch, MEMFILE *midioutput)
{
  return WriteEvent(midi_changepatch | channel, &patch, 1, midioutput);
}

static bool WriteChangeController_Valued(uint8_t channel, uint8_t control, uint8_t value,
                                         MEMFILE *midioutput)
{
  // MUS values are 8 bits; above 127 they mean the most.
  if (value & 0x80)
    value = 0x7f;
  const uint8_t data[2] = {control, value};
  return WriteEvent(midi_changecontroller | channel, data, 2, midioutput);
}

static bool WriteChangeController_Valueless(uint8_t channel, uint8_t control, MEMFILE *midioutput)
{
  return WriteChangeController_Valued(channel, control, 0, midioutput);
}

// One more than the highest channel given out so far, skipping percussion.
static int AllocateMIDIChannel(void)
{
  int max = -1;
  for (int i = 0; i < NUM_CHANNELS; ++i)
    if (channel_map[i] > max)
      max = channel_map[i];
  int result = max + 1;
  if (result == MIDI_PERCUSSION_CHAN)
    ++result;
  return result;
}

static int GetMIDIChannel(int mus_channel)
{
  if (mus_channel == MUS_PERCUSSION_CHAN)
    return MIDI_PERCUSSION_CHAN;
  if (channel_map[mus_channel] == -1)
    channel_map[mus_channel] = AllocateMIDIChannel();
  return channel_map[mus_channel];
}

static bool ReadU16(MEMFILE *file, uint16_t *v)
{
  uint8_t b[2];
  if (mem_fread(b, 1, 2, file) != 2)
    return false;
  *v = (uint16_t)(b[0] | b[1] << 8);
  return true;
}

static bool ReadMusHeader(MEMFILE *file, musheader *header)
{
  return mem_fread(header->id, 1, 4, file) == 4 && ReadU16(file, &header->scorelength) &&
         ReadU16(file, &header->scorestart) && ReadU16(file, &header->primarychannels) &&
         ReadU16(file, &header->secondarychannels) && ReadU16(file, &header->instrumentcount);
}

static bool ReadByte(MEMFILE *file, uint8_t *b)
{
  return mem_fread(b, 1, 1, file) == 1;
}

bool mus2mid(MEMFILE *musinput, MEMFILE *midioutput)
{
  musheader header;
  for (int &c : channel_map)
    c = -1;
  queuedtime = 0;
  tracksize = 0;

  if (!ReadMusHeader(musinput, &header))
    return true;
  if (mem_fseek(musinput, (long)header.scorestart, MEM_SEEK_SET) != 0)
    return true;
  if (mem_fwrite(midiheader, 1, sizeof(midiheader), midioutput) != sizeof(midiheader))
    return true;

  bool hitscoreend = false;
  while (!hitscoreend) {
    // A group of events, up to one that a delay follows.
    for (;;) {
      uint8_t eventdescriptor, key, controllernumber, controllervalue;
      if (!ReadByte(musinput, &eventdescriptor))
        return true;
      uint8_t channel = (uint8_t)GetMIDIChannel(eventdescriptor & 0x0f);
      switch (eventdescriptor & 0x70) {
      case mus_releasekey:
        if (!ReadByte(musinput, &key) || WriteReleaseKey(channel, key, midioutput))
          return true;
        break;
      case mus_presskey:
        if (!ReadByte(musinput, &key))
          return true;
        if (key & 0x80) {
          if (!ReadByte(musinput, &channelvelocities[channel]))
            return true;
          channelvelocities[channel] &= 0x7f;
        }
        if (WritePressKey(channel, key, channelvelocities[channel], midioutput))
          return true;
        break;
      case mus_pitchwheel:
        if (!ReadByte(musinput, &key) || WritePitchWheel(channel, (int16_t)(key * 64), midioutput))
          return true;
        break;
      case mus_systemevent:
        if (!ReadByte(musinput, &controllernumber))
          return true;
        if (controllernumber < 10 || controllernumber > 14)
          return true;
        if (WriteChangeController_Valueless(channel, controller_map[controllernumber], midioutput))
          return true;
        break;
      case mus_changecontroller:
        if (!ReadByte(musinput, &controllernumber) || !ReadByte(musinput, &controllervalue))
          return true;
        if (controllernumber == 0) {
          if (WriteChangePatch(channel, controllervalue, midioutput))
            return true;
        } else {
          if (controllernumber > 9)
            return true;
          if (WriteChangeController_Valued(channel, controller_map[controllernumber], controllervalue,
                                           midioutput))
            return true;
        }
        break;
      case mus_scoreend:
        hitscoreend = true;
        break;
      default:
        // Types 5 and 7 do not exist.
        return true;
      }
      if (hitscoreend || (eventdescriptor & 0x80))
        break;
    }
    if (!hitscoreend) {
      uint32_t timedelay = 0;
      for (;;) {
        uint8_t working;
        if (!ReadByte(musinput, &working))
          return true;
        timedelay = timedelay * 128 + (working & 0x7f);
        if ((working & 0x80) == 0)
          break;
      }
      queuedtime += timedelay;
    }
  }

  if (WriteEndTrack(midioutput))
    return true;
  if (mem_fseek(midioutput, MIDI_TRACKLENGTH_OFS, MEM_SEEK_SET))
    return true;
  const uint8_t tracksizebuffer[4] = {
    (uint8_t)((tracksize >> 24) & 0xff),
    (uint8_t)((tracksize >> 16) & 0xff),
    (uint8_t)((tracksize >> 8) & 0xff),
    (uint8_t)(tracksize & 0xff),
  };
  return mem_fwrite(tracksizebuffer, 1, 4, midioutput) != 4;
}
