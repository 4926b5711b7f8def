// The sound-effect front end: which effects are heard, how loud, where in
// the stereo field and at what pitch, which channel each takes, following
// moving sources, the played-sound log of a delta-synchronised client, and
// the choice and switching of the level music.
#ifndef S_SOUND_H
#define S_SOUND_H

#include <cstdint>
#include <deque>
#include <vector>

#include "sounds.h"
#include "vtypes.h"

struct mobj_s;

// Bit of an effect number that puts the effect in the pickup class.
#define PICKUP_SOUND 0x8000

typedef struct {
  sfxinfo_t *sfxinfo;      // null when free
  struct mobj_s *origin;   // compared, never read: it may be gone; origin_id finds it
  uint32_t origin_id;      // 0 without origin
  int handle;              // the low-level channel
  int tic;                 // gametic at the start
  int command_index;       // the client's command index at the start
  vboolean is_pickup;
  int pitch;
} channel_t;

typedef struct {
  uint32_t origin_id;
  int sfx_id;
  vboolean is_pickup;
  int tic;
  int command_index;
  vboolean found;
} played_sound_t;

// Map-placed music changers: the state the front end and savegames share.
typedef struct {
  struct mobj_s *mapthing;
  struct mobj_s *lastmapthing;
  int tics;           // countdown before the change; -1 disarmed
  int current_item;   // lump of the changer track now playing, -1 none
  int items[64];      // lump by changer number; -1 where none is set
} musinfo_t;

extern musinfo_t musinfo;

extern std::vector<channel_t> channels;
extern int numChannels;
extern int default_numChannels;             // "snd_channels"
extern std::deque<played_sound_t> played_sounds;  // by tic, then command index

extern int snd_SfxVolume;    // "sfx_volume"
extern int saved_sfx_volume;
extern int snd_MusicVolume;  // "music_volume"
extern musicinfo_t *mus_playing;
extern vboolean mus_paused;
extern int musicnum_current;
extern int yqmusnum;         // the music cheat's choice, -1 none
// Replacement file per music number ("mus_e1m1" ...); index 0 unused.
extern const char *S_music_files[NUMMUSIC];

void S_Init(int sfxVolume, int musicVolume);
void S_StartSound(struct mobj_s *origin, int sfx_id);
void S_StopSound(struct mobj_s *origin);
void S_Stop(void);
void S_Start(void);
void S_UpdateSounds(struct mobj_s *listener);
void S_PauseSound(void);
void S_ResumeSound(void);
void S_SetMusicVolume(int volume);
void S_SetSfxVolume(int volume);
void S_MuteSound(void);
void S_UnMuteSound(void);

void S_StartMusic(int music_id);
void S_ChangeMusic(int musicnum, int looping);
void S_ChangeMusInfoMusic(int lumpnum, int looping);
void S_RestartMusic(void);
void S_StopMusic(void);

void S_ReloadChannelOrigins(void);
void S_ResetSoundLog(void);
void S_TrimSoundLog(int tic, int command_index);

// The map music changers: the map's "MUSINFO" section read at level set-up,
// a changer taking over when the displayed player enters its sector, and the
// countdown once a tic.
void S_ParseMusInfo(const char *mapid);
void MusInfoThinker(struct mobj_s *thing);
void T_MAPMusic(void);

#endif
