/*
 * Lets the user browse the change register in one of five orders. POKAZZMIA opens the table, asks
 * for the order, builds a temporary index on the matching key and runs the table browser with
 * columns adapted to that order. The chosen number links the parts: it selects the index key, the
 * column pictures and whether the date format is switched. Cleanup is written out on both the
 * normal and the exception path, so a change to one must be made in the other.
 */
#include "screen/changes/change_viewer.hpp"

#include <string>
#include <vector>

#include "catalog/catalog.hpp"
#include "catalog/changes/changes.hpp"
#include "catalog/opener.hpp"
#include "catalog/tempindex.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/settings.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error_handler.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/registers/engine.hpp"

namespace hr {

namespace {

using rt::operator""_cp;
using rt::dbf::Workspace;

// The values are the 1-based positions in the order menu and also the indexes into keys[] in
// POKAZZMIA, so the enum, the menu texts and the keys must stay in step.
enum Order { ByTable = 1, ByUser, ByDate, ByField, BySymbol };

// The register table in the first free work area from 5; 0 when it cannot be opened.
int open_register() {
    AdHocArgs a;
    a.alias = "RZ";
    a.dbf = "REJZMIA.DBF";
    // An explicitly empty list: the register is opened without indexes, and its order comes from
    // the temporary index that POKAZZMIA builds.
    a.indexes = std::vector<IndexEntry>{};
    auto d = KELPFILE(600, a);
    if (!d) return 0;
    KELPPREPARE(*d, std::nullopt, std::nullopt, change_register_folder());
    d->id = FIRSTWORKAREA();
    // The number is tested first, so nothing is opened when the area offered lies above 500.
    if (d->id > 500 || !DBFOPEN(*d, "")) return 0;
    return Workspace::instance().area_of("RZ");
}

std::vector<BrowserColumn> columns(int order) {
    auto col = [](const char* heading, const char* expr, const char* picture = "@X") {
        BrowserColumn b;
        b.heading = heading;
        b.expr = expr;
        b.picture = picture;
        return b;
    };
    BrowserColumn data = col("Data", "DATA_ZM");
    // Shows the same expression as the index key of this order, so 5 March 2024 appears as
    // 20240305 under the eight-digit picture.
    if (order == ByDate) data = col("Data", "DTOS(DATA_ZM)", "99999999");
    if (order == ByField) data.picture = "99999999";
    return {col("Zb", "NAZWAZB", order == BySymbol ? "XXXXXXXXXXXXXXXXXXXX" : "XXXXXXXX"),
            col("Uz", "UZYTKC", "99"),
            col("Symbol", "SYMBOL"),
            col("Mag.", "MAG"),
            col("Poz.", "POZYCJA"),
            col("Pole", "POLE", order == ByField ? "@!" : "@X"),
            data,
            col("Godz", "GODZ_ZM"),
            col("Przed", "PRZED"),
            col("Po", "PO"),
            col("Info", "INFO")};
}

// SET DATE for the scope of a browse, put back whatever way it ends.
class DateFormatScope {
public:
    // Copies the settings in either case but touches them only when change is true, which
    // POKAZZMIA passes for the date order alone.
    explicit DateFormatScope(bool change) : saved_(rt::settings()), change_(change) {
        if (change_) rt::fmt::set_date_format(rt::settings(), "yyyy.mm.dd");
    }
    ~DateFormatScope() {
        if (change_) {
            // Only the date format and the century flag are put back; other settings changed
            // during the browse keep their new values.
            rt::settings().date_format = saved_.date_format;
            rt::settings().century = saved_.century;
        }
    }
    DateFormatScope(const DateFormatScope&) = delete;
    DateFormatScope& operator=(const DateFormatScope&) = delete;

private:
    rt::fmt::Settings saved_;
    bool change_;
};

}  // namespace

void POKAZZMIA(rt::Console& c) {
    if (!change_register_exists()) return;
    auto& ws = Workspace::instance();
    // Remembered before the register is opened and selected, so both exits can return to the
    // caller's work area.
    const int previous = ws.current_number();
    SECUNSETT();
    int area = 0;
    try {
        rt::ProtectedSection protect;
        area = open_register();
        if (area > 0) {
            ws.select(area);
            const std::vector<std::string> orders = {"wg kartoteki", "wg użytkownika"_cp, "wg daty", "wg pola",
                                                     "wg symbolu"};
            static const char* const keys[] = {"", "nazwazb", "UZYTKC", "DTOS(data_zm)", "POLE", "symbol"};
            // Esc leaves the viewer: no order, nothing to browse.
            const int order = alert_list(c, "", orders, ByTable);
            if (order >= ByTable && order <= BySymbol) {
                IndexBuild spec;
                spec.key = keys[order];
                // Must be declared before the date scope and inside this block: locals are
                // destroyed in reverse, so the date format comes back first, then the index goes,
                // and only afterwards is the table closed.
                TempIndex index(spec, change_register_folder());
                if (index.built()) {
                    DateFormatScope date(order == ByDate);
                    TableBrowser b;
                    b.columns = columns(order);
                    KELPBROWSE(c, b);
                }
            }
        }
    } catch (...) {
        // area is still 0 if opening itself threw, and then there is nothing to close. The
        // navigation keys and the work area are restored before the exception goes on.
        if (area > 0) ws.close(area);
        SECSETT();
        ws.select(previous);
        throw;
    }
    if (area > 0) ws.close(area);
    SECSETT();
    ws.select(previous);
}

}  // namespace hr
