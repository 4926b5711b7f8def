// The sound-effect front end: which effects are heard, how loud, where in
// the stereo field and at what pitch, which channel each takes, following
// moving sources, the played-sound log of a delta-synchronised client, and
// the choice and switching of the level music.
//
// Sections:
//   1. State and settings
//   2. The sound debug log
//   3. Channels
//   4. Distance and stereo
//   5. Starting, following and stopping effects
//   6. The played-sound log
//   7. Music

#include "s_sound.h"

#include <cstdlib>
#include <new>

#include "cl_main.h"
#include "g_state.h"
#include "i_music.h"
#include "i_sound.h"
#include "i_sysfile.h"
#include "lprintf.h"
#include "m_random.h"
#include <cstdint>
#include <cstddef>
#include "d_player.h"
#include "g_compat.h"
#include "info.h"
#include "m_fixed.h"
#include "m_md5.h"
#include "p_mobj.h"
#include "p_user.h"
#include "sounds.h"
#include "vtypes.h"
#include "g_demo.h"
#include "n_network.h"
#include "p_ident.h"
#include "p_walkcam.h"
#include "r_main.h"
#include "tables.h"
#include "w_wad.h"
#include "z_zone.h"

//
// 1. State and settings
//

#define NORM_PITCH 128
#define NORM_PRIORITY 64
// Centre of the stereo field. With the swing below, a source straight to the listener's left gets
// about 128 - 96 = 32 and one straight to the right about 128 + 96 = 224.
#define NORM_SEP 128
#define S_STEREO_SWING (96 * FRACUNIT)
#define S_CLIPPING_DIST (1200 * FRACUNIT)
#define S_CLOSE_DIST (160 * FRACUNIT)
// Shifted down to whole map units: 1200 - 160 = 1040, the span over which the volume falls from
// full to nothing.
#define S_ATTENUATOR ((S_CLIPPING_DIST - S_CLOSE_DIST) >> FRACBITS)

musinfo_t musinfo;

// An entry is free when its sfxinfo is null. The origin pointer may outlive its object, so code
// that needs the object looks up origin_id instead.
std::vector<channel_t> channels;
int numChannels;
int default_numChannels = 32;
// Kept in order of tic, then command index; add_to_sound_log inserts in place and S_TrimSoundLog
// takes from the front.
std::deque<played_sound_t> played_sounds;

int snd_SfxVolume = 15;
int saved_sfx_volume = 15;
int snd_MusicVolume = 15;
// Null while no track is registered; otherwise it points into S_music, and its handle is the one
// to pause, stop or unregister.
musicinfo_t *mus_playing;
vboolean mus_paused;
int musicnum_current;
// When not -1, S_Start plays this music number in place of the one worked out from the map.
int yqmusnum = -1;

// Indexed by music number, so the order must match the numbering of S_music. A null or empty entry
// means that no replacement file is looked for.
const char *S_music_files[NUMMUSIC] = {
  nullptr,
  "e1m1.mp3", "e1m2.mp3", "e1m3.mp3", "e1m4.mp3", "e1m5.mp3", "e1m6.mp3", "e1m7.mp3",
  "e1m8.mp3", "e1m9.mp3",
  "e2m1.mp3", "e2m2.mp3", "e2m3.mp3", "e2m4.mp3", "e1m7.mp3", "e2m6.mp3", "e2m7.mp3",
  "e2m8.mp3", "e3m1.mp3",
  "e3m1.mp3", "e3m2.mp3", "e3m3.mp3", "e1m8.mp3", "e1m7.mp3", "e1m6.mp3", "e2m7.mp3",
  "e3m8.mp3", "e1m9.mp3",
  "e2m3.mp3", "intro.mp3", "bunny.mp3", "victor.mp3", "intro.mp3", "runnin.mp3",
  "stalks.mp3", "countd.mp3", "betwee.mp3", "vorn.mp3", "the_da.mp3", "tibal.mp3",
  "vmqblu.mp3", "in_cit.mp3", "dead.mp3", "stalks.mp3", "the_da.mp3", "vorn.mp3",
  "vmqblu.mp3", "runnin.mp3", "dead.mp3", "stalks.mp3", "kelmor.mp3", "tibal.mp3",
  "messag.mp3", "countd.mp3", "vmqblu.mp3", "ampie.mp3", "the_da.mp3", "pelurn.mp3",
  "messag.mp3", "kelmor.mp3", "tense.mp3", "tibal.mp3", "openin.mp3", "evil.mp3",
  "ultima.mp3", "read_m.mp3", "vn2ttl.mp3", "vn2int.mp3",
};

