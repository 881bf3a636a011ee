#pragma once
// A script string as the player counts it: from SWF 6 on text is UTF-8 and
// scripts see its UTF-16 units (length, charAt, indexOf...); before, text is
// bytes of the system code page and scripts see bytes. Slices go back to
// the original bytes, so text that is not valid UTF-8 is never altered.
#include <cstdint>
#include <string>
#include <vector>

namespace axplayer::avm1 {

// UTF-8 of one code point.
void AppendUtf8(std::string& out, uint32_t code);

class ScriptChars {
public:
    ScriptChars(const std::string& text, int swfVersion);

    size_t size() const { return units_.size(); }
    char16_t operator[](size_t i) const { return units_[i]; }
    const std::u16string& Units() const { return units_; }
    // Units [begin, end) as text of the same encoding; end <= size().
    std::string Slice(size_t begin, size_t end) const;
    // The text with each unit mapped to upper or lower case.
    std::string UpperCase() const { return MapCase(true); }
    std::string LowerCase() const { return MapCase(false); }

    // The text of one character code: UTF-8 of a UTF-16 unit from SWF 6 on,
    // a byte before (two for a double-byte code when `multiByte`).
    static std::string FromCode(uint32_t code, int swfVersion, bool multiByte);
    // UTF-8 of UTF-16 units, surrogate pairs joined.
    static std::string Utf8(const std::u16string& units);

private:
    std::string MapCase(bool upper) const;
    // Whether unit i is the second half of a surrogate pair read from one
    // 4-byte sequence.
    bool SecondHalf(size_t i) const { return i > 0 && offsets_[i] == offsets_[i - 1]; }

    std::string text_;
    bool utf8_;
    std::u16string units_;
    // Byte offset of each unit in text_, and text_.size() at the end; both
    // halves of a pair share their sequence's offset.
    std::vector<uint32_t> offsets_;
};

} // namespace axplayer::avm1
