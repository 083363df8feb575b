// The output file of the transfer writers: the dialog that names it (OTWZBEL), the lines written in a code page
// (ZAPLIN, ZAPLZ), and a file that is put back as it was when a run fails (a new file removed, an appended one cut
// back to its old length).
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace hr {

// The questions of the export, so a tool without a terminal can answer them.
class TransferUi {
public:
    virtual ~TransferUi() = default;
    // The dialog "Adres zbioru tekstowego ": folder, name and (when asked) extension edited in place; false when
    // the user gave up.
    virtual bool ask_file(std::string& folder, std::string& name, std::string& extension, bool ask_extension) = 0;
    enum class Existing { erase, give_up, append };
    // "Zbiór " + file + " istnieje" with "Kasowanie", "Rezygnacja" and, when allowed, "Dopisanie".
    virtual Existing ask_existing(std::string_view message, bool allow_append) = 0;
    // A message box.
    virtual void tell(std::string_view message) = 0;
    // The dialog "Plik eksportu" of the forms-generator export: the file's whole name edited in place (checked
    // there: an existing file is erased only when the user says so); false when the user gave up.
    virtual bool ask_export_file(std::string& file);
    // The dialog "Format przelewów": the chosen format symbol; nullopt when the user gave up.
    virtual std::optional<std::string> ask_form_format(std::string_view current);
};

// The installed questions; the console dialogs until another is set.
TransferUi& transfer_ui();
// Installs `ui` (nullptr: the console dialogs again); the previous one.
std::shared_ptr<TransferUi> set_transfer_ui(std::shared_ptr<TransferUi> ui);

// The clock of the default file names (local time); the system clock until another is set.
using TransferClock = std::function<std::tm()>;
void set_transfer_clock(TransferClock clock);
std::tm transfer_now();

// Where the run writes: the chosen file and whether it goes on at the end of an existing one.
struct OutputChoice {
    std::string file;  // the system's form of the path
    bool append = false;
};

// What OTWZBEL offers.
struct OutputRequest {
    std::string extension;
    std::string folder;        // the default export folder (the whole of it)
    std::string default_name;  // empty: month letter, day, hour, minute, first digit of the seconds
    bool ask_extension = true;
    bool allow_append = false;
};

// The dialog and the question about an existing file; nullopt when the user gave up.
std::optional<OutputChoice> choose_output(const OutputRequest& request);

// An output file written line by line. Until commit() it can be put back: a new or replaced file is written to a
// temporary file beside it and renamed over it at commit (so a failure leaves the old file whole), an appended one
// is cut back to the length it had.
class TransferFile {
public:
    TransferFile() = default;
    ~TransferFile();
    TransferFile(const TransferFile&) = delete;
    TransferFile& operator=(const TransferFile&) = delete;

    // Creates (or empties) the file, or opens it for appending. False when it cannot be opened.
    bool open(const OutputChoice& choice);
    // The bytes as they are; false when not every byte was written.
    bool write(std::string_view bytes);
    // The line converted from code page 852 to `code_page` (CPXCHANGE: 0 none, 1 Windows-1250, 4 ASCII,
    // 5 ISO-8859-2, 6 Mazovia) and CR LF.
    bool line(std::string_view cp852, int code_page = 0);
    // Closes the file for good; false when closing failed (the file is put back then).
    bool commit();
    // Puts the file back as it was and closes it.
    void roll_back();
    bool is_open() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    std::string native_;  // the file written: the target when appending, else a temporary file beside it
    std::string target_;
    bool append_ = false;
    bool created_ = false;
    std::uintmax_t old_size_ = 0;
};

// ZAPLIN: one line to an open descriptor in the code page, CR LF; whether every byte was written.
bool ZAPLIN(int handle, std::string_view line, int code_page = 0);
// ZAPLZ: the line in plain ASCII; always true.
bool ZAPLZ(int handle, std::string_view line);

// OTWZBEL for callers by name: the dialog, then the file opened (created, emptied or at its end); its
// descriptor and name. The caller closes the descriptor.
bool OTWZBEL(int& handle, std::string& file, std::string_view extension, std::string_view folder,
             bool ask_extension = true, bool allow_append = false, bool ask = true);

// CHECKFILE: the export file's name checked; the name (trimmed, the extension added when it has none) may be
// used. An empty name, a name with "*" or "?", and a file that can neither be found nor made are refused with
// their reason; a required file must exist ("Tabela nie istnieje."); an existing file that is to be written is
// erased only after "Kasowanie".
bool CHECKFILE(std::string& name, bool must_exist = false, std::string_view extension = "");

// The letter of the month, the day, the hour and minute and the first digit of the seconds (L1410304).
std::string default_transfer_name(const std::tm& t);

}  // namespace hr
