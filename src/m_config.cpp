// The configuration table and its text file: applying the defaults, reading
// the file over them, writing it back, and looking rows up by name.

#include "m_config.h"

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "i_sysfile.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_file.h"
#include "z_zone.h"

int numdefaults;
const char *defaultfile;

// Lines longer than this are read as several lines.
enum { CFG_LINE_BUFFER = 32000, CFG_NAME_MAX = 79 };
// Far more than every row and a long list of demo patterns take.
#define CFG_FILE_MAX ((size_t)16 << 20)

// The file was there but refused (a FIFO, a device, a folder, too long): it
// holds nothing of ours to replace.
static vboolean defaultfile_unread;

static bool M_IsNumericRow(const default_t *d)
{
  return d->type == def_int || d->type == def_hex;
}

static bool M_HasTextVariable(const default_t *d)
{
  return d->type == def_str || d->type == def_arr;
}

static bool M_InBounds(const default_t *d, int v)
{
  return (d->minvalue == UL || v >= d->minvalue) && (d->maxvalue == UL || v <= d->maxvalue);
}

static void M_ResetArray(default_t *d)
{
  int *count = d->location.array_size;
  const char ***list = d->location.array_data;
  if (*list) {
    for (int k = 0; k < *count; k++)
      Z_Free((void *)(*list)[k]);
    Z_Free((void *)*list);
  }
  *list = NULL;
  *count = 0;

  int n = d->defaultvalue.array_size;
  if (n > 0)
    *list = (const char **)Z_Malloc(sizeof(**list) * (size_t)n, PU_STATIC, NULL);
  *count = n;
  d->location.array_index = 0;
  for (int k = 0; k < n; k++) {
    const char *def = d->defaultvalue.array_data[k];
    (*list)[k] = Z_Strdup(def ? def : "", PU_STATIC, NULL);
  }
}

static void M_ApplyDefaults(void)
{
  numdefaults = defaults_size;
  for (int i = 0; i < numdefaults; i++) {
    default_t *d = &defaults[i];
    if (M_HasTextVariable(d))
      *d->location.ppsz = Z_Strdup(d->defaultvalue.psz, PU_STATIC, NULL);
    else if (M_IsNumericRow(d))
      *d->location.pi = d->defaultvalue.i;
  }
  // After all the text rows: the array's default entries are the variables of
  // the rows that follow it.
  for (int i = 0; i < numdefaults; i++)
    if (defaults[i].type == def_arr)
      M_ResetArray(&defaults[i]);
}

static void M_ChooseDefaultFile(void)
{
  int i = M_CheckParm("-config");
  std::string path;
  if (i && i < myargc - 1)
    path = myargv[i + 1];
  else
    path = std::string(I_VornExeDir()) + "/ostrel.cfg";
  if (defaultfile)
    Z_Free((void *)defaultfile);
  defaultfile = Z_Strdup(path.c_str(), PU_STATIC, NULL);
  lprintf(LO_CONFIRM, " default file: %s\n", defaultfile);
}

static default_t *M_FindRow(const char *name)
{
  for (int i = 0; i < defaults_size; i++)
    if (defaults[i].type != def_none && !strcmp(defaults[i].name, name))
      return &defaults[i];
  return NULL;
}

// A number as the C library's "%i" reads it, saturated to 32 bits the way the
// stored files were written on the original platform; 0 when nothing parses.
static int M_ParseConfigInt(const char *s, int base)
{
  if (base == 16) {
    unsigned long long v = strtoull(s, NULL, 16);
    if (v > UINT_MAX)
      v = UINT_MAX;
    return (int)(unsigned)v;
  }
  long long v = strtoll(s, NULL, 0);
  if (v > INT_MAX)
    v = INT_MAX;
  if (v < INT_MIN)
    v = INT_MIN;
  return (int)v;
}

typedef struct {
  bool is_text;
  std::string text;
  int number;
} cfg_value_t;

