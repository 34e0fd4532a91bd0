// SPDX-License-Identifier: GPL-3.0-or-later
// The messages and files page: the received files in the offered folders,
// the upload queue with each file's state, a message's text, and the name a
// download is offered under.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <corvan/shared/directory_list.h>

namespace corvan::web {

struct ReceivedFile {
  std::string path;  // as the download URL takes it: "<folder name>/<file name>"
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::uint32_t fileNumber = 0;  // from a "%lX.*" name, 0 otherwise
};

// Regular files directly in each folder (links are not followed), newest
// first, at most limit.
std::vector<ReceivedFile> receivedFiles(const std::vector<std::filesystem::path>& folders, std::size_t limit = 2000);

enum class UploadState { Waiting, Begun, Accepted, Refused };

struct QueuedUpload {
  std::string name;
  UploadState state = UploadState::Waiting;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
};

// The upload queue in the satellite folder: ".OUT" waiting (written by the
// composer), ".PUL" begun, ".UL" accepted, ".ULX" refused; in name order.
std::vector<QueuedUpload> uploadQueue(const std::filesystem::path& satelliteFolder);
std::string_view uploadStateWord(UploadState state);

// {"files":[{path, size, modified, number, title}], "uploads":[{name, state, size, modified}]}
std::string filesJson(const std::vector<ReceivedFile>& files, const std::vector<QueuedUpload>& uploads,
                      const shared::DirectoryList& directory);

// {"path":..., "title":..., "text":...}: the message as the display program
// shows it (valid UTF-8 as it is, else one character per byte).
std::string messageJson(std::string_view path, const std::vector<std::uint8_t>& bytes, const std::string* title);

// A name for Content-Disposition: the file's own name with every byte but
// letters, digits, '.', '-' and '_' as '_', never empty or starting with a
// '.'; the header value "attachment; filename=\"...\"".
std::string downloadName(std::string_view fileName);
std::string contentDisposition(std::string_view fileName);

}  // namespace corvan::web
