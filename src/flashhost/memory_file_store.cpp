/*
 * Holds the process's one InMemoryFiles table in a function-local static. Each call takes
 * ProcessLock for one table operation, and WithMemoryFiles lets a caller run several operations
 * under a single hold.
 */
#include <windows.h>

#include "flashhost/memory_file_store.h"

#include "app/process_state.h"

namespace ax {
namespace {

InMemoryFiles& Table() {
    static InMemoryFiles table;
    return table;
}

class Locked {
public:
    // The lock is released in the destructor, so it is freed even when the table call throws.
    Locked() { ::EnterCriticalSection(&ProcessLock()); }
    ~Locked() { ::LeaveCriticalSection(&ProcessLock()); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

} // namespace

void AddMemoryFile(std::string_view name, std::string content) {
    Locked lock;
    Table().Add(name, std::move(content));
}

void WithMemoryFiles(const std::function<void(InMemoryFiles&)>& f) {
    Locked lock;
    f(Table());
}

std::optional<int32_t> FindMemoryFile(std::string_view path) {
    Locked lock;
    return Table().Find(path);
}

std::optional<size_t> MemoryFileIndex(HANDLE handle) {
    Locked lock;
    return Table().IndexOf(reinterpret_cast<intptr_t>(handle));
}

} // namespace ax
