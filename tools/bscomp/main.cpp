// bscomp: compiles a battleset's sources into its data file and graphics file.
//   bscomp [--compress] [--verbose] SOURCE_DIR OUT.RES OUT.RSR
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/bscomp/Battleset.h"

int main(int argc, char** argv) {
  bscomp::CompileOptions opt;
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; i++) {
    if (!std::strcmp(argv[i], "--compress")) opt.compressAll = true;
    else if (!std::strcmp(argv[i], "--verbose")) opt.verbose = true;
    else {
      std::fprintf(stderr, "bscomp: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  if (argc - i != 3) {
    std::fprintf(stderr, "usage: bscomp [--compress] [--verbose] SOURCE_DIR OUT.RES OUT.RSR\n");
    return 2;
  }
  std::string error, report;
  if (!bscomp::compileBattleset(argv[i], argv[i + 1], argv[i + 2], opt, error, &report)) {
    std::fprintf(stderr, "bscomp: %s\n", error.c_str());
    return 1;
  }
  if (opt.verbose) std::fputs(report.c_str(), stdout);
  return 0;
}
