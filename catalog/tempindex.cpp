/*
 * Builds index files over the current work area and manages the list of those open in it. ADDINDEX
 * notes the area's state and index list, lets CRTINDEX write the file, then reopens the list
 * through RESTIND with or without the new entry. TempIndex wraps this under a unique name and
 * takes index and file away at the end of a scope. The shared state is the work area's own list,
 * which INFOIND reads in Windows form and native_of turns back into disk paths.
 */
#include "catalog/tempindex.hpp"

#include "common/values.hpp"
#include "runtime/fs/permissions.hpp"
#include "runtime/xbase/args.hpp"
#include "runtime/xbase/functions.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>

#include "catalog/areas.hpp"
#include "catalog/opener_ui.hpp"
#include "common/alert_hook.hpp"
#include "common/error_texts.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/error_handler.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

std::string enter_or_esc() { return "   Naciśnij ENTER lub ESC   "_cp; }

// A file that lies on no mapped drive keeps its Linux path, which native_of recognises by the
// leading slash.
std::string shown_path(const std::string& native) {
    if (auto w = rt::fs::windows_path(native)) return *w;
    return native;
}

// A list entry to a path the table layer opens: Windows form through the drive map, a Linux path as it is.
std::string native_of(const std::string& p) {
    if (!p.empty() && p[0] == '/') return p;
    return rt::fs::native_path(p).string();
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(rt::to_upper(static_cast<unsigned char>(c)));
    return s;
}

// An rt::Error brings its full details; any other exception fills only the description.
rt::ErrorInfo info_of(const std::exception& e) {
    if (auto* x = dynamic_cast<const rt::Error*>(&e)) return x->info();
    rt::ErrorInfo i;
    i.description = e.what();
    return i;
}

std::string error_text(const rt::ErrorInfo& e) { return error_box_text(e); }

}  // namespace

std::vector<std::string> INFOIND() {
    std::vector<std::string> out;
    auto& wa = rt::dbf::Workspace::instance().current();
    if (!wa.used()) return out;
    // Orders count from 1, so order i ends up at list position i - 1.
    for (std::size_t i = 1; i <= wa.order_count(); ++i) out.push_back(shown_path(wa.order_path(static_cast<int>(i))));
    return out;
}

std::size_t LASTINDEX() {
    auto& wa = rt::dbf::Workspace::instance().current();
    return wa.used() ? wa.order_count() : 0;
}

bool RESTIND(const std::vector<std::string>& list) {
    auto& wa = rt::dbf::Workspace::instance().current();
    if (!wa.used()) return false;
    wa.orders_clear();
    // native_of accepts both path forms, so a list from INFOIND can be passed back unchanged.
    for (const auto& f : list) wa.order_add(native_of(f));
    return true;
}

// Each entry is compared in its shown form and in its disk form, so the caller may give either;
// TempIndex gives the disk path. As only the beginning has to match, a name without its extension
// also fits longer names.
void DELINDEX(const std::string& name) {
    std::vector<std::string> list = INFOIND();
    std::string prefix = upper(name);
    for (auto it = list.begin(); it != list.end(); ++it)
        if (upper(*it).rfind(prefix, 0) == 0 || upper(native_of(*it)).rfind(prefix, 0) == 0) {
            // Erasing invalidates the iterator, so the search has to end here.
            list.erase(it);
            RESTIND(list);
            return;
        }
}

