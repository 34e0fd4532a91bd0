// SPDX-License-Identifier: GPL-3.0-or-later
#include <corvan/satsim/samples.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <corvan/shared/pfh.h>
#include <corvan/shared/pfh_writer.h>

#include "bytes.h"

namespace corvan::satsim {

namespace {

using shared::PfhItem;
namespace id = shared::pfh_id;

// Builds ready-made satellite files in memory and can write them to a folder. Describe holds the
// header texts of one file; withHeader() combines them with a body from textBody() or
// samplePicture() into a complete file. sampleFiles() and sampleMessage() are the recipes on top
// of that, and writeSamples() is the only function here that touches the disk. Times are passed in
// as Unix seconds, so the same arguments give the same header times.
struct Describe {
  std::string name, ext, source, destination, title, keywords, userName;
  std::uint8_t fileType = 0;
};

// The file counts as created an hour before now and expires 14 days after it, so now must be at
// least 3600 or the subtraction wraps. The uploader is the source cut to six characters:
// "N0CALL-1" becomes "N0CALL". If the writer fails, the result is an empty vector.
std::vector<std::uint8_t> withHeader(const Describe& d, std::uint32_t now, std::span<const std::uint8_t> body) {
  std::vector<PfhItem> items = {
      PfhItem::number(id::kFileNumber, 0, 4),
      PfhItem::paddedText(id::kFileName, d.name, 8),
      PfhItem::paddedText(id::kFileExt, d.ext, 3),
      PfhItem::number(id::kFileSize, 0, 4),
      PfhItem::number(id::kCreateTime, now - 3600, 4),
      PfhItem::number(id::kModifiedTime, now - 3600, 4),
      PfhItem::number(id::kSeuFlag, 0, 1),
      PfhItem::number(id::kFileType, d.fileType, 1),
      PfhItem::number(id::kBodyChecksum, 0, 2),
      PfhItem::number(id::kHeaderChecksum, 0, 2),
      PfhItem::number(id::kBodyOffset, 0, 2),
      PfhItem::text(id::kSource, d.source),
      PfhItem::paddedText(id::kUploader, d.source.substr(0, 6), 6),
      PfhItem::number(id::kUploadTime, 0, 4),
      PfhItem::number(id::kDownloadCount, 0, 1),
      PfhItem::text(id::kDestination, d.destination),
      PfhItem::paddedText(id::kDownloader, "", 6),
      PfhItem::number(id::kDownloadTime, 0, 4),
      PfhItem::number(id::kExpireTime, now + 14 * 86400, 4),
      PfhItem::number(id::kPriority, 0, 1),
      PfhItem::number(id::kCompressionType, 0, 1),
      PfhItem::text(id::kTitle, d.title),
      PfhItem::text(id::kKeywords, d.keywords),
      PfhItem::text(id::kUserFileName, d.userName),
  };
  auto file = shared::writePfhFile(std::move(items), body);
  return file ? *file : std::vector<std::uint8_t>{};
}

// Expects bare LF line ends, as a CR already in the text would be doubled: "a\nb" goes out as four
// bytes.
std::vector<std::uint8_t> textBody(const std::string& text) {
  std::vector<std::uint8_t> out;
  for (char c : text) {
    if (c == '\n') out.push_back('\r');  // messages travel with CR LF line ends
    out.push_back(static_cast<std::uint8_t>(c));
  }
  return out;
}

}  // namespace

// Draws concentric rings as an 8-bit PCX file. Both sizes must be positive.
std::vector<std::uint8_t> samplePicture(int width, int height) {
  std::vector<std::uint8_t> out;
  out.push_back(0x0A);  // PCX
  out.push_back(5);     // version
  out.push_back(1);     // run-length coding
  out.push_back(8);     // bits per pixel
  putLe16(out, 0);
  putLe16(out, 0);
  // The window holds the last coordinates, not the sizes: a width of 64 is stored as 63.
  putLe16(out, static_cast<std::uint16_t>(width - 1));
  putLe16(out, static_cast<std::uint16_t>(height - 1));
  putLe16(out, 72);
  putLe16(out, 72);
  out.insert(out.end(), 48, 0);  // 16-colour palette, unused
  out.push_back(0);
  out.push_back(1);  // planes
  // Bytes per scan line, which PCX wants to be even; with one plane of one byte per pixel it
  // equals the width.
  putLe16(out, static_cast<std::uint16_t>(width));
  putLe16(out, 2);  // grey scale
  // Pads the 70 bytes so far to the fixed 128-byte PCX header; pixel data must start right after
  // it.
  out.resize(128, 0);
  const double cx = width / 2.0, cy = height / 2.0;
  for (int y = 0; y < height; ++y) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
      const double r = std::hypot(x - cx, y - cy);
      // Rings are four pixels wide. Odd ones take one shade per row; even ones run from left to
      // right with the low three bits cleared. Both give runs of equal bytes, so the coding below
      // has something to shorten.
      const int ring = static_cast<int>(r / 4.0) % 2;
      row[static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>(ring ? 255 - (y * 255 / height) : (x * 255 / width) & 0xF8);
    }
    // Each row is coded by itself, so no run crosses a line end. A run stops at 63, the most that
    // the six count bits hold.
    for (std::size_t i = 0; i < row.size();) {
      std::size_t run = 1;
      while (i + run < row.size() && row[i + run] == row[i] && run < 63) ++run;
      // A byte of 0xC0 or more needs a count even when alone, or a decoder would take it for one:
      // a single 0xF8 becomes C1 F8, a single 0x10 stays as it is, five of them become C5 10.
      if (run > 1 || row[i] >= 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
      out.push_back(row[i]);
      i += run;
    }
  }
  // Decoders look for this marker 769 bytes before the end of the file, so nothing may be appended
  // after the palette.
  out.push_back(0x0C);  // 256-colour palette follows
  for (int i = 0; i < 256; ++i) out.insert(out.end(), 3, static_cast<std::uint8_t>(i));
  return out;
}

std::vector<SampleFile> sampleFiles(const std::string& stationCall, std::uint32_t now, const Elements& elements) {
  std::vector<SampleFile> files;
  {
    Describe d{"WELCOME", "TXT", "PACSIM", "ALL", "Welcome to the simulated satellite", "PACSIM NEWS", "WELCOME.TXT", 0};
    files.push_back({"1-welcome.pfh", withHeader(d, now, textBody(
        "Welcome aboard.\n\nThis satellite is a simulator. It broadcasts its directory and\n"
        "its files, fills holes on request and takes uploads over FTL0.\n73 from the ground crew\n"))});
  }
  {
    Describe d{"HELLO", "TXT", "PACSIM", stationCall, "Hello " + stationCall, "PERSONAL", "HELLO.TXT", 0};
    files.push_back({"2-to-station.pfh", withHeader(d, now, textBody(
        "Dear " + stationCall + ",\n\nthis message is addressed to your station, so your engine\n"
        "should list it as MINE and fetch it first.\n\nBest regards\n"))});
  }
  {
    Describe d{"KEPS", "2LN", "PACSIM", "KEPS", "Keplerian elements of the simulator", "KEPS", "KEPS.2LN", 8};
    files.push_back({"3-keps.pfh", withHeader(d, now, textBody(formatTle(elements)))});
  }
  {
    Describe d{"PICTURE", "PCX", "PACSIM", "ALL", "A picture from orbit", "IMAGE", "PICTURE.PCX", 15};
    const auto picture = samplePicture(64, 48);
    files.push_back({"4-picture.pfh", withHeader(d, now, picture)});
  }
  return files;
}

std::vector<std::uint8_t> sampleMessage(const std::string& from, const std::string& to, const std::string& title,
                                        const std::string& text, std::uint32_t now) {
  Describe d{"MESSAGE", "TXT", from, to, title, "", "MESSAGE.TXT", 0};
  return withHeader(d, now, textBody(text));
}

// An error from create_directories() is not reported by itself; a missing folder shows when the
// first file cannot be written. Files written before a failure stay on disk, and error may be
// null.
bool writeSamples(const std::string& folder, const std::vector<SampleFile>& files, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  for (const auto& f : files) {
    const auto path = std::filesystem::path(folder) / f.diskName;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(f.bytes.data()), static_cast<std::streamsize>(f.bytes.size()));
    if (!out) {
      if (error) *error = "cannot write " + path.string();
      return false;
    }
  }
  return true;
}

}  // namespace corvan::satsim
