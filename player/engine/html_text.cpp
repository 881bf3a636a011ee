/*
 * Converts between HTML-style text markup and StyledText, which holds code points alongside one
 * interned format index per character. ParseHtml decodes the UTF-8 input to code points and walks
 * it. It keeps a stack of formats: opening tags push a modified copy of the top entry, and closing
 * tags pop it. Each character is appended with the format on top of the stack, and paragraph ends
 * become carriage returns. ToHtml does the reverse: it splits the text at each carriage return
 * into a P element and wraps every run of one format in FONT and style tags. The two are meant to
 * round-trip, with markup the parser does not know dropped along the way.
 */
#include "engine/html_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace axplayer {

namespace {

std::string Lower(std::string s) {
    // The cast to unsigned char keeps bytes above 0x7F out of tolower's undefined range.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// name="value" pairs of a tag; quotes may be single, double or absent.
std::string Attribute(const std::string& tag, const std::string& name) {
    // The name is searched in a lower-cased copy, but the value is cut from the original tag.
    // Lower keeps the length, so the indexes line up and values keep their case.
    std::string lower = Lower(tag);
    size_t at = 0;
    while ((at = lower.find(name, at)) != std::string::npos) {
        // A match counts only after whitespace, so the tag name itself (position 0) and names
        // ending in the wanted one (xhref) are skipped.
        bool startsWord = at > 0 && std::isspace(static_cast<unsigned char>(lower[at - 1]));
        size_t eq = at + name.size();
        while (eq < tag.size() && tag[eq] == ' ') ++eq;
        if (!startsWord || eq >= tag.size() || tag[eq] != '=') {
            at += name.size();
            continue;
        }
        size_t v = eq + 1;
        while (v < tag.size() && tag[v] == ' ') ++v;
        if (v < tag.size() && (tag[v] == '"' || tag[v] == '\'')) {
            // An unclosed quote yields the rest of the tag. For example, href='x.html' gives
            // x.html.
            size_t end = tag.find(tag[v], v + 1);
            return tag.substr(v + 1, end == std::string::npos ? std::string::npos : end - v - 1);
        }
        size_t end = v;
        while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end]))) ++end;
        // An unquoted value runs to the next whitespace: size=12 gives 12.
        return tag.substr(v, end - v);
    }
    // An empty result means absent; callers then leave the inherited setting as it is.
    return {};
}

char32_t Entity(const std::string& name) {
    if (name == "lt") return '<';
    if (name == "gt") return '>';
    if (name == "amp") return '&';
    if (name == "quot") return '"';
    if (name == "apos") return '\'';
    if (name == "nbsp") return 0xA0;
    // Numeric references: "#x41" and "#65" both give 'A'.
    if (name.size() > 1 && name[0] == '#') {
        long v =
            name[1] == 'x' ? std::strtol(name.c_str() + 2, nullptr, 16) : std::strtol(name.c_str() + 1, nullptr, 10);
        if (v > 0 && v < 0x110000) return char32_t(v);
    }
    // Zero means the name is not an entity; ParseHtml then keeps the '&' as text.
    return 0;
}

} // namespace

uint16_t StyledText::Intern(const TextFormat& f) {
    // A linear search means each distinct format is stored once and shared by its characters.
    for (size_t i = 0; i < formats.size(); ++i)
        if (formats[i] == f) return uint16_t(i);
    // Once the table holds 0xffff formats, new ones reuse the last index rather than overflow the
    // 16-bit ids.
    if (formats.size() >= 0xffff) return uint16_t(formats.size() - 1);
    formats.push_back(f);
    return uint16_t(formats.size() - 1);
}

void StyledText::Append(std::u32string_view s, const TextFormat& f) {
    uint16_t id = Intern(f);
    chars.append(s);
    // One id per code point keeps formatOf the same length as chars.
    formatOf.insert(formatOf.end(), s.size(), id);
}

std::u32string Utf8ToCodePoints(const std::string& s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the number of continuation bytes. A bare continuation byte (0x80 to
        // 0xBF) gives -1.
        int extra = c < 0x80 ? 0 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
        // The sequence would run past the end. For example, a lone 0xC3 at the end: i=0, extra=1,
        // 1 >= 1.
        if (extra < 0 || i + size_t(extra) >= s.size()) {
            out.push_back(c); // a stray byte stands for itself
            ++i;
            continue;
        }
        // This keeps the payload bits of the lead byte. Example: C3 A9 gives (0xC3 & 0x1F) = 3,
        // then 3 << 6 | 0x29 = 0xE9.
        char32_t v = extra == 0 ? c : c & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto cc = static_cast<unsigned char>(s[i + size_t(k)]);
            if ((cc & 0xC0) != 0x80) ok = false;
            v = v << 6 | (cc & 0x3F);
        }
        // On a bad continuation byte, only the lead byte is emitted, and decoding resumes at the
        // byte after it.
        if (!ok) {
            out.push_back(c);
            ++i;
            continue;
        }
        out.push_back(v);
        i += size_t(extra) + 1;
    }
    return out;
}

