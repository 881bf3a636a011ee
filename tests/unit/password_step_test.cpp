/*
 * Checks that PasswordStep asks for a password only when the settings require one, compares each
 * entry's digest with the stored digest, reports every wrong entry, and gives up after three wrong
 * entries or at the first cancel. A scripted prompter replays the entries, digesting each text the
 * same way the stored password is digested. It counts the questions asked and the wrong entries
 * reported, so each case also proves the step asked exactly as often as scripted.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "ui/password_digest.h"
#include "ui/password_step.h"

namespace ax {
namespace {

// Answers from a script: a text is typed and confirmed, nothing is a cancel.
class ScriptedPrompter : public PasswordPrompter {
public:
    explicit ScriptedPrompter(std::vector<std::optional<std::string>> script) : script_(std::move(script)) {}
    std::optional<PasswordAnswer> Ask() override {
        // Recording the failure keeps a readable message; the at() that follows then throws
        // std::out_of_range, which ends the case as well.
        if (asked >= script_.size()) ADD_FAILURE() << "asked more often than scripted";
        const std::optional<std::string>& entry = script_.at(asked++);
        if (!entry) return std::nullopt;
        // The answer carries only the digest, and blanks around the typed text are dropped, as
        // Digest drops them.
        return PasswordAnswer{Digest(*entry)};
    }
    void ReportWrongPassword() override { ++reported; }

    size_t asked = 0;
    int reported = 0;

private:
    std::vector<std::optional<std::string>> script_;
};

TEST(PasswordStep, AsksUpToThreeTimesAndStopsAtCancel) {
    const auto none = std::nullopt;
    struct Case {
        const char* what;
        int required;
        std::string password;
        std::vector<std::optional<std::string>> entries;
        bool passes;
        int reported;
    } cases[] = {
        {"no password wanted", 0, "secret", {}, true, 0},
        {"2 means no password either", 2, "secret", {}, true, 0},
        {"right at once", 1, "secret", {"secret"}, true, 0},
        {"surrounding blanks do not count", 1, "secret", {"  secret \t"}, true, 0},
        {"right at the third try", 1, "secret", {"a", "Secret", "secret"}, true, 2},
        {"three wrong entries", 1, "secret", {"a", "b", "c"}, false, 3},
        {"cancel at once, no message", 1, "secret", {none}, false, 0},
        {"cancel after a wrong entry", 1, "secret", {"a", none}, false, 1},
        {"an empty entry matches an empty password", 1, "", {""}, true, 0},
        {"an empty entry is just wrong otherwise", 1, "secret", {"", "", ""}, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProjectSettings settings;
        // Only 1 demands a password: the cases with 0 and 2 pass with an empty script.
        settings.SetPasswordRequired(c.required);
        settings.SetPasswordDigest(Digest(c.password));
        ScriptedPrompter prompter(c.entries);
        EXPECT_EQ(PasswordStep(settings, prompter), c.passes);
        // Equal counts show the step stops at a right entry or a cancel and never asks more than
        // three times.
        EXPECT_EQ(prompter.asked, c.entries.size());
        EXPECT_EQ(prompter.reported, c.reported);
    }
}

} // namespace
} // namespace ax
