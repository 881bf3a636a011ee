#pragma once
// XML text as the XML class reads and writes it: a forgiving parser that
// keeps what it read before an error and names the error with the status
// codes scripts test (XML.status), and the escaping of text and attributes.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace axplayer::avm1 {

struct XmlNode {
    enum Type { Element = 1, Text = 3 };
    Type type = Element;
    std::string name;  // Element
    std::string value; // Text, entities decoded
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<XmlNode> children;
};

// XML.status codes.
enum XmlStatus {
    XmlOk = 0,
    XmlCdataNotClosed = -2,
    XmlDeclarationNotClosed = -3,
    XmlDoctypeNotClosed = -4,
    XmlCommentNotClosed = -5,
    XmlMalformedElement = -6,
    XmlAttributeNotClosed = -8,
    XmlMissingEndTag = -9,
    XmlEndTagWithoutStart = -10,
};

struct XmlDocument {
    std::vector<XmlNode> children;
    std::string xmlDecl, docTypeDecl; // as written, empty when absent
    XmlStatus status = XmlOk;
};

// Elements nest at most this deep; deeper text is malformed.
constexpr size_t kMaxXmlDepth = 1024;

// `ignoreWhite` drops text nodes that hold only white space.
XmlDocument ParseXml(std::string_view text, bool ignoreWhite);
// &, <, >, " and ' as entities.
std::string EscapeXml(std::string_view text);

} // namespace axplayer::avm1
