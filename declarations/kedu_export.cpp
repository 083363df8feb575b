/*
 * Asks for a target, builds the documents of a KEDU file and puts the finished file under its name
 * in one step. KEDUALL runs the dialog, write_kedu_documents turns the record list into a job, and
 * write_kedu_file carries the job out, calling TWORZDPXML for each document. The form's own
 * content comes from a block writer looked up in a shared table, so a writer must be installed
 * before a form can be written. Questions and messages of the writing stage go through KeduUi,
 * which keeps that stage independent of the console.
 */
#include "declarations/kedu_export.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>

#include "runtime/dbf/workarea.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/expr.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_checks.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"
#include "startup/datasets/paths.hpp"
#include "startup/stores/stores.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

// The table is built on first use, so it is ready even for a caller that runs during static
// initialisation. The transparent comparison lets a string_view be looked up without making a
// string.
std::map<std::string, KeduBlockWriter, std::less<>>& writers() {
    static std::map<std::string, KeduBlockWriter, std::less<>> w;
    return w;
}

// The folder part of a Windows path ("C:\EXPL\ZUA" -> "C:\EXPL\", "ZUA" -> "").
std::string folder_of(std::string_view path) {
    std::size_t p = path.find_last_of("\\/");
    if (p != std::string_view::npos) return std::string(path.substr(0, p + 1));
    // A name with a drive but no separator gets the drive's root: "C:ZUA" gives "C:\".
    if (path.size() >= 2 && path[1] == ':') return std::string(path.substr(0, 2)) + "\\";
    return {};
}

