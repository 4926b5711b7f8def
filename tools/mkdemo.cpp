// mkdemo: a demo file from a text script (see demowriter.h).
//
//   mkdemo SCRIPT OUTPUT      ("-" reads the script from standard input)

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "demowriter.h"

// The whole script is read and built in memory before the output is opened, so a script that fails
// to build leaves an existing output file untouched. Exit status is 2 for wrong usage, 1 for a
// failure.
int main(int argc, char **argv)
{
  if (argc != 3) {
    fprintf(stderr, "usage: mkdemo SCRIPT OUTPUT\n");
    return 2;
  }
  std::string script;
  if (std::string(argv[1]) == "-") {
    script.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
  } else {
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
      fprintf(stderr, "mkdemo: cannot read %s\n", argv[1]);
      return 1;
    }
    std::ostringstream s;
    s << in.rdbuf();
    script = s.str();
  }

  std::vector<uint8_t> bytes;
  std::string err;
  if (!DW_Build(script, &bytes, &err)) {
    fprintf(stderr, "mkdemo: %s: %s\n", argv[1], err.c_str());
    return 1;
  }
  FILE *f = fopen(argv[2], "wb");
  // The order matters: a null f stops the test before fwrite, and fclose is checked because
  // buffered bytes may fail to reach the disk only then.
  if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) {
    fprintf(stderr, "mkdemo: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
