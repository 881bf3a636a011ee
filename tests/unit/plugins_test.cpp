/*
 * Tests the plug-in support: parsing the plug-in list field, checking file names against the
 * runtime folder, and running a PluginTable over fake libraries through load, command dispatch,
 * notification and unload. They also cover host callback codes, the launcher's choice of action,
 * and copying satellite tool files. The fakes append each call they receive to a Log. Each test
 * takes that log with Take, which empties it, and compares it with the expected sequence, so both
 * which calls happen and their order are asserted. FakeLibraries hands out module and entry
 * handles as 1-based indices into its library map and its list of looked-up exports.
 */
#include <gtest/gtest.h>

#include <map>

#include "base/error.h"
#include "fake_command_host.h"
#include "plugins/host_callback.h"
#include "plugins/launcher.h"
#include "plugins/plugin_abi.h"
#include "plugins/plugin_table.h"
#include "plugins/satellite_tools.h"

namespace ax {
namespace {

using Log = std::vector<std::string>;

// Pads the text with zero bytes to the size of the list field, 16384 by default, and leaves longer
// text unpadded; for example "a\n" becomes 2 text bytes followed by 16382 zeros.
std::vector<uint8_t> Field(const std::string& text, size_t size = 16384) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    bytes.resize(std::max(size, bytes.size()), 0);
    return bytes;
}

// In each case 0x0B ends the prefix and the first blank ends the file name. The file name is
// expected in lower case ("MyPlug.DLL" gives "myplug.dll"), while the prefix and the arguments
// keep their text.
TEST(PluginList, EntriesAsWritten) {
    struct Case {
        std::string field;
        std::vector<std::vector<std::string>> entries; // prefix, file, arguments
    } cases[] = {
        {"myplug.\x0BMyPlug.DLL -v 2\n", {{"myplug.", "myplug.dll", "-v 2"}}},
        // Without a blank there is no file name; the text is all arguments.
        {"a.\x0B"
         "a.dll\n",
         {{"a.", "", "a.dll"}}},
        // The prefix keeps its letter case; an entry without 0x0B has none.
        {"MyPlug.\x0Bx.dll \nnoprefix.dll arg one\n", {{"MyPlug.", "x.dll", ""}, {"", "noprefix.dll", "arg one"}}},
        // Bytes after the last line feed form no entry.
        {"p\x0Bp.dll a\nq\x0Bq.dll b", {{"p", "p.dll", "a"}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        const std::vector<PluginEntry> got = ParsePluginList(Field(c.field));
        ASSERT_EQ(got.size(), c.entries.size()) << c.field;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].PluginPrefix, c.entries[i][0]) << c.field;
            EXPECT_EQ(got[i].PluginFile, c.entries[i][1]) << c.field;
            EXPECT_EQ(got[i].PluginArguments, c.entries[i][2]) << c.field;
        }
    }
    // Zero bytes between entries are text of the next one; the table holds 100 entries.
    std::string many = std::string("x\x0Bx.dll 1\n") + '\0' + "y\x0By.dll 2\n";
    // The zero byte comes right after the first line feed, so it is the first character of the
    // second entry's prefix rather than a terminator.
    auto two = ParsePluginList(Field(many));
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[1].PluginPrefix, std::string(1, '\0') + "y");
    std::string full;
    // Builds 150 well-formed entries; parsing keeps only the first kMaxPlugins, so the last one
    // kept is entry 99 with arguments "99".
    for (int i = 0; i < 150; ++i) full += "p" + std::to_string(i) + "\x0Bp.dll " + std::to_string(i) + "\n";
    auto hundred = ParsePluginList(Field(full));
    ASSERT_EQ(hundred.size(), kMaxPlugins);
    EXPECT_EQ(hundred.back().PluginArguments, "99");
}

