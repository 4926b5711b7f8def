// Music dispatch and the player table.
//
// Sections:
//   1. State, settings and the player table
//   2. Logging from the audio thread
//   3. The player table (the Exp_ twins)
//   4. The SDL_mixer path
//   5. The I_ operations
//   6. Choosing the back end and the order
//
// Ownership: `song_data` holds the bytes this module owns for the registered
// song (a replacement file read from disk, or the MIDI made from MUS); it
// lives exactly as long as the registration and is released whenever no song
// ends up registered. `current_player` and `music_handle` change only under
// `musmutex`; a player's registersong runs without it.

#include "i_music.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <strings.h>
#include <thread>
#include <unistd.h>

#include "g_state.h"
#include "i_sound.h"
#include "i_sysfile.h"
#include "m_file.h"
#include "memio.h"
#include "mus2mid.h"
#include "s_sound.h"
#include "z_zone.h"

// ---------------------------------------------------------------------------
// 1. State, settings and the player table
// ---------------------------------------------------------------------------

const char *snd_midiplayer = "fluidsynth";
int mus_pause_opt = 1;
const char *midiplayers[] = {"sdl", "fluidsynth", "opl2", "portmidi", nullptr};

const music_player_t *music_players[NUM_MUSIC_PLAYERS + 1] = {
  &vorb_player, &mp_player, &db_player, &fl_player, &opl_synth_player, &pm_player, nullptr,
};
const char *music_player_order[NUM_MUSIC_PLAYERS] = {
  "vorbis player",    "mad mp3 player",    "dumb tracker player",
  "fluidsynth midi player", "opl2 synth player", "portmidi midi player",
};
int music_player_was_init[NUM_MUSIC_PLAYERS];
// Whether the run was told that a player on the order failed to start: the
// default order puts FluidSynth first, whose default SoundFont is not
// shipped, and a line before every song would only repeat the start-up's.
static bool music_player_failure_told[NUM_MUSIC_PLAYERS];

int use_experimental_music = -1;
SDL_mutex *musmutex;

static int current_player;
static const void *music_handle;
static void *song_data;  // a zone block, or null

static bool MusicOn(void)
{
  return mus_card && !nomusicparm;
}

// A null mutex (tests that never opened the device) is simply not taken.
static void LockMusic(void)
{
  if (musmutex)
    SDL_mutexP(musmutex);
}
static void UnlockMusic(void)
{
  if (musmutex)
    SDL_mutexV(musmutex);
}

static void ReleaseSongData(void)
{
  Z_Free(song_data);
  song_data = nullptr;
}

// ---------------------------------------------------------------------------
// 2. Logging from the audio thread
// ---------------------------------------------------------------------------

// Static initialisation runs on the main thread.
static const std::thread::id music_main_thread = std::this_thread::get_id();
static std::mutex deferred_lock;
static std::string deferred_text[4];
static unsigned deferred_level[4];
static unsigned deferred_count, deferred_lost;
static std::atomic<bool> deferred_any;  // checked every tic without the lock

void I_FlushMusicLog(void)
{
  if (!deferred_any.load(std::memory_order_acquire) || std::this_thread::get_id() != music_main_thread)
    return;
  std::lock_guard<std::mutex> guard(deferred_lock);
  deferred_any.store(false, std::memory_order_relaxed);
  for (unsigned i = 0; i < deferred_count; i++)
    lprintf(deferred_level[i], "%s", deferred_text[i].c_str());
  if (deferred_lost)
    lprintf(LO_WARN, "I_FlushMusicLog: %u more music messages dropped\n", deferred_lost);
  deferred_count = deferred_lost = 0;
}

