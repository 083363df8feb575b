/*
 * Turns run-time errors into the Polish text shown to a person. Both public descriptions go
 * through one translation step, which picks a text by disk-full code, then subsystem, sub-code and
 * generic code, and returns an empty string when it has none. The callers read that empty string
 * as a signal to fall back on the error's own description. The box text then adds the file and the
 * system code to whichever description was chosen. Registry errors take a separate path, since
 * they carry their own code and the file comes from the registry object.
 */
#include "common/error_texts.hpp"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "common/alert_hook.hpp"
#include "runtime/text/codepage.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

// Sub-codes of the table layer (runtime/dbf/error.hpp) and of the memory files (runtime/xbase/error.hpp).
constexpr int kSubCorruption = 1012;
constexpr int kSubRefusedExpression = 1013;
constexpr int kSubInterruptedUpdate = 1014;

// Only s is upper-cased, so the tail must be passed in capitals. A string shorter than the tail is
// no match, which also keeps the substr offset from wrapping below zero.
bool ends_with_ci(std::string_view s, std::string_view tail) {
    if (s.size() < tail.size()) return false;
    return rt::upper(s.substr(s.size() - tail.size())) == tail;
}

// The extension alone decides the wording; a name with another extension, or no name at all, is
// reported as a data file.
std::string damaged_file(const rt::ErrorInfo& e) {
    if (ends_with_ci(e.file_name, ".NTX")) return "Uszkodzony zbiór indeksowy"_cp;
    if (ends_with_ci(e.file_name, ".DBT")) return "Uszkodzony zbiór notatek"_cp;
    if (ends_with_ci(e.file_name, ".MEM")) return "Uszkodzony zbiór parametrów"_cp;
    return "Uszkodzony zbiór danych"_cp;
}

// The table layer's conditions by their generic code; empty for one it does not raise.
std::string by_generic_code(const rt::ErrorInfo& e) {
    switch (e.gen_code) {
        case rt::EG_CREATE: return "Błąd tworzenia zbioru"_cp;
        case rt::EG_OPEN: return "Błąd otwarcia zbioru"_cp;
        case rt::EG_CLOSE: return "Błąd zamknięcia zbioru"_cp;
        case rt::EG_READ: return "Błąd odczytu zbioru"_cp;
        case rt::EG_WRITE: return "Błąd zapisu zbioru"_cp;
        case rt::EG_CORRUPTION: return damaged_file(e);
        case rt::EG_LIMIT: return "Przekroczona dopuszczalna wielkość zbioru lub pola"_cp;
        case rt::EG_DATATYPE: return "Niezgodny typ danych"_cp;
        case rt::EG_DATAWIDTH: return "Wartość nie mieści się w polu"_cp;
        case rt::EG_NOTABLE: return "Obszar roboczy bez otwartego zbioru"_cp;
        case rt::EG_NOORDER: return "Brak aktywnego indeksu"_cp;
        case rt::EG_SHARED: return "Operacja wymaga wyłącznego dostępu do zbioru"_cp;
        case rt::EG_UNLOCKED: return "Zapis wymaga blokady rekordu"_cp;
        case rt::EG_READONLY: return "Zbiór otwarty tylko do odczytu"_cp;
        case rt::EG_APPENDLOCK: return "Nie udało się zablokować zbioru do dopisania rekordu"_cp;
        case rt::EG_LOCK: return "Nie udało się zablokować rekordu"_cp;
        case rt::EG_ARG: return "Błędny argument operacji na zbiorze"_cp;
        case rt::EG_NOVAR: return "Pole lub zmienna nie istnieje"_cp;
        // Empty means "no text for this code"; translated() replaces it with a general sentence
        // for the table layer and passes it on for the memory files.
        default: return {};
    }
}