// The accepted names are relative paths below the folder, with either slash. The rejected ones are
// empty, climb with "..", start with a drive, a UNC root or a slash, use an all-dot component such
// as "...", or have a ".. " component with a trailing blank.
TEST(PluginList, NamesThatStayInsideTheFolder) {
    for (const char* inside : {"a.dll", "sub\\a.dll", "sub/a.dll", "a..b.dll", ".hidden.dll"})
        EXPECT_TRUE(StaysInsideFolder(inside)) << inside;
    for (const char* outside : {"", "..\\a.dll", "sub\\..\\..\\a.dll", "c:\\a.dll", "\\\\server\\a.dll", "\\a.dll",
                                "/a.dll", "...\\a.dll", "sub\\.. \\a.dll", "x\\.."})
        EXPECT_FALSE(StaysInsideFolder(outside)) << outside;
    // The explicit length of 10 keeps the embedded zero byte, which must cause rejection; a plain
    // C string would stop at "a.dll".
    EXPECT_FALSE(StaysInsideFolder(std::string("a.dll\0.exe", 10)));
}

// Libraries by file name, each with the exports it has; every call is logged.
class FakeLibraries : public PluginLibraries {
public:
    // Describes how one fake library behaves: the exports Lookup can find, which of them throw,
    // the command handler's answer, and whether Free throws.
    struct Library {
        std::vector<std::string> exports;
        std::map<std::string, std::string> faults = {}; // export -> what it raises
        // The command handler's answer: set handled to this, return this text.
        uint8_t handles = 0;
        std::optional<std::string> returns = {};
        // Makes Free throw a PluginFault after it has logged the free.
        bool freeFaults = false;
    };
    // The map is ordered by full path, and a module handle is a library's 1-based position in that
    // order. Libraries are therefore all added before loading, because an insert ahead of a key
    // would shift later handles.
    std::map<std::string, Library> libraries; // by path
    // Paths whose Load logs the attempt and then throws Error, as opposed to unknown paths, which
    // quietly return 0.
    std::vector<std::string> raisingLoads;
    Log log;

    // Logs every attempt, including unknown paths. It returns 0 when nothing is found and position
    // + 1 otherwise, so 0 never names a library. With bare, faulty and myplug in the map,
    // myplug.dll gets handle 3.
    Module Load(const std::string& path) override {
        log.push_back("load " + path);
        if (std::find(raisingLoads.begin(), raisingLoads.end(), path) != raisingLoads.end()) throw Error("raised");
        auto it = libraries.find(path);
        return it == libraries.end() ? 0 : Module(std::distance(libraries.begin(), it) + 1);
    }
    // A missing export gives nullptr. A found one is appended to calls_, and its entry is that
    // 1-based index cast to a pointer, so looking up the same export twice yields two distinct
    // entries.
    Entry Lookup(Module module, const char* name) override {
        auto& lib = Lib(module);
        if (std::find(lib.exports.begin(), lib.exports.end(), name) == lib.exports.end()) return nullptr;
        calls_.push_back({module, name});
        return reinterpret_cast<Entry>(calls_.size());
    }
    void Init(Entry e, const std::string& arguments) override { Enter(e, arguments); }
    // Enter logs and may throw before handled is touched, so a faulting handler leaves handled as
    // the caller set it. Otherwise the owning library's handles and returns are passed back, and
    // nullopt means no replacement text.
    std::optional<std::string> Command(Entry e, const std::string& sub, uint8_t& handled) override {
        Enter(e, sub);
        auto& lib = Lib(calls_[size_t(reinterpret_cast<uintptr_t>(e)) - 1].first);
        handled = lib.handles;
        return lib.returns;
    }
    void Notify(Entry e) override { Enter(e, ""); }
    // Uninit is logged with the argument "0", which is why the expected logs read "TessaroUninit
    // 0".
    void Uninit(Entry e) override { Enter(e, "0"); }
    // The free is logged before any throw, so a failing free still shows up in the log ahead of
    // the table's message.
    void Free(Module module) override {
        log.push_back("free " + Name(module));
        if (Lib(module).freeFaults) throw PluginFault("free");
    }
    void ShowMessage(const std::string& text) override { log.push_back("message " + text); }
    // Messages and exception boxes go into the same log as the calls, which lets tests check where
    // a warning falls among them.
    void ShowExceptionBox(const std::string& text) override { log.push_back("error box " + text); }

private:
    // Maps a handle back to its library by stepping through the map; it requires m >= 1, which
    // Load guarantees for real modules.
    Library& Lib(Module m) { return std::next(libraries.begin(), long(m) - 1)->second; }
    std::string Name(Module m) {
        const std::string& path = std::next(libraries.begin(), long(m) - 1)->first;
        // rfind yields npos for a path without a backslash, and npos + 1 wraps to 0, so such a
        // path is kept whole.
        return path.substr(path.rfind('\\') + 1);
    }
    // Logs "file export argument" and then throws the fault configured for that export. Because
    // the throw comes after logging, faulting calls still appear in the log.
    void Enter(Entry e, const std::string& argument) {
        const auto& [module, name] = calls_[size_t(reinterpret_cast<uintptr_t>(e)) - 1];
        log.push_back(Name(module) + " " + name + (argument.empty() ? "" : " " + argument));
        auto& faults = Lib(module).faults;
        if (auto f = faults.find(name); f != faults.end()) throw PluginFault(f->second);
    }
    // Entry n stands for calls_[n - 1]: the module and export name it was looked up for.
    std::vector<std::pair<Module, std::string>> calls_;
};