// Resolves the path, removes an old file of that name, then builds. Each exit after the status
// line is saved restores it, and each failure is shown to the user before false is returned.
bool CRTINDEX(const std::string& file, const IndexBuild& spec) {
    auto& wa = rt::dbf::Workspace::instance().current();
    OpenerUi& ui = opener_ui();
    if (!wa.used()) return false;
    std::string saved = ui.save_status();
    std::uint32_t total = wa.reccount();
    ui.show_status("");
    std::string path;
    try {
        rt::ProtectedSection guard;
        path = native_of(file);
    } catch (const std::exception& e) {
        ui.restore_status(saved);
        ui.ask(error_text(info_of(e)), {enter_or_esc()});
        return false;
    }
    std::error_code ec;
    // This also removes the empty file that temp_index_name created to reserve a name.
    if (std::filesystem::exists(path, ec)) {
        std::filesystem::remove(path, ec);
        if (ec) {
            // A refusal for lack of rights is shown as DOS code 5, any other failure as 32.
            int code = ec.value() == EACCES || ec.value() == EPERM ? 5 : 32;
            ui.restore_status(saved);
            ui.ask("Skasowanie starego zbioru indeksowego;"_cp + file +
                       " nie jest możliwe;Prawdopodobnie zbiór w użyciu;z innego stanowiska.;"_cp +
                       dos_error_text(code) + " (DOS " + std::to_string(code) + ")",
                   {enter_or_esc()});
            return false;
        }
    }
    rt::dbf::IndexSpec is;
    is.key = spec.key;
    is.for_cond = spec.for_cond;
    is.while_cond = spec.while_cond;
    is.for_check = spec.for_check;
    is.while_check = spec.while_check;
    is.next = spec.next;
    is.rest = spec.rest;
    is.descending = spec.descending;
    is.unique = spec.unique;
    // The record count taken earlier stands in when the builder reports a total of 0.
    is.progress = [&](std::uint32_t done, std::uint32_t all) { ui.progress_step(done, all ? all : total); };
    ui.progress_open("Indeksowanie bieżącego zbioru"_cp, "Indeks: " + file);
    try {
        rt::ProtectedSection guard;
        wa.order_create(path, is);
        // The commit belongs to the guarded part, so an exception while writing out counts as a
        // failed build and the file is removed.
        wa.commit();
    } catch (const std::exception& e) {
        // The progress box has to go before the messages below ask for a key.
        ui.progress_close();
        std::filesystem::remove(path, ec);  // no half-built file left behind
        std::string conds;
        if (!spec.for_cond.empty()) conds += "Warunek for: " + spec.for_cond + " ";
        if (!spec.while_cond.empty()) conds += "Warunek while: " + spec.while_cond;
        if (!conds.empty()) ui.ask(conds, {enter_or_esc()});
        ui.restore_status(saved);
        ui.ask(error_text(info_of(e)), {enter_or_esc()});
        return false;
    }
    ui.progress_close();
    ui.restore_status(saved);
    return true;
}

bool ADDINDEX(const std::string& file, const IndexBuild& spec) {
    auto& ws = rt::dbf::Workspace::instance();
    auto& wa = ws.current();
    if (!wa.used()) return false;
    // Taken before the build, which moves through the records and changes the order list.
    AreaState state = SAREA();
    std::vector<std::string> list = INFOIND();
    bool ok = CRTINDEX(file, spec);
    // The name is converted there and back so that the entry has the same form as those from
    // INFOIND.
    if (ok) list.push_back(shown_path(native_of(file)));
    // Runs after a failure too, to reopen the indexes that were there before.
    RESTIND(list);
    if (ok) {
        // Orders count from 1, so the list's size is the number of the file added last: with two
        // indexes open before, the new one is 3.
        wa.set_order(static_cast<int>(list.size()));
        wa.go_top();
    } else {
        ws.select(state.area);
        RAREA(state);
    }
    return ok;
}

