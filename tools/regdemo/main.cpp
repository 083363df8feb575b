// regdemo: one register of any table in a real terminal, run as the program runs its registers.
//   regdemo [--lines N] [--scope TEXT] [--locks] TABLE.DBF [INDEX.NTX]...
// The table opens shared in the first free work area from 5, the first index controlling. A group of one register
// (Alt+F2 "Demo") runs it with the special-function menu; the user "DEMO" lives in memory only, with every right.
// The screen starts as the program's does (colours, title rows, key macros of DEZADEF.MEM in the current folder);
// the key bar's help comes from the help table of the install folder; a table with a memo field gets Shift+F7
// "Uwagi", the first memo field of the record in the notes editor. Changes go to the change register when the install
// folder holds REJZMIA.DBF; --locks records the run's locks in the lock registry, as LOGLOCKS "T" does.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "catalog/catalog.hpp"
#include "catalog/descriptor.hpp"
#include "catalog/locks.hpp"
#include "catalog/locks_registry/locks_registry.hpp"
#include "catalog/opener.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/terminal.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/number.hpp"
#include "runtime/format/settings.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/get/get.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/frame/frame.hpp"
#include "screen/macros/macros.hpp"
#include "screen/memo/notes_screen.hpp"
#include "screen/registers/engine.hpp"
#include "screen/registers/groups.hpp"
#include "screen/registers/register.hpp"
#include "startup/program/program.hpp"
#include "startup/users/user.hpp"
#include "system/system_by_name.hpp"

using rt::operator""_cp;
using rt::Value;

namespace {

rt::dbf::WorkArea& area() { return rt::dbf::Workspace::instance().current(); }

// A field as the row shows it: dates yyyy.mm.dd, logicals T or F, the rest in its width.
std::string shown(rt::dbf::WorkArea& wa, int i) {
    const auto& f = wa.field(i);
    switch (f.type) {
        case 'D': return rt::fmt::dtoc(wa.get_date(i), "yyyy.mm.dd");
        case 'L': return wa.get_logical(i) ? "T" : "F";
        case 'N': return rt::fmt::str(wa.get_number(i), f.len, f.dec);
        default: return wa.get_text(i);
    }
}

bool listed(char type) { return type == 'C' || type == 'N' || type == 'D' || type == 'L'; }
bool edited(char type) { return type == 'C' || type == 'N' || type == 'D'; }

int first_memo(rt::dbf::WorkArea& wa) {
    for (int i = 0; i < static_cast<int>(wa.field_count()); ++i)
        if (wa.field(i).type == 'M') return i;
    return -1;
}

// Shift+F7: the memo in the notes editor; a saved text is stored under the record's lock, committed before the
// unlock.
void edit_notes(int memo) {
    auto& wa = area();
    if (wa.eof()) return;
    const std::uint32_t rec = wa.recno();
    const std::string name = wa.field(memo).name;
    auto text = hr::edit_notes_screen(rt::console(), wa.get_text(memo), [&](rt::Console& c) {
        c.write_at(0, 0, rt::fmt::padc("*** UWAGI OPISOWE ***", 80));
        c.write_at(1, 1, "Rekord: " + std::to_string(rec) + "  Pole: " + name);
    });
    if (!text) return;
    wa.go_to(rec);
    if (!hr::LOCKREC(false, false, true)) {
        hr::alert(rt::console(), "Nie udało się zapisać uwag;proszę spróbować jeszcze raz"_cp);
        return;
    }
    wa.put_text(memo, *text);
    wa.commit();
    wa.unlock_record(rec);
}

// The register "DEMO" over whatever table is current.
class DemoRegister : public hr::RegisterCallbacks {
public:
    bool supplies(hr::Slot) const override { return true; }

    void row(int row, char, bool, Value&) override {
        auto& wa = area();
        std::string line = rt::fmt::str(static_cast<double>(wa.recno()), 6);
        for (int i = 0; i < static_cast<int>(wa.field_count()); ++i)
            if (listed(wa.field(i).type)) line += " " + shown(wa, i);
        rt::console().write_at(row, 1, rt::fmt::padr(line, 78), rt::console().color_attr());
    }

    void header(Value&) override {
        auto& c = rt::console();
        auto& wa = area();
        std::string line = rt::fmt::padr("Rekord", 6);
        for (int i = 0; i < static_cast<int>(wa.field_count()); ++i) {
            const auto& f = wa.field(i);
            if (!listed(f.type)) continue;
            int width = f.type == 'D' ? 10 : f.len;
            line += " " + rt::fmt::padr(f.name, std::max(width, 1));
        }
        c.write_at(3, 1, rt::fmt::padr(line, 78), c.color_attr());
    }