// Ends in a backslash, so file names are appended directly, as the logged paths such as
// "C:\\T\\Tsr_Rt\\myplug.dll" show.
constexpr char kFolder[] = "C:\\T\\Tsr_Rt\\";

struct Plugins {
    FakeLibraries libs;
    // libs is declared before table, so it is constructed first and is ready when the table is
    // built from it.
    PluginTable table{libs};
    void Load(const std::string& list) {
        table.ParsePluginList(Field(list));
        table.LoadPlugins(kFolder);
    }
    // Returns the calls since the last Take and empties the log.
    Log Take() { return std::exchange(libs.log, {}); }
};

// Every export name the table looks up. A library given all of them takes part in init, commands,
// both notifications and uninit.
const std::vector<std::string> kAll = {"TessaroInit", "FSCommandFunction", "BeforeShow", "AfterShow", "TessaroUninit"};

TEST(PluginTable, LoadingInitialisesWhatLoadsAndLeavesTheRestInert) {
    Plugins p;
    p.libs.libraries[std::string(kFolder) + "myplug.dll"] = {kAll};
    p.libs.libraries[std::string(kFolder) + "bare.dll"] = {{}};
    p.libs.libraries[std::string(kFolder) + "faulty.dll"] = {kAll, {{"TessaroInit", "boom"}}};
    p.libs.raisingLoads = {std::string(kFolder) + "raises.dll"};
    p.Load("myplug.\x0BMyPlug.DLL -v 2\n"
           "gone.\x0Bgone.dll x\n"
           "raises.\x0Braises.dll\n" // no blank: no file name, nothing loaded
           "raises.\x0Braises.dll y\n"
           "a.\x0B"
           "a.dll\n"
           "up.\x0B..\\up.dll z\n"
           "bare.\x0B"
           "bare.dll \n"
           "faulty.\x0B"
           "faulty.dll f\n");
    EXPECT_EQ(p.Take(),
              (Log{"load C:\\T\\Tsr_Rt\\myplug.dll", "myplug.dll TessaroInit -v 2", "load C:\\T\\Tsr_Rt\\gone.dll",
                   "load C:\\T\\Tsr_Rt\\raises.dll", "message Error loading plug-in raises.dll",
                   "load C:\\T\\Tsr_Rt\\bare.dll", "load C:\\T\\Tsr_Rt\\faulty.dll", "faulty.dll TessaroInit f",
                   "message Error initializing plug-in faulty.dll"}));
    // What did not load takes no commands; a plug-in whose init failed still does.
    const char* expectedPrefixes[] = {"myplug.", "", "", "", "", "", "bare.", "faulty."};
    // Every list entry keeps its slot, so positions match the list. A slot whose plug-in did not
    // load has an empty prefix and can never match a command.
    ASSERT_EQ(p.table.PluginCount(), 8u);
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(p.table.Slot(i).PluginPrefix, expectedPrefixes[i]) << i;
    // faulty's init failed, yet its handler is still asked, which shows that an init failure does
    // not clear the prefix.
    std::string sub = "faulty.go";
    p.table.CallPluginCommandHandlers(sub);
    EXPECT_EQ(p.Take(), (Log{"faulty.dll FSCommandFunction faulty.go"}));
}

