/*
 * Constructing the object opens the library with its undefined symbols resolved at once; a failure
 * leaves the handle null, and symbol lookups then yield null.
 */
#include "runtime/platform/shared_library.hpp"

#include <dlfcn.h>

#include "runtime/text/codepage.hpp"

namespace rt::platform {

SharedLibrary::SharedLibrary(const char* soname, const char* package)
    : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)),
      missing_("Brak biblioteki systemowej "_cp + std::string(soname) + " (pakiet " + package + ")") {}

void* SharedLibrary::symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace rt::platform
