// A library of the system loaded when it is first needed, by the soname of its Debian package, so that a program's
// start does not load it and everything it depends on (the CUPS client and libcurl bring some thirty more).
#pragma once

#include <string>

namespace rt::platform {

class SharedLibrary {
public:
    // Loads the library; it stays loaded for the rest of the process.
    SharedLibrary(const char* soname, const char* package);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    bool loaded() const { return handle_ != nullptr; }
    // Points `fn` at the library's function `name`; false when the library or the function is not there.
    template <class F>
    bool bind(F*& fn, const char* name) const {
        fn = reinterpret_cast<F*>(symbol(name));
        return fn != nullptr;
    }
    // What the user is told when the library cannot be used (code page 852).
    const std::string& missing() const { return missing_; }

private:
    void* symbol(const char* name) const;
    void* handle_ = nullptr;
    std::string missing_;
};

}  // namespace rt::platform
