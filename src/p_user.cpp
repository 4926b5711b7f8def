// Player messages and names.

#include "p_user.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "c_console.h"
#include "cl_main.h"
#include "d_player.h"
#include "n_proto.h"
#include "g_state.h"
#include "lprintf.h"
#include "s_sound.h"
#include "sounds.h"
#include "x_main.h"
#include "z_zone.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

// Escapes text for the markup of the text widgets: the five markup
// characters become entities, and control characters other than tab, line
// feed and carriage return become character references.
static std::string P_EscapeMarkup(const std::string &text)
{
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '\'': out += "&apos;"; break;
      case '"': out += "&quot;"; break;
      default:
        // The byte 0x1b becomes &#x1b;, and the longest reference, six characters and a
        // terminator, fits ref. Bytes from 0x80 up pass through unchanged, so multi-byte
        // characters stay whole.
        if ((c >= 0x01 && c <= 0x08) || c == 0x0b || c == 0x0c || (c >= 0x0e && c <= 0x1f) ||
            c == 0x7f) {
          char ref[8];
          snprintf(ref, sizeof(ref), "&#x%x;", c);
          out += ref;
        } else {
          out += (char)c;
        }
    }
  }
  return out;
}

static void P_PrintText(const std::string &text)
{
  // Written by length, so a percent sign in the text is plain data, and flushed at once so that it
  // does not wait for a full buffer.
  fwrite(text.data(), 1, text.size(), stdout);
  fflush(stdout);
}

static std::string P_FormatText(const char *fmt, va_list args)
{
  // Formatting uses up a va_list, so the measuring pass runs on a copy and args stays fresh for
  // the second. For a five-character result the buffer has six bytes, the last for the terminator,
  // which the resize then drops. A failed or empty format gives an empty string.
  va_list copy;
  va_copy(copy, args);
  int len = vorn_vsnprintf(NULL, 0, fmt, copy);
  va_end(copy);
  if (len <= 0)
    return std::string();
  std::string text((size_t)len + 1, '\0');
  vorn_vsnprintf(text.data(), text.size(), fmt, args);
  text.resize((size_t)len);
  return text;
}

// The one body behind every queueing function.
static void P_QueueMessage(int playernum, vboolean centered, vboolean markup, int sfx,
                           const char *fmt, va_list args)
{
  // Checked before anything is allocated or printed, so a dropped message leaves no trace. Only an
  // empty format is refused: an empty string given to Write arrives as "%s" and still queues an
  // empty record, with its sound.
  if (CL_Synchronizing() || CL_RePredicting() || !fmt || !*fmt)
    return;
  if (playernum < 0 || playernum >= MAXPLAYERS)
    return;

  player_message_t *message =
      (player_message_t *)Z_Malloc(sizeof(player_message_t), PU_STATIC, NULL);
  if (!message)
    I_Error("P_Printf: malloc failed");

  // The text reaches standard output once, as one line of its own: through
  // the console for the console player (whose copy there is the player's
  // line, drawn or not), directly for the others. A message formatted without
  // its line end ("Messages OFF") gets one there, or the next line would run
  // on from it; the queued copy stays as formatted.
  std::string text = P_FormatText(fmt, args);
  std::string line = text.empty() || text.back() == '\n' ? text : text + "\n";
  if (playernum == consoleplayer)
    C_Write(line.c_str());
  else
    P_PrintText(line);
  // Escaping comes after printing, so the entities reach only the queued copy. A caller of an M
  // variant must escape foreign text itself.
  if (!markup)
    text = P_EscapeMarkup(text);

  // text dies with this call and P_DestroyMessage releases content with Z_Free, so the record
  // needs a zone copy of its own.
  message->content = Z_Strdup(text.c_str(), PU_STATIC, NULL);
  message->centered = centered;
  message->processed = false;
  message->sfx = sfx;
  P_AddMessage(playernum, message);
}

static void P_QueueText(int playernum, vboolean centered, vboolean markup, int sfx,
                        const char *fmt, ...)
{
  // Echo and Write come through here with a %s format, so percent signs in their message are data
  // and are not interpreted.
  va_list args;
  va_start(args, fmt);
  P_QueueMessage(playernum, centered, markup, sfx, fmt, args);
  va_end(args);
}

// The 32 members of the family differ only in the four flags, so each is one
// line of this table of definitions.
#define P_DEFINE_FAMILY(NAME, CENTERED, MARKUP)                                           \
  void P_##NAME##Printf(int playernum, const char *fmt, ...)                              \
  {                                                                                       \
    va_list args;                                                                         \
    va_start(args, fmt);                                                                  \
    P_QueueMessage(playernum, CENTERED, MARKUP, 0, fmt, args);                            \
    va_end(args);                                                                         \
  }                                                                                       \
  void P_##NAME##VPrintf(int playernum, const char *fmt, va_list args)                    \
  {                                                                                       \
    P_QueueMessage(playernum, CENTERED, MARKUP, 0, fmt, args);                            \
  }                                                                                       \
  void P_##NAME##Echo(int playernum, const char *message)                                 \
  {                                                                                       \
    P_QueueText(playernum, CENTERED, MARKUP, 0, "%s\n", message ? message : "");          \
  }                                                                                       \
  void P_##NAME##Write(int playernum, const char *message)                                \
  {                                                                                       \
    P_QueueText(playernum, CENTERED, MARKUP, 0, "%s", message ? message : "");            \
  }                                                                                       \
  void P_##NAME##SPrintf(int playernum, int sfx, const char *fmt, ...)                    \
  {                                                                                       \
    va_list args;                                                                         \
    va_start(args, fmt);                                                                  \
    P_QueueMessage(playernum, CENTERED, MARKUP, sfx, fmt, args);                          \
    va_end(args);                                                                         \
  }                                                                                       \
  void P_##NAME##SVPrintf(int playernum, int sfx, const char *fmt, va_list args)          \
  {                                                                                       \
    P_QueueMessage(playernum, CENTERED, MARKUP, sfx, fmt, args);                          \
  }                                                                                       \
  void P_##NAME##SEcho(int playernum, int sfx, const char *message)                       \
  {                                                                                       \
    P_QueueText(playernum, CENTERED, MARKUP, sfx, "%s\n", message ? message : "");        \
  }                                                                                       \
  void P_##NAME##SWrite(int playernum, int sfx, const char *message)                      \
  {                                                                                       \
    P_QueueText(playernum, CENTERED, MARKUP, sfx, "%s", message ? message : "");          \
  }

