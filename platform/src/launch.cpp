// SPDX-License-Identifier: GPL-3.0-or-later
// Program start in place of WinExec. The command line never meets a shell:
// the program is looked up by name and the argument text travels as one
// argv element, so characters like ; $ ` | in a title or a file name stay
// plain text.
#include <corvan/platform/launch.h>

#include <corvan/platform/paths.h>
#include <corvan/platform/profile.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "text_util.h"

extern char** environ;

namespace corvan::platform {
namespace fs = std::filesystem;
using detail::equalsNoCase;
using detail::isBlank;

namespace {

std::mutex g_childrenMutex;
std::set<pid_t> g_children;

bool isExecutableFile(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// "CABINET.EXE" -> "CABINET"; other names stay.
std::string dropDosExtension(std::string_view name) {
  if (name.size() > 4) {
    std::string_view ext = name.substr(name.size() - 4);
    if (equalsNoCase(ext, ".EXE") || equalsNoCase(ext, ".PIF") || equalsNoCase(ext, ".COM")) {
      return std::string(name.substr(0, name.size() - 4));
    }
  }
  return std::string(name);
}

fs::path ownDir() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

// The suite's install folder for the programs it starts but a person does
// not (the compressor wrappers): lib/corvan beside the bin folder.
fs::path installDir() {
  const fs::path own = ownDir();
  return own.empty() ? fs::path() : own.parent_path() / "lib" / "corvan";
}

// name in dir without regard to case, when it is an executable file.
std::optional<fs::path> inDir(const fs::path& dir, const std::string& name) {
  if (dir.empty() || name.empty()) return std::nullopt;
  if (auto p = findNoCase(dir, name); p && isExecutableFile(*p)) return p;
  return std::nullopt;
}

std::vector<std::string> splitWords(std::string_view s) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && isBlank(s[i])) ++i;
    std::size_t start = i;
    while (i < s.size() && !isBlank(s[i])) ++i;
    if (i > start) words.emplace_back(s.substr(start, i - start));
  }
  return words;
}

// Looks a bare or DOS-style program name up in the suite's order.
std::optional<fs::path> lookUp(std::string_view programName, bool allowMapping,
                               std::vector<std::string>* mappedArgs) {
  std::string name(programName);
  bool hasDir = name.find('/') != std::string::npos || name.find('\\') != std::string::npos;
  if (hasDir) {
    fs::path p = fromStoredPath(name);
    std::string base = dropDosExtension(p.filename().string());
    for (const std::string& n : {p.filename().string(), base}) {
      if (auto found = inDir(p.parent_path().empty() ? fs::path("/") : p.parent_path(), n)) return found;
    }
    name = p.filename().string();
  }
  std::string bare = dropDosExtension(name);
  if (bare.empty()) return std::nullopt;

  if (allowMapping) {
    Profile ini = corvanIni();
    for (const std::string& key : {name, bare}) {
      if (!ini.hasKey("Programs", key)) continue;
      auto words = splitWords(ini.getString("Programs", key, "", 1023));
      if (words.empty()) return std::nullopt;
      auto target = lookUp(words.front(), false, nullptr);
      if (target && mappedArgs) mappedArgs->assign(words.begin() + 1, words.end());
      return target;
    }
  }

  // Programs live beside this program, in the suite's install folder or in
  // PATH; never in the suite folder or the current folder, where files from
  // the air may land (the browser works in the satellite folder).
  for (const fs::path& dir : {ownDir(), installDir()}) {
    if (auto p = inDir(dir, bare)) return p;
    if (auto p = inDir(dir, name)) return p;
  }
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (!rest.empty()) {
    std::size_t colon = rest.find(':');
    std::string_view dir = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    // An empty or relative entry would mean the current folder.
    if (dir.empty() || dir.front() != '/') continue;
    if (auto p = inDir(fs::path(std::string(dir)), bare)) return p;
  }
  return std::nullopt;
}

const char* showName(ShowState s) {
  switch (s) {
    case ShowState::Normal: return "normal";
    case ShowState::Minimized: return "minimized";
    case ShowState::MinNoActive: return "minnoactive";
    case ShowState::Show: return "show";
    case ShowState::Hidden: return "hidden";
  }
  return "normal";
}

}  // namespace

std::optional<fs::path> findProgram(std::string_view programName) {
  return lookUp(programName, true, nullptr);
}

