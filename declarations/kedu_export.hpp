// Writing a KEDU file: KEDUALL asks for the folder and the name, then the file is written through a temporary file
// in the same folder that takes the file's name only when it is complete, flushed and closed. An existing file
// stays as it was on every failure, on "Rezygnacja" and on Esc.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "declarations/kedu_xml.hpp"
#include "runtime/console/console.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// A form's block writer (FORMZUAXML, FORMZZAXML, FORMZWUAXML, FORMZCNAXML): appends the form's blocks for the
// current document; `members` is ZCNA's member list, `position` the document's position in the file.
using KeduBlockWriter = std::function<void(KeduLines& lines, const rt::Value& members, int position)>;
// Seam: the insurance forms install their writers here. Until a form has one, KEDUALL refuses that form with
// "Ta funkcja nie jest jeszcze dostępna" and touches no file. An empty writer removes the form's.
void set_kedu_block_writer(std::string_view form_code, KeduBlockWriter writer);
KeduBlockWriter kedu_block_writer(std::string_view form_code);
// Forgets every installed writer (tests).
void reset_kedu_block_writers();

// The writer's question and messages (code page 852).
class KeduUi {
public:
    virtual ~KeduUi() = default;
    // "Zbiór ... istnieje": true for "Kasowanie", false for "Rezygnacja" or Esc.
    virtual bool replace_existing(std::string_view question) = 0;
    virtual void tell(std::string_view message) = 0;
};
// MYALERT on the console.
class KeduDialogUi : public KeduUi {
public:
    explicit KeduDialogUi(rt::Console& c) : c_(c) {}
    bool replace_existing(std::string_view question) override;
    void tell(std::string_view message) override;

private:
    rt::Console& c_;
};

// One KEDU file to write.
struct KeduJob {
    const KeduForm* form = nullptr;
    std::string path;  // folder + name, Windows form; the file is path + ".xml"
    int documents = 1;
    // Runs before document n (1-based) is built: KEDUALL goes to the employee and fills the form's variables.
    std::function<void(int position)> prepare;
    KeduBlockWriter blocks;
    rt::Value members;
    std::string version = "5";  // ZAPBEGXML's schema version
};

// Writes the file (what KEDUALL does once its form is accepted): the question when the file exists, the
// temporary file, the envelope, the documents, flush, close and rename, with the messages "Nie można utworzyć
// zbioru ", "Nie udało się utworzyć zbioru ", "Błąd zamknięcia zbioru! Numer błędu: " or "Utworzono zbiór ".
// True only when the whole file is under its name. A run-time error of `prepare` or the block writer leaves no
// temporary file and goes on to the caller.
bool write_kedu_file(const KeduJob& job, KeduUi& ui);

// What KEDUALL does once its form is accepted: with records (of the employee table, alias PRACOW) one document per
// record after evaluating the fill block on it, without one document from the current values (`fill` is then
// ZCNA's member list). A form without a block writer is refused with "Ta funkcja nie jest jeszcze dostępna".
bool write_kedu_documents(const KeduForm& form, const std::string& path, const std::vector<std::uint32_t>& records,
                          const rt::Value& fill, KeduUi& ui);

// TWORZDPXML: one document (number = the form's prefix + position) built and written; false when a write fell
// short.
bool TWORZDPXML(const KeduForm& form, int fd, const KeduBlockWriter& blocks, const rt::Value& members, int position);

// KEDUALL: the form asking for the folder and name, then write_kedu_file. With records (record numbers of the
// employee table, alias PRACOW) one document per record after evaluating the fill block on it; without, one
// document from the current values, and for ZCNA `fill` is the member list itself. False on Esc, on a refusal and
// on any failure. A form code outside the four is an argument error.
bool KEDUALL(rt::Console& c, std::string_view form_code, std::string_view title,
             const std::vector<std::uint32_t>& records, const rt::Value& fill);

}  // namespace hr
