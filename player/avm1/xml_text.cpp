/*
 * Reads XML text into a tree of XmlNode values and writes text back with entities. ParseXml runs
 * one Parser over the text in a single forward pass: Run looks at what starts at pos_ and hands
 * off to Text, StartTag, EndTag or a skip over comments, CDATA, declarations and doctypes.
 * Elements whose end tag is still unread wait on the open_ stack, take their children there, and
 * move into their parent (or the document) when closed. The first error sets status and ends the
 * pass, and whatever is still open is closed where the text stopped. Decode expands entity
 * references in text and attribute values, and EscapeXml writes the five named ones.
 */
#include "avm1/xml_text.h"

#include <cstdlib>

#include "avm1/script_chars.h"

namespace axplayer::avm1 {

namespace {

// Separators inside tags, and the only characters a text node may hold and still count as blank
// for ignoreWhite.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A name runs until white space or tag punctuation, so "a:b" or "x.y" is one name and no other
// character is checked.
bool IsNameChar(char c) { return !IsBlank(c) && c != '>' && c != '/' && c != '=' && c != '<'; }

// Entities decoded; one that is not known stays as written.
std::string Decode(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // A reference is '&' up to the nearest ';'; without one the '&' is plain text.
        size_t semi = s[i] == '&' ? s.find(';', i) : std::string_view::npos;
        // semi - i > 10 caps the name at nine characters: "&#x10FFFF;" has semi - i == 9 and still
        // decodes.
        if (semi == std::string_view::npos || semi - i > 10) {
            out += s[i];
            continue;
        }
        std::string_view name = s.substr(i + 1, semi - i - 1);
        static const std::pair<std::string_view, char> named[] = {
            {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
        bool done = false;
        // Exact, case-sensitive match: "&AMP;" stays as written.
        for (auto [n, c] : named)
            if (name == n) out += c, done = true;
        // "&#65;" reads 65 in decimal and "&#x41;" reads 0x41 in hex; only a lowercase x selects
        // hex, so "&#X41;" hands "X41" to base 10, end stops at 'X' and the reference stays as
        // written.
        if (!done && name.size() > 1 && name[0] == '#') {
            std::string digits(name.substr(name[1] == 'x' ? 2 : 1));
            char* end = nullptr;
            unsigned long code = std::strtoul(digits.c_str(), &end, name[1] == 'x' ? 16 : 10);
            // Every digit must be used (*end == 0) and the value must lie from 1 to 0x10FFFF;
            // zero, "&#;" and "&#x;" stay as written.
            if (!digits.empty() && *end == 0 && code > 0 && code <= 0x10FFFF)
                AppendUtf8(out, uint32_t(code)), done = true;
        }
        // An unknown reference copies only its '&' and carries on at the next character, so the
        // rest of it is copied as written too.
        if (!done) {
            out += s[i];
            continue;
        }
        // The loop's ++i then steps past the ';'.
        i = semi;
    }
    return out;
}

// Single use: Run moves doc_ out, and s_ is a view, so the text must outlive the Parser.
class Parser {
public:
    Parser(std::string_view text, bool ignoreWhite) : s_(text), ignoreWhite_(ignoreWhite) {}

    XmlDocument Run() {
        // pos_ never passes s_.size(): each advance below goes to a found position or over
        // characters Starts has already matched.
        while (pos_ < s_.size() && doc_.status == XmlOk) {
            if (s_[pos_] != '<') {
                Text();
            } else if (Starts("<!--")) {
                Skip("-->", XmlCommentNotClosed);
            } else if (Starts("<![CDATA[")) {
                size_t end = s_.find("]]>", pos_);
                if (end == std::string_view::npos) {
                    doc_.status = XmlCdataNotClosed;
                    break;
                }
                // 9 is the length of "<![CDATA["; the content is kept raw, with no entity
                // decoding, and is added even when blank with ignoreWhite set.
                Add(TextNode(std::string(s_.substr(pos_ + 9, end - pos_ - 9))));
                pos_ = end + 3;
            } else if (Starts("<?")) {
                size_t start = pos_;
                // The whole declaration, "<?" through "?>", is appended, so several declarations
                // are joined in xmlDecl.
                if (Skip("?>", XmlDeclarationNotClosed)) doc_.xmlDecl += s_.substr(start, pos_ - start);
            } else if (Starts("<!")) {
                size_t start = pos_;
                if (Skip(">", XmlDoctypeNotClosed)) doc_.docTypeDecl += s_.substr(start, pos_ - start);
            } else if (Starts("</")) {
                EndTag();
            } else {
                StartTag();
            }
        }
        // Running out of text with elements open is an error only if nothing failed first; an
        // earlier status is kept.
        if (doc_.status == XmlOk && !open_.empty()) doc_.status = XmlMissingEndTag;
        // What was read stays, closed where the text stopped.
        while (!open_.empty()) Close();
        return std::move(doc_);
    }

private:
    // substr clamps at the end of the text, so a match that would run past it is false rather than
    // out of range.
    bool Starts(std::string_view w) const { return s_.substr(pos_, w.size()) == w; }

    // On success pos_ lands just past end; on failure pos_ stays at the opening and the status
    // ends Run.
    bool Skip(std::string_view end, XmlStatus failure) {
        size_t at = s_.find(end, pos_);
        if (at == std::string_view::npos) {
            doc_.status = failure;
            return false;
        }
        pos_ = at + end.size();
        return true;
    }

    static XmlNode TextNode(std::string value) {
        XmlNode n;
        n.type = XmlNode::Text;
        n.value = std::move(value);
        return n;
    }

    // Appends to the innermost open element, or to the top level when none is open.
    void Add(XmlNode n) { (open_.empty() ? doc_.children : open_.back().children).push_back(std::move(n)); }

    void Close() {
        // Moved out before pop_back destroys it; Add then places it in its new innermost parent.
        XmlNode n = std::move(open_.back());
        open_.pop_back();
        Add(std::move(n));
    }

    void Text() {
        // Run calls this only when pos_ is not at '<', so raw is never empty.
        size_t end = s_.find('<', pos_);
        if (end == std::string_view::npos) end = s_.size();
        std::string_view raw = s_.substr(pos_, end - pos_);
        pos_ = end;
        bool blank = true;
        for (char c : raw) blank = blank && IsBlank(c);
        // Dropped only when every character is blank and ignoreWhite is set.
        if (!(blank && ignoreWhite_)) Add(TextNode(Decode(raw)));
    }

    void SkipBlanks() {
        while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
    }

    // May return an empty name; StartTag treats that as malformed.
    std::string Name() {
        size_t start = pos_;
        while (pos_ < s_.size() && IsNameChar(s_[pos_])) ++pos_;
        return std::string(s_.substr(start, pos_ - start));
    }

    void EndTag() {
        pos_ += 2;
        std::string name = Name();
        SkipBlanks();
        // "</a >" closes a, while "</a b>" is malformed.
        if (pos_ >= s_.size() || s_[pos_] != '>') {
            doc_.status = XmlMalformedElement;
            return;
        }
        ++pos_;
        if (open_.empty()) {
            doc_.status = XmlEndTagWithoutStart;
            return;
        }
        // With "<a></b>" the names differ and the status becomes XmlMissingEndTag; Run then closes
        // a, so it stays in the tree.
        if (open_.back().name != name) {
            doc_.status = XmlMissingEndTag;
            return;
        }
        Close();
    }

    void StartTag() {
        ++pos_;
        XmlNode n;
        n.name = Name();
        // "<>" and "< a>" have no name.
        if (n.name.empty()) {
            doc_.status = XmlMalformedElement;
            return;
        }
        for (;;) {
            SkipBlanks();
            if (pos_ >= s_.size()) {
                doc_.status = XmlMalformedElement;
                return;
            }
            // Attributes need no white space between them: <a x="1"y="2"> reads both.
            if (s_[pos_] == '>' || Starts("/>")) break;
            std::string attr = Name();
            SkipBlanks();
            if (attr.empty() || pos_ >= s_.size() || s_[pos_] != '=') {
                doc_.status = XmlMalformedElement;
                return;
            }
            ++pos_;
            SkipBlanks();
            // Either quote kind opens a value that ends at the next quote of the same kind; 0 at
            // the end of the text fails the same test.
            char quote = pos_ < s_.size() ? s_[pos_] : 0;
            if (quote != '"' && quote != '\'') {
                doc_.status = XmlMalformedElement;
                return;
            }
            size_t end = s_.find(quote, pos_ + 1);
            if (end == std::string_view::npos) {
                doc_.status = XmlAttributeNotClosed;
                return;
            }
            // Duplicate names are both kept in the order written; values are entity-decoded.
            n.attributes.emplace_back(std::move(attr), Decode(s_.substr(pos_ + 1, end - pos_ - 1)));
            pos_ = end + 1;
        }
        // A self-closing element goes straight into its parent and is never pushed, so it never
        // counts toward kMaxXmlDepth.
        bool empty = Starts("/>");
        pos_ += empty ? 2 : 1;
        if (empty) {
            Add(std::move(n));
        } else if (open_.size() >= kMaxXmlDepth) {
            doc_.status = XmlMalformedElement;
        } else {
            open_.push_back(std::move(n));
        }
    }

    std::string_view s_;
    bool ignoreWhite_;
    // Index of the next unread character.
    size_t pos_ = 0;
    XmlDocument doc_;
    // Elements whose end tag is still unread, innermost last.
    std::vector<XmlNode> open_;
};

} // namespace

// A fresh Parser per call, so no state carries over between documents.
XmlDocument ParseXml(std::string_view text, bool ignoreWhite) { return Parser(text, ignoreWhite).Run(); }

// Each of the five characters becomes its named entity and everything else is copied: "a<b & c"
// gives "a&lt;b &amp; c". Decode turns each entity back.
std::string EscapeXml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace axplayer::avm1
