// Re-hiring a dismissed employee, hiring a contractor as an employee, and the transfer to the contractors.
#include "catalog/journal.hpp"
#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "common/insurance_title.hpp"
#include "common/values.hpp"
#include "declarations/documents/document_dialogs.hpp"
#include "declarations/zus_runs.hpp"
#include "employees/card/card_value_io.hpp"
#include "employees/card/header.hpp"
#include "employees/card_register/card_form.hpp"
#include "employees/card_register/side_dialogs.hpp"
#include "employees/dictionaries/code_checks.hpp"
#include "employees/dictionaries/code_picker.hpp"
#include "employees/dictionaries/code_table.hpp"
#include "employees/field_checks.hpp"
#include "employees/today.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_checks.hpp"
#include "staffing/dismissal.hpp"
#include "staffing/hiring_internal.hpp"
#include "staffing/record_group.hpp"
#include "startup/datasets/datasets.hpp"
#include "startup/program/program.hpp"
#include "startup/stores/stores.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;
using namespace hiring;

namespace {

using rt::dbf::ws;

// What stands after the position field: a blank and the active code's description, blanks when there is none.
std::string position_description(const std::string& code) {
    std::string text;
    if (!rt::fmt::alltrim(code).empty())
        if (auto row = find_own_code(11, code); row && row->active) text = row->opis;
    // Cut and padded to exactly 28 characters after the blank, so a short description fully covers
    // a longer one drawn there before.
    return " " + rt::fmt::padr(text, 28).substr(0, 28);
}

// The firm's name for the in-firm previous-employment row: the employer's short name, else the payer's first name
// line, else the data set's firm name (an installation whose employer data were never filled in has only that).
std::string firm_name() {
    // A value made of blanks counts as not filled in and passes the turn to the next source.
    for (int n : {6, 2}) {
        const std::string v = text_of(KADPLA(n));
        if (!rt::fmt::alltrim(v).empty()) return std::string(rt::fmt::alltrim(v));
    }
    return std::string(rt::fmt::alltrim(text_of(SETDRVRPAR(7))));
}

// Whether a contract type (KODY type 6) is a fixed-term one (its DODAT begins with "T"); KODY stays on its row
// when it is found, so SPRD_UM reads it.
bool fixed_term(const std::string& type) {
    rt::dbf::WorkArea* k = rt::dbf::open_area("KODY");
    if (!k || trimmed(type).empty()) return false;
    if (k->order_count() >= 1) k->set_order(1);
    // The key is the type, then the code padded to the full width of KOD: with a width of 6, "T1"
    // is searched as " 6T1    ". The full width keeps a longer code that begins with the same
    // characters from matching.
    if (!k->seek(Value(" 6" + rt::fmt::padr(trimmed(type),
                                            static_cast<std::size_t>(
                                                k->field_index("KOD") < 0 ? 6 : k->field(k->field_index("KOD")).len)))))
        return false;
    const std::string dodat = field_text(*k, "DODAT");
    return !dodat.empty() && dodat[0] == 'T';
}

BGetRef label_at(std::string text, int row, int col) {
    ButtonSpec s;
    s.kind = ButtonKind::Display;
    // The text is captured by value because the form calls this after label_at has returned.
    s.display = [text] { return text; };
    s.row = row;
    s.col = col;
    return BUTTONNEW(std::move(s));
}

DropList list_of(std::initializer_list<std::pair<const char*, const char*>> items) {
    DropList l;
    for (const auto& [label, value] : items) DDARADD(l, label, Value(std::string(value)));
    return l;
}

// The amount picture of a pay value by the row's change date: the old currency for 1994 and earlier.
std::string amount_picture(rt::Date changed) {
    // An empty date takes the newer picture. A date in 1994 gives whole amounts, one in 1995 gives
    // two decimals.
    if (!changed.empty() && rt::fmt::year(changed) <= 1994) return "99,999,999";
    return "@E 999,999.99";
}

// The terms of employment the re-hiring dialog edits.
struct Terms {
    Value hire;
    Value stano = Value(std::string(6, ' '));
    Value typumowy = Value(std::string("  "));
    Value d_um = Value(rt::Date{});
    // No default here: PONOPRZYJ fills these three from the HR parameters before a history row may
    // replace them.
    Value sgm, kar_pra, etat;
    Value tytub = Value(std::string("0110"));
    Value grwynzas = Value(std::string("   ")), grdodfun = Value(std::string("   ")),
          grprereg = Value(std::string("   "));
    Value wynzas = Value::number(0, 2), prdodfun = Value::number(0, 1), dodfun = Value::number(0, 2),
          prprereg = Value::number(0, 1), prereg = Value::number(0, 2);
};

// Replaces the defaults with the terms of the history row `h` stands on. D_UM is left out, so the
// dialog opens with no contract end date instead of the one from the earlier contract. Texts are
// padded to the widths the defaults in Terms have.
void take_history_values(Terms& t, rt::dbf::WorkArea& h) {
    t.stano = Value(rt::fmt::padr(field_text(h, "STANO"), 6));
    t.etat = Value::number(field_number(h, "ETAT"), 3);
    t.sgm = Value(field_text(h, "SGM"));
    t.kar_pra = Value(field_text(h, "KAR_PRA"));
    t.grwynzas = Value(field_text(h, "GRWYNZAS"));
    t.wynzas = Value::number(field_number(h, "WYNZAS"), 2);
    t.grdodfun = Value(field_text(h, "GRDODFUN"));
    t.prdodfun = Value::number(field_number(h, "PRDODFUN"), 1);
    t.dodfun = Value::number(field_number(h, "DODFUN"), 2);
    t.grprereg = Value(field_text(h, "GRPREREG"));
    t.prprereg = Value::number(field_number(h, "PRPREREG"), 1);
    t.prereg = Value::number(field_number(h, "PREREG"), 2);
    t.typumowy = Value(rt::fmt::padr(field_text(h, "TYPUMOWY"), 2));
}

// Writes the terms into the current row of `h`, which the caller must have taken or added through
// its record group. The number and the start date of the row are not written here; PONOPRZYJ sets
// them on a new row.
void write_history_values(rt::dbf::WorkArea& h, const Terms& t) {
    put_field(h, "STANO", t.stano);
    put_field(h, "ETAT", t.etat);
    put_field(h, "SGM", t.sgm);
    put_field(h, "KAR_PRA", t.kar_pra);
    put_field(h, "GRWYNZAS", t.grwynzas);
    put_field(h, "WYNZAS", t.wynzas);
    put_field(h, "GRDODFUN", t.grdodfun);
    put_field(h, "PRDODFUN", t.prdodfun);
    put_field(h, "DODFUN", t.dodfun);
    put_field(h, "GRPREREG", t.grprereg);
    put_field(h, "PRPREREG", t.prprereg);
    put_field(h, "PREREG", t.prereg);
    put_field(h, "TYPUMOWY", t.typumowy);
    put_field(h, "D_UM", t.d_um);
}

// A named string because list_of takes plain character pointers, and the converted text needs an
// owner while the list is built.
const std::string kMonthly = "Miesięczny"_cp;

// "Podaj nowe warunki zatrudnienia:". True when confirmed.
bool terms_dialog(rt::Console& c, Terms& t, bool rehire, bool contractor, rt::Date old_end) {
    // The controls edit `t` in place, so after a cancelled dialog it may hold half-entered values
    // and the caller must drop it. The checks below refer to these local variables, which is sound
    // because MYALERT runs the whole form before the function returns.
    FormFields f;
    std::vector<BGetRef> amounts;
    // `name` must be given in capitals, as only the field's own name is converted. The buffer is
    // refreshed first, otherwise the field would be drawn with its old value.
    auto redisplay = [&c, &f](const char* name) {
        for (auto& g : f)
            if (rt::upper(g->name) == name) {
                g->update_buffer();
                g->display(c);
            }
    };
    BGetRef hire = ALERTGET(
        rt::GetSetBlock::of(t.hire), "D_DEZA", "", {},
        [&, rehire, old_end](BGet& g, bool) {
            if (!NKONTRW(g)) return false;
            const rt::Date d = date_of(field_value(g));
            // The day of the old end is refused too: after an end on the 30th, the 31st is the
            // first day accepted. PONOPRZYJ counts the gap between the two employments from this.
            if (rehire && !old_end.empty() && d <= old_end)
                return refuse_field(
                    "Nowa data zatrudnienia jest wcześniejsza lub równa;od daty zwolnienia poprzedniego zatrudnienia ("_cp +
                    date_text(old_end) + ")");
            // `amounts` is still empty when this check is created. It is captured by reference, so
            // by the time the check runs it holds the three rate fields added further down, and
            // their pictures follow the new date.
            for (auto& a : amounts) {
                a->set_picture(amount_picture(d));
                a->display(c);
            }
            return true;
        },
        "Data deza.: ", "", "prnod_deza", {}, 0, 1);
    hire->ext.value = [](BGet& g, bool is_default) {
        if (is_default) g.var_put(Value(today()));
    };
    f.push_back(hire);
    BGetRef stano = ALERTGET(
        rt::GetSetBlock::of(t.stano), "STANO", "@!K", {},
        // The description beside the field, where the dialog placed it; kept as the field's description so that
        // every redraw of the dialog shows the one of the code it holds.
        [&c](BGet& g, bool) {
            const bool ok = SPRKOD(c, 11, g, {g.row, g.col + g.display_width() + 1, 28});
            // Set whether or not the code was accepted, so the text beside the field matches its
            // content: blanks for an unknown or inactive code.
            g.ext.description = position_description(text_of(g.var_get()));
            return ok;
        },
        "Stanowisko: ", position_description(text_of(t.stano)), "pskstano", {}, 0, 24);
    stano->ext.value = code_picker(11, 50, "Podpowiedź dla pola Kod Stanowiska:"_cp);
    f.push_back(stano);
    f.push_back(label_at("Typ umowy: ", 1, 2));
    f.push_back(dropdown_button(code_list(6, 20, 2), rt::GetSetBlock::of(t.typumowy), 1, 13, "ps_typumowy"));
    f.push_back(ALERTGET(
        rt::GetSetBlock::of(t.d_um), "D_UM", "9999.99.99",
        [&t](BGet& g, bool) {
            // The date can be entered only for a fixed-term contract. For another type it is
            // emptied on the way past, so that a date typed before the type was changed is not
            // stored.
            if (fixed_term(text_of(t.typumowy))) return true;
            g.var_put(Value(rt::Date{}));
            g.update_buffer();
            return false;
        },
        [&t](BGet& g, bool) {
            // Called for its side effect, the result is not needed: it puts KODY on the row of the
            // chosen type, which SPRD_UM reads next.
            fixed_term(text_of(t.typumowy));
            return SPRD_UM(text_of(t.typumowy), date_of(field_value(g)), date_of(t.hire));
        },
        "Data obowiązywania: "_cp, "", "psd_um", {}, 1, 41));
    f.back()->ext.value = [](BGet& g, bool is_default) {
        if (is_default) g.var_put(Value(today()));
    };
    f.push_back(label_at("System: ", 2, 5));
    f.push_back(dropdown_button(list_of({{"Godzinowy", "G"}, {kMonthly.c_str(), "M"}}), rt::GetSetBlock::of(t.sgm), 2,
                                13, "pssgm", [&](BGet&, bool) {
                                    // The monthly system goes with no work card, so "N" is set
                                    // here and the card field, which opens only for "G", cannot be
                                    // changed back. Choosing "G" leaves the card as it was.
                                    if (text_of(t.sgm) == "M") {
                                        t.kar_pra = Value(std::string("N"));
                                        redisplay("KAR_PRA");
                                    }
                                    return true;
                                }));
    f.push_back(label_at("Karta Pracy: ", 2, 31));
    BGetRef card =
        dropdown_button(list_of({{"Tak", "T"}, {"Nie", "N"}}), rt::GetSetBlock::of(t.kar_pra), 2, 44, "pskar_pra");
    card->name = "KAR_PRA";
    card->when_check = [&t](BGet&, bool) { return text_of(t.sgm) == "G"; };
    f.push_back(card);
    f.push_back(ALERTGET(
        rt::GetSetBlock::of(t.etat), "ETAT", "@E 9.999", {},
        [](BGet& g, bool final_pass) { return ETATD(number_of(field_value(g)), final_pass); }, "Etat: ", "", "psetat",
        {}, 2, 55));
    // The insurance title takes row 3 for a contractor and pushes the rest down by one: the pay
    // rows are 3 to 5 for a re-hire and 4 to 6 for a contractor, with the buttons on row 7 or 8.
    int row = 3;
    if (contractor) {
        BGetRef title = ALERTGET(
            rt::GetSetBlock::of(t.tytub), "TYTUB", "@K!", {},
            [&c](BGet& g, bool) { return SPRKODZUS(c, 21, g, std::nullopt); }, "Kod tytułu ubezpieczenia: "_cp, "",
            "r_tytub", {}, 3, 0);
        title->ext.value = code_picker(21, 50, "Podpowiedź dla pola Kod tytułu ubezpieczenia:"_cp);
        f.push_back(title);
        row = 4;
    }
    // The picture for the date the dialog opens with; later changes of the date reach the fields
    // through the check of D_DEZA.
    const std::string pic = amount_picture(date_of(t.hire));
    auto not_negative = [](BGet& g, bool) {
        if (number_of(field_value(g)) < 0) return refuse_field("Kwota musi być większa lub równa 0"_cp);
        return true;
    };
    // A percent and an amount of one component exclude each other.
    auto excludes = [&](Value& other, const char* other_name) {
        // The value just entered wins. With a DODFUN of 200, entering 10 in PRDODFUN sets DODFUN
        // to 0 and redraws it, while entering 0 leaves the 200 alone. Both fields of a pair carry
        // this check, each naming the other.
        return [&, other_name](BGet& g, bool) {
            if (number_of(field_value(g)) < 0) return refuse_field("Wartość musi być większa lub równa 0"_cp);
            if (number_of(field_value(g)) > 0 && number_of(other) != 0) {
                other = Value::number(0, 2);
                redisplay(other_name);
            }
            return true;
        };
    };
    // Adds one rate field and also keeps it in `amounts`, without which its picture would not
    // follow a change of the employment date.
    auto amount = [&](Value& v, const char* name, const char* help, FieldCheck valid, int r) {
        BGetRef g = ALERTGET(rt::GetSetBlock::of(v), name, pic, {}, std::move(valid), "Stawka: ", "", help, {}, r, 53);
        amounts.push_back(g);
        f.push_back(g);
    };
    f.push_back(ALERTGET(rt::GetSetBlock::of(t.grwynzas), "GRWYNZAS", "@!", {}, {}, "Płaca zasadnicza    Grupa: "_cp,
                         "", "psgrwynzas", {}, row, 0));
    amount(t.wynzas, "WYNZAS", "pswynzas", not_negative, row);
    f.push_back(ALERTGET(rt::GetSetBlock::of(t.grdodfun), "GRDODFUN", "@!", {}, {}, "Dodatek funkcyjny   Grupa: ", "",
                         "psgrdodfun", {}, row + 1, 0));
    f.push_back(ALERTGET(rt::GetSetBlock::of(t.prdodfun), "PRDODFUN", "@E 999.9", {}, excludes(t.dodfun, "DODFUN"),
                         "Procent: ", "", "psprdodfun", {}, row + 1, 35));
    amount(t.dodfun, "DODFUN", "psdodfun", excludes(t.prdodfun, "PRDODFUN"), row + 1);
    f.push_back(ALERTGET(rt::GetSetBlock::of(t.grprereg), "GRPREREG", "@!", {}, {}, "Premia regulaminowa Grupa: ", "",
                         "psgrprereg", {}, row + 2, 0));
    f.push_back(ALERTGET(rt::GetSetBlock::of(t.prprereg), "PRPREREG", "@E 999.9", {}, excludes(t.prereg, "PREREG"),
                         "Procent: ", "", "psprprereg", {}, row + 2, 35));
    amount(t.prereg, "PREREG", "psprereg", excludes(t.prprereg, "PRPREREG"), row + 2);
    f.push_back(BUTTONOK({}, "", row + 4, 0));
    f.push_back(BUTTONCANCEL({}, "", row + 4, 8));
    AlertArgs a;
    a.message = "Podaj nowe warunki zatrudnienia:";
    a.fields.assign(f.begin(), f.end());
    // Esc as the last key counts as giving up, whatever MYALERT returned.
    return MYALERT(c, a) == 1 && c.last_key() != rt::key::Esc;
}

std::string amount_text(double v, rt::Date changed) { return pictured(Value::number(v, 2), amount_picture(changed)); }

}  // namespace