static cfg_value_t M_DecodeValue(const std::string &value)
{
  cfg_value_t v = {false, "", 0};
  if (value[0] == '"') {
    v.is_text = true;
    // The first and the last character go, whatever they are: a lone quote
    // is the empty text.
    if (value.size() >= 2)
      v.text = value.substr(1, value.size() - 2);
  } else if (value.compare(0, 2, "0x") == 0) {
    v.number = M_ParseConfigInt(value.c_str() + 2, 16);
  } else {
    v.number = M_ParseConfigInt(value.c_str(), 0);
  }
  return v;
}

// Splits a line into its name and value as the pattern "%79s %[^\n]" would,
// without a limit on the value's length. False when the line gives no pair.
static bool M_SplitLine(const char *line, std::string *name, std::string *value)
{
  const unsigned char *p = (const unsigned char *)line;
  while (*p && isspace(*p))
    p++;
  const unsigned char *start = p;
  while (*p && !isspace(*p) && p - start < CFG_NAME_MAX)
    p++;
  if (p == start)
    return false;
  name->assign((const char *)start, (size_t)(p - start));
  while (*p && isspace(*p))
    p++;
  const unsigned char *vstart = p;
  while (*p && *p != '\n')
    p++;
  // Line ends of the original platform ("\r\n") and blanks after the value
  // are not part of it.
  while (p > vstart && (p[-1] == '\r' || p[-1] == ' ' || p[-1] == '\t'))
    p--;
  if (p == vstart)
    return false;
  value->assign((const char *)vstart, (size_t)(p - vstart));
  return isalnum((unsigned char)(*name)[0]) != 0;
}

static void M_ReplaceText(const char **slot, const std::string &text)
{
  if (*slot)
    Z_Free((void *)*slot);
  *slot = Z_Strdup(text.c_str(), PU_STATIC, NULL);
}

// One entry line of the array row: the k-th such line fills entry k.
static void M_AddArrayEntry(default_t *d, const std::string &text)
{
  int *count = d->location.array_size;
  const char ***list = d->location.array_data;
  int k = d->location.array_index;
  if (k >= *count) {
    *list = (const char **)Z_Realloc((void *)*list, sizeof(**list) * ((size_t)*count + 1),
                                     PU_STATIC, NULL);
    (*list)[*count] = NULL;
    (*count)++;
  }
  M_ReplaceText(&(*list)[k], text);
  d->location.array_index = k + 1;
}

static bool M_IsArrayEntry(const default_t *array, const std::string &name)
{
  const char *prefix = *array->location.ppsz;
  return prefix && !strncmp(name.c_str(), prefix, strlen(prefix)) &&
         (array->maxvalue == UL || *array->location.array_size < array->maxvalue);
}

// The array row and its entries are texts; an unquoted value on their lines
// is taken as it stands.
static std::string M_ArrayText(const cfg_value_t &v, const std::string &raw)
{
  return v.is_text ? v.text : raw;
}

static void M_ReadDefaultFile(FILE *f)
{
  char *line = (char *)Z_Malloc(CFG_LINE_BUFFER, PU_STATIC, NULL);
  default_t *array = NULL;   // the array row whose entries may follow
  std::string name, raw;

  while (fgets(line, CFG_LINE_BUFFER, f)) {
    if (!M_SplitLine(line, &name, &raw))
      continue;
    cfg_value_t v = M_DecodeValue(raw);

    if (array && M_IsArrayEntry(array, name)) {
      M_AddArrayEntry(array, M_ArrayText(v, raw));
      continue;
    }
    array = NULL;

    default_t *d = M_FindRow(name.c_str());
    if (!d)
      continue;
    if (d->type == def_arr) {
      M_ReplaceText(d->location.ppsz, M_ArrayText(v, raw));
      array = d;
    } else if (d->type == def_str && v.is_text) {
      M_ReplaceText(d->location.ppsz, v.text);
    } else if (M_IsNumericRow(d) && !v.is_text) {
      if (M_InBounds(d, v.number))
        *d->location.pi = v.number;
    } else {
      lprintf(LO_WARN, "M_LoadDefaults: Type mismatch reading %s\n", name.c_str());
    }
  }
  Z_Free(line);
}

