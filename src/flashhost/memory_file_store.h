#pragma once
// The process's one table of in-memory files, guarded by the process lock:
// the player, urlmon and shlwapi reach it from their own threads.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "flashhost/in_memory_files.h"

namespace ax {

void AddMemoryFile(std::string_view name, std::string content);
// Runs `f` on the table while holding the lock.
void WithMemoryFiles(const std::function<void(InMemoryFiles&)>& f);
std::optional<int32_t> FindMemoryFile(std::string_view path);
std::optional<size_t> MemoryFileIndex(HANDLE handle);

} // namespace ax
