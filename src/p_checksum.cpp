// Per-tic checksums of the game state, for comparing two runs tic by tic.
// A line holds the tic and an MD5 of the players' health; the final line an
// MD5 over every per-tic digest since the last one.

#include "p_checksum.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "d_player.h"
#include "g_state.h"
#include "i_posix.h"
#include "lprintf.h"
#include "m_md5.h"

static void p_checksum_nop(int) {}

void (*P_Checksum)(int) = p_checksum_nop;

static FILE *outfile;
static MD5Context md5global;
// A hook installed before recording started (a test build's) runs after
// each line.
static void (*chained)(int) = p_checksum_nop;

static void checksum_gamestate(int tic)
{
  char buffer[2048];
  MD5Context md5ctx;
  unsigned char digest[16];

  fprintf(outfile, "%6d, ", tic);
  MD5Init(&md5ctx);
  for (int i = 0; i < MAXPLAYERS; i++) {
    if (!playeringame[i])
      continue;
    snprintf(buffer, sizeof(buffer), "%d", players[i].health);
    MD5Update(&md5ctx, buffer, strlen(buffer));
  }
  MD5Final(digest, &md5ctx);
  for (int i = 0; i < 16; i++) {
    MD5Update(&md5global, &digest[i], 1);
    fprintf(outfile, "%x", digest[i]);
  }
  fprintf(outfile, "\n");
  chained(tic);
}

static void P_CloseChecksumFile(void)
{
  if (outfile && outfile != stdout)
    fclose(outfile);
  outfile = NULL;
}

void P_RecordChecksum(const char *file)
{
  static vboolean closer_registered;

  // A second start ends the first file, so it is complete on disk.
  P_CloseChecksumFile();
  if (!file[0] || file[0] == '-') {
    outfile = stdout;
  } else {
    outfile = fopen(file, "wb");
    if (!outfile)
      I_Error("cannot open %s for writing checksum:\n%s\n", file, IP_ErrorText(errno));
    if (!closer_registered)
      atexit(P_CloseChecksumFile);
    closer_registered = vtrue;
  }
  MD5Init(&md5global);
  if (P_Checksum != checksum_gamestate)
    chained = P_Checksum;
  P_Checksum = checksum_gamestate;
}

void P_ChecksumFinal(void)
{
  unsigned char digest[16];
  if (!outfile)
    return;
  MD5Final(digest, &md5global);
  fprintf(outfile, "final: ");
  for (int i = 0; i < 16; i++)
    fprintf(outfile, "%x", digest[i]);
  fprintf(outfile, "\n");
  MD5Init(&md5global);
}
