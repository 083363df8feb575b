/*
 * Settles where an export goes and writes it so that a failed run can be undone. choose_output
 * asks for the path through the current TransferUi and decides between replacing and appending;
 * TransferFile then takes that choice through open, write and commit, or rolls it back. OTWZBEL is
 * the plainer route: it opens the target directly and gives the caller a raw handle for ZAPLIN and
 * ZAPLZ, with no rollback. The question object and the clock are shared by the whole program, can
 * be replaced, and return to the console and the system time on a state reset.
 */
#include "transfers/transfer_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "common/cpxchange.hpp"
#include "common/filenames.hpp"
#include "runtime/console/console.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/fs/paths.hpp"
#include "runtime/fs/permissions.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/value.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/file_dialog.hpp"
#include "screen/forms/form_checks.hpp"
#include "screen/forms/form_controls.hpp"
#include "startup/datasets/paths.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

// The questions as console dialogs, used while no other TransferUi is installed. It has no fields,
// so one static instance serves every call.
class ConsoleTransferUi final : public TransferUi {
public:
    bool ask_file(std::string& folder, std::string& name, std::string& extension, bool ask_extension) override {
        // The padding gives the field room for typing; a folder longer than 64 characters keeps
        // its full length.
        rt::Value f(
            rt::upper(rt::fmt::padr(folder, std::max<std::int64_t>(64, static_cast<std::int64_t>(folder.size())))));
        rt::Value n(rt::upper(rt::fmt::padr(name, 15)));
        rt::Value e(rt::upper(rt::fmt::padr(extension, 3)));
        FormFields fields{ALERTGET(
                              rt::GetSetBlock::of(f), "PRZKAT", "@!S40", {}, [](BGet&, bool) { return SPR_SC(true); },
                              "Podaj nośnik i ścieżkę:"_cp),
                          ALERTGET(
                              rt::GetSetBlock::of(n), "PRZZB", "@!", {}, [](BGet& g, bool) { return NKONTRW(g); },
                              "Podaj nazwę zbioru:    "_cp)};
        if (ask_extension) fields.push_back(ALERTGET(rt::GetSetBlock::of(e), "PRZEXT", "@!", {}, {}, "."));
        AlertArgs a;
        a.message = "Adres zbioru tekstowego "_cp;
        a.fields.assign(fields.begin(), fields.end());
        // Leaving here, before the assignments, keeps the caller's folder, name and extension
        // unchanged on a cancel.
        if (MYALERT(rt::console(), a) != 1) return false;
        folder = std::string(rt::fmt::alltrim(f.text()));
        name = std::string(rt::fmt::alltrim(n.text()));
        if (ask_extension) extension = std::string(rt::fmt::alltrim(e.text()));
        return true;
    }
    Existing ask_existing(std::string_view message, bool allow_append) override {
        // The answer is the button's position, so the order here must match the cases below; the
        // append button has to stay third.
        std::vector<std::string> buttons{"Kasowanie", "Rezygnacja"};
        if (allow_append) buttons.push_back("Dopisanie");
        switch (alert(rt::console(), message, buttons, 2)) {
            case 1: return Existing::erase;
            case 3: return Existing::append;
            // Anything but an explicit 1 or 3 gives up, so closing the question cannot erase the
            // file.
            default: return Existing::give_up;
        }
    }
    void tell(std::string_view message) override { alert(rt::console(), message); }
};

std::shared_ptr<TransferUi>& installed_ui() {
    // Being local to the function, the pointer is built on first use and does not depend on the
    // order in which globals are initialised.
    static std::shared_ptr<TransferUi> ui;
    return ui;
}

TransferClock& installed_clock() {
    static TransferClock clock;
    return clock;
}

void reset_transfer_file_state() {
    installed_ui().reset();
    installed_clock() = nullptr;
}

const rt::StateReset transfer_file_reset("transfers: questions and clock of the export", reset_transfer_file_state);

}  // namespace