// Brings the current dismissed employee or contractor back to work. Everything is asked first,
// then the records are taken, and only then is anything written, so a refusal at either earlier
// stage leaves the employee's data unchanged. A blank status means the person already works here
// and ends the operation at once.
void PONOPRZYJ(rt::Console& c) {
    rt::dbf::WorkArea* p = current_employee();
    if (!p) return;
    const std::string old_status = field_text(*p, "ZWOLN");
    if (old_status == " ") return;
    // "T" is a re-hire. Any other letter that is not blank, such as the "Z" PRZENZLEC writes, is
    // handled as a contractor.
    const bool rehire = old_status == "T";
    const bool contractor = !rehire;
    if (alert(c, rehire ? "Ponowne przyjęcie pracownika"_cp : "Przyjęcie do pracy"_cp, {"Rezygnacja", "Akceptacja"},
              1) != 2)
        return;
    // Read before the dialog and the writes, because D_DEZA and D_ZW are overwritten further down
    // while the POPZ row needs their old values.
    const std::string number = field_text(*p, "NREWID");
    const rt::Date old_hire = field_date(*p, "D_DEZA");
    const rt::Date old_end = field_date(*p, "D_ZW");
    const std::string reason = field_text(*p, "KODZWOLN");

    // 1. The dialog, with the terms of the history row valid on the old end (today for a contractor).
    Terms t;
    t.hire = Value(today());
    // These parameters stand only when no history row is found for the date; otherwise
    // take_history_values replaces them.
    t.kar_pra = KADRYUP(15);
    t.sgm = KADRYUP(10);
    t.etat = KADRYUP(16);
    {
        rt::dbf::WorkArea* h = rt::dbf::open_area("POPS");
        const std::uint32_t back = h ? h->recno() : 0;
        if (h && history_row_on(number, rehire ? old_end : today())) take_history_values(t, *h);
        // The look-up moved POPS, so its record is put back before the dialog opens.
        if (h && back > 0) h->go_to(back);
    }
    if (!terms_dialog(c, t, rehire, contractor, old_end)) return;
    const rt::Date hire = date_of(t.hire);
    // A confirmed dialog without an employment date changes nothing either.
    if (hire.empty()) return;

    // 2. Every record it changes.
    const std::string failure = "Nie udało się "_cp + (rehire ? "ponownie" : "") + " przyjąć pracownika"_cp;
    // One operation with the leave verification that follows: a crash anywhere in it leaves all of it or none.
    const std::string operation = rehire ? "Ponowne przyjęcie pracownika"_cp : "Przyjęcie do pracy zleceniobiorcy"_cp;
    // Opened before the group, whose own journal can then join it, and finished only after the
    // leave recount. Finishing the group alone does not end the operation.
    OperationJournal whole(operation, employee_label(*p), "PRACOW");
    RecordGroup g(operation, employee_label(*p));
    // Only a re-hire adds a POPZ row for the employment that ended. The chain stops at the first
    // refusal, so the user is not asked about further records once one cannot be had.
    bool taken = !rehire || g.add("POPZ");
    taken = taken && g.take("PRACOW");
    bool new_history_row = false;
    if (taken) {
        rt::dbf::WorkArea* h = rt::dbf::open_area("POPS");
        if (!h) {
            taken = false;
        } else if (history_row_on(number, hire) && field_date(*h, "D_WYNZAS") == hire) {
            // A history row that starts on the very day of hire is reused, so the employee does
            // not get two rows for one date. With a row from the 1st, a hire on the 1st overwrites
            // it and a hire on the 2nd adds a new one. The look-up leaves POPS on the row found,
            // and that current row is what gets locked.
            taken = g.take("POPS");
        } else {
            taken = g.add("POPS");
            new_history_row = true;
        }
    }
    if (!taken) {
        // Given up before the message, so that no lock is held while it waits on the screen.
        g.give_up();
        show_alert(failure);
        return;
    }

    // 3. The writes.
    if (rehire) {
        // The employment that ended becomes a row of previous employment, with its old dates and
        // reason and the firm's name cut to 20 characters.
        auto& z = g.at("POPZ");
        put_field(z, "NREWID", Value(number));
        put_field(z, "DATAP", Value(old_hire));
        put_field(z, "DATAZ", Value(old_end));
        put_field(z, "PRZYCZYNA", Value(reason));
        put_field(z, "NAZWA", Value(rt::fmt::padr(firm_name(), 20).substr(0, 20)));
        put_field(z, "STAZ", Value(std::string("F")));
    }
    auto& e = g.at("PRACOW");
    if (!old_end.empty()) {
        // The number of days between the two employments. An end on the 10th and a hire on the
        // 15th give 15 - 10 - 1 = 4, for the 11th to the 14th, and both dates move 4 days later. A
        // hire on the day after the end gives 0. Empty dates stay empty.
        const std::int32_t shift = (hire - old_end) - 1;
        for (const char* f : {"D_ST", "D_ST_Z"}) {
            const rt::Date d = field_date(e, f);
            if (!d.empty()) put_field(e, f, Value(d + shift));
        }
    }
    // The title entered in the dialog is combined with the employee's own EMERYT and INWALIDA. A
    // re-hire does not ask for a title and keeps the stored one.
    if (contractor)
        put_field(e, "TYTUB",
                  Value(insurance_title_code(text_of(t.tytub), field_text(e, "EMERYT"),
                                             static_cast<int>(field_number(e, "INWALIDA")))));
    // The same date goes to D_UM of the history row, so the two tables agree.
    put_field(e, "D_ROZWUM", t.d_um);
    put_field(e, "D_DEZA", Value(hire));
    put_field(e, "D_ZW", Value(rt::Date{}));
    put_field(e, "ZWOLN", Value(std::string(" ")));
    put_field(e, "AKTYWNY", Value(std::string("T")));
    auto& h = g.at("POPS");
    // A reused row was found by this number and this date, so it already holds both.
    if (new_history_row) {
        put_field(h, "NREWID", Value(number));
        put_field(h, "D_WYNZAS", Value(hire));
    }
    write_history_values(h, t);
    g.finish();
    ws().commit_all();

    // Must come after the writes, since it works from the new employment, and before
    // show_first_of, which moves PRACOW away from this employee.
    recount_leave(hire);
    whole.finish();
    // The journal is finished by now, so what happens in these optional dialogs no longer affects
    // the stored re-hire.
    if (hr_flag(12)) ANGAZYK(c);
    if (hr_flag(21)) ZUSZUA(c, true);
    if (contractor) {
        show_alert("Proszę uzupełnić stawki FP, FGŚP w kartotece pracowników w PŁACACH"_cp);
        if (PUPRPLA() <= 1) OBSLUGA_FP();
    }
    // The employee has left the list of the old status, so the view goes to the first one still in
    // it.
    show_first_of(old_status);
}

