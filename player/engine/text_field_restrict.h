#pragma once
// A field's restrict string: which characters a user may type into it.
// Read left to right: characters and ranges ("a-z") are let in, or kept
// out after a '^' (each '^' switches between the two); a string that
// starts with '^' lets everything in first. "\-", "\^" and "\\" stand
// for the character itself.
#include <string_view>
#include <vector>

namespace axplayer {

class CharacterRestriction {
public:
    explicit CharacterRestriction(std::u32string_view pattern);
    // What a typed character becomes: itself when it is let in, else its
    // other case when that is, else 0 (refused).
    char32_t Admit(char32_t c) const;

private:
    bool Allows(char32_t c) const;
    struct Range {
        char32_t first, last;
        bool allowed;
    };
    std::vector<Range> ranges_;
    bool allowedFirst_ = false;
};

} // namespace axplayer
