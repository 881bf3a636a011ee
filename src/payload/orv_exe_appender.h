#pragma once
// Reads a named session from the end of an executable and hands each packed
// file to a handler that decides where it goes.
#include <cstdint>
#include <functional>
#include <string>

#include "base/streams.h"
#include "payload/session_format.h"

namespace ax {

class TOrvExeAppender;
class SourceReader;

using TOnExtractFile =
    std::function<void(TOrvExeAppender& Sender, std::string& FileName, std::string& Directory, bool& Ignore)>;
using TOnProgress =
    std::function<void(TOrvExeAppender& Sender, const std::string& FileName, int Percentage, bool& Abort)>;

class TOrvExeAppender {
public:
    virtual ~TOrvExeAppender() = default;

    // Properties.
    bool UseCurrentExeOnExtract = true;
    bool AdvancedSessionSearch = true;
    int32_t MaxSearchBytes = 16384;
    std::string ExeFile;
    std::string ExtractPath;
    TOnExtractFile OnExtractFile;
    TOnProgress OnProgress;
    TOnProgress OnProgressFile;

    // State of the file being processed, for the handlers.
    std::string CurrentFileName;
    std::string CurrentDirectory;
    std::string CurrentTag;
    int32_t CurrentFileSize = 0;
    // A handler may point this at a stream of its own; it stays the handler's.
    WriteStream* OutputStream = nullptr;
    int32_t TotalBytes = 0;
    // A sum of declared sizes: 64 bits, so that a hostile tail cannot overflow it.
    int64_t TotalDone = 0;
    int32_t FileDone = 0;
    uint64_t CurrentFileTime = 0;

    // Reads the named session from the running executable or `ExeFile`.
    // Returns normally when done or when a progress handler stops it; throws
    // ax::Error on every failure.
    void Extract(const std::string& sessionName);
    // The same over any byte source (used by tests and fuzzing).
    void ExtractFrom(ByteSource& source, const std::string& sessionName);

    // Return true to stop.
    virtual bool DoProgress();
    virtual bool DoProgressFile();

private:
    SessionTrailer FindSession(ByteSource& source, const std::string& sessionName);
    // Each returns false when a progress handler stopped the extraction.
    bool ExtractFile(SourceReader& reader);
    bool CopyFileData(SourceReader& reader, const SessionFileHeader& header, const std::string& directory);
};

} // namespace ax
