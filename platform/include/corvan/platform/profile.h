// SPDX-License-Identifier: GPL-3.0-or-later
// Private-profile (INI) files with the semantics of the Windows profile calls.
//
// Section and key names compare without regard to case; the first matching
// section and the first matching key in it win. A missing file reads as empty.
// Writes keep every other line and comment as it stands and replace the file
// atomically (temp file, fsync, rename), creating it on the first write.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::platform {

class Profile {
 public:
  // A profile file at the given path (usually configFile("CORVAN.INI")).
  explicit Profile(std::filesystem::path file);

  const std::filesystem::path& path() const { return m_file; }

  // GetPrivateProfileInt: the value's leading digits (after blanks, with an
  // optional sign), as a signed 16-bit number (wrapping as Windows does);
  // def when the key is missing or the value starts with no digit.
  int getInt(std::string_view section, std::string_view key, int def) const;

  // GetPrivateProfileString: the value with surrounding blanks removed (and one
  // pair of enclosing double quotes), cut to maxChars characters; def (also cut)
  // when the key is missing. maxChars is the longest value the caller keeps,
  // i.e. its buffer size minus one.
  std::string getString(std::string_view section, std::string_view key, std::string_view def,
                        std::size_t maxChars) const;

  // True when the section holds the key.
  bool hasKey(std::string_view section, std::string_view key) const;

  // The key names of a section in file order (empty when none).
  std::vector<std::string> keys(std::string_view section) const;

  // WritePrivateProfileString: sets the key (adding the section and key at the
  // end when missing). A nullopt value deletes the key. False when the file
  // could not be written; the old file is then untouched.
  bool writeString(std::string_view section, std::string_view key,
                   std::optional<std::string_view> value);

  // Writes an integer as decimal text.
  bool writeInt(std::string_view section, std::string_view key, int value);

 private:
  std::filesystem::path m_file;
};

// The suite's shared configuration file, configFile("CORVAN.INI").
Profile corvanIni();

// The Windows profile, configFile("WIN.INI"): [windows] "device" for the
// printer, [Extensions] for the programs that open a file type.
Profile winIni();

}  // namespace corvan::platform
