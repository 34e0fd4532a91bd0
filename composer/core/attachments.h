// SPDX-License-Identifier: GPL-3.0-or-later
// The two attachment slots and what closing the Attach Files dialog proposes
// (file type and compression) from the files attached.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace corvan::composer {

// PACSAT file types the composer offers (the radio buttons' numbers).
inline constexpr int kTypeAscii = 0;
inline constexpr int kTypeExe = 6;
inline constexpr int kTypeCom = 7;
inline constexpr int kTypeNasaKeps = 8;
inline constexpr int kTypeVerboseKeps = 9;
inline constexpr int kTypeBinary = 12;
inline constexpr int kTypeGif = 14;
inline constexpr int kTypePcx = 15;
inline constexpr int kTypeJpg = 16;

class Attachments {
 public:
  static constexpr std::size_t kSlots = 2;

  // Puts the path into the first empty slot; false when both slots are
  // taken. The path keeps its case: on Linux another case is another file.
  bool add(std::string_view path);
  // Empties the first slot whose file name (the part after the folder) is
  // name, compared without case; false when none is.
  bool removeEndingWith(std::string_view name);
  void clear() { m_slots = {}; }

  int count() const;
  // The slot's path, empty when the slot is free.
  const std::string& slot(std::size_t i) const { return m_slots[i]; }
  // The first occupied slot, or nullopt.
  std::optional<std::string> first() const;

 private:
  std::array<std::string, kSlots> m_slots{};
};

// The part of a path after its last '/' or '\'.
std::string baseName(std::string_view path);

struct AttachProposal {
  bool enableSend = false;
  int fileType = kTypeAscii;
  bool compress = false;  // CompressAttached
};

// The proposal when the dialog closes, from the slots and whether the
// message text was edited. Extensions are compared without case.
AttachProposal proposeAfterAttach(const Attachments& files, bool edited);

}  // namespace corvan::composer
