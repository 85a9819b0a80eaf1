#pragma once

#include <string>

// A small web client for the one question the program asks a server: fetch an
// address and read the first line of the reply.
namespace plat {

struct HttpLine {
    enum class Status : int {
        ok,            // line holds the reply's first line (may be empty)
        refused,       // the address is not one the program may ask (see http_address_allowed)
        unreachable,   // no connection could be made (no network, unknown host, refused)
        failed,        // the connection broke, timed out or the server answered badly
    };
    Status status = Status::failed;
    std::string line;   // without its line end
    std::string error;  // what went wrong, for the user, when status is not ok
};

// Only HTTPS, and plain HTTP to the loopback host (where nothing leaves the machine).
bool http_address_allowed(const std::string& address, std::string* reason = nullptr);

// GET without cache and without following redirects; the server's certificate is
// verified. Blocks up to timeout_seconds; safe to call from any thread.
HttpLine http_first_line(const std::string& address, int timeout_seconds = 30);

}  // namespace plat
