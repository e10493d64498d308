// The count of the exceptions thrown: a __cxa_throw of the test program, which counts each throw
// and hands it on to the C++ runtime's own. This file includes nothing that declares __cxa_throw
// itself (the compilers do not agree on its types), and throws nothing.
#include "throw_counter.hpp"

#include <dlfcn.h>

#if defined(__SANITIZE_ADDRESS__)
#define SCORELOOM_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCORELOOM_TEST_ASAN 1
#endif
#endif
#ifdef SCORELOOM_TEST_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace {

int g_throws = 0;

}  // namespace

extern "C" [[noreturn]] void __cxa_throw(void* object, void* type, void (*destroy)(void*)) {
    ++g_throws;
    using Throw = void (*)(void*, void*, void (*)(void*));
    static const Throw runtime = reinterpret_cast<Throw>(dlsym(RTLD_NEXT, "__cxa_throw"));
#ifdef SCORELOOM_TEST_ASAN
    // What the sanitizer's own __cxa_throw, which this one stands in for, does first.
    __asan_handle_no_return();
#endif
    runtime(object, type, destroy);
    __builtin_unreachable();
}

namespace scoreloom::testing {

int exceptions_thrown() {
    return g_throws;
}

void reset_exceptions_thrown() {
    g_throws = 0;
}

}  // namespace scoreloom::testing
