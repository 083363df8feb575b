#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "commands.hpp"
#include "runtime/console/headless.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "startup/errors/errorsys.hpp"
#include "system/system_by_name.hpp"

namespace xbtool {

// What --use / --index / --order ask for (paths as given on the command line).
struct EvalTables {
    std::string table;
    std::vector<std::string> indexes;
    int order = 0;  // 0: the first index when there is one
};

// Seam for the table layer: opens the table in work area 1 with its indexes and order, installs the work-area
// access (rt::set_workarea_access) and registers the work-area functions. Returns an empty string on success or
// the error text. The table layer fills this in; until then --use fails saying so.
std::string open_eval_tables(const EvalTables& t) {
    try {
        // The system's registration installs them already; a second registration of their names throws.
        if (!rt::functions().contains("RECNO")) rt::dbf::install_workareas();
        auto& ws = rt::dbf::Workspace::instance();
        ws.use(1, t.table, "", {rt::dbf::OpenMode::Shared, true});
        ws.select(1);
        auto& wa = ws.area(1);
        for (const auto& ix : t.indexes) wa.order_add(ix);
        if (t.order < 0 || t.order > static_cast<int>(wa.order_count()))
            return "--order " + std::to_string(t.order) + ": there are " + std::to_string(wa.order_count()) +
                   " index file(s)";
        if (t.order > 0) wa.set_order(t.order);
        wa.go_top();
        return "";
    } catch (const rt::Error& e) {
        return e.what();
    }
}

// Seam for SET values the expression runtime does not keep itself (SET DELETED belongs to the table layer).
// Returns false when the name is unknown.
bool apply_table_set(const std::string& name, const std::string& value) {
    std::string n = rt::upper(name), v = rt::upper(value);
    bool on = v == "ON" || v == ".T.";
    if (!on && v != "OFF" && v != ".F.") return false;
    if (n == "DELETED") {
        rt::dbf::Workspace::instance().set_hide_deleted(on);
        return true;
    }
    if (n == "SOFTSEEK") {
        rt::dbf::Workspace::instance().set_softseek(on);
        return true;
    }
    return false;
}

// Seam for the system's own functions: registers every subsystem's functions in rt::functions(), as the program
// does at start-up, so that any of them can be called from the command line. The runtime's standard functions
// are always there; the start-up subsystem fills this in when it exists.
void register_system_functions() { hr::register_system_functions(); }

namespace {
int usage() {
    std::fputs(
        "usage: xbtool eval [--errorsys] [--console [--keys LIST] [--screen FILE]] [--set NAME=VALUE]... "
        "[--use TABLE.DBF [--index FILE.NTX]... [--order N]] [--report EXPR]... EXPR...\n",
        stderr);
    return 2;
}

// The key of a name of --keys; nullopt for anything else (typed character by character).
std::optional<int> named_key(const std::string& name) {
    namespace k = rt::key;
    static const std::map<std::string, int> keys = {
        {"Enter", k::Enter}, {"Esc", k::Esc},   {"Tab", k::Tab},     {"ShiftTab", k::ShiftTab},
        {"Up", k::Up},       {"Down", k::Down}, {"Left", k::Left},   {"Right", k::Right},
        {"PgUp", k::PgUp},   {"PgDn", k::PgDn}, {"Home", k::Home},   {"End", k::End},
        {"Del", k::Del},     {"Ins", k::Ins},   {"Space", k::Space}, {"Backspace", k::Backspace}};
    if (auto it = keys.find(name); it != keys.end()) return it->second;
    if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' &&
        name.find_first_not_of("0123456789", 1) == std::string::npos) {
        const int n = std::stoi(name.substr(1));
        if (n >= 1 && n <= 12) return k::fkey(n);
    }
    return std::nullopt;
}

// The headless console of --console: the keys of --keys scripted, the screen appended to the --screen file at
// every wait that finds no key.
class EvalConsole {
public:
    EvalConsole(const std::string& keys, std::string screen_file)
        : console_(25, 80), install_(console_.console()), screen_file_(std::move(screen_file)) {
        std::istringstream in(keys);
        for (std::string item; in >> item;) {
            if (std::optional<int> code = named_key(item)) {
                console_.input().push_key(*code);
            } else {
                console_.input().push_text(item);
            }
        }
        console_.input().on_idle_wait([this](bool) { dump_screen(); });
    }
    void dump_screen() {
        if (screen_file_.empty()) return;
        std::ofstream out(screen_file_, std::ios::app | std::ios::binary);
        rt::Console& c = console_.console();
        for (int r = 0; r < c.screen_rows(); ++r) out << std::string(rt::fmt::rtrim(c.screen_text(r))) << "\n";
    }

private:
    rt::HeadlessConsole console_;
    rt::ConsoleInstall install_;
    std::string screen_file_;
};

}  // namespace

