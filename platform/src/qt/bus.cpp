// The program bus over UNIX sockets in the runtime folder.
//
// Registration: an endpoint listens on "ep-<time>-<pid>-<n>.sock" and
// describes itself in "ep-<time>-<pid>-<n>.id" (magic line, pid, then class
// and title, each as "<length>:<bytes>\n"). The id file is written after the
// socket listens and replaced atomically on a title change, so a reader sees
// the old title or the new one. The names sort in registration order, which
// makes "the first endpoint" of findWindow the oldest one, as the first
// window created is found first on Windows.
//
// Every SendMessage and PostMessage opens its own connection: one frame out,
// for a send one reply back. The listener checks each caller's uid with
// SO_PEERCRED and the caller checks the listener's.
#include <corvan/platform/bus.h>

#include <corvan/platform/paths.h>

#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>

#include "../unix_socket.h"
#include "../bus_wire.h"

namespace corvan::platform {
namespace fs = std::filesystem;
using namespace detail;
using Clock = std::chrono::steady_clock;

namespace {

// Lets programs of one user find each other and exchange messages through sockets and id files in
// the runtime folder. An endpoint's descriptors are served from two places: Qt notifiers while the
// event loop runs, and waitServing while this thread waits in a send or post. Both lead to
// acceptAll and readConnection, which answers a sent message at once and queues a posted one for
// the event loop. Handlers can therefore run inside a waiting call and may close endpoints or
// connections, so the code holds shared pointers across them and checks registered and fd
// afterwards.
constexpr char kIdMagic[] = "CORVAN-BUS 1";
constexpr std::size_t kMaxIdFile = 8192;
constexpr std::size_t kMaxConnections = 64;  // per endpoint; more are turned away
// One budget for connecting and sending together, as postMessage turns it into a single deadline.
constexpr int kPostTimeoutMs = 2000;

// A send's number comes back in its reply, which is how sendMessage knows the reply is its own.
std::atomic<std::uint32_t> g_nextSeq{1};
std::atomic<std::uint32_t> g_nextEndpoint{1};

// Milliseconds until the deadline as poll takes them: 0 once it has passed or less than one is
// left, and capped so that a distant deadline still fits an int.
int msLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// Writes beside the target and renames over it, since a rename within one folder replaces the file
// in one step. A short write counts as failure, and the temporary file is removed.
bool writeFileAtomic(const fs::path& target, const std::string& data) {
  std::string tmp = target.string() + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = ::write(fd, data.data(), data.size()) == static_cast<ssize_t>(data.size());
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(tmp.c_str(), target.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());
  return ok;
}

// The byte counts let a class or title contain ':' or a newline: class "Edit" and title "a:b" give
// "4:Edit\n3:a:b\n".
std::string encodeId(const std::string& cls, const std::string& title) {
  std::string s = std::string(kIdMagic) + "\n" + std::to_string(::getpid()) + "\n";
  s += std::to_string(cls.size()) + ":" + cls + "\n";
  s += std::to_string(title.size()) + ":" + title + "\n";
  return s;
}

// Reads "<length>:<bytes>\n" at pos.
bool takeCounted(const std::string& s, std::size_t& pos, std::string& out) {
  std::size_t colon = s.find(':', pos);
  // One to six digits must stand before the colon, which also keeps n from overflowing.
  if (colon == std::string::npos || colon == pos || colon - pos > 6) return false;
  std::size_t n = 0;
  for (std::size_t i = pos; i < colon; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    n = n * 10 + static_cast<std::size_t>(s[i] - '0');
  }
  // The count comes from a file, so the bytes and the newline after them must lie within s. The
  // first test subtracts instead of adding, so it cannot wrap.
  if (n > s.size() - colon - 1 || colon + 1 + n >= s.size() || s[colon + 1 + n] != '\n') return false;
  out = s.substr(colon + 1, n);
  // For "4:Edit\n" at 0 the colon is at 1 and the newline at 6, so the next entry starts at 1 + 2
  // + 4 = 7.
  pos = colon + 2 + n;
  return true;
}

std::optional<WindowRef> readId(const fs::path& idFile) {
  int fd = ::open(idFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::string s(kMaxIdFile, '\0');
  ssize_t n = ::read(fd, s.data(), s.size());
  ::close(fd);
  if (n <= 0) return std::nullopt;
  s.resize(static_cast<std::size_t>(n));
  std::size_t pos = 0;
  std::size_t nl = s.find('\n');
  if (nl == std::string::npos || s.compare(0, nl, kIdMagic) != 0) return std::nullopt;
  pos = nl + 1;
  // The pid line is stepped over without being parsed.
  nl = s.find('\n', pos);
  if (nl == std::string::npos) return std::nullopt;
  pos = nl + 1;
  WindowRef ref;
  if (!takeCounted(s, pos, ref.windowClass) || !takeCounted(s, pos, ref.title)) return std::nullopt;
  fs::path sock = idFile;
  // The socket path is derived from the id file's own name, not read from its contents.
  sock.replace_extension(".sock");
  ref.socketPath = sock.string();
  return ref;
}

// Live endpoints are listed and the files of Dead ones deleted. Unknown does neither, so an
// unclear connect error never removes a running program's registration.
enum class Probe { Live, Dead, Unknown };

Probe probe(const std::string& path) {
  bool dead = false;
  int fd = connectUnix(path, &dead);
  if (fd >= 0) {
    ::close(fd);
    return Probe::Live;
  }
  if (dead) return Probe::Dead;
  // EAGAIN from a UNIX socket connect means a full backlog, so a listener exists and is merely
  // busy.
  return errno == EAGAIN ? Probe::Live : Probe::Unknown;
}

// Compares the paths as text. An empty path, as ref() gives for an unregistered endpoint, has no
// parent folder and is refused.
bool inRuntimeDir(const std::string& socketPath) {
  fs::path dir = runtimeDir();
  return !dir.empty() && fs::path(socketPath).parent_path() == dir;
}

std::vector<WindowRef> liveEndpoints() {
  std::vector<WindowRef> out;
  fs::path dir = runtimeDir();
  if (dir.empty()) return out;
  std::vector<fs::path> ids;
  std::error_code ec;
  // An error while listing ends the loop, and the ids found up to then are still used.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    std::string name = p.filename().string();
    if (name.rfind("ep-", 0) == 0 && p.extension() == ".id") ids.push_back(p);
  }
  std::sort(ids.begin(), ids.end());
  for (const fs::path& id : ids) {
    auto ref = readId(id);
    // An id file that does not parse is skipped and left in place.
    if (!ref) continue;
    switch (probe(ref->socketPath)) {
      case Probe::Live:
        out.push_back(std::move(*ref));
        break;
      case Probe::Dead:
        // Left behind by a program that ended without unregistering.
        ::unlink(id.c_str());
        ::unlink(ref->socketPath.c_str());
        break;
      case Probe::Unknown:
        break;
    }
  }
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------

struct Connection {
  int fd = -1;
  // Bytes received but not yet taken as frames; a frame may arrive over several reads.
  std::vector<std::uint8_t> in;
  QSocketNotifier* notifier = nullptr;
};

// Shared ownership lets a running call keep the state alive after the BusEndpoint is gone.
// Notifier callbacks and g_endpoints hold weak pointers, so neither prolongs its life.
struct BusEndpoint::Impl : std::enable_shared_from_this<BusEndpoint::Impl> {
  std::string windowClass;
  std::string title;
  Handler handler;
  std::string base;  // runtimeDir()/ep-...
  int listenFd = -1;
  bool registered = false;
  // The creating thread. waitServing serves an endpoint on this thread alone, so its handler does
  // not run on another thread that happens to be sending.
  std::thread::id thread = std::this_thread::get_id();
  // Parent of the notifiers and target of queued drains; deleting it takes the notifiers with it
  // and discards drains still queued.
  QObject* context = nullptr;
  QSocketNotifier* listenNotifier = nullptr;
  std::vector<std::shared_ptr<Connection>> connections;
  std::deque<BusMessage> posted;
  // True while a drainOne call is queued, so that at most one is pending.
  bool drainScheduled = false;

  std::string socketPath() const { return base + ".sock"; }
  std::string idPath() const { return base + ".id"; }

  bool open();
  void close();
  void acceptAll();
  void readConnection(const std::shared_ptr<Connection>& c);
  void dropConnection(const std::shared_ptr<Connection>& c);
  void scheduleDrain();
  void drainOne();
};

namespace {

// Guards g_endpoints, which endpoints of different threads share.
std::mutex g_endpointsMutex;
std::vector<std::weak_ptr<BusEndpoint::Impl>> g_endpoints;

// This thread's endpoints: the ones a waiting sendMessage serves.
std::vector<std::shared_ptr<BusEndpoint::Impl>> ownEndpoints() {
  std::vector<std::shared_ptr<BusEndpoint::Impl>> out;
  std::lock_guard<std::mutex> g(g_endpointsMutex);
  auto me = std::this_thread::get_id();
  for (auto it = g_endpoints.begin(); it != g_endpoints.end();) {
    if (auto e = it->lock()) {
      if (e->thread == me && e->registered) out.push_back(std::move(e));
      ++it;
    } else {
      // Entries of destroyed endpoints are removed here, in passing; closing an endpoint does not
      // touch the list.
      it = g_endpoints.erase(it);
    }
  }
  return out;
}

// Waits until fd shows one of events (returning its revents), or the deadline
// passes (returning 0), serving messages sent to this thread's endpoints in
// the meantime. fd -1 just serves until the deadline.
short waitServing(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    // Collected anew on each round, because handlers run below may open or close endpoints and
    // connections.
    auto own = ownEndpoints();
    std::vector<pollfd> fds;
    struct Slot {
      std::shared_ptr<BusEndpoint::Impl> endpoint;
      std::shared_ptr<Connection> connection;  // null for the listener
    };
    // Runs parallel to fds without the entry for the caller's fd. The shared pointers keep each
    // object alive through the round, even if an earlier handler drops it.
    std::vector<Slot> ready;
    if (fd >= 0) fds.push_back({fd, events, 0});
    for (auto& e : own) {
      fds.push_back({e->listenFd, POLLIN, 0});
      ready.push_back({e, nullptr});
      for (auto& c : e->connections) {
        fds.push_back({c->fd, POLLIN, 0});
        ready.push_back({e, c});
      }
    }
    int timeout = msLeft(deadline);
    int n = ::poll(fds.data(), fds.size(), timeout);
    if (n < 0 && errno != EINTR) return 0;
    // A timeout or a signal: poll again unless the deadline has really passed.
    if (n <= 0) {
      if (msLeft(deadline) == 0) return 0;
      continue;
    }
    // With a caller's fd, fds[1] belongs to ready[0]; without one, fds[0] does.
    std::size_t first = fd >= 0 ? 1 : 0;
    for (std::size_t i = first; i < fds.size(); ++i) {
      if (!fds[i].revents) continue;
      Slot& s = ready[i - first];
      if (s.connection) {
        // An earlier handler in this round may have closed this connection; readConnection then
        // sees fd -1 and returns.
        s.endpoint->readConnection(s.connection);
      } else {
        s.endpoint->acceptAll();
      }
    }
    // Looked at after the serving, so callers sending to this thread get their turn even when the
    // awaited fd is ready too.
    if (fd >= 0 && fds[0].revents) return fds[0].revents;
  }
}

bool sendAll(int fd, const std::vector<std::uint8_t>& data, Clock::time_point deadline) {
  std::size_t done = 0;
  while (done < data.size()) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE that would end the
    // program.
    ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    // The socket buffer is full. Serving while waiting for room matters because the receiver may
    // itself be waiting for an answer from this thread.
    short r = waitServing(fd, POLLOUT, deadline);
    if (r == 0 || (r & (POLLERR | POLLHUP))) return false;
  }
  return true;
}

// Connects to an endpoint, waiting (and serving) while its backlog is full.
int connectServing(const std::string& path, Clock::time_point deadline) {
  if (!inRuntimeDir(path)) return -1;
  for (;;) {
    bool dead = false;
    int fd = connectUnix(path, &dead);
    if (fd >= 0) return fd;
    if (errno != EAGAIN) {
      if (dead) ::unlink(path.c_str());
      return -1;
    }
    if (msLeft(deadline) == 0) return -1;
    // A full backlog offers no descriptor to poll for, so the connect is retried about every 5 ms,
    // with this thread's endpoints served in between.
    waitServing(-1, 0, std::min(deadline, Clock::now() + std::chrono::milliseconds(5)));
  }
}

}  // namespace

bool BusEndpoint::Impl::open() {
  fs::path dir = runtimeDir();
  if (dir.empty()) return false;
  timespec ts{};
  ::clock_gettime(CLOCK_REALTIME, &ts);
  char name[96];
  // The time is zero-padded to 16 hex digits so that sorting by text is sorting by time: one
  // second is 000000003b9aca00. The pid and the counter keep names apart when two endpoints get
  // the same time.
  std::snprintf(name, sizeof name, "ep-%016llx-%d-%u",
                static_cast<unsigned long long>(ts.tv_sec) * 1000000000ull +
                    static_cast<unsigned long long>(ts.tv_nsec),
                static_cast<int>(::getpid()), g_nextEndpoint.fetch_add(1));
  base = (dir / name).string();
  listenFd = listenUnix(socketPath());
  if (listenFd < 0) return false;
  // Without an id file nobody could find the endpoint, so the listener is undone as well.
  if (!writeFileAtomic(idPath(), encodeId(windowClass, title))) {
    ::close(listenFd);
    listenFd = -1;
    ::unlink(socketPath().c_str());
    return false;
  }
  context = new QObject;
  listenNotifier = new QSocketNotifier(listenFd, QSocketNotifier::Read, context);
  // A weak pointer, as the connection lives as long as context does and must not keep the Impl
  // alive. It works because the constructor has already put the Impl in a shared_ptr.
  std::weak_ptr<Impl> weak = weak_from_this();
  QObject::connect(listenNotifier, &QSocketNotifier::activated, context, [weak] {
    if (auto self = weak.lock()) self->acceptAll();
  });
  registered = true;
  return true;
}

void BusEndpoint::Impl::close() {
  // Makes a second close, or one after a failed open, do nothing.
  if (!registered) return;
  // Cleared first, since this may run inside a handler called from readConnection, which tests the
  // flag when the handler returns.
  registered = false;
  ::unlink(idPath().c_str());
  ::unlink(socketPath().c_str());
  for (auto& c : connections) {
    // Disabled before the descriptor is closed, or the notifier would watch a number the system
    // may hand out again.
    if (c->notifier) c->notifier->setEnabled(false);
    ::close(c->fd);
    c->fd = -1;
  }
  connections.clear();
  if (listenNotifier) listenNotifier->setEnabled(false);
  ::close(listenFd);
  listenFd = -1;
  // Posted messages not yet delivered are dropped.
  posted.clear();
  // The notifiers may be the senders of the signal now being handled.
  if (context) context->deleteLater();
  // A null context also stops scheduleDrain from queuing more work.
  context = nullptr;
  listenNotifier = nullptr;
}

void BusEndpoint::Impl::acceptAll() {
  if (!registered) return;
  for (;;) {
    int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    // Ordinarily EAGAIN, when the backlog is empty; any other error ends the round too.
    if (fd < 0) return;
    // A refused caller is accepted and closed at once, so it learns of it and does not stay in the
    // backlog.
    if (!peerIsSameUser(fd) || connections.size() >= kMaxConnections) {
      ::close(fd);
      continue;
    }
    auto c = std::make_shared<Connection>();
    c->fd = fd;
    c->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, context);
    std::weak_ptr<Impl> weak = weak_from_this();
    // The callback must not own the connection, or it would live on after being dropped.
    std::weak_ptr<Connection> wc = c;
    QObject::connect(c->notifier, &QSocketNotifier::activated, context, [weak, wc] {
      auto self = weak.lock();
      auto conn = wc.lock();
      if (self && conn) self->readConnection(conn);
    });
    connections.push_back(std::move(c));
  }
}

