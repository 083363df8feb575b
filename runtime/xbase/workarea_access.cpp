#include "runtime/xbase/workarea_access.hpp"

namespace rt {

namespace {
WorkAreaAccess* g_access = nullptr;
}

WorkAreaAccess* workarea_access() { return g_access; }
void set_workarea_access(WorkAreaAccess* access) { g_access = access; }

}  // namespace rt