// Asks until CHECKFILE accepts the name or the user cancels; `file` changes only on acceptance.
// The edited value lives outside the loop, so a refused name is offered again for correction.
bool TransferUi::ask_export_file(std::string& file) {
    rt::Value name(rt::fmt::padr(rt::upper(file), std::max<std::int64_t>(64, static_cast<std::int64_t>(file.size()))));
    while (true) {
        FormFields fields{ALERTGET(rt::GetSetBlock::of(name), "QORPLIK", "@!S48", {}, {}, "Nazwa zbioru: "_cp)};
        // Tab: the .DTA files of the folders, through the file dialog.
        fields.front()->ext.value = [&name](BGet& g, bool) {
            const std::string typed(rt::fmt::alltrim(name.text()));
            FileDialogArgs f;
            f.title = "Plik eksportu";
            f.filters = {{"Pliki DTA", "*.DTA"}};
            f.extension = "DTA";
            // The split keeps the backslash with the folder: "C:\DANE\A.DTA" gives "C:\DANE\" and
            // "A.DTA".
            const std::size_t slash = typed.find_last_of('\\');
            if (slash != std::string::npos) {
                f.folder = typed.substr(0, slash + 1);
                f.name = typed.substr(slash + 1);
            } else {
                f.name = typed;
            }
            const std::vector<std::string> chosen = file_dialog(rt::console(), f);
            if (chosen.empty()) return;
            name =
                rt::Value(rt::fmt::padr(rt::upper(chosen.front()),
                                        std::max<std::int64_t>(64, static_cast<std::int64_t>(chosen.front().size()))));
            g.var_put(name);
        };
        AlertArgs a;
        a.message = "Plik eksportu";
        a.fields.assign(fields.begin(), fields.end());
        if (MYALERT(rt::console(), a) != 1) return false;
        // CHECKFILE may rewrite its argument, so it works on a trimmed copy and the padded edit
        // value stays as typed.
        std::string chosen(rt::fmt::alltrim(name.text()));
        if (CHECKFILE(chosen)) {
            file = chosen;
            return true;
        }
    }
}

// Checks a file name for reading (`must_exist`) or for writing, telling the user the reason of a
// refusal. `name` receives the trimmed name, with the extension applied, only when the result is
// true.
bool CHECKFILE(std::string& name, bool must_exist, std::string_view extension) {
    rt::Console& c = rt::console();
    std::string file(rt::fmt::alltrim(name));
    if (file.empty()) {
        alert(c, "Nazwa tabeli musi być wypełniona."_cp);
        return false;
    }
    if (!extension.empty()) file = std::string(rt::fmt::alltrim(EXTENSION(file, extension)));
    if (file.find_first_of("*?") != std::string::npos) {
        alert(c, "Błędna nazwa tabeli:;"_cp + file);
        return false;
    }
    const bool exists = rt::fs::file_exists(file);
    if (must_exist) {
        if (!exists) {
            alert(c, "Tabela nie istnieje."_cp);
            return false;
        }
        name = file;
        return true;
    }
    std::error_code ec;
    if (exists) {
        // The old file is erased at this point, before the caller has written anything; any answer
        // other than the first button leaves it alone.
        if (alert(c, "Zbiór:;"_cp + file + ";istnieje.", {"Kasowanie", "Rezygnacja"}, 2) != 1) return false;
        rt::fs::erase_file(file, ec);
        name = file;
        return true;
    }
    // Creating the file is the test whether the path can be written. The probe is then closed and
    // removed, since only the name is wanted here.
    rt::fs::Fd probe = rt::fs::open_file(file, rt::fs::Access::write, rt::fs::Disposition::create_new, ec);
    if (!probe) {
        alert(c, "Tabela:;"_cp + file + ";nie istnieje i nie można jej utworzyć."_cp);
        return false;
    }
    probe.close();
    rt::fs::erase_file(file, ec);
    name = file;
    return true;
}

