// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/quill.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <corvan/platform/paths.h>
#include <corvan/shared/messages.h>

#include "core/editor.h"
#include "core/message_text.h"

namespace corvan::composer {

namespace fs = std::filesystem;

namespace {

// MessageBox styles as the suite numbers them (see platform/ui.h).
constexpr unsigned kOk = 0x0;
constexpr unsigned kOkCancel = 0x1;
constexpr unsigned kIconQuestion = 0x20;
constexpr unsigned kIconExclamation = 0x30;
constexpr int kIdOk = 1;

std::string twoDigits(int n) {
  char b[16];
  std::snprintf(b, sizeof b, "%02d", n);
  return b;
}

// Gives 0 when the text does not begin with a number. The cut also bounds the value: four
// characters give at most 9999.
int leadingInt(const std::string& text, std::size_t maxChars) {
  return std::atoi(text.substr(0, maxChars).c_str());
}

// Renames, or copies and removes when the folders lie on different file systems.
bool moveFile(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  if (!ec) return true;
  // The source is removed after a successful copy, so a failed copy leaves the message where it
  // was.
  if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) return false;
  return fs::remove(from, ec);
}

}  // namespace

platform::LaunchResult ComposerHost::startEditor(const std::string& editorSetting, const fs::path& file) {
  return composer::startEditor(editorSetting, file);
}

platform::LaunchResult ComposerHost::startCompressor(const fs::path& program, const std::vector<std::string>& args,
                                                     const fs::path& workingDir) {
  return platform::startProgram(program, args, platform::ShowState::Minimized, workingDir);
}

// The host is kept by reference and must outlive the composer.
Composer::Composer(platform::Profile ini, ComposerHost& host)
    : m_ini(std::move(ini)), m_host(host), m_clock([] { return std::time(nullptr); }) {}

// Must run before openDialog, which uses the arguments, settings and directories set here.
void Composer::start(std::string_view commandLine) {
  m_args = parseStartArgs(commandLine);
  m_settings = QuillSettings::read(m_ini);
  std::error_code ec;
  // Made absolute once, so that later paths do not depend on the working folder at the time they
  // are used.
  m_corvanDir = fs::absolute(storedDirectory(m_settings.corvanDirectory, fs::current_path(ec)), ec);
  m_myCall = m_settings.callsign;
  m_msgExpire = m_settings.expiryDays;
  m_compressionType = m_settings.compressionType;
  m_signature = m_corvanDir / m_settings.signature;
  m_userList = m_corvanDir / "USERLIST.TXT";
  m_attached.clear();
}

DialogStart Composer::openDialog() {
  DialogStart d;
  d.copyEnabled = m_args.reply;
  d.copyChecked = m_args.reply && m_settings.copyOriginal;
  d.satellites = satelliteNames(m_ini);
  for (std::size_t i = 0; i < d.satellites.size(); ++i) {
    // The whole name must match; the first match is taken, and without one selected stays -1.
    if (d.satellites[i] == m_args.satellite) {
      d.selected = static_cast<int>(i);
      break;
    }
  }
  d.expiry = std::to_string(m_msgExpire);
  d.to = m_args.to;
  d.title = m_args.title;
  // The number is used up by opening the dialog, even if the message is never sent. Callsign
  // N0CALL with number 7 gives N0CALL07.MSG, and the archive, upload file and saved copy are named
  // from the same pair.
  m_msgNumber = takeMessageNumber(m_ini);
  m_fileName = m_corvanDir / (fileNamePart(m_myCall) + twoDigits(m_msgNumber) + ".MSG");
  return d;
}

void Composer::error(const char* text) { m_host.messageBox(kErrorCaption, text, kOk | kIconExclamation); }

fs::path Composer::directoryFromIni(const std::string& section, const std::string& key, std::size_t maxChars) const {
  return storedDirectory(m_ini.getString(section, key, ".", maxChars), m_corvanDir);
}

// ---- Edit ----

void Composer::EditMessage(const std::string& toField, bool copyOriginalChecked) {
  // The text is composed once. A later Edit opens the same file again, so the operator's changes
  // survive, and the To field and copy box passed then have no effect on it.
  if (!m_previous) {
    m_previous = true;
    m_sendCopy = copyOriginalChecked;
    const std::string to = toField.substr(0, 29);
    const std::time_t now = m_clock();
    std::string text = messageHead(to, m_myCall, now);
    // Taken from the same moment as the head, so the extension of the saved copy agrees with the
    // date in the message.
    m_day = dayOfYear(now);
    text += greetingLine(m_settings.greeting, to, m_userList,
                         [this](const std::string& call) { return m_host.askOperatorName(call); });
    if (m_args.reply && m_sendCopy) {
      // A failed quotation is reported, but the message is still written without it. A missing
      // signature is passed over silently.
      if (auto quoted = quotedOriginal(platform::fromStoredPath(m_args.originalMessage)))
        text += *quoted;
      else
        error("Unable to copy the original file");
    }
    if (auto sig = signatureBlock(m_signature)) text += *sig;
    // The stream closes at the end of this block, so the text is on file before the editor opens
    // it. Truncating drops a file left under the same number.
    std::ofstream out(m_fileName, std::ios::binary | std::ios::trunc);
    out << text;
  }
  platform::LaunchResult r = m_host.startEditor(m_settings.editor, m_fileName);
  // Set even when the editor does not start: the message file has been written and Send will
  // include it.
  m_edited = true;
  if (!r.started()) {
    // No task will ever end: leave the form usable rather than locked.
    m_host.messageBox(kErrorCaption, editorFailureText(m_settings.editor), kOk | kIconExclamation);
    m_host.setButtonsEnabled(true);
    return;
  }
  // programEnded compares this pid and taskEnded acts on the stage: 1 is the editor, 2 the
  // compressor. Until then the buttons stay disabled.
  m_hInstApp = r.pid;
  m_returnProcess = 1;
  m_host.setButtonsEnabled(false);
}