void BusEndpoint::Impl::dropConnection(const std::shared_ptr<Connection>& c) {
  auto it = std::find(connections.begin(), connections.end(), c);
  // Already dropped, perhaps by a nested call; returning here keeps the descriptor from being
  // closed twice.
  if (it == connections.end()) return;
  connections.erase(it);
  if (c->notifier) {
    c->notifier->setEnabled(false);
    // Deferred, because the notifier may be emitting the very signal being handled.
    c->notifier->deleteLater();
    c->notifier = nullptr;
  }
  ::close(c->fd);
  c->fd = -1;
}

void BusEndpoint::Impl::readConnection(const std::shared_ptr<Connection>& c) {
  // The connection may have been closed between the moment it was found readable and this call.
  if (!registered || c->fd < 0) return;
  auto keep = shared_from_this();  // the handler may destroy the endpoint
  std::uint8_t buf[16384];
  bool eof = false;
  for (;;) {
    ssize_t n = ::recv(c->fd, buf, sizeof buf, 0);
    if (n > 0) {
      c->in.insert(c->in.end(), buf, buf + n);
      if (c->in.size() > 4 + kMaxFrameBody) break;  // caught by takeFrame below
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // The end is only noted here: postMessage closes right after sending, so the frames already
    // received must still be handled before the drop.
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) eof = true;
    break;
  }
  for (;;) {
    Frame f;
    TakeResult r = takeFrame(c->in, f);
    if (r == TakeResult::NeedMore) break;
    // Replies travel from listener to caller, so one arriving here breaks the protocol, as a
    // malformed frame does.
    if (r == TakeResult::Malformed || f.type == FrameType::Reply) {
      dropConnection(c);
      return;
    }
    if (f.type == FrameType::Post) {
      // Queued, not run: this may be inside a waiting sendMessage, and a posted message is left
      // for the event loop.
      posted.push_back(std::move(f.message));
      scheduleDrain();
      continue;
    }
    // A copy runs, so a handler that destroys its endpoint does not destroy
    // itself while running.
    Handler run = handler;
    // The sender waits for this result; without a handler it gets 0.
    std::int32_t result = run ? run(f.message) : 0;
    // The handler may have closed the endpoint or this connection, and then there is nothing to
    // reply on.
    if (!registered || c->fd < 0) return;
    Frame reply;
    reply.type = FrameType::Reply;
    reply.seq = f.seq;
    reply.result = result;
    auto bytes = encodeFrame(reply);
    // A caller that does not read its replies loses its connection rather
    // than stalling this program.
    if (::send(c->fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
        static_cast<ssize_t>(bytes.size())) {
      dropConnection(c);
      return;
    }
  }
  if (eof) dropConnection(c);
}

void BusEndpoint::Impl::scheduleDrain() {
  // Each drainOne delivers one message and queues the next, so three posts take three turns of the
  // event loop, with other events able to run in between.
  if (drainScheduled || !context) return;
  drainScheduled = true;
  std::weak_ptr<Impl> weak = weak_from_this();
  QMetaObject::invokeMethod(
      context,
      [weak] {
        if (auto self = weak.lock()) self->drainOne();
      },
      Qt::QueuedConnection);
}

void BusEndpoint::Impl::drainOne() {
  // Cleared before the handler runs, so that posts arriving meanwhile can schedule a drain again.
  drainScheduled = false;
  if (!registered || posted.empty()) return;
  // The handler may destroy the endpoint; this holds the Impl until the call is over.
  auto keep = shared_from_this();
  BusMessage m = std::move(posted.front());
  posted.pop_front();
  // Reschedule first, so a handler that runs a nested loop still sees the rest.
  if (!posted.empty()) scheduleDrain();
  Handler run = handler;
  if (run) run(m);
}

// ---------------------------------------------------------------------------

BusEndpoint::BusEndpoint(std::string windowClass, std::string title, Handler handler)
    : m_impl(std::make_shared<Impl>()) {
  m_impl->windowClass = std::move(windowClass);
  m_impl->title = std::move(title);
  m_impl->handler = std::move(handler);
  // A failed open leaves the object usable but unregistered, and it is not listed for serving.
  if (m_impl->open()) {
    std::lock_guard<std::mutex> g(g_endpointsMutex);
    g_endpoints.push_back(m_impl);
  }
}

BusEndpoint::~BusEndpoint() {
  if (m_impl) {
    m_impl->close();
    // The Impl may outlive this object while one of its calls is running. Dropping the handler
    // releases what it captured, apart from the copy a running call holds.
    m_impl->handler = nullptr;
  }
}

bool BusEndpoint::isRegistered() const { return m_impl && m_impl->registered; }
const std::string& BusEndpoint::windowClass() const { return m_impl->windowClass; }
const std::string& BusEndpoint::title() const { return m_impl->title; }

bool BusEndpoint::setTitle(std::string title) {
  m_impl->title = std::move(title);
  // The new title is kept even so, but there is no id file to rewrite.
  if (!m_impl->registered) return false;
  return writeFileAtomic(m_impl->idPath(), encodeId(m_impl->windowClass, m_impl->title));
}

WindowRef BusEndpoint::ref() const {
  return WindowRef{m_impl->windowClass, m_impl->title,
                   m_impl->registered ? m_impl->socketPath() : std::string()};
}

// ---------------------------------------------------------------------------

std::optional<WindowRef> findWindow(std::string_view windowClass,
                                    std::optional<std::string_view> title) {
  for (auto& ref : liveEndpoints()) {
    // Class and title must match exactly, case included; without a title the oldest endpoint of
    // the class is returned.
    if (ref.windowClass == windowClass && (!title || ref.title == *title)) return ref;
  }
  return std::nullopt;
}

std::vector<WindowRef> allWindows() { return liveEndpoints(); }

// Returns the handler's result, or 0 when connecting, sending or waiting fails, so a caller cannot
// tell a failure from a handler that returned 0.
std::int32_t sendMessage(const WindowRef& to, const BusMessage& message, int timeoutMs) {
  // One deadline covers connecting, sending and the reply; a negative timeout counts as 0.
  auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
  int fd = connectServing(to.socketPath, deadline);
  if (fd < 0) return 0;
  Frame f;
  f.type = FrameType::Send;
  f.seq = g_nextSeq.fetch_add(1);
  f.message = message;
  std::int32_t result = 0;
  if (sendAll(fd, encodeFrame(f), deadline)) {
    std::vector<std::uint8_t> in;
    for (bool done = false; !done;) {
      short r = waitServing(fd, POLLIN, deadline);
      if (r == 0) break;
      std::uint8_t buf[64];
      ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      // The listener closed the connection without answering, for instance because its handler
      // closed the endpoint.
      if (n <= 0) break;
      in.insert(in.end(), buf, buf + n);
      Frame reply;
      TakeResult t = takeFrame(in, reply);
      if (t == TakeResult::NeedMore) continue;
      // Any complete or malformed frame ends the wait, but the result is taken only from a reply
      // carrying this send's number.
      if (t == TakeResult::Frame && reply.type == FrameType::Reply && reply.seq == f.seq) {
        result = reply.result;
      }
      done = true;
    }
  }
  ::close(fd);
  return result;
}

bool postMessage(const WindowRef& to, const BusMessage& message) {
  auto deadline = Clock::now() + std::chrono::milliseconds(kPostTimeoutMs);
  int fd = connectServing(to.socketPath, deadline);
  if (fd < 0) return false;
  Frame f;
  f.type = FrameType::Post;
  f.seq = g_nextSeq.fetch_add(1);
  f.message = message;
  // True means the whole frame was handed to the socket, not that the handler has run. A payload
  // over the limit is refused before anything is sent.
  bool ok = message.payload.size() <= kMaxPayload && sendAll(fd, encodeFrame(f), deadline);
  ::close(fd);
  return ok;
}

}  // namespace corvan::platform