LaunchResult winExec(std::string_view commandLine, ShowState show, const fs::path& workingDir) {
  LaunchResult result;
  std::string_view line = commandLine;
  while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
  std::size_t blank = line.find(' ');
  std::string_view program = line.substr(0, blank);
  std::optional<std::string_view> argsText;
  if (blank != std::string_view::npos) argsText = line.substr(blank + 1);

  std::vector<std::string> mapped;
  auto exe = lookUp(program, true, &mapped);
  if (!exe) {
    result.code = 2;  // file not found
    return result;
  }
  std::vector<std::string> args(mapped.begin(), mapped.end());
  if (argsText && !argsText->empty()) args.emplace_back(*argsText);
  return startProgram(*exe, args, show, workingDir);
}

LaunchResult startProgram(const fs::path& program, const std::vector<std::string>& args, ShowState show,
                          const fs::path& workingDir) {
  LaunchResult result;
  if (!workingDir.empty()) {
    std::error_code ec;
    if (!fs::is_directory(workingDir, ec)) {
      result.code = 3;  // path not found
      return result;
    }
  }

  std::vector<std::string> argv;
  argv.push_back(program.string());
  argv.insert(argv.end(), args.begin(), args.end());

  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e) {
    if (std::strncmp(*e, "CORVAN_SHOW=", 12) != 0) env.emplace_back(*e);
  }
  env.push_back(std::string("CORVAN_SHOW=") + showName(show));

  std::vector<char*> argvp, envp;
  for (auto& a : argv) argvp.push_back(a.data());
  argvp.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!workingDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The child starts with the default signal dispositions and an empty mask,
  // whatever this program set for itself.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = -1;
  int err = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argvp.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    switch (err) {
      case ENOENT: result.code = 2; break;
      case ENOTDIR: result.code = 3; break;
      case ENOEXEC: result.code = 11; break;  // not a program
      case EACCES: result.code = 5; break;
      default: result.code = 0; break;        // out of resources
    }
    return result;
  }
  {
    std::lock_guard<std::mutex> g(g_childrenMutex);
    g_children.insert(pid);
  }
  result.pid = pid;
  // WinExec answers with an instance handle, always 32 or more when started.
  result.code = pid >= 32 ? pid : 32 + pid;
  return result;
}

LaunchResult openWithDesktop(const fs::path& file) {
  auto opener = lookUp("xdg-open", false, nullptr);
  if (!opener) {
    LaunchResult none;
    none.code = 2;
    return none;
  }
  return startProgram(*opener, {file.string()}, ShowState::Normal);
}

bool playSound(const fs::path& wavFile) {
  std::error_code ec;
  if (!fs::is_regular_file(wavFile, ec)) return false;
  for (const char* player : {"pw-play", "paplay", "aplay"}) {
    if (auto exe = lookUp(player, false, nullptr)) {
      std::vector<std::string> args;
      if (std::string_view(player) == "aplay") args.push_back("-q");
      args.push_back(wavFile.string());
      return startProgram(*exe, args, ShowState::Hidden).started();
    }
  }
  return false;
}

std::string joinArguments(int argc, char** argv) {
  std::string out;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) out += ' ';
    out += argv[i];
  }
  return out;
}

ShowState startShowState() {
  const char* v = std::getenv("CORVAN_SHOW");
  if (!v) return ShowState::Normal;
  std::string_view s(v);
  if (s == "minimized") return ShowState::Minimized;
  if (s == "minnoactive") return ShowState::MinNoActive;
  if (s == "show") return ShowState::Show;
  if (s == "hidden") return ShowState::Hidden;
  return ShowState::Normal;
}

int pollEndedPrograms(const std::function<void(int pid, int status)>& onEnded) {
  std::vector<std::pair<int, int>> ended;
  {
    std::lock_guard<std::mutex> g(g_childrenMutex);
    for (auto it = g_children.begin(); it != g_children.end();) {
      int status = 0;
      pid_t r = ::waitpid(*it, &status, WNOHANG);
      if (r == *it || (r < 0 && errno == ECHILD)) {
        int code = r < 0 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        ended.emplace_back(*it, code);
        it = g_children.erase(it);
      } else {
        ++it;
      }
    }
  }
  for (auto [pid, code] : ended) {
    if (onEnded) onEnded(pid, code);
  }
  return static_cast<int>(ended.size());
}

}  // namespace corvan::platform
