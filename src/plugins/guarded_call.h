#pragma once
// Calls into code from outside the program (plug-ins, launchers) so that it
// cannot take the runtime down: the stack is put back as it was whatever
// calling convention the callee really has, and a structured exception
// that leaves the callee (an access violation, a Delphi or C++ exception)
// ends the call instead of the process.
#include <cstdint>
#include <initializer_list>
#include <string>

namespace ax {

// Calls `entry` with the 32-bit arguments, pushed right to left as stdcall
// and cdecl expect them, and returns what it left in EAX. Throws
// PluginFault naming the exception when one left the callee; the callee's
// own handlers below have run their unwinding by then.
uintptr_t CallGuarded(const void* entry, std::initializer_list<uintptr_t> args);

// A copy of a zero-terminated text at an address a plug-in gave; throws
// PluginFault when it cannot be read.
std::string CopyOutsideText(const char* text);

} // namespace ax
