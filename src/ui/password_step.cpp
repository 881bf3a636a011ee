/*
 * Asks through the prompter until a digest matches the settings, a cancel or failed dialog ends
 * it, or kPasswordAttempts wrong entries were reported.
 */
#include "ui/password_step.h"

namespace ax {

bool PasswordStep(const ProjectSettings& settings, PasswordPrompter& prompter) {
    if (settings.PasswordRequired() != 1) return true;
    for (int failures = 0; failures < kPasswordAttempts;) {
        const std::optional<PasswordAnswer> answer = prompter.Ask();
        if (!answer) return false;
        if (answer->digest == settings.PasswordDigest()) return true;
        prompter.ReportWrongPassword();
        ++failures;
    }
    return false;
}

} // namespace ax
