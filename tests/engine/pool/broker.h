// SPDX-License-Identifier: GPL-3.0-or-later
// Debian's mosquitto for a test: a configuration in the test's folder, a
// free loopback port, started and stopped by its pid (again on the same port
// when the test wants it back). mosquitto_pub and mosquitto_passwd from
// mosquitto-clients and mosquitto stand in for a stranger on the broker.
#pragma once

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "child_program.h"

namespace corvan::engine::test {

// Runs a helper program to its end; true on exit status 0.
inline bool runToEnd(const std::vector<std::string>& argv) {
  harness::ChildProgram p(argv, {}, harness::ChildProgram::Errors::Merge);
  // Its output ends when it does.
  p.readUntil(std::chrono::seconds(30), [](const std::string&) { return false; });
  const int status = p.wait();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class MosquittoBroker {
 public:
  // extraConfig: lines added to the listener's (password_file, acl_file...).
  MosquittoBroker(std::filesystem::path folder, std::string extraConfig = "allow_anonymous true\n")
      : m_folder(std::move(folder)), m_port(harness::freeLoopbackPort()) {
    std::filesystem::create_directories(m_folder);
    // Run as root it would become the user "mosquitto" and lose the test's
    // private folder: it stays whoever runs the test.
    const passwd* self = ::getpwuid(::geteuid());
    std::ofstream(m_folder / "mosquitto.conf") << "per_listener_settings false\npersistence false\n"
                                               << "user " << (self ? self->pw_name : "mosquitto") << "\n"
                                               << "log_dest stderr\nlog_type all\n"
                                               << "listener " << m_port << " 127.0.0.1\n"
                                               << extraConfig;
  }

  static bool installed() { return ::access("/usr/sbin/mosquitto", X_OK) == 0; }

  // Starts it and waits until it listens; false (its output in text()) if it did not.
  // Its log goes to stderr, which is not buffered.
  bool start() {
    m_process = std::make_unique<harness::ChildProgram>(
        std::vector<std::string>{"/usr/sbin/mosquitto", "-c", (m_folder / "mosquitto.conf").string()},
        std::vector<std::string>{}, harness::ChildProgram::Errors::Merge);
    return m_process->readUntil(std::chrono::seconds(10), [](const std::string& t) {
      return t.find(" running") != std::string::npos;
    });
  }
  void stop() { m_process.reset(); }
  std::string text() const { return m_process ? m_process->text() : std::string(); }

  int port() const { return m_port; }
  std::string url() const { return "mqtt://127.0.0.1:" + std::to_string(m_port); }

  // A mosquitto password file with one user.
  bool addUser(const std::filesystem::path& file, const std::string& user, const std::string& password) const {
    std::vector<std::string> argv{"/usr/bin/mosquitto_passwd", "-b"};
    if (!std::filesystem::exists(file)) argv.push_back("-c");
    argv.insert(argv.end(), {file.string(), user, password});
    return runToEnd(argv);
  }

  // Publishes the bytes of `payload` under `topic` as an anonymous stranger.
  bool publish(const std::string& topic, const std::string& payload) const {
    const auto file = m_folder / ("payload-" + std::to_string(m_published++));
    std::ofstream(file, std::ios::binary) << payload;
    return runToEnd({"/usr/bin/mosquitto_pub", "-h", "127.0.0.1", "-p", std::to_string(m_port), "-V", "5", "-t", topic,
                "-f", file.string()});
  }

 private:
  std::filesystem::path m_folder;
  int m_port;
  mutable int m_published = 0;
  std::unique_ptr<harness::ChildProgram> m_process;
};

}  // namespace corvan::engine::test