static vboolean SfxDisabled(void)
{
  return snd_card == 0 || nosfxparm;
}

static vboolean MusicDisabled(void)
{
  return mus_card == 0 || nomusicparm;
}

// A network client whose state comes from the server as deltas: it re-runs
// tics, and must not hear the same effect twice.
static vboolean IsDeltaClient(void)
{
  return netgame && !solonet && !netserver && netsync == NET_SYNC_TYPE_DELTA;
}

// The low level takes volumes up to 127; the effect volume may be set up to
// 127 and is heard at eight times that close by.
static int LowLevelVolume(int volume)
{
  return volume > 127 ? 127 : volume;
}

//
// 2. The sound debug log
//

static size_t get_channel_index(const channel_t *c)
{
  // Compares addresses, so the pointer must lead into the vector's present storage; any other
  // pointer is a fatal error.
  for (size_t i = 0; i < channels.size(); i++)
    if (&channels[i] == c)
      return i;
  I_Error("get_channel_index: Channel not found\n");
  return 0;
}

static void LogChannel(const channel_t *c)
{
  size_t i = get_channel_index(c);
  // The origin pointer is never followed: the object may be gone.
  uint32_t live_id = c->origin && c->origin_id && P_IdentLookup(c->origin_id) == (void *)c->origin
                       ? c->origin_id
                       : 0;
  // The id pair tells whether the source still exists: 57/57 while the lookup gives back the same
  // object, 0/57 once it does not.
  D_Log(LOG_SOUND, "%d, %s, %u/%u, %d, %d\n", (int)i, c->sfxinfo ? c->sfxinfo->name : "(nil)",
        live_id, c->origin_id, c->tic, c->command_index);
}

static void LogPlayedSound(const played_sound_t *p)
{
  D_Log(LOG_SOUND, "{%d, %u, %d, %d}", p->sfx_id, p->origin_id, p->tic, p->command_index);
}

static void LogSoundLog(void)
{
  for (const played_sound_t &p : played_sounds) {
    LogPlayedSound(&p);
    D_Log(LOG_SOUND, "\n");
  }
}

//
// 3. Channels
//

static void stop_channel(size_t cnum)
{
  channel_t *c = &channels[cnum];
  // A free channel is left as it is, which lets get_channel call this on whichever channel it
  // picked.
  if (!c->sfxinfo)
    return;
  if (I_SoundIsPlaying(c->handle))
    I_StopSound(c->handle);
  D_Log(LOG_SOUND, "(%d) stopped channel, sfxinfo => NULL: ", gametic);
  // Logged before the fields are cleared, since the line prints the effect's name and the source's
  // id.
  LogChannel(c);
  // Takes back the count added when the effect started; clearing sfxinfo is what marks the channel
  // as free.
  c->sfxinfo->usefulness--;
  c->sfxinfo = nullptr;
  c->origin = nullptr;
  c->origin_id = 0;
}