// An empty NAME pastes to nothing and gives P_Printf, P_VPrintf and so on.
P_DEFINE_FAMILY(, vfalse, vfalse)
P_DEFINE_FAMILY(M, vfalse, vtrue)
P_DEFINE_FAMILY(Center, vtrue, vfalse)
P_DEFINE_FAMILY(CenterM, vtrue, vtrue)

void P_DestroyMessage(player_message_t *message)
{
  if (!message)
    return;
  Z_Free(message->content);
  Z_Free(message);
}

void P_AddMessage(int playernum, player_message_t *message)
{
  // playernum is not checked here and must already be in range, as P_QueueMessage ensures.
  player_t *player = &players[playernum];
  if (!player->messages)
    player->messages = new std::vector<player_message_t *>;
  std::vector<player_message_t *> &queue = *player->messages;
  // A 257th message destroys the oldest, processed or not. The erase only drops the pointer, so
  // the record has to be freed first.
  if (queue.size() >= P_MAXMESSAGES) {
    P_DestroyMessage(queue.front());
    queue.erase(queue.begin());
  }
  queue.push_back(message);
}

void P_ClearMessages(int playernum)
{
  std::vector<player_message_t *> *queue = players[playernum].messages;
  if (!queue)
    return;
  // The emptied vector itself stays with the player for later messages.
  while (!queue->empty()) {
    P_DestroyMessage(queue->back());
    queue->pop_back();
  }
}

void P_SetName(int playernum, char *name)
{
  player_t *player = &players[playernum];
  // The old name is freed here, so name must not be the string already stored, and pointers to the
  // old name are dead afterwards.
  if (player->name)
    Z_Free(player->name);
  player->name = name;
}

// With solonet set both tests are false, so the functions below treat such a game as local and
// send nothing.
static vboolean P_IsNetClient(void) { return netgame && !solonet && !netserver; }
static vboolean P_IsNetServer(void) { return netgame && !solonet && netserver; }

void P_SetPlayerName(int playernum, const char *name)
{
  if (!name || !*name || playernum < 0 || playernum >= MAXPLAYERS)
    return;

  player_t *player = &players[playernum];
  char oldname[32];
  const char *old = player->name;
  if (!old) {
    // A player without a name is announced by number, such as "Player 2".
    snprintf(oldname, sizeof(oldname), "Player %d", playernum);
    old = oldname;
  }
  // old may point at the stored name, which P_SetName frees, so both announcements must come
  // before the rename.
  P_Printf(consoleplayer, "%s is now %s.\n", old, name);
  if (P_IsNetServer())
    SV_BroadcastPrintf("%s is now %s.\n", old, name);

  P_SetName(playernum, Z_Strdup(name, PU_STATIC, NULL));

  // Only the console player's own change goes out as a name change; a client that renames another
  // slot sends nothing.
  if (playernum == consoleplayer) {
    if (P_IsNetClient())
      CL_SendNameChange(name);
    else if (P_IsNetServer())
      SV_BroadcastPlayerNameChanged(playernum, name);
  }
}

void P_SendMessage(const char *message)
{
  if (!message)
    return;
  // Outside a net game neither branch runs, and the message is only shown locally.
  if (P_IsNetClient())
    CL_SendMessage(message);
  else if (P_IsNetServer())
    SV_BroadcastMessage(message);

  const char *name = players[consoleplayer].name;
  if (name)
    P_Printf(consoleplayer, "<%s>: %s\n", name, message);
  else
    P_Printf(consoleplayer, "<Player %d>: %s\n", consoleplayer, message);

  // The sound is started directly, not through the message, whose sfx is 0, so it is requested
  // even when P_Printf drops the text.
  S_StartSound(NULL, gamemode == commercial ? sfx_radio : sfx_tink);
}

//
// Script functions
//

// Each takes one string, which the host insists on, and returns nothing.
static int XF_Name(lua_State *L)
{
  // luaL_checkstring raises a script error for a missing or unsuitable argument and does not
  // return, so the rename is not reached. A number is accepted as its text, and P_SetPlayerName
  // ignores an empty string.
  P_SetPlayerName(consoleplayer, luaL_checkstring(L, 1));
  return 0;
}

static int XF_Say(lua_State *L)
{
  // Unlike a name, an empty string is not refused: it goes out and is shown after the speaker's
  // name.
  P_SendMessage(luaL_checkstring(L, 1));
  return 0;
}

void P_RegisterFunctions(void)
{
  // Neither function takes a player number: both act for the console player.
  X_RegisterFunc("name", XF_Name);
  X_RegisterFunc("say", XF_Say);
}
