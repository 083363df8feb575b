/*
 * Creates, opens and removes a report's temporary table and keeps a text explaining the last
 * refusal. A caller makes the table, asks report_table_refused if that returned false, and closes
 * it when the report ends. The refusal text is shared by the whole process and cleared by the
 * state reset.
 */
#include "declarations/report_table.hpp"

#include <filesystem>
#include <system_error>

#include "common/error_texts.hpp"
#include "runtime/dbf/osfile.hpp"
#include "runtime/dbf/table.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/error_handler.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

const std::string& refused_plain() {
    static const std::string text = "Nie udało się utworzyć zbioru tymczasowego;Spróbuj jeszcze raz"_cp;
    return text;
}

std::string& last_refusal() {
    static std::string text;
    return text;
}
const rt::StateReset refusal_reset("declarations: the last report table refusal", [] { last_refusal().clear(); });

}  // namespace

bool make_report_table(int area, const std::string& native_path, std::vector<rt::dbf::FieldDef> fields) {
    auto& ws = rt::dbf::Workspace::instance();
    const int selected = ws.current_number();
    bool made = true;
    bool created = false;
    try {
        rt::ProtectedSection guard;
        // The area is freed first, so that a table still open in it does not stand in the way of
        // the new one.
        ws.close(area);
        // The creation replaces only a file nobody holds; the exclusive open keeps it ours until the report ends.
        rt::dbf::Workspace::create(native_path, std::move(fields));
        // Tells a failed creation from a failed opening, which matters for the clean-up below.
        created = true;
        ws.use(area, native_path, "TMP", {.mode = rt::dbf::OpenMode::Exclusive});
        last_refusal() = refused_plain();
    } catch (const rt::Error& e) {
        ws.close(area);
        made = false;
        // A full disk is named, and what the creation began is not left behind.
        if (is_disk_full(e.info())) {
            last_refusal() = "Nie udało się utworzyć zbioru tymczasowego"_cp + ";" +
                             std::filesystem::path(native_path).filename().string() + ";Brak miejsca na dysku."_cp;
            std::error_code ec;
            // A file with content that was not created here is an earlier table and stays. One
            // created here, or left empty by a broken creation, is removed.
            if (created || std::filesystem::file_size(native_path, ec) == 0) std::filesystem::remove(native_path, ec);
        } else {
            last_refusal() = refused_plain();
        }
    }
    ws.select(selected);
    return made;
}

void close_report_table(int area, const std::string& native_path, bool erase) {
    rt::dbf::Workspace::instance().close(area);
    if (!erase) return;
    try {
        rt::ProtectedSection guard;
        // The exclusive hold proves that no other station has the file, and it lasts until the
        // removal is done.
        rt::dbf::OsFile held = rt::dbf::hold_exclusive(native_path);
        std::error_code ec;
        std::filesystem::remove(native_path, ec);
    } catch (const rt::Error&) {
        // held by another station, or gone already: left as it is
    }
}

const std::string& report_table_refused() {
    // Before any attempt, and after a state reset, there is no text yet, so the general one is
    // given.
    if (last_refusal().empty()) last_refusal() = refused_plain();
    return last_refusal();
}

}  // namespace hr
