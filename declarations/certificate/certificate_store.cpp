/*
 * Keeps the 18 defaults of the employment certificate in a memory-variable file and lets the user
 * edit them. One table of names and default values drives both reading and writing, and a value
 * counts only when its type matches its default. KADRYZAS serves single items from a cache filled
 * on first use, while the loader and the dialog go to the file directly. Saving rewrites the file
 * and then refills the cache, so later reads see what was stored.
 */
#include "declarations/certificate/certificate_store.hpp"

#include <optional>
#include <string>

#include "common/alert_hook.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/state/state_reset.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/dialogs/messages.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_reader.hpp"
#include "screen/frame/frame.hpp"
#include "startup/stores/memstore.hpp"
#include "startup/stores/stores.hpp"
#include "startup/users/user.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

constexpr const char* kFile = "kadryzas.mem";

struct Item {
    const char* name;
    Value deflt;
};

// The position in this list is the item number, counted from 1, that KADRYZAS and the dialog use;
// a new entry in the middle would shift all later numbers. The length must equal
// kCertificateItems, which bounds the index in KADRYZAS. The type of each default is also the type
// a stored value must have.
std::vector<Item> items_of_store() {
    const Value yes(true), no(false);
    return {{"ZAS_PRZECWYN", yes},
            {"ZAS_MIES", Value::number(3, 2, 0)},
            {"ZAS_CELZAS", yes},
            {"ZAS_CEL1", Value(std::string(68, ' '))},
            {"ZAS_CEL2", Value(std::string(68, ' '))},
            {"ZAS_OBCWYN", no},
            {"ZAS_WYNAG", yes},
            {"ZAS_CHORF", yes},
            {"ZAS_ZUSW", yes},
            {"ZAS_ZUSN", yes},
            {"ZAS_ZASOPOD", yes},
            {"ZAS_ZASNOPOD", yes},
            {"ZAS_ZLEC", yes},
            {"ZAS_UM", yes},
            {"ZAS_ZUSZ", yes},
            {"ZAS_RN", yes},
            {"ZAS_ZUSR", yes},
            {"ZAS_SRWYN", Value(std::string("L"))}};
}

// An empty optional means not loaded yet. As a static inside a function it is built on first use,
// so it does not depend on the order in which global objects are initialized.
std::optional<std::vector<Value>>& cached() {
    static std::optional<std::vector<Value>> c;
    return c;
}

const rt::StateReset certificate_store_reset("certificate parameters: the cached kadryzas.mem",
                                             reset_certificate_store);

}  // namespace

void reset_certificate_store() { cached().reset(); }

std::vector<Value> INICKADZAS() {
    const std::vector<rt::MemEntry> records = read_mem_records(store_file(kFile));
    std::vector<Value> out;
    for (const Item& it : items_of_store()) {
        // A ZAS_MIES stored as text, for example, is passed over and the number 3 is used instead.
        const Value* v = find_record(records, it.name);
        out.push_back(v != nullptr && v->type() == it.deflt.type() ? *v : it.deflt);
    }
    return out;
}

Value KADRYZAS(int n, bool reload) {
    if (!cached() || reload) cached() = INICKADZAS();
    // The range is tested after the load, so a call with n = 0 and a reload still refreshes the
    // cache although it returns NIL.
    if (n < 1 || n > kCertificateItems) return {};
    return (*cached())[static_cast<std::size_t>(n - 1)];
}

bool ZAPKADRYZAS(const std::vector<Value>& items) {
    const std::string file = store_file(kFile);
    const std::vector<Item> defs = items_of_store();
    std::vector<rt::MemEntry> entries;
    // The loop runs over the definitions, so surplus items are ignored. The size is tested before
    // the item is read, which lets a shorter list through.
    for (std::size_t i = 0; i < defs.size(); ++i) {
        // An item missing or of another type is written as its default, so the file always holds all 18.
        const Value& v = i < items.size() && items[i].type() == defs[i].deflt.type() ? items[i] : defs[i].deflt;
        entries.push_back({mem_record_name(defs[i].name), v});
    }
    // Variables of the store's prefix that an older version wrote are not carried over.
    std::vector<std::string> drop;
    // The prefix test also catches the current names found in the file; their new values are in
    // `entries`.
    for (const rt::MemEntry& e : read_mem_records(file))
        if (e.name.rfind("ZAS_", 0) == 0) drop.push_back(e.name);
    const bool ok = save_with_retry(file, entries, drop);
    // The cache is refilled from the file and not from `items`, so after a failed save it shows
    // what the file holds and not the unsaved values.
    cached() = INICKADZAS();
    return ok;
}

// ---- the settings dialog ----

