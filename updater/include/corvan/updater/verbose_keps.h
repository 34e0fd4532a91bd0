// SPDX-License-Identifier: GPL-3.0-or-later
// Reader of keps files in the Verbose layout:
//
//   Satellite: AO-16
//   Catalog number: 20439
//   Epoch time:      94346.12345678
//   Element set:     123
//   Inclination:       98.6012 deg
//   ...
//
// A block starts at a line beginning "Satellite:" and takes every following
// line that begins with one of the labels (exact case, compared over the
// label's length); "Checksum:" lines are read and ignored. The block ends at
// the end of the file, at the next "Satellite:" line (which starts the next
// block) or at any line without a label; lines outside blocks are skipped.
//
// The file is read as a DOS text file: CR LF counts as one line end, 0x1A ends
// the file, and lines are taken in pieces of at most 99 characters (line end
// included), so a longer line goes on as a piece of its own. A NUL ends the
// text of its piece.
#pragma once

#include <corvan/shared/keps_store.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::updater {

// Longest piece of a line that is handled at once.
inline constexpr std::size_t kVerbosePieceChars = 99;

// Fed the file's bytes in chunks of any size; calls the handler with each
// finished block as a new keps record (fields without a convertible line stay
// as in a new record; the name is at most 12 characters) and whether the
// block was whole: catalog number, epoch, decay rate and the six elements
// all read. A block with any of them missing must not replace a stored set.
class VerboseKepsParser {
 public:
  using BlockHandler = std::function<void(const shared::KepsRecord&, bool complete)>;
  explicit VerboseKepsParser(BlockHandler onBlock);

  void feed(std::string_view bytes);
  // End of the file: hands over the last piece and the open block.
  void finish();

 private:
  void addChar(char c);
  void endPiece();
  void handlePiece(std::string_view piece);
  void endBlock();

  BlockHandler m_onBlock;
  std::string m_piece;
  bool m_pendingCr = false;  // a CR whose meaning the next byte decides
  bool m_endOfFile = false;  // 0x1A seen
  bool m_inBlock = false;
  shared::KepsRecord m_block;
  std::uint32_t m_fieldsRead = 0;  // one bit per label read into m_block
};

// Every block of a whole text, in file order.
std::vector<shared::KepsRecord> parseVerboseKeps(std::string_view text);

}  // namespace corvan::updater