// Picks a channel in two passes: first the lowest one that is free or already holds this source's
// sound of the same pickup kind, then the lowest one whose effect has a smaller priority. Returns
// -1 if neither exists, and the new effect is dropped. On success the old effect is stopped and
// the channel filled in, but nothing plays yet: the caller must start it or call release_channel.
static int get_channel(mobj_t *origin, sfxinfo_t *sfx, vboolean is_pickup)
{
  // S_Init leaves the vector empty, so the entries are made when the first effect asks for one.
  // They are zeroed, which makes them free.
  if (channels.size() < (size_t)numChannels)
    channels.resize((size_t)numChannels, channel_t{});

  size_t n = (size_t)numChannels;
  size_t cnum = n;
  for (size_t i = 0; i < n; i++) {
    const channel_t &c = channels[i];
    if (!c.sfxinfo || (origin && c.origin_id == origin->id && c.is_pickup == is_pickup)) {
      D_Log(LOG_SOUND, "(%d) %s: calling stop_channel (1)\n", gametic, __func__);
      cnum = i;
      break;
    }
  }
  if (cnum == n) {
    // The first pass found no free channel, so every sfxinfo here is set and can be followed. The
    // comparison is strict: an effect never displaces another of equal priority.
    for (size_t i = 0; i < n; i++)
      if (channels[i].sfxinfo->priority < sfx->priority) {
        D_Log(LOG_SOUND, "(%d) %s: calling stop_channel (2)\n", gametic, __func__);
        cnum = i;
        break;
      }
  }
  if (cnum == n)
    return -1;

  stop_channel(cnum);
  channel_t *c = &channels[cnum];
  c->sfxinfo = sfx;
  c->tic = gametic;
  c->origin = origin;
  c->origin_id = origin ? origin->id : 0;
  c->command_index = CL_GetCurrentCommandIndex();
  c->is_pickup = is_pickup;
  // The low-level channel is the front-end channel's own; a handle left from
  // an earlier use could name another channel's sound.
  c->handle = (int)cnum;
  return (int)cnum;
}

// A taken channel whose effect could not start holds nothing: free it
// without counting a stop of an effect that never played.
static void release_channel(int cnum)
{
  channel_t *c = &channels[(size_t)cnum];
  c->sfxinfo = nullptr;
  c->origin = nullptr;
  c->origin_id = 0;
}

//
// 4. Distance and stereo
//

// Whether the source is heard by the listener; its volume and separation.
static vboolean adjust_sound_params(const mobj_t *listener, const mobj_t *source, int *vol, int *sep)
{
  // A missing listener counts as out of hearing. Callers rely on this, as they follow the listener
  // pointer only after a true result.
  if (!listener || !source)
    return vfalse;

  fixed_t lx = listener->x, ly = listener->y;
  if (walkcamera.type > 1) {
    lx = walkcamera.x;
    ly = walkcamera.y;
  }
  fixed_t adx = D_abs(lx - source->x);
  fixed_t ady = D_abs(ly - source->y);
  // Distance without a square root: the longer side plus half the shorter. Offsets of 300 and 400
  // give 300 + 400 - 150 = 550, where the true distance is 500.
  fixed_t approx_dist = adx + ady - ((adx < ady ? adx : ady) >> 1);

  if (!approx_dist) {
    *sep = NORM_SEP;
    *vol = snd_SfxVolume * 8;
    return *vol > 0;
  }
  if (approx_dist > S_CLIPPING_DIST)
    return vfalse;

  angle_t angle = R_PointToAngle2(listener->x, listener->y, source->x, source->y);
  if (angle <= listener->angle)
    angle += 0xffffffffu;
  angle -= listener->angle;
  angle >>= ANGLETOFINESHIFT;
  *sep = NORM_SEP - (FixedMul(S_STEREO_SWING, finesine[angle]) >> FRACBITS);

  // Full volume up close, then a linear fall. With the setting at 15, a source 680 units away gets
  // 15 * 520 * 8 / 1040 = 60, half of the 120 heard nearby. The formula also gives 120 at 160
  // units, so there is no jump at the border. Far out the division rounds down to 0, which is
  // reported as not heard.
  if (approx_dist < S_CLOSE_DIST)
    *vol = snd_SfxVolume * 8;
  else
    *vol = (snd_SfxVolume * ((S_CLIPPING_DIST - approx_dist) >> FRACBITS) * 8) / S_ATTENUATOR;
  return *vol > 0;
}

//
// 5. Starting, following and stopping effects
//

static vboolean SameOrigin(const channel_t &c, uint32_t origin_id)
{
  return c.origin_id == origin_id;
}

static void add_to_sound_log(uint32_t origin_id, int sfx_id, vboolean is_pickup);

