#pragma once

#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP file server on 127.0.0.1 for tests that need a web server and
// its failures: it serves the files of one folder (GET and HEAD, byte ranges
// for videos, no subfolders), and per file can answer 404, hold the request
// without ever answering, or fail a number of times before it serves. It
// counts what it was asked. Every connection has a thread of its own, so a
// held one holds nothing else; a held connection ends when the client hangs
// up or the server goes. POSIX only.

namespace testing_support {

// Bytes as a URL's path: letters, digits, "-._~" and "/" stay, every other
// byte is percent-encoded.
std::string UrlPath(const std::string& bytes);

class HttpFileServer {
  public:
    enum class Answer {
        Serve,     // the file, or 404 when there is none
        NotFound,  // 404 whether or not the file is there
        Stall,     // the request is read and never answered
    };

    explicit HttpFileServer(std::filesystem::path folder);
    ~HttpFileServer();
    HttpFileServer(const HttpFileServer&) = delete;
    HttpFileServer& operator=(const HttpFileServer&) = delete;

    // "http://127.0.0.1:PORT/" followed by the file's name, percent-encoded.
    std::string Url(const std::string& fileName) const;

    // How requests for the file are answered from now on.
    void SetAnswer(const std::string& fileName, Answer answer);
    // The next `times` requests for the file get 503, the ones after that
    // the file.
    void FailTimes(const std::string& fileName, int times);

    // Requests for the file so far, whatever their answer or query.
    int Requests(const std::string& fileName) const;
    // Every request's target ("/name.js?try=2"), percent-decoded, in the
    // order they came; a page can report to its test by asking for a name.
    std::vector<std::string> Targets() const;
    // Requests being held right now whose client has not hung up.
    int HeldNow() const;

  private:
    void Accept();
    void Handle(int client);
    void Hold(int client);

    std::filesystem::path folder_;
    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    int connections_ = 0;
    int held_ = 0;
    std::map<std::string, Answer> answers_;
    std::map<std::string, int> failures_;
    std::map<std::string, int> requests_;
    std::vector<std::string> targets_;
};

}  // namespace testing_support