void I_MusicLog(unsigned level, const char *fmt, ...)
{
  va_list va;
  va_start(va, fmt);
  if (std::this_thread::get_id() == music_main_thread) {
    I_FlushMusicLog();
    vlprintf(level, fmt, va);
    va_end(va);
    return;
  }
  char text[256];
  vorn_vsnprintf(text, sizeof(text), fmt, va);
  va_end(va);
  std::lock_guard<std::mutex> guard(deferred_lock);
  if (deferred_count < 4) {
    deferred_level[deferred_count] = level;
    deferred_text[deferred_count++] = text;
  } else {
    deferred_lost++;
  }
  deferred_any.store(true, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// 3. The player table
// ---------------------------------------------------------------------------

static bool exp_exit_handler;

void Exp_InitMusic(void)
{
  if (!musmutex)
    musmutex = SDL_CreateMutex();
  if (!MusicOn())
    return;
  for (int i = 0; music_players[i]; i++) {
    music_player_was_init[i] = music_players[i]->init(snd_samplerate);
    music_player_failure_told[i] = false;
  }
  if (!exp_exit_handler) {
    atexit(Exp_ShutdownMusic);
    exp_exit_handler = true;
  }
}

void Exp_ShutdownMusic(void)
{
  S_StopMusic();
  for (int i = 0; music_players[i]; i++) {
    if (music_player_was_init[i])
      music_players[i]->shutdown();
    music_player_was_init[i] = 0;
  }
  if (musmutex) {
    // The device may still be calling back: the mutex goes only while the
    // callback cannot be inside it.
    SDL_LockAudio();
    SDL_mutex *m = musmutex;
    musmutex = nullptr;
    SDL_UnlockAudio();
    SDL_DestroyMutex(m);
  }
  I_FlushMusicLog();
}

int Exp_RegisterSong(const void *data, size_t len)
{
  Exp_RegisterSongEx(data, len, 1);
  return 0;
}

// MUS to MIDI into a new zone block; null when the data does not convert.
// When the first conversion fails, the song is looked for behind a "MUS"
// 0x1A signature further in and converted from there, into an emptied
// writer.
static void *ConvertMus(const void *data, size_t len, size_t *midi_len)
{
  if (!data || len == 0)
    return nullptr;
  const uint8_t *bytes = (const uint8_t *)data;
  MEMFILE *instream = mem_fopen_read((void *)data, len);
  MEMFILE *outstream = mem_fopen_write();
  bool failed = mus2mid(instream, outstream);
  // A header is 14 bytes; shorter data has none to find.
  for (size_t p = 0; failed && len > 14 && p < len - 14; p++) {
    if (memcmp(bytes + p, "MUS\x1a", 4) == 0) {
      mem_fclose(instream);
      mem_fclose(outstream);
      instream = mem_fopen_read((void *)(bytes + p), len - p);
      outstream = mem_fopen_write();
      failed = mus2mid(instream, outstream);
      break;
    }
  }
  void *midi = nullptr;
  if (!failed) {
    void *outbuf;
    size_t outlen;
    mem_get_buf(outstream, &outbuf, &outlen);
    midi = Z_Malloc(outlen, PU_STATIC, nullptr);
    memcpy(midi, outbuf, outlen);
    *midi_len = outlen;
  }
  mem_fclose(instream);
  mem_fclose(outstream);
  return midi;
}

int Exp_RegisterSongEx(const void *data, size_t len, int try_mus2mid)
{
  if (!MusicOn())
    return 1;
  I_FlushMusicLog();
  if (music_handle)
    Exp_UnRegisterSong(0);

  // MUS is never offered raw: no player reads it.
  if (data && len > 4 && memcmp(data, "MUS", 3) != 0) {
    for (const char *name : music_player_order) {
      int found = -1;
      for (int j = 0; music_players[j]; j++) {
        if (!strcmp(music_players[j]->name(), name)) {
          found = j;
          break;
        }
      }
      if (found < 0) {
        lprintf(LO_INFO,
                "Exp_RegisterSongEx: Couldn't find preferred music player %s in list\n"
                "  (typo or support not included at compile time)\n",
                name);
        continue;
      }
      if (!music_player_was_init[found]) {
        if (!music_player_failure_told[found])
          lprintf(LO_INFO, "Exp_RegisterSongEx: Music player %s on preferred list but it failed to init\n",
                  name);
        music_player_failure_told[found] = true;
        continue;
      }
      const void *handle = music_players[found]->registersong(data, (unsigned)len);
      if (handle) {
        LockMusic();
        current_player = found;
        music_handle = handle;
        UnlockMusic();
        lprintf(LO_INFO, "Exp_RegisterSongEx: Using player %s\n", name);
        return 1;
      }
    }
  }

  if (try_mus2mid) {
    size_t midi_len = 0;
    void *midi = ConvertMus(data, len, &midi_len);
    if (midi) {
      // Bytes of a replacement file give way to their MIDI.
      Z_Free(song_data);
      song_data = midi;
      int result = Exp_RegisterSongEx(song_data, midi_len, 0);
      if (!result)
        ReleaseSongData();
      return result;
    }
  }

  lprintf(LO_ERROR, "Exp_RegisterSongEx: Failed\n");
  return 0;
}

int Exp_RegisterMusic(const char *filename, musicinfo_t *song)
{
  if (!MusicOn())
    return 0;
  // The registered song and its bytes go before new bytes take their place.
  Exp_UnRegisterSong(0);
  ReleaseSongData();
  char *bytes;
  size_t len;
  if (!M_ReadFile(filename, &bytes, &len)) {
    lprintf(LO_WARN, "Couldn't read %s\nAttempting to load default MIDI music.\n", filename);
    return 1;
  }
  song_data = bytes;
  if (!Exp_RegisterSongEx(song_data, len, 1)) {
    ReleaseSongData();
    lprintf(LO_WARN, "Couldn't load music from %s\nAttempting to load default MIDI music.\n", filename);
    return 1;
  }
  song->data = nullptr;
  song->handle = 0;
  song->lumpnum = 0;
  return 0;
}

void Exp_PlaySong(int handle, int looping)
{
  (void)handle;
  I_FlushMusicLog();
  if (!music_handle)
    return;
  LockMusic();
  music_players[current_player]->play(music_handle, looping);
  music_players[current_player]->setvolume(snd_MusicVolume);
  UnlockMusic();
}

// By "mus_pause_opt": 0 stops the song (and resuming plays it again from its
// start), 1 pauses it, 2 leaves it playing.
static void PauseOrResume(bool resume)
{
  if (!music_handle)
    return;
  const music_player_t *player = music_players[current_player];
  LockMusic();
  if (mus_pause_opt == 0) {
    if (resume)
      player->play(music_handle, 1);
    else
      player->stop();
  } else if (mus_pause_opt == 1) {
    if (resume)
      player->resume();
    else
      player->pause();
  }
  UnlockMusic();
}

void Exp_PauseSong(int handle)
{
  (void)handle;
  PauseOrResume(false);
}

void Exp_ResumeSong(int handle)
{
  (void)handle;
  PauseOrResume(true);
}

void Exp_StopSong(int handle)
{
  (void)handle;
  I_FlushMusicLog();
  if (!music_handle)
    return;
  LockMusic();
  music_players[current_player]->stop();
  UnlockMusic();
}

void Exp_UnRegisterSong(int handle)
{
  (void)handle;
  if (!music_handle)
    return;
  LockMusic();
  music_players[current_player]->unregistersong(music_handle);
  music_handle = nullptr;
  UnlockMusic();
  ReleaseSongData();
}

void Exp_SetMusicVolume(int volume)
{
  if (!music_handle)
    return;
  LockMusic();
  music_players[current_player]->setvolume(volume);
  UnlockMusic();
}

void Exp_UpdateMusic(void *buff, unsigned nsamp)
{
  if (!music_handle) {
    memset(buff, 0, (size_t)nsamp * 4);
    return;
  }
  music_players[current_player]->render(buff, nsamp);
}

// ---------------------------------------------------------------------------
// 4. The SDL_mixer path
// ---------------------------------------------------------------------------

static Mix_Music *music[2];
static SDL_RWops *rw_midi;
// The MIDI made from MUS, kept while SDL_mixer may still read it.
static void *sdl_song_bytes;
// Set once music starts; the temporary files are made on first use, each
// unique in the temporary folder (a fixed name would clash between runs)
// and keeping its suffix, which SDL_mixer goes by.
static bool music_tmp;
static const char *const music_tmp_ext[3] = {"", ".mp3", ".ogg"};
static std::string music_tmp_name[3];

// Writes the song to the temporary file of a suffix; false on failure.
static bool WriteMusicTmp(int slot, const void *data, size_t len)
{
  std::string &name = music_tmp_name[slot];
  int fd;
  if (name.empty()) {
    std::string suffix = std::string(".tmp") + music_tmp_ext[slot];
    std::string templ = std::string(I_GetTempDir()) + "/vorn-XXXXXX" + suffix;
    fd = mkstemps(templ.data(), (int)suffix.size());
    if (fd < 0)
      return false;
    name = templ;
  } else {
    fd = open(name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
      return false;
  }
  const char *p = (const char *)data;
  bool ok = true;
  while (len > 0) {
    ssize_t n = write(fd, p, len);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    p += n;
    len -= (size_t)n;
  }
  if (close(fd) != 0)
    ok = false;
  return ok;
}

// Loads from memory; the reader is kept in rw_midi while the song is loaded.
static Mix_Music *LoadFromMemory(const void *data, size_t len)
{
  SDL_RWops *rw = SDL_RWFromConstMem(data, (int)len);
  if (!rw)
    return nullptr;
  Mix_Music *m = Mix_LoadMUS_RW(rw);
  if (!m) {
    SDL_FreeRW(rw);
    return nullptr;
  }
  rw_midi = rw;
  return m;
}

static void SDL_InitMusic(void)
{
  if (music_tmp)
    return;
  music_tmp = true;
  atexit(I_ShutdownMusic);
}

static void SDL_ShutdownMusic(void)
{
  if (!music_tmp)
    return;
  S_StopMusic();
  for (std::string &name : music_tmp_name) {
    if (!name.empty() && !remove(name.c_str()))
      lprintf(LO_DEBUG, "I_ShutdownMusic: removed %s\n", name.c_str());
    name.clear();
  }
  music_tmp = false;
}

static int SDL_RegisterSong(const void *data, size_t len)
{
  if (!music_tmp)
    return 0;
  bool io_errors = false;
  music[0] = nullptr;

  if (data && len > 4 && memcmp(data, "MUS", 3) != 0) {
    for (int i = 0; i < 3 && !music[0]; i++) {
      if (!*music_tmp_ext[i])
        music[0] = LoadFromMemory(data, len);
      if (!music[0]) {
        io_errors = !WriteMusicTmp(i, data, len);
        if (!io_errors)
          music[0] = Mix_LoadMUS(music_tmp_name[i].c_str());
      }
    }
  }
  if (!music[0]) {
    size_t midi_len = 0;
    void *midi = ConvertMus(data, len, &midi_len);
    if (midi) {
      music[0] = LoadFromMemory(midi, midi_len);
      if (!music[0]) {
        io_errors = !WriteMusicTmp(0, midi, midi_len);
        if (!io_errors)
          music[0] = Mix_LoadMUS(music_tmp_name[0].c_str());
      }
      if (music[0]) {
        Z_Free(sdl_song_bytes);
        sdl_song_bytes = midi;
      } else {
        Z_Free(midi);
      }
    }
  }
  if (!music[0]) {
    if (rw_midi) {
      SDL_FreeRW(rw_midi);
      rw_midi = nullptr;
    }
    if (io_errors)
      lprintf(LO_ERROR, "Error writing song\n");
    else
      lprintf(LO_ERROR, "Error loading song: %s\n", Mix_GetError());
  }
  return 0;
}

static int SDL_RegisterMusic(const char *filename, musicinfo_t *song)
{
  if (!filename || !song)
    return 1;
  music[0] = Mix_LoadMUS(filename);
  if (!music[0]) {
    lprintf(LO_WARN, "Couldn't load music from %s: %s\nAttempting to load default MIDI music.\n", filename,
            Mix_GetError());
    return 1;
  }
  song->data = nullptr;
  song->handle = 0;
  song->lumpnum = 0;
  return 0;
}

static bool ValidHandle(int handle)
{
  return handle >= 0 && handle < 2;
}

static void SDL_SetMusicVolume(int volume)
{
  Mix_VolumeMusic(volume * 8);
}

static void SDL_PlaySong(int handle, int looping)
{
  if (ValidHandle(handle) && music[handle]) {
    Mix_PlayMusic(music[handle], looping ? -1 : 0);
    SDL_SetMusicVolume(snd_MusicVolume);
  }
}

static void SDL_StopSong(int handle)
{
  (void)handle;
  Mix_HaltMusic();
}

// SDL_mixer's MIDI does not pause cleanly: it is silenced instead.
static void SDL_PauseSong(int handle)
{
  switch (mus_pause_opt) {
  case 0:
    SDL_StopSong(handle);
    break;
  case 1:
    if (!Mix_PlayingMusic())
      break;
    if (Mix_GetMusicType(nullptr) == MUS_MID)
      SDL_SetMusicVolume(0);
    else
      Mix_PauseMusic();
    break;
  default:
    break;
  }
}

static void SDL_ResumeSong(int handle)
{
  switch (mus_pause_opt) {
  case 0:
    SDL_PlaySong(handle, 1);
    break;
  case 1:
    if (!Mix_PlayingMusic())
      break;
    if (Mix_GetMusicType(nullptr) == MUS_MID)
      SDL_SetMusicVolume(snd_MusicVolume);
    else
      Mix_ResumeMusic();
    break;
  default:
    break;
  }
}

static void SDL_UnRegisterSong(int handle)
{
  if (!ValidHandle(handle) || !music[handle])
    return;
  Mix_FreeMusic(music[handle]);
  music[handle] = nullptr;
  if (rw_midi) {
    SDL_FreeRW(rw_midi);
    rw_midi = nullptr;
  }
  Z_Free(sdl_song_bytes);
  sdl_song_bytes = nullptr;
}

// ---------------------------------------------------------------------------
// 5. The I_ operations
// ---------------------------------------------------------------------------

// The player table unless SDL_mixer was chosen.
static bool PlayerTable(void)
{
  return use_experimental_music != 0;
}

void I_InitMusic(void)
{
  if (!MusicOn())
    return;
  if (PlayerTable())
    Exp_InitMusic();
  else
    SDL_InitMusic();
}

void I_ShutdownMusic(void)
{
  if (!MusicOn())
    return;
  if (PlayerTable())
    Exp_ShutdownMusic();
  else
    SDL_ShutdownMusic();
}

int I_RegisterSong(const void *data, size_t len)
{
  if (!MusicOn())
    return 0;
  return PlayerTable() ? Exp_RegisterSong(data, len) : SDL_RegisterSong(data, len);
}

int I_RegisterMusic(const char *filename, musicinfo_t *song)
{
  if (!MusicOn())
    return 0;
  return PlayerTable() ? Exp_RegisterMusic(filename, song) : SDL_RegisterMusic(filename, song);
}

void I_PlaySong(int handle, int looping)
{
  if (!MusicOn())
    return;
  if (PlayerTable())
    Exp_PlaySong(handle, looping);
  else
    SDL_PlaySong(handle, looping);
}

void I_PauseSong(int handle)
{
  if (!MusicOn())
    return;
  if (PlayerTable())
    Exp_PauseSong(handle);
  else
    SDL_PauseSong(handle);
}

void I_ResumeSong(int handle)
{
  if (!MusicOn())
    return;
  if (PlayerTable())
    Exp_ResumeSong(handle);
  else
    SDL_ResumeSong(handle);
}

void I_StopSong(int handle)
{
  if (!MusicOn())
    return;
  if (PlayerTable())
    Exp_StopSong(handle);
  else
    SDL_StopSong(handle);
}

void I_UnRegisterSong(int handle)
{
  if (!MusicOn())
    return;
  if (PlayerTable())
    Exp_UnRegisterSong(handle);
  else
    SDL_UnRegisterSong(handle);
}

void I_SetMusicVolume(int volume)
{
  if (!MusicOn())
    return;
  if (PlayerTable())
    Exp_SetMusicVolume(volume);
  else
    SDL_SetMusicVolume(volume);
}

// ---------------------------------------------------------------------------
// 6. Choosing the back end and the order
// ---------------------------------------------------------------------------

void M_ChangeMIDIPlayer(void)
{
  static const char *const fluidsynth = "fluidsynth midi player";
  static const char *const opl2 = "opl2 synth player";
  static const char *const portmidi = "portmidi midi player";
  const char *choice = snd_midiplayer ? snd_midiplayer : "";
  int experimental_music = 1;
  if (!strcasecmp(choice, midiplayers[midi_player_sdl])) {
    experimental_music = 0;
  } else {
    const char *order[3] = {nullptr, nullptr, nullptr};
    if (!strcasecmp(choice, midiplayers[midi_player_fluidsynth]))
      order[0] = fluidsynth, order[1] = opl2, order[2] = portmidi;
    else if (!strcasecmp(choice, midiplayers[midi_player_opl2]))
      order[0] = opl2, order[1] = fluidsynth, order[2] = portmidi;
    else if (!strcasecmp(choice, midiplayers[midi_player_portmidi]))
      order[0] = portmidi, order[1] = fluidsynth, order[2] = opl2;
    if (order[0])
      for (int i = 0; i < 3; i++)
        music_player_order[3 + i] = order[i];
  }

  // The back end is fixed by the first call: the audio device opens for it.
  if (use_experimental_music == -1) {
    use_experimental_music = experimental_music;
  } else if (experimental_music && use_experimental_music) {
    S_StopMusic();
    S_RestartMusic();
  }
}