// Runs a start request through its filters in order: repeats on a delta client, volume and
// distance, then pitch, the source's previous effect, a channel and the lump. Requests refused
// before the previous effect is stopped leave the playing channels untouched.
static void start_sound_at_volume(mobj_t *origin, int sfx_id, int volume)
{
  if (SfxDisabled())
    return;

  // The pickup mark travels as a flag inside the effect number, so it must be read before the next
  // line strips it. Pickup sounds are matched apart from a source's other sounds.
  vboolean is_pickup = (sfx_id & PICKUP_SOUND) || sfx_id == sfx_oof ||
                       (compatibility_level >= turvel_2_compatibility && sfx_id == sfx_noway);
  sfx_id &= ~PICKUP_SOUND;
  if (sfx_id < 1 || sfx_id > NUMSFX - 1)
    I_Error("start_sound_at_volume: Bad sfx #: %d", sfx_id);

  sfxinfo_t *sfx = &S_sfx[sfx_id];
  uint32_t origin_id = origin ? origin->id : 0;

  if (IsDeltaClient()) {
    if (CL_Synchronizing() || CL_RePredicting()) {
      // While tics are run again, a start that matches a logged sound was already heard and is
      // skipped. Each entry absorbs one start: once found is set it no longer matches, so two
      // equal sounds in the log cover two starts and a third one plays.
      if (!CL_RunningNonConsoleplayerCommands()) {
        for (played_sound_t &p : played_sounds) {
          if (p.found)
            continue;
          D_Log(LOG_SOUND, "Checking {%u, %td, %d} against ", origin_id, (ptrdiff_t)sfx_id,
                (int)is_pickup);
          LogPlayedSound(&p);
          D_Log(LOG_SOUND, "\n");
          if (p.origin_id == origin_id && p.sfx_id == sfx_id && p.is_pickup == is_pickup) {
            p.found = vtrue;
            D_Log(LOG_SOUND, "(%d) start_sound_at_volume: skipping found sound\n\n", gametic);
            return;
          }
        }
      }
    } else {
      // In a normal run the channels themselves show the repeat: same effect, source and pickup
      // kind, started by the same command or in the same tic.
      int command_index = CL_GetCurrentCommandIndex();
      for (const channel_t &c : channels) {
        if (c.sfxinfo == sfx && SameOrigin(c, origin_id) && c.is_pickup == is_pickup &&
            (c.command_index == command_index || c.tic == gametic)) {
          D_Log(LOG_SOUND, "(%d) start_sound_at_volume: skipping duplicate sound\n\n", gametic);
          return;
        }
      }
    }
    LogSoundLog();
  }

  int pitch, priority;
  // A linked effect brings its own pitch and priority, and its volume is an offset: with a setting
  // of 15, an offset of -5 gives 10, an offset of -15 silences it, and a positive one is capped at
  // 15.
  if (sfx->link) {
    pitch = sfx->pitch;
    priority = sfx->priority;
    volume += sfx->volume;
    if (volume < 1)
      return;
    if (volume > snd_SfxVolume)
      volume = snd_SfxVolume;
  } else {
    pitch = NORM_PITCH;
    priority = NORM_PRIORITY;
  }

  int sep;
  mobj_t *listener = players[displayplayer].mo;
  // Sounds without a source, and the listener's own, are centred and not weakened by distance.
  // With a walk camera of type 2 or more the ear is at the camera, so the player's own sounds go
  // through the distance check too.
  if (!origin || (origin == listener && walkcamera.type < 2)) {
    sep = NORM_SEP;
    volume *= 8;
  } else {
    if (!adjust_sound_params(listener, origin, &volume, &sep))
      return;
    if (origin->x == listener->x && origin->y == listener->y)
      sep = NORM_SEP;
  }

  // Cosmetic pitch spread: never from the synchronised generator's play
  // classes, so demos and network games stay in step.
  vboolean delta = netsync == NET_SYNC_TYPE_DELTA;
  // The saw range shifts by -7 to +8, other effects by -15 to +16, so the normal 128 becomes 113
  // to 144. The two effects named in the second test keep their exact pitch.
  if (sfx_id >= sfx_sawup && sfx_id <= sfx_sawhit)
    pitch += 8 - (delta ? D_RandomRange(0, 15) : (P_Random(pr_misc) & 15));
  else if (sfx_id != sfx_itemup && sfx_id != sfx_tink)
    pitch += 16 - (delta ? D_RandomRange(0, 31) : (P_Random(pr_misc) & 31));
  if (pitch < 0)
    pitch = 0;
  if (pitch > 255)
    pitch = 255;

  // The source's previous effect stops.
  for (size_t i = 0; i < channels.size(); i++) {
    const channel_t &c = channels[i];
    if (!c.sfxinfo)
      continue;
    // With comp_sound set, a source's new sound cuts off its old one whatever the kind; otherwise
    // only one of the same pickup kind. A sound without a source replaces another without a
    // source.
    vboolean same = origin ? (c.origin_id == origin_id && (comp[comp_sound] || c.is_pickup == is_pickup))
                           : c.origin_id == 0;
    if (same) {
      stop_channel(i);
      break;
    }
  }

  int cnum = get_channel(origin, sfx, is_pickup);
  if (cnum < 0)
    return;

  // The lump number is looked up on the first start and then kept. A failed lookup stays negative,
  // so it is tried again next time; the channel taken above must be given back.
  if (sfx->lumpnum < 0 && (sfx->lumpnum = I_GetSfxLumpNum(sfx)) < 0) {
    release_channel(cnum);
    return;
  }

  // Counts the channels playing this effect. S_Init sets -1 for never started, which the increment
  // would turn into 0, so the first start is set to 1 by hand.
  if (sfx->usefulness++ < 0)
    sfx->usefulness = 1;

  channel_t *c = &channels[(size_t)cnum];
  D_Log(LOG_SOUND, "(%d | %d) Starting sound: ", gametic, CL_GetCurrentCommandIndex());
  LogChannel(c);

  int handle = I_StartSound(sfx_id, cnum, LowLevelVolume(volume), sep, pitch, priority);
  if (handle == -1) {
    // The count was raised before the start was tried and release_channel does not touch it, so it
    // is lowered here.
    sfx->usefulness--;
    release_channel(cnum);
    return;
  }
  c->handle = handle;
  c->pitch = pitch;

  // Logged only once the effect has really started. One dropped for distance or lack of a channel
  // leaves no entry, so a re-run may still play it.
  if (IsDeltaClient())
    add_to_sound_log(c->origin_id, sfx_id, is_pickup);
}

