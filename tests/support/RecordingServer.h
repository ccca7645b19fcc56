/*
 * A test and its python3 child exchange data through three files in one folder: the child's port
 * number, its log of requests, and the answers it is to give. The constructor clears those files,
 * starts the child and blocks until the port file appears, so Url() can be used once it returns.
 * AnswerWith() and Requests() open their file afresh on each call and cache nothing in the object.
 */
#pragma once
// Starts tests/support/recording_server.py on 127.0.0.1 for one test: the requests it received, and the
// status codes it answers with, in order. The server process is ended (by its pid) when the object goes.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testsupport {

struct RecordedRequest {
    std::string path;
    std::string contentType;
    std::string authorization;
    std::string body;
};

class RecordingServer {
public:
    explicit RecordingServer(const std::filesystem::path& folder) : folder_(folder) {
        std::filesystem::create_directories(folder_);
        // Files of an earlier run must go before the child starts: the wait below takes the mere
        // existence of "port" as the start signal, and old log lines would turn up in Requests().
        std::filesystem::remove(folder_ / "port");
        std::filesystem::remove(folder_ / "requests.jsonl");
        std::filesystem::remove(folder_ / "statuses");
        const std::string script = std::string(SKIMMER_SOURCE_DIR) + "/tests/support/recording_server.py";
        const std::string portFile = (folder_ / "port").string();
        const std::string logFile = (folder_ / "requests.jsonl").string();
        const std::string statusFile = (folder_ / "statuses").string();
        // The array borrows the strings above, which must outlive the spawn call; the null pointer
        // ends the list.
        std::vector<const char*> argv = {"python3",       script.c_str(),     portFile.c_str(),
                                         logFile.c_str(), statusFile.c_str(), nullptr};
        const int rc =
            posix_spawnp(&pid_, "python3", nullptr, nullptr, const_cast<char**>(argv.data()), environ);
        if (rc != 0) {
            ADD_FAILURE() << "python3 could not be started";
            // A failed spawn leaves pid_ unspecified; 0 keeps the destructor from signalling.
            pid_ = 0;
            return;
        }
        // Waits at most 500 x 10 ms, about five seconds.
        for (int i = 0; i < 500 && !std::filesystem::exists(folder_ / "port"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        std::ifstream in(folder_ / "port");
        in >> port_;
        if (port_ <= 0) ADD_FAILURE() << "the recording server did not start";
    }
    ~RecordingServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            // Reaps the child, so no zombie stays behind while the test program runs on.
            waitpid(pid_, &status, 0);
        }
    }
    // A copy would signal and wait for the same pid a second time.
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

    int port() const { return port_; }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    // The next answers, in order: a status, optionally followed by a space and the reply body.
    void AnswerWith(const std::vector<std::string>& answers) const {
        // Opening truncates the file, so a call replaces the earlier list.
        std::ofstream out(folder_ / "statuses");
        for (const std::string& a : answers) out << a << "\n";
    }

    std::vector<RecordedRequest> Requests() const {
        std::vector<RecordedRequest> out;
        std::ifstream in(folder_ / "requests.jsonl");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            const auto j = nlohmann::json::parse(line);
            RecordedRequest r;
            r.path = j.value("path", "");
            // Both keys must be present, because operator[] on a const object does not add them; a
            // null value leaves the field empty.
            if (j["contentType"].is_string()) r.contentType = j["contentType"];
            if (j["authorization"].is_string()) r.authorization = j["authorization"];
            r.body = j.value("body", "");
            out.push_back(r);
        }
        return out;
    }

private:
    std::filesystem::path folder_;
    pid_t pid_ = 0;
    int port_ = 0;
};

// A port on 127.0.0.1 that nothing listens on (a connection there is refused).
inline std::string RefusingUrl() {
    return "http://127.0.0.1:9";
}

}  // namespace testsupport
