/*
 * Takes record and file locks and adds, blanks or deletes records in the current work area,
 * waiting with a countdown while the table cannot be had. LOCKREC, LOCKFILE and ADDREC each pass a
 * single attempt to LOOPTIMEOUTED, which runs it through run_retry; REMOVEREC builds on LOCKREC,
 * and ADDRECALL falls back on ADDREC. The caller selects the work area first: with none in use
 * these functions return false. The retry depth and the holder source are shared by the whole
 * process.
 */
#include "catalog/locks.hpp"

#include "runtime/xbase/args.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/functions.hpp"

#include <cmath>
#include <cstdio>
#include <utility>

#include "catalog/opener_ui.hpp"
#include "catalog/retry.hpp"
#include "runtime/console/console.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"

namespace hr {

using rt::operator""_cp;

namespace {

// A count, not a flag, because an attempt may itself start another wait: depth goes 1, 2, 1, and
// the inner end does not report the outer wait as over.
int& retry_depth() {
    static int d = 0;
    return d;
}

LockHolderSource& holder_source() {
    static LockHolderSource s;
    return s;
}

// Pads on the left only: a text of 50 on an 80-column screen gets 15 spaces. A text as wide as the
// screen or wider comes back unchanged.
std::string centred(const std::string& text) {
    int width = rt::has_console() ? rt::console().screen_cols() : 80;
    int pad = (width - static_cast<int>(text.size())) / 2;
    return pad > 0 ? std::string(static_cast<std::size_t>(pad), ' ') + text : text;
}

rt::dbf::WorkArea* current_table() {
    auto& wa = rt::dbf::Workspace::instance().current();
    return wa.used() ? &wa : nullptr;
}

}  // namespace

// Returns the former source, so that a caller can put it back afterwards.
LockHolderSource set_lock_holder_source(LockHolderSource source) {
    return std::exchange(holder_source(), std::move(source));
}

std::string lock_holder_message() { return holder_source() ? holder_source()() : std::string(); }

bool in_lock_retry() { return retry_depth() > 0; }

int countdown_decimals(double budget) {
    for (int d = 1; d < 6; ++d) {
        double scaled = budget * std::pow(10.0, d);
        if (std::abs(scaled - std::round(scaled)) < 1e-6) return d;
    }
    return 6;
}

std::string countdown_text(double seconds, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, seconds);
    return buf;
}

bool LOOPTIMEOUTED(const std::function<bool()>& attempt, std::string_view text, double budget, bool ask,
                   std::string_view default_text) {
    int decimals = countdown_decimals(budget);
    // The destructor lowers the depth on every way out, including an exception thrown by an
    // attempt.
    struct Depth {
        Depth() { ++retry_depth(); }
        ~Depth() { --retry_depth(); }
    } depth;
    std::string holder;
    RetryLoop loop;
    loop.budget = budget;
    loop.tone_pause = true;
    loop.attempt = attempt;
    loop.message = [&](double left) {
        // Kept outside the lambda so that the question asked later names the holder seen at the
        // last countdown message; when it is empty, default_text is used.
        holder = lock_holder_message();
        return centred(std::string(text) + " (" + countdown_text(left, decimals) + " s., ESC-rezygnacja)");
    };
    if (ask)
        loop.ask_again = [&] {
            std::string msg = "UWAGA!;"_cp + (holder.empty() ? std::string(default_text) : holder);
            // While the question waits the attempts go on: once the other station lets go, the lock is taken and
            // the question closes by itself (the next attempt of the loop has it).
            const int answer = opener_ui().ask_until(msg, {"Ponowić dostęp"_cp, "Rezygnacja"_cp}, attempt);
            // 1 is the first button, another round of attempts; -1 also goes back to the loop.
            // Other answers give up.
            return answer == 1 || answer == -1;
        };
    return run_retry(loop);
}

bool LOCKREC(bool ask, bool refuse_deleted, bool keep_others) {
    RT_PROC("LOCKREC");
    rt::dbf::WorkArea* wa = current_table();
    if (!wa) return false;
    // Tested before the wait, so a record already seen as deleted is refused at once without using
    // up the budget.
    if (refuse_deleted && wa->deleted()) {
        if (ask) opener_ui().ask("UWAGA !;Rekord skasowany."_cp, {"Ok"});
        return false;
    }
    return LOOPTIMEOUTED([&] { return wa->lock_record(0, keep_others); },
                         "Proszę czekać na dostęp do rekordu z "_cp + wa->alias(), wait_budget("PRNTR"), ask,
                         "Rekord chwilowo niedostępny"_cp);
}

bool LOCKFILE(bool ask) {
    RT_PROC("LOCKFILE");
    rt::dbf::WorkArea* wa = current_table();
    if (!wa) return false;
    return LOOPTIMEOUTED([&] { return wa->lock_file(); }, "Proszę czekać na dostęp do zbioru"_cp, wait_budget("PRNTF"),
                         ask, "Zbiór chwilowo niedostępny"_cp);
}

bool ADDREC(bool ask, bool keep_others) {
    RT_PROC("ADDREC");
    rt::dbf::WorkArea* wa = current_table();
    if (!wa) return false;
    std::uint32_t before = wa->recno();
    bool ok = LOOPTIMEOUTED([&] { return wa->append_blank(keep_others); }, "Proszę czekać na dostęp do rekordu"_cp,
                            wait_budget("PRNTR"), ask, "Zapisanie danych chwilowo niemożliwe"_cp);
    // A failed append may have moved the record pointer; the caller gets back the record it stood
    // on.
    if (!ok && wa->recno() != before) wa->go_to(before);
    return ok;
}

