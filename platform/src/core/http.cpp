#include "plat/http.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>
#include <mutex>

#include "plat/text.h"

namespace plat {
namespace {

// The host part of "scheme://host[:port]/..." or "scheme://[v6]:port/...".
std::string host_of(const std::string& address) {
    const std::size_t start = address.find("://");
    if (start == std::string::npos) return std::string();
    std::size_t begin = start + 3;
    std::size_t end = address.find_first_of("/?#", begin);
    std::string authority = address.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    std::string host;
    std::string port;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) return std::string();
        host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return std::string();
            port = authority.substr(close + 2);
        }
    } else {
        const std::size_t colon = authority.find(':');
        host = authority.substr(0, colon);
        if (colon != std::string::npos) port = authority.substr(colon + 1);
    }
    for (char c : port)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::string();
    return host;
}

// localhost, ::1 or a dotted 127.x.y.z address (not a name that merely starts so).
bool is_loopback(const std::string& host) {
    const std::string h = lower_ascii(host);
    if (h == "localhost" || h == "::1") return true;
    if (h.rfind("127.", 0) != 0) return false;
    int parts = 2;  // "127" and the part being read
    int digits = 0;
    for (std::size_t i = 4; i < h.size(); ++i) {
        if (h[i] == '.') {
            if (digits == 0) return false;
            ++parts;
            digits = 0;
        } else if (std::isdigit(static_cast<unsigned char>(h[i])) && ++digits <= 3) {
        } else {
            return false;
        }
    }
    return parts == 4 && digits > 0;
}

struct FirstLine {
    std::string text;
    bool complete = false;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* line = static_cast<FirstLine*>(user);
    const std::size_t bytes = size * count;
    for (std::size_t i = 0; i < bytes; ++i) {
        if (data[i] == '\n') {
            line->complete = true;
            return 0;  // the rest is not needed: stop the transfer
        }
        // A first line this long is not an answer of the update server.
        if (line->text.size() >= 4096) {
            line->complete = true;
            return 0;
        }
        line->text.push_back(data[i]);
    }
    return bytes;
}

void global_init() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

bool http_address_allowed(const std::string& address, std::string* reason) {
    const std::string a = lower_ascii(address);
    if (a.rfind("https://", 0) == 0 && !host_of(address).empty()) return true;
    if (a.rfind("http://", 0) == 0 && is_loopback(host_of(address))) return true;
    if (reason) *reason = "only https addresses are asked: \"" + address + "\"";
    return false;
}

HttpLine http_first_line(const std::string& address, int timeout_seconds) {
    HttpLine result;
    std::string reason;
    if (!http_address_allowed(address, &reason)) {
        result.status = HttpLine::Status::refused;
        result.error = reason;
        return result;
    }
    global_init();
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        result.error = "the web client could not be started";
        return result;
    }
    FirstLine line;
    char error[CURL_ERROR_SIZE] = {};
    curl_slist* headers = curl_slist_append(nullptr, "Cache-Control: no-cache");
    curl_easy_setopt(curl.get(), CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, long(timeout_seconds));
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, long(timeout_seconds));
    curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &line);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, error);
    const CURLcode code = curl_easy_perform(curl.get());
    curl_slist_free_all(headers);

    if (code == CURLE_OK || (code == CURLE_WRITE_ERROR && line.complete)) {
        if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
        result.status = HttpLine::Status::ok;
        result.line = line.text;
        return result;
    }
    const bool unreachable = code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_RESOLVE_PROXY ||
                             code == CURLE_COULDNT_CONNECT;
    result.status = unreachable ? HttpLine::Status::unreachable : HttpLine::Status::failed;
    result.error = error[0] ? std::string(error) : std::string(curl_easy_strerror(code));
    return result;
}

}  // namespace plat
