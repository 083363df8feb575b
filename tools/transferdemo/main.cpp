// transferdemo: runs the writer of a bank standard over a list of transfer records.
//   transferdemo --records FILE --standard NAME --folder DIR --name NAME [--mode N] [--append] [--format SYMBOL]
// FILE holds the list in typed array text; NAME is looked up in the standards table by its beginning, as the bank
// assignments are. The writer's file dialog is answered by DIR (a relative one is below the current folder) and
// NAME as typed there; an existing file is answered "Kasowanie", or "Dopisanie" with --append where the writer
// allows it; for "Qor Druk" NAME is the whole file name, and --format sets its form format first (SETFPRZ4; the
// format in force is kept when asked). --mode is passed on. With a terminal its messages are the program's boxes;
// without one they go to the error output, and any other question ends the run with status 2 and its text on the error
// output. Prints "wynik=" .T./.F. and "liczba=" + the count; status 0 for .T., 1 for .F.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "common/alert_hook.hpp"
#include "common/arraytext.hpp"
#include "runtime/console/clock.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/terminal.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "startup/datasets/paths.hpp"
#include "system/system_by_name.hpp"
#include "transfers/bank_standards.hpp"
#include "transfers/qor_export.hpp"
#include "transfers/transfer_file.hpp"

namespace {

class CommandLineAnswers final : public hr::TransferUi {
public:
    CommandLineAnswers(std::string folder, std::string name, bool append, bool terminal)
        : folder_(std::move(folder)), name_(std::move(name)), append_(append), terminal_(terminal) {}
    bool ask_file(std::string& folder, std::string& name, std::string&, bool) override {
        folder = folder_;
        name = name_;
        return true;
    }
    Existing ask_existing(std::string_view, bool allow_append) override {
        return append_ && allow_append ? Existing::append : Existing::erase;
    }
    bool ask_export_file(std::string& file) override {
        file = hr::PATHSLASH(folder_) + name_;
        return true;
    }
    std::optional<std::string> ask_form_format(std::string_view current) override { return std::string(current); }
    void tell(std::string_view message) override {
        if (terminal_) {
            hr::alert(rt::console(), message);
        } else {
            std::cerr << rt::cp852_to_utf8(message) << "\n";
        }
    }

private:
    std::string folder_, name_;
    bool append_, terminal_;
};

[[noreturn]] void question_without_terminal(std::string_view text) {
    std::cerr << rt::cp852_to_utf8(text) << "\n";
    std::exit(2);
}

int usage() {
    std::cerr << "usage: transferdemo --records FILE --standard NAME --folder DIR --name NAME [--mode N] [--append] "
                 "[--format SYMBOL]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    rt::fs::set_program_name("transferdemo");
    std::string records, standard, folder, name, format;
    rt::Value mode;
    bool append = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--records" && more) {
            records = argv[++i];
        } else if (a == "--standard" && more) {
            standard = argv[++i];
        } else if (a == "--folder" && more) {
            folder = argv[++i];
        } else if (a == "--name" && more) {
            name = argv[++i];
        } else if (a == "--mode" && more) {
            mode = rt::Value::integer(std::atoi(argv[++i]));
        } else if (a == "--format" && more) {
            format = argv[++i];
        } else if (a == "--append") {
            append = true;
        } else {
            return usage();
        }
    }
    if (records.empty() || standard.empty() || folder.empty() || name.empty()) return usage();
    try {
        rt::settings() = rt::fmt::Settings::system_defaults();
        hr::register_system_functions();
        const hr::BankStandard* s = hr::find_standard(rt::utf8_to_cp852(standard));
        if (s == nullptr) {
            std::cerr << "transferdemo: nieznany standard " << standard << "\n";
            return 2;
        }
        if (!format.empty()) hr::SETFPRZ4(format);
        std::ifstream in(records, std::ios::binary);
        if (!in) {
            std::cerr << "transferdemo: nie można odczytać " << records << "\n";
            return 2;
        }
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const rt::Value list = hr::S2A(text);
        // A folder given as a Linux path is passed in the system's form.
        if (folder.starts_with("/")) {
            if (auto win = rt::fs::windows_path(folder)) folder = *win;
        }
        const bool terminal = ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
        hr::set_transfer_ui(
            std::make_shared<CommandLineAnswers>(rt::utf8_to_cp852(folder), rt::utf8_to_cp852(name), append, terminal));
        int count = 0;
        bool ok = false;
        if (terminal) {
            rt::Console c(std::make_unique<rt::TerminalBackend>(), std::make_shared<rt::SystemClock>());
            rt::ConsoleInstall install(c);
            hr::install_dialog_hooks();
            c.set_title("transferdemo");
            c.clear();
            ok = s->writer(list, count, hr::WriterCall{s->name, s->variant, mode, {}});
        } else {
            hr::set_alert_hook(question_without_terminal);
            hr::set_choice_hook([](std::string_view title, const std::vector<std::string>&, int) -> int {
                question_without_terminal(title);
            });
            ok = s->writer(list, count, hr::WriterCall{s->name, s->variant, mode, {}});
        }
        std::cout << "wynik=" << (ok ? ".T." : ".F.") << "\n"
                  << "liczba=" << count << "\n";
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "transferdemo: " << e.what() << "\n";
        return 2;
    }
}
