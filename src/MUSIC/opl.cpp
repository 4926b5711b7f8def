// The OPL chip interface and its clock.
//
// Song time is `current_time` - `pause_offset`: the clock runs on while
// paused (the chip still sounds), but the paused samples are added to the
// offset, so no callback falls due during a pause and pending ones fall due
// afterwards as if no time had passed.

#include "opl.h"

#include <algorithm>
#include <cstring>

#include "dbopl.h"
#include "z_zone.h"

int mus_opl_gain = 50;
void (*opl_write_hook)(int reg, int value);

static unsigned opl_sample_rate;
static uint32_t current_time;
static int opl_paused;
static uint32_t pause_offset;
static opl_timer_t timer1 = {12500, 0, 0, 0};
static opl_timer_t timer2 = {3125, 0, 0, 0};
static unsigned register_num;
static Chip opl_chip;
static opl_callback_queue_t *callback_queue;
static int32_t *mix_buffer;  // one second of mono samples

int OPL_Init(unsigned rate)
{
  if (callback_queue)
    OPL_Shutdown();
  opl_sample_rate = rate;
  opl_paused = 0;
  pause_offset = 0;
  callback_queue = OPL_Queue_Create();
  current_time = 0;
  timer1.enabled = timer2.enabled = 0;
  mix_buffer = (int32_t *)Z_Malloc((size_t)opl_sample_rate * sizeof(int32_t), PU_STATIC, nullptr);
  DBOPL_InitTables();
  Chip__Chip(&opl_chip);
  Chip__Setup(&opl_chip, opl_sample_rate);
  OPL_InitRegisters();
  return 1;
}

void OPL_Shutdown(void)
{
  if (!callback_queue)
    return;
  OPL_Queue_Destroy(callback_queue);
  callback_queue = nullptr;
  Z_Free(mix_buffer);
  mix_buffer = nullptr;
}

static void OPLTimer_CalculateEndTime(opl_timer_t *timer)
{
  if (timer->enabled) {
    uint64_t tics = 0x100 - timer->value;
    timer->expire_time = current_time + (uint32_t)(tics * opl_sample_rate / timer->rate);
  }
}

static void WriteRegister(unsigned reg_num, unsigned value)
{
  switch (reg_num) {
  case 2:
    timer1.value = value & 0xff;
    OPLTimer_CalculateEndTime(&timer1);
    break;
  case 3:
    timer2.value = value & 0xff;
    OPLTimer_CalculateEndTime(&timer2);
    break;
  case 4:
    if (value & 0x80) {
      // The interrupt reset: both flags clear.
      timer1.enabled = 0;
      timer2.enabled = 0;
    } else {
      if ((value & 0x40) == 0) {
        timer1.enabled = (value & 0x01) != 0;
        OPLTimer_CalculateEndTime(&timer1);
      }
      if ((value & 0x20) == 0) {
        timer2.enabled = (value & 0x02) != 0;
        OPLTimer_CalculateEndTime(&timer2);
      }
    }
    break;
  default:
    Chip__WriteReg(&opl_chip, reg_num, (uint8_t)value);
    break;
  }
}

void OPL_WritePort(opl_port_t port, unsigned value)
{
  if (port == OPL_REGISTER_PORT)
    register_num = value;
  else if (port == OPL_DATA_PORT)
    WriteRegister(register_num, value);
}

unsigned OPL_ReadStatus(void)
{
  unsigned result = 0;
  if (timer1.enabled && current_time > timer1.expire_time)
    result |= 0x80 | 0x40;
  if (timer2.enabled && current_time > timer2.expire_time)
    result |= 0x80 | 0x20;
  return result;
}

unsigned OPL_ReadPort(opl_port_t port)
{
  (void)port;
  return OPL_ReadStatus();
}

void OPL_WriteRegister(int reg, int value)
{
  if (opl_write_hook)
    opl_write_hook(reg, value);
  OPL_WritePort(OPL_REGISTER_PORT, (unsigned)reg);
  OPL_WritePort(OPL_DATA_PORT, (unsigned)value);
}

void OPL_InitRegisters(void)
{
  // Every operator at the lowest level.
  for (int r = 0x40; r <= 0x55; ++r)
    OPL_WriteRegister(r, 0x3f);
  // The rest of the operator and channel registers, some of which do not
  // exist; the bound is inclusive on purpose.
  for (int r = 0x60; r <= 0xf5; ++r)
    OPL_WriteRegister(r, 0x00);
  for (int r = 1; r < 0x40; ++r)
    OPL_WriteRegister(r, 0x00);
  // Reset both timers and enable the interrupts.
  OPL_WriteRegister(4, 0x60);
  OPL_WriteRegister(4, 0x80);
  // Waveform selection on.
  OPL_WriteRegister(1, 0x20);
  // Keyboard split (note select).
  OPL_WriteRegister(8, 0x40);
}

uint32_t OPL_SongTime(void)
{
  return current_time - pause_offset;
}

void OPL_SetCallback(unsigned ms, opl_callback_t callback, void *data)
{
  if (!callback_queue)
    return;
  // 64 bits: ms x rate passes 2^32 after 89 seconds at 48000 Hz.
  uint32_t offset = (uint32_t)((uint64_t)ms * opl_sample_rate / 1000);
  OPL_Queue_Push(callback_queue, callback, data, OPL_SongTime() + offset);
}

void OPL_ClearCallbacks(void)
{
  if (callback_queue)
    OPL_Queue_Clear(callback_queue);
}

void OPL_SetPaused(int paused)
{
  opl_paused = paused;
}

static void FillBuffer(int16_t *buffer, unsigned nsamples)
{
  Chip__GenerateBlock2(&opl_chip, nsamples, mix_buffer);
  for (unsigned i = 0; i < nsamples; ++i) {
    int32_t s = (int32_t)((int64_t)mix_buffer[i] * mus_opl_gain / 50);
    s = std::clamp(s, (int32_t)-32768, (int32_t)32767);
    buffer[i * 2] = (int16_t)s;
    buffer[i * 2 + 1] = (int16_t)s;
  }
}

// Runs every callback due by now, also those the callbacks push meanwhile.
static void OPL_AdvanceTime(unsigned nsamples)
{
  current_time += nsamples;
  if (opl_paused)
    pause_offset += nsamples;
  while (!OPL_Queue_IsEmpty(callback_queue) &&
         (int32_t)(current_time - (OPL_Queue_Peek(callback_queue) + pause_offset)) >= 0) {
    opl_callback_t callback;
    void *data;
    if (!OPL_Queue_Pop(callback_queue, &callback, &data))
      break;
    callback(data);
  }
}

void OPL_Render_Samples(void *dest, unsigned buffer_len)
{
  int16_t *buffer = (int16_t *)dest;
  if (!callback_queue || !opl_sample_rate) {
    memset(dest, 0, (size_t)buffer_len * 4);
    return;
  }
  unsigned filled = 0;
  while (filled < buffer_len) {
    unsigned nsamples = buffer_len - filled;
    if (!opl_paused && !OPL_Queue_IsEmpty(callback_queue)) {
      int32_t until = (int32_t)(OPL_Queue_Peek(callback_queue) + pause_offset - current_time);
      if (until < 0)
        until = 0;
      if ((unsigned)until < nsamples)
        nsamples = (unsigned)until;
    }
    // The mix buffer holds one second.
    if (nsamples > opl_sample_rate)
      nsamples = opl_sample_rate;
    FillBuffer(buffer + (size_t)filled * 2, nsamples);
    filled += nsamples;
    OPL_AdvanceTime(nsamples);
  }
}
