// The download of a large meditation through the app's real path
// (TemaMeditacion::DescargarAudios: the request service, the HTTP client's
// file sink, the check, the atomic rename into the audio folder and the
// player loading the file), in a frame loop paced like the desktop app's,
// against curl(1) writing the same file to the same disk, interleaved run by
// run. Reports median throughputs and their ratio, the peak memory over the
// idle size, and the longest gap between frames while a download completes.
#include <SDL2/SDL.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "catalogue/tema_meditacion.h"
#include "platform/desktop/late/audio/desktop_audio.h"
#include "platform/desktop/late/net/curl_http_client.h"
#include "platform/desktop/stores/sqlite_preference_store.h"
#include "platform/engine/engine.h"
#include "platform/log.h"
#include "platform/services.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct Server {
    pid_t pid = -1;
    std::string base;
    ~Server() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Starts the local server on a free port; its first line names the port.
bool start_server(Server& s) {
    int out[2];
    if (pipe(out) != 0) return false;
    s.pid = fork();
    if (s.pid == 0) {
        // Goes with us even when we crash.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        std::freopen("/dev/null", "w", stderr);
        execl(VELUNORA_SERVER_BINARY, VELUNORA_SERVER_BINARY, "--port", "0", "--test-endpoints", nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (line.size() < 200 && read(out[0], &c, 1) == 1 && c != '\n') line += c;
    std::thread([fd = out[0]] {
        char buf[4096];
        while (read(fd, buf, sizeof buf) > 0) {
        }
        close(fd);
    }).detach();
    const std::string prefix = "listening on ";
    if (line.rfind(prefix, 0) != 0) return false;
    s.base = "http://" + line.substr(prefix.size());
    return true;
}

long status_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string key;
    while (in >> key) {
        if (key == field) {
            long kb = 0;
            in >> kb;
            return kb;
        }
        in.ignore(1 << 16, '\n');
    }
    return -1;
}

// Lets VmHWM start again from the current size, so each run has its own peak.
bool reset_peak() { return bool(std::ofstream("/proc/self/clear_refs") << "5"); }

struct Run {
    double seconds = 0;
    double peak_mib = 0;       // app: growth over the idle size; curl: its whole process
    double longest_gap_ms = 0;  // app: between two frames, from the last 5 % of the body on
    bool ok = false;
};

// Frames at 60 per second, as the desktop app runs them while a routine is
// under way; a task posted from another thread (the finished transfer) wakes
// the loop at once, as an SDL event wakes the app's.
struct FrameLoop {
    explicit FrameLoop(platform::Engine& e) : engine(e) {
        engine.set_wake_hook([this] {
            std::lock_guard l(mutex);
            pending = true;
            cv.notify_one();
        });
    }
    ~FrameLoop() { engine.set_wake_hook({}); }

    // `watch()` says whether frame gaps count from now on.
    template <class Done, class Watch>
    double run(Done done, Watch watch) {
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
        auto next = Clock::now() + period;
        auto last = Clock::now();
        double longest = 0;
        for (;;) {
            const auto start = Clock::now();
            if (watch()) longest = std::max(longest, std::chrono::duration<double, std::milli>(start - last).count());
            last = start;
            engine.frame(1.0f / 60);
            if (done()) {
                longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - last).count());
                return longest;
            }
            {
                std::unique_lock l(mutex);
                cv.wait_until(l, next, [this] { return pending; });
                pending = false;
            }
            auto now = Clock::now();
            if (now >= next) next = std::max(next + period, now);
        }
    }

    platform::Engine& engine;
    std::mutex mutex;
    std::condition_variable cv;
    bool pending = false;
};

Run app_download(platform::Engine& engine, TemaMeditacion& tema, const fs::path& file, std::size_t expected) {
    Meditacion& m = tema.meditaciones.front();
    std::error_code ec;
    fs::remove(file, ec);
    m.setUrlAudioAnterior("");
    m.LiberarAudio();

    FrameLoop loop(engine);
    const bool peak_reset = reset_peak();
    const long before = status_kb("VmRSS:");
    bool done = false, failed = false;
    float progress = 0;
    Run r;
    const auto t0 = Clock::now();
    tema.DescargarAudios([&](int i, int n) { done = done || i == n; }, [&](float p) { progress = p; },
                         [&](FalloDescarga) { failed = true; });
    r.longest_gap_ms = loop.run([&] { return done || failed; }, [&] { return progress >= 0.95f; });
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.peak_mib = double((peak_reset ? status_kb("VmHWM:") : 0) - before) / 1024;
    r.ok = done && !failed && fs::file_size(file, ec) == expected && m.estaCargado;
    return r;
}

