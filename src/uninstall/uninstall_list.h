#pragma once
// The uninstall mode's decisions: the uninstall list an installer leaves
// beside the program, the registry texts of its two dialogs, and the batch
// file that removes the program once it has ended. The list comes from a
// file the runtime does not control; nothing in it is trusted beyond these
// rules.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ax {

// The texts of the two dialogs, stored by the installer under
// HKEY_CURRENT_USER\Software\Halvard Softworks\<program name>.
inline constexpr char kUninstallTextsKey[] = "Software\\Halvard Softworks";
struct UninstallText {
    const char* name;
    const char* defaultText;
};
inline constexpr UninstallText kConfirmationInfo{"lblUninstallConfirmationInfo",
                                                 "Are you sure you want to remove %2 from your machine?"};
inline constexpr UninstallText kConfirmationTitle{"lblUninstallConfirmationTitle", "Uninstall Confirmation"};
inline constexpr UninstallText kConfirmationYes{"lblUninstallConfirmationYes", "&Yes"};
inline constexpr UninstallText kConfirmationNo{"lblUninstallConfirmationNo", "&No"};
inline constexpr UninstallText kSuccessInfo{"lblUninstallSuccessInfo", "Uninstall completed successfully"};
inline constexpr UninstallText kSuccessTitle{"lblUninstallSuccessTitle", "Uninstall Complete"};
inline constexpr UninstallText kSuccessOK{"lblUninstallSuccessOK", "&OK"};

// The sub-key of the program's texts: its file name up to the first ".exe"
// in any case; empty when the name holds none.
std::string UninstallTextsSection(std::string_view executableFileName);

enum class UninstallAction {
    RemoveEmptyFolder, // "D:"
    DeleteFile,        // "F:"
    ClearIniKey,       // "I:" file|section|key
    DeleteRegistry,    // "R:" ROOT/key/path[|value]
};

struct UninstallEntry {
    UninstallAction action = UninstallAction::DeleteFile;
    std::string path;      // folder, file or INI file; the registry key path with "\" between its parts
    std::string section;   // ClearIniKey
    std::string key;       // ClearIniKey
    uint32_t rootKey = 0;  // DeleteRegistry: the predefined key's number (HKEY_CURRENT_USER = 0x80000001)
    std::string valueName; // DeleteRegistry: empty deletes the whole key with its sub-keys
    std::string line;      // as the list wrote it, for the report of what stayed
    bool operator==(const UninstallEntry&) const = default;
};

// Longest registry key path an entry may name.
inline constexpr size_t kMaxUninstallKeyPath = 255;

// One line of the list; false for a line that asks for nothing.
bool ParseUninstallLine(std::string_view line, UninstallEntry& entry);
// The entries of a whole list in the order they are carried out: from the
// last line to the first. Lines end with CR LF, LF or CR.
std::vector<UninstallEntry> ParseUninstallList(std::string_view text);

// What the user is told when entries could not be carried out: one line
// of the list each.
std::string UnremovedReport(const std::vector<std::string>& lines);

// The four lines of the batch file that deletes the program as soon as its
// process has gone, then itself.
std::string SelfDeletingBatch(std::string_view executablePath, std::string_view batchPath);

} // namespace ax
