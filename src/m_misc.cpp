// Small services beside the configuration table: screenshot files, number
// parsing and letter case of texts, and growable arrays of fixed-size items.

#include "m_misc.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "n_network.h"
#include "n_proto.h"
#include "s_sound.h"
#include "x_main.h"
#include "g_state.h"
#include "i_sshot.h"
#include "i_sysfile.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_configvars.h"
#include "m_file.h"
#include "p_user.h"
#include "sounds.h"
#include "z_zone.h"

//
// Screenshots
//

// The next screenshot number to try; it only grows during a run.
static int shot;

void M_DoScreenShot(const char *fname)
{
  if (I_ScreenShot(fname) != 0)
    P_Echo(consoleplayer, "M_ScreenShot: Error writing screenshot");
}

const char *M_CheckWritableDir(const char *dir)
{
  static std::string folder;
  if (!dir || !*dir)
    return NULL;
  folder = dir;
  // A trailing backslash is a separator as much as a slash is; the folder
  // is tested through a slash, the one separator here.
  char last = folder.back();
  if (last == '\\')
    folder.back() = '/';
  else if (last != '/')
    folder += '/';
  if (access(folder.c_str(), W_OK) != 0)
    return NULL;
  folder.pop_back();
  return folder.c_str();
}

void M_ScreenShot(void)
{
  const char *dir = NULL;
  int p = M_CheckParm("-shotdir");
  if (p && p < myargc - 1)
    dir = M_CheckWritableDir(myargv[p + 1]);
  if (!dir)
    dir = M_CheckWritableDir(screenshot_dir);
  if (!dir)
    dir = M_CheckWritableDir(I_VornExeDir());
  if (!dir) {
    P_Echo(consoleplayer, "M_ScreenShot: Couldn't create screenshot");
    return;
  }

  // The folder comes from the command line or the configuration: no fixed
  // buffer could hold every name.
  std::string folder = dir;
  std::string name;
  do {
    char number[16];
    snprintf(number, sizeof(number), "%02d", shot++);
    name = folder + "/vorn" + number + ".png";
  } while (M_PathExists(name.c_str()) && shot < 10000);

  if (M_PathExists(name.c_str())) {
    P_Echo(consoleplayer, "M_ScreenShot: Couldn't create screenshot");
    return;
  }
  S_StartSound(NULL, gamemode == commercial ? sfx_radio : sfx_tink);
  M_DoScreenShot(name.c_str());
}

//
// Texts
//

vboolean M_StrToInt(const char *s, int *l)
{
  unsigned int u;
  if (sscanf(s, " 0x%x", &u) == 1 || sscanf(s, " 0X%x", &u) == 1 || sscanf(s, " 0%o", &u) == 1) {
    *l = (int)u;
    return vtrue;
  }
  return sscanf(s, " %d", l) == 1;
}

vboolean M_StrToFloat(const char *s, float *f)
{
  return sscanf(s, " %f", f) == 1;
}

// Out of range (and NaN) gives what the original platform's conversion gave,
// INT_MIN, rather than undefined behaviour.
int M_DoubleToInt(double x)
{
  if (!(x > (double)INT_MIN - 1.0 && x < (double)INT_MAX + 1.0))
    return INT_MIN;
  return (int)x;
}

char *M_Strlwr(char *str)
{
  for (char *p = str; *p; p++)
    *p = (char)tolower((unsigned char)*p);
  return str;
}

char *M_Strupr(char *str)
{
  for (char *p = str; *p; p++)
    *p = (char)toupper((unsigned char)*p);
  return str;
}

char *M_StrRTrim(char *str)
{
  if (!str)
    return str;
  size_t n = strlen(str);
  while (n > 1 && isspace((unsigned char)str[n - 1]))
    str[--n] = '\0';
  return str;
}

//
// Growable arrays
//

void M_ArrayClear(array_t *data)
{
  data->count = 0;
}

void M_ArrayFree(array_t *data)
{
  Z_Free(data->data);
  data->data = NULL;
  data->capacity = 0;
  data->count = 0;
}

void *M_ArrayGetNewItem(array_t *data, int itemsize)
{
  if (data->count + 1 >= data->capacity) {
    if (data->capacity > INT_MAX / 2 || itemsize <= 0) {
      I_Error("M_ArrayGetNewItem: cannot grow beyond %d items of %d bytes", data->capacity,
              itemsize);
      return NULL;
    }
    data->capacity = data->capacity ? data->capacity * 2 : 128;
    data->data = Z_Realloc(data->data, (size_t)data->capacity * (size_t)itemsize, PU_STATIC, NULL);
  }
  return (byte *)data->data + (size_t)data->count++ * itemsize;
}

void M_ArrayAddItem(array_t *data, const void *item, int itemsize)
{
  memcpy(M_ArrayGetNewItem(data, itemsize), item, (size_t)itemsize);
}
