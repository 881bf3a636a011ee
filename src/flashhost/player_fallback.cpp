/*
 * Builds the text and files used when no Flash control works: the install page, version prompts
 * and the missing-player message. WriteNumberedFile lets many programs share one folder. It reuses
 * a numbered file whose bytes already match, skips one that differs or cannot be read, and writes
 * the content into the first free number.
 */
#include "flashhost/player_fallback.h"

#include <algorithm>

#include "base/error.h"
#include "base/file_system.h"

namespace ax {

std::string InstallPageHtml(const std::string& successMovieFileName) {
    // q supplies the double quotes around each attribute value.
    const std::string q = "\"";
    return "<HTML>\r\n"
           "<OBJECT classid=" +
           q + "clsid:D27CDB6E-AE6D-11cf-96B8-444553540000" + q + "codebase=" + q +
           "http://fpdownload.macromedia.com/pub/shockwave/cabs/flash/swflash.cab#version=77,0,99,0" + q +
           "WIDTH=" + q + "550" + q + " HEIGHT=" + q + "400" + q + " id=" + q + "success loading flash" + q +
           "><PARAM NAME=movie VALUE=" + q + successMovieFileName + q + "> <PARAM NAME=quality VALUE=high>\r\n" +
           "<PARAM NAME=bgcolor VALUE=#FFFFFF>\r\n" + "</OBJECT></HTML>";
}

std::string FormatVersionPrompt(const std::string& format, int version) {
    std::string out;
    bool versionPlaced = false;
    // "%%" becomes one '%', and the first "%d" becomes the version. A later "%d" and any other '%'
    // are copied as written, so "v%d: %d%%" with 7 gives "v7: %d%".
    for (size_t i = 0; i < format.size(); ++i) {
        // A trailing '%' has no next character and is copied as it stands.
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (format[i + 1] == 'd' && !versionPlaced) {
                out += std::to_string(version);
                versionPlaced = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

std::string MissingPlayerMessage(int movieVersion) {
    // A version below 1, including the 0 of an unread header, is shown as 1.
    return "This program plays a Flash movie, but the Flash Player ActiveX control it needs (version " +
           std::to_string(std::max(movieVersion, 1)) +
           " or later) is not installed on this computer.\r\n\r\n"
           "Install the Flash Player ActiveX control, or ask the maker of this program for a copy that brings "
           "its own player, and start the program again.";
}

std::string QuotedIfSpaced(const std::string& path) {
    // Only a space causes quoting; any other path is returned as given.
    return path.find(' ') == std::string::npos ? path : "\"" + path + "\"";
}

std::string WriteNumberedFile(const std::string& folder, const std::string& prefix, const std::string& suffix,
                              std::span<const uint8_t> content) {
    // Programs built with this runtime share these files; a different one
    // left by another program is never overwritten.
    constexpr int kMaxNumber = 10000;
    // Numbers are tried in order. With prefix "Success" and suffix ".swf", if "Success1.swf" holds
    // other bytes and "Success2.swf" is missing, the content goes to "Success2.swf".
    for (int n = 1; n <= kMaxNumber; ++n) {
        const std::string path = folder + prefix + std::to_string(n) + suffix;
        if (PathExists(path)) {
            try {
                const std::vector<uint8_t> existing = ReadWholeFile(path);
                // The comparison includes the length, and a matching file is returned without
                // being written again.
                if (std::equal(existing.begin(), existing.end(), content.begin(), content.end())) return path;
            } catch (const Error&) {
                // A folder or a file we cannot read: take the next number.
            }
            continue;
        }
        try {
            OutputFile out(path);
            out.Write(content);
            out.Close();
        } catch (const Error&) {
            RemoveFile(path); // a half-written file would push later programs to the next number
            throw;
        }
        return path;
    }
    // Reached only when all 10000 numbers are taken by different or unreadable files.
    throw Error("Cannot create file \"" + folder + prefix + "1" + suffix + "\". Too many older copies.");
}

} // namespace ax
