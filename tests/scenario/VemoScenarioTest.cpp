// Placeholder until the compiled sample battleset is part of the build.
#include <gtest/gtest.h>
