#include "bench/alloc_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

#include <dlfcn.h>
#include <link.h>

// The program's own machine code lies between these two linker symbols. The
// C++ runtime's shared object allocates on the program's behalf (a string
// that grows), so its code counts as the program's too; a call from anywhere
// else came from another library (the GL driver, Bullet).
extern "C" char __executable_start;
extern "C" char etext;

namespace {

std::atomic<std::uint64_t> gAllocations{0};
std::atomic<std::uint64_t> gProgramAllocations{0};

struct CodeRange {
    std::uintptr_t begin = 0, end = 0;
};

// The executable segment of the loaded object whose base address is `base`.
int FindCode(dl_phdr_info* info, std::size_t, void* data) {
    auto* want = static_cast<CodeRange*>(data);
    if (info->dlpi_addr != want->begin) return 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const auto& ph = info->dlpi_phdr[i];
        if (ph.p_type == PT_LOAD && (ph.p_flags & PF_X) != 0) {
            want->begin = info->dlpi_addr + ph.p_vaddr;
            want->end = want->begin + ph.p_memsz;
            return 1;
        }
    }
    return 0;
}

const CodeRange& RuntimeCode() {
    // Found once, on the first allocation that asks; a lookup that itself
    // allocates sees an empty range meanwhile.
    static std::atomic<int> state{0};
    static CodeRange range;
    int expected = 0;
    if (state.load(std::memory_order_acquire) == 2) return range;
    if (state.compare_exchange_strong(expected, 1)) {
        Dl_info info{};
        CodeRange found;
        if (dladdr(reinterpret_cast<void*>(&std::__throw_bad_alloc), &info) != 0 && info.dli_fbase != nullptr) {
            found.begin = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
            if (dl_iterate_phdr(FindCode, &found) == 0) found = CodeRange{};
        }
        range = found;
        state.store(2, std::memory_order_release);
        return range;
    }
    static const CodeRange none;
    return none;
}

bool FromProgram(const void* caller) {
    const char* c = static_cast<const char*>(caller);
    if (c >= &__executable_start && c < &etext) return true;
    const CodeRange& rt = RuntimeCode();
    auto a = reinterpret_cast<std::uintptr_t>(caller);
    return a >= rt.begin && a < rt.end;
}

void Count(const void* caller) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (FromProgram(caller)) gProgramAllocations.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

namespace wobble::bench {
std::uint64_t AllocationCount() { return gAllocations.load(std::memory_order_relaxed); }
std::uint64_t ProgramAllocationCount() { return gProgramAllocations.load(std::memory_order_relaxed); }
}  // namespace wobble::bench

#if defined(__GLIBC__)
// glibc exports its allocator under a second name, so the program can stand in
// front of malloc for every library it loads (Bullet calls calloc and malloc
// directly, the GL driver too) and still hand the work to the real one.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
    Count(__builtin_return_address(0));
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    Count(__builtin_return_address(0));
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size) {
    Count(__builtin_return_address(0));
    return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t size) {
    Count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Count(__builtin_return_address(0));
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    Count(__builtin_return_address(0));
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
}

namespace {
void* RawAlloc(std::size_t size) { return __libc_malloc(size == 0 ? 1 : size); }
void* RawAlignedAlloc(std::size_t size, std::size_t alignment) { return __libc_memalign(alignment, size == 0 ? 1 : size); }
void RawFree(void* p) { __libc_free(p); }
}  // namespace

namespace wobble::bench {
bool CountsMalloc() { return true; }
}  // namespace wobble::bench

#else
namespace {
void* RawAlloc(std::size_t size) { return std::malloc(size == 0 ? 1 : size); }
void* RawAlignedAlloc(std::size_t size, std::size_t alignment) {
    std::size_t rounded = (size + alignment - 1) / alignment * alignment;
    return std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
}
void RawFree(void* p) { std::free(p); }
}  // namespace

namespace wobble::bench {
bool CountsMalloc() { return false; }
}  // namespace wobble::bench
#endif

// operator new is replaced too, so that an allocation our code asks for is
// told apart by who called new (the standard library's own code calls it on
// our behalf from inside its shared object).
void* operator new(std::size_t size) {
    Count(__builtin_return_address(0));
    if (void* p = RawAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    Count(__builtin_return_address(0));
    if (void* p = RawAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, std::align_val_t al) {
    Count(__builtin_return_address(0));
    if (void* p = RawAlignedAlloc(size, static_cast<std::size_t>(al))) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t al) {
    Count(__builtin_return_address(0));
    if (void* p = RawAlignedAlloc(size, static_cast<std::size_t>(al))) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { RawFree(p); }
void operator delete[](void* p) noexcept { RawFree(p); }
void operator delete(void* p, std::size_t) noexcept { RawFree(p); }
void operator delete[](void* p, std::size_t) noexcept { RawFree(p); }
void operator delete(void* p, std::align_val_t) noexcept { RawFree(p); }
void operator delete[](void* p, std::align_val_t) noexcept { RawFree(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { RawFree(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { RawFree(p); }
