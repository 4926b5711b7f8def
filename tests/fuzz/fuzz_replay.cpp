// Replays a fuzz target without libFuzzer: every stored input of its corpus,
// then inputs mutated from them by a fixed seed, so that the ordinary build's
// ctest catches a target that crashes, hangs or trips a sanitizer.
//
//   <target> [-runs=N] [-seed=S] [-max_len=L] <corpus folder or file>...
//
// An input that brings the process down is written to "crash-<target>-<n>"
// in the current folder before the signal goes on, so it can be replayed
// (and kept in the corpus once mended).

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int *argc, char ***argv);

namespace {

// The input being run, for the fault handler.
const uint8_t *current_data;
size_t current_size;
char crash_path[256];

void OnFault(int sig)
{
  // Only async-signal-safe calls: the process is in an unknown state.
  int fd = open(crash_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd >= 0) {
    size_t done = 0;
    while (done < current_size) {
      ssize_t n = write(fd, current_data + done, current_size - done);
      if (n <= 0)
        break;
      done += (size_t)n;
    }
    close(fd);
  }
  static const char msg[] = "fuzz replay: the input that failed is in ";
  (void)!write(2, msg, sizeof(msg) - 1);
  (void)!write(2, crash_path, strlen(crash_path));
  (void)!write(2, "\n", 1);
  signal(sig, SIG_DFL);
  raise(sig);
}

// xorshift64*: the same inputs on every machine for one seed.
struct Rng {
  uint64_t s;
  uint64_t Next(void)
  {
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return s * 2685821657736338717ULL;
  }
  size_t Below(size_t n) { return n ? (size_t)(Next() % n) : 0; }
};

void Mutate(Rng *rng, std::vector<uint8_t> *in, size_t max_len)
{
  static const uint8_t interesting[] = {0, 1, 0x7F, 0x80, 0xFF, 0xFE, 16, 32, 64, 100};
  int steps = 1 + (int)rng->Below(8);
  for (int i = 0; i < steps; i++) {
    std::vector<uint8_t> &b = *in;
    switch (rng->Below(8)) {
    case 0:  // flip a bit
      if (!b.empty())
        b[rng->Below(b.size())] ^= (uint8_t)(1u << rng->Below(8));
      break;
    case 1:  // a random byte
      if (!b.empty())
        b[rng->Below(b.size())] = (uint8_t)rng->Next();
      break;
    case 2:  // an edge value, as one byte or a 16-bit or 32-bit word
      if (!b.empty()) {
        size_t at = rng->Below(b.size()), width = (size_t)1 << rng->Below(3);
        uint8_t v = interesting[rng->Below(sizeof(interesting))];
        for (size_t k = 0; k < width && at + k < b.size(); k++)
          b[at + k] = k + 1 == width ? v : (v & 0x80 ? 0xFF : 0);
      }
      break;
    case 3:  // insert random bytes
      if (b.size() < max_len) {
        size_t at = rng->Below(b.size() + 1), n = 1 + rng->Below(8);
        for (size_t k = 0; k < n; k++)
          b.insert(b.begin() + (ptrdiff_t)at, (uint8_t)rng->Next());
      }
      break;
    case 4:  // erase a range
      if (!b.empty()) {
        size_t at = rng->Below(b.size()), n = 1 + rng->Below(std::min<size_t>(16, b.size() - at));
        b.erase(b.begin() + (ptrdiff_t)at, b.begin() + (ptrdiff_t)(at + n));
      }
      break;
    case 5:  // cut the end
      if (!b.empty())
        b.resize(rng->Below(b.size()));
      break;
    case 6:  // copy a range over another place
      if (b.size() > 2) {
        size_t from = rng->Below(b.size()), to = rng->Below(b.size());
        size_t n = 1 + rng->Below(std::min(b.size() - from, b.size() - to));
        memmove(&b[to], &b[from], n);
      }
      break;
    default:  // add to a byte
      if (!b.empty())
        b[rng->Below(b.size())] += (uint8_t)(rng->Below(35) - 17);
      break;
    }
  }
  if (in->size() > max_len)
    in->resize(max_len);
}

bool ReadFile(const std::string &path, std::vector<uint8_t> *out)
{
  FILE *f = fopen(path.c_str(), "rb");
  if (!f)
    return false;
  out->clear();
  uint8_t chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof(chunk), f)) > 0)
    out->insert(out->end(), chunk, chunk + n);
  fclose(f);
  return true;
}