std::optional<std::string> TransferUi::ask_form_format(std::string_view current) {
    static const char* const kLabels[] = {"1 odcinek na stronie", "2 odcinki na stronie", "4 odcinki na stronie"};
    static const char* const kSymbols[] = {"BPW_1", "BPW2_1", "BPW4_1"};
    // An unknown symbol starts the list at the third entry. "BPW2_1" matches at i = 1, so the list
    // starts at 2, and choosing 2 returns kSymbols[1], the same symbol; both arrays must keep the
    // same order.
    int start = 3;
    for (int i = 0; i < 3; ++i)
        if (current == kSymbols[i]) start = i + 1;
    const int chosen = alert_list(rt::console(), "Format przelewów;Format wydruku przelewów: "_cp,
                                  {kLabels[0], kLabels[1], kLabels[2]}, start);
    if (chosen < 1 || chosen > 3) return std::nullopt;
    return std::string(kSymbols[chosen - 1]);
}

// The reference does not keep an installed object alive, so do not hold it across set_transfer_ui
// or a state reset.
TransferUi& transfer_ui() {
    static ConsoleTransferUi console_ui;
    return installed_ui() ? *installed_ui() : static_cast<TransferUi&>(console_ui);
}

// Returns the previous object so that a caller can put it back; a null pointer brings the console
// questions back.
std::shared_ptr<TransferUi> set_transfer_ui(std::shared_ptr<TransferUi> ui) {
    return std::exchange(installed_ui(), std::move(ui));
}

void set_transfer_clock(TransferClock clock) { installed_clock() = std::move(clock); }

std::tm transfer_now() {
    if (installed_clock()) return installed_clock()();
    const std::time_t t = std::time(nullptr);
    std::tm out{};
    localtime_r(&t, &out);
    return out;
}

// Month letter, day, hour, minute and tens of seconds: 7 March 14:05:38 gives "C0714053". The name
// is always eight characters long, and two calls within the same ten seconds give the same one.
std::string default_transfer_name(const std::tm& t) {
    std::string s(1, static_cast<char>('A' + t.tm_mon));
    auto two = [](int v) { return rt::fmt::padl(std::to_string(v), 2, '0'); };
    return s + two(t.tm_mday) + two(t.tm_hour) + two(t.tm_min) + std::to_string(t.tm_sec / 10);
}

std::optional<OutputChoice> choose_output(const OutputRequest& request) {
    std::string folder = request.folder;
    std::string name = request.default_name.empty() ? default_transfer_name(transfer_now()) : request.default_name;
    std::string extension = request.extension;
    TransferUi& ui = transfer_ui();
    if (!ui.ask_file(folder, name, extension, request.ask_extension)) return std::nullopt;
    OutputChoice choice;
    choice.file = PATHSLASH(folder) + name + "." + extension;
    if (rt::fs::file_exists(choice.file)) {
        switch (ui.ask_existing("Zbiór "_cp + choice.file + " istnieje", request.allow_append)) {
            // Nothing is deleted yet: the old file is replaced when TransferFile commits, or
            // emptied when OTWZBEL opens it.
            case TransferUi::Existing::erase: break;
            case TransferUi::Existing::append:
                // Checked again because an installed TransferUi could answer append without having
                // been offered it.
                if (!request.allow_append) return std::nullopt;
                choice.append = true;
                break;
            case TransferUi::Existing::give_up: return std::nullopt;
        }
    }
    return choice;
}

// A file that was not committed is undone here; after a commit native_ is empty and this does
// nothing.
TransferFile::~TransferFile() { roll_back(); }

bool TransferFile::open(const OutputChoice& choice) {
    std::filesystem::path native;
    try {
        native = rt::fs::native_path(choice.file);
    } catch (...) {
        return false;
    }
    target_ = native.string();
    append_ = choice.append;
    struct stat st;
    // The length must be taken before the file is opened, because opening may create it.
    const bool existed = ::stat(target_.c_str(), &st) == 0;
    if (append_) {
        // Appended in place; cut back to this length when the run fails.
        old_size_ = existed ? static_cast<std::uintmax_t>(st.st_size) : 0;
        // Tells roll_back what to undo: a file made by this run is removed, one that was there
        // before is cut back.
        created_ = !existed;
        fd_ = rt::fs::create_native(target_, O_WRONLY | O_APPEND);
        native_ = target_;
    } else {
        // Written beside the target and renamed over it at the end, so a failed run leaves the old file whole.
        std::string pattern = (native.parent_path() / ".$przXXXXXX").string();
        // mkstemp writes the final name into `pattern`, so native_ is copied from it afterwards.
        // The temporary file shares the target's folder because a rename cannot cross file
        // systems.
        fd_ = ::mkstemp(pattern.data());
        if (fd_ >= 0) (void)rt::fs::give_permissions(fd_, native);  // the replaced file's, else the installation's
        native_ = pattern;
        // True even when the target exists, as it refers to the temporary file, which a rollback
        // must delete.
        created_ = true;
    }
    if (fd_ < 0) {
        // An empty native_ marks that there is nothing to undo, so a later rollback leaves the
        // disk alone.
        native_.clear();
        return false;
    }
    return true;
}

