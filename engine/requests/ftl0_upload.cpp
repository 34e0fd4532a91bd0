// SPDX-License-Identifier: GPL-3.0-or-later
#include "requests/ftl0_upload.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "broadcast/outside_programs.h"
#include "config/protocol_dialect.h"
#include "core/engine.h"
#include "core/timer_ids.h"
#include "link/connected_link.h"
#include "requests/modern_requests.h"
#include "requests/upload_check.h"
#include "requests/upload_queue.h"
#include "requests/upload_status.h"

namespace corvan::engine {

namespace {

// Runs one FTL0 upload connection as a state machine kept in requestState.upload. OnBbsStatus
// starts an attempt and a timer, onUploadTimer connects, and OnUploadPacket then steps through
// login, command, data and verdict. SelectNextUpload sends the upload command, onGo opens the file
// at the offset the satellite names, and OnWindowOpened feeds the link queue until the end packet
// goes out. After a verdict the next file follows on the same connection, or EndUploadSession
// disconnects. inProgress stays set until onLinkDown, so no second attempt starts before the link
// has really fallen.
constexpr std::uint32_t kBestSizeStart = 4096000;
// If the smallest PUL file is below this many bytes, SelectNextUpload does not look at OUT files
// at all.
constexpr std::uint32_t kLookAtOutBelow = 20000;
constexpr std::int64_t kOldUpload = 172800;  // two days
// The transmit buffer holds 1536 bytes behind its header room; PID, packet
// header and a SMACK CRC go with the data.
constexpr std::size_t kMaxDataChunk = 1500;

UploadState& upOf(Engine& engine) { return engine.requestState.upload; }
const UploadState& upOf(const Engine& engine) { return engine.requestState.upload; }

unsigned long ul(std::uint32_t v) { return static_cast<unsigned long>(v); }

// The caller must make sure that at + 4 bytes exist; OnUploadPacket checks the data size before it
// hands packets on.
std::uint32_t get32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

// Counts from the satellite's go answer, not from the connect, so login and command time stay out
// of the logged duration.
std::uint32_t secondsSinceGo(const Engine& engine) {
  const UploadState& u = upOf(engine);
  return engine.now() - u.startTime;
}

std::uint64_t msSinceGo(const Engine& engine) { return engine.clock.nowMs() - upOf(engine).startMs; }

// The status view is optional: with none, or a closed one, the update is dropped and the upload
// goes on.
void field(Engine& engine, int id, std::string_view text) {
  UploadStatusView* v = upOf(engine).view;
  if (v && v->isOpen()) v->setField(id, text);
}

// Needs fileName, bytesSent and the start times of the current upload, so call it before
// renameCurrent and before the counters are cleared. An upload that sent nothing gets no line. As
// callers zero bytesSent afterwards, the later onLinkDown does not log the same upload twice.
void writeUploadLog(Engine& engine, std::string_view reason) {
  UploadState& u = upOf(engine);
  if (u.bytesSent == 0) return;
  const std::string line =
      uploadLogLine(upperCase(u.fileName), u.bytesSent, secondsSinceGo(engine), reason, msSinceGo(engine));
  if (std::FILE* f = std::fopen("TAVO-UL.LOG", "ab")) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fclose(f);
  }
}

void closeFile(UploadState& u) { u.file.reset(); }

// Puts the PID byte in front of the FTL0 packet, as the link queue takes both as one payload. Data
// too long for ftl0Packet is dropped without a message; the chunk limit in OnWindowOpened keeps
// file data well below that.
void sendPacket(Engine& engine, std::uint8_t type, std::span<const std::uint8_t> data = {}) {
  auto packet = ftl0Packet(type, data);
  if (!packet) return;
  std::vector<std::uint8_t> payload;
  payload.reserve(packet->size() + 1);
  payload.push_back(kPidNoLayer3);
  payload.insert(payload.end(), packet->begin(), packet->end());
  QueueIFramePayload(engine, std::move(payload));
}

// The extension is the file's lasting state: UL and ULX names fall outside the PUL and OUT lists,
// so such a file is not picked again. If the rename fails, fileName keeps the old name.
void renameCurrent(Engine& engine, std::string_view extension) {
  UploadState& u = upOf(engine);
  closeFile(u);
  if (auto renamed = renameWithExtension(u.fileName, extension)) u.fileName = *renamed;
}

void nextOrEnd(Engine& engine) {
  if (!SelectNextUpload(engine)) EndUploadSession(engine);
}

// The data of this file cannot be had: the file is not offered again this
// session, and the connection ends without a DATA_END (which would close
// the satellite's copy incomplete).
void abandonFile(Engine& engine, std::string_view reason) {
  UploadState& u = upOf(engine);
  writeUploadLog(engine, reason);
  closeFile(u);
  u.unreadable.insert(u.fileName);
  EndUploadSession(engine);
}

// The file is not put in any exclusion set, so it stays in the queue, and a PUL file can be
// continued in a later connection.
void unexpected(Engine& engine) {
  engine.log(kRed, "Unexpected packet during transfer");
  writeUploadLog(engine, "Unexpected packet received");
  closeFile(upOf(engine));
  EndUploadSession(engine);
}

std::string loginTimeText(std::uint32_t t) {
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t tt = static_cast<std::time_t>(t);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  return format("%02d:%02d:%02d %02d %s %d", tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_mday, kMonths[tm.tm_mon % 12],
                tm.tm_year + 1900);
}

void onGo(Engine& engine, std::span<const std::uint8_t> data) {
  UploadState& u = upOf(engine);
  const std::uint32_t number = get32(data, 0);
  std::uint32_t offset = get32(data, 4);
  // An offset beyond the file (untrusted) would make the count wrap: send
  // nothing more than the end.
  offset = std::min(offset, u.length);
  // Both clocks start here: whole seconds for the duration in the log, milliseconds for the rate.
  u.startTime = engine.now();
  u.startMs = engine.clock.nowMs();
  u.position = offset;
  u.bytesToUpload = u.length - offset;
  u.bytesSent = 0;
  u.fileNumber = number;
  if (offset != 0) {
    engine.log(kBlack, format("Continuing file %lX from offset %ld", ul(number), static_cast<long>(offset)));
  } else {
    engine.log(kBlack, format("Upload file number %lX", ul(number)));
    // A new file takes its number as its name, so the number survives a restart: number 1A2 hex
    // gives 1A2.PUL, and SelectNextUpload later reads 1A2 back from that name to ask for a
    // continuation. The stamping below must follow the rename because it uses the new name.
    if (upperCase(u.fileName).find("OUT") != std::string::npos) {
      const std::string pul = format("%lX.PUL", ul(number));
      if (renameQueued(u.fileName, pul)) u.fileName = pul;
    }
    // A modern server keeps the number the header carries: it must be the one just given.
    if (isModernProtocol(engine) && !stampUploadFileNumber(u.fileName, number)) {
      engine.log(kRed, format("Error opening upload file %s", upperCase(u.fileName).c_str()));
      abandonFile(engine, "Error opening upload file");
      return;
    }
  }
  u.file.reset(std::fopen(u.fileName.c_str(), "rb"));
  // Opened only now, as the satellite's offset decides where reading starts. bytesSent is still 0
  // here, so giving up at this point writes no log line.
  if (!u.file || std::fseek(u.file.get(), static_cast<long>(u.position), SEEK_SET) != 0) {
    engine.log(kRed, format("Error opening upload file %s", upperCase(u.fileName).c_str()));
    abandonFile(engine, "Error opening upload file");
    return;
  }
  // Must be set before OnWindowOpened is called, which returns at once in any other state.
  u.ftl0 = ftl0_state::kSendingData;
  field(engine, upload_control::kBytesUploaded, std::to_string(u.position));
  field(engine, upload_control::kBytesToUpload, std::to_string(u.bytesToUpload));
  OnWindowOpened(engine);
}

void onCommandRefused(Engine& engine, std::uint8_t code) {
  UploadState& u = upOf(engine);
  engine.log(kRed, "Upload not accepted by server.");
  switch (code) {
    case 2:
      engine.log(kRed, "The filelength doesn't agree with that expected.");
      // The length sent came from the file itself, so asking again would bring the same answer;
      // the new extension takes the file out of the queue.
      renameCurrent(engine, ".ULX");
      break;
    case 4:
      engine.log(kRed, "The CONTINUE file number doesn't exist");
      closeFile(u);
      // Forgotten by the satellite, or taken whole with its ACK lost: the
      // directory tells which. A new file (number 0) has nothing to continue.
      if (u.fileNumber != 0) holdForDirectory(engine, u.fileName, u.fileNumber);
      else u.refusedThisConnection.insert(u.fileName);
      break;
    case 12:
      engine.log(kRed, "The file is already complete.");
      renameCurrent(engine, ".UL");
      break;
    case 13:
      engine.log(kRed, "The server is out of memory.");
      closeFile(u);
      // Lack of memory is the server's condition, not the file's: the file is skipped for this
      // connection only and keeps its name for the next attempt.
      u.refusedThisConnection.insert(u.fileName);
      break;
    default:
      u.refusedThisConnection.insert(u.fileName);
      break;
  }
  nextOrEnd(engine);
}

void onVerdictRefused(Engine& engine, std::uint8_t code) {
  UploadState& u = upOf(engine);
  engine.log(kRed, "File not accepted by server.");
  switch (code) {
    case 13:
      engine.log(kRed, "The server is out of memory.");
      // Logged before nextOrEnd, since choosing the next file or ending the session clears
      // bytesSent.
      writeUploadLog(engine, "Server out of memory");
      closeFile(u);
      u.refusedThisConnection.insert(u.fileName);
      break;
    case 14:
    case 15:
      engine.log(kRed, "The file has a corrupt header.");
      writeUploadLog(engine, "File received with bad header");
      renameCurrent(engine, ".ULX");
      break;
    case 16:
      engine.log(kRed, "The file has a corrupt body.");
      writeUploadLog(engine, "File received with corrupt body");
      renameCurrent(engine, ".ULX");
      break;
    default:
      u.refusedThisConnection.insert(u.fileName);
      break;
  }
  nextOrEnd(engine);
}

// The three sets differ in how long they last: refusals are forgotten at the next attempt,
// unreadable files at the next satellite selection, and held files wait for the directory.
bool offered(const UploadState& u, const std::string& name) {
  return !u.unreadable.count(name) && !u.refusedThisConnection.count(name) && !u.heldForDirectory.count(name);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ftl0Packet(std::uint8_t type, std::span<const std::uint8_t> data) {
  // The length field has 11 bits, and with the two header bytes counted the largest data accepted
  // is 2045 bytes.
  if (type >= 32 || data.size() + 2 >= 2048) return std::nullopt;
  const std::size_t n = data.size();
  std::vector<std::uint8_t> out;
  out.reserve(n + 2);
  out.push_back(static_cast<std::uint8_t>(n & 0xFF));
  // For 300 data bytes and type 3 the first byte is 44 and the second 0x23: 300 is 256 + 44, so
  // the high part 1 lands in bit 5 above the type.
  out.push_back(static_cast<std::uint8_t>(type | (n >= 256 ? ((n >> 8) & 0x07) << 5 : 0)));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

std::optional<std::uint32_t> uploadRate(std::uint32_t bytesSent, std::uint64_t elapsedMs) {
  if (elapsedMs < kShortestRatedUploadMs) return std::nullopt;
  // Multiplied in 64 bits, because bytes times 1000 passes 32 bits from about 4.3 million bytes
  // on. 30000 bytes in 2500 ms give 12000.
  return static_cast<std::uint32_t>(static_cast<std::uint64_t>(bytesSent) * 1000 / elapsedMs);
}

std::string uploadLogLine(std::string_view fileName, std::uint32_t bytesSent, std::uint32_t seconds,
                          std::string_view reason, std::uint64_t elapsedMs) {
  std::optional<std::uint32_t> rate;
  // A given elapsedMs decides alone: if it is too short to rate, the text is n/a and the whole
  // seconds are not tried instead.
  if (elapsedMs) rate = uploadRate(bytesSent, elapsedMs);
  else if (seconds) rate = bytesSent / seconds;
  const std::string rateText = rate ? format("%5li", static_cast<long>(*rate)) : "  n/a";
  return format("    %-12s - %6li bytes sent in %5li seconds. UL rate is %s. %s\n", std::string(fileName).c_str(),
                static_cast<long>(bytesSent), static_cast<long>(seconds), rateText.c_str(),
                std::string(reason).c_str());
}

// Files refused in this connection still count as waiting, because OnBbsStatus clears that set
// when the next attempt starts.
bool uploadFilesWaiting(const Engine& engine) {
  const UploadState& u = upOf(engine);
  for (const auto& f : listQueued({"PUL", "OUT"}))
    if (!u.unreadable.count(f.name) && !u.heldForDirectory.count(f.name)) return true;
  return false;
}

void resetUploader(Engine& engine) {
  UploadState& u = upOf(engine);
  // The counter is the number of BBS status texts to let pass before one is acted on; a negative
  // setting counts as 0.
  u.attemptCounter = static_cast<std::uint16_t>(std::max(engine.settings.aosDelay, 0));
  u.unreadable.clear();
  u.refusedThisConnection.clear();
  u.heldForDirectory.clear();  // still ".PUL": the next session asks again
}

// With 1, the next status text only counts down and the one after it may start the upload.
void uploadQueued(Engine& engine) { upOf(engine).attemptCounter = 1; }

void OnBbsStatus(Engine& engine, std::string_view text) {
  UploadState& u = upOf(engine);
  engine.sink.status(StatusPane::BbsText, text);
  if (u.attemptCounter != 0) {
    --u.attemptCounter;
    return;
  }
  // Set before the checks, so an attempt, a disabled uploader or an empty queue all wait: ten
  // texts are passed over and the eleventh is looked at.
  u.attemptCounter = 10;
  if (!engine.settings.uploading || u.inProgress) return;
  if (text.find("Open") == std::string_view::npos) {
    // A closed BBS is asked again with the very next text, so that its opening is not missed for
    // ten texts.
    u.attemptCounter = 0;
    return;
  }
  // Must come before the waiting check, which leaves held files out.
  settleHeldUploads(engine);
  if (!uploadFilesWaiting(engine)) return;

  const auto space = text.find(' ');
  if (engine.settings.autoFreq && space != std::string_view::npos) {
    int uplink = engine.settings.defaultUplink;
    // The uplink is the distance of the first matching character from the first space, within the
    // three places behind it: in "Open -B" the B stands two places on and selects 2. Without a
    // match the default uplink is used.
    for (std::size_t k = 0; k < 4 && space + k < text.size(); ++k) {
      const char ch = text[space + k];
      if ((ch >= '1' && ch <= '4') || (ch >= 'A' && ch <= 'C')) {
        uplink = static_cast<int>(k);
        break;
      }
    }
    selectUplink(engine, uplink);
  }

  // The upload attempt.
  u.bytesSent = u.bytesToUpload = u.position = 0;
  u.fileName.clear();
  u.fileNumber = 0;
  u.length = 0;
  closeFile(u);
  u.refusedThisConnection.clear();
  u.inProgress = true;
  u.ftl0 = ftl0_state::kAwaitingLogin;
  LinkState& l = engine.requestState.link;
  // Packets left from an earlier connection would take up room in OnWindowOpened and go out ahead
  // of this session's own.
  l.queue.clear();
  l.outstanding = 0;
  if (engine.settings.maximiseUpload) openUploadWindow(engine);
  else engine.sink.status(StatusPane::Upload, "U");
  const int r = engine.requestState.random.next();
  // A random delay before connecting: a draw of 0 gives 900 and a draw of 16384 gives 900 + 650 =
  // 1550.
  engine.timers.start(timer_id::kUploadStart, 900 + static_cast<std::uint32_t>(static_cast<long>(r) * 1300 / 32768));
}

void onUploadTimer(Engine& engine) {
  engine.timers.kill(timer_id::kUploadStart);
  // The link may have gone down while the timer ran; then inProgress is cleared and there is
  // nothing to connect for.
  if (!upOf(engine).inProgress) return;
  Connect(engine);
}

// Takes the smallest offered file, so short ones get through first. A file that is not smaller
// than the best so far but older than two days is taken at once and ends the scan of its
// extension, so large files are not put off forever. Files of 4096000 bytes or more can be chosen
// only by that age rule.
bool SelectNextUpload(Engine& engine) {
  UploadState& u = upOf(engine);
  const std::int64_t now = static_cast<std::int64_t>(engine.now());
  std::uint64_t best = kBestSizeStart;
  std::optional<QueuedFile> candidate;
  std::uint32_t number = 0;
  auto scan = [&](const char* ext, bool numbered) {
    for (const auto& f : listQueued(ext)) {
      if (!offered(u, f.name)) continue;
      if (f.size < best) {
        candidate = f;
        // A PUL file's base name is its number in hex; an OUT file has none yet, and 0 asks the
        // satellite for a new one.
        number = numbered ? static_cast<std::uint32_t>(std::strtoul(baseName(f.name).c_str(), nullptr, 16)) : 0;
        best = f.size;
      } else if (now - f.modified > kOldUpload) {
        candidate = f;
        number = numbered ? static_cast<std::uint32_t>(std::strtoul(baseName(f.name).c_str(), nullptr, 16)) : 0;
        return;
      }
    }
  };
  scan("PUL", true);
  // With no PUL file found, best still has its starting value, so the OUT files are scanned.
  if (best >= kLookAtOutBelow) scan("OUT", false);
  if (!candidate) return false;

  closeFile(u);
  u.fileName = candidate->name;
  u.fileNumber = number;
  u.length = static_cast<std::uint32_t>(std::min<std::uint64_t>(candidate->size, 0xFFFFFFFFu));
  u.position = 0;
  u.bytesSent = 0;
  u.bytesToUpload = 0;
  std::vector<std::uint8_t> command;
  // Eight bytes, number then length, both little-endian: a new file of 300 bytes sends four zeros
  // and then 2C 01 00 00.
  put32(command, u.fileNumber);
  put32(command, u.length);
  sendPacket(engine, ftl0::kUploadCmd, command);
  field(engine, upload_control::kFileName, upperCase(u.fileName));
  field(engine, upload_control::kFileSize, std::to_string(u.length));
  field(engine, upload_control::kBytesUploaded, "0");
  u.ftl0 = ftl0_state::kCommandSent;
  return true;
}

void OnUploadPacket(Engine& engine, std::span<const std::uint8_t> info) {
  UploadState& u = upOf(engine);
  const int state = u.ftl0;
  if (state != ftl0_state::kAwaitingLogin && state != ftl0_state::kCommandSent &&
      state != ftl0_state::kSendingData && state != ftl0_state::kAwaitingVerdict)
    return;
  if (info.size() < 2) return unexpected(engine);
  const std::size_t length = info[0] | static_cast<std::size_t>(info[1] >> 5) << 8;
  const std::uint8_t type = info[1];
  // Clipped to the bytes that arrived, so a packet claiming more than it holds yields a short
  // span, which the has checks then catch.
  const auto data = info.subspan(2, std::min(length, info.size() - 2));
  // A packet too short for its fields counts as one this state does not expect.
  auto has = [&](std::size_t n) { return data.size() >= n; };

  switch (state) {
    case ftl0_state::kAwaitingLogin:
      if (type != ftl0::kLoginResp || !has(5)) return unexpected(engine);
      engine.log(kBlack, format("PACSAT protocol server version %d", data[4] != 0 ? 1 : 0));
      engine.log(kBlack, "Logged in at " + loginTimeText(get32(data, 0)));
      nextOrEnd(engine);
      return;
    case ftl0_state::kCommandSent:
      if (type == ftl0::kUlGoResp && has(8)) return onGo(engine, data);
      if (type == ftl0::kUlErrorResp && has(1)) return onCommandRefused(engine, data[0]);
      return unexpected(engine);
    case ftl0_state::kSendingData:
      if (type != ftl0::kUlNakResp) return unexpected(engine);
      // The satellite wants the transfer stopped: no more file data is read, but the end packet is
      // still sent, and the outcome is taken from the verdict that follows.
      engine.log(kRed, "Break requested by satellite");
      closeFile(u);
      sendPacket(engine, ftl0::kDataEnd);
      u.ftl0 = ftl0_state::kAwaitingVerdict;
      return;
    case ftl0_state::kAwaitingVerdict:
      if (type == ftl0::kUlAckResp) {
        // Measured first, since the rename and the choice of the next file change the state it is
        // taken from.
        const auto rate = uploadRate(u.bytesSent, msSinceGo(engine));
        engine.log(kBlack, "Upload complete and accepted by satellite. [" +
                               (rate ? format("%d", static_cast<int>(*rate)) : std::string("n/a")) + " CPS]");
        writeUploadLog(engine, "File Complete");
        renameCurrent(engine, ".UL");
        u.bytesSent = 0;
        return nextOrEnd(engine);
      }
      if (type == ftl0::kUlNakResp && has(1)) {
        onVerdictRefused(engine, data[0]);
        return;
      }
      return unexpected(engine);
    default:
      return;
  }
}

// Called when the link has room and once directly by onGo; outside the sending state it does
// nothing.
void OnWindowOpened(Engine& engine) {
  UploadState& u = upOf(engine);
  if (u.ftl0 != ftl0_state::kSendingData) return;
  LinkState& l = engine.requestState.link;
  // Room counts every packet still queued, sent or not, so a busy peer
  // never lets the queue grow past the window.
  const std::size_t queued = l.queue.size();
  // With a maxFrame of 7 and 5 packets queued, 2 more may be added; a queue at or above the limit
  // gives 0 rather than wrapping.
  std::size_t room = l.maxFrame > queued ? l.maxFrame - queued : 0;
  const std::size_t chunk =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(engine.settings.comms.ftlChunk, 1)), kMaxDataChunk);
  std::vector<std::uint8_t> buffer(chunk);
  for (; room > 0 && u.ftl0 == ftl0_state::kSendingData; --room) {
    // The end packet needs a place in the window too. A file of 600 bytes in chunks of 256 goes as
    // 256, 256, 88 and the end, four places; with room for three, the end waits for the next call.
    // A file continued at its very end sends only this packet.
    if (u.position >= u.length) {
      closeFile(u);
      sendPacket(engine, ftl0::kDataEnd);
      u.ftl0 = ftl0_state::kAwaitingVerdict;
      break;
    }
    const std::size_t want = std::min<std::size_t>(chunk, u.length - u.position);
    const std::size_t n = u.file ? std::fread(buffer.data(), 1, want, u.file.get()) : 0;
    // Bytes are still owed here, so reading none means the file shrank or failed, not a normal
    // end.
    if (n == 0) {
      engine.log(kRed, "Possible error while reading upload file");
      abandonFile(engine, "Error reading upload file");
      return;
    }
    u.position += static_cast<std::uint32_t>(n);
    u.bytesSent += static_cast<std::uint32_t>(n);
    u.bytesToUpload -= std::min<std::uint32_t>(u.bytesToUpload, static_cast<std::uint32_t>(n));
    field(engine, upload_control::kBytesUploaded, std::to_string(u.position));
    field(engine, upload_control::kBytesToUpload, std::to_string(u.bytesToUpload));
    sendPacket(engine, ftl0::kData, std::span(buffer.data(), n));
  }
}

void EndUploadSession(Engine& engine) {
  UploadState& u = upOf(engine);
  LinkState& l = engine.requestState.link;
  // Leaves the sending state first, so a window that opens during the disconnect queues no more
  // file data.
  u.ftl0 = ftl0_state::kAwaitingLogin;
  u.bytesSent = u.bytesToUpload = 0;
  for (int id : {l.t1.id, l.t2.id, l.t3.id}) stopLinkTimer(engine, id);
  Disconnect(engine);
  engine.sink.status(StatusPane::Upload, "");
  // Lets the next BBS status text be examined without the usual wait, as there is still something
  // to send.
  if (uploadFilesWaiting(engine)) u.attemptCounter = 0;
}

void onLinkDown(Engine& engine) {
  UploadState& u = upOf(engine);
  // Writes a line only if the link fell in the middle of an upload; after a finished or abandoned
  // one bytesSent is already 0. The file keeps its name and stays queued.
  writeUploadLog(engine, "Disc. without completion");
  u.bytesSent = 0;
  closeFile(u);
  engine.log(kBlack, "Disconnected");
  if (u.view) u.view->destroy();
  engine.sink.status(StatusPane::Upload, "");
  u.inProgress = false;
  u.ftl0 = ftl0_state::kAwaitingLogin;
}

}  // namespace corvan::engine