std::string CodePointsToUtf8(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            // Reverses the decoding: 0xE9 is written as C3 A9.
            out.push_back(char(0xC0 | c >> 6));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | c >> 12));
            out.push_back(char(0x80 | (c >> 6 & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | c >> 18));
            out.push_back(char(0x80 | (c >> 12 & 0x3F)));
            out.push_back(char(0x80 | (c >> 6 & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

StyledText ParseHtml(const std::string& html, const TextFormat& base) {
    StyledText out;
    // Closing tags pop only while more than one entry is left, so `base` stays at the bottom.
    std::vector<TextFormat> stack{base};
    std::u32string text = Utf8ToCodePoints(html);
    bool paragraphOpen = false;
    // A closed paragraph ends its line only when more text follows.
    bool pendingBreak = false;
    auto append = [&](std::u32string_view s) {
        // A pending paragraph break is written only before more text, so a trailing </p> adds no
        // final return.
        if (pendingBreak) out.Append(U"\r", stack.back());
        pendingBreak = false;
        out.Append(s, stack.back());
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c == '&') {
            size_t semi = text.find(';', i);
            // The entity body may be at most seven characters, so a far-off ';' does not swallow
            // the text in between.
            if (semi != std::u32string::npos && semi - i <= 8) {
                if (char32_t e = Entity(CodePointsToUtf8(text.substr(i + 1, semi - i - 1)))) {
                    append(std::u32string(1, e));
                    i = semi;
                    continue;
                }
            }
            append(U"&");
            continue;
        }
        if (c != '<') {
            // Source newlines are dropped; line breaks come only from br and p.
            if (c != '\n') append(std::u32string(1, c));
            continue;
        }
        size_t close = text.find('>', i);
        if (close == std::u32string::npos) break; // a cut tag ends the text
        std::string tag = CodePointsToUtf8(text.substr(i + 1, close - i - 1));
        i = close;
        bool closing = !tag.empty() && tag[0] == '/';
        std::string name =
            Lower(tag.substr(closing ? 1 : 0, tag.find_first_of(" /", closing ? 1 : 0) - (closing ? 1 : 0)));
        if (name == "br") {
            append(U"\r");
            continue;
        }
        if (closing) {
            if (name == "p" && paragraphOpen) {
                pendingBreak = true;
                paragraphOpen = false;
            }
            // One entry is popped for any of these closing tags, whichever tag pushed it.
            if (stack.size() > 1 && (name == "b" || name == "i" || name == "u" || name == "font" || name == "p" ||
                                     name == "a" || name == "textformat"))
                stack.pop_back();
            continue;
        }
        TextFormat f = stack.back();
        if (name == "b") {
            f.bold = true;
        } else if (name == "i") {
            f.italic = true;
        } else if (name == "u") {
            f.underline = true;
        } else if (name == "a") {
            f.url = Attribute(tag, "href");
        } else if (name == "p") {
            // A new <p> while another is open ends the previous line, again only once text
            // follows.
            if (paragraphOpen) pendingBreak = true;
            paragraphOpen = true;
            std::string align = Lower(Attribute(tag, "align"));
            f.align = align == "right"     ? TextAlign::Right
                      : align == "center"  ? TextAlign::Center
                      : align == "justify" ? TextAlign::Justify
                                           : TextAlign::Left;
        } else if (name == "font") {
            if (auto face = Attribute(tag, "face"); !face.empty()) f.face = face;
            if (auto size = Attribute(tag, "size"); !size.empty()) {
                double px = std::atof(size.c_str());
                // A signed size is relative, in pixels: at 240 twips (12 px), "+2" gives 14 px
                // (280 twips) and "-2" gives 10 px.
                if (size[0] == '+' || size[0] == '-') px += f.size / 20;
                // Sizes out of range leave the inherited size.
                if (px > 0 && px < 1000) f.size = px * 20;
            }
            // Only the #RRGGBB form is read: "#FF8000" gives r 255, g 128, b 0, fully opaque.
            if (auto color = Attribute(tag, "color"); color.size() == 7 && color[0] == '#') {
                auto rgb = uint32_t(std::strtoul(color.c_str() + 1, nullptr, 16));
                f.color = {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255};
            }
        } else if (name == "textformat") {
            // Pixels; margins cannot be negative, indent and leading can.
            const std::pair<const char*, double TextFormat::*> lengths[] = {{"leftmargin", &TextFormat::leftMargin},
                                                                            {"rightmargin", &TextFormat::rightMargin},
                                                                            {"indent", &TextFormat::indent},
                                                                            {"blockindent", &TextFormat::blockIndent},
                                                                            {"leading", &TextFormat::leading}};
            for (auto [attribute, member] : lengths) {
                const std::string v = Attribute(tag, attribute);
                const double number = std::atof(v.c_str());
                if (v.empty() || !std::isfinite(number)) continue;
                // Values are clamped to ±1000 px before they become twips; for example,
                // leftmargin="-5" becomes 0.
                const double px = std::clamp(number, -1000.0, 1000.0);
                f.*member =
                    member == &TextFormat::indent || member == &TextFormat::leading ? px * 20 : std::max(0.0, px) * 20;
            }
        } else {
            // Unknown opening tags push nothing, and their closing tags pop nothing.
            continue; // unknown tags: their text is kept
        }
        // Nesting is capped at 64 entries; tags deeper than that are not pushed.
        if (stack.size() < 64) stack.push_back(f);
    }
    return out;
}

std::string ToHtml(const StyledText& text) {
    // Only the three markup characters are escaped; every other code point is written as UTF-8.
    auto escape = [](char32_t c) -> std::string {
        switch (c) {
        case '<':
            return "&lt;";
        case '>':
            return "&gt;";
        case '&':
            return "&amp;";
        default:
            return CodePointsToUtf8(std::u32string(1, c));
        }
    };
    std::string out;
    size_t i = 0;
    // Using <= means text ending in '\r', or empty text, still gets a final empty paragraph. For
    // example, "a\r" gives two paragraphs.
    while (i <= text.chars.size()) {
        size_t end = text.chars.find('\r', i);
        if (end == std::u32string::npos) end = text.chars.size();
        // A paragraph takes the format of its first character. One that starts past the end of the
        // text uses a default TextFormat.
        TextFormat pf = i < text.formatOf.size() ? text.formats[text.formatOf[i]] : TextFormat{};
        static const char* kAlign[] = {"LEFT", "RIGHT", "CENTER", "JUSTIFY"};
        std::string layout;
        const std::pair<const char*, double> lengths[] = {{"LEFTMARGIN", pf.leftMargin},
                                                          {"RIGHTMARGIN", pf.rightMargin},
                                                          {"INDENT", pf.indent},
                                                          {"BLOCKINDENT", pf.blockIndent},
                                                          {"LEADING", pf.leading}};
        for (auto [attribute, twips] : lengths)
            if (twips != 0) layout += std::string(" ") + attribute + "=\"" + std::to_string(int(twips / 20)) + "\"";
        if (!layout.empty()) out += "<TEXTFORMAT" + layout + ">";
        out += std::string("<P ALIGN=\"") + kAlign[int(pf.align)] + "\">";
        for (size_t k = i; k < end;) {
            const TextFormat& f = text.formats[text.formatOf[k]];
            char color[8];
            // Eight bytes fit '#', six hex digits and the terminator.
            std::snprintf(color, sizeof color, "#%02X%02X%02X", f.color.r, f.color.g, f.color.b);
            out += "<FONT FACE=\"" + f.face + "\" SIZE=\"" + std::to_string(int(f.size / 20)) + "\" COLOR=\"" + color +
                   "\">";
            if (!f.url.empty()) out += "<A HREF=\"" + f.url + "\">";
            if (f.bold) out += "<B>";
            if (f.italic) out += "<I>";
            if (f.underline) out += "<U>";
            size_t run = k;
            while (run < end && text.formatOf[run] == text.formatOf[k]) out += escape(text.chars[run++]);
            if (f.underline) out += "</U>";
            if (f.italic) out += "</I>";
            if (f.bold) out += "</B>";
            if (!f.url.empty()) out += "</A>";
            out += "</FONT>";
            k = run;
        }
        out += "</P>";
        if (!layout.empty()) out += "</TEXTFORMAT>";
        // The '\r' itself is not written; it becomes the boundary between P elements.
        i = end + 1;
    }
    return out;
}

} // namespace axplayer