std::string temp_index_name(const std::string& folder) {
    // Shared by all calls in the process; being atomic, it never hands the same number to two
    // threads.
    static std::atomic<unsigned> counter{0};
    std::string dir = folder;
    if (dir.empty()) dir = rt::fs::current_dir().value_or("");
    if (!dir.empty() && dir.back() != '\\') dir += '\\';
    for (;;) {
        // The process id is cut to its last six digits, so 1234567 gives "$I234567_0.NTX" on the
        // first call. Two processes may share these digits; the exclusive creation below settles
        // that.
        std::string name = dir + "$I" + std::to_string(getpid() % 1000000) + "_" + std::to_string(counter++) + ".NTX";
        std::string native = native_of(name);
        int fd = rt::fs::create_native(native, O_EXCL | O_WRONLY);
        if (fd >= 0) {
            ::close(fd);
            return name;
        }
        // Only a taken name is worth another round with the next number. Any other error would
        // come back each time and the loop would not end.
        if (errno != EEXIST)
            throw rt::Error([&] {
                rt::ErrorInfo i;
                i.gen_code = rt::EG_CREATE;
                i.os_code = errno == EACCES ? 5 : 3;
                i.description = "Nie można utworzyć zbioru tymczasowego"_cp;
                i.file_name = name;
                i.operation = "create";
                return i;
            }());
    }
}

TempIndex::TempIndex(const IndexBuild& spec, const std::string& folder) {
    file_ = temp_index_name(folder);
    // The file as the index list holds it: a name made outside every drive is relative, the list's are full.
    std::error_code ec;
    native_ = std::filesystem::absolute(native_of(file_), ec).string();
    if (ec) native_ = native_of(file_);
    // Kept because another area may be selected when the destructor runs.
    area_ = rt::dbf::Workspace::instance().current_number();
    try {
        built_ = ADDINDEX(file_, spec);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the file is
        // removed here.
        std::filesystem::remove(native_, ec);
        throw;
    }
    if (!built_) std::filesystem::remove(native_, ec);
}

// Works in the area where the index was built and then returns to the one selected before. The
// index leaves the open list first and its file is deleted afterwards. Nothing is dropped from the
// list if the build failed or the table has since been closed.
TempIndex::~TempIndex() {
    auto& ws = rt::dbf::Workspace::instance();
    if (built_) {
        int prev = ws.select(area_);
        try {
            rt::ProtectedSection guard;
            if (ws.current().used()) DELINDEX(native_);
        } catch (const std::exception& e) {
            show_alert(e.what());
        }
        ws.select(prev);
    }
    std::error_code ec;
    std::filesystem::remove(native_, ec);
}

namespace {

using namespace rt::args;

// Argument 0 is the file name, so the conditions start at 1, with WHILE before FOR. The two check
// functions stay empty, as only C++ callers can set them.
IndexBuild build_of(Args a) {
    IndexBuild b;
    b.key = text_or(a, 1);
    b.while_cond = text_or(a, 2);
    b.for_cond = text_or(a, 3);
    // A missing, zero or negative count becomes 0, the default that sets no limit.
    b.next = arg(a, 4).is_number() && arg(a, 4).number() > 0 ? static_cast<std::uint32_t>(arg(a, 4).number()) : 0;
    b.rest = logical_or(a, 5, false);
    b.descending = logical_or(a, 6, false);
    b.unique = logical_or(a, 7, false);
    return b;
}

}  // namespace

void register_tempindex_functions(rt::FunctionRegistry& r) {
    r.add("INFOIND", [](Args) {
        rt::Array out;
        for (auto& s : INFOIND()) out.emplace_back(s);
        return rt::Value::array(std::move(out));
    });
    r.add("LASTINDEX", [](Args) { return rt::Value::integer(static_cast<long long>(LASTINDEX())); });
    r.add("RESTIND", [](Args a) {
        // Anything but an array is refused before the open indexes are touched.
        if (!arg(a, 0).is_array()) return rt::Value(false);
        std::vector<std::string> list;
        for (const auto& v : arg(a, 0).array_items()) list.push_back(text_of(v));
        return rt::Value(RESTIND(list));
    });
    r.add("DELINDEX", [](Args a) {
        if (arg(a, 0).is_text()) DELINDEX(arg(a, 0).text());
        return rt::Value();
    });
    r.add("CRTINDEX", [](Args a) { return rt::Value(CRTINDEX(text_or(a, 0), build_of(a))); });
    r.add("ADDINDEX", [](Args a) { return rt::Value(ADDINDEX(text_or(a, 0), build_of(a))); });
}

}  // namespace hr
