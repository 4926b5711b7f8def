// Console front end (see c_console.h).
//
// Sections: routing the text; the console's control; the command line and
// its shorthand; the script functions.

#include "c_console.h"

#include <pcre2posix.h>

#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "cl_main.h"
#include "g_state.h"
#include "i_video.h"
#include "lprintf.h"
#include "n_network.h"
#include "v_video.h"
#include "x_main.h"

console_widget_t *cons;

static hu_textbuf_t tempbuf = {std::string(), HU_TEXTBUF_CAP, 0, {}};

const std::string &C_PendingText(void)
{
  return tempbuf.text;
}

//
// Routing the text
//

static void C_ToStdout(const std::string &text)
{
  fwrite(text.data(), 1, text.size(), stdout);
  fflush(stdout);
}

// Markup ready for the console: to the widget, or into the buffer.
static void C_Keep(const std::string &markup)
{
  if (nodrawers)
    return;
  if (cons)
    HU_ConsoleWidgetMWrite(cons, markup.c_str());
  else
    HU_TextBufAppend(&tempbuf, markup);
}

static void C_Plain(const std::string &text)
{
  C_ToStdout(text);
  if (!nodrawers)
    C_Keep(HU_EscapeText(text.c_str()));
}

static void C_Markup(const std::string &markup)
{
  C_ToStdout(HU_MarkupToText(markup.c_str()));
  if (!nodrawers)
    C_Keep(HU_CheckedMarkup(markup.c_str()));
}

int C_VPrintf(const char *fmt, va_list va)
{
  if (CL_RePredicting() || !fmt)
    return 0;
  std::string text = HU_VFormat(fmt, va);
  C_Plain(text);
  return (int)text.size();
}

int C_Printf(const char *fmt, ...)
{
  va_list va;
  va_start(va, fmt);
  int r = C_VPrintf(fmt, va);
  va_end(va);
  return r;
}

int C_MVPrintf(const char *fmt, va_list va)
{
  if (CL_RePredicting() || !fmt)
    return 0;
  std::string text = HU_VFormat(fmt, va);
  C_Markup(text);
  return (int)text.size();
}

int C_MPrintf(const char *fmt, ...)
{
  va_list va;
  va_start(va, fmt);
  int r = C_MVPrintf(fmt, va);
  va_end(va);
  return r;
}

void C_Echo(const char *message)
{
  if (!CL_RePredicting() && message)
    C_Plain(std::string(message) + "\n");
}

void C_MEcho(const char *message)
{
  if (!CL_RePredicting() && message)
    C_Markup(std::string(message) + "\n");
}

void C_Write(const char *message)
{
  if (!CL_RePredicting() && message)
    C_Plain(message);
}

void C_MWrite(const char *message)
{
  if (!CL_RePredicting() && message)
    C_Markup(message);
}

//
// The console's control
//

static bool C_Shown(void)
{
  return !nodrawers && cons;
}

void C_Reset(void)
{
  if (C_Shown())
    HU_ConsoleWidgetReset(cons, I_GetRenderContext());
}

void C_Ticker(void)
{
  if (C_Shown())
    HU_ConsoleWidgetTicker(cons);
}

void C_Drawer(void)
{
  if (C_Shown())
    HU_ConsoleWidgetDrawer(cons, I_GetRenderContext());
}

vboolean C_Responder(event_t *)
{
  return vfalse;
}

void C_ScrollDown(void)
{
  if (C_Shown())
    HU_ConsoleWidgetScrollDown(cons);
}

void C_ScrollUp(void)
{
  if (C_Shown())
    HU_ConsoleWidgetScrollUp(cons);
}

void C_ToggleScroll(void)
{
  if (C_Shown())
    HU_ConsoleWidgetToggleScroll(cons);
}

void C_Summon(void)
{
  if (C_Shown())
    HU_ConsoleWidgetSummon(cons);
}

void C_Banish(void)
{
  if (C_Shown())
    HU_ConsoleWidgetBanish(cons);
}

