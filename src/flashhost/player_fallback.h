#pragma once
// The portable parts of what the runtime offers when no usable Flash control
// is installed: the prompts, and the page that makes a browser install the
// current player.
#include <cstdint>
#include <span>
#include <string>

namespace ax {

inline constexpr char kSuccessMovieResource[] = "SUCCESSSWF";
inline constexpr char kSuccessMoviePrefix[] = "Success";
inline constexpr char kInstallPagePrefix[] = "InstTheLatestFlashActiveX";

// The page: an OBJECT of the Flash control whose codebase asks for a version
// far above any real one, so that the browser always installs the current
// player, showing the success movie once it works.
std::string InstallPageHtml(const std::string& successMovieFileName);

// A project's prompt with its "%d" replaced by the movie's version. Only
// "%d" and "%%" are format sequences; any other "%" stays as written, so no
// prompt text can make the formatting fail.
std::string FormatVersionPrompt(const std::string& format, int version);

// What the user reads when no player can be offered: what is missing and what
// to do about it.
std::string MissingPlayerMessage(int movieVersion);

// The path in double quotes when it contains a space.
std::string QuotedIfSpaced(const std::string& path);

// Puts `content` into folder + prefix + n + suffix for the first n = 1, 2, ...
// whose file does not exist or already holds exactly `content` (such a file is
// reused unchanged), and returns that path. Throws ax::Error when the file
// cannot be written.
std::string WriteNumberedFile(const std::string& folder, const std::string& prefix, const std::string& suffix,
                              std::span<const uint8_t> content);

} // namespace ax
