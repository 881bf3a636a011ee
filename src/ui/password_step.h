#pragma once
// The password asked before anything of a locked project is shown: up to
// three entries, compared by digest only.
#include <cstdint>
#include <optional>

#include "payload/settings_record.h"

namespace ax {

inline constexpr int kPasswordAttempts = 3;

// What the user answered. The entry itself never leaves the dialog: it is
// digested and wiped there, so only its digest travels.
struct PasswordAnswer {
    int32_t digest = 0;
};

class PasswordPrompter {
public:
    virtual ~PasswordPrompter() = default;
    // Runs the dialog; nothing when it was cancelled or could not be created.
    virtual std::optional<PasswordAnswer> Ask() = 0;
    // Tells the user the entry was wrong (after a short pause).
    virtual void ReportWrongPassword() = 0;
};

// True when no password is required or the right one was entered.
bool PasswordStep(const ProjectSettings& settings, PasswordPrompter& prompter);

} // namespace ax