// A rename is recorded in the folder, so the folder has to be flushed too for the new name to
// survive a power cut. Failure is passed over because the file is already in place.
void sync_folder(const std::filesystem::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The folder field of the file dialog: a folder that is not there is offered to be made (asked once per leaving
// of the field; "Nie" keeps the field for another folder), then it must be writable.
bool export_folder_ready(rt::Console& c, BGet& g) {
    const rt::Value v = g.var_get();
    const std::string path = v.is_text() ? PATHSLASH(v.text()) : std::string();
    if (!path.empty() && !rt::fs::dir_exists(path)) {
        // Only the first button lets the folder be made; any other answer returns false and keeps
        // the user in the field.
        if (alert(c, "Katalog "_cp + path + " nie istnieje.;Utworzyć go?"_cp, {"Tak", "Nie"}, 1) != 1) return false;
        PATHPREPARE(path);
    }
    return SPR_SC(true);
}

}  // namespace

void set_kedu_block_writer(std::string_view form_code, KeduBlockWriter writer) {
    if (writer)
        writers()[std::string(form_code)] = std::move(writer);
    else if (auto it = writers().find(form_code); it != writers().end())
        writers().erase(it);
}

KeduBlockWriter kedu_block_writer(std::string_view form_code) {
    auto it = writers().find(form_code);
    // The caller gets a copy, so a job keeps its writer even if the table changes while it runs.
    return it == writers().end() ? KeduBlockWriter{} : it->second;
}

void reset_kedu_block_writers() { writers().clear(); }

bool KeduDialogUi::replace_existing(std::string_view question) {
    return alert(c_, question, {"Kasowanie", "Rezygnacja"}) == 1;
}

void KeduDialogUi::tell(std::string_view message) { alert(c_, message); }

bool TWORZDPXML(const KeduForm& form, int fd, const KeduBlockWriter& blocks, const rt::Value& members, int position) {
    const std::string element(form.element);
    // The number is joined as text, not added: prefix "100" and position 12 give the identifier
    // "10012".
    KeduLines lines{"<" + element + " id_dokumentu=\"" + std::string(form.prefix) + std::to_string(position) + "\">"};
    NAGLDOKXML(lines);
    if (blocks) blocks(lines, members, position);
    STOPKADOKXML(lines);
    lines.push_back("</" + element + ">");
    return ZAPBLOXML(fd, lines);
}

bool write_kedu_file(const KeduJob& job, KeduUi& ui) {
    if (job.form == nullptr) throw std::invalid_argument("write_kedu_file: no form");
    const std::string file = job.path + ".xml";
    const std::string cannot_create = "Nie można utworzyć zbioru "_cp + file;
    const std::string failed = "Nie udało się utworzyć zbioru "_cp + file;

    // The target as the path layer finds it, whatever the case of its name.
    std::error_code ec;
    rt::fs::Resolved target = rt::fs::resolve(file, ec);
    if (ec || !target.parent_exists || target.is_dir) {
        ui.tell(cannot_create);
        return false;
    }
    std::optional<mode_t> old_mode;
    if (target.exists) {
        // A file marked read-only is not ours to replace (the rename below would not ask).
        struct stat st;
        // The mode bits are tested besides access(), because access() grants a superuser writing
        // even where no write bit is set.
        if (::stat(target.native.c_str(), &st) == 0 &&
            ((st.st_mode & 0222) == 0 || ::access(target.native.c_str(), W_OK) != 0)) {
            ui.tell("Zbiór "_cp + file + " jest tylko do odczytu;nie można go zastąpić"_cp);
            return false;
        }
        if (!ui.replace_existing("Zbiór "_cp + file + " istnieje")) return false;
        // Read after the question, since the file may change while the dialog is open. An empty
        // old_mode later means that there is nothing to replace.
        if (::stat(target.native.c_str(), &st) == 0) old_mode = st.st_mode & 07777;
    }

    // Made exclusively under a unique name beside the target; removed on every way out unless renamed.
    rt::fs::TempFile tmp = rt::fs::make_temp_file(folder_of(job.path), "$", ".TMP", ec);
    if (ec) {
        ui.tell(cannot_create);
        return false;
    }
    const int fd = tmp.fd().get();
    bool ok = ZAPBEGXML(fd, job.version);
    // The preparation must come before the build, as the block writer reads what it sets. The
    // first failed write ends the loop.
    for (int i = 1; ok && i <= job.documents; ++i) {
        if (job.prepare) job.prepare(i);
        ok = TWORZDPXML(*job.form, fd, job.blocks, job.members, i);
    }
    ok = ok && ZAPENDXML(fd);
    // The replaced file's permissions (a new file has the installation's already), then to the disk.
    if (ok && old_mode) ok = ::fchmod(fd, *old_mode) == 0;
    // Contents and permissions reach the disk before the rename, so that after a crash the final
    // name does not stand for a half-written file.
    ok = ok && ::fsync(fd) == 0;
    if (!ok) {
        tmp.remove();
        ui.tell(failed);
        return false;
    }
    // Some file systems report a failed write only at closing, so the result counts like that of
    // any write.
    if (!tmp.fd().close()) {
        // The error number is taken before the removal, whose own system calls could change errno.
        int code = rt::fs::dos_from_errno(errno);
        tmp.remove();
        ui.tell("Błąd zamknięcia zbioru! Numer błędu: "_cp + std::to_string(code));
        return false;
    }
    // Both names lie in one folder, so the rename stays within one file system. Replacing is
    // allowed only for a file the user was asked about; one that appeared in the meantime is not
    // covered by that consent.
    rt::fs::rename_file(tmp.path(), file, old_mode ? rt::fs::Overwrite::yes : rt::fs::Overwrite::no, ec);
    if (ec) {
        tmp.remove();
        ui.tell(failed);
        return false;
    }
    tmp.keep();
    sync_folder(tmp.native().parent_path());
    ui.tell("Utworzono zbiór "_cp + file);
    return true;
}

bool KEDUALL(rt::Console& c, std::string_view form_code, std::string_view title,
             const std::vector<std::uint32_t>& records, const rt::Value& fill) {
    const KeduForm* form = kedu_form(rt::upper(rt::fmt::alltrim(form_code)));
    if (form == nullptr) rt::throw_arg_error(3012, "KEDUALL", {rt::Value(std::string(form_code))});
    // Looked up before the dialog, so the user is not asked for a folder that could not be used.
    KeduBlockWriter blocks = kedu_block_writer(form->code);
    if (!blocks) {
        alert(c, "Ta funkcja nie jest jeszcze dostępna"_cp);
        return false;
    }

    // The payer's export folder of the parameter store.
    rt::Value export_folder = ZUSMEM(13);
    rt::Value folder(rt::upper(export_folder.is_text() ? export_folder.text() : std::string()));
    rt::Value name(rt::fmt::padr(form->code, 8));
    // The fields edit the local folder and name in place, so both must outlive the dialog and hold
    // the answers afterwards.
    FormFields fields{ALERTGET(
                          rt::GetSetBlock::of(folder), "KEDUKAT", "@!", {},
                          [&c](BGet& g, bool) { return export_folder_ready(c, g); }, "Podaj nośnik i ścieżkę:"_cp),
                      ALERTGET(
                          rt::GetSetBlock::of(name), "KEDUZB", "@K@! NNNNNNNN", {},
                          [](BGet& g, bool) { return NKONTRW(g); }, "Podaj nazwę zbioru:    "_cp)};
    AlertArgs a;
    a.message = std::string(title) + ";;Adres zbioru tekstowego (xml)";
    a.fields.assign(fields.begin(), fields.end());
    if (MYALERT(c, a) != 1) return false;

    KeduDialogUi ui(c);
    return write_kedu_documents(
        *form, std::string(rt::fmt::alltrim(folder.text())) + std::string(rt::fmt::alltrim(name.text())), records, fill,
        ui);
}

bool write_kedu_documents(const KeduForm& form, const std::string& path, const std::vector<std::uint32_t>& records,
                          const rt::Value& fill, KeduUi& ui) {
    // Checked here again because this function can be called without KEDUALL.
    KeduBlockWriter blocks = kedu_block_writer(form.code);
    if (!blocks) {
        ui.tell("Ta funkcja nie jest jeszcze dostępna"_cp);
        return false;
    }
    KeduJob job;
    job.form = &form;
    job.path = path;
    job.blocks = blocks;
    if (records.empty()) {
        job.members = fill;
        return write_kedu_file(job, ui);
    }

    // One document per employee; the employee table's record and the selected area come back afterwards.
    auto& ws = rt::dbf::Workspace::instance();
    const int selected = ws.current_number();
    ws.select("PRACOW");
    rt::dbf::WorkArea& pracow = ws.current();
    const std::uint32_t record = pracow.recno();
    struct Restore {
        rt::dbf::Workspace& ws;
        rt::dbf::WorkArea& area;
        std::uint32_t record;
        int selected;
        // Runs on an exception from the fill block as well. The record is put back before the area
        // is selected, and nothing may escape, since an exception leaving a destructor would end
        // the program.
        ~Restore() {
            try {
                if (area.used()) area.go_to(record);
                ws.select(selected);
            } catch (...) {}
        }
    } restore{ws, pracow, record, selected};
    job.documents = static_cast<int>(records.size());
    job.prepare = [&](int position) {
        // Selected anew for each document, as the fill block or the block writer may have moved to
        // another area. Position 1 is records[0].
        ws.select("PRACOW");
        ws.current().go_to(records[static_cast<std::size_t>(position - 1)]);
        if (fill.is_block()) rt::eval_block(fill);
    };
    return write_kedu_file(job, ui);
}

namespace {

// Constructed for its effect alone; it ties the clearing of the writers to the common state reset.
const rt::StateReset kedu_reset("declarations: KEDU block writers", reset_kedu_block_writers);

}  // namespace

}  // namespace hr
