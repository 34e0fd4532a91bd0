// SPDX-License-Identifier: GPL-3.0-or-later
// Private-profile (INI) files with the semantics of the Windows profile calls.
//
// Section and key names compare without regard to case; the first matching
// section and the first matching key in it win. A missing file reads as empty.
// Writes keep every other line and comment as it stands and replace the file
// atomically (temp file, fsync, rename), creating it on the first write.
//
// Each read reads the file again, so it sees what another program wrote a
// moment ago. A caller that reads a batch of keys (a program's settings) takes
// a Hold for it: the batch then comes from one reading of the file, one
// version of it, however many keys it reads.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::platform {

namespace detail {
struct ProfileText;
}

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

  // While a hold lives, this profile's reads answer from the file as it was
  // read when the hold was taken, and from this profile's own writes since
  // (a write still reads the file afresh and replaces it). Holds nest; the
  // last one to go lets the reads go to the file again. A copy of the
  // profile holds nothing. The profile must outlive its holds.
  class Hold {
   public:
    explicit Hold(const Profile& profile);
    ~Hold();
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    const Profile& m_profile;
  };
  [[nodiscard]] Hold hold() const { return Hold(*this); }

 private:
  // The text a read answers from: the held text, else the file as it is now
  // (empty when it is missing or unreadable).
  std::shared_ptr<const detail::ProfileText> text() const;
  // A write's new text becomes the held one while a hold lives.
  void wrote(std::string text);

  struct Held {
    Held() = default;
    Held(const Held&) {}
    Held& operator=(const Held&) { return *this; }
    std::mutex mutex;
    std::shared_ptr<const detail::ProfileText> text;
    int count = 0;
  };

  std::filesystem::path m_file;
  mutable Held m_held;
};

// The suite's shared configuration file, configFile("CORVAN.INI").
Profile corvanIni();

// The Windows profile, configFile("WIN.INI"): [windows] "device" for the
// printer, [Extensions] for the programs that open a file type.
Profile winIni();

}  // namespace corvan::platform