int cmd_eval(const Args& args) {
    // Each expression with whether it compiles in the report mode (a text from a shared file).
    std::vector<std::pair<std::string, bool>> exprs;
    std::vector<std::pair<std::string, std::string>> sets;
    EvalTables tables;
    bool use = false;
    bool errorsys = false;
    bool console = false;
    std::string keys, screen_file;
    bool keys_given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
        if (a == "--errorsys") {
            errorsys = true;
        } else if (a == "--console") {
            console = true;
        } else if (a == "--keys" || a == "--screen") {
            const std::string* v = value();
            if (!v) return usage();
            (a == "--keys" ? keys : screen_file) = *v;
            keys_given = true;
        } else if (a == "--set") {
            const std::string* v = value();
            if (!v || v->find('=') == std::string::npos) return usage();
            sets.emplace_back(v->substr(0, v->find('=')), v->substr(v->find('=') + 1));
        } else if (a == "--use") {
            const std::string* v = value();
            if (!v) return usage();
            tables.table = *v;
            use = true;
        } else if (a == "--index") {
            const std::string* v = value();
            if (!v || !use) return usage();
            tables.indexes.push_back(*v);
        } else if (a == "--order") {
            const std::string* v = value();
            if (!v || !use) return usage();
            try {
                tables.order = std::stoi(*v);
            } catch (const std::exception&) {
                return usage();
            }
        } else if (a == "--report") {
            const std::string* v = value();
            if (!v) return usage();
            exprs.emplace_back(*v, true);
        } else if (a == "--") {
            for (std::size_t j = i + 1; j < args.size(); ++j) exprs.emplace_back(args[j], false);
            break;
        } else {
            exprs.emplace_back(a, false);
        }
    }
    if (exprs.empty() || (keys_given && !console)) return usage();

    // The system's defaults first, then what --set asks.
    rt::settings() = rt::fmt::Settings::system_defaults();
    for (const auto& [name, v] : sets) {
        std::string value = rt::utf8_to_cp852(v, '?', nullptr);
        if (!rt::apply_set(name, value) && !apply_table_set(rt::upper(name), value)) {
            std::fprintf(stderr, "xbtool eval: cannot SET %s to %s\n", name.c_str(), v.c_str());
            return 2;
        }
    }
    // The console before the system's functions: their dialogs draw on it as in the program.
    std::unique_ptr<EvalConsole> screen;
    if (console) screen = std::make_unique<EvalConsole>(keys, screen_file);
    register_system_functions();
    // The program's error handler, without a screen: what it answers takes effect, what it would deem fatal is
    // printed as an E line as without it (nothing is logged).
    if (errorsys) hr::install_error_system(false);
    if (use) {
        std::string err = open_eval_tables(tables);
        if (!err.empty()) {
            std::fprintf(stderr, "xbtool eval: %s\n", err.c_str());
            return 2;
        }
    }

    rt::PrivateScope scope;  // a fresh variable scope: what the expressions create goes with it
    int failures = 0;
    for (const auto& [e, report] : exprs) {
        std::string text;
        try {
            text = rt::utf8_to_cp852(e);
        } catch (const rt::EncodingError& ex) {
            std::printf("E\t%s\n", ex.what());
            ++failures;
            continue;
        }
        try {
            rt::Value v = report ? rt::compile(text, rt::CompileMode::Report)->eval() : rt::eval_text(text);
            std::printf("%c\t%s\n", v.type_letter(), output_text(rt::display_text(v)).c_str());
        } catch (const rt::CompileError& ex) {
            std::printf("E\t%s at position %zu\n", output_text(ex.what()).c_str(), ex.position() + 1);
            ++failures;
        } catch (const rt::Error& ex) {
            std::printf("E\t%s\n", output_text(ex.what()).c_str());
            ++failures;
        } catch (const rt::InputExhausted&) {
            std::printf("E\tbrak klawisza do odczytu\n");
            ++failures;
        }
    }
    if (screen) screen->dump_screen();
    std::fflush(stdout);
    return failures ? 1 : 0;
}

}  // namespace xbtool
