// Delta throughput: building and applying deltas between snapshot-like
// packed buffers, and the delta size for a small edit.

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "m_delta.h"
#include "m_pbuf.h"

namespace {

// A world-state stand-in: `things` packed records of slowly changing fields.
void Snapshot(pbuf_t *p, int things, int tic)
{
  M_PBufClear(p);
  // Byte buffers grow exactly; pre-size as the snapshot writer does.
  M_PBufEnsureTotalCapacity(p, (size_t)things * 32 + 16);
  M_PBufWriteInt(p, tic);
  for (int i = 0; i < things; i++) {
    M_PBufWriteArray(p, 8);
    M_PBufWriteInt(p, i + 1);
    M_PBufWriteInt(p, (i * 977) << 16);
    M_PBufWriteInt(p, (i * 331) << 8);
    M_PBufWriteInt(p, (i * 17) << 16);
    M_PBufWriteShort(p, (int16_t)(100 - i % 50));
    M_PBufWriteUInt(p, 0x80000000u | (uint32_t)i);
    M_PBufWriteString(p, "POSSA1", 6);
    M_PBufWriteBool(p, i & 1);
  }
}

// The next tic's snapshot: the same but for a few moved things.
void SmallEdit(pbuf_t *p, int things, int tic)
{
  Snapshot(p, things, tic);
  std::mt19937 rng(tic);
  for (int k = 0; k < 8; k++) {
    size_t at = rng() % p->buf.size;
    p->buf.data[at] ^= 0x21;
  }
}

void BM_DeltaBuild(benchmark::State &state)
{
  pbuf_t a, b;
  M_PBufInit(&a);
  M_PBufInit(&b);
  buf_t delta;
  M_BufferInit(&delta);
  int things = (int)state.range(0);
  Snapshot(&a, things, 1);
  SmallEdit(&b, things, 2);
  for (auto _ : state)
    M_BuildDelta(&a, &b, &delta);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)b.buf.size);
  state.counters["snapshot_bytes"] = (double)b.buf.size;
  state.counters["delta_bytes"] = (double)delta.size;
  M_BufferFree(&delta);
  M_PBufFree(&a);
  M_PBufFree(&b);
}

void BM_DeltaApply(benchmark::State &state)
{
  pbuf_t a, b, out;
  M_PBufInit(&a);
  M_PBufInit(&b);
  M_PBufInit(&out);
  buf_t delta;
  M_BufferInit(&delta);
  int things = (int)state.range(0);
  Snapshot(&a, things, 1);
  SmallEdit(&b, things, 2);
  M_BuildDelta(&a, &b, &delta);
  for (auto _ : state) {
    M_PBufClear(&out);
    if (!M_ApplyDelta(&a, &out, &delta))
      state.SkipWithError("delta refused");
  }
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)b.buf.size);
  state.counters["delta_bytes"] = (double)delta.size;
  M_BufferFree(&delta);
  M_PBufFree(&a);
  M_PBufFree(&b);
  M_PBufFree(&out);
}

// Nothing in common: the builder's worst case, all inserts.
void BM_DeltaBuildUnrelated(benchmark::State &state)
{
  pbuf_t a, b;
  M_PBufInit(&a);
  M_PBufInit(&b);
  buf_t delta;
  M_BufferInit(&delta);
  std::mt19937 rng(5);
  std::vector<uint8_t> x(state.range(0)), y(state.range(0));
  for (auto &v : x)
    v = (uint8_t)rng();
  for (auto &v : y)
    v = (uint8_t)rng();
  M_PBufSetData(&a, x.data(), x.size());
  M_PBufSetData(&b, y.data(), y.size());
  for (auto _ : state)
    M_BuildDelta(&a, &b, &delta);
  state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)y.size());
  state.counters["delta_bytes"] = (double)delta.size;
  M_BufferFree(&delta);
  M_PBufFree(&a);
  M_PBufFree(&b);
}

}  // namespace

BENCHMARK(BM_DeltaBuild)->Arg(500)->Arg(5000)->Arg(50000);
BENCHMARK(BM_DeltaApply)->Arg(500)->Arg(5000)->Arg(50000);
BENCHMARK(BM_DeltaBuildUnrelated)->Arg(1 << 16)->Arg(1 << 20);

BENCHMARK_MAIN();