void S_StartSound(mobj_t *origin, int sfx_id)
{
  if (SfxDisabled())
    return;
  // Checked here as well, because the log line below already indexes S_sfx with the number.
  int id = sfx_id & ~PICKUP_SOUND;
  if (id < 1 || id > NUMSFX - 1)
    I_Error("start_sound_at_volume: Bad sfx #: %d", id);
  D_Log(LOG_SOUND, "(%d | %d) S_StartSound(%u, %s)\n", gametic, CL_GetCurrentCommandIndex(),
        origin ? origin->id : 0, S_sfx[id].name);
  start_sound_at_volume(origin, sfx_id, snd_SfxVolume);
}

// Stops at most one channel per call, the lowest one held by this source, matched by id rather
// than by pointer.
void S_StopSound(mobj_t *origin)
{
  if (SfxDisabled() || !origin)
    return;
  for (size_t i = 0; i < channels.size(); i++)
    if (channels[i].sfxinfo && channels[i].origin_id == origin->id) {
      stop_channel(i);
      break;
    }
}

void S_Stop(void)
{
  for (size_t i = 0; i < channels.size(); i++)
    if (channels[i].sfxinfo)
      stop_channel(i);
}

// Frees the channels of finished effects and refits volume and separation to where source and
// listener are now. The music log is flushed before the test for disabled effects, so it is
// emptied even when only music is on.
void S_UpdateSounds(mobj_t *listener)
{
  // What the music players had to say on the audio thread.
  I_FlushMusicLog();
  if (SfxDisabled())
    return;
  for (size_t i = 0; i < channels.size(); i++) {
    channel_t *c = &channels[i];
    sfxinfo_t *sfx = c->sfxinfo;
    if (!sfx)
      continue;
    if (!I_SoundIsPlaying(c->handle)) {
      D_Log(LOG_SOUND, "(%d) %s: calling stop_channel (1)\n", gametic, __func__);
      stop_channel(i);
      continue;
    }
    int volume = snd_SfxVolume;
    int pitch = c->pitch;
    int sep = NORM_SEP;
    if (sfx->link) {
      pitch = sfx->pitch;
      volume += sfx->volume;
      if (volume < 1) {
        D_Log(LOG_SOUND, "(%d) %s: calling stop_channel (2)\n", gametic, __func__);
        stop_channel(i);
        continue;
      }
      if (volume > snd_SfxVolume)
        volume = snd_SfxVolume;
    }
    // Sounds without a source and the listener's own keep the parameters they were started with.
    if (!c->origin_id || c->origin == listener)
      continue;
    const mobj_t *source = (const mobj_t *)P_IdentLookup(c->origin_id);
    // The source no longer exists: its sound plays out with the last parameters it was given.
    if (!source)
      continue;
    if (adjust_sound_params(listener, source, &volume, &sep)) {
      I_UpdateSoundParams(c->handle, LowLevelVolume(volume), sep, pitch);
    } else {
      // Out of hearing means stopped, not muted: the effect does not come back if the source
      // returns within range.
      D_Log(LOG_SOUND, "(%d) %s: calling stop_channel (3)\n", gametic, __func__);
      stop_channel(i);
    }
  }
}