void USTPAR_ZASW(rt::Console& c) {
    // A working copy read from the file, not from the cache. The fields edit its elements, and
    // KADRYZAS sees nothing of that until ZAPKADRYZAS has run.
    std::vector<Value> items = INICKADZAS();
    auto item = [&items](int n) -> Value& { return items[static_cast<std::size_t>(n - 1)]; };
    const bool may_save = USER_RIGHT(0);
    const std::string screen = c.save_screen(0, 0, c.maxrow(), c.maxcol());
    // The hint below the frame: the last row is the form's message line.
    auto hint = [&](int row, const std::string& text) {
        c.fill(row, 0, row, c.maxcol(), ' ', c.color_attr());
        c.write_at(row, 1, text);
    };
    bool save = false;
    // Each pass builds the frame and the fields anew, but `items` lives outside the loop, so going
    // back to the form keeps what was entered.
    while (true) {
        RAMA0("PARAMETRY ZAŚWIADCZENIA O PRACY"_cp);
        c.fill(3, 0, c.maxrow(), c.maxcol(), ' ', c.color_attr());
        c.dispbox(3, 2, 20, 77, rt::frame_single() + " ", color_var("C_S"));
        c.write_at(4, 21, "DOMYŚLNE DANE DO ZAŚWIADCZENIA O PRACY"_cp, color_var("C_1"));
        hint(22, "Zaznacz spacją składniki domyślnie wchodzące do zaświadczenia"_cp);
        FormFields f;
        f.push_back(check_box_field(item(1), 6, 4, " Przeciętne wynagrodzenie z ostatnich"_cp, CheckBoxText::After));
        f.push_back(
            ALERTGET(rt::GetSetBlock::of(item(2)), "ZAS_MIES", "99", {}, {}, {}, " miesięcy"_cp, {}, {}, 6, 46));
        // The month count matters only while the average-pay box is ticked: 0 is then refused, but
        // accepted when the box is off.
        f.back()->valid_check = [&item](BGet& g, bool) {
            const Value v = g.var_get();
            if (item(1).is_logical() && item(1).logical() && (!v.is_number() || v.number() < 1)) {
                rt::refuse_value("Ilość miesięcy musi być większa od 0"_cp);
                return false;
            }
            return true;
        };
        f.push_back(check_box_field(item(3), 8, 4, " Cel zaświadczenia:"_cp, CheckBoxText::After));
        // The two purpose lines can be entered only while the purpose box above them is ticked.
        const FieldCheck purpose = [&item](BGet&, bool) { return item(3).is_logical() && item(3).logical(); };
        f.push_back(ALERTGET(rt::GetSetBlock::of(item(4)), "ZAS_CEL1", {}, purpose, {}, {}, {}, {}, {}, 9, 8));
        f.push_back(ALERTGET(rt::GetSetBlock::of(item(5)), "ZAS_CEL2", {}, purpose, {}, {}, {}, {}, {}, 10, 8));
        f.push_back(check_box_field(item(6), 12, 4, " Kwota obciążająca wynagrodzenia"_cp, CheckBoxText::After));
        DropList basis = DDARNEW();
        DDARADD(basis, "wg miesiąca listy płac"_cp, Value(std::string("L")));
        DDARADD(basis, "wg miesiąca wypłaty"_cp, Value(std::string("W")));
        BGetRef drop = dropdown_button(std::move(basis), rt::GetSetBlock::of(item(18)), 14, 4, "ZAS_SRWYN");
        drop->ext.prompt = "Dochody liczone do średniego wynagrodzenia : "_cp;
        f.push_back(drop);
        // The fields are added in the order they are visited, down the left column and then the
        // right, not by item number. Items 8, 11, 14, 15 and 17 have no field here and are saved
        // with the values they were loaded with.
        f.push_back(check_box_field(item(7), 16, 4, " Wynagrodz. bez skł.ZUS"_cp, CheckBoxText::After));
        f.push_back(check_box_field(item(12), 17, 4, " Zasiłki nieopodatkowane"_cp, CheckBoxText::After));
        f.push_back(check_box_field(item(13), 18, 4, " Umowy bez skł. ZUS"_cp, CheckBoxText::After));
        f.push_back(check_box_field(item(16), 16, 40, " RN bez skł. ZUS"_cp, CheckBoxText::After));
        f.push_back(check_box_field(item(9), 17, 40, " Skł. ZUS od brutto"_cp, CheckBoxText::After));
        f.push_back(check_box_field(item(10), 18, 40, " Skł. ZUS od netto "_cp, CheckBoxText::After));
        ReadModalOptions o;
        o.check_all = true;
        // Clears a key left from earlier, so an old Esc is not taken for leaving this form.
        c.set_last_key(0);
        READMODAL(f, o);
        if (c.last_key() == rt::key::Esc) break;
        AlertArgs a;
        // The answers count from 1: back to the form, give up, save. Without the right to save the
        // third label is empty, and the test below checks the right again. Any answer other than 1
        // and 3 leaves without saving.
        a.options = std::vector<AlertOption>{
            {"Ustawianie", std::nullopt}, {"Rezygnacja", std::nullopt}, {may_save ? "Zapis" : "", std::nullopt}};
        const int answer = MYALERT(c, a);
        if (answer == 1) continue;
        save = answer == 3 && may_save;
        break;
    }
    if (save)
        ZAPKADRYZAS(items);
    else
        KOMENT(c, "REZYGNACJA", pause_seconds(), false, 22, 1);
    // Runs on both paths and last, after the save or the notice of giving up.
    c.restore_screen(0, 0, c.maxrow(), c.maxcol(), screen);
}

}  // namespace hr
