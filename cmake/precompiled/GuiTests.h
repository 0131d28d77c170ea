#pragma once

// What nearly every widget suite includes, GoogleTest and QTest with the widget headers, parsed
// once for all the suites in the clang builds (kv_share_precompiled_headers in cmake/KvHelpers.cmake
// says why).
#include "Gui.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
