#include "ui/picture_command.h"

namespace ax {

std::string PictureFileFromCommand(std::string_view command) {
    // The first word names the launcher.
    std::string name(command);
    if (const size_t blank = name.find(' '); blank != std::string::npos) name.erase(0, blank + 1);
    // Options after the name: the last blank that is not inside the quotes.
    const size_t lastQuote = name.rfind('"');
    const size_t from = lastQuote == std::string::npos ? 0 : lastQuote;
    for (size_t i = name.size(); i > from; --i) {
        if (name[i - 1] == ' ') {
            name.erase(i - 1);
            break;
        }
    }
    if (name.size() > 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    return name;
}

} // namespace ax
