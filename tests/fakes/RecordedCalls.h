// Test support: reading the shell calls the recording fake has logged.
#pragma once

#include <string>

#include "tests/fakes/FakeSeam.h"

namespace recorded_calls {

// How many logged calls begin with prefix.
inline int Count(const std::string& prefix) {
  int n = 0;
  for (const std::string& c : fake_seam::calls)
    if (c.rfind(prefix, 0) == 0) ++n;
  return n;
}

// Every logged call, one a line (for failure messages).
inline std::string Text() {
  std::string s;
  for (const std::string& c : fake_seam::calls) s += c + "\n";
  return s;
}

}  // namespace recorded_calls
