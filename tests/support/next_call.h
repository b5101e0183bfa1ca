#pragma once
// A test executable's stand-in for a system call passes the call on to the C library's own.

#include <dlfcn.h>

namespace test_support {

template<typename F>
F nextCall(const char *name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace test_support
