// Video capture through encoder programs. Each command setting is expanded
// for the log and split into words, each word expanded on its own, and the
// program is started with those words as its arguments: no shell ever reads
// them, so a file name or a setting stays one argument whatever it holds.
// Two threads per program drain its output and error into dump files, so a
// full pipe never stops an encoder.
//
// Sections: commands; processes; drain threads; capture.

#include "i_capture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include "i_posix.h"
#include "i_sound.h"
#include "i_sshot.h"
#include "i_system.h"
#include "lprintf.h"
#include "m_argv.h"
#include "m_configvars.h"
#include "v_video.h"
#include "z_zone.h"

vboolean capturing_video;

// The length of a command line, its terminator included.
#define CAPTURE_COMMAND_LEN 260

typedef struct {
  int pid;
} puser_t;

typedef struct {
  char command[CAPTURE_COMMAND_LEN];  // the expanded command, as logged
  char **argv;                        // its words, each expanded; null-ended
  FILE *f_stdin;                      // the program's input, raw bytes
  FILE *f_stdout, *f_stderr;          // its output and error, drained as text
  i_thread_t *outthread;
  const char *stdoutdumpname;
  i_thread_t *errthread;
  const char *stderrdumpname;
  puser_t *user;
} pipeinfo_t;

static pipeinfo_t soundpipe, videopipe, muxpipe;
static const char *vid_fname;

//
// Commands
//

vboolean parsecommand(char *out, const char *in, int len)
{
  while (*in && len > 1) {
    if (*in != '%') {
      *out++ = *in++;
      len--;
      continue;
    }
    int n;
    switch (in[1]) {
    case '%': n = vorn_snprintf(out, (size_t)len, "%%"); break;
    case 'f': n = vorn_snprintf(out, (size_t)len, "%s", vid_fname ? vid_fname : ""); break;
    case 'h': n = vorn_snprintf(out, (size_t)len, "%u", (unsigned)REAL_SCREENHEIGHT); break;
    case 's': n = vorn_snprintf(out, (size_t)len, "%u", (unsigned)snd_samplerate); break;
    case 'w': n = vorn_snprintf(out, (size_t)len, "%u", (unsigned)REAL_SCREENWIDTH); break;
    default: return vfalse;
    }
    if (n < 0 || n >= len)
      return vfalse;
    in += 2;
    out += n;
    len -= n;
  }
  if (*in)
    return vfalse;
  *out = 0;
  return vtrue;
}

static void CP_FreeArgs(pipeinfo_t *p)
{
  if (!p->argv)
    return;
  for (char **a = p->argv; *a; a++)
    Z_Free(*a);
  Z_Free(p->argv);
  p->argv = NULL;
}

// The command's expansion for the log, and its words, split by the command
// line's rules and then expanded one by one. False when the expansion does
// not fit or holds an unknown placeholder, or there is no word.
static vboolean CP_PrepareCommand(pipeinfo_t *p, const char *setting)
{
  CP_FreeArgs(p);
  if (!setting || !parsecommand(p->command, setting, CAPTURE_COMMAND_LEN))
    return vfalse;

  int numargs = 0, numchars = 0;
  M_ParseCmdLine(setting, NULL, NULL, &numargs, &numchars);
  if (numargs <= 0)
    return vfalse;
  char **words = (char **)Z_Malloc(sizeof(char *) * (size_t)numargs, PU_STATIC, NULL);
  char *chars = (char *)Z_Malloc((size_t)numchars, PU_STATIC, NULL);
  M_ParseCmdLine(setting, words, chars, &numargs, &numchars);

  vboolean ok = vtrue;
  p->argv = (char **)Z_Calloc((size_t)numargs + 1, sizeof(char *), PU_STATIC, NULL);
  for (int i = 0; i < numargs && ok; i++) {
    char word[CAPTURE_COMMAND_LEN];
    ok = parsecommand(word, words[i], CAPTURE_COMMAND_LEN);
    if (ok)
      p->argv[i] = Z_Strdup(word, PU_STATIC, NULL);
  }
  Z_Free(words);
  Z_Free(chars);
  if (!ok)
    CP_FreeArgs(p);
  return ok;
}

//
// Processes
//

static void CP_CloseStreams(pipeinfo_t *p)
{
  for (FILE **f : {&p->f_stdin, &p->f_stdout, &p->f_stderr})
    if (*f) {
      fclose(*f);
      *f = NULL;
    }
}

static vboolean my_popen3(pipeinfo_t *p)
{
  ip_process_t proc;
  if (!p->argv || !IP_Spawn3(p->argv, &proc))
    return vfalse;

  p->f_stdin = fdopen(proc.in_fd, "wb");
  p->f_stdout = fdopen(proc.out_fd, "r");
  p->f_stderr = fdopen(proc.err_fd, "r");
  if (!p->f_stdin || !p->f_stdout || !p->f_stderr) {
    if (!p->f_stdin)
      close(proc.in_fd);
    if (!p->f_stdout)
      close(proc.out_fd);
    if (!p->f_stderr)
      close(proc.err_fd);
    CP_CloseStreams(p);
    IP_WaitProcess(proc.pid);
    return vfalse;
  }
  // Unbuffered, so that a write fails in the tic that made it when the
  // program has gone.
  setvbuf(p->f_stdin, NULL, _IONBF, 0);
  p->user = (puser_t *)Z_Malloc(sizeof(puser_t), PU_STATIC, NULL);
  p->user->pid = proc.pid;
  return vtrue;
}

// Closes the program's input (it sees the end of its input) and waits for
// it. Its output and error belong to the drain threads, which may have
// finished with them already: only the input and the process are looked at.
static void my_pclose3(pipeinfo_t *p)
{
  if (!p->f_stdin || !p->user)
    return;
  fclose(p->f_stdin);
  p->f_stdin = NULL;
  IP_WaitProcess(p->user->pid);
  Z_Free(p->user);
  p->user = NULL;
}