TEST(PluginTable, CommandsReachMatchingPrefixesInListOrder) {
    Plugins p;
    // References into a std::map stay valid across later inserts, so setting first and second
    // later in the test reaches what Command reads.
    auto& first = p.libs.libraries[std::string(kFolder) + "first.dll"] = {kAll};
    auto& second = p.libs.libraries[std::string(kFolder) + "second.dll"] = {kAll};
    p.libs.libraries[std::string(kFolder) + "capital.dll"] = {kAll};
    // silent matches "my." but has no FSCommandFunction, so it is skipped in every case. capital,
    // listed with "My.", is never asked in these cases, even for "MY.hello".
    p.libs.libraries[std::string(kFolder) + "silent.dll"] = {{"TessaroInit"}};
    p.Load("my.\x0B"
           "first.dll 1\nMy.\x0B"
           "capital.dll 2\nmy.\x0Bsilent.dll 3\nmy.\x0Bsecond.dll 4\n");
    p.Take();

    struct Case {
        std::optional<std::string> firstReturns;
        uint8_t firstHandles, secondHandles;
        std::string sub;
        Log calls;
        std::string subAfter;
        bool handled;
    } cases[] = {
        // Letter case counts only for the comparison; the handler sees the text as sent.
        {{},
         0,
         0,
         "MY.hello",
         {"first.dll FSCommandFunction MY.hello", "second.dll FSCommandFunction MY.hello"},
         "MY.hello",
         false},
        // The second sees the first's text, and is asked only while the prefix still matches.
        {"my.changed",
         0,
         0,
         "my.x",
         {"first.dll FSCommandFunction my.x", "second.dll FSCommandFunction my.changed"},
         "my.changed",
         false},
        {"quit", 0, 0, "my.x", {"first.dll FSCommandFunction my.x"}, "quit", false},
        // "handled" is shared: the last handler's word counts, and every match is asked.
        {{}, 1, 0, "my.x", {"first.dll FSCommandFunction my.x", "second.dll FSCommandFunction my.x"}, "my.x", false},
        {{}, 0, 1, "my.x", {"first.dll FSCommandFunction my.x", "second.dll FSCommandFunction my.x"}, "my.x", true},
        {{}, 0, 0, "other.x", {}, "other.x", false},
        {{}, 0, 0, "my", {}, "my", false},
    };
    // All three answers are reset in every case, so no case inherits state from the one before.
    for (const Case& c : cases) {
        first.returns = c.firstReturns;
        first.handles = c.firstHandles;
        second.handles = c.secondHandles;
        std::string sub = c.sub;
        // The command text is passed by reference, and a handler's returned text replaces it
        // before later prefixes are compared. In the "quit" case "my." no longer matches, so
        // second is never asked.
        EXPECT_EQ(p.table.CallPluginCommandHandlers(sub), c.handled) << c.sub;
        EXPECT_EQ(sub, c.subAfter) << c.sub;
        EXPECT_EQ(p.Take(), c.calls) << c.sub;
    }

    // A handler that faults is passed over.
    first.returns.reset();
    // first now throws before setting handled, and dispatch still reaches second with the
    // unchanged text; the overall result is false.
    first.faults["FSCommandFunction"] = "boom";
    std::string sub = "my.y";
    EXPECT_FALSE(p.table.CallPluginCommandHandlers(sub));
    EXPECT_EQ(p.Take(), (Log{"first.dll FSCommandFunction my.y", "second.dll FSCommandFunction my.y"}));
}

