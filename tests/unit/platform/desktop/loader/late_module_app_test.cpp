// The real app with and without its module of late backends, to the main
// menu: with it the menu's music plays; without it the app runs as before,
// silently, and says why.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr const char* kModuleError = "cannot load the module";

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether the raw 16-bit output holds anything but silence.
bool audible(const fs::path& raw) {
    std::string bytes = read_file(raw);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        if (bytes[i] != 0 || bytes[i + 1] != 0) return true;
    return false;
}

class LateModuleApp : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("late_module_app_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        std::ofstream(dir_ / "menu.script") << "set-pref RegistroTutorial 1\n"
                                               "wait-for MainMenu/BtnAudio 4\n"
                                               "expect-screen MainMenu\n"
                                               "wait 0.5\n"
                                               "quit\n";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Runs `app` to the main menu, its sound going to audio.raw; the exit status.
    int run(const fs::path& app) {
        std::vector<std::string> args{app.string(),   "--headless",
                                      "--fixed-dt",   "0.016",
                                      "--data-dir",   (dir_ / "data").string(),
                                      "--log",        (dir_ / "app.log").string(),
                                      "--script",     (dir_ / "menu.script").string()};
        // SDL's disk driver writes what would have been heard; the rasters
        // are cached apart from the user's.
        std::vector<std::string> env{"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + (dir_ / "audio.raw").string(),
                                     "XDG_CACHE_HOME=" + (dir_ / "cache").string()};
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            if (v.rfind("SDL_AUDIODRIVER=", 0) && v.rfind("SDL_DISKAUDIOFILE=", 0) && v.rfind("XDG_CACHE_HOME=", 0))
                env.push_back(v);
        }
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        for (auto& e : env) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return -1;
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
};

TEST_F(LateModuleApp, WithTheModuleTheMenuPlaysItsMusic) {
    ASSERT_EQ(run(VELUNORA_APP_BINARY), 0) << read_file(dir_ / "app.log");
    std::string log = read_file(dir_ / "app.log");
    EXPECT_EQ(log.find(kModuleError), std::string::npos) << log;
    EXPECT_TRUE(audible(dir_ / "audio.raw"));
}

TEST_F(LateModuleApp, WithoutTheModuleTheAppRunsSilentlyAndSaysWhy) {
    // A copy of the binary alone in a folder has no module beside it.
    fs::path lone = dir_ / "bin" / fs::path(VELUNORA_APP_BINARY).filename();
    fs::create_directories(lone.parent_path());
    fs::copy_file(VELUNORA_APP_BINARY, lone);
    ASSERT_EQ(run(lone), 0) << read_file(dir_ / "app.log");
    std::string log = read_file(dir_ / "app.log");
    EXPECT_NE(log.find(kModuleError), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(dir_ / "audio.raw") && audible(dir_ / "audio.raw"));
}

}  // namespace
