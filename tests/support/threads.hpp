// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Tests of what happens between threads start with SKIP_WITHOUT_THREADS(): the web page's build
// (the unit tests under node) has one thread, and there they are skipped, saying why.

#include <gtest/gtest.h>

#ifdef __EMSCRIPTEN__
#define SKIP_WITHOUT_THREADS() GTEST_SKIP() << "this build has one thread, like the web page"
#else
#define SKIP_WITHOUT_THREADS() static_cast<void>(0)
#endif