// a throws on BeforeShow, and its fault text is shown in an error box before the table moves on to
// c. b lacks BeforeShow, and missing never loaded. On unload, a's failed uninit still lets a be
// freed. b has no uninit and is only freed. c's failing free is reported after it is logged.
TEST(PluginTable, NotificationsAndUnloadingGoToEveryLoadedPluginOnce) {
    Plugins p;
    p.libs.libraries[std::string(kFolder) + "a.dll"] = {kAll,
                                                        {{"BeforeShow", "Access violation"}, {"TessaroUninit", "x"}}};
    p.libs.libraries[std::string(kFolder) + "b.dll"] = {{"AfterShow", "FSCommandFunction"}};
    p.libs.libraries[std::string(kFolder) + "c.dll"] = {kAll};
    // Set separately because the brace initialiser above fills only the exports.
    p.libs.libraries[std::string(kFolder) + "c.dll"].freeFaults = true;
    p.Load("a\x0B"
           "a.dll \nb\x0B"
           "b.dll \nmissing\x0Bmissing.dll \nc\x0B"
           "c.dll \n");
    p.Take();
    p.table.NotifyPlugins("BeforeShow");
    EXPECT_EQ(p.Take(), (Log{"a.dll BeforeShow", "error box Access violation", "c.dll BeforeShow"}));
    p.table.NotifyPlugins("AfterShow");
    EXPECT_EQ(p.Take(), (Log{"a.dll AfterShow", "b.dll AfterShow", "c.dll AfterShow"}));

    p.table.UnloadPlugins();
    EXPECT_EQ(p.Take(),
              (Log{"a.dll TessaroUninit 0", "message Error uninitializing plug-in a.dll", "free a.dll", "free b.dll",
                   "c.dll TessaroUninit 0", "free c.dll", "message Error unloading plug-in c.dll"}));
    // Nothing reaches a plug-in afterwards.
    std::string sub = "a.x";
    // After unloading, commands, notifications and a second unload reach no library, so unloading
    // twice is harmless.
    EXPECT_FALSE(p.table.CallPluginCommandHandlers(sub));
    p.table.NotifyPlugins("AfterShow");
    p.table.UnloadPlugins();
    EXPECT_EQ(p.Take(), Log{});
}

// Runs the plug-in table behind the command dispatcher, through the hook assigned below.
TEST(PluginTable, DispatcherGoesOnWithTheReturnedTextUnlessHandled) {
    Plugins p;
    auto& lib = p.libs.libraries[std::string(kFolder) + "myplug.dll"] = {kAll};
    p.Load("myplug.\x0Bmyplug.dll \n");
    test::Dispatch d;
    // Routes the dispatcher's plug-in step to the table, passing the text by reference so
    // replacements flow back.
    d.dispatcher.CallPluginCommandHandlers = [&](std::string& sub) { return p.table.CallPluginCommandHandlers(sub); };
    p.Take();

    lib.returns = "quit";
    // The plug-in sees the text after "tcommand:" with its letter case kept. Its returned "quit"
    // then carries on through the dispatcher, and the host logs "close".
    d.dispatcher.OnFSCommand("exec", "tcommand:MyPlug.hello");
    EXPECT_EQ(p.Take(), (Log{"myplug.dll FSCommandFunction MyPlug.hello"}));
    EXPECT_EQ(d.host.log, (Log{"close"}));

    // Handled: the dispatch ends there, the command table is not consulted.
    d.host.log.clear();
    lib.handles = 1;
    // The "t:" form also strips its lead-in. Because the handler reports the command handled, the
    // host sees nothing.
    d.dispatcher.OnFSCommand("do", "t:myplug.setcaption:x");
    EXPECT_EQ(p.Take(), (Log{"myplug.dll FSCommandFunction myplug.setcaption:x"}));
    EXPECT_EQ(d.host.log, Log{});

    // Not prefixed for the runtime: no plug-in is asked.
    d.dispatcher.OnFSCommand("myplug.hello", "");
    // A first argument without the runtime lead-in never reaches the plug-in table.
    EXPECT_EQ(p.Take(), Log{});
}