    void search(int, Value&) override {
        Value text(std::string(20, ' '));
        hr::FormFields f{hr::ALERTGET(rt::GetSetBlock::of(text), "SZUKAJ", {}, {}, {}, "Szukaj:")};
        hr::AlertArgs a;
        a.fields.assign(f.begin(), f.end());
        if (hr::MYALERT(rt::console(), a) != 1) return;
        std::string want(rt::fmt::rtrim(text.text()));
        if (!want.empty()) area().seek(Value(want), true);
    }

    void group(Value&) override {}

    void bar_setup(char mode, Value&) override {
        if (mode != 'M') return;
        auto info = rt::make_native_block([](std::span<Value>) {
            auto& wa = area();
            hr::alert(rt::console(), "Rekord "_cp + std::to_string(wa.recno()) + " z " + std::to_string(wa.reccount()));
            return Value();
        });
        hr::HKEYADD(rt::key::fkey(2, rt::ModShift), {.action = info, .label = "Informacja o rekordzie"_cp});
        if (int memo = first_memo(area()); memo >= 0) {
            auto notes = rt::make_native_block([memo](std::span<Value>) {
                edit_notes(memo);
                return Value();
            });
            hr::HKEYADD(rt::key::fkey(7, rt::ModShift), {.action = notes, .label = "Uwagi"});
        }
    }

    void fill(char mode, Value& v) override {
        auto& wa = area();
        v = Value::array();
        for (int i = 0; i < static_cast<int>(wa.field_count()); ++i) {
            const auto& f = wa.field(i);
            if (!edited(f.type)) continue;
            Value x;
            if (mode == 'A')
                x = wa.get(i);
            else if (f.type == 'C')
                x = Value(std::string(static_cast<std::size_t>(f.len), ' '));
            else if (f.type == 'N')
                x = Value::number(0, f.len, f.dec);
            else
                x = Value(rt::Date());
            v.array_items().push_back(x);
        }
    }

    void form(int, char, Value& v) override {
        auto& wa = area();
        hr::FormFields fields;
        std::size_t k = 0;
        for (int i = 0; i < static_cast<int>(wa.field_count()); ++i) {
            const auto& f = wa.field(i);
            if (!edited(f.type)) continue;
            std::string picture;
            if (f.type == 'N')
                picture = std::string(static_cast<std::size_t>(f.len - (f.dec ? f.dec + 1 : 0)), '9') +
                          (f.dec ? "." + std::string(static_cast<std::size_t>(f.dec), '9') : "");
            fields.push_back(hr::ALERTGET(rt::GetSetBlock::of(v.array_items()[k]), f.name, picture, {}, {},
                                          rt::fmt::padr(f.name, 11), {}, {}, {}, static_cast<int>(k), 0));
            ++k;
        }
        hr::AlertArgs a;
        a.message = "Dane rekordu";
        a.fields.assign(fields.begin(), fields.end());
        if (hr::MYALERT(rt::console(), a) != 1) rt::console().set_last_key(rt::key::Esc);
    }

    bool check(char, Value& v) override {
        auto& wa = area();
        for (int i = 0; i < static_cast<int>(wa.field_count()); ++i) {
            if (!edited(wa.field(i).type)) continue;
            if (rt::is_empty(v.array_items()[0])) {
                hr::UWAGA(rt::console(), "Pole "_cp + wa.field(i).name + " nie może być puste."_cp);
                return false;
            }
            break;
        }
        return true;
    }

    void write(char, Value& v) override {
        auto& wa = area();
        std::size_t k = 0;
        for (int i = 0; i < static_cast<int>(wa.field_count()); ++i)
            if (edited(wa.field(i).type)) wa.put(i, v.array_items()[k++]);
    }

    bool may_delete(int, Value&) override { return true; }
};

int usage() {
    std::fputs("usage: regdemo [--lines N] [--scope TEXT] [--locks] TABLE.DBF [INDEX.NTX]...\n", stderr);
    return 2;
}

// The key expressions the index files hold, read through a scratch work area.
std::vector<std::string> index_keys(const std::string& table, const std::vector<std::string>& indexes) {
    auto& ws = rt::dbf::Workspace::instance();
    const int scratch = 511;
    ws.use(scratch, table, "REGDEMOKEYS", {rt::dbf::OpenMode::Shared, true});
    auto& wa = ws.area(scratch);
    std::vector<std::string> keys;
    for (const auto& i : indexes) {
        wa.order_add(i);
        keys.push_back(wa.order_key(static_cast<int>(keys.size()) + 1));
    }
    ws.close(scratch);
    return keys;
}

}  // namespace

