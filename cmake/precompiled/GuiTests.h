#pragma once

// What nearly every widget suite includes, GoogleTest and QTest with the widget headers, parsed
// once for all the suites in the sanitizer build (cmake/SanitizeBuild.cmake says why).
#include "Gui.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
