/*
 * Tells which side a two-letter document kind falls on, hands out document ids, tests whether a
 * payment fits its documents, and looks up customers and their accounts. The kind tests search
 * fixed lists with the user-defined kinds appended; those sit in one shared record, so a user's
 * kind stays unknown until INITDRDLIST or set_user_kinds has filled it. DO_NEW works out the next
 * id from the last row of IDOBR under row locks, then writes it with its numeric form to a new
 * DOBR row. DO_NEW and OK_ZAPL look DOBR up by alias, so it has to be open beforehand.
 */
#include "transfers/settlement.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "catalog/locks.hpp"
#include "catalog/table_use.hpp"
#include "common/alert_hook.hpp"
#include "common/money.hpp"
#include "common/values.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/registers/user_right.hpp"
#include "startup/datasets/seams.hpp"

namespace hr {

namespace {

struct UserKinds {
    // Each string is a run of three-character entries such as "AB.CD.", closing dot included, so
    // it can be appended to a fixed list without shifting the entries.
    std::string all, debit, credit;
};

UserKinds& user_kinds() {
    // Built on the first call, so the lists can be used even while other files' static objects are
    // being set up.
    static UserKinds k;
    return k;
}

void reset_user_kinds() { user_kinds() = UserKinds{}; }

const rt::StateReset user_kinds_reset("transfers: user-defined document kinds", reset_user_kinds);

// Whether the two-letter kind is one of the list's "XX." entries.
bool in_list(std::string_view list, std::string_view kind) {
    if (kind.size() != 2) return false;
    // Entries start at 0, 3, 6 and so on, so a pair that straddles a dot is not compared. The
    // bound lets the last entry lack its dot, as in kCashKinds.
    for (std::size_t i = 0; i + 2 <= list.size(); i += 3)
        if (list.substr(i, 2) == kind) return true;
    return false;
}

}  // namespace

std::string debit_kinds() { return "FU.FO.DO.KD.KP.IP.PO.NO.AM.BM.FP.RF.PD.PW.SO.VO." + user_kinds().debit; }
std::string credit_kinds() { return "FA.KF.KW.IW.PP.NW.AW.BW.FW.RD.PF.PM.SP.VP." + user_kinds().credit; }

std::optional<bool> DO_STRONA(std::string_view kind, double value) {
    // Zero stays on the kind's own side: "FU" with 0 gives true and "FA" with 0 gives false, while
    // -5 turns both answers round.
    if (in_list(debit_kinds(), kind)) return value >= 0;
    if (in_list(credit_kinds(), kind)) return value < 0;
    return std::nullopt;
}

std::optional<bool> DO_RSTRONA(std::string_view kind) {
    if (kind == "BW" || in_list(credit_kinds(), kind)) return true;
    if (kind == "BM" || in_list(debit_kinds(), kind)) return false;
    return std::nullopt;
}

std::optional<bool> DO_AKTSTRONA(std::string_view kind, bool with_bw_bm) {
    if (with_bw_bm && (kind == "BW" || kind == "BM")) return true;
    if (in_list("FA.KF.KW.IW.PP.NW.FW.RD." + user_kinds().credit, kind)) return true;
    if (in_list("FU.FO.DO.KD.KP.IP.PO.NO.FP.RF." + user_kinds().debit, kind)) return false;
    // Kinds such as "AM" or "PW" are on the full lists but not on these two, so they end here, as
    // do "BW" and "BM" without the flag.
    return std::nullopt;
}

int DZ_SIGN(std::string_view kind1, double value1, std::string_view kind2, double value2) {
    // The optionals themselves are compared: two unknown kinds count as the same side, an unknown
    // and a known one as different sides. "FU" 100 against "FA" 100 gives 1 (sides differ, signs
    // agree); "FU" 100 against "KP" 100 gives -1.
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
    // Four tabs and a code 8 become five tabs, then end in 10, then in 11, which stops the loop.
    // An empty id comes back unchanged.
    do {
        bool carry = true;
        for (std::size_t i = s.size(); i-- > 0 && carry;) {
            int code = static_cast<unsigned char>(s[i]) + 1;
            // One step is enough, as no two of these codes are neighbours: 31 gives 33, 33 gives
            // 35 and 38 gives 40.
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
    // Codes 1 and 2 give 1 * 128 + 2 = 130. Five codes up to 127 stay below 2 to the 35th power,
    // which a double holds exactly.
    for (unsigned char ch : id) n = n * 128 + ch;
    return n;
}

bool ADDIDOBR(std::string_view id) {
    TableUse ids(64, "IDOBR", 1, "OHP");
    if (!ids.ok()) return false;
    // ADDRECALL is told no table, so IDOBR has to be the selected area before the call.
    ids.select();
    if (!ADDRECALL(false, true)) return false;
    rt::dbf::WorkArea& wa = ids.wa();
    wa.put("DOKID", rt::Value(std::string(id)));
    wa.commit();
    wa.unlock_record(wa.recno());
    return true;
}

bool DO_NEW(bool no_commit) {
    rt::dbf::Workspace& ws = rt::dbf::Workspace::instance();
    const int documents_area = ws.area_of("DOBR");
    if (documents_area == 0) return false;
    rt::dbf::WorkArea& documents = ws.area(documents_area);
    const std::uint32_t documents_record = documents.recno();

    std::string id;
    {
        TableUse ids(64, "IDOBR", 1, "OHP");
        if (!ids.ok()) return false;
        ids.select();
        rt::dbf::WorkArea& wa = ids.wa();
        // A placeholder of the empty id, kept locked, takes the new id at the end.
        if (!ADDRECALL(false, true)) return false;
        const std::uint32_t placeholder = wa.recno();
        wa.put("DOKID", rt::Value(empty_document_id()));
        wa.commit();
        std::vector<std::uint32_t> locked;
        auto release = [&] {
            for (std::uint32_t r : locked) wa.unlock_record(r);
            wa.unlock_record(placeholder);
        };
        // The first pass locks the last row in id order. If the second pass finds the same row
        // there, nothing later came in and the new id follows from it; if another row has come
        // last, that one is locked too and the table is looked at once more.
        while (true) {
            wa.go_bottom();
            const std::uint32_t last = wa.recno();
            if (wa.eof() || last == placeholder) {
                id = next_document_id(empty_document_id());
                break;
            }
            if (std::find(locked.begin(), locked.end(), last) != locked.end()) {
                // Padded to five characters so that counting starts at the fifth one even if the
                // field's text comes back shorter.
                id = next_document_id(rt::fmt::padr(text_of(wa.get("DOKID")), 5, '\0'));
                break;
            }
            // Someone may add a later id meanwhile: the last row is looked at again once this one is held.
            if (!LOCKREC(false, false, true)) {
                // The placeholder is emptied and deleted before the locks go, so a failed attempt
                // leaves no live row behind.
                wa.go_to(placeholder);
                wa.put("DOKID", rt::Value(empty_document_id()));
                wa.delete_record();
                wa.commit();
                release();
                return false;
            }
            locked.push_back(last);
        }
        // The id is committed before the locks are released; otherwise another station could see
        // the old last row and work out the same id.
        wa.go_to(placeholder);
        wa.put("DOKID", rt::Value(id));
        wa.commit();
        release();
    }

    ws.select(documents_area);
    if (!ADDREC(false)) {
        if (documents_record > 0) documents.go_to(documents_record);
        return false;
    }
    documents.put("DOKID", rt::Value(id));
    documents.put("NDOKID", rt::Value::number(KONWERTID(id), 0));
    // With `no_commit` the caller fills the remaining fields first and commits the row itself, as
    // new_document does.
    if (!no_commit) documents.commit();
    return true;
}

bool OK_ZAPL(std::uint32_t document1, std::uint32_t document2, double amount1, double amount2) {
    rt::dbf::Workspace& ws = rt::dbf::Workspace::instance();
    const int area = ws.area_of("DOBR");
    bool fits = area != 0;
    if (fits) {
        rt::dbf::WorkArea& wa = ws.area(area);
        const std::uint32_t record = wa.recno();
        for (const auto& [document, amount] : {std::pair{document1, amount1}, std::pair{document2, amount2}}) {
            wa.go_to(document);
            if (wa.eof()) {
                fits = false;
                break;
            }
            // Absolute values let negative documents follow the same rule: value -100, settled -80
            // and amount -30 give 110 against 100, which does not fit.
            const double settled = XROUND(number_of(wa.get("ROZLICZONE")) + amount, 2);
            if (GT(std::fabs(settled), std::fabs(number_of(wa.get("WARTOSC"))))) fits = false;
        }
        wa.go_to(record);
    }
    if (fits) return true;
    // The administrator may take a payment back to nothing.
    const int payments = ws.area_of("DZAP");
    if (payments != 0 && logged_user_ident() == "ADMIN" && user_right(0)) {
        rt::dbf::WorkArea& p = ws.area(payments);
        // This reads the current row of DZAP, so the caller must stand on the payment concerned. A
        // stored 50 with an amount of -50 comes to 0 and is let through.
        if (EQ(number_of(p.get("WARTOSC")) + amount1, 0) || EQ(number_of(p.get("WARTOSCDO")) + amount2, 0)) return true;
    }
    show_alert(
        rt::utf8_to_cp852("Zapłata przekracza wartość dokumentu.;Prawdopodobnie dokument został już "
                          "rozliczony."));
    return false;
}

bool GETNRRACH(std::string_view customer, std::vector<std::string>& accounts) {
    accounts.clear();
    TableUse impkl(259, "IMPKL", 2, "OHPE");
    if (!impkl.ok()) {
        show_alert(rt::utf8_to_cp852("Błąd otwarcia słownika rachunków kontrahentów."));
        return false;
    }
    rt::dbf::WorkArea& wa = impkl.wa();
    // Padded to the width of KLIENT, since the loop below compares the whole field with the key to
    // find where the customer's rows end.
    const std::string key = rt::fmt::padr(rt::fmt::alltrim(customer), 15);
    for (wa.seek(rt::Value(key)); !wa.eof() && text_of(wa.get("KLIENT")) == key; wa.skip(1)) {
        const std::string account(rt::fmt::alltrim(text_of(wa.get("RACHUNEK"))));
        if (!account.empty()) accounts.push_back(account);
    }
    // A customer without accounts is a success with an empty list.
    return true;
}

std::string DISPNRRACH(rt::Console& c, std::string_view customer) {
    std::vector<std::string> accounts;
    if (!GETNRRACH(customer, accounts)) return {};
    const std::string who(rt::fmt::alltrim(customer));
    if (accounts.empty()) {
        alert(c, rt::utf8_to_cp852("Brak rachunków dla ") + who);
        return {};
    }
    const int chosen = alert_list(c, "Rachunki " + who, accounts, 1);
    // Choices count from 1. Anything outside the list gives an empty string, the same answer as
    // for a failed opening or a customer without accounts.
    return chosen >= 1 && static_cast<std::size_t>(chosen) <= accounts.size()
               ? accounts[static_cast<std::size_t>(chosen - 1)]
               : std::string();
}

bool SEEKINKL(std::string_view customer) {
    TableUse customers(33, "KL", 1, "OHP");
    return customers.ok() && customers.wa().seek(rt::Value(rt::fmt::padr(rt::fmt::alltrim(customer), 15)));
}

void EMPTYDRDLIST() { reset_user_kinds(); }

bool INITDRDLIST(std::string_view) {
    // Emptied first, so a failed opening leaves no user kinds instead of the earlier ones. The new
    // lists are built aside and put in place when complete.
    EMPTYDRDLIST();
    TableUse derod(245, "DEROD");
    if (!derod.ok()) return false;
    rt::dbf::WorkArea& wa = derod.wa();
    UserKinds k;
    for (wa.go_top(); !wa.eof(); wa.skip(1)) {
        // Two characters and the dot keep the three-character step; a shorter entry would shift
        // all those behind it out of reach of in_list.
        const std::string kind = rt::fmt::padr(text_of(wa.get("RODZAJ")), 2) + ".";
        k.all += kind;
        (text_of(wa.get("STRONA")) == "W" ? k.credit : k.debit) += kind;
    }
    user_kinds() = std::move(k);
    return true;
}

// The three getters return references into the shared record, so a later load or reset changes
// what a holder of one sees.
const std::string& GETDRDLIST() { return user_kinds().all; }
const std::string& GETDRDWNLIST() { return user_kinds().debit; }
const std::string& GETDRDMALIST() { return user_kinds().credit; }

void set_user_kinds(std::string all, std::string debit, std::string credit) {
    user_kinds() = UserKinds{std::move(all), std::move(debit), std::move(credit)};
}

}  // namespace hr
