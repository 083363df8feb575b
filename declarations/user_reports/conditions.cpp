/*
 * Turns a field, an operator and an entered value into an xBase comparison with a readable twin,
 * and joins such pieces into one condition. condition_piece picks the form by the entry's type:
 * dates pass through dtos_of, seniority is cut into two-character parts, numbers pass through
 * number_text, and other values become quoted literals. ConditionBuilder strings the pieces
 * together and keeps expression, readable text and count in step. A value that cannot be written
 * gives nullopt and a message.
 */
#include "declarations/user_reports/conditions.hpp"

#include <algorithm>

#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"

namespace hr::user_reports {

using rt::operator""_cp;

namespace {

bool is_date_start(std::string_view field) { return field == "D_WYNZAS" || field == "DINVOD" || field == "DPOZOD"; }

std::string digits(std::string_view v) {
    std::string out;
    for (char ch : v)
        if (ch >= '0' && ch <= '9') out += ch;
    return out;
}

// A date entered as yyyymmdd, yyyy.mm.dd, yyyy-mm-dd or dd.mm.yyyy: its DTOS text; "" when it is blank.
std::optional<std::string> dtos_of(std::string_view v) {
    const std::string t = rt::fmt::trimmed(v);
    // A picture left with nothing but separators, such as "  .  .  ", counts as blank and is not
    // an error.
    if (t.empty() || digits(t).empty()) return std::string();
    std::string d = digits(t);
    if (d.size() != 8) return std::nullopt;
    // A separator at index 2 means the day comes first: "05.03.2024" gives the digits 05032024,
    // reordered to 20240305.
    if (t.size() == 10 && (t[2] == '.' || t[2] == '-' || t[2] == '/'))
        d = d.substr(4, 4) + d.substr(2, 2) + d.substr(0, 2);
    const int y = std::stoi(d.substr(0, 4)), m = std::stoi(d.substr(4, 2)), dd = std::stoi(d.substr(6, 2));
    if (!rt::is_valid_ymd(y, m, dd)) return std::nullopt;
    return d;
}

std::string number_text(std::string_view v) {
    std::string t = rt::fmt::trimmed(v);
    std::string out;
    for (char ch : t) {
        if (ch == ',') ch = '.';
        if ((ch >= '0' && ch <= '9') || ch == '.' || ch == '-') out += ch;
    }
    // European pictures group thousands with dots: only the last dot is the decimal point.
    if (std::count(out.begin(), out.end(), '.') > 1) {
        const std::size_t last = out.rfind('.');
        std::string whole;
        for (std::size_t i = 0; i < last; ++i)
            if (out[i] != '.') whole += out[i];
        out = whole + out.substr(last);
    }
    if (out.empty() || out == "-" || out == ".") out = "0";
    return out;
}

}  // namespace

std::optional<std::string> text_literal(std::string_view value) {
    // An xBase literal has no escape character, so the delimiter must be one the value lacks:
    // O'Neil goes into double quotes.
    if (value.find('\'') == std::string_view::npos) return "'" + std::string(value) + "'";
    if (value.find('"') == std::string_view::npos) return "\"" + std::string(value) + "\"";
    if (value.find(']') == std::string_view::npos) return "[" + std::string(value) + "]";
    return std::nullopt;
}

std::vector<std::string> operators_for(const CatalogueEntry& e) {
    // condition_piece writes the value "1" of this field as a pair of tests that exist just for
    // equal and not equal, so the ordering operators must stay out.
    if (e.field == "ZASRODZ") return {"=", "<>"};
    std::vector<std::string> ops = {"=", ">", "<", ">=", "<=", "<>"};
    if (is_date_start(e.field)) ops.push_back(":");
    return ops;
}

std::string operator_label(std::string_view op) {
    if (op == "=") return "  =   (równe)"_cp;
    if (op == ">") return "  >   (większe od)"_cp;
    if (op == "<") return "  <   (mniejsze od)";
    if (op == ">=") return " >=   (większe lub równe)"_cp;
    if (op == "<=") return " <=   (mniejsze lub równe)"_cp;
    if (op == "<>") return " <>   (różne od)"_cp;
    return "  :   (dane z dnia)";
}

std::string PICER(std::string_view type, int width, std::string_view field) {
    // At least one position, so a zero width in the catalogue still gives a usable picture.
    const auto w = static_cast<std::size_t>(std::max(width, 1));
    if (type == "C" || type == "K") return "@K " + std::string(w, '!');
    if (type == "A") {
        if (field == "NREWID") return "999999";
        if (field == "ETAT") return "@E 9.999";
        if (field == "URLOP" || field == "POZOSTAJE") return "@E 9999.99";
        if (field == "BRUTTO" || field == "DO_WYP") return "@E 9,999,999.99";
        return std::string(w, '9');
    }
    if (type == "B") return field == "GINV" ? "@K" : "@!K";
    if (type == "N") return std::string(w, '9');
    // With @R the slashes are shown but not stored, so the value stays six digits.
    if (type == "S") return "@R 99/99/99";
    return "@!K";
}

std::optional<ConditionPiece> condition_piece(const CatalogueEntry& e, std::string_view op, std::string_view value,
                                              std::string* refusal) {
    auto refuse = [&](std::string why) -> std::optional<ConditionPiece> {
        if (refusal) *refusal = std::move(why);
        return std::nullopt;
    };
    const std::string f = e.field;
    const std::string o(op);
    std::string shown = rt::fmt::trimmed(value);
    ConditionPiece p;
    auto lit = [&](std::string_view v) { return text_literal(v); };

    if (e.type == "D") {
        const std::optional<std::string> d = dtos_of(value);
        if (!d) return refuse("Błędna data"_cp);
        if (o == ":") {
            // The state on a day is a function call, not a comparison:
            // STANWDNIU('DINVOD',STOD('20240305'),TYPUMOWY,D_UM).
            p.expr = "STANWDNIU('" + f + "',STOD('" + *d + "'),TYPUMOWY,D_UM)";
        } else {
            // DTOS text runs year, month, day, so comparing the texts orders them as dates.
            p.expr = "DTOS(" + f + ")" + o + "'" + *d + "'";
        }
        if (!d->empty()) shown = d->substr(0, 4) + "." + d->substr(4, 2) + "." + d->substr(6, 2);
    } else if (e.type == "S") {
        std::string v = digits(value);
        v = rt::fmt::padl(v, 6, '0').substr(0, 6);
        const std::string start = f.empty() ? std::string("D_DEZA") : f;
        // an empty dismissal date counts to today
        const std::string staz = "PODAJSTAZ(" + start + ",D_ZW)";
        const auto part = [&](int pos) { return "SUBSTR(" + staz + "," + std::to_string(pos) + ",2)"; };
        const auto two = [&](int from) {
            return rt::fmt::padl(std::to_string(std::stoi(v.substr(static_cast<std::size_t>(from), 2))), 2);
        };
        // Both sides are years, months and days of two characters, numbers below ten led by a
        // blank. The entry 100602 becomes '10 6 2', and comparing the texts then ranks years
        // before months before days.
        p.expr = part(1) + "+" + part(10) + "+" + part(20) + o + "'" + two(0) + two(2) + two(4) + "'";
        shown = std::to_string(std::stoi(v.substr(0, 2))) + " lat, " + std::to_string(std::stoi(v.substr(2, 2))) +
                " mies., " + std::to_string(std::stoi(v.substr(4, 2))) + " dni";
    } else if (e.type == "N" || (e.type == "A" && f != "NREWID")) {
        const std::string n = number_text(value);
        std::string lhs = f;
        // These three fields are replaced by the functions that compute them; the number is
        // compared with the result.
        if (f == "URLNAL") lhs = "LWDLICZUNAL()";
        if (f == "URLOP") lhs = "LWDLICZUBIEZ()";
        if (f == "POZOSTAJE") lhs = "LWDLICZUZAL()";
        p.expr = lhs + o + n;
    } else {
        // texts and codes
        std::string v = std::string(rt::fmt::rtrim(value));
        // The number is right-justified to six characters, so "42" becomes four blanks and 42.
        if (f == "NREWID") v = rt::fmt::padl(rt::fmt::alltrim(v), 6);
        std::string lhs = f;
        if (f == "RRMM" || f == "RMWYPL") {
            lhs = (f == "RRMM" ? "STU+" : "STUW+") + f;
            v = std::string(rt::fmt::alltrim(v));
            // A digit in front of the two-digit year keeps the order across the century: 9805
            // becomes 19805 and sorts before 0305, which becomes 20305. The field side gets its
            // own prefix, STU or STUW.
            v = (v.starts_with("9") ? "1" : "2") + v;
        } else if (f == "D_URL") {
            const std::optional<std::string> d = dtos_of(value);
            if (!d) return refuse("Błędna data"_cp);
            // WDDATAURL() gives a date as text, so it goes through CTOD and DTOS before the
            // comparison. This branch returns early and therefore builds its own readable text.
            p.expr = "DTOS(CTOD(WDDATAURL()))" + o + "'" + *d + "'";
            p.readable = rt::fmt::padr(e.description, 25) + " " + o + " " + shown;
            return p;
        } else if (f == "GINV") {
            lhs = "IIF(EMPTY(DINVOD),WYSWINW(INWALIDA(NREWID,D_ZW)),WYSWINW(GINV))";
        } else if (f == "INWALIDA") {
            lhs = "WYSWINW(INWALIDA)";
        }
        const std::optional<std::string> l = lit(v);
        if (!l) return refuse("Wartość zawiera niedozwolone znaki"_cp);
        // The value 1 also stands for a stored T, so equal joins the two tests with .or. and not
        // equal joins them with .and.
        if (f == "ZASRODZ" && rt::fmt::alltrim(v) == "1") {
            p.expr = o == "=" ? "(ZASRODZ='1' .or. ZASRODZ='T')" : "(ZASRODZ<>'1' .and. ZASRODZ<>'T')";
        } else {
            p.expr = lhs + o + *l;
        }
    }
    p.readable = rt::fmt::padr(e.description, 25) + " " + o + " " + shown;
    return p;
}

bool ConditionBuilder::add(const ConditionPiece& p, bool or_join, std::string* refusal) {
    // Checked before anything is appended, so a refused piece leaves the condition as it was.
    if (count_ >= kMaxConditions) {
        if (refusal) *refusal = "Zbyt dużo warunków - dopisanie niemożliwe"_cp;
        return false;
    }
    if (count_ > 0) {
        expr_ += or_join ? " .or. " : " .and. ";
        readable_ += or_join ? " LUB " : " I ";
    }
    expr_ += p.expr;
    readable_ += p.readable;
    ++count_;
    return true;
}

void ConditionBuilder::parenthesise() {
    if (expr_.empty()) return;
    // Wraps everything built so far, since .and. binds tighter than .or. in xBase: A .or. B,
    // wrapped and joined with C, reads (A .or. B) .and. C. The count does not change.
    expr_ = "(" + expr_ + ")";
    readable_ = "(" + readable_ + ")";
}

void ConditionBuilder::clear() {
    expr_.clear();
    readable_.clear();
    // With the count at zero the next piece is again the first and takes no join.
    count_ = 0;
}

std::vector<std::string> readable_lines(const std::string& readable) {
    std::string t = readable;
    // 231 characters and three dots make 234, exactly three lines of 78.
    if (t.size() > 234) t = t.substr(0, 231) + "...";
    std::vector<std::string> out;
    // Short text still gives three padded lines, so drawing them covers what stood there before.
    for (std::size_t i = 0; i < 3; ++i) out.push_back(rt::fmt::padr(i * 78 < t.size() ? t.substr(i * 78, 78) : "", 78));
    return out;
}

}  // namespace hr::user_reports
