#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "support/http_file_server.h"
#include "support/test_files.h"

namespace testing_support {

namespace {

std::string PercentDecoded(const std::string& text) {
    std::string decoded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() &&
            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}

std::string ContentType(const std::filesystem::path& file) {
    static const std::map<std::string, std::string> kTypes = {
        {".htm", "text/html"},   {".html", "text/html"}, {".js", "text/javascript"},
        {".css", "text/css"},    {".png", "image/png"},  {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"}, {".mp4", "video/mp4"},  {".webm", "video/webm"},
        {".ogv", "video/ogg"},   {".ogg", "video/ogg"}};
    const auto type = kTypes.find(file.extension().string());
    return type == kTypes.end() ? "application/octet-stream" : type->second;
}

// The header's value, or empty; names compared without case.
std::string HeaderValue(const std::string& request, const std::string& name) {
    std::size_t at = request.find("\r\n");
    while (at != std::string::npos && at + 2 < request.size()) {
        const std::size_t end = request.find("\r\n", at + 2);
        const std::string line = request.substr(at + 2, end - at - 2);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos && colon == name.size() &&
            std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            const std::size_t value = line.find_first_not_of(' ', colon + 1);
            return value == std::string::npos ? std::string() : line.substr(value);
        }
        at = end;
    }
    return {};
}

void SendAll(int client, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // A browser that hangs up early must not end the test with SIGPIPE.
        const ssize_t wrote = send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (wrote <= 0) return;
        sent += static_cast<std::size_t>(wrote);
    }
}

std::string Response(const std::string& status, const std::string& headers, const std::string& body,
                     bool withBody) {
    return "HTTP/1.1 " + status + "\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           (withBody ? body : std::string());
}

// The file's answer to a GET or HEAD, a byte range of it where one is asked
// for (as browsers do for videos).
std::string FileResponse(const std::filesystem::path& file, const std::string& request,
                         bool withBody) {
    const std::string bytes = ReadBytes(file);
    const std::string type = "Content-Type: " + ContentType(file) + "\r\nAccept-Ranges: bytes\r\n";
    const std::string range = HeaderValue(request, "Range");
    std::size_t first = 0, last = 0;
    char dash = 0;
    if (range.starts_with("bytes=") && !bytes.empty()) {
        const std::string bounds = range.substr(6);
        const std::size_t minus = bounds.find('-');
        try {
            first = std::stoull(bounds.substr(0, minus));
            last = minus + 1 < bounds.size() ? std::stoull(bounds.substr(minus + 1))
                                             : bytes.size() - 1;
            dash = '-';
        } catch (const std::exception&) {
            dash = 0;
        }
    }
    if (dash == 0) return Response("200 OK", type, bytes, withBody);
    if (first >= bytes.size() || last < first) {
        return Response("416 Range Not Satisfiable",
                        "Content-Range: bytes */" + std::to_string(bytes.size()) + "\r\n", "",
                        withBody);
    }
    last = std::min(last, bytes.size() - 1);
    return Response("206 Partial Content",
                    type + "Content-Range: bytes " + std::to_string(first) + "-" +
                        std::to_string(last) + "/" + std::to_string(bytes.size()) + "\r\n",
                    bytes.substr(first, last - first + 1), withBody);
}

}  // namespace

std::string UrlPath(const std::string& bytes) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url;
    for (unsigned char byte : bytes) {
        if (std::isalnum(byte) || byte == '/' || byte == '-' || byte == '.' || byte == '_' ||
            byte == '~') {
            url += static_cast<char>(byte);
        } else {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 0x0F];
        }
    }
    return url;
}

HttpFileServer::HttpFileServer(std::filesystem::path folder) : folder_(std::move(folder)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(listener_, 64) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { Accept(); });
}

HttpFileServer::~HttpFileServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // Wakes the accept call; the acceptor then ends, and the connections'
    // threads end once they see the server stopping.
    shutdown(listener_, SHUT_RDWR);
    acceptor_.join();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return connections_ == 0; });
    close(listener_);
}

std::string HttpFileServer::Url(const std::string& fileName) const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + UrlPath(fileName);
}

void HttpFileServer::SetAnswer(const std::string& fileName, Answer answer) {
    std::lock_guard lock(mutex_);
    answers_[fileName] = answer;
}

void HttpFileServer::FailTimes(const std::string& fileName, int times) {
    std::lock_guard lock(mutex_);
    failures_[fileName] = times;
}

int HttpFileServer::Requests(const std::string& fileName) const {
    std::lock_guard lock(mutex_);
    const auto count = requests_.find(fileName);
    return count == requests_.end() ? 0 : count->second;
}

std::vector<std::string> HttpFileServer::Targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
}

int HttpFileServer::HeldNow() const {
    std::lock_guard lock(mutex_);
    return held_;
}

void HttpFileServer::Accept() {
    for (;;) {
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        std::lock_guard lock(mutex_);
        if (stopping_) {
            close(client);
            return;
        }
        ++connections_;
        // Detached: the destructor waits for the count to fall to zero.
        std::thread([this, client] {
            Handle(client);
            close(client);
            std::lock_guard done(mutex_);
            --connections_;
            changed_.notify_all();
        }).detach();
    }
}

void HttpFileServer::Handle(int client) {
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos) {
        pollfd readable{client, POLLIN, 0};
        // A client that connects and says nothing (a browser's spare
        // connection) is let go after a while.
        if (poll(&readable, 1, 10000) <= 0) return;
        const ssize_t got = read(client, buffer, sizeof buffer);
        if (got <= 0) return;
        request.append(buffer, static_cast<std::size_t>(got));
    }
    const bool get = request.starts_with("GET /");
    const bool head = request.starts_with("HEAD /");
    if (!get && !head) {
        SendAll(client, Response("405 Method Not Allowed", "", "", true));
        return;
    }
    const std::size_t start = request.find('/');
    const std::string target =
        PercentDecoded(request.substr(start, request.find(' ', start) - start));
    const std::string name = target.substr(1, target.find_first_of("?#") - 1);

    Answer answer = Answer::Serve;
    bool fail = false;
    {
        std::lock_guard lock(mutex_);
        targets_.push_back(target);
        ++requests_[name];
        if (const auto set = answers_.find(name); set != answers_.end()) answer = set->second;
        if (auto failing = failures_.find(name);
            failing != failures_.end() && failing->second > 0) {
            --failing->second;
            fail = true;
        }
    }
    if (answer == Answer::Stall) {
        Hold(client);
        return;
    }
    const std::filesystem::path file = folder_ / name;
    if (fail) {
        SendAll(client, Response("503 Service Unavailable", "", "", get));
    } else if (answer == Answer::Serve && !name.empty() && name.find('/') == std::string::npos &&
               name != "." && name != ".." && std::filesystem::is_regular_file(file)) {
        SendAll(client, FileResponse(file, request, get));
    } else {
        SendAll(client, Response("404 Not Found", "", "", get));
    }
}

// Keeps the request open without a word until the client hangs up or the
// server goes.
void HttpFileServer::Hold(int client) {
    {
        std::lock_guard lock(mutex_);
        ++held_;
    }
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
        }
        pollfd readable{client, POLLIN, 0};
        if (poll(&readable, 1, 50) > 0) {
            char buffer[512];
            if (read(client, buffer, sizeof buffer) <= 0) break;
        }
    }
    std::lock_guard lock(mutex_);
    --held_;
}

}  // namespace testing_support