void M_LoadDefaults(void)
{
  M_ApplyDefaults();
  M_ChooseDefaultFile();
  defaultfile_unread = vfalse;
  if (!M_PathExists(defaultfile))
    return;
  char *text;
  size_t size;
  const char *why;
  if (!M_ReadDataFile(defaultfile, CFG_FILE_MAX, &text, &size, &why)) {
    lprintf(LO_WARN, "M_LoadDefaults: %s is not read: %s; the defaults stay\n", defaultfile, why);
    defaultfile_unread = vtrue;
    return;
  }
  FILE *f = size ? fmemopen(text, size, "r") : NULL;
  if (f) {
    M_ReadDefaultFile(f);
    fclose(f);
  }
  Z_Free(text);
}

static void M_AppendLine(std::string *out, const char *fmt, ...) VORN_PRINTF(2, 3);
static void M_AppendLine(std::string *out, const char *fmt, ...)
{
  va_list va, vc;
  va_start(va, fmt);
  va_copy(vc, va);
  int len = vorn_vsnprintf(NULL, 0, fmt, vc);
  va_end(vc);
  size_t at = out->size();
  out->resize(at + (size_t)len + 1);
  vorn_vsnprintf(out->data() + at, (size_t)len + 1, fmt, va);
  out->resize(at + (size_t)len);
  va_end(va);
}

static const char *M_Text(const char *s) { return s ? s : ""; }

// The file is written whole beside the old one and then renamed over it, so
// a crash while saving leaves the previous settings intact.
void M_SaveDefaults(void)
{
  if (!defaultfile)
    return;
  // "-config /dev/null" and the like: the path is kept as it is.
  if (M_PathExists(defaultfile) && !M_IsFile(defaultfile)) {
    lprintf(LO_WARN, "M_SaveDefaults: %s is not a regular file; the settings are not written\n",
            defaultfile);
    return;
  }
  if (defaultfile_unread && M_PathExists(defaultfile)) {
    lprintf(LO_WARN, "M_SaveDefaults: %s was not read; the settings are not written over it\n", defaultfile);
    return;
  }
  std::string out = "# Vorn config file\n# Format:\n# variable   value\n";
  for (int i = 0; i < numdefaults; i++) {
    const default_t *d = &defaults[i];
    switch (d->type) {
    case def_none:
      M_AppendLine(&out, "\n# %s\n", d->name);
      break;
    case def_str:
      M_AppendLine(&out, "%-25s \"%s\"\n", d->name, M_Text(*d->location.ppsz));
      break;
    case def_hex:
      M_AppendLine(&out, "%-25s 0x%x\n", d->name, (unsigned)*d->location.pi);
      break;
    case def_int:
      M_AppendLine(&out, "%-25s %5i\n", d->name, *d->location.pi);
      break;
    case def_arr: {
      const char *prefix = M_Text(*d->location.ppsz);
      M_AppendLine(&out, "%-25s \"%s\"\n", d->name, prefix);
      const char **list = *d->location.array_data;
      for (int k = 0; k < *d->location.array_size; k++) {
        if (!list[k])
          continue;
        std::string entry = prefix + std::to_string(k);
        M_AppendLine(&out, "%-25s \"%s\"\n", entry.c_str(), list[k]);
      }
      // The rows holding the default entries never appear under their own names.
      i += d->defaultvalue.array_size;
      break;
    }
    }
  }
  M_WriteFile(defaultfile, out.data(), out.size());
}

default_t *M_LookupDefault(const char *name)
{
  default_t *d = M_FindRow(name);
  if (d)
    return d;
  I_Error("M_LookupDefault: %s not found", name);
  return NULL;
}