// Points the channels at their objects again after those may have been rebuilt at other addresses,
// using the ids, which stay valid. A channel whose object is gone becomes one without a source: a
// sound still playing runs to its end, a finished one is freed.
void S_ReloadChannelOrigins(void)
{
  for (size_t i = 0; i < channels.size(); i++) {
    channel_t *c = &channels[i];
    if (!c->origin_id)
      continue;
    mobj_t *o = (mobj_t *)P_IdentLookup(c->origin_id);
    if (o) {
      c->origin = o;
      continue;
    }
    c->origin = nullptr;
    c->origin_id = 0;
    if (c->sfxinfo && !I_SoundIsPlaying(c->handle))
      stop_channel(i);
  }
}

void S_Init(int sfxVolume, int musicVolume)
{
  yqmusnum = -1;
  numChannels = default_numChannels;
  // The low level has 32 channels; the front end never uses more.
  if (numChannels < 1)
    numChannels = 1;
  if (numChannels > MAX_CHANNELS)
    numChannels = MAX_CHANNELS;
  lprintf(LO_CONFIRM, "S_Init: default sfx volume %d\n", sfxVolume);
  I_SetChannels();
  S_SetSfxVolume(sfxVolume);
  // Only room is reserved here. Loops over the channels find nothing until get_channel creates the
  // entries.
  channels.clear();
  channels.reserve((size_t)numChannels);
  for (int i = 1; i < NUMSFX; i++) {
    S_sfx[i].lumpnum = -1;
    S_sfx[i].usefulness = -1;
  }
  S_SetMusicVolume(musicVolume);
  mus_paused = vfalse;
}

void S_SetSfxVolume(int volume)
{
  if (volume < 0 || volume > 127)
    I_Error("S_SetSfxVolume: Attempt to set sfx volume at %d", volume);
  snd_SfxVolume = volume;
  // Kept in step so that a later S_UnMuteSound brings back this volume and not an older one.
  saved_sfx_volume = volume;
}

// Must be paired with S_UnMuteSound: a second mute in a row would save the 0 and lose the real
// volume.
void S_MuteSound(void)
{
  saved_sfx_volume = snd_SfxVolume;
  snd_SfxVolume = 0;
}

void S_UnMuteSound(void)
{
  snd_SfxVolume = saved_sfx_volume;
}

//
// 6. The played-sound log
//