bool TransferFile::write(std::string_view bytes) { return fd_ >= 0 && rt::fs::write_all(fd_, bytes); }

bool TransferFile::line(std::string_view cp852, int code_page) {
    // Code page 0 passes the bytes through unconverted. The line end is added after the
    // conversion.
    return write((code_page == 0 ? std::string(cp852) : CPXCHANGE(cp852, kCp852, code_page)) + "\r\n");
}

// Makes the written data final; false when no file is open, so also on a second call. A failure
// rolls back and closes the file, and the object can then no longer be written to.
bool TransferFile::commit() {
    if (fd_ < 0) return false;
    // The data is flushed before the rename, so that the target's name is not given to contents
    // still waiting to reach the disk.
    bool ok = ::fsync(fd_) == 0;
    if (!append_) ok = ok && ::rename(native_.c_str(), target_.c_str()) == 0;
    if (!ok) {
        roll_back();
        return false;
    }
    ::close(fd_);
    fd_ = -1;
    // Clearing the name is what keeps the destructor from undoing the finished file.
    native_.clear();
    return true;
}

void TransferFile::roll_back() {
    if (native_.empty()) return;
    // Example for append: a file of 1200 bytes that has grown to 1500 is cut back to 1200. The cut
    // needs the open descriptor, so closing comes after it.
    if (created_) {
        ::unlink(native_.c_str());
    } else if (fd_ >= 0) {
        (void)::ftruncate(fd_, static_cast<off_t>(old_size_));
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    native_.clear();
}

bool ZAPLIN(int handle, std::string_view line, int code_page) {
    const std::string bytes = (code_page == 0 ? std::string(line) : CPXCHANGE(line, kCp852, code_page)) + "\r\n";
    return rt::fs::write_all(handle, bytes);
}

bool ZAPLZ(int handle, std::string_view line) {
    (void)ZAPLIN(handle, line, kCpAscii);
    return true;
}

// On success the caller owns `handle` and must close it. `file` is already set when the creation
// fails, while `handle` changes only on success.
bool OTWZBEL(int& handle, std::string& file, std::string_view extension, std::string_view folder, bool ask_extension,
             bool allow_append, bool ask) {
    OutputRequest r;
    r.extension = std::string(extension);
    r.folder = std::string(folder);
    r.ask_extension = ask_extension;
    r.allow_append = allow_append;
    std::optional<OutputChoice> choice;
    if (ask) {
        choice = choose_output(r);
    } else {
        // Without questions the name comes from the clock and an existing file of that name is not
        // asked about; append is false, so it is overwritten.
        choice = OutputChoice{PATHSLASH(r.folder) + default_transfer_name(transfer_now()) + "." + r.extension, false};
    }
    if (!choice) return false;
    file = choice->file;
    const std::filesystem::path native = rt::fs::native_path(choice->file);
    // O_TRUNC empties an existing file as soon as it is opened, unlike TransferFile, which keeps
    // the old one until commit.
    const int fd = rt::fs::create_native(native, O_WRONLY | (choice->append ? O_APPEND : O_TRUNC));
    if (fd < 0) {
        transfer_ui().tell("Nie można utworzyć zbioru "_cp + choice->file);
        return false;
    }
    handle = fd;
    return true;
}

}  // namespace hr
