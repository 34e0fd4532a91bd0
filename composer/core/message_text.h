// SPDX-License-Identifier: GPL-3.0-or-later
// The text of a new message file: its head, the greeting line with the
// operators' names from the user list, the quoted original and the signature.
#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvan::composer {

// "To  : %s\nFrom: %s\n" then "Time: %H%M%SUTC\nDate: %d %b %Y\n-----------------\n"
// of the UTC time (English month names whatever the locale).
std::string messageHead(std::string_view to, std::string_view from, std::time_t now);

// Day of the year (0..365) of the UTC time.
int dayOfYear(std::time_t now);

// The callsigns of a To text: split at blanks, empty parts skipped.
std::vector<std::string> recipients(std::string_view to);

// The name a user-list line gives, when the line belongs to the callsign (it
// begins with it, compared without case over the callsign's length); nullopt
// when it does not belong. The name starts after the first blank or '!',
// skipping further blanks and '!', ends before '!', tab, CR or LF, is cut to
// 20 characters and loses trailing blanks; it may be empty.
std::optional<std::string> nameFromLine(std::string_view line, std::string_view callsign);

// Looks the callsign up in the user list from its start (lines read in pieces
// of up to 99 characters): the first line that belongs decides. nullopt when
// no line belongs or the list cannot be read.
std::optional<std::string> lookUpName(const std::filesystem::path& userList, std::string_view callsign);

// Appends "%s %s\n" (callsign, name) to the user list; false when it cannot
// be opened.
bool appendToUserList(const std::filesystem::path& userList, std::string_view callsign, std::string_view name);

// Asks the operator for a callsign's name: the name entered (possibly empty)
// after OK, nullopt after Cancel.
using NameAsker = std::function<std::optional<std::string>(const std::string& callsign)>;

// The greeting line (no line end): the greeting, then " %s," for each
// recipient whose name is listed or given by the operator. Names given are
// added to the list.
std::string greetingLine(std::string_view greeting, std::string_view to, const std::filesystem::path& userList,
                         const NameAsker& ask);

// The original message quoted: "\n", then each piece of up to 119 characters
// behind '>' with a line end added where the piece has none. nullopt when the
// file cannot be read, or its name is not one a received message is filed
// under (CORVAN.INI, TAVO.INF, N0CALL07.OUT ... are never quoted).
std::optional<std::string> quotedOriginal(const std::filesystem::path& original);

// "\n\n" and the signature file, or nullopt when it cannot be read.
std::optional<std::string> signatureBlock(const std::filesystem::path& signature);

}  // namespace corvan::composer
