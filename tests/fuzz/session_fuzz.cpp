// The tail of an executable as the runtime reads it: find the session, extract
// every file into memory, and load the settings record from it.
#include <cstdint>
#include <list>
#include <vector>

#include "base/byte_io.h"
#include "base/error.h"
#include "base/streams.h"
#include "payload/orv_exe_appender.h"
#include "payload/settings_record.h"

namespace {

// Recomputes the checksum of every record whose magics are in place, so that
// mutated sizes, counts and offsets get past the checksum test and reach the
// code behind it.
void Reseal(std::vector<uint8_t>& bytes) {
    for (size_t i = 0; i + 4 <= bytes.size(); ++i) {
        if (ax::LoadU32(&bytes[i]) != ax::kSessionMagic1) continue;
        for (size_t recordSize : {ax::kFileHeaderSize, ax::kTrailerSize}) {
            if (i + recordSize > bytes.size()) continue;
            uint8_t* record = &bytes[i];
            if (ax::LoadU32(record + recordSize - 4) != ax::kSessionMagic2) continue;
            ax::StoreU32(record + recordSize - 8, ax::SessionChecksum({record, recordSize - 8}));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    // An input starting with 'X' is read as it is, checksums and all.
    if (size == 0 || data[0] != 'X') Reseal(bytes);
    ax::MemorySource source(bytes, "fuzz.exe");
    ax::TOrvExeAppender appender;
    std::list<ax::MemoryStream> outputs;
    appender.OnExtractFile = [&](ax::TOrvExeAppender& sender, std::string&, std::string&, bool& ignore) {
        ignore = sender.CurrentTag == "skip";
        outputs.emplace_back();
        sender.OutputStream = &outputs.back();
    };
    try {
        appender.ExtractFrom(source, ax::kRuntimeSessionName);
    } catch (const ax::Error&) {}
    for (const auto& out : outputs) {
        auto settings = ax::ProjectSettings::Load(out.data);
        for (const auto& field : ax::kSettingsFields) {
            if (field.type == ax::FieldType::Text)
                (void)settings.Text(field);
            else if (field.type == ax::FieldType::FontBlocks)
                (void)settings.Font(field, field.count - 1);
            else if (field.type != ax::FieldType::Unused)
                (void)settings.Number(field, field.count - 1);
        }
    }
    return 0;
}