void AddInputs(const std::string &path, std::vector<std::vector<uint8_t>> *corpus)
{
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    fprintf(stderr, "fuzz replay: %s: %s\n", path.c_str(), strerror(errno));
    exit(2);
  }
  std::vector<std::string> files;
  if (S_ISDIR(st.st_mode)) {
    DIR *dir = opendir(path.c_str());
    while (dir) {
      dirent *e = readdir(dir);
      if (!e)
        break;
      if (e->d_name[0] != '.')
        files.push_back(path + "/" + e->d_name);
    }
    if (dir)
      closedir(dir);
    std::sort(files.begin(), files.end());  // the same order everywhere
  } else {
    files.push_back(path);
  }
  for (const std::string &f : files) {
    std::vector<uint8_t> bytes;
    if (ReadFile(f, &bytes))
      corpus->push_back(std::move(bytes));
  }
}

void Run(const std::vector<uint8_t> &input)
{
  // A copy of exactly the input's size, so that a read past its end is one
  // a sanitizer sees.
  uint8_t *copy = (uint8_t *)malloc(input.size() ? input.size() : 1);
  if (!input.empty())
    memcpy(copy, input.data(), input.size());
  current_data = copy;
  current_size = input.size();
  LLVMFuzzerTestOneInput(copy, input.size());
  free(copy);
}

}  // namespace

int main(int argc, char **argv)
{
  if (LLVMFuzzerInitialize)
    LLVMFuzzerInitialize(&argc, &argv);

  long runs = 300;
  uint64_t seed = 1;
  size_t max_len = 4096;
  std::vector<std::vector<uint8_t>> corpus;
  for (int i = 1; i < argc; i++) {
    if (!strncmp(argv[i], "-runs=", 6))
      runs = atol(argv[i] + 6);
    else if (!strncmp(argv[i], "-seed=", 6))
      seed = strtoull(argv[i] + 6, NULL, 0);
    else if (!strncmp(argv[i], "-max_len=", 9))
      max_len = (size_t)atol(argv[i] + 9);
    else if (argv[i][0] == '-')
      ;  // libFuzzer's other options mean nothing here
    else
      AddInputs(argv[i], &corpus);
  }

  const char *base = strrchr(argv[0], '/');
  base = base ? base + 1 : argv[0];
  static const int faults[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
  for (int sig : faults)
    signal(sig, OnFault);

  auto start = std::chrono::steady_clock::now();
  long n = 0;
  for (const auto &input : corpus) {
    snprintf(crash_path, sizeof(crash_path), "crash-%s-stored-%ld", base, n++);
    Run(input);
  }
  Rng rng = {seed * 0x9E3779B97F4A7C15ULL + 1};
  for (long i = 0; i < runs; i++) {
    std::vector<uint8_t> input;
    if (!corpus.empty() && rng.Below(8) != 0) {
      input = corpus[rng.Below(corpus.size())];
    } else {
      input.resize(rng.Below(std::min<size_t>(max_len, 256) + 1));
      for (uint8_t &b : input)
        b = (uint8_t)rng.Next();
    }
    Mutate(&rng, &input, max_len);
    snprintf(crash_path, sizeof(crash_path), "crash-%s-seed%llu-%ld", base, (unsigned long long)seed, i);
    Run(input);
  }
  double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printf("%s: %zu stored inputs and %ld generated (seed %llu) in %.2f s\n", base, corpus.size(), runs,
         (unsigned long long)seed, secs);
  return 0;
}
