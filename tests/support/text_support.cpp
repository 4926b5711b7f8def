// Text drawn in tests (see text_support.h).

#include "text_support.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "i_video.h"

void UseTestFonts(void)
{
  static bool done;
  if (done)
    return;
  done = true;
  // Fontconfig keeps the folder as the relative path it was given, so the
  // process stays in the folder that holds it.
  if (!std::filesystem::exists("fonts/fonts.conf") && chdir(OSTREL_TESTS_DIR) != 0)
    ADD_FAILURE() << "cannot enter " << OSTREL_TESTS_DIR;
  ASSERT_TRUE(std::filesystem::exists("fonts/MonkirtaPursuitNC.ttf")) << "the test font is not built";
  I_LoadCustomFonts();
}