// Returns distinct fixed handle values, so each callback code's answer can be recognised in the
// results.
class FakeServices : public PluginHostServices {
public:
    std::map<std::string, std::string> variables;
    Log log;
    intptr_t ApplicationWindow() override { return 0x1010; }
    intptr_t MainWindow() override { return 0x2020; }
    bool FullScreenState() override { return fullScreen; }
    intptr_t FlashControl() override { return 0x3030; }
    void SetVariable(const std::string& name, const std::string& value) override {
        log.push_back("set " + name + "=" + value);
    }
    std::optional<std::string> GetVariable(const std::string& name) override {
        auto it = variables.find(name);
        return it == variables.end() ? std::nullopt : std::optional(it->second);
    }
    void AddMemoryFile(const std::string& name, const std::string& content) override {
        log.push_back("file " + name + "=" + content);
    }
    // Copies the text plus a terminating zero into a block the fake owns. Moving inner vectors
    // when the outer one grows keeps their buffers, so earlier pointers stay valid.
    char* AllocateText(const std::string& text) override {
        blocks.emplace_back(text.begin(), text.end());
        blocks.back().push_back('\0');
        return blocks.back().data();
    }
    bool fullScreen = false;
    std::vector<std::vector<char>> blocks;
};

// Codes -1, 0, 2 and 3 return handles or the full-screen flag, and any other unknown code returns
// 0. Code 4 sets the variable named by the first pointer. Code 5 writes the value of the variable
// named by the second argument through the first. Code 101 adds a memory file named through the
// first pointer.
TEST(HostCallback, EveryCodeAndItsBadArguments) {
    FakeServices host;
    EXPECT_EQ(AnswerHostCallback(host, -1, nullptr, nullptr), 0x1010);
    EXPECT_EQ(AnswerHostCallback(host, 0, nullptr, nullptr), 0x2020);
    EXPECT_EQ(AnswerHostCallback(host, 2, nullptr, nullptr), 0);
    host.fullScreen = true;
    EXPECT_EQ(AnswerHostCallback(host, 2, nullptr, nullptr), 1);
    EXPECT_EQ(AnswerHostCallback(host, 3, nullptr, nullptr), 0x3030);
    for (int32_t other : {1, 6, 100, 102, -2, INT32_MIN}) EXPECT_EQ(AnswerHostCallback(host, other, nullptr, "x"), 0);

    char name[] = "score";
    EXPECT_EQ(AnswerHostCallback(host, 4, name, "7"), AX_HOST_DONE);
    host.variables["answer"] = "42";
    // Preset to a non-null value so the test can see that the callback writes the out pointer.
    char* value = reinterpret_cast<char*>(1);
    EXPECT_EQ(AnswerHostCallback(host, 5, &value, "answer"), AX_HOST_DONE);
    ASSERT_NE(value, nullptr);
    // Compares three bytes, so the terminating zero that AllocateText appends is checked too.
    EXPECT_EQ(std::string(value, 3), std::string("42\0", 3));
    const char* fileName = "plugin.txt";
    EXPECT_EQ(AnswerHostCallback(host, 101, &fileName, "a=1"), AX_HOST_DONE);
    EXPECT_EQ(host.log, (Log{"set score=7", "file plugin.txt=a=1"}));

    // Null pointers and a variable the movie does not give: an error result, nothing done.
    const char* noName = nullptr;
    EXPECT_EQ(AnswerHostCallback(host, 4, nullptr, "7"), AX_HOST_FAILED);
    EXPECT_EQ(AnswerHostCallback(host, 4, name, nullptr), AX_HOST_FAILED);
    EXPECT_EQ(AnswerHostCallback(host, 5, nullptr, "answer"), AX_HOST_FAILED);
    value = reinterpret_cast<char*>(1);
    EXPECT_EQ(AnswerHostCallback(host, 5, &value, nullptr), AX_HOST_FAILED);
    // A failed get clears the out pointer to nullptr instead of leaving the caller's value.
    EXPECT_EQ(value, nullptr);
    value = reinterpret_cast<char*>(1);
    EXPECT_EQ(AnswerHostCallback(host, 5, &value, "missing"), AX_HOST_FAILED);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(AnswerHostCallback(host, 101, nullptr, "a"), AX_HOST_FAILED);
    EXPECT_EQ(AnswerHostCallback(host, 101, &noName, "a"), AX_HOST_FAILED);
    EXPECT_EQ(AnswerHostCallback(host, 101, &fileName, nullptr), AX_HOST_FAILED);
    // Only the two successful calls reached the host; every failing call did nothing.
    EXPECT_EQ(host.log.size(), 2u);
}

