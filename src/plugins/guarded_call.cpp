#include "plugins/guarded_call.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "plugins/plugin_table.h"

static_assert(sizeof(void*) == 4, "the guard frame is laid out for 32-bit x86");

namespace {

// An exception registration record of the thread's handler chain, followed
// by what the handler needs to bring the call back.
struct GuardFrame {
    void* next;
    void* handler;
    uint32_t savedEsp;
    uint32_t savedEbp;
    uint32_t resume;
    uint32_t code;
    uint32_t address;
};

} // namespace

extern "C" {
uintptr_t AxGuardedCall(const void* entry, const uintptr_t* args, uint32_t count, GuardFrame* frame);
[[noreturn]] void AxResumeGuardedCall(GuardFrame* frame);
EXCEPTION_DISPOSITION AxGuardHandler(EXCEPTION_RECORD* record, void* establisherFrame, CONTEXT*, void*);
}

// AxGuardedCall(entry, args, count, frame): registers `frame` on the
// thread's handler chain, pushes the arguments, calls, and takes the stack
// back from its own frame pointer. A fault resumes at .Lresume through
// AxResumeGuardedCall with EAX 0. Either way the chain is set back to what
// it was before the call, which also drops records the callee left behind.
asm(R"(
    .text
    .globl _AxGuardedCall
_AxGuardedCall:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl 20(%ebp), %ebx
    movl %fs:0, %eax
    movl %eax, 0(%ebx)
    movl $_AxGuardHandler, 4(%ebx)
    movl %esp, 8(%ebx)
    movl %ebp, 12(%ebx)
    movl $.Lresume, 16(%ebx)
    movl $0, 20(%ebx)
    movl %ebx, %fs:0
    movl 16(%ebp), %ecx
    movl 12(%ebp), %edx
.Lpush:
    testl %ecx, %ecx
    jz .Lcall
    decl %ecx
    pushl (%edx,%ecx,4)
    jmp .Lpush
.Lcall:
    call *8(%ebp)
.Lresume:
    movl 20(%ebp), %ebx
    movl 0(%ebx), %ecx
    movl %ecx, %fs:0
    leal -12(%ebp), %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret

    .globl _AxResumeGuardedCall
_AxResumeGuardedCall:
    movl 4(%esp), %ebx
    movl 8(%ebx), %esp
    movl 12(%ebx), %ebp
    xorl %eax, %eax
    jmp *16(%ebx)
)");

extern "C" EXCEPTION_DISPOSITION AxGuardHandler(EXCEPTION_RECORD* record, void* establisherFrame, CONTEXT*, void*) {
    constexpr DWORD kUnwinding = 0x2 | 0x4; // EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND
    if (record->ExceptionFlags & kUnwinding) return ExceptionContinueSearch;
    auto* frame = static_cast<GuardFrame*>(establisherFrame);
    frame->code = record->ExceptionCode;
    frame->address = uint32_t(reinterpret_cast<uintptr_t>(record->ExceptionAddress));
    // Lets the handlers between the fault and this frame unwind (their
    // finally blocks run) and takes them off the chain, then leaves the
    // dispatcher behind as an except block would.
    ::RtlUnwind(establisherFrame, nullptr, record, nullptr);
    AxResumeGuardedCall(frame);
}

namespace ax {

uintptr_t CallGuarded(const void* entry, std::initializer_list<uintptr_t> args) {
    GuardFrame frame{};
    const uintptr_t result = AxGuardedCall(entry, args.begin(), uint32_t(args.size()), &frame);
    if (frame.code) {
        char text[80];
        std::snprintf(text, sizeof text, "Exception %08lX at address %08lX", static_cast<unsigned long>(frame.code),
                      static_cast<unsigned long>(frame.address));
        throw PluginFault(text);
    }
    return result;
}

std::string CopyOutsideText(const char* text) {
    const size_t length = CallGuarded(reinterpret_cast<const void*>(&std::strlen), {reinterpret_cast<uintptr_t>(text)});
    return std::string(text, length);
}

} // namespace ax