// Moves a working employee to the contractors by changing two fields of PRACOW, the status and the
// insurance title. Before that, the history row valid today and the leave taken since it began
// must show no work time, pay or leave. A failed check shows the entry that stands in the way and
// ends the operation with nothing written.
void PRZENZLEC(rt::Console& c) {
    rt::dbf::WorkArea* p = current_employee();
    if (!p || field_text(*p, "ZWOLN") != " ") return;
    if (alert(c,
              "Funkcja przenosi pracownika do kartoteki Zleceniobiorców;od daty zmiany zatrudnienia, jeśli w Historii "
              "Zatrudnienia w Firmie;etat jest równy 0, stawki płacy zasadniczej, premii regulaminowej;i dodatku "
              "funkcyjnego równe 0, grupy zaszeregowania puste oraz;brak zapisów w kartotece Urlopów (od daty zmiany "
              "zatrudnienia).;;Czy przenieść pracownika do kartoteki Zleceniobiorców?"_cp,
              {"Nie", "Tak"}, 1) != 2)
        return;
    const std::string number = field_text(*p, "NREWID");

    // The history row valid today must carry no work time and no pay.
    rt::Date changed;
    if (rt::dbf::WorkArea* h = rt::dbf::open_area("POPS")) {
        const std::uint32_t back = h->recno();
        if (history_row_on(number, today())) {
            // Kept after POPS moves back: the leave check below starts from this date, and it
            // stays empty when no history row is valid today.
            changed = field_date(*h, "D_WYNZAS");
            auto blank = [&](const char* f) { return trimmed(field_text(*h, f)).empty(); };
            auto zero = [&](const char* f) { return field_number(*h, f) == 0; };
            // All nine values must be empty or zero; a single one, such as an ETAT of 0.5 with no
            // pay, stops the transfer.
            if (!(zero("ETAT") && blank("GRWYNZAS") && blank("GRDODFUN") && blank("GRPREREG") && zero("WYNZAS") &&
                  zero("PRDODFUN") && zero("DODFUN") && zero("PRPREREG") && zero("PREREG"))) {
                const std::string msg =
                    "W Historii Zatrudnienia istnieje zapis dyskwalifikujący;pracownika do przeniesienia do kartoteki "
                    "Zleceniobiorców:;;Data deza. "_cp +
                    date_text(changed) + " Etat " + pictured(Value::number(field_number(*h, "ETAT"), 3), "@E 9.999") +
                    ";Wynagrodzenie zasadnicze Grupa " + field_text(*h, "GRWYNZAS") + "         Stawka " +
                    amount_text(field_number(*h, "WYNZAS"), changed) + ";Dodatek funkcyjny        Grupa " +
                    field_text(*h, "GRDODFUN") + " % " +
                    pictured(Value::number(field_number(*h, "PRDODFUN"), 1), "@E 999.9") + " Stawka " +
                    amount_text(field_number(*h, "DODFUN"), changed) + ";Premia regulaminowa      Grupa " +
                    field_text(*h, "GRPREREG") + " % " +
                    pictured(Value::number(field_number(*h, "PRPREREG"), 1), "@E 999.9") + " Stawka " +
                    amount_text(field_number(*h, "PREREG"), changed) + ";;Pracownik nie został przeniesiony"_cp;
                // The message was put together first because it reads the row found; only then can
                // POPS return to its earlier record.
                if (back > 0) h->go_to(back);
                show_alert(msg);
                return;
            }
        }
        if (back > 0) h->go_to(back);
    }
    // No leave taken since the change.
    if (rt::dbf::WorkArea* u = rt::dbf::open_area("URLOP")) {
        const std::uint32_t back = u->recno();
        const int back_order = u->order();
        if (u->order_count() >= 1) u->set_order(1);
        std::string msg;
        if (u->seek(Value(number)))
            for (; !u->eof() && field_text(*u, "NREWID") == number; u->skip()) {
                const rt::Date d = field_date(*u, "DURLOD");
                // The search ends at the first leave that began before the change, which relies on
                // order 1 giving an employee's latest leave first. With no date of change, every
                // leave row of the employee is looked at.
                if (!changed.empty() && d < changed) break;
                // A row with neither days nor hours does not count. One with 0 days and 4 hours
                // does, and stops the transfer.
                if (field_number(*u, "DNIU") != 0 || field_number(*u, "RBGU") != 0) {
                    msg = "W kartotece Urlopów istnieje zapis zawierający dane;o urlopach pracownika: "_cp +
                          date_text(d) + " - " + field_text(*u, "KODU") + " " +
                          pictured(Value::number(field_number(*u, "DNIU"), 0), "9999") + " dni " +
                          pictured(Value::number(field_number(*u, "RBGU"), 2), "@E 9999.99") + " rbg;" +
                          field_text(*u, "OPISU") + ";;Pracownik nie został przeniesiony"_cp;
                    break;
                }
            }
        // Order and record are put back on both paths, before the message is shown or the dialog
        // opens.
        u->set_order(back_order);
        if (back > 0) u->go_to(back);
        if (!msg.empty()) {
            show_alert(msg);
            return;
        }
    }
    // The new insurance title.
    Value code(std::string("0410"));
    // The proposed code can be replaced by typing or from the picker, and both the check and the
    // picker use code table 21.
    BGetRef title = ALERTGET(
        rt::GetSetBlock::of(code), "TYTUB", "@K!", {},
        [&c](BGet& g, bool) { return SPRKODZUS(c, 21, g, std::nullopt); }, "Nowy kod tytułu ubezpieczenia: "_cp, "",
        "r_tytub", {}, 0, 0);
    title->ext.value = code_picker(21, 50, "Podpowiedź dla pola Kod tytułu ubezpieczenia:"_cp);
    AlertArgs a;
    a.fields.push_back(title);
    a.fields.push_back(BUTTONOK({}, "", 2, 0));
    a.fields.push_back(BUTTONCANCEL({}, "", 2, 8));
    // Left with Esc or "Przerwij": the user's own choice, nothing to report.
    if (MYALERT(c, a) != 1 || c.last_key() == rt::key::Esc) return;
    RecordGroup g("Przeniesienie do kartoteki zleceniobiorców"_cp, employee_label(*p));
    // Locks the current record of PRACOW, so the look-ups above must leave that table where it
    // was.
    if (!g.take("PRACOW")) {
        g.give_up();
        show_alert("Nie udało się zapisać danych w kartotece pracowników;Proszę spróbować jeszcze raz"_cp);
        return;
    }
    auto& e = g.at("PRACOW");
    // From here on the employee counts as a contractor, and PONOPRZYJ takes the contractor path
    // for this letter. The history and the employment dates are left as they are.
    put_field(e, "ZWOLN", Value(std::string("Z")));
    put_field(e, "TYTUB",
              Value(insurance_title_code(text_of(code), field_text(e, "EMERYT"),
                                         static_cast<int>(field_number(e, "INWALIDA")))));
    g.finish();
    ws().commit_all();
    // The employee no longer has the blank status, so the view moves to the first one who does.
    show_first_of(" ");
}

}  // namespace hr
