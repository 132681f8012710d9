#pragma once

#include <string>

#include <httplib.h>

// The largest request body any route takes, however it is sent.
constexpr size_t kMaxRequestBody = 1024 * 1024;

// Registers `handler` for `method` (POST, PUT, PATCH or DELETE) on
// `pattern`, with the body read first and refused with 413 beyond
// kMaxRequestBody. The library (0.11) limits only bodies with a Content-Length;
// a chunked body would otherwise grow without end.
void on_body(httplib::Server& server, const std::string& method, const std::string& pattern,
             httplib::Server::Handler handler);
