// A stand-in encoder for the capture tests: a program the engine starts with
// pipes, doing one of a few things a real encoder or muxer might.
//
//   capture_helper count FILE   reads its input to the end; then prints
//                               "stdin N" (the bytes read) on its output and
//                               "done" on its error, and writes "N parent"
//                               into FILE when the program that started it
//                               was still waiting for it a moment after the
//                               input ended, "N orphan" when it had gone
//   capture_helper discard      reads its input to the end, nothing more
//   capture_helper args ...     prints each argument on a line of its own
//   capture_helper quit         ends at once without reading

#include <cstdio>
#include <cstring>

#include <unistd.h>

int main(int argc, char **argv)
{
  if (argc < 2)
    return 2;
  const char *mode = argv[1];
  if (!strcmp(mode, "quit"))
    return 0;
  if (!strcmp(mode, "args")) {
    for (int i = 2; i < argc; i++)
      printf("%s\n", argv[i]);
    return 0;
  }
  if (strcmp(mode, "count") && strcmp(mode, "discard"))
    return 2;

  const pid_t parent = getppid();
  static char buf[1 << 16];
  long long total = 0;
  ssize_t n;
  while ((n = read(0, buf, sizeof(buf))) > 0)
    total += n;
  if (!strcmp(mode, "discard"))
    return 0;

  // A parent that waits for us is still ours; one that exited has left us
  // to another by now. The file comes first: a parent that gave up on our
  // output has closed the pipes we print to.
  usleep(200000);
  if (argc > 2) {
    FILE *f = fopen(argv[2], "w");
    if (!f)
      return 1;
    fprintf(f, "%lld %s\n", total, getppid() == parent ? "parent" : "orphan");
    fclose(f);
  }
  printf("stdin %lld\n", total);
  fflush(stdout);
  fprintf(stderr, "done\n");
  return 0;
}
