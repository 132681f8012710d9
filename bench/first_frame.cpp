// Times a program from just before its exec to its first presented frame.
// The program writes CLOCK_MONOTONIC (ns) at its first present into the file
// named by VELUNORA_MARK_FIRST_FRAME; this prints the difference in
// microseconds. Teardown after that frame is not counted.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_first_frame PROGRAM [ARGS...]\n");
        return 2;
    }
    char dir[] = "/tmp/first-frame-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    std::string mark = std::string(dir) + "/mark";
    setenv("VELUNORA_MARK_FIRST_FRAME", mark.c_str(), 1);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    timespec t0{};
    clock_gettime(CLOCK_MONOTONIC, &t0);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[1], &actions, nullptr, argv + 1, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "cannot start %s\n", argv[1]);
        return 1;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    long long shown = 0;
    std::ifstream(mark) >> shown;
    std::remove(mark.c_str());
    rmdir(dir);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || shown <= 0) {
        std::fprintf(stderr, "%s did not show a frame\n", argv[1]);
        return 1;
    }
    long long start = (long long)t0.tv_sec * 1000000000LL + t0.tv_nsec;
    std::printf("%lld\n", (shown - start) / 1000);
    return 0;
}