static vboolean LogBefore(const played_sound_t &a, int tic, int command_index)
{
  return a.tic < tic || (a.tic == tic && a.command_index < command_index);
}

static void add_to_sound_log(uint32_t origin_id, int sfx_id, vboolean is_pickup)
{
  played_sound_t p = {origin_id, sfx_id, is_pickup, gametic, CL_GetCurrentCommandIndex(), vfalse};
  auto at = played_sounds.begin();
  // Walks past all earlier entries, which keeps the log sorted even when commands are logged out
  // of order. With entries at tic 10 command 1 and tic 10 command 3, a sound of tic 10 command 2
  // goes between them.
  while (at != played_sounds.end() && LogBefore(*at, p.tic, p.command_index))
    ++at;
  try {
    played_sounds.insert(at, p);
  } catch (const std::bad_alloc &) {
    I_Error("add_to_sound_log: Error allocating new played sound");
  }
}

// Makes every entry able to match again, so that the next re-run of the same tics can be checked
// against the whole log.
void S_ResetSoundLog(void)
{
  for (played_sound_t &p : played_sounds)
    p.found = vfalse;
}

void S_TrimSoundLog(int tic, int command_index)
{
  while (!played_sounds.empty() && played_sounds.front().tic < tic &&
         played_sounds.front().command_index < command_index) {
    D_Log(LOG_SOUND, "(%d) Removing played sound ", gametic);
    LogPlayedSound(&played_sounds.front());
    D_Log(LOG_SOUND, "\n");
    played_sounds.pop_front();
  }
}

//
// 7. Music
//

void S_SetMusicVolume(int volume)
{
  // Music has a scale of 0 to 15, unlike the effects, which may be set up to 127.
  if (volume < 0 || volume > 15)
    I_Error("S_SetMusicVolume: Attempt to set music volume at %d", volume);
  I_SetMusicVolume(volume);
  snd_MusicVolume = volume;
}

void S_PauseSound(void)
{
  if (mus_playing && !mus_paused) {
    I_PauseSong(mus_playing->handle);
    mus_paused = vtrue;
  }
}

void S_ResumeSound(void)
{
  if (mus_playing && mus_paused) {
    I_ResumeSong(mus_playing->handle);
    mus_paused = vfalse;
  }
}

void S_StopMusic(void)
{
  if (!mus_playing)
    return;
  // A paused song is resumed before it is stopped. The song is then stopped and unregistered
  // before its data pointer is dropped.
  if (mus_paused)
    I_ResumeSong(mus_playing->handle);
  I_StopSong(mus_playing->handle);
  I_UnRegisterSong(mus_playing->handle);
  mus_playing->data = nullptr;
  mus_playing = nullptr;
}

// Switches to a track of the S_music table. The number is recorded before the test for disabled
// music, so S_RestartMusic can start it later. A number outside the table is fatal even with music
// off, which is why S_Start filters its own first. A track that is already playing goes on without
// a restart.
void S_ChangeMusic(int musicnum, int looping)
{
  musicnum_current = musicnum;
  // Marks the level's own track, not a music changer's, as the one S_RestartMusic brings back.
  musinfo.current_item = -1;
  if (musicnum <= mus_None || musicnum >= NUMMUSIC)
    I_Error("S_ChangeMusic: Bad music number %d", musicnum);
  if (MusicDisabled())
    return;

  musicinfo_t *music = &S_music[musicnum];
  if (mus_playing == music)
    return;
  S_StopMusic();

  // Main data files name some tracks otherwise than the table does: a track
  // that is not there plays no music, said once, and play goes on.
  if (!music->lumpnum) {
    char namebuf[16];
    vorn_snprintf(namebuf, sizeof(namebuf), "d_%s", music->name);
    // Lump number 0 stands for not looked up yet. The result is kept, including a negative one for
    // a missing lump, so the search and its warning happen once.
    music->lumpnum = W_CheckNumForName(namebuf);
    if (music->lumpnum < 0)
      lprintf(LO_WARN, "S_ChangeMusic: no music lump %s; playing no music\n", namebuf);
  }
  if (music->lumpnum < 0)
    return;

  // A track of the main data file may be replaced by a music file.
  int use_lump = 1;
  // Only a lump from the main data file is replaced; music supplied by an add-on is played as it
  // is. If the file is not found or registering it returns non-zero, the lump is used after all.
  if (W_GetLumpInfoByNum(music->lumpnum)->source == source_iwad && S_music_files[musicnum] &&
      *S_music_files[musicnum]) {
    char *file = I_FindFile(S_music_files[musicnum], nullptr);
    if (file) {
      use_lump = I_RegisterMusic(file, music);
      Z_Free(file);
    }
  }
  if (use_lump) {
    music->data = (void *)W_CacheLumpNum(music->lumpnum);
    music->handle = I_RegisterSong(music->data, (size_t)W_LumpLength(music->lumpnum));
  }

  I_PlaySong(music->handle, looping);
  mus_playing = music;
  musinfo.current_item = -1;
}

