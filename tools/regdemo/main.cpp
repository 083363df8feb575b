// regdemo: one register of any table in a real terminal, run as the program runs its registers.
//   regdemo [--lines N] [--scope TEXT] [--locks] TABLE.DBF [INDEX.NTX]...
// The table opens shared in the first free work area from 5, the first index controlling. A group of one register
// (Alt+F2 "Demo") runs it with the special-function menu; the user "DEMO" lives in memory only, with every right.
// The screen starts as the program's does (colours, title rows, key macros of DEZADEF.MEM in the current folder);
// the key bar's help comes from the help table of the install folder; a table with a memo field gets Shift+F7
// "Uwagi", the first memo field of the record in the notes editor. Changes go to the change register when the install
// folder holds REJZMIA.DBF; --locks records the run's locks in the lock registry, as LOGLOCKS "T" does.
// The installation is found as the program finds it: DOVUR_ROOT (else the default root), DOVUR_REGISTRY.
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalog/catalog.hpp"
#include "catalog/descriptor.hpp"
#include "catalog/locks.hpp"
#include "catalog/locks_registry/locks_registry.hpp"
#include "catalog/opener.hpp"
#include "common/winutil.hpp"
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
#include "screen/search/search_dialog.hpp"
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

// The register's columns as the browsers take them: {heading, expression, picture, frozen, -, width}.
Value register_columns() {
    auto& wa = area();
    rt::Array cols;
    auto col = [&](const std::string& head, const std::string& expr, int width) {
        cols.push_back(
            Value::array({Value(head), Value(expr), Value(""), Value(false), Value(), Value::integer(width)}));
    };
    col("Rekord", "RECNO()", 6);
    for (int i = 0; i < static_cast<int>(wa.field_count()); ++i) {
        const auto& f = wa.field(i);
        if (!listed(f.type)) continue;
        col(f.name, f.name, f.type == 'D' ? 10 : f.len);
    }
    return Value::array(std::move(cols));
}

// The leading field of an index key ("FIELD->NAME+..." or "NAME+..."), upper case.
std::string leading_field(std::string key) {
    key = rt::upper(std::string(rt::fmt::alltrim(key)));
    if (key.rfind("FIELD->", 0) == 0) key = key.substr(7);
    std::size_t end = 0;
    while (end < key.size() && (std::isalnum(static_cast<unsigned char>(key[end])) || key[end] == '_')) ++end;
    return key.substr(0, end);
}

// The column (1-based) showing the controlling order's leading field; 0 when none.
int search_column(const Value& cols) {
    std::string lead = leading_field(area().order_key());
    if (lead.empty()) return 0;
    const auto& items = cols.array_items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (rt::upper(items[i].array_items()[1].text()) == lead) return static_cast<int>(i) + 1;
    return 0;
}

// Draws the current record on the register's first list row.
void show_on_first_row() {
    if (auto* r = hr::running_register()) {
        r->set_cursor_row(0);
        hr::CZPOL();
        hr::WYSCAL(0, r->top(), r->page_records());
    }
}

// A browser by name; nullopt (and the notice) while it is not there.
std::optional<Value> call_browser(const char* name, std::vector<Value> args) {
    if (!rt::functions().contains(name)) {
        hr::alert(rt::console(), "Ta funkcja nie jest jeszcze dostępna"_cp);
        return std::nullopt;
    }
    return rt::functions().call(name, std::move(args));
}

void browse_table() {
    Value cols = register_columns();
    Value spec = Value::array({Value(""), Value(), Value::integer(search_column(cols))});
    auto r =
        call_browser("KELPBROWSE", {Value(), Value(), Value(), Value(), cols, spec, Value("Przeglądanie tabeli"_cp)});
    if (r && r->is_number() && r->number() > 0) {
        area().go_to(static_cast<std::uint32_t>(r->number()));
        show_on_first_row();
    }
}

void choose_records() {
    Value cols = register_columns();
    Value spec = Value::array({Value(""), Value(), Value::integer(search_column(cols))});
    auto r = call_browser("MYLISTCHOOSE", {Value(), Value(), Value(), Value(), cols, spec, Value()});
    if (!r || !r->is_array()) return;
    std::string list;
    for (const auto& n : r->array_items())
        list += (list.empty() ? "" : ", ") + std::to_string(static_cast<long long>(n.number()));
    hr::alert(rt::console(), "Zaznaczono: " + list);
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

    // The general search: one field per character field, indexed when an open index's key begins with it.
    void search(int, Value&) override {
        auto& wa = area();
        hr::search::SearchArgs a;
        a.area = rt::dbf::Workspace::instance().current_number();
        a.own_area = true;
        a.columns = register_columns();
        texts_.clear();
        int row = 0;
        for (int i = 0; i < static_cast<int>(wa.field_count()); ++i) {
            const auto& f = wa.field(i);
            if (f.type != 'C') continue;
            texts_.push_back(std::make_unique<Value>(std::string(static_cast<std::size_t>(f.len), ' ')));
            a.fields.push_back(hr::ALERTGET(rt::GetSetBlock::of(*texts_.back()), f.name, {}, {}, {},
                                            rt::fmt::padr(f.name, 11), {}, {}, {}, row++, 0));
            hr::search::FieldSpec spec;
            spec.expr = f.name;
            for (int n = 1; n <= static_cast<int>(wa.order_count()); ++n)
                if (leading_field(wa.order_key(n)) == f.name) {
                    spec.order = n;
                    spec.key_expr = wa.order_key(n);
                    break;
                }
            spec.weight = hr::search::normalise_weight(1, spec.order);
            a.specs.push_back(spec);
        }
        for (int n = 1; n <= static_cast<int>(wa.order_count()); ++n)
            a.orderings.push_back({std::filesystem::path(wa.order_path(n)).filename().string(), n, wa.order_key(n)});
        a.default_ordering = std::max(wa.order(), 1);
        hr::search::SZUKAJ_OG(rt::console(), a);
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
        hr::HKEYADD(rt::key::fkey(7), {.action = rt::make_native_block([](std::span<Value>) {
                                           browse_table();
                                           return Value();
                                       }),
                                       .label = "Przeglądanie tabeli"_cp});
        hr::HKEYADD(rt::key::fkey(8), {.action = rt::make_native_block([](std::span<Value>) {
                                           choose_records();
                                           return Value();
                                       }),
                                       .label = "Zaznaczanie rekordów"_cp});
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

private:
    std::vector<std::unique_ptr<Value>> texts_;  // the search form's variables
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
    // The installation is the program's: DOVUR_ROOT and DOVUR_REGISTRY, as for dovur.
    rt::fs::set_program_name(std::string(hr::kProgramName));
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
    try {
        rt::Console console(std::make_unique<rt::TerminalBackend>(), std::make_shared<rt::SystemClock>());
        rt::ConsoleInstall install(console);
        // Help, key macros, colours and dialogs are reached through hooks: installed here, not left to the
        // registration by name.
        hr::install_screen_services();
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
        // The registry's driver takes the tables opened after it: the table opens once the registry is open.
        if (track_locks) {
            rt::memvars().declare_public("FLAGLOCKS") = Value(true);
            hr::OPENLOCKS();
        }
        hr::GETOPENMODE(true);
        if (!hr::DBFOPEN(d, "ES")) throw std::runtime_error(files[0] + " cannot be opened");
        const int work_area = d.id;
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
        if (track_locks) hr::CLOSELOCKS();
        return 1;
    }
    if (track_locks) hr::CLOSELOCKS();
    rt::dbf::Workspace::instance().close_all();
    return 0;
}
