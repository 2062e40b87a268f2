// Whether this build is meant to have the generated res/, and the one check every
// suite that draws with it uses. A build configured with KORVANE_ASSETS=ON must find
// it: a missing res/ there is a broken build, and a suite that skipped would pass
// while testing nothing. Only a build configured without assets skips.
#pragma once

#include <gtest/gtest.h>

namespace testsupport {

#ifndef KORVANE_EXPECT_ASSETS
#define KORVANE_EXPECT_ASSETS 0
#endif
inline constexpr bool kAssetsExpected = KORVANE_EXPECT_ASSETS != 0;   // set by tests/CMakeLists.txt

}  // namespace testsupport

// Use in a test body or SetUp: fails (in an assets build) or skips (in one without)
// when found is false.
#define REQUIRE_GENERATED_RES(found)                                                                          \
    if (!(found)) {                                                                                           \
        if (testsupport::kAssetsExpected) {                                                                   \
            GTEST_FAIL() << "this build is configured with KORVANE_ASSETS=ON but its generated res/ is "      \
                            "missing or incomplete in " KORVANE_BUILD_DIR "/res (build the korvane_res target)"; \
        } else {                                                                                              \
            GTEST_SKIP() << "this build is configured without assets (KORVANE_ASSETS=OFF)";                   \
        }                                                                                                     \
    }
