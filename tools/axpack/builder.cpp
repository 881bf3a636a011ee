/*
 * Packs a project into one executable. The runtime bytes go into a temporary file first, with
 * their icon and version resources replaced when the project sets them. A session follows, holding
 * the settings record, then the main movie, then the project's files in order. Each file is read
 * and checked as it is written, and any failure is rethrown prefixed with the item's key. The
 * output path is replaced only after everything is written and closed.
 */
#include "builder.h"

#include <filesystem>
#include <vector>

#include "base/error.h"
#include "base/file_system.h"
#include "payload/session_format.h"
#include "skin/skin_file.h"
#include "project.h"
#include "tags.h"

namespace ax::axpack {
namespace {

namespace fs = std::filesystem;

// The temporary output, removed unless Commit() moved it into place.
class PendingOutput {
public:
    // The temporary sits beside the target, so Commit is a rename within one folder.
    explicit PendingOutput(const std::string& target) : target_(target), temp_(target + ".axpack-tmp") {}
    ~PendingOutput() {
        if (!committed_) RemoveFile(temp_);
    }
    const std::string& TempPath() const { return temp_; }
    // If the rename fails, committed_ stays false, so the destructor still removes the temporary.
    void Commit() {
        std::error_code ec;
        fs::rename(temp_, target_, ec);
        if (ec) throw Error("Cannot write \"" + target_ + "\": " + ec.message());
        committed_ = true;
    }

private:
    std::string target_, temp_;
    bool committed_ = false;
};

} // namespace

BuildSummary BuildExecutable(const Project& project, const std::string& runtimePath, const std::string& outputPath,
                             const ProgressFn& progress) {
    std::vector<uint8_t> runtime = ReadWholeFile(runtimePath);
    if (runtime.empty()) throw Error("The runtime \"" + runtimePath + "\" is empty");
    if (!project.iconPath.empty() || project.version) {
        ResourceChanges changes;
        if (!project.iconPath.empty()) changes.iconFile = ReadWholeFile(project.iconPath);
        changes.version = project.version;
        runtime = ReplaceResources(runtime, changes);
    }

    std::vector<PackedFileSpec> items{{project.moviePath, project.movieName, kTagMainMovie, "movie", ""}};
    items.insert(items.end(), project.files.begin(), project.files.end());
    // Sizes are read up front, so a missing file fails before any output is created. The total is
    // the settings record plus each file's size on disk, and it serves only as the progress total.
    int64_t total = int64_t(kSettingsRecordSize);
    for (const auto& item : items) {
        std::error_code ec;
        auto size = fs::file_size(item.path, ec);
        if (ec) throw Error(item.key + ": cannot read \"" + item.path + "\": " + ec.message());
        total += int64_t(size);
    }

    BuildSummary summary;
    // The output file lives in an inner block, so it is closed before Commit renames it. An
    // exception anywhere leaves the temporary to PendingOutput's destructor.
    PendingOutput pending(outputPath);
    {
        OutputFile out(pending.TempPath());
        out.Write(runtime);
        SessionWriter writer(out, int64_t(runtime.size()));

        SessionFileHeader settings;
        settings.fileName = kSettingsFileName;
        settings.tag = kSettingsFileTag;
        settings.lastWriteTime = project.settingsTime;
        writer.AddFile(settings, project.settings.Bytes());
        // The settings record counts as kSettingsRecordSize bytes, matching what the total
        // assumed.
        summary.bytes = int64_t(kSettingsRecordSize);

        for (const auto& item : items) {
            if (progress) progress(item.path, summary.bytes, total);
            SessionFileHeader header;
            header.fileName = item.name;
            header.tag = item.tag;
            std::vector<uint8_t> data;
            try {
                data = ReadWholeFile(item.path);
                header.lastWriteTime = FileLastWriteTime(item.path);
                // Checked here, as packed: the files may have changed since loading.
                if (item.tag == kTagMainMovie) CheckSwfSignature(data, item.path);
                // When a picture class is set, the skin check below sees the wrapped data.
                if (!item.pictureClass.empty()) data = WriteButtonStream({item.pictureClass, data});
                CheckSkinPayload(data, item.name, item.tag);
            } catch (const Error& e) {
                throw Error(item.key + ": " + e.what());
            }
            writer.AddFile(header, data);
            summary.bytes += int64_t(data.size());
        }
        writer.Finish(kRuntimeSessionName);
        if (progress) progress("", summary.bytes, total);
        // Plus one for the settings record.
        summary.files = int(items.size()) + 1;
        summary.exeSize = int64_t(runtime.size()) + writer.BytesWritten();
        out.Close();
    }
    pending.Commit();
    return summary;
}

} // namespace ax::axpack