// Reuses a deleted record before growing the table. Only the unbroken run of deleted records at
// the top of the current order is searched, so the first live record ends the scan and the cost
// stays small.
bool ADDRECALL(bool ask, bool keep_others) {
    RT_PROC("ADDRECALL");
    rt::dbf::WorkArea* wa = current_table();
    if (!wa) return false;
    auto& ws = rt::dbf::Workspace::instance();
    std::uint32_t before = wa->recno();
    bool hide = ws.hide_deleted();
    std::string filter = wa->filter();
    // Deleted records must be visible and the filter off, or the scan would pass over the ones it
    // looks for. Hiding is a workspace-wide setting, so both are restored on the exception path
    // too.
    ws.set_hide_deleted(false);
    wa->set_filter("");
    bool taken = false;
    try {
        wa->go_top();
        while (!wa->eof() && wa->deleted()) {
            std::uint32_t r = wa->recno();
            // Noted before locking, so that a lock the caller already had is not released below.
            bool held = wa->is_locked(r);
            // A record that cannot be locked is skipped without waiting, and the scan tries the
            // next one.
            if (wa->lock_record(r, keep_others)) {
                // Locking read the record again: another station may have taken it since we saw it deleted.
                if (wa->deleted()) {
                    taken = true;
                    break;
                }
                if (!held) wa->unlock_record(r);
                break;  // no longer deleted: the deleted head of the order ends here
            }
            wa->skip(1);
        }
    } catch (...) {
        ws.set_hide_deleted(hide);
        wa->set_filter(filter);
        throw;
    }
    ws.set_hide_deleted(hide);
    wa->set_filter(filter);
    if (taken) {
        // The record is already locked here. Old contents are blanked before the commit, so the
        // caller receives it as empty as an appended one.
        wa->recall();
        CZYSCREK();
        wa->commit();
        return true;
    }
    if (ADDREC(ask, keep_others)) return true;
    if (before > 0) wa->go_to(before);
    return false;
}

// Blanks every field of the current record by its type. It neither locks nor commits: the callers
// here hold the lock beforehand and commit afterwards. At end of file it does nothing.
void CZYSCREK() {
    rt::dbf::WorkArea* wa = current_table();
    if (!wa || wa->eof()) return;
    int n = static_cast<int>(wa->field_count());
    for (int i = 0; i < n; ++i) {
        switch (wa->field(i).type) {
            case 'C':
            case 'M':  // an empty memo has no block: the pointer is blanked, never left pointing at old text
                wa->put_text(i, "");
                break;
            case 'N': wa->put_number(i, 0); break;
            case 'L': wa->put_logical(i, false); break;
            case 'D': wa->put_date(i, rt::Date{}); break;
            default:  // the table layer knows no other field types
                break;
        }
    }
}

bool REMOVEREC(bool ask, bool refuse_deleted, bool keep_others) {
    RT_PROC("REMOVEREC");
    if (!LOCKREC(ask, refuse_deleted, keep_others)) return false;
    rt::dbf::WorkArea* wa = current_table();
    // Blanked as well as marked: in an ascending order empty keys sort first, which puts the
    // record at the top, where ADDRECALL looks for one to reuse.
    CZYSCREK();
    wa->delete_record();
    wa->commit();
    return true;
}

namespace {

using namespace rt::args;

}  // namespace

void register_lock_functions(rt::FunctionRegistry& r) {
    r.add("LOOPTIMEOUTED", [](Args a) {
        rt::Value block = arg(a, 0);
        rt::Value last;
        // The block's own last value is returned, not the loop's result. Only a logical true ends
        // the wait as a success; a number or an empty value counts as a failed attempt.
        LOOPTIMEOUTED(
            [&] {
                last = rt::eval_block(block);
                return last.is_logical() && last.logical();
            },
            text_or(a, 1), num_or(a, 2, 5.0), logical_or(a, 3, false), text_or(a, 4));
        return last;
    });
    r.add("LOCKREC", [](Args a) {
        return rt::Value(LOCKREC(logical_or(a, 0, false), logical_or(a, 1, false), logical_or(a, 2, false)));
    });
    r.add("LOCKFILE", [](Args a) { return rt::Value(LOCKFILE(logical_or(a, 0, false))); });
    r.add("ADDREC", [](Args a) { return rt::Value(ADDREC(logical_or(a, 0, false), logical_or(a, 1, false))); });
    r.add("ADDRECALL", [](Args a) { return rt::Value(ADDRECALL(logical_or(a, 0, false), logical_or(a, 1, false))); });
    r.add("CZYSCREK", [](Args) {
        CZYSCREK();
        return rt::Value();
    });
    r.add("REMOVEREC", [](Args a) {
        return rt::Value(REMOVEREC(logical_or(a, 0, false), logical_or(a, 1, false), logical_or(a, 2, false)));
    });
}

namespace {

// A state reset drops the installed source, after which lock_holder_message() returns an empty
// text.
const rt::StateReset lock_holder_reset("catalog: lock holder source", [] { set_lock_holder_source({}); });

}  // namespace

}  // namespace hr