std::string translated(const rt::ErrorInfo& e) {
    // Tested before the subsystem, because a full disk is recognised by the system code whichever
    // layer raised the error.
    if (is_disk_full(e)) return "Brak miejsca na dysku"_cp;
    if (e.subsystem == "DBFNTX") {
        // The sub-codes name a more exact condition than the generic code, so they are tried
        // first; an interrupted index update would otherwise get a broader text.
        if (e.sub_code == kSubInterruptedUpdate)
            return "Przerwana aktualizacja zbioru indeksowego;trzeba go odbudować, gdy nikt inny nie zapisuje "
                   "tabeli"_cp;
        if (e.sub_code == kSubRefusedExpression) return "Niedozwolone wyrażenie w nagłówku zbioru indeksowego"_cp;
        if (e.sub_code == kSubCorruption) return damaged_file(e);
        std::string s = by_generic_code(e);
        // A table-layer error therefore always leaves here with a Polish text, even when its
        // generic code is not in the list.
        return s.empty() ? "Błąd operacji na zbiorze"_cp : s;
    }
    // The memory files and the file operations of the runtime's own functions.
    if (e.subsystem == "BASE" &&
        (e.sub_code == rt::base_sub::kMemFile || e.gen_code == rt::EG_CORRUPTION || e.gen_code == rt::EG_OPEN ||
         e.gen_code == rt::EG_CREATE || e.gen_code == rt::EG_READ || e.gen_code == rt::EG_WRITE)) {
        // The system's own descriptions of these are Polish already; only the runtime's plain English is replaced.
        for (unsigned char c : e.description)
            if (c >= 0x80) return {};
        // Can still be empty: a memory-file error gets in by its sub-code with whatever generic
        // code it has, and then keeps its own description.
        return by_generic_code(e);
    }
    return {};
}

}  // namespace

bool is_disk_full_code(int dos_code) { return dos_code == 39 || dos_code == 112; }
bool is_disk_full(const rt::ErrorInfo& e) { return is_disk_full_code(e.os_code); }

std::string error_description(const rt::ErrorInfo& e) {
    std::string s = translated(e);
    return s.empty() ? e.description : s;
}

std::string error_box_text(const rt::ErrorInfo& e) {
    // Kept apart from s because an empty translation also decides below whether the operation is
    // shown.
    const std::string pl = translated(e);
    std::string s = pl.empty() ? e.description : pl;
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on `"x" + string` here.
    auto add = [&s](const std::string& part) {
        // Empty parts are skipped and the blank goes in only after existing text, so a missing
        // file name leaves no double or leading blank.
        if (part.empty()) return;
        if (!s.empty()) s += ' ';
        s += part;
    };
    add(e.file_name);
    if (pl.empty()) add(e.operation);
    // A full disk is left out because translated() has already named it. For an open failure with
    // code 2 the box reads description, file name, ";", the system's text and " (DOS 2)".
    if (e.os_code != 0 && !is_disk_full(e))
        s.append(";").append(dos_error_text(e.os_code)).append(" (DOS ").append(std::to_string(e.os_code)).append(")");
    return s;
}

std::string registry_error_text(const rt::platform::RegistryError& e) {
    std::string s = e.code() == rt::platform::kRegCorrupt ? "Uszkodzony zbiór rejestru ustawień użytkownika"_cp
                                                          : "Błąd dostępu do zbioru rejestru ustawień użytkownika"_cp;
    const std::filesystem::path file = rt::platform::registry().file();
    // The path is converted from UTF-8 to code page 852 before it joins the message.
    s += ";" + rt::utf8_to_cp852(file.string(), '?', nullptr);
    // The cause a person can mend: DOVUR_REGISTRY naming a folder.
    std::error_code ec;
    // The error_code overload does not throw on a path that cannot be examined; it gives false and
    // the hint is simply omitted.
    if (std::filesystem::is_directory(file, ec))
        s += ";Ta ścieżka jest katalogiem, a powinna wskazywać plik (DOVUR_REGISTRY)"_cp;
    return s;
}

}  // namespace hr
