// The effects a test's code asks for.

#include "sound_log.h"

#include "g_state.h"
#include "lprintf.h"
#include "screen_support.h"
#include "test_support.h"

namespace {

// Sends the engine's sound log to a fresh temporary file and picks effect names out of it.
// log_read is how far earlier calls have read, so SL_Start must run before SL_Take.
std::string log_path;
size_t log_read;

}  // namespace

void SL_Start(void)
{
  SS_EnableSound();
  log_path = MakeTempDir() + "/sounds.log";
  log_read = 0;
  D_EnableLogChannel(LOG_SOUND, log_path.c_str());
}

std::vector<std::string> SL_Take(void)
{
  const std::string text = ReadFileText(log_path);
  std::vector<std::string> names;
  const std::string mark = " S_StartSound(";
  for (size_t at = text.find(mark, log_read); at != std::string::npos; at = text.find(mark, at + 1)) {
    // Of " S_StartSound(x, pistol)" the part between ", " and ")" is kept, "pistol".
    size_t comma = text.find(", ", at), close = text.find(')', at);
    if (comma != std::string::npos && close != std::string::npos && comma < close)
      names.push_back(text.substr(comma + 2, close - comma - 2));
  }
  log_read = text.size();
  return names;
}

void SL_Stop(void)
{
  D_EnableLogChannel(LOG_SOUND, "/dev/null");
  nosfxparm = vtrue;
}
