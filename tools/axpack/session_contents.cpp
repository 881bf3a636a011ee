/*
 * Reads a built executable's session through the runtime's own extractor, TOrvExeAppender, in
 * three passes: listing entries without writing them, verifying each entry by streaming its bytes
 * into a counter, and unpacking everything into a folder together with a project file that
 * rebuilds the session. Each pass builds its reader with ReaderFor and steers every entry from the
 * OnExtractFile callback, by skipping it, redirecting its output stream, or rewriting its target
 * folder and name. ExtractSession lists the session and plans every target before its second,
 * writing pass, and that pass needs the entries to arrive in the same order as in the listing.
 */
#include "session_contents.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "base/ansi_text.h"
#include "base/error.h"
#include "base/file_system.h"
#include "payload/orv_exe_appender.h"
#include "project.h"
#include "tags.h"
#include "text_encoding.h"

namespace ax::axpack {
namespace {

namespace fs = std::filesystem;

// Reads the given executable rather than the running one; when progress is set, both callbacks
// report the bytes done against the session's total, and the per-file one adds the current file's
// progress in 64 bits.
TOrvExeAppender ReaderFor(const std::string& exePath, const ProgressFn& progress) {
    TOrvExeAppender reader;
    reader.UseCurrentExeOnExtract = false;
    reader.ExeFile = exePath;
    if (progress) {
        reader.OnProgress = [progress](TOrvExeAppender& sender, const std::string& file, int, bool&) {
            progress(file, sender.TotalDone, sender.TotalBytes);
        };
        reader.OnProgressFile = [progress](TOrvExeAppender& sender, const std::string& file, int, bool&) {
            progress(file, int64_t(sender.TotalDone) + sender.FileDone, sender.TotalBytes);
        };
    }
    return reader;
}

// Keeps the first bytes of what it is given and counts the rest.
class HeadStream final : public WriteStream {
public:
    explicit HeadStream(size_t keep) : keep_(keep) {}
    // Takes only what still fits under keep_: with keep_ 8 and 5 bytes held, a 10-byte chunk adds
    // 3 bytes to head and 10 to size.
    void Write(std::span<const uint8_t> bytes) override {
        size_t take = std::min(bytes.size(), keep_ - std::min(keep_, head.size()));
        head.insert(head.end(), bytes.begin(), bytes.begin() + take);
        size += int64_t(bytes.size());
    }
    std::vector<uint8_t> head;
    int64_t size = 0;

private:
    size_t keep_;
};

std::string Describe(const EntryInfo& e) {
    std::string text = "\"";
    text.append(AnsiToUtf8(e.name)).append("\" (tag \"").append(AnsiToUtf8(e.tag)).append("\")");
    return text;
}

// Where an entry goes inside the extraction folder, with "/" delimiters.
std::string RelativeTarget(const EntryInfo& e) {
    // A name that CheckStoredName refuses stops here, before any path is built; only folder and
    // installer tags add a folder, taken from the tag with backslashes turned to slashes, so tag
    // "skins\blue" and name "a.png" give "skins/blue/a.png".
    CheckStoredName(e.name);
    TagKind kind = ClassifyTag(e.tag);
    if (kind != TagKind::Folder && kind != TagKind::Installer) return AnsiToUtf8(e.name);
    CheckFolderTag(e.tag);
    std::string folder = AnsiToUtf8(e.tag);
    for (char& c : folder)
        if (c == '\\') c = '/';
    return folder + "/" + AnsiToUtf8(e.name);
}

} // namespace

std::vector<EntryInfo> ListSession(const std::string& exePath) {
    std::vector<EntryInfo> entries;
    TOrvExeAppender reader = ReaderFor(exePath, {});
    // Every entry is marked ignored, so this pass only records name, tag, size and time and writes
    // nothing.
    reader.OnExtractFile = [&](TOrvExeAppender& sender, std::string& fileName, std::string&, bool& ignore) {
        entries.push_back({fileName, sender.CurrentTag, sender.CurrentFileSize, sender.CurrentFileTime});
        ignore = true;
    };
    reader.Extract(kRuntimeSessionName);
    return entries;
}

std::vector<std::string> VerifySession(const std::string& exePath, const ProgressFn& progress) {
    std::vector<std::string> problems;
    SessionContents contents;
    TOrvExeAppender reader = ReaderFor(exePath, progress);
    // Each stream is held by unique_ptr, so the pointer handed to the reader stays valid when the
    // vector grows.
    std::vector<std::pair<EntryInfo, std::unique_ptr<HeadStream>>> read;
    reader.OnExtractFile = [&](TOrvExeAppender& sender, std::string& fileName, std::string&, bool&) {
        EntryInfo e{fileName, sender.CurrentTag, sender.CurrentFileSize, sender.CurrentFileTime};
        // A name or tag that contents refuses is recorded and the entry is still read, so one pass
        // reports every problem.
        try {
            contents.Add(e.name, e.tag);
        } catch (const Error& error) {
            problems.push_back(Describe(e) + ": " + error.what());
        }
        // Eight bytes are enough for the SWF signature check, and the stream also counts the full
        // size for the settings-record check.
        read.emplace_back(e, std::make_unique<HeadStream>(8));
        sender.OutputStream = read.back().second.get();
    };
    reader.Extract(kRuntimeSessionName);

    for (const auto& [e, stream] : read) {
        if (e.tag == kSettingsFileTag && stream->size != int64_t(kSettingsRecordSize))
            problems.push_back(Describe(e) + ": the settings record has " + std::to_string(stream->size) +
                               " bytes instead of " + std::to_string(kSettingsRecordSize));
        if (e.tag == kTagMainMovie) {
            try {
                CheckSwfSignature(stream->head, "the movie " + Describe(e));
            } catch (const Error& error) {
                problems.push_back(error.what());
            }
        }
    }
    if (!contents.HasSettings()) problems.push_back("the session has no settings record (\"Ini information\")");
    if (!contents.HasMovie()) problems.push_back("the session has no movie (\"Main Flash Movie\")");
    return problems;
}

std::string ExtractSession(const std::string& exePath, const std::string& dir, const ProgressFn& progress) {
    const std::vector<EntryInfo> entries = ListSession(exePath);

    // Plan every target first, so that a bad name stops the whole extraction.
    std::vector<std::string> targets(entries.size());
    // The project file's name is reserved up front so that no entry can overwrite the file written
    // at the end; names are compared lower-cased.
    std::set<std::string> used{AsciiLower(kProjectFileName)};
    Project project;
    // Points into entries, which is not changed afterwards, so the pointer stays valid.
    const EntryInfo* settingsEntry = nullptr;
    for (size_t i = 0; i < entries.size(); ++i) {
        const EntryInfo& e = entries[i];
        // The settings record becomes project.settings rather than a file, so its target stays
        // empty.
        if (e.tag == kSettingsFileTag) {
            if (settingsEntry) throw Error("The session holds two settings records");
            settingsEntry = &e;
            continue;
        }
        std::string target;
        try {
            target = RelativeTarget(e);
        } catch (const Error& error) {
            throw Error("Refusing to extract " + Describe(e) + ": " + error.what());
        }
        // Names differing only in case would overwrite each other on Windows.
        for (int n = 1; !used.insert(AsciiLower(target)).second; ++n)
            target = "duplicate-" + std::to_string(n) + "/" + RelativeTarget(e);
        // With entries "Intro.swf" and "intro.swf", the second becomes "duplicate-1/intro.swf",
        // and a further clash tries "duplicate-2/" and so on.
        targets[i] = target;
        if (e.tag == kTagMainMovie) {
            if (!project.moviePath.empty()) throw Error("The session holds two movies");
            project.moviePath = target;
            project.movieName = e.name;
        } else {
            project.files.push_back({target, e.name, e.tag, "", ""});
        }
    }
    // A session without a movie is refused before anything is written to dir.
    if (project.moviePath.empty()) throw Error("The session holds no movie");

    const fs::path root(dir);
    fs::create_directories(root);
    MemoryStream settings;
    size_t index = 0;
    TOrvExeAppender reader = ReaderFor(exePath, progress);
    reader.OnExtractFile = [&](TOrvExeAppender& sender, std::string& fileName, std::string& directory, bool&) {
        // Entries are matched by position, so this pass must deliver them in the listing's order,
        // or targets[i] would belong to another entry.
        const size_t i = index++;
        if (i >= entries.size() || entries[i].name != fileName) throw Error("The session changed while reading it");
        // The settings record is kept in memory and parsed into the project instead of being
        // written as a file.
        if (entries[i].tag == kSettingsFileTag) {
            sender.OutputStream = &settings;
            return;
        }
        fs::path target = root / fs::path(targets[i]);
        fs::create_directories(target.parent_path());
        // Overwriting directory and fileName redirects the reader's output to the planned target
        // under root.
        directory = target.parent_path().string();
        fileName = target.filename().string();
    };
    reader.Extract(kRuntimeSessionName);

    project.settings = ProjectSettings::Load(settings.data);
    const std::string projectPath = (root / kProjectFileName).string();
    OutputFile out(projectPath);
    std::string text =
        ProjectToToml(project, "# Unpacked by axpack from " + fs::path(exePath).filename().string() +
                                   ".\n# Rebuild with: axpack build " + kProjectFileName + " -o OUT.exe\n\n");
    out.Write({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    // The settings entry takes its time from the project file when rebuilt.
    if (settingsEntry) out.SetLastWriteTime(settingsEntry->time);
    out.Close();
    return projectPath;
}

// A FILETIME counts 100 ns steps from 1601-01-01 UTC; dividing by 10^7 gives seconds, and the day
// count is moved to 1970 and then to a calendar that starts on 0000-03-01, so that leap days fall
// at the end of each year.
std::string FormatFileTime(uint64_t fileTime) {
    // Days since 1601-01-01 to a civil date (proleptic Gregorian).
    int64_t seconds = int64_t(fileTime / 10000000);
    int64_t days = seconds / 86400 - 134774; // days from 1601-01-01 to 1970-01-01
    int64_t rest = seconds % 86400;
    // Days now count from 0000-03-01, in eras of 400 years, or 146097 days. With fileTime 0: days
    // 584694, era 4, doe 306, yoe 0, doy 306, mp 10, day 1, month 1 and year 1601, which gives
    // "1601-01-01 00:00:00".
    days += 719468;
    int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    int64_t doe = days - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t day = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March, so mp 10 and 11 are January and February of the following year,
    // which is why year gains one for them.
    int64_t month = mp < 10 ? mp + 3 : mp - 9;
    int64_t year = yoe + era * 400 + (month <= 2);
    char text[80];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02lld:%02lld:%02lld", (long long)year, (long long)month,
                  (long long)day, (long long)(rest / 3600), (long long)(rest / 60 % 60), (long long)(rest % 60));
    return text;
}

} // namespace ax::axpack
