/*
 * Exercises T3Registry and T3RegIniFile against a real key under HKEY_CURRENT_USER that each test
 * gets fresh. SetUp creates a randomly named key and keeps a raw handle to it, so values can be
 * planted or inspected with the Win32 calls directly. Failures are compared by the text of the
 * thrown Error. TearDown closes that handle before deleting the whole tree.
 */
#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>
#include <shlwapi.h>

#include <random>

#include "base/error.h"
#include "base/unique_handle.h"
#include "registry/registry3.h"

namespace ax {
namespace {

// A private key under HKEY_CURRENT_USER, removed afterwards.
class RegistryTest : public testing::Test {
protected:
    void SetUp() override {
        path_ = "Software\\AXEngineTests\\" + std::to_string(std::random_device{}());
        ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                    key_.put(), nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        // The handle is closed before the tree is deleted.
        key_.reset();
        ::SHDeleteKeyA(HKEY_CURRENT_USER, path_.c_str());
    }
    void SetRaw(const char* name, DWORD type, const void* data, DWORD size) {
        ASSERT_EQ(::RegSetValueExA(key_.get(), name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    }
    // Returns an empty string when no Error is thrown. Exceptions of any other type propagate to
    // the test.
    static std::string ErrorOf(const std::function<void()>& f) {
        try {
            f();
        } catch (const Error& e) {
            return e.what();
        }
        return "";
    }

    std::string path_;
    UniqueHKey key_;
};

TEST_F(RegistryTest, StringsAreStoredWithoutTerminatingZero) {
    T3Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\" + path_, false));
    reg.WriteString("text", "abc");
    // The registry keeps strings as UTF-16: three characters and no terminator.
    DWORD type = 0, size = 0;
    ASSERT_EQ(::RegQueryValueExW(key_.get(), L"text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    // Three UTF-16 characters take 6 bytes.
    EXPECT_EQ(size, 3 * sizeof(wchar_t));
    EXPECT_EQ(reg.ReadString("text"), "abc");

    // Planted as 4 ANSI bytes including a zero, which ReadString drops. The expandable string
    // comes back with its variable unexpanded.
    SetRaw("withZero", REG_SZ, "abc", 4);
    SetRaw("expandable", REG_EXPAND_SZ, "%TEMP%x", 8);
    EXPECT_EQ(reg.ReadString("withZero"), "abc");
    EXPECT_EQ(reg.ReadString("expandable"), "%TEMP%x");
    EXPECT_EQ(reg.ReadString("missing"), "");
    // A missing value gives a size of -1 and an empty string rather than an error.
    EXPECT_EQ(reg.GetDataSize("missing"), -1);
    EXPECT_FALSE(reg.ValueExists("missing"));
}

TEST_F(RegistryTest, TypeAndReadFailuresNameTheValue) {
    DWORD number = 42;
    SetRaw("number", REG_DWORD, &number, 4);
    SetRaw("text", REG_SZ, "7", 2);
    SetRaw("blob", REG_BINARY, "\1\2\3", 3);
    T3Registry reg;
    ASSERT_TRUE(reg.OpenKey("\\" + path_, false));
    EXPECT_EQ(reg.ReadInteger("number"), 42);
    EXPECT_EQ(ErrorOf([&] { reg.ReadString("number"); }), "Invalid data type for 'number'");
    EXPECT_EQ(ErrorOf([&] { reg.ReadString("blob"); }), "Invalid data type for 'blob'");
    EXPECT_EQ(ErrorOf([&] { reg.ReadInteger("text"); }), "Invalid data type for 'text'");
    EXPECT_EQ(ErrorOf([&] { reg.ReadInteger("missing"); }), "Failed to get data for 'missing'");
    reg.WriteInteger("written", -5);
    EXPECT_EQ(reg.ReadInteger("written"), -5);

    // With no key open, a write throws, and the message names the value.
    T3Registry closed; // no key open: writes fail
    EXPECT_EQ(ErrorOf([&] { closed.WriteString("x", "y"); }), "Failed to set data for 'x'");
}

TEST_F(RegistryTest, PathsAreAbsoluteWithBackslashElseRelative) {
    T3Registry reg;
    // Fails because a\b does not exist yet and creation is off.
    EXPECT_FALSE(reg.OpenKey("\\" + path_ + "\\a\\b", false));
    ASSERT_TRUE(reg.OpenKey("\\" + path_, false));
    EXPECT_EQ(reg.CurrentPath(), path_);
    // Without a leading backslash the path is taken relative to the open key. CurrentPath then
    // shows the joined path.
    ASSERT_TRUE(reg.OpenKey("a\\b", true)); // relative to the open key, created
    EXPECT_EQ(reg.CurrentPath(), path_ + "\\a\\b");
    reg.WriteString("deep", "yes");
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\" + path_ + "\\a\\b"));
    EXPECT_EQ(reg.ReadString("deep"), "yes");
    reg.CloseKey();
    EXPECT_EQ(reg.CurrentPath(), "");
    // With no key open, a relative path is taken from the root.
    ASSERT_TRUE(reg.OpenKey(path_, false)); // relative to the root when nothing is open
    EXPECT_TRUE(reg.GetKey("a\\b"));
    EXPECT_FALSE(reg.GetKey("a\\c"));
}

TEST_F(RegistryTest, IniFileReadsSectionsAndKeepsItsKey) {
    HKEY section = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(key_.get(), "Texts", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &section, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExA(section, "Title", 0, REG_SZ, reinterpret_cast<const BYTE*>("Remove"), 6);
    ::RegCloseKey(section);

    // Opens the key at construction. Each ReadString opens its section only for the read; a
    // missing section or value gives the default.
    T3RegIniFile ini(path_);
    EXPECT_EQ(ini.CurrentPath(), path_);
    EXPECT_EQ(ini.ReadString("Texts", "Title", "default"), "Remove");
    EXPECT_EQ(ini.ReadString("Texts", "Other", "default"), "default");
    EXPECT_EQ(ini.ReadString("NoSection", "Title", "default"), "default");
    // After the section reads, the ini key is current again, so a plain write lands at its top
    // level.
    EXPECT_EQ(ini.CurrentPath(), path_); // the ini key is current again
    ini.WriteString("top", "level");
    EXPECT_TRUE(ini.ValueExists("top"));
}

TEST_F(RegistryTest, IniFileFallsBackToReadingAKeyItMayNotWrite) {
    ::RegSetValueExA(key_.get(), "Kept", 0, REG_SZ, reinterpret_cast<const BYTE*>("v"), 1);
    HKEY sub = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(key_.get(), "Locked", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExA(sub, "Title", 0, REG_SZ, reinterpret_cast<const BYTE*>("locked"), 6);
    // Everyone may read the key, nobody may write it.
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_TRUE(
        ::ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;;KR;;;WD)", SDDL_REVISION_1, &sd, nullptr));
    LONG rc = ::RegSetKeySecurity(sub, DACL_SECURITY_INFORMATION, sd);
    ::LocalFree(sd);
    ::RegCloseKey(sub);
    ASSERT_EQ(rc, ERROR_SUCCESS);

    const std::string locked = path_ + "\\Locked";
    HKEY probe = nullptr;
    // If full access still opens the key, the system ignores the descriptor, and the read-only
    // fallback cannot be observed.
    if (::RegOpenKeyExA(HKEY_CURRENT_USER, locked.c_str(), 0, KEY_ALL_ACCESS, &probe) == ERROR_SUCCESS) {
        ::RegCloseKey(probe);
        GTEST_SKIP() << "this system does not enforce registry key permissions";
    }
    T3RegIniFile ini(locked);
    EXPECT_EQ(ini.CurrentPath(), locked);
    // The base class is named to reach its one-argument read of the open key.
    EXPECT_EQ(ini.T3Registry::ReadString("Title"), "locked");
}

} // namespace
} // namespace ax