Run curl_download(const std::string& url, const fs::path& file) {
    std::error_code ec;
    fs::remove(file, ec);
    Run r;
    const auto t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execlp("curl", "curl", "-s", "-f", "-o", file.c_str(), url.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.peak_mib = double(usage.ru_maxrss) / 1024;
    return r;
}

template <class F>
double median(const std::vector<Run>& runs, F key) {
    std::vector<double> v;
    for (const auto& r : runs) v.push_back(key(r));
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

const char* verdict(bool met) { return met ? "" : "  ** TARGET MISSED **"; }

// Interleaved runs of one size; false when a download failed.
bool measure(platform::Engine& engine, TemaMeditacion& tema, const Server& server, const fs::path& folder, int mb,
             int runs, double& worst_gap, bool report = true) {
    const std::string url = server.base + "/test/big?mp3=1&mb=" + std::to_string(mb);
    const std::size_t size = std::size_t(mb) << 20;
    Meditacion& m = tema.meditaciones.front();
    m.urlAudio = url;
    const fs::path app_file = folder / m.nombreAudioFile();
    const fs::path curl_file = folder / "curl.mp3";

    std::vector<Run> app, ref;
    for (int i = 0; i < runs; ++i) {
        // Each goes first in turn, so neither always finds the disk busier.
        if (i % 2) ref.push_back(curl_download(url, curl_file));
        app.push_back(app_download(engine, tema, app_file, size));
        if (i % 2 == 0) ref.push_back(curl_download(url, curl_file));
        if (!app.back().ok || !ref.back().ok) {
            std::fprintf(stderr, "bench_download: a %d MiB download failed (%s)\n", mb, app.back().ok ? "curl" : "app");
            return false;
        }
    }
    std::error_code ec;
    fs::remove(app_file, ec);
    fs::remove(curl_file, ec);

    if (!report) return true;
    auto seconds = [](const Run& r) { return r.seconds; };
    auto peak = [](const Run& r) { return r.peak_mib; };
    const double app_s = median(app, seconds), ref_s = median(ref, seconds);
    const double ratio = ref_s / app_s, growth = median(app, peak);
    for (const Run& r : app) worst_gap = std::max(worst_gap, r.longest_gap_ms);
    std::printf("download %d MiB into the audio folder (median of %d, interleaved with curl -o to the same disk): "
                "app %.0f MiB/s, curl %.0f MiB/s, ratio %.2f (target >= 0.9)%s\n",
                mb, runs, mb / app_s, mb / ref_s, ratio, verdict(ratio >= 0.9));
    std::printf("download %d MiB peak memory: app +%.1f MiB over idle (target <= +40 MiB)%s, curl %.1f MiB in all\n",
                mb, growth, verdict(growth <= 40), median(ref, peak));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5, mb = 200, big_mb = 1024, big_runs = 3;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--mb")) mb = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--big-mb")) big_mb = std::max(0, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--big-runs")) big_runs = std::max(1, std::atoi(argv[i + 1]));
    }
    Server server;
    if (!start_server(server)) {
        std::fprintf(stderr, "bench_download: the local server did not start\n");
        return 1;
    }
    // The audio folder and curl's file side by side, on the temporary disk.
    std::string templ = (fs::temp_directory_path() / "velunora-bench-download-XXXXXX").string();
    if (!mkdtemp(templ.data())) return 1;
    const fs::path folder = templ;

    platform::set_log_sink([](const std::string&) {});
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return 1;
    }
    int status = 0;
    {
        platform::Engine engine;
        platform::SqlitePreferenceStore preferences((folder / "preferences.db").string());
        platform::Services& s = platform::services();
        s.engine = &engine;
        s.preferences = &preferences;
        s.settings.data_dir = folder.string();
        platform::DesktopAudio audio(s, {});
        platform::CurlHttpClient http(engine);
        s.http = &http;
        engine.frame(0);

        TemaMeditacion tema;
        tema.id = "bench";
        Meditacion m;
        m.temaID = "bench";
        m.id = "1";
        m.nombre = "Meditación larga";
        tema.meditaciones.push_back(m);

        double worst_gap = 0;
        // A first run warms the connection path and the page cache.
        double ignored = 0;
        const bool ok = measure(engine, tema, server, folder, std::min(mb, 16), 1, ignored, false) &&
                        measure(engine, tema, server, folder, mb, runs, worst_gap) &&
                        (big_mb == 0 || measure(engine, tema, server, folder, big_mb, big_runs, ignored));
        if (ok)
            std::printf("download %d MiB completing: longest frame %.1f ms (target <= 50 ms)%s\n", mb, worst_gap,
                        verdict(worst_gap <= 50));
        status = ok ? 0 : 1;
        s.http = nullptr;
        engine.clear();
        platform::services() = {};
    }
    SDL_Quit();
    std::error_code ec;
    fs::remove_all(folder, ec);
    return status;
}
