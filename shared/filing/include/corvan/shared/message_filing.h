// SPDX-License-Identifier: GPL-3.0-or-later
// Filing a received message at its message path. Received files are data:
// each is written as a new file with mode 0644, and nothing that is already
// there is replaced, whatever it is (an earlier file, a program, a link).
// When the place is taken the file goes under the derived name, and when
// that is taken too under the name with a number appended, as the engine
// numbers a finished download whose name is taken ("1A2.DL1").
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include <corvan/shared/message_path.h>

namespace corvan::shared {

enum class NewFile { Written, Exists, Failed };

// Writes data as the new file path (mode 0644, flushed to disk), in one step;
// Exists, and nothing written, when any file or link of that name is there.
NewFile writeNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> data);

struct FiledMessage {
  enum class Outcome {
    Filed,         // written at file
    AlreadyThere,  // file already held these bytes
    Failed,        // the folder or the file could not be written
  } outcome = Outcome::Failed;
  std::filesystem::path file;
  std::string reason;  // why file is not the place's plain name; empty when it is
};

// Files body at the place: its folder is made when missing.
FiledMessage fileMessage(const MessagePlace& place, const DirectoryEntry& entry, std::span<const std::uint8_t> body);

}  // namespace corvan::shared
