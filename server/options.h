#pragma once

#include <optional>
#include <string>
#include <vector>

// What the server was asked to do on its command line.
struct Options {
    std::string host = "127.0.0.1";
    int port = 8080;
    std::string content_dir;
    std::string media_dir;
    std::string data_dir;  // where the registrations are kept
    bool test_endpoints = false;
    int token_lifetime = 3600;  // seconds an access token of the social network lasts
    // Each peer may register at most `registration_limit` times in any
    // `registration_window` seconds; the store keeps at most `max_registrations` devices.
    int registration_limit = 20;
    int registration_window = 60;
    int max_registrations = 100000;
    int media_rate = 0;  // KiB per second for each /media/ answer; 0 for no limit
    int head_deadline = 10;     // seconds a client has to send a request's whole head
    // The VAPID key pair for Web Push (empty: push-key.pem in the data folder),
    // and the contact that push services see in its tokens.
    std::string push_key;
    std::string push_subject = "mailto:push@velunora.invalid";
    bool help = false;
};

// Reads the arguments after the program name. On a mistake, returns nothing and
// puts a one-line reason in `error`.
std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error);

std::string usage_text();
