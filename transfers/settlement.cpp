#include "transfers/settlement.hpp"

#include <cmath>

#include "catalog/table_use.hpp"
#include "common/values.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"

namespace hr {

namespace {

struct UserKinds {
    std::string all, debit, credit;
};

UserKinds& user_kinds() {
    static UserKinds k;
    return k;
}

void reset_user_kinds() { user_kinds() = UserKinds{}; }

const rt::StateReset user_kinds_reset("transfers: user-defined document kinds", reset_user_kinds);

// Whether the two-letter kind is one of the list's "XX." entries.
bool in_list(std::string_view list, std::string_view kind) {
    if (kind.size() != 2) return false;
    for (std::size_t i = 0; i + 2 <= list.size(); i += 3)
        if (list.substr(i, 2) == kind) return true;
    return false;
}

}  // namespace

std::string debit_kinds() { return "FU.FO.DO.KD.KP.IP.PO.NO.AM.BM.FP.RF.PD.PW.SO.VO." + user_kinds().debit; }
std::string credit_kinds() { return "FA.KF.KW.IW.PP.NW.AW.BW.FW.RD.PF.PM.SP.VP." + user_kinds().credit; }

std::optional<bool> DO_STRONA(std::string_view kind, double value) {
    if (in_list(debit_kinds(), kind)) return value >= 0;
    if (in_list(credit_kinds(), kind)) return value < 0;
    return std::nullopt;
}

std::optional<bool> DO_RSTRONA(std::string_view kind) {
    if (kind == "BW" || in_list(credit_kinds(), kind)) return true;
    if (kind == "BM" || in_list(debit_kinds(), kind)) return false;
    return std::nullopt;
}

int DZ_SIGN(std::string_view kind1, double value1, std::string_view kind2, double value2) {
    const bool same_side = DO_RSTRONA(kind1) == DO_RSTRONA(kind2);
    const bool same_sign = (value1 < 0) == (value2 < 0);
    return same_side != same_sign ? 1 : -1;
}

std::string UST_RODZ(std::string_view kind1, std::string_view kind2) {
    auto invoice_like = [](std::string_view k) {
        return in_list(kInvoiceKinds, k) || in_list(user_kinds().all, k) || in_list(kNoteKinds, k);
    };
    const bool cash1 = in_list(kCashKinds, kind1), cash2 = in_list(kCashKinds, kind2);
    return (cash1 && invoice_like(kind2)) || (cash2 && invoice_like(kind1)) ? "N" : "K";
}

std::string next_document_id(std::string_view id) {
    std::string s(id);
    do {
        bool carry = true;
        for (std::size_t i = s.size(); i-- > 0 && carry;) {
            int code = static_cast<unsigned char>(s[i]) + 1;
            if (code == 32 || code == 34 || code == 39) ++code;
            if (code > 127) {
                code = 0;
            } else {
                carry = false;
            }
            s[i] = static_cast<char>(code);
        }
    } while (!s.empty() && s.find_first_not_of("\t\n\r") == std::string::npos);
    return s;
}

double KONWERTID(std::string_view id) {
    double n = 0;
    for (unsigned char ch : id) n = n * 128 + ch;
    return n;
}

void EMPTYDRDLIST() { reset_user_kinds(); }

bool INITDRDLIST(std::string_view) {
    EMPTYDRDLIST();
    TableUse derod(245, "DEROD");
    if (!derod.ok()) return false;
    rt::dbf::WorkArea& wa = derod.wa();
    UserKinds k;
    for (wa.go_top(); !wa.eof(); wa.skip(1)) {
        const std::string kind = rt::fmt::padr(text_of(wa.get("RODZAJ")), 2) + ".";
        k.all += kind;
        (text_of(wa.get("STRONA")) == "W" ? k.credit : k.debit) += kind;
    }
    user_kinds() = std::move(k);
    return true;
}

const std::string& GETDRDLIST() { return user_kinds().all; }
const std::string& GETDRDWNLIST() { return user_kinds().debit; }
const std::string& GETDRDMALIST() { return user_kinds().credit; }

void set_user_kinds(std::string all, std::string debit, std::string credit) {
    user_kinds() = UserKinds{std::move(all), std::move(debit), std::move(credit)};
}

}  // namespace hr