void S_StartMusic(int music_id)
{
  S_ChangeMusic(music_id, vfalse);
}

void S_ChangeMusInfoMusic(int lumpnum, int looping)
{
  // While skipping, the track is only noted, so that S_RestartMusic can start it afterwards.
  if (doSkip) {
    musinfo.current_item = lumpnum;
    return;
  }
  if (lumpnum < 0)
    return;
  if (MusicDisabled()) {
    musinfo.current_item = lumpnum;
    return;
  }
  // Compared by lump, so a table track that uses the same lump also counts as already playing.
  if (mus_playing && mus_playing->lumpnum == lumpnum)
    return;
  musicinfo_t *music = &S_music[mus_musinfo];
  if (music->lumpnum == lumpnum)
    return;

  // All changer tracks share this one S_music entry. The old song must be stopped through its
  // handle before the entry is filled with the new one.
  S_StopMusic();
  music->lumpnum = lumpnum;
  music->data = (void *)W_CacheLumpNum(lumpnum);
  music->handle = I_RegisterSong(music->data, (size_t)W_LumpLength(lumpnum));
  I_PlaySong(music->handle, looping);
  mus_playing = music;
  musinfo.current_item = lumpnum;
}

void S_RestartMusic(void)
{
  // A changer's track goes before the level's own. Both calls return early if the track is still
  // playing.
  if (musinfo.current_item != -1)
    S_ChangeMusInfoMusic(musinfo.current_item, vtrue);
  else if (musicnum_current > mus_None && musicnum_current < NUMMUSIC)
    S_ChangeMusic(musicnum_current, vtrue);
}

// The level's track. Map numbers the tables have no track for (maps above 35
// of the commercial game, maps outside 1..9 of the later episodes) play no
// music rather than stopping the program or reading past the table.
void S_Start(void)
{
  static const int episode4[9] = {
    mus_e3m4, mus_e3m2, mus_e3m3, mus_e1m5, mus_e2m7, mus_e2m4, mus_e2m6, mus_e2m5, mus_e1m9,
  };
  S_Stop();
  mus_paused = vfalse;

  // An override comes first. Otherwise the tracks follow the map order, nine to an episode:
  // episode 2 map 3 is mus_e1m1 + 9 + 2. Later episodes borrow tracks from the first three through
  // the table above.
  int mnum;
  if (yqmusnum != -1)
    mnum = yqmusnum;
  else if (gamemode == commercial)
    mnum = mus_runnin + gamemap - 1;
  else if (gameepisode < 4)
    mnum = mus_e1m1 + (gameepisode - 1) * 9 + gamemap - 1;
  else
    mnum = gamemap >= 1 && gamemap <= 9 ? episode4[gamemap - 1] : mus_None;

  if (mnum <= mus_None || mnum >= NUMMUSIC) {
    lprintf(LO_WARN, "S_Start: no music for episode %d map %d\n", gameepisode, gamemap);
    // Without this the previous level's track would play on; passing the bad number to
    // S_ChangeMusic would end the program.
    S_StopMusic();
    return;
  }
  S_ChangeMusic(mnum, vtrue);
}
