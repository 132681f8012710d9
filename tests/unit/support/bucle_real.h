#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/desktop/app/desktop_app.h"
#include "platform/testing/test_backend.h"

// Runs the desktop's real loop, offscreen at 540 x 960 and with no script,
// for `segundos` of wall-clock time: what the idle loop draws, unaided.
inline void CorrerBucleReal(platform::testing::TestBackend& tb, double segundos) {
    platform::DesktopAppConfig config;
    config.width = 540;
    config.height = 960;
    config.headless = true;
    config.quit_after = segundos;
    platform::DesktopApp app(tb.engine, tb.resources, config);
    std::string error;
    ASSERT_TRUE(app.init(error)) << error;
    EXPECT_EQ(app.run(nullptr), 0);
}
