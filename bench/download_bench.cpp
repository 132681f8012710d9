// A large download through the app's request service, in a frame loop paced
// like the desktop app's, against curl(1) fetching the same file in the same
// run. Reports the median throughput of both and their peak memory.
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

#include "net/mi_servicio_data.h"
#include "platform/desktop/late/net/curl_http_client.h"
#include "platform/engine/engine.h"
#include "platform/services.h"

namespace {

using Clock = std::chrono::steady_clock;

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
    long peak_kb = 0;  // app: growth over the size before the run; curl: whole process
    bool ok = false;
};

// Frames at 60 per second, as the desktop app runs them while a routine is
// under way. With `woken`, a task posted from another thread (the finished
// transfer) runs its frame at once instead of at the next frame's time.
struct FrameLoop {
    explicit FrameLoop(platform::Engine& e, bool woken) : engine(e) {
        if (woken)
            engine.set_wake_hook([this] {
                std::lock_guard l(mutex);
                pending = true;
                cv.notify_one();
            });
    }
    ~FrameLoop() { engine.set_wake_hook({}); }

    template <class Done>
    void run(Done done) {
        const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60));
        auto next = Clock::now() + period;
        for (;;) {
            engine.frame(1.0f / 60);
            if (done()) return;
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

Run app_download(platform::Engine& engine, bool woken, const std::string& url, std::size_t expected) {
    FrameLoop loop(engine, woken);
    bool peak_reset = reset_peak();
    long before = status_kb("VmRSS:");
    Run r;
    std::optional<std::string> error;
    float last_progress = 0;
    const std::string file = std::filesystem::temp_directory_path() / "velunora-bench-download.bin";

    auto t0 = Clock::now();
    MiServicioData::GET_AUDIO(
        url, file, [&](std::string e) { error = std::move(e); }, [&](float p) { last_progress = p; });
    loop.run([&] { return error.has_value(); });
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    std::error_code ec;
    r.ok = error->empty() && std::filesystem::file_size(file, ec) == expected && last_progress == 1.0f;
    std::filesystem::remove(file, ec);
    r.peak_kb = (peak_reset ? status_kb("VmHWM:") : 0) - before;
    return r;
}

Run curl_download(const std::string& url) {
    Run r;
    auto t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        execlp("curl", "curl", "-s", "-f", "-o", "/dev/null", url.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    r.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    r.peak_kb = usage.ru_maxrss;
    return r;
}

template <class F>
double median(std::vector<Run> runs, F key) {
    std::vector<double> v;
    for (auto& r : runs) v.push_back(key(r));
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 7;
    int mb = 50;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--runs")) runs = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--mb")) mb = std::max(1, std::atoi(argv[i + 1]));
    }
    Server server;
    if (!start_server(server)) {
        std::fprintf(stderr, "bench_download: the local server did not start\n");
        return 1;
    }
    const std::string url = server.base + "/test/big?mb=" + std::to_string(mb);
    const std::size_t size = std::size_t(mb) << 20;

    platform::Engine engine;
    platform::Services& s = platform::services();
    s.engine = &engine;
    {
        platform::CurlHttpClient http(engine);
        s.http = &http;
        engine.frame(0);
        app_download(engine, false, url, size);  // warm the connection path and the page cache
        curl_download(url);

        std::vector<Run> paced, woken, ref;
        for (int i = 0; i < runs; ++i) {
            paced.push_back(app_download(engine, false, url, size));
            woken.push_back(app_download(engine, true, url, size));
            ref.push_back(curl_download(url));
            if (!paced.back().ok || !woken.back().ok || !ref.back().ok) {
                std::fprintf(stderr, "bench_download: a download failed\n");
                return 1;
            }
        }
        auto seconds = [](const Run& r) { return r.seconds; };
        auto peak = [](const Run& r) { return double(r.peak_kb) / 1024; };
        const double ref_s = median(ref, seconds);
        for (auto* runs_of : {&paced, &woken}) {
            const double app_s = median(*runs_of, seconds);
            std::printf("download %d MiB, frames %s (median of %d): app %.0f MiB/s, curl %.0f MiB/s, "
                        "ratio %.2f (target >= 0.9)\n",
                        mb, runs_of == &paced ? "at 60/s" : "at 60/s or on a posted result", runs, mb / app_s,
                        mb / ref_s, ref_s / app_s);
        }
        std::printf("download %d MiB peak memory: app +%.1f MiB over its size before (target <= %d + 40), "
                    "curl %.1f MiB in all\n",
                    mb, std::max(median(paced, peak), median(woken, peak)), mb, median(ref, peak));
        s.http = nullptr;
    }
    engine.clear();
    s.engine = nullptr;
    return 0;
}
