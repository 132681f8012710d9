// velunora-server: a local stand-in of the app's server, serving the JSON API the
// app syncs from and the meditation audio it downloads.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <thread>

#include <pthread.h>
#include <sys/socket.h>

#include <curl/curl.h>
#include <httplib.h>

#include "guarded_server.h"
#include "options.h"
#include "push_service.h"
#include "server_context.h"
#include "server_setup.h"
#include "server_log.h"
#include "social_network.h"
#include "web_app_files.h"

namespace {

// SIGINT and SIGTERM stop the server from a thread of their own; a signal handler
// could not safely do it.
void stop_on_signals(httplib::Server& server, ServerContext& context) {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Done before the thread starts, so that it inherits the mask: sigwait needs the signals
    // blocked, or their default action would end the process first.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::thread([signals, &server, &context] {
        int received = 0;
        sigwait(&signals, &received);
        context.stopping = true;
        server.stop();
        // Idle keep-alive connections end on their own within seconds; do not wait.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        // Ends the process without running destructors or waiting for main, so a busy connection
        // cannot hold up the exit.
        std::_Exit(0);
    }).detach();
}

}  // namespace

// Sets up in dependency order: options, shared context, push service, routes, then the listening
// socket. Returns 2 for bad options, 1 when set-up or listening fails, and 0 after help or a
// normal stop.
int main(int argc, char** argv) {
    std::string error;
    auto options = parse_options(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "velunora-server: " << error << "\n";
        return 2;
    }
    if (options->help) {
        std::cout << usage_text();
        return 0;
    }

    std::unique_ptr<ServerContext> context;
    try {
        // The content files are checked while this is built, so a broken one ends the program
        // before a port is open. The media rate is multiplied by 1024: 2 becomes 2048.
        context.reset(new ServerContext{
            ContentStore::load(options->content_dir), MediaLibrary(options->media_dir),
            Accounts(std::filesystem::path(options->data_dir) / "registrations.sqlite",
                     static_cast<size_t>(options->max_registrations)),
            PeerRateLimit(options->registration_limit, std::chrono::seconds(options->registration_window)),
            static_cast<size_t>(options->media_rate) * 1024, {}});
    } catch (const std::exception& e) {
        std::cerr << "velunora-server: " << e.what() << "\n";
        return 1;
    }
    // Before any thread: the push sender's transfers need it set up.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Declared after `context`, which gets only a raw pointer to it, and before `server`: locals
    // go in reverse order, so the server is destroyed first, then the push service, then the
    // context.
    std::unique_ptr<PushService> push;
    try {
        const std::filesystem::path data(options->data_dir);
        // Without a key option the key file sits in the data directory. The database is the same
        // file that Accounts was given above.
        push = std::make_unique<PushService>(options->push_key.empty() ? data / "push-key.pem" : std::filesystem::path(options->push_key),
                                             data / "registrations.sqlite", options->push_subject,
                                             options->test_endpoints);
        context->push = push.get();
    } catch (const std::exception& e) {
        std::cerr << "velunora-server: " << e.what() << "\n";
        return 1;
    }

    SocialNetwork social(std::chrono::seconds(options->token_lifetime));
    GuardedServer server;
    configure_server(server, *context, social, options->test_endpoints);
    server.head_deadline = std::chrono::seconds(options->head_deadline);
    const bool web_app = add_web_app_routes(server, default_web_app_dir());
    stop_on_signals(server, *context);

    int port = options->port;
    // Port 0 asks the system for a free port and yields the one chosen, or -1 on failure; a fixed
    // port that fails becomes -1 too, so one test covers both.
    if (port == 0) {
        port = server.bind_to_any_port(options->host);
    } else if (!server.bind_to_port(options->host, port)) {
        port = -1;
    }
    if (port <= 0) {
        std::cerr << "velunora-server: cannot listen on " << options->host << ":" << options->port << "\n";
        return 1;
    }

    const bool v6 = options->host.find(':') != std::string::npos;
    // Printed after binding and flushed by endl, so a program that started this one can read the
    // real port from it.
    std::cout << "listening on " << (v6 ? "[" : "") << options->host << (v6 ? "]" : "") << ":" << port
              << std::endl;
    log_line("content from " + options->content_dir + ", media from " + context->media.root().string() +
             ", data in " + options->data_dir +
             (options->test_endpoints ? ", test endpoints on" : "") + (web_app ? ", the web app at /app/" : ""));

    return server.listen_after_bind() ? 0 : 1;
}
