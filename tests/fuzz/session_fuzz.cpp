// The tail of an executable as the runtime reads it: find the session, extract
// every file into memory, and load the settings record from it.
#include <cstdint>
#include <list>

#include "base/error.h"
#include "base/streams.h"
#include "payload/orv_exe_appender.h"
#include "payload/settings_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ax::MemorySource source({data, size}, "fuzz.exe");
    ax::TOrvExeAppender appender;
    std::list<ax::MemoryStream> outputs;
    appender.OnExtractFile = [&](ax::TOrvExeAppender& sender, std::string&, std::string&, bool& ignore) {
        ignore = sender.CurrentTag == "skip";
        outputs.emplace_back();
        sender.OutputStream = &outputs.back();
    };
    try {
        appender.ExtractFrom(source, ax::kRuntimeSessionName);
    } catch (const ax::Error&) {
    }
    for (const auto& out : outputs) {
        auto settings = ax::ProjectSettings::Load(out.data);
        for (const auto& field : ax::kSettingsFields) {
            if (field.type == ax::FieldType::Text) (void)settings.Text(field);
            else if (field.type == ax::FieldType::FontBlocks) (void)settings.Font(field, field.count - 1);
            else if (field.type != ax::FieldType::Unused) (void)settings.Number(field, field.count - 1);
        }
    }
    return 0;
}