// A program whose drain threads never started: closing our ends of all its
// pipes lets it end even when it writes, then it is waited for.
static void CP_Abandon(pipeinfo_t *p)
{
  CP_CloseStreams(p);
  if (p->user) {
    IP_WaitProcess(p->user->pid);
    Z_Free(p->user);
    p->user = NULL;
  }
}

//
// Drain threads
//

// Copies a stream into its dump file to the end of the stream. Without the
// dump file the stream is still read to its end, only nothing is kept: a
// stream left unread would stop the program once its pipe is full.
static void CP_Drain(FILE **stream, const char *dumpname)
{
  FILE *dump = fopen(dumpname, "w");
  int c;
  while ((c = fgetc(*stream)) != EOF)
    if (dump)
      fputc(c, dump);
  if (dump)
    fclose(dump);
  fclose(*stream);
  *stream = NULL;
}

static int threadstdoutproc(void *data)
{
  pipeinfo_t *p = (pipeinfo_t *)data;
  CP_Drain(&p->f_stdout, p->stdoutdumpname);
  return 0;
}

static int threadstderrproc(void *data)
{
  pipeinfo_t *p = (pipeinfo_t *)data;
  CP_Drain(&p->f_stderr, p->stderrdumpname);
  return 0;
}

static void CP_StartDrains(pipeinfo_t *p, const char *outname, const char *errname)
{
  p->stdoutdumpname = outname;
  p->stderrdumpname = errname;
  p->outthread = I_StartThread(threadstdoutproc, p);
  p->errthread = I_StartThread(threadstderrproc, p);
}

static void CP_WaitDrains(pipeinfo_t *p)
{
  I_WaitThread(p->outthread);
  I_WaitThread(p->errthread);
  p->outthread = p->errthread = NULL;
}

//
// Capture
//

void I_CapturePrep(const char *fn)
{
  vid_fname = fn;
  struct {
    pipeinfo_t *pipe;
    const char *setting;
  } commands[] = {{&soundpipe, cap_soundcommand}, {&videopipe, cap_videocommand}, {&muxpipe, cap_muxcommand}};
  for (const auto &c : commands)
    if (!CP_PrepareCommand(c.pipe, c.setting)) {
      lprintf(LO_ERROR, "I_CapturePrep: malformed command %s\n", c.setting ? c.setting : "");
      capturing_video = vfalse;
      return;
    }

  lprintf(LO_INFO, "I_CapturePrep: opening pipe \"%s\"\n", soundpipe.command);
  if (!my_popen3(&soundpipe)) {
    lprintf(LO_ERROR, "I_CapturePrep: sound pipe failed\n");
    capturing_video = vfalse;
    return;
  }
  lprintf(LO_INFO, "I_CapturePrep: opening pipe \"%s\"\n", videopipe.command);
  if (!my_popen3(&videopipe)) {
    lprintf(LO_ERROR, "I_CapturePrep: video pipe failed\n");
    CP_Abandon(&soundpipe);
    capturing_video = vfalse;
    return;
  }
  I_SetSoundCap();
  lprintf(LO_INFO, "I_CapturePrep: video capture started\n");
  capturing_video = vtrue;

  CP_StartDrains(&soundpipe, "sound_stdout.txt", "sound_stderr.txt");
  CP_StartDrains(&videopipe, "video_stdout.txt", "video_stderr.txt");
  atexit(I_CaptureFinish);
}

void I_CaptureFrame(void)
{
  static int partsof35;
  if (!capturing_video)
    return;

  // Over 35 tics exactly one second of samples.
  int n = snd_samplerate / 35;
  partsof35 += snd_samplerate % 35;
  if (partsof35 > 34) {
    partsof35 -= 35;
    n++;
  }
  const void *sound = I_GrabSound(n);
  // Without a sound layer silence keeps the sound in step with the frames.
  static byte *silence;
  static int silence_frames;
  if (!sound) {
    if (silence_frames < n) {
      Z_Free(silence);
      silence = (byte *)Z_Calloc((size_t)n, 4, PU_STATIC, NULL);
      silence_frames = n;
    }
    sound = silence;
  }
  if (fwrite(sound, 4, (size_t)n, soundpipe.f_stdin) != (size_t)n)
    lprintf(LO_WARN, "I_CaptureFrame: error writing soundpipe.\n");

  const byte *frame = I_GrabScreen();
  if (frame) {
    size_t size = (size_t)REAL_SCREENWIDTH * REAL_SCREENHEIGHT * 3;
    if (fwrite(frame, 1, size, videopipe.f_stdin) != size)
      lprintf(LO_WARN, "I_CaptureFrame: error writing videopipe.\n");
  }
}

void I_CaptureFinish(void)
{
  if (!capturing_video)
    return;
  capturing_video = vfalse;

  my_pclose3(&videopipe);
  CP_WaitDrains(&videopipe);
  my_pclose3(&soundpipe);
  CP_WaitDrains(&soundpipe);

  lprintf(LO_INFO, "I_CaptureFinish: opening pipe \"%s\"\n", muxpipe.command);
  if (!my_popen3(&muxpipe)) {
    lprintf(LO_ERROR, "I_CaptureFinish: finalize pipe failed\n");
    return;
  }
  CP_StartDrains(&muxpipe, "mux_stdout.txt", "mux_stderr.txt");
  my_pclose3(&muxpipe);
  CP_WaitDrains(&muxpipe);

  if (cap_remove_tempfiles) {
    remove(cap_tempfile1);
    remove(cap_tempfile2);
  }
}
