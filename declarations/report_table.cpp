#include "declarations/report_table.hpp"

#include <filesystem>
#include <system_error>

#include "runtime/dbf/osfile.hpp"
#include "runtime/dbf/table.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/error_handler.hpp"

namespace hr {

using rt::operator""_cp;

bool make_report_table(int area, const std::string& native_path, std::vector<rt::dbf::FieldDef> fields) {
    auto& ws = rt::dbf::Workspace::instance();
    const int selected = ws.current_number();
    bool made = true;
    try {
        rt::ProtectedSection guard;
        ws.close(area);
        // The creation replaces only a file nobody holds; the exclusive open keeps it ours until the report ends.
        rt::dbf::Workspace::create(native_path, std::move(fields));
        ws.use(area, native_path, "TMP", {.mode = rt::dbf::OpenMode::Exclusive});
    } catch (const rt::Error&) {
        ws.close(area);
        made = false;
    }
    ws.select(selected);
    return made;
}

void close_report_table(int area, const std::string& native_path, bool erase) {
    rt::dbf::Workspace::instance().close(area);
    if (!erase) return;
    try {
        rt::ProtectedSection guard;
        rt::dbf::OsFile held = rt::dbf::hold_exclusive(native_path);
        std::error_code ec;
        std::filesystem::remove(native_path, ec);
    } catch (const rt::Error&) {
        // held by another station, or gone already: left as it is
    }
}

const std::string& report_table_refused() {
    static const std::string text = "Nie udało się utworzyć zbioru tymczasowego;Spróbuj jeszcze raz"_cp;
    return text;
}

}  // namespace hr