// ---- Send, first stage ----

CompressorCommand Composer::compressorCommand() const {
  // Reads m_compName, so the archive name must be set before the call. SendMsg adds the
  // attachments afterwards.
  CompressorCommand c;
  const bool pkzip = m_compressionType == kPkzip;
  c.programName = std::string(pkzip ? "PKZIP." : "LHA.") + m_settings.prgExtension;
  // Where the suite finds its programs (beside this one, its install folder,
  // PATH), never the suite folder: received files may land there.
  if (auto p = platform::findProgram(c.programName)) c.program = *p;
  c.args.push_back(pkzip ? "-a" : "a");
  c.args.push_back(m_compName.string());
  if (m_edited) c.args.push_back(m_fileName.string());
  // This text is for display; the start itself uses program and args.
  c.text = (m_corvanDir / c.programName).string() + " " + (pkzip ? "-a " : " a ") + m_compName.string() + " " +
           (m_edited ? m_fileName.string() : std::string());
  return c;
}

void Composer::SendMsg(const SendForm& form) {
  if (!form.satellite) {
    error("No Satellite selected");
    return;
  }
  // The satellite is looked up again by name, since CORVAN.INI may have changed after the box was
  // filled.
  m_satelliteNum = GetSatellite(m_ini, *form.satellite);
  if (m_satelliteNum == -1) {
    error("Error. Possibly the satellite data has been changed");
    return;
  }
  m_sendTo = form.to.substr(0, 29);
  m_sendTitle = form.title.substr(0, 49);
  m_sendKeywords = form.keywords.substr(0, 49);
  m_fileType = form.fileType;
  // A number typed into the expiry field counts as well as the arrows.
  if (const int typed = leadingInt(form.expiryText, 4); typed >= 1 && typed <= 99) m_msgExpire = typed;

  std::error_code ec;
  if (m_edited && !fs::exists(m_fileName, ec)) {
    error("Unable to find the message file");
    return;
  }
  const int files = m_attached.count();
  // An upload carries one file, so two or more need an archive even with the box unchecked. One
  // attachment plus an edited message makes two; one attachment alone can go as it is.
  const bool archive = form.compress || files > 1 || (files == 1 && m_edited);
  m_compName = m_fileName;

  if (archive) {
    std::string ext = m_compressionType == kPkzip ? "ZIP" : m_compressionType == kLha ? "LZH" : "";
    std::string name = m_compName.filename().string();
    const std::size_t dot = name.rfind('.');
    // The part up to the last dot is kept: N0CALL07.MSG becomes N0CALL07.ZIP or N0CALL07.LZH.
    name = (dot == std::string::npos ? name + "." : name.substr(0, dot + 1)) + ext;
    m_compName = m_compName.parent_path() / name;

    CompressorCommand cmd = compressorCommand();
    if (m_settings.exeDebug) m_host.messageBox("Compression Command", cmd.text, kOk);
    // Counts down from the last slot to 0. The test comes before the decrement, as an unsigned
    // index cannot fall below zero.
    for (std::size_t i = Attachments::kSlots; i-- > 0;) {
      if (m_attached.slot(i).empty()) continue;
      cmd.args.push_back(m_attached.slot(i));
      cmd.text += " " + m_attached.slot(i);
    }
    // An archive left by an earlier composer with the same number would
    // otherwise gain this message's files.
    fs::remove(m_compName, ec);
    platform::LaunchResult r;
    // Stands as the result when no program was found, so the test below covers that case and a
    // failed start alike.
    r.code = 2;
    if (!cmd.program.empty()) r = m_host.startCompressor(cmd.program, cmd.args, m_corvanDir);
    m_hInstApp = r.pid;
    if (!r.started()) {
      error("Unable to find the compression program");
      return;
    }
    if (m_settings.exeDebug) m_host.messageBox("Compression Command (After OK)", cmd.text, kOk);
    m_compressed = true;
    // The archive is not complete yet. The second stage runs from taskEnded, once the compressor
    // has ended.
    m_returnProcess = 2;
  } else {
    // Without a message text the attachment itself is the input file, sent from where it lies.
    if (!m_edited) m_compName = m_attached.first().value_or(std::string());
    m_compressed = false;
    m_compressionType = 0;
    SendContinue();
  }
  m_host.setButtonsEnabled(false);
}