// The path is always the folder plus the first word, even when the result is Nothing. The
// extension of the last path component decides the kind, in any letter case. Only a program gets a
// command line, with its path quoted and the parameters appended. A ".." word gives Nothing.
TEST(Launcher, FirstWordChoosesLibraryProgramOrNothing) {
    using K = LauncherAction::Kind;
    struct Case {
        const char* line;
        K kind;
        const char* path;
        const char* parameters;
        const char* commandLine;
    } cases[] = {
        {"tool.exe a b", K::Program, "C:\\T\\Tsr_Rt\\tool.exe", "a b", "\"C:\\T\\Tsr_Rt\\tool.exe\" a b"},
        {"show.DLL", K::Library, "C:\\T\\Tsr_Rt\\show.DLL", "", ""},
        {"sub\\show.dll p", K::Library, "C:\\T\\Tsr_Rt\\sub\\show.dll", "p", ""},
        {"pic.bmp x", K::Nothing, "C:\\T\\Tsr_Rt\\pic.bmp", "x", ""},
        {"noext", K::Nothing, "C:\\T\\Tsr_Rt\\noext", "", ""},
        {"a.dll\\tool", K::Nothing, "C:\\T\\Tsr_Rt\\a.dll\\tool", "", ""},
        {"..\\evil.exe x", K::Nothing, "C:\\T\\Tsr_Rt\\..\\evil.exe", "x", ""},
        {"", K::Nothing, "C:\\T\\Tsr_Rt\\", "", ""},
    };
    for (const Case& c : cases) {
        const LauncherAction a = DecideLauncher("C:\\T\\Tsr_Rt\\", c.line);
        EXPECT_EQ(a.kind, c.kind) << c.line;
        EXPECT_EQ(a.path, c.path) << c.line;
        EXPECT_EQ(a.parameters, c.parameters) << c.line;
        EXPECT_EQ(a.commandLine, c.commandLine) << c.line;
    }

    // Only the first line is read. The key matches in any letter case and must start at byte 0.
    // The value ends at CR or LF, and an empty value gives an empty string rather than nullopt.
    EXPECT_EQ(BeforeShowCommand("BeforeShow=show.dll a\r\nnext line"), "show.dll a");
    EXPECT_EQ(BeforeShowCommand("beforeshow=tool.exe"), "tool.exe");
    EXPECT_EQ(BeforeShowCommand("beforeshow="), "");
    EXPECT_EQ(BeforeShowCommand(" beforeshow=tool.exe"), std::nullopt);
    EXPECT_EQ(BeforeShowCommand("other\nbeforeshow=tool.exe"), std::nullopt);
}

// ReadFile throws an Error naming the path when the file is missing. CopyFileOver logs every
// attempt and succeeds only when the source exists.
class FakeToolFiles : public SatelliteFileSystem {
public:
    std::map<std::string, std::string> files;
    Log copies;
    std::vector<uint8_t> ReadFile(const std::string& path) override {
        auto it = files.find(path);
        if (it == files.end()) throw Error("Cannot open file \"" + path + "\"");
        return {it->second.begin(), it->second.end()};
    }
    bool CopyFileOver(const std::string& from, const std::string& to) override {
        copies.push_back(from + " > " + to);
        return files.count(from) != 0;
    }
};

