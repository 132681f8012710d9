#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/late/net/curl_http_client.h"
#include "platform/log.h"
#include "platform/services.h"
#include "platform/testing/test_backend.h"

// The testing backend's frame loop with the real HTTP client installed, and
// the log captured. Time-outs are short so a stalled server fails quickly.
class EntornoRed : public ::testing::Test {
protected:
    static platform::CurlHttpOptions Opciones() {
        platform::CurlHttpOptions o;
        o.connect_timeout_ms = 2000;
        o.low_speed_time_s = 1;
        return o;
    }

    void SetUp() override {
        Lineas().clear();
        platform::set_log_sink([](const std::string& l) { Lineas().push_back(l); });
        platform::services().http = &http;
        tb.step();
    }
    void TearDown() override { platform::set_log_sink(nullptr); }

    static std::vector<std::string>& Lineas() {
        static std::vector<std::string> l;
        return l;
    }

    // Runs frames until `listo` holds; false after ten seconds.
    bool Hasta(const std::function<bool()>& listo) {
        auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!listo()) {
            if (std::chrono::steady_clock::now() > limite) return false;
            tb.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Runs frames for a while, for things that must not happen.
    void Durante(std::chrono::milliseconds tiempo) {
        auto fin = std::chrono::steady_clock::now() + tiempo;
        while (std::chrono::steady_clock::now() < fin) {
            tb.step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    platform::testing::TestBackend tb{1.0f / 60};
    platform::CurlHttpClient http{tb.engine, Opciones()};
};