// ---- Send, second stage ----

fs::path Composer::uploadFileName() const {
  const fs::path dir = directoryFromIni(satelliteSection(m_satelliteNum), "Satellite Directory", platform::kMaxPathChars);
  return dir / (fileNamePart(m_myCall) + twoDigits(m_msgNumber) + ".OUT");
}

fs::path Composer::savedMessageName() const {
  char ext[16];
  // m_day counts from 0, so a message written on 5 January gets the extension .004.
  std::snprintf(ext, sizeof ext, ".%03d", m_day);
  return directoryFromIni("Quill", "Source Save Directory", platform::kMaxPathChars) /
         (fileNamePart(m_myCall) + twoDigits(m_msgNumber) + ext);
}

// Called directly by SendMsg when no archive is needed, otherwise by taskEnded. It relies on the
// fields SendMsg stored, not on the form.
void Composer::SendContinue() {
  UploadValues v;
  const std::time_t now = m_clock();
  v.createTime = static_cast<std::uint32_t>(now);
  // Days to seconds: an expiry of 4 days adds 345600.
  v.expireTime = static_cast<std::uint32_t>(now + static_cast<std::time_t>(m_msgExpire) * 86400);
  v.fileType = m_fileType;
  v.compressionType = m_compressionType;
  v.source = m_myCall;
  v.destination = m_sendTo;
  v.title = m_sendTitle;
  v.keywords = m_sendKeywords;
  v.userFileName = baseName(m_compName.string());

  // Each failure returns before the clean-up below, so the message file and the archive are still
  // there.
  switch (addHeader(m_compName, uploadFileName(), v)) {
    case AddHeaderResult::NoInput: error("Unable to open input file"); return;
    case AddHeaderResult::NoOutput: error("Unable to open output file"); return;
    case AddHeaderResult::WriteError: error("Error encountered while adding PACSAT File Header"); return;
    case AddHeaderResult::Ok: break;
  }

  std::error_code ec;
  if (m_edited && m_settings.removeSource)
    fs::remove(m_fileName, ec);
  else if (m_edited)
    moveFile(m_fileName, savedMessageName());
  // The archive was an intermediate file for the upload; an attachment sent as it is must not be
  // deleted, hence the test.
  if (m_compressed) fs::remove(m_compName, ec);
  // The text is sent: closing must not delete it, even where it could not
  // be moved to the save folder.
  m_previous = false;

  const std::string name = m_ini.getString(satelliteSection(m_satelliteNum), "Name", "", 11);
  m_host.notifyEngine("TAVO [" + name + "]");
  // Cleared before the close request, otherwise confirmClose would warn about losing a message
  // already sent.
  m_edited = false;
  m_host.closeComposer();
}

// ---- Programs ending ----

void Composer::programEnded(int pid) {
  // Ends of other programs, and reports that arrive when nothing is awaited, are ignored.
  if (m_returnProcess != 0 && pid == m_hInstApp) taskEnded();
}

void Composer::taskEnded() {
  const int what = m_returnProcess;
  // Cleared before acting, so a repeated report of the same end does not send twice.
  m_returnProcess = 0;
  if (what == 1) {
    m_host.setButtonsEnabled(true);
    m_host.restoreWindow();
    std::error_code ec;
    const auto size = fs::file_size(m_fileName, ec);
    // The size must exceed the threshold: at 1000, a file of 1000 bytes does not set the flag and
    // one of 1001 does. An unreadable size leaves the flag as it was.
    if (!ec && static_cast<std::uint32_t>(size) > m_settings.compressionThreshold) m_compressAscii = true;
    m_host.setCompressChecked(m_compressAscii || m_compressAttached);
  } else if (what == 2) {
    SendContinue();
  }
}

// ---- Small controls ----

std::string Composer::expiryUp(const std::string& shown) {
  // Text without a number counts as 0 and gives 1; 99 stays 99.
  m_msgExpire = std::min(leadingInt(shown, 4) + 1, 99);
  return std::to_string(m_msgExpire);
}

std::string Composer::expiryDown(const std::string& shown) {
  m_msgExpire = std::max(leadingInt(shown, 4) - 1, 1);
  return std::to_string(m_msgExpire);
}

AttachProposal Composer::attachDone() {
  AttachProposal p = proposeAfterAttach(m_attached, m_edited);
  // Kept apart from m_compressAscii, so a new attachment proposal does not undo the box set for a
  // long text.
  m_compressAttached = p.compress;
  m_host.setCompressChecked(m_compressAscii || m_compressAttached);
  return p;
}

bool Composer::confirmClose() {
  if (!m_edited) return true;
  return m_host.messageBox("Quill", "Your message will be lost.  Do you want to continue?",
                           kOkCancel | kIconQuestion) == kIdOk;
}

void Composer::closed() {
  std::error_code ec;
  // m_previous is true from the first Edit until a successful send, so a file this composer did
  // not write is left alone.
  if (m_previous) fs::remove(m_fileName, ec);
}

}  // namespace corvan::composer
