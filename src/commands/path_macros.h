#pragma once
// Path macros: "local%", "mydoc%", "myappdata%", "mysol%", "ttemp%" and
// "cdrom%" in a file name or link stand for well-known folders, so a movie
// can name files without knowing where it runs. Paths come from the movie.
#include <string>

#include "commands/escaped_text.h"

namespace ax {

// Where the macros point; each answer may be empty when the system has none.
class MacroFolders {
public:
    virtual ~MacroFolders() = default;
    virtual std::string ExecutablePath() = 0;
    virtual std::string DocumentsFolder() = 0;
    virtual std::string AppDataFolder() = 0;
    virtual std::string RuntimeFolder() = 0;
    virtual std::string FirstCdromDrive() = 0;
};

// Replaces everything up to and including the first macro's "%" by its
// folder; "/" after it become "\". Newer players send the "%" escaped as
// "_25", which is decoded first. False, and the path unchanged, when it
// holds no macro.
bool ExpandPathMacros(std::string& path, MacroFolders& folders, bool playerIs6OrNewer, const WideToAnsiFn& toAnsi);

} // namespace ax
