#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

// The sanitizers own malloc: under them only operator new is counted.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QM_COUNT_OPERATOR_NEW 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QM_COUNT_OPERATOR_NEW 1
#endif
#endif

namespace {
thread_local bool counting = false;
thread_local size_t allocations = 0;
}  // namespace

namespace allocationcounter {

void start() {
    allocations = 0;
    counting = true;
}

size_t stop() {
    counting = false;
    return allocations;
}

#ifdef QM_COUNT_OPERATOR_NEW
bool countsLibraryAllocations() { return false; }
#else
bool countsLibraryAllocations() { return true; }
#endif

}  // namespace allocationcounter

#ifdef QM_COUNT_OPERATOR_NEW
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
// The nothrow forms too: libraries that allocate with them (the GL driver's compiler does) free
// through the operator delete above, which must match.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting) ++allocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#else
// Replacing malloc in the program reaches every library's allocations (operator new of the C++
// library calls malloc too); the real work stays with the C library.
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

void* malloc(size_t size) {
    if (counting) ++allocations;
    return __libc_malloc(size);
}
void* calloc(size_t n, size_t size) {
    if (counting) ++allocations;
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t size) {
    if (counting) ++allocations;
    return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
}
#endif