// lists serves as both input and output: the tool folders and their kwirks.ini files come first,
// and each copy target is appended after those 11 entries. A tool's program is "K" plus the name
// from its settings file. Files are picked by a satellite tag whose prefix must be upper case,
// while the program name matches in any case, as with "KPET.EXE" for Pet. A settings file without
// a bracketed name, or with a name that climbs, copies nothing and reports no error.
TEST(SatelliteTools, ToolFoldersReceiveTheirProgramAndTaggedFiles) {
    FakeToolFiles fs;
    const std::string rt = "R\\";
    fs.files[rt + "clock\\kwirks.ini"] = "[CLOCK]\r\nx=1\r\n";
    fs.files[rt + "notool\\kwirks.ini"] = "CLOCK\r\n";
    fs.files[rt + "empty\\kwirks.ini"] = "";
    fs.files[rt + "climb\\kwirks.ini"] = "[\\..\\..\\x]";
    // The explicit length keeps the zero byte and the junk after it, yet the first line still
    // yields the name "Pet".
    fs.files[rt + "Pet\\kwirks.ini"] = std::string("[Pet]\0junk", 10);
    std::vector<std::string> lists = {rt + "clock\\",
                                      rt + "clock\\kwirks.ini",
                                      rt + "notool\\",
                                      rt + "notool\\kwirks.ini",
                                      rt + "empty\\",
                                      rt + "empty\\kwirks.ini",
                                      rt + "gone\\",
                                      rt + "climb\\",
                                      rt + "climb\\kwirks.ini",
                                      rt + "Pet\\",
                                      rt + "Pet\\kwirks.ini"};
    const std::vector<SatelliteFile> satellites = {{rt + "face.bmp", "KWIRK.SATELLITE:KCLOCK.EXE"},
                                                   {rt + "other.bmp", "KWIRK.SATELLITE:KOTHER.EXE"},
                                                   {rt + "lower.bmp", "kwirk.satellite:KCLOCK.EXE"},
                                                   {rt + "sound.wav", "KWIRK.SATELLITE:KCLOCK.EXE"},
                                                   {rt + "pet.png", "KWIRK.SATELLITE:KPET.EXE"}};
    Log errors;
    PrepareSatelliteTools(lists, satellites, rt, fs, [&](const std::string& e) { errors.push_back(e); });
    EXPECT_EQ(fs.copies, (Log{"R\\KPet.EXE > R\\Pet\\KPet.EXE", "R\\pet.png > R\\Pet\\pet.png",
                              "R\\KCLOCK.EXE > R\\clock\\KCLOCK.EXE", "R\\face.bmp > R\\clock\\face.bmp",
                              "R\\sound.wav > R\\clock\\sound.wav"}));
    // Every target is listed for deletion at exit, whether or not its copy worked.
    EXPECT_EQ(std::vector<std::string>(lists.begin() + 11, lists.end()),
              (Log{"R\\Pet\\KPet.EXE", "R\\Pet\\pet.png", "R\\clock\\KCLOCK.EXE", "R\\clock\\face.bmp",
                   "R\\clock\\sound.wav"}));
    EXPECT_EQ(errors, (Log{"Cannot open file \"R\\gone\\kwirks.ini\"",
                           "The tool settings file R\\empty\\kwirks.ini is empty"}));
}

// A name needs "[" at byte 0, at least one character, and a "]" followed only by the end or a line
// break. Slashes and colons are rejected, and so is a trailing blank.
TEST(SatelliteTools, ToolNameOfTheFirstLine) {
    auto name = [](const std::string& ini) {
        // Views the string's bytes as a span without copying them.
        return ToolNameFromIni(std::span(reinterpret_cast<const uint8_t*>(ini.data()), ini.size()));
    };
    EXPECT_EQ(name("[CLOCK]"), "CLOCK");
    EXPECT_EQ(name("[a]\nmore"), "a");
    EXPECT_EQ(name("[ab]\r"), "ab");
    for (const char* none : {"[]", "[", "x[CLOCK]", "[CLOCK] ", "\n[CLOCK]", "[a\\b]", "[a/b]", "[c:x]"})
        EXPECT_EQ(name(none), std::nullopt) << none;
}

} // namespace
} // namespace ax
