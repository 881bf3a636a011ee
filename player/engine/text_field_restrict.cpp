/*
 * Compiles a restrict pattern into ordered ranges, each one let in or kept out; Allows lets the
 * last range holding a character decide, and Admit tries an ASCII letter's other case before
 * refusing.
 */
#include "engine/text_field_restrict.h"

namespace axplayer {

CharacterRestriction::CharacterRestriction(std::u32string_view pattern) {
    bool allowing = true;
    if (!pattern.empty() && pattern.front() == U'^') allowedFirst_ = true;
    // One character at `i`, escaped or not; false at the end.
    auto next = [&](size_t& i, char32_t& c) {
        if (i >= pattern.size()) return false;
        if (pattern[i] == U'\\' && i + 1 < pattern.size()) ++i;
        c = pattern[i++];
        return true;
    };
    for (size_t i = 0; i < pattern.size();) {
        if (pattern[i] == U'^') {
            allowing = !allowing;
            ++i;
            continue;
        }
        char32_t first = 0, last = 0;
        next(i, first);
        last = first;
        // "a-z" is a range; a '-' with nothing after it stands for itself.
        if (i + 1 < pattern.size() && pattern[i] == U'-') {
            size_t after = i + 1;
            if (next(after, last)) i = after;
            // A reversed range such as "z-a" keeps only its first character.
            if (last < first) last = first;
        }
        ranges_.push_back({first, last, allowing});
    }
}

bool CharacterRestriction::Allows(char32_t c) const {
    // Characters that no range holds are refused unless the pattern starts with '^', so an empty
    // pattern refuses everything. "a-z^m" admits every lower-case letter except 'm'.
    bool allowed = allowedFirst_;
    for (const Range& r : ranges_)
        if (c >= r.first && c <= r.last) allowed = r.allowed;
    return allowed;
}

char32_t CharacterRestriction::Admit(char32_t c) const {
    if (Allows(c)) return c;
    char32_t other = c >= U'a' && c <= U'z' ? c - 32 : c >= U'A' && c <= U'Z' ? c + 32 : 0;
    return other && Allows(other) ? other : 0;
}

} // namespace axplayer
