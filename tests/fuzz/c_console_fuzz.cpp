// Fuzz target: console text. The input's bytes go through every plain and
// markup text function into a console drawn on a small cairo surface (and to
// standard output), and the same bytes are typed into its command line as
// UTF-16 units with the editing keys between them. The console must stay
// valid markup and never crash, whatever the bytes.

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "c_console.h"
#include "fuzz_temp.h"
#include "g_state.h"
#include "i_timer.h"
#include "lprintf.h"
#include "v_video.h"

// The font libraries keep their caches until the process ends.
extern "C" const char *__lsan_default_suppressions(void)
{
  return "leak:libfontconfig\nleak:libpango\nleak:libcairo\nleak:libharfbuzz\nleak:libglib\n";
}

namespace {

// The build's test font alone, by a fontconfig file of this process in its
// temporary folder that names the fonts folder by its absolute path and keeps
// the font cache beside it: the build's own file names both relative to the
// current folder, which is wherever the fuzzer was started, and fontconfig
// would leave its cache there.
void UseBuildFonts(void)
{
  const std::string &folder = FuzzTempFolder();
  if (folder.empty())
    return;
  std::string conf = folder + "/fonts.conf";
  FILE *f = fopen(conf.c_str(), "w");
  if (!f)
    return;
  fprintf(f,
          "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
          "<fontconfig>\n  <dir>%s/tests/fonts</dir>\n  <cachedir>%s/cache</cachedir>\n</fontconfig>\n",
          OSTREL_BUILD_DIR, folder.c_str());
  fclose(f);
  setenv("FONTCONFIG_FILE", conf.c_str(), 1);
  FcConfig *config = FcInitLoadConfigAndFonts();
  if (config) {
    FcConfigSetCurrent(config);
    FcConfigDestroy(config);
  }
}

int Tic(void)
{
  return 100;
}

void Key(int key, uint16_t ch)
{
  event_t ev = {};
  ev.type = ev_keydown;
  ev.data1 = key;
  ev.wchar = ch;
  HU_ConsoleWidgetResponder(cons, &ev);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static cairo_t *cr = [] {
    cons_output_mask = 0;
    cons_error_mask = 0;
    UseBuildFonts();
    I_GetTime = Tic;
    nodrawers = vfalse;
    REAL_SCREENWIDTH = 200;
    REAL_SCREENHEIGHT = 120;
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 120);
    cairo_t *c = cairo_create(s);
    cairo_surface_destroy(s);
    cons = HU_ConsoleWidgetNew(c, 0, 0, 200, 60, NULL);
    HU_ConsoleWidgetSummon(cons);
    return c;
  }();

  std::string text((const char *)data, size);
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  HU_MessageWidgetClear(cons->scrollback);
  C_Write(text.c_str());
  C_MWrite(text.c_str());
  C_Echo(text.c_str());
  C_MEcho(text.c_str());
  C_Printf("%s|%d\n", text.c_str(), (int)size);
  C_MPrintf("<b>%s</b>\n", text.c_str());
  HU_ConsoleWidgetDrawer(cons, cr);

  // Each pair of bytes a typed unit; the low bits of the first also choose
  // an editing key now and then.
  static const int keys[] = {8, 127, 276, 275, 278, 279};
  HU_InputWidgetClear(cons->input);
  for (size_t i = 0; i + 1 < size; i += 2) {
    uint16_t unit = (uint16_t)(data[i] | data[i + 1] << 8);
    if ((data[i] & 0x0F) == 0x0F)
      Key(keys[(data[i] >> 4) % 6], 0);
    else
      Key('x', unit);
  }
  HU_ConsoleWidgetDrawer(cons, cr);
  return 0;
}