int main(int argc, char** argv) {
    rt::fs::set_program_name("regdemo");
    int lines = 1;
    bool track_locks = false;
    Value scope;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--lines" && i + 1 < argc)
            lines = std::max(std::atoi(argv[++i]), 1);
        else if (a == "--scope" && i + 1 < argc)
            scope = Value(rt::utf8_to_cp852(argv[++i]));
        else if (a == "--locks")
            track_locks = true;
        else if (a.rfind("--", 0) == 0)
            return usage();
        else
            files.push_back(a);
    }
    if (files.empty()) return usage();

    hr::register_system_functions();
    rt::settings().exact = false;
    rt::settings().date_format = "yyyy.mm.dd";
    rt::settings().epoch = 1940;
    rt::read_settings().confirm = true;
    rt::dbf::Workspace::instance().set_hide_deleted(true);
    hr::USER_SYSTEM(6);
    hr::LoggedUser user;
    user.number = " 0";
    user.ident = "DEMO";
    user.rights = std::string(25, '0');
    hr::H_SETGET(user);

    // The table's folder is drive R for the opener; the index files are named in it.
    std::filesystem::path table = std::filesystem::absolute(files[0]);
    auto map = rt::fs::drive_map();
    map.drives['R'] = table.parent_path();
    rt::fs::set_drive_map(map);
    std::vector<std::string> index_files(files.begin() + 1, files.end());
    hr::Descriptor d;
    d.id = 990;
    d.alias = rt::upper(table.stem().string());
    d.folder = "R:\\";
    d.dbf = table.filename().string();
    try {
        auto keys = index_keys(table.string(), index_files);
        for (std::size_t i = 0; i < index_files.size(); ++i) {
            std::filesystem::path p = std::filesystem::absolute(index_files[i]);
            if (p.parent_path() != table.parent_path()) {
                std::fprintf(stderr, "regdemo: %s is not in the table's folder\n", index_files[i].c_str());
                return 1;
            }
            d.indexes.push_back({p.filename().string(), keys[i], false, ""});
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "regdemo: %s: %s\n", files[0].c_str(), e.what());
        return 1;
    }
    hr::GETOPENMODE(true);
    if (!hr::DBFOPEN(d, "ES")) {
        std::fprintf(stderr, "regdemo: %s cannot be opened\n", files[0].c_str());
        return 1;
    }
    const int work_area = d.id;

    try {
        rt::Console console(std::make_unique<rt::TerminalBackend>(), std::make_shared<rt::SystemClock>());
        rt::ConsoleInstall install(console);
        hr::install_dialog_hooks();
        hr::add_register("DEMO", std::make_shared<DemoRegister>());
        console.clear();
        {
            rt::PrivateScope frame;
            hr::declare_public_defaults();
            for (const char* f : {"UST_KOLORC", "KOLORS"}) hr::call_named(f);
        }
        hr::RAMA0(rt::utf8_to_cp852(table.filename().string(), '?', nullptr));
        hr::READTKLAW();
        hr::CZYT_DEF_KLAW();
        hr::call_named("ZMIAINI");
        if (track_locks) {
            rt::memvars().declare_public("FLAGLOCKS") = Value(true);
            hr::OPENLOCKS();
        }
        auto run = rt::make_native_block([&](std::span<Value>) {
            rt::PrivateScope frame;
            frame.declare("FUNSPECX", Value(rt::make_native_block([](std::span<Value>) {
                              return Value::integer(hr::EWGRMACTIONS(rt::console()));
                          })));
            hr::RegisterArgs a;
            a.top = 4;
            a.left = 0;
            a.bottom = rt::console().maxrow() - 2;
            a.right = 78;
            a.area = Value::integer(work_area);
            a.scope = scope;
            a.code = "DEMO";
            a.lines_per_record = lines;
            hr::run_register(a);
            return Value();
        });
        hr::EWGRCLEAR();
        hr::EWGRADD(rt::key::fkey(2, rt::ModAlt), {.action = run, .label = "Demo"});
        hr::EWGRDO(Value::integer(rt::key::fkey(2, rt::ModAlt)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "regdemo: %s\n", e.what());
        return 1;
    }
    if (track_locks) hr::CLOSELOCKS();
    rt::dbf::Workspace::instance().close_all();
    return 0;
}
