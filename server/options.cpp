/*
 * Turns the command line into an Options value: defaults come first, then the arguments are read
 * from left to right and overwrite them. A repeated option replaces its earlier value, and the
 * first mistake ends the parsing with a reason for the user. Numbers are checked in full here,
 * while folder and file names are not looked up on disk. The folder defaults are macros that the
 * build may define, and the help text is put together from the same macros, so both show the same
 * folders.
 */
#include "options.h"

#include <charconv>

#ifndef VELUNORA_SERVER_CONTENT_DIR
// A build that defines this, or either of the two macros below, must give a quoted string literal,
// since usage_text() joins it to its neighbours at compile time.
#define VELUNORA_SERVER_CONTENT_DIR "content"
#endif
#ifndef VELUNORA_SERVER_MEDIA_DIR
#define VELUNORA_SERVER_MEDIA_DIR "media"
#endif
#ifndef VELUNORA_SERVER_DATA_DIR
#define VELUNORA_SERVER_DATA_DIR "server-data"
#endif

namespace {

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "80x" reads 80 but leaves `end` short of the end and fails. "99999" fits an int and is then
// stopped by the range. `port` is written only on success, so a failure leaves the default in
// place.
bool parse_port(const std::string& text, int& port) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 65535) return false;
    port = value;
    return true;
}

// A whole number from `low` up; on a mistake, the reason goes in `error`.
bool parse_count(const std::string& option, const std::string& text, int low, int& out, std::string& error) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text too large for an int, such as "99999999999", sets `ec` and so gets the same message as
    // text that is no number. Empty text fails the same way.
    if (ec != std::errc() || end != text.data() + text.size() || value < low) {
        error = option + " wants a whole number, at least " + std::to_string(low) + ", not \"" + text + "\"";
        return false;
    }
    out = value;
    return true;
}

}  // namespace

std::optional<Options> parse_options(const std::vector<std::string>& args, std::string& error) {
    Options options;
    options.content_dir = VELUNORA_SERVER_CONTENT_DIR;
    options.media_dir = VELUNORA_SERVER_MEDIA_DIR;
    options.data_dir = VELUNORA_SERVER_DATA_DIR;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the argument after the current one and moves `i` onto it, so the loop does not
        // read the value as an option next. The text itself is not examined: in "--host --port",
        // "--port" becomes the host. A null result means `error` is already filled in, and callers
        // just return. The pointer refers into `args`, so nothing is copied until a field is
        // assigned.
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        // Help does not end the loop, so a mistake in a later argument still makes the whole parse
        // fail.
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--test-endpoints") {
            options.test_endpoints = true;
        } else if (arg == "--port") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            if (!parse_port(*v, options.port)) {
                error = "--port wants a number from 0 to 65535, not \"" + *v + "\"";
                return std::nullopt;
            }
        } else if (arg == "--token-lifetime" || arg == "--head-deadline") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            int seconds = 0;
            auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), seconds);
            // The lower bound of 1 applies to both options of this branch; the field to set is
            // chosen only after the value has passed.
            if (ec != std::errc() || end != v->data() + v->size() || seconds < 1) {
                error = arg + " wants a number of seconds, at least 1, not \"" + *v + "\"";
                return std::nullopt;
            }
            (arg == "--head-deadline" ? options.head_deadline : options.token_lifetime) = seconds;
        } else if (arg == "--registration-limit" || arg == "--registration-window" ||
                   arg == "--max-registrations" || arg == "--media-rate") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            // The last arm stands for --media-rate without testing for it. An option added to the
            // condition above needs its own arm here, or its value would land in `media_rate`.
            int* target = arg == "--registration-limit"    ? &options.registration_limit
                          : arg == "--registration-window" ? &options.registration_window
                          : arg == "--max-registrations"   ? &options.max_registrations
                                                           : &options.media_rate;
            // Zero is accepted for the rate alone, where it means no limit; the three registration
            // options start at 1.
            if (!parse_count(arg, *v, arg == "--media-rate" ? 0 : 1, *target, error)) return std::nullopt;
        } else if (arg == "--host") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            // value() only makes sure that an argument exists, so an empty one, as from "" in a
            // shell, has to be caught here.
            if (v->empty()) {
                error = "--host wants an address";
                return std::nullopt;
            }
            options.host = *v;
        } else if (arg == "--content") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            options.content_dir = *v;
        } else if (arg == "--data") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            if (v->empty()) {
                error = "--data wants a folder";
                return std::nullopt;
            }
            options.data_dir = *v;
        } else if (arg == "--push-key") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            // An empty `push_key` in Options stands for the default file, so an empty argument is
            // refused instead of being taken for that.
            if (v->empty()) {
                error = "--push-key wants a file";
                return std::nullopt;
            }
            options.push_key = *v;
        } else if (arg == "--push-subject") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            // The check covers the prefix, in lower case, and the length, at most 256 bytes; the
            // rest of the address is taken as given.
            if (!(v->starts_with("mailto:") || v->starts_with("https://")) || v->size() > 256) {
                error = "--push-subject wants a mailto: or https:// address";
                return std::nullopt;
            }
            options.push_subject = *v;
        } else if (arg == "--media") {
            const std::string* v = value();
            if (!v) return std::nullopt;
            options.media_dir = *v;
        } else {
            // Arguments without dashes end up here too, as there are no positional ones. So does
            // "--port=80", because names are compared whole and values come as separate arguments.
            error = "unknown option \"" + arg + "\" (try --help)";
            return std::nullopt;
        }
    }
    return options;
}

// The folder defaults follow the build through the macros, but the other defaults are typed out in
// the text. Change them together with the initial values in Options.
std::string usage_text() {
    return "usage: velunora-server [options]\n"
           "\n"
           "A local stand-in of the Velunora app's server: the JSON API and the meditation audio.\n"
           "\n"
           "  --port P           port to listen on; 0 picks a free one (default 8080)\n"
           "  --host H           address to bind (default 127.0.0.1, loopback only)\n"
           "  --content DIR      authored content folder, holding server/*.json\n"
           "                     (default " VELUNORA_SERVER_CONTENT_DIR ")\n"
           "  --token-lifetime S seconds a social network access token lasts (default 3600)\n"
           "  --head-deadline S  seconds a client has to send a request's headers (default 10)\n"
           "  --media DIR        folder of the generated MP3 files\n"
           "                     (default " VELUNORA_SERVER_MEDIA_DIR ")\n"
           "  --data DIR         folder of the server's own files (the registrations)\n"
           "                     (default " VELUNORA_SERVER_DATA_DIR ")\n"
           "  --registration-limit N   registrations one peer may make in a window (default 20)\n"
           "  --registration-window S  that window, in seconds (default 60)\n"
           "  --max-registrations N    devices the registrations store keeps (default 100000)\n"
           "  --media-rate K     at most K KiB per second for each /media/ answer (default 0: no limit)\n"
           "  --push-key FILE    the Web Push (VAPID) key pair, made there when missing\n"
           "                     (default push-key.pem in the data folder)\n"
           "  --push-subject URI the contact push services see (default mailto:push@velunora.invalid)\n"
           "  --test-endpoints   also serve /test/... (misbehaving downloads, echo, status codes)\n"
           "  --help             show this text\n"
           "\n"
           "The first line written to standard output is \"listening on HOST:PORT\".\n";
}
