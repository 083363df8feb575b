#include "employees/dictionaries/code_upgrades.hpp"

#include <cstdlib>
#include <string>
#include <vector>

#include "employees/dictionaries/code_table.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

constexpr int kAbsenceKinds = 9;

struct NewCode {
    const char* kod;
    std::string opis;
    int lp = 0;  // 0: no order number and no MAXDL
};

void put(rt::dbf::WorkArea& wa, const char* name, const rt::Value& v) {
    const int i = wa.field_index(name);
    if (i < 0) return;
    if (v.is_number())
        wa.put_number(i, v.number());
    else
        wa.put_text(i, v.text());
}

// Appends the codes that are missing, holding the whole table while it looks and writes, so two stations choosing
// a data set at the same moment never both add a code. The table is taken only when it is free at once: the
// upgrade runs again at the next choice.
void add_missing(const std::vector<NewCode>& codes, bool numbered_after_op) {
    KodyUse use(1);
    if (!use.ok()) return;
    auto& wa = use.wa();
    if (!wa.lock_file()) return;
    try {
        int base = 1;
        if (numbered_after_op && seek_own_code(wa, kAbsenceKinds, "OP")) {
            const int lp = wa.field_index("LP");
            if (lp >= 0) base = std::atoi(std::string(rt::fmt::alltrim(wa.get_text(lp))).c_str());
        }
        for (const NewCode& c : codes) {
            if (seek_own_code(wa, kAbsenceKinds, c.kod)) continue;
            if (!wa.append_blank(true)) break;
            put(wa, "TYPKO", rt::Value::integer(kAbsenceKinds));
            put(wa, "KOD", rt::Value(std::string(c.kod)));
            put(wa, "OPIS", rt::Value(c.opis));
            if (c.lp > 0) {
                put(wa, "LP", rt::Value(rt::fmt::padl(std::to_string(base + c.lp), 3)));
                put(wa, "MAXDL", rt::Value::integer(20));
            }
            wa.commit();
        }
    } catch (...) {
        wa.unlock_all();
        throw;
    }
    wa.unlock_all();
}

}  // namespace

void UPGR830() {
    RT_PROC("UPGR830");
    add_missing({{"KR", "KREW/KRWIODAWSTWO    ", 1}, {"WS", "ODBIÓR ZA DZIEŃ WOLNY"_cp, 2}}, true);
}

void UPGR655() {
    RT_PROC("UPGR655");
    add_missing({{"M8", "URL.MACIERZ. 80% ZUS"},
                 {"R8", "URL.RODZICIELSKI 80%"},
                 {"R6", "URL.RODZICIELSKI 60%"},
                 {"DM", "DOD.MACIERZ.100% ZUS"},
                 {"D8", "DOD.MACIERZ. 80% ZUS"}},
                false);
}

}  // namespace hr
