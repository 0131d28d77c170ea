#pragma once

// What the suites outside the widget ones include, GoogleTest with the Qt Core headers, parsed once
// for all of them, unoptimised as their code is (kv_compile_as_test_code and
// kv_share_precompiled_headers in cmake/KvHelpers.cmake say why).
#include "Core.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
