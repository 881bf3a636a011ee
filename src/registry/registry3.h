#pragma once
// The program's own registry classes: keys always opened with full access,
// strings stored without their terminating zero, and an ini-style class that
// falls back to reading when it may not write.
#include <windows.h>

#include <string>

#include "base/unique_handle.h"

namespace ax {

enum class TRegDataType { rdUnknown, rdString, rdExpandString, rdBinary, rdInteger };

class T3Registry {
public:
    T3Registry();
    virtual ~T3Registry();
    T3Registry(const T3Registry&) = delete;
    T3Registry& operator=(const T3Registry&) = delete;

    HKEY CurrentKey() const { return currentKey_.get(); }
    HKEY RootKey() const { return rootKey_; }
    const std::string& CurrentPath() const { return currentPath_; }
    bool LazyWrite = true;

    void CloseKey();
    void SetRootKey(HKEY key);
    bool OpenKey(const std::string& path, bool canCreate);
    bool OpenKeyReadOnly(const std::string& path);
    bool ValueExists(const std::string& name) const;
    int GetDataSize(const std::string& name) const;
    std::string ReadString(const std::string& name) const;
    void WriteString(const std::string& name, const std::string& value);
    int32_t ReadInteger(const std::string& name) const;
    void WriteInteger(const std::string& name, int32_t value);
    // Opens a key by the same path rules without making it current; empty on failure.
    UniqueHKey GetKey(const std::string& path) const;

protected:
    // Makes `key` current without closing the previous one, which is returned.
    HKEY SwapCurrentKey(HKEY key);

private:
    // The key a path is relative to, and the path without a leading "\".
    HKEY BaseKeyFor(const std::string& path, std::string& relative) const;
    void SetCurrentKey(HKEY key, const std::string& path, bool relative);

    UniqueHKey currentKey_;
    HKEY rootKey_ = HKEY_CURRENT_USER;
    std::string currentPath_;
};

class T3RegIniFile : public T3Registry {
public:
    explicit T3RegIniFile(const std::string& fileName);
    const std::string& FileName() const { return fileName_; }
    std::string ReadString(const std::string& section, const std::string& name, const std::string& defaultValue);

private:
    std::string fileName_;
};

} // namespace ax