void C_SetFullScreen(void)
{
  if (C_Shown())
    HU_ConsoleWidgetSetFullScreen(cons);
}

vboolean C_Active(void)
{
  return C_Shown() && HU_ConsoleWidgetActive(cons) ? vtrue : vfalse;
}

//
// The command line and its shorthand
//

// A token is a run up to white space that does not start with a quote, a
// double-quoted or a single-quoted string (quotes kept); empty matches are
// refused. (A run may not start with a single quote either: the run would
// otherwise take the single-quoted strings' place.)
static const char shorthand_pattern[] = "([^\"']\\S*|\".+?\"|'.+?'|)\\s*";
static regex_t shorthand_regex;
static bool shorthand_compiled;

static void C_CompileShorthand(void)
{
  if (shorthand_compiled)
    return;
  int rc = regcomp(&shorthand_regex, shorthand_pattern, REG_NOTEMPTY);
  if (rc != 0) {
    char message[256];
    regerror(rc, &shorthand_regex, message, sizeof(message));
    I_Error("C_Init: Error compiling shorthand regex: %s", message);
  }
  shorthand_compiled = true;
}

// The pieces between matches with each match's captured token after its
// piece, as a regex split gives them.
static std::vector<std::string> C_SplitShorthand(const char *s)
{
  std::vector<std::string> out;
  size_t len = strlen(s), last = 0, pos = 0;
  regmatch_t m[2];
  while (pos < len && regexec(&shorthand_regex, s + pos, 2, m, REG_NOTEMPTY | (pos ? REG_NOTBOL : 0)) == 0) {
    size_t start = pos + (size_t)m[0].rm_so, end = pos + (size_t)m[0].rm_eo;
    if (end <= start)
      break;
    out.emplace_back(s + last, start - last);
    if (m[1].rm_so >= 0)
      out.emplace_back(s + pos + m[1].rm_so, (size_t)(m[1].rm_eo - m[1].rm_so));
    last = pos = end;
  }
  out.emplace_back(s + last);
  return out;
}

std::string C_ParseShorthand(const char *line)
{
  C_CompileShorthand();
  while (*line == '/')
    line++;
  std::vector<std::string> tokens;
  for (std::string &t : C_SplitShorthand(line))
    if (!t.empty())
      tokens.push_back(std::move(t));
  if (tokens.empty())
    return "";
  std::string command = "xf." + tokens[0] + "(";
  for (size_t i = 1; i < tokens.size(); i++)
    command += (i > 1 ? ", " : "") + tokens[i];
  return command + ")";
}

static void process_console_input(input_widget_t *iw)
{
  std::string line = HU_InputWidgetGetText(iw);
  if (line[0] == '/')
    line = C_ParseShorthand(line.c_str());
  if (!X_RunCode(line.c_str()))
    C_MPrintf("<span color='red'>Error: %s</span>\n", HU_EscapeText(X_GetError()).c_str());
  HU_InputWidgetClear(iw);
}

//
// The script functions
//

static int XF_Echo(lua_State *L)
{
  C_Echo(luaL_checkstring(L, 1));
  return 0;
}

static int XF_MEcho(lua_State *L)
{
  C_MEcho(luaL_checkstring(L, 1));
  return 0;
}

void C_Init(void)
{
  if (!nodrawers)
    cons = HU_ConsoleWidgetNew(I_GetRenderContext(), 0, 0, REAL_SCREENWIDTH, REAL_SCREENHEIGHT / 2,
                               process_console_input);
  C_CompileShorthand();
  // The collected text is markup already; standard output has had it.
  if (cons && !tempbuf.text.empty()) {
    HU_ConsoleWidgetMWrite(cons, tempbuf.text.c_str());
    HU_TextBufInit(&tempbuf, HU_TEXTBUF_CAP);
  }
  X_RegisterFunc("echo", XF_Echo);
  X_RegisterFunc("mecho", XF_MEcho);
}
