// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/satsim/file_store.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <corvan/shared/pfh.h>
#include <corvan/shared/pfh_writer.h>

namespace corvan::satsim {

namespace {

// Holds the satellite's files in order of upload time. loadFolder reads a directory and has
// numbersFor assign the numbers, and both it and add store through addAs. There rewriteHeader puts
// the number, the time and, if given, the uploader into the header before the file is appended.
// m_nextNumber moves past the highest number stored.
std::string trimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// The user file name wins when it is not empty. Otherwise the padded short name and extension are
// joined, so "MSG     " and "TXT" give "MSG.TXT".
std::string labelOf(const shared::PfhFields& f) {
  if (f.userFileName && !f.userFileName->empty()) return *f.userFileName;
  std::string name = trimRight(f.fileName.value_or(""));
  std::string ext = trimRight(f.fileExt.value_or(""));
  if (!ext.empty()) name += "." + ext;
  return name.empty() ? std::string("(no name)") : name;
}

}  // namespace

const char* storeErrorText(StoreError error) {
  switch (error) {
    case StoreError::None: return "ok";
    case StoreError::NotPfh: return "no PACSAT file header";
    case StoreError::HeaderTooLong: return "header longer than 768 bytes";
    case StoreError::Rewrite: return "header cannot be rewritten";
  }
  return "?";
}

// Collects the header items worth keeping, appends fresh ones for the number, time and uploader,
// and writes a new file from these and the old body. A header that does not scan to its end gives
// nothing.
std::optional<std::vector<std::uint8_t>> rewriteHeader(std::span<const std::uint8_t> file, std::uint32_t number,
                                                       std::uint32_t uploadTime, std::string_view uploader) {
  std::vector<shared::PfhItem> items;
  auto scan = shared::scanPfhItems(file, [&](std::uint16_t id, std::span<const std::uint8_t> value) {
    // The old values are left out here because new ones are appended below; keeping them would put
    // the same item in the header twice.
    if (id == shared::pfh_id::kFileNumber || id == shared::pfh_id::kUploadTime) return true;
    // An empty uploader, as loadFolder passes, leaves the one in the header untouched.
    if (id == shared::pfh_id::kUploader && !uploader.empty()) return true;
    shared::PfhItem item;
    item.id = id;
    item.value.assign(value.begin(), value.end());
    items.push_back(std::move(item));
    return true;
  });
  if (scan.status != shared::PfhScanStatus::Complete) return std::nullopt;
  auto fields = shared::readPfhFields(file);
  if (!fields) return std::nullopt;
  // The body starts at the stated offset only if that lies between the end of the header and the
  // end of the file. With a header ending at 120, an offset of 128 is used and one of 100 is
  // ignored.
  std::size_t bodyStart = scan.end;
  if (fields->bodyOffset && *fields->bodyOffset >= scan.end && *fields->bodyOffset <= file.size())
    bodyStart = *fields->bodyOffset;
  items.push_back(shared::PfhItem::number(shared::pfh_id::kFileNumber, number, 4));
  items.push_back(shared::PfhItem::number(shared::pfh_id::kUploadTime, uploadTime, 4));
  if (!uploader.empty()) items.push_back(shared::PfhItem::paddedText(shared::pfh_id::kUploader, uploader, 6));
  return shared::writePfhFile(std::move(items), file.subspan(bodyStart));
}

std::optional<std::uint32_t> FileStore::add(std::span<const std::uint8_t> file, std::uint32_t uploadTime,
                                            std::string_view uploader, StoreError* error) {
  return addAs(m_nextNumber, file, uploadTime, uploader, error);
}

// Every check comes before the file is appended, so a refused file changes neither m_files nor
// m_nextNumber. `error` may be null.
std::optional<std::uint32_t> FileStore::addAs(std::uint32_t number, std::span<const std::uint8_t> file,
                                              std::uint32_t uploadTime, std::string_view uploader,
                                              StoreError* error) {
  auto fail = [&](StoreError e) -> std::optional<std::uint32_t> {
    if (error) *error = e;
    return std::nullopt;
  };
  if (!shared::isPfh(file) || !shared::readPfhFields(file)) return fail(StoreError::NotPfh);
  // Upload times must rise strictly, because the directory spans are built from neighbouring
  // times. After a file at 1000, another given 1000 or less is stored at 1001.
  if (!m_files.empty() && uploadTime <= m_files.back().uploadTime) uploadTime = m_files.back().uploadTime + 1;
  auto rewritten = rewriteHeader(file, number, uploadTime, uploader);
  if (!rewritten) return fail(StoreError::Rewrite);
  // The header is read again because the rewrite may have changed its length; the limit applies to
  // the header as it will be sent.
  auto fields = shared::readPfhFields(*rewritten);
  if (!fields) return fail(StoreError::Rewrite);
  if (fields->headerEnd > kMaxHeader) return fail(StoreError::HeaderTooLong);
  SatFile f;
  f.number = number;
  f.uploadTime = uploadTime;
  f.fileType = static_cast<std::uint8_t>(fields->fileType.value_or(0));
  f.headerLength = fields->headerEnd;
  f.label = labelOf(*fields);
  f.bytes = std::move(*rewritten);
  m_files.push_back(std::move(f));
  if (number >= m_nextNumber) m_nextNumber = number + 1;
  if (error) *error = StoreError::None;
  return number;
}

const SatFile* FileStore::find(std::uint32_t number) const {
  for (const auto& f : m_files)
    if (f.number == number) return &f;
  return nullptr;
}

std::vector<std::uint32_t> FileStore::numbersFor(
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& files) const {
  // A number the header gives is kept unless the store or an earlier file of
  // the folder has it already; the others are numbered above every kept one,
  // so a folder served again after a restart keeps its numbers and a new file
  // never takes an old file's number.
  std::vector<std::optional<std::uint32_t>> own;
  std::vector<std::uint32_t> kept;
  std::uint32_t next = m_nextNumber;
  for (const auto& [name, bytes] : files) {
    const auto fields = shared::readPfhFields(bytes);
    std::optional<std::uint32_t> number;
    // Zero and 0xFFFFFFFF do not count as numbers of their own. The latter would also wrap to 0
    // when one is added below.
    if (fields && fields->fileNumber && *fields->fileNumber != 0 && *fields->fileNumber != 0xFFFFFFFFu &&
        !find(*fields->fileNumber) && std::find(kept.begin(), kept.end(), *fields->fileNumber) == kept.end()) {
      number = *fields->fileNumber;
      kept.push_back(*number);
      next = std::max(next, *number + 1);
    }
    own.push_back(number);
  }
  // New numbers wait until the whole folder has been seen, as a later file may keep a higher one.
  // If the next number is 1 and the headers say 5, nothing and 5, the result is 5, 6, 7.
  std::vector<std::uint32_t> numbers;
  for (const auto& number : own) numbers.push_back(number ? *number : next++);
  return numbers;
}

std::size_t FileStore::loadFolder(const std::string& folder, std::uint32_t newestTime, std::uint32_t spacing,
                                  const std::function<void(const std::string&, StoreError)>& skipped) {
  namespace fs = std::filesystem;
  // With error codes instead of exceptions, a folder that cannot be opened simply loads no files.
  std::error_code ec;
  std::vector<fs::path> paths;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    if (it->is_regular_file(sec)) paths.push_back(it->path());
  }
  // Directory order is unspecified. Sorting makes numbers and times repeatable, and the last path
  // becomes the newest file.
  std::sort(paths.begin(), paths.end());
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> candidates;
  for (const auto& p : paths) {
    std::ifstream in(p, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!shared::isPfh(bytes)) {
      if (skipped) skipped(p.filename().string(), StoreError::NotPfh);
      continue;
    }
    candidates.emplace_back(p.filename().string(), std::move(bytes));
  }
  const std::vector<std::uint32_t> numbers = numbersFor(candidates);
  std::size_t taken = 0;
  const std::uint32_t n = static_cast<std::uint32_t>(candidates.size());
  for (std::uint32_t i = 0; i < n; ++i) {
    // With three files and a spacing of 300, they lie 600, 300 and 0 seconds before newestTime.
    const std::uint32_t back = (n - 1 - i) * spacing;
    // Stops at 1 instead of wrapping below zero; addAs then spreads equal times one second apart.
    const std::uint32_t when = newestTime > back ? newestTime - back : 1;
    StoreError e = StoreError::None;
    if (addAs(numbers[i], candidates[i].second, when, "", &e)) ++taken;
    else if (skipped) skipped(candidates[i].first, e);
  }
  return taken;
}

}  // namespace corvan::satsim
