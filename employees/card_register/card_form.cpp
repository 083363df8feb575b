#include "employees/card_register/card_form.hpp"
#include "common/provinces.hpp"
#include "common/values.hpp"

#include <algorithm>

#include "catalog/locks.hpp"
#include "common/alert_hook.hpp"
#include "common/area_state.hpp"
#include "employees/card/card_fields.hpp"
#include "employees/card/card_layout.hpp"
#include "employees/card/card_numbers.hpp"
#include "employees/card/header.hpp"
#include "employees/card/pages.hpp"
#include "employees/card_register/register.hpp"
#include "employees/container.hpp"
#include "employees/dictionaries/code_checks.hpp"
#include "employees/dictionaries/code_picker.hpp"
#include "employees/field_checks.hpp"
#include "employees/seniority.hpp"
#include "employees/seniority_start.hpp"
#include "employees/today.hpp"
#include "employees/utilities.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/dbf/workarea.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/get/message_line.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/browse/browse.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_reader.hpp"
#include "screen/registers/engine.hpp"
#include "startup/program/program.hpp"
#include "startup/stores/stores.hpp"
#include "worktime/calendar_dialogs.hpp"

using rt::operator""_cp;

namespace hr {

namespace {

using rt::Value;
using rt::dbf::ws;

using rt::fmt::trim_blanks;
bool blank(const Value& v) { return !v.is_text() || trim_blanks(v.text()).empty(); }

bool refuse(const std::string& message) { return refuse_field(message); }

const char* kWizardTitle = "PRZYJĘCIE ZLECENIOBIORCY - EKRAN ";

// A field of the card form bound to a slot of the value array.
rt::GetSetBlock slot_block(rt::Array& a, int slot) {
    return rt::GetSetBlock([&a, slot] { return a[static_cast<std::size_t>(slot - 1)]; },
                           [&a, slot](const Value& v) { a[static_cast<std::size_t>(slot - 1)] = v; });
}

// The code check of the code dictionaries with the description at (row, col, width).
bool check_code(rt::Console& c, int type, const BGetRef& g, int row, int col, int width) {
    return SPRKOD(c, type, *g, {row, col, width});
}

// The rate unit and the allowance label (the card pages draw them).
void show_rate_unit(const std::string& sgm) { NAPISZSTAWKE(sgm); }
void show_allowance_label(const std::string& kind) { NAPISZDODATEK(kind); }

double contribution_rate(int n) {
    Value v = ZUSUBSPMEM(n, false, Value::integer(hr_year()));
    return v.is_number() ? v.number() : 0;
}

class Form {
public:
    Form(rt::Console& c, char mode, CardValue& v, int page, const CardView& where)
        : c_(c),
          mode_(mode),
          card_(v),
          page_(page),
          where_(where),
          values_(v.to_array()),
          a_(values_.array_items()),
          start_dept_(v.dzial),
          start_hire_(v.d_deza),
          start_birth_(v.d_ur),
          start_kalen_(v.kalen),
          start_wykszt_(v.wykszt) {}

    void run() {
        const bool header = mode_ == 'A' || page_ == 1;
        if (header) build_header();
        switch (page_) {
            case 1: build_page1(); break;
            case 2: build_page2(); break;
            case 3:
                if (where_.employee_card) build_page3();
                break;
            case 4: build_page4(); break;
            case 5: build_page5(); break;
            default: break;
        }
        if (!f_.empty()) {
            ReadModalOptions o;
            o.check_all = true;
            READMODAL(f_, o);
        }
        card_.assign_from(values_);
    }

private:
    std::string help(const char* suffix) const { return std::string(1, mode_ == 'A' ? 'p' : 'd') + suffix; }
    Value& slot(int n) { return a_[static_cast<std::size_t>(n - 1)]; }
    bool adding() const { return mode_ == 'D'; }
    bool contractors() const { return where_.view == "ZL"; }

    // Where slot n stands on the part of the card being built (card_layout.hpp).
    const CardCell& cell(int n) const { return card_cell(layout_page_, n); }
    // A field of slot n in its cell's picture, or in `picture` where the picture depends on the card (the pay).
    BGetRef field(int n, std::string help_name, FieldCheck valid = {}, FieldCheck when = {}) {
        return pictured_field(n, cell(n).picture, std::move(help_name), std::move(valid), std::move(when));
    }
    BGetRef pictured_field(int n, std::string picture, std::string help_name, FieldCheck valid = {},
                           FieldCheck when = {}) {
        BGetRef g = BGet::make(cell(n).row, cell(n).col, slot_block(a_, n), card_slot_name(n), std::move(picture));
        GETCARGOPREPARE(*g, std::move(help_name));
        g->valid_check = std::move(valid);
        g->when_check = std::move(when);
        f_.push_back(g);
        return g;
    }
    BGetRef date_field(int n, std::string help_name, FieldCheck valid = {}, FieldCheck when = {}) {
        BGetRef g = field(n, std::move(help_name), std::move(valid), std::move(when));
        // The look-up and default keys suggest today.
        g->ext.value = [](BGet& b, bool) { b.var_put(Value(today())); };
        return g;
    }
    BGetRef drop(int n, DropList list, std::string help_name, FieldCheck valid = {}, FieldCheck when = {}) {
        BGetRef g = dropdown_button(std::move(list), slot_block(a_, n), cell(n).row, cell(n).col, std::move(help_name),
                                    std::move(valid));
        g->when_check = std::move(when);
        g->name = card_slot_name(n);
        f_.push_back(g);
        return g;
    }
    // The code check of a dictionary code, its description in the cell's description place. The checks run after
    // the whole form is built: the cell is named with its page.
    bool check_code_cell(int type, BGet& g, const CardCell& at) {
        return check_code(c_, type, std::static_pointer_cast<BGet>(g.shared_from_this()), at.description_row,
                          at.description_col, at.description_width);
    }
    BGetRef check_box(int n, std::string help_name, FieldCheck when = {}) {
        ButtonSpec b;
        b.display = [this, n] { return std::string(slot(n).is_logical() && slot(n).logical() ? "[X]" : "[ ]"); };
        b.action = [this, n](BGet&) {
            slot(n) = Value(!(slot(n).is_logical() && slot(n).logical()));
            return Value(true);
        };
        b.kind = ButtonKind::CheckBox;
        b.row = cell(n).row;
        b.col = cell(n).col;
        b.help_name = std::move(help_name);
        b.when = std::move(when);
        BGetRef g = BUTTONNEW(std::move(b));
        g->name = card_slot_name(n);
        f_.push_back(g);
        return g;
    }
    static DropList list(std::initializer_list<std::pair<const char*, Value>> items) {
        DropList l;
        for (const auto& [label, value] : items) DDARADD(l, rt::utf8_to_cp852(label), value);
        return l;
    }
    void redisplay(std::initializer_list<const char*> names) {
        std::vector<std::string> v;
        for (const char* n : names) v.emplace_back(n);
        ODSWGET(c_, f_, v);
    }
    static bool must_be_filled(BGet& g) {
        if (!blank(g.var_get())) return true;
        return refuse("Pole musi być wypełnione"_cp);
    }

    // ---- the header
    void build_header() {
        layout_page_ = 0;
        auto name_check = [this](BGet& g, bool final_pass) {
            if (!must_be_filled(g)) return false;
            if (!final_pass) SPRNAZWISKO(mode_, text_of(slot(2)), text_of(slot(3)));
            return true;
        };
        field(2, "rnazwisko", name_check);
        field(3, "rimie", name_check);
        field(4, "rkdzial", [this](BGet& g, bool final_pass) { return department_check(g, final_pass); })->ext.value =
            code_picker(12, 20, "Podpowiedź dla pola Kod Działu:"_cp);
        if (adding()) {
            field(5, "skstano", [this](BGet& g, bool) { return check_code_cell(11, g, card_cell(0, 5)); })->ext.value =
                code_picker(11, 50, "Podpowiedź dla pola Kod Stanowiska:"_cp);
            if (!contractors())
                field(6, "setat", [](BGet& g, bool final_pass) { return ETATD(number_of(g.var_get()), final_pass); });
            drop(7, list({{"Godz", Value("G")}, {"Mies", Value("M")}}), "ssgm", [this](BGet&, bool) {
                if (text_of(slot(7)) == "M") {
                    slot(8) = Value("N");
                    redisplay({"kar_pra"});
                }
                show_rate_unit(text_of(slot(7)));
                return true;
            });
            drop(8, list({{"Tak", Value("T")}, {"Nie", Value("N")}}), "skar_pra", {},
                 [this](BGet&, bool) { return text_of(slot(7)) == "G"; });
        }
        drop(9, list({{"Tak", Value("T")}, {"Nie", Value("N")}, {"Renta", Value("R")}}), "remeryt");
        if (adding()) {
            drop(10,
                 list({{"0", Value::integer(0)},
                       {"1", Value::integer(3)},
                       {"1s", Value::integer(6)},
                       {"2", Value::integer(2)},
                       {"2s", Value::integer(5)},
                       {"3", Value::integer(1)},
                       {"3s", Value::integer(4)},
                       {"4", Value::integer(7)}}),
                 "rinwalida", [this](BGet&, bool) {
                     const int degree = static_cast<int>(number_of(slot(10)));
                     double fp = 0;
                     if (!contractors()) fp = contribution_rate(degree == 0 || degree == 3 || degree == 6 ? 8 : 15);
                     slot(81) = Value::number(fp, 2);
                     return true;
                 });
        }
        date_field(11, "rd_deza", [this](BGet& g, bool final_pass) {
            if (date_of(g.var_get()).empty()) return refuse("Pole musi być wypełnione"_cp);
            if (!SPRD_DEZA(final_pass, date_of(slot(39)), date_of(g.var_get()))) return false;
            SPRPOPZ(text_of(slot(1)), date_of(g.var_get()));
            if (adding() || date_of(g.var_get()) != start_hire_) {
                card_.assign_from(values_);
                WYSWAZATR(c_, date_of(g.var_get()), card_);
                slot(61) = Value(card_.d_st);
                slot(62) = Value(card_.d_st_z);
            }
            return true;
        });
        if (adding() && !contractors()) {
            date_field(71, "rd_zw", [this](BGet& g, bool) {
                rt::Date d = date_of(g.var_get());
                if (!d.empty() && d < date_of(slot(11)))
                    return refuse("Data zwolnienia musi być większa;lub równa dacie przyjęcia"_cp);
                CONTAINER(3, Value(std::string(d.empty() ? " " : "T")));
                USTALPIC1(c_, f_, d);
                return true;
            });
        }
    }

    bool department_check(BGet& g, bool final_pass) {
        if (!final_pass) {
            Value r = CONTAINER(10);
            if (r.is_array() && !r.array_items().empty() && r.array_items()[0].is_text()) {
                const std::string code = trim_blanks(r.array_items()[0].text());
                const std::string now = text_of(g.var_get());
                if (now.compare(0, code.size(), code) != 0 &&
                    alert(
                        c_,
                        "Uwaga! Jest ustawione ograniczenie na dział.;W przypadku zmiany działu pracownik;nie będzie widoczny na ekranie"_cp,
                        {"Zmień dział"_cp, "Nie zmieniaj"}, 1) == 2) {
                    g.var_put(Value(start_dept_));
                    g.update_buffer();
                    rt::refuse_value("Nie zmieniaj"_cp, false);
                    return false;
                }
            }
        }
        return check_code_cell(12, g, card_cell(0, 4));
    }

    // ---- page 1
    void build_page1() {
        layout_page_ = 1;
        drop(27, list({{"Kobieta", Value("K")}, {"Mężczyzna", Value("M")}}), "rplec");
        field(45, "rnip");
        check_box(46, "rczynip");
        check_box(47, "rrezydent");
        field(24, "rulica");
        field(25, "rnrdom");
        field(26, "rnrmie");
        field(23, "rpoczta");
        field(22, "rkod");
        field(28, "rmiasto");
        field(29, "rwojewod")->ext.value = [](BGet& g, bool) { PODAJWOJEW(g); };
        field(30, "rpowiat");
        field(31, help("gmina"));
        drop(104, country_list(12), "akraj");
        field(32, "rskrpocz");
        field(33, "remail");
        field(34, "rtelefon");
        field(35, "rimie2");
        field(36, "rnazwpopr");
        field(37, "rimieo");
        field(38, "rimiem");
        date_field(39, "rd_ur", [this](BGet& g, bool final_pass) {
            rt::Date d = date_of(g.var_get());
            if (d.empty()) return refuse("Pole musi być wypełnione"_cp);
            if (!SPRD_DEZA(final_pass, d, date_of(slot(11)))) return false;
            if (!final_pass && d != start_birth_) {
                start_birth_ = d;
                slot(41) = Value(pesel_for_birth_date(text_of(slot(41)), d));
                redisplay({"pesel"});
                // The rewritten date code may leave a check digit that no longer fits.
                pesel_check_digit_warning(text_of(slot(41)));
            }
            return true;
        });
        field(40, "rmiejur");
        // The first six digits follow the birth date: the cursor starts on the seventh. A PESEL is kept whole or
        // not at all: left with only the birth date's six digits (a person without one) it is emptied, and typed
        // only in part it is refused.
        BGet& pesel = *field(41, "rpesel", [this](BGet& g, bool final_pass) {
            const std::string p = rt::fmt::padr(text_of(g.var_get()), 11);
            if (p.find(' ') == std::string::npos) {
                if (!final_pass) pesel_warnings(p, date_of(slot(39)));
                return true;
            }
            if (!rt::fmt::empty_text(p.substr(6))) return refuse("Pole powinno być wypełnione całkowicie!"_cp);
            if (final_pass) return true;
            const bool prefilled = !rt::fmt::empty_text(p);
            g.var_put(Value(std::string(11, ' ')));
            g.update_buffer();
            // With an identity document the person is known by it: no PESEL is no fault.
            if (prefilled && rt::fmt::empty_text(text_of(slot(42))))
                show_alert("Pole powinno być wypełnione całkowicie!;Numer PESEL nie zostanie zapisany."_cp);
            return true;
        });
        pesel_typing(pesel, {});
        // An emptied PESEL offers the birth date's digits again when the cursor comes back.
        pesel.on_focus = [this, typing = std::move(pesel.on_focus)](BGet& g) {
            const rt::Date birth = date_of(slot(39));
            if (rt::fmt::empty_text(text_of(g.var_get())) && !birth.empty()) {
                g.var_put(Value(pesel_for_birth_date("", birth)));
                g.update_buffer();
            }
            if (typing) typing(g);
        };
        field(42, "rdo_nr");
        field(43, "rdo_wyd");
        if (adding()) {
            drop(20, code_list(6, 20, 2, true), "rtypumowy");
            date_field(
                21, "rd_um",
                [this](BGet& g, bool) {
                    seek_code(6, text_of(slot(20)));
                    if (!SPRD_UM(text_of(slot(20)), date_of(g.var_get()), date_of(slot(11)))) return false;
                    if (!date_of(g.var_get()).empty()) slot(103) = g.var_get();
                    return true;
                },
                [this](BGet& g, bool) {
                    if (fixed_term(text_of(slot(20)))) return true;
                    g.var_put(Value(rt::Date()));
                    g.update_buffer();
                    return false;
                });
        }
        drop(44, code_list(5, 9, 2), "rtyppracy", [this](BGet&, bool) {
            show_allowance_label(text_of(slot(44)));
            return true;
        });
        if (adding() && !contractors()) {
            const std::string pic = pay_amount_picture(date_of(slot(71)));
            field(12, "psgrwynzas");
            pictured_field(13, pic, "swynzas", not_negative());
            field(14, "sgrdodfun");
            field(15, "psprdodfun", excludes(15, 16, "dodfun"));
            pictured_field(16, pic, "sdodfun", excludes(16, 15, "prdodfun"));
            field(17, "sgrprereg");
            field(18, "psprprereg", excludes(18, 19, "prereg"));
            pictured_field(19, pic, "sprereg", excludes(19, 18, "prprereg"));
            show_rate_unit(text_of(slot(7)));
        }
    }
    static FieldCheck not_negative() {
        return [](BGet& g, bool) {
            if (number_of(g.var_get()) < 0) return refuse("Kwota musi być większa lub równa 0"_cp);
            return true;
        };
    }
    // A percent and an amount of one pay component exclude each other.
    FieldCheck excludes(int self, int other, const char* other_name) {
        return [this, self, other, other_name](BGet& g, bool) {
            if (number_of(g.var_get()) < 0) return refuse("Wartość musi być większa lub równa 0"_cp);
            if (number_of(slot(self)) > 0 && number_of(slot(other)) != 0) {
                slot(other) = Value::number(0, other == 15 || other == 18 ? 1 : 2);
                redisplay({other_name});
            }
            return true;
        };
    }
    bool fixed_term(const std::string& type) {
        if (!seek_code(6, type)) return false;
        auto& k = rt::dbf::needed_area("KODY");
        return field_text(k, "DODAT").substr(0, 1) == "T";
    }
    static bool seek_code(int type, const std::string& code) {
        int area = ws().area_of("KODY");
        if (area == 0) return false;
        auto& k = ws().area(area);
        if (k.order_count() >= 1 && k.order() != 1) k.set_order(1);
        return k.seek(Value(rt::fmt::padl(std::to_string(type), 2) + rt::fmt::padr(code, 6)));
    }

    // ---- page 2
    void build_page2() {
        layout_page_ = 2;
        date_field(52, "rdo_dwyd");
        date_field(53, "rdo_wa");
        field(54, "rkzawucz", [this](BGet& g, bool) { return check_code_cell(13, g, card_cell(2, 54)); })->ext.value =
            code_picker(13, 20, "Podpowiedź dla pola Kod Zawodu:"_cp);
        field(55, "rkzawwyk", [this](BGet& g, bool) { return check_code_cell(13, g, card_cell(2, 55)); })->ext.value =
            code_picker(13, 20, "Podpowiedź dla pola Kod Zawodu:"_cp);
        drop(57, code_list(2, 20, 1), "rstancyw");
        const Value military = KADRYUP(2);
        if (military.is_logical() && military.logical()) {
            drop(63, code_list(7, 15, 1), "rjwoj");
            field(64, "rowoj");
            field(65, "rkwoj");
        }
        field(58, "rpasp_nr");
        auto has_passport = [this](BGet& g, bool) {
            if (!blank(slot(58))) return true;
            g.var_put(g.is_button() ? Value(false) : Value(rt::Date()));
            g.update_buffer();
            return false;
        };
        check_box(59, "rpaspwzus", has_passport);
        date_field(
            60, "rpasp_wa", [this](BGet& g, bool) { return SPRDATE(date_of(g.var_get()), date_of(slot(39))); },
            has_passport);
        field(56, "rdyplom");
        if (adding() && number_of(slot(10)) > 0) {
            field(66, "roinv");
            date_field(67, "rwinv");
        }
        field(97, "rnrdok1");
        date_field(99, "rd_dok1");
        field(98, "rnrdok2");
        date_field(100, "rd_dok2");
        field(101, "rnrdok3");
        field(102, "rnrdok4");
    }

    // ---- page 3
    void build_page3() {
        layout_page_ = 3;
        drop(48, code_list(3, 20, 2), "rwykszt", [this](BGet&, bool) {
            if (text_of(slot(48)) != start_wykszt_) {
                start_wykszt_ = text_of(slot(48));
                slot(51) = Value::number(LICZDOURL(text_of(slot(48))), 0);
                redisplay({"latan"});
            }
            return true;
        });
        field(49, "ruczel");
        field(50, "ruczro",
              [this](BGet& g, bool) { return SPRUCZRO(static_cast<int>(number_of(g.var_get())), date_of(slot(39))); });
        field(51, "rlatan");
        if (adding() && !date_of(slot(71)).empty()) {
            c_.write_at(11, 2, "Pracownik zwolniony dnia             z powodu"_cp);
            date_field(71, "rd_zw");
            drop(72, code_list(8, 28, 2), "rkodzw");
        } else {
            c_.write_at(11, 2, "Rozwiązanie umowy o pracę nastąpi dnia:"_cp);
            date_field(103, "rd_rozwum", [this](BGet& g, bool) {
                rt::Date d = date_of(g.var_get());
                if (!d.empty() && d < date_of(slot(11)))
                    return refuse("Data rozwiązania umowy o pracę ;musi być większa lub równa dacie przyjęcia"_cp);
                return true;
            });
        }
        if (adding()) field(68, "rurldot");
    }

    // ---- page 4
    void build_page4() {
        layout_page_ = 4;
        auto show_office = [this](bool show) { office_details(show); };
        BGetRef office =
            field(73, "rkodus", [this, show_office](BGet& g, bool) { return SPRKODUS(c_, g, show_office); });
        office->ext.value = [this, show_office](BGet& g, bool) {
            PODPUS(c_, g);
            SPRKODUS(c_, g, show_office);
        };
        drop(74, list({{"Indywid.", Value("I")}, {"Wszystko", Value("T")}, {"Nie", Value("N")}}), "rpko",
             [this](BGet&, bool) {
                 if (text_of(slot(74)) != "I") {
                     slot(77) = Value::number(0, 2);
                     redisplay({"przelew"});
                 }
                 return true;
             });
        field(77, "rprzelew", not_negative(), [this](BGet&, bool) { return text_of(slot(74)) == "I"; });
        field(75, "rbank");
        field(76, "rnrrach");
        drop(78,
             list({{"Indywidualne", Value("I")},
                   {"Zwykłe", Value("T")},
                   {"Nie", Value("N")},
                   {"Podwyższone", Value("P")},
                   {"50 %", Value("%")},
                   {"Mieszane", Value("M")}}),
             "rkup", [this](BGet&, bool) {
                 if (text_of(slot(78)) != "I") {
                     slot(79) = Value::number(0, 2);
                     redisplay({"kupi"});
                 }
                 return true;
             });
        field(79, "rkupi", not_negative(), [this](BGet&, bool) { return text_of(slot(78)) == "I"; });
        drop(80,
             list({{"Tak", Value("T")},
                   {"Nie", Value("N")},
                   {"1/2", Value("2")},
                   {"1/3", Value("3")},
                   {"Podwójna", Value("P")}}),
             "rulga");
        field(86, "rkasach", [this](BGet& g, bool) {
            // The fund may stay empty: only a code given is looked up (and offered for adding).
            if (!blank(g.var_get())) SPRKODZUS(c_, 22, g, std::nullopt);
            return true;
        })->ext.value = [this](BGet& g, bool) { pick_insurance_code(c_, g, 22); };
        field(87, "rtytub", [this](BGet& g, bool) { return SPRKODZUS(c_, 21, g, std::nullopt); })->ext.value =
            [this](BGet& g, bool) { pick_insurance_code(c_, g, 21); };
        check_box(88, "rzgoda");
        drop(89, country_list(15), "rkraj");
        drop(90, list({{"dni", Value(" ")}, {"godz.", Value("G")}}), "rropiekadz");
        field(91, "rkalen", [this](BGet& g, bool) {
            if (!SPRGRKALEN(c_, g, 22, 58)) return false;
            if (adding() || text_of(slot(91)) != start_kalen_) {
                start_kalen_ = text_of(slot(91));
                card_.assign_from(values_);
                WYSWAZATR(c_, date_of(slot(11)), card_);
                slot(61) = Value(card_.d_st);
                slot(62) = Value(card_.d_st_z);
            }
            return true;
        })->ext.value = [this](BGet& g, bool) { pick_calendar_group(c_, g); };
    }
    void office_details(bool show) {
        AreaState caller = SS_AREA();
        int area = ws().area_of("USKARB");
        bool found = false;
        if (area != 0 && show) {
            auto& u = ws().area(area);
            if (u.order_count() >= 1) u.set_order(1);
            found = u.seek(Value(rt::fmt::padr(text_of(slot(73)), 6)));
            ws().select(area);
        }
        WYSWAUSK(found);
        SR_AREA(caller);
    }

    // ---- page 5
    void build_page5() {
        layout_page_ = 5;
        const bool payroll = PUPRPLA() <= 1;
        if (payroll) field(92, "drupspec", not_negative());
        field(93, "drdnizchor");
        if (payroll) {
            field(94, "drsumpodst");
            field(95, "drsumemeryt");
            field(96, "drsumrenta");
        }
    }

    static DropList country_list(int width) {
        DropList l;
        int area = ws().area_of("KRAJP");
        if (area == 0) return l;
        AreaState caller = SS_AREA();
        auto& k = ws().area(area);
        AreaState kept{area, k.recno(), k.order()};
        for (k.go_top(); !k.eof(); k.skip())
            DDARADD(l, rt::fmt::padr(field_text(k, "OPIS"), width).substr(0, static_cast<std::size_t>(width)),
                    Value(field_text(k, "KODKRAJU")));
        if (kept.record > 0) k.go_to(kept.record);
        SR_AREA(caller);
        return l;
    }
    static DropList code_list(int type, int width, int code_width, bool with_code = false) {
        DropList l = hr::code_list(type, width, code_width);
        if (with_code)
            for (std::size_t i = 0; i < l.labels.size(); ++i) l.labels[i] = text_of(l.values[i]) + " " + l.labels[i];
        return l;
    }

    rt::Console& c_;
    char mode_;
    CardValue& card_;
    int page_;
    CardView where_;
    Value values_;
    rt::Array& a_;
    FormFields f_;
    std::string start_dept_;
    rt::Date start_hire_, start_birth_;
    std::string start_kalen_, start_wykszt_;
    int layout_page_ = 0;  // the part of the card being built: 0 the header, 1 to 5 the pages
};

// The page frame of the wizard and of the register.
void draw_page(rt::Console& c, char mode, int page, std::string_view title) {
    draw_title_frame(std::string(title) + std::to_string(page));
    EKR_NAGL();
    page_frame(page, std::string(1, mode));
    (void)c;
}

// Reads a number at (4, 7): filled, right-aligned; `check` decides.
std::optional<std::string> read_number(rt::Console& c, const std::string& start, const std::string& picture,
                                       const std::string& help_name, const std::function<bool(BGet&)>& check) {
    Value number(start);
    FormFields f;
    BGetRef g = BGet::make(4, 7, rt::GetSetBlock::of(number), "NREWID", picture);
    GETCARGOPREPARE(*g, help_name);
    g->valid_check = [&](BGet& b, bool) {
        if (blank(b.var_get())) return refuse("Pole musi być wypełnione"_cp);
        b.var_put(Value(number_key(text_of(b.var_get()))));
        b.update_buffer();
        return check(b);
    };
    f.push_back(g);
    ReadModalOptions o;
    o.check_all = true;
    READMODAL(f, o);
    if (c.last_key() == rt::key::Esc || blank(number)) return std::nullopt;
    return number_key(text_of(number));
}

void wizard(rt::Console& c, CardValue& v, const CardView& where) {
    const std::string title = rt::utf8_to_cp852(kWizardTitle);
    const Value saved_page = CONTAINER(4);
    auto finish = [&](bool esc) {
        CONTAINER(4, saved_page.is_nil() ? Value::integer(1) : saved_page);
        // Only the title: the engine redraws the card after an add or its refusal.
        draw_card_title();
        if (esc) c.set_last_key(rt::key::Esc);
    };
    // 1. The number alone.
    CONTAINER(4, Value::integer(1));
    draw_page(c, 'D', 1, title);
    auto number =
        read_number(c, v.nrewid, "@K 999999", "kpnrewid", [](BGet& b) { return NOWYN(text_of(b.var_get())); });
    if (!number) return finish(true);
    v.nrewid = *number;
    // 2. The pages; contractors have no page 3.
    int page = 1;
    while (true) {
        CONTAINER(4, Value::integer(page));
        draw_page(c, 'D', page, title);
        c.write_at(4, 7, v.nrewid);  // the number being added stays in sight
        if (page >= 2 && page <= 4) POKAZTEXT(c, page, v);
        GTPRACOW(c, 'D', v, page, where);
        const int key = c.last_key();
        if (key == rt::key::Esc) return finish(true);
        if (key == rt::key::PgUp) {
            page = page == 4 ? 2 : std::max(1, page - 1);
            continue;
        }
        if (page == 5) break;
        page = page == 2 ? 4 : page + 1;
    }
    // 3. The number may have been taken meanwhile.
    while (!number_is_free(v.nrewid)) {
        CONTAINER(4, Value::integer(1));
        draw_page(c, 'D', 1, title);
        if (alert(c, "Ten numer ewidencyjny został w międzyczasie użyty"_cp, {"Zmiana", "Rezygnacja"}, 1) != 1)
            return finish(true);
        auto again = read_number(c, NPIERWSZY(), "999999", "prnrewid", [](BGet&) { return true; });
        if (!again) return finish(true);
        v.nrewid = *again;
    }
    const int last = c.last_key();
    finish(false);
    c.set_last_key(last == rt::key::Esc ? rt::key::Enter : last);
}

}  // namespace

DropList code_list(int type, int width, int code_width) {
    DropList l;
    int area = ws().area_of("KODY");
    if (area == 0) return l;
    AreaState caller = SS_AREA();
    auto& k = ws().area(area);
    AreaState kept{area, k.recno(), k.order()};
    if (k.order_count() >= 1) k.set_order(1);
    const std::string prefix = rt::fmt::padl(std::to_string(type), 2);
    if (k.seek(Value(prefix), true))
        for (; !k.eof(); k.skip()) {
            if (static_cast<int>(field_number(k, "TYPKO")) != type) break;
            DDARADD(l, rt::fmt::padr(field_text(k, "OPIS"), width).substr(0, static_cast<std::size_t>(width)),
                    Value(rt::fmt::padr(trim_blanks(field_text(k, "KOD")), code_width)));
        }
    k.set_order(kept.order);
    if (kept.record > 0) k.go_to(kept.record);
    SR_AREA(caller);
    return l;
}

void GTPRACOW(rt::Console& c, char mode, CardValue& v, int page, const CardView& where) {
    // The register holds Tab, Ctrl+F1 and Alt+F1 while it adds or updates: the form takes them for its look-ups
    // and suggestions, and gives them back.
    struct KeysBack {
        TabKeys keys = SETTABKLAW(TabKeys{});
        ~KeysBack() { SETTABKLAW(keys); }
    } back;
    Form(c, mode, v, page, where).run();
}

void GT_PRACOW(rt::Console& c, char mode, CardValue& v, const CardView& where) {
    if (mode == 'D') {
        wizard(c, v, where);
        return;
    }
    Value p = CONTAINER(4);
    const int page = p.is_number() && p.number() >= 1 && p.number() <= 5 ? static_cast<int>(p.number()) : 1;
    if (page == 3) POKAZTEXT(c, 3, v);
    GTPRACOW(c, 'A', v, page, where);
}

bool WYSWAZATR(rt::Console& c, rt::Date hire, CardValue& v) {
    SeniorityStart s = LICZSTAZ(number_key(v.nrewid), hire);
    v.d_st = s.total;
    v.d_st_z = s.in_firm;
    Value p = CONTAINER(4);
    if (p.is_number() && static_cast<int>(p.number()) == 3) {
        const std::string colour = color_var("C_1");
        c.write_at(13, 16, PODAJSTAZ(v.d_st, today()), colour);
        c.write_at(14, 16, PODAJSTAZ(v.d_st_z, today()), colour);
    }
    return true;
}

void POKAZTEXT(rt::Console& c, int page, const CardValue& v) {
    switch (page) {
        case 2:
            // As the card shows them: "?" for a code the dictionary lacks.
            c.write_at(14, 15, code_text(13, v.zawoducz, 20));
            c.write_at(16, 15, code_text(13, v.zawodwyk, 20));
            break;
        case 3: {
            // The leave figures stay blank until recomputed.
            const std::pair<std::pair<int, int>, int> cells[] = {{{13, 76}, 2}, {{17, 34}, 10}, {{17, 48}, 2},
                                                                 {{19, 34}, 7}, {{19, 46}, 27}, {{20, 34}, 7},
                                                                 {{20, 46}, 27}};
            for (const auto& [at, width] : cells)
                c.write_at(at.first, at.second, std::string(static_cast<std::size_t>(width), ' '));
            break;
        }
        case 4: {
            AreaState caller = SS_AREA();
            int area = ws().area_of("USKARB");
            bool found = false;
            if (area != 0) {
                auto& u = ws().area(area);
                if (u.order_count() >= 1) u.set_order(1);
                found = u.seek(Value(rt::fmt::padr(v.kodus, 6)));
                ws().select(area);
            }
            if (found)
                WYSWAUSK(true);
            else
                show_missing_office();
            SR_AREA(caller);
            // The year the childcare choice counts in; the wizards draw no page values.
            show_childcare_year();
            // The calendar group's name beside its code, as the card shows it (the field writes it only when left).
            show_group_name(v.kalen);
            break;
        }
        default: break;
    }
}

std::string pay_amount_picture(rt::Date dismissed) {
    if (!dismissed.empty() && rt::fmt::year(dismissed) <= 1994) return "9,999,999,999";
    return "@E 99,999,999.99";
}

bool USTALPIC1(rt::Console& c, FormFields& gets, rt::Date dismissed) {
    const std::string pic = pay_amount_picture(dismissed);
    for (auto& g : gets) {
        const std::string n = rt::upper(g->name);
        if (n == "WYNZAS" || n == "DODFUN" || n == "PREREG") {
            g->set_picture(pic);
            g->display(c);
        }
    }
    return true;
}

void ODSWGET(rt::Console& c, FormFields& gets, const std::vector<std::string>& names) {
    for (auto& g : gets) {
        const std::string n = rt::lower(g->name);
        for (const auto& want : names)
            if (rt::lower(want) == n) {
                if (g->has_focus()) g->update_buffer();
                g->show(c);
            }
    }
}

bool SPRKODUS(rt::Console& c, BGet& g, const std::function<void(bool show)>& show) {
    const std::string code = rt::fmt::padr(text_of(g.var_get()), 6);
    int area = ws().area_of("USKARB");
    auto exists = [&](const std::string& k) {
        if (area == 0) return false;
        auto& u = ws().area(area);
        if (u.order_count() >= 1) u.set_order(1);
        return u.seek(Value(rt::fmt::padr(k, 6)));
    };
    if (exists(code)) {
        if (show) show(true);
        return true;
    }
    if (show) show(false);
    // An empty symbol names no office: a blank one is never offered for adding.
    if (blank(Value(code))) return refuse("Pole musi być wypełnione"_cp);
    if (alert(c, "Brak urzędu o symbolu "_cp + trim_blanks(code) + " !" + ";Czy chcesz go dopisać ?"_cp, {"Tak", "Nie"},
              1) != 1)
        return refuse("Brak urzędu o symbolu "_cp + trim_blanks(code));
    if (area == 0) return refuse("Brak urzędu o symbolu "_cp + trim_blanks(code));
    // The new office.
    Value f_code(rt::fmt::padr(code, 6)), f_name(std::string(30, ' ')), f_post(std::string(5, ' ')),
        f_town(std::string(20, ' ')), f_voiv(std::string(20, ' ')), f_street(std::string(25, ' ')),
        f_house(std::string(7, ' ')), f_bank(std::string(40, ' ')), f_account(std::string(40, ' ')),
        f_ledger(std::string(13, ' '));
    AlertArgs a;
    a.message = "Dopisz nowy kod do tabeli Dane Urzędu Skarbowego"_cp;
    auto add = [&](Value& var, const char* name, const char* prompt, const char* pic, const char* help_name,
                   FieldCheck valid = {}) {
        a.fields.push_back(ALERTGET(rt::GetSetBlock::of(var), name, pic, {}, std::move(valid),
                                    rt::utf8_to_cp852(prompt), {}, help_name, {}, static_cast<int>(a.fields.size()),
                                    0));
    };
    add(f_code, "KODUS", "        Symbol: ", "@K!", "usewkodus", [&](BGet& b, bool) {
        if (blank(b.var_get())) return refuse("Pole musi być wypełnione"_cp);
        if (exists(text_of(b.var_get()))) return refuse("Urząd o tym symbolu już istnieje"_cp);
        return true;
    });
    add(f_name, "NAZWAUS", "         Nazwa: ", "@K!", "usewnazwa");
    add(f_post, "KOD", "           Kod: ", "@R 99-999", "usewkod");
    add(f_town, "MIASTO", "        Miasto: ", "@K!", "usewmiasto");
    add(f_voiv, "WOJEWOD", "   Województwo: ", "@K!", "usewwojew");
    add(f_street, "ULICA", "         Ulica: ", "@K!", "usewulica");
    add(f_house, "NRDOM", "    Numer Domu: ", "@K!", "usewnrdom");
    add(f_bank, "BANK", "          Bank: ", "@K!", "usewbank");
    add(f_account, "NRRACH", "Numer Rachunku: ", "@K!", "usewrach");
    add(f_ledger, "KONTOKS", "Konto Księgowe: ", "@K!", "usewkonto");
    if (MYALERT(c, a) == 0 || c.last_key() == rt::key::Esc)
        return refuse("Brak urzędu o symbolu "_cp + trim_blanks(code));
    bool added = false;
    {
        AreaState caller = SS_AREA();
        ws().select(area);
        if (ADDREC(true)) {
            auto& u = ws().area(area);
            put_field(u, "KODUS", f_code);
            put_field(u, "NAZWAUS", f_name);
            put_field(u, "KOD", f_post);
            put_field(u, "MIASTO", f_town);
            put_field(u, "WOJEWOD", f_voiv);
            put_field(u, "ULICA", f_street);
            put_field(u, "NRDOM", f_house);
            put_field(u, "BANK", f_bank);
            put_field(u, "NRRACH", f_account);
            put_field(u, "KONTOKS", f_ledger);
            u.commit();
            u.unlock_record(u.recno());
            added = true;
        }
        SR_AREA(caller);
    }
    if (!added) return refuse("Brak urzędu o symbolu "_cp + trim_blanks(code));
    g.var_put(Value(rt::fmt::padr(text_of(f_code), std::max<std::size_t>(6, text_of(g.var_get()).size()))));
    g.update_buffer();
    if (show) show(exists(text_of(f_code)));
    return true;
}

void PODPUS(rt::Console& c, BGet& g, std::string_view title) {
    const int area = ws().area_of("USKARB");
    if (area == 0) return;
    auto& u = ws().area(area);
    DbList l;
    l.area = area;
    l.prefix = Value(std::string());
    l.header = "SYMBOL NAZWA URZĘDU SKARBOWEGO        MIASTO"_cp;
    l.display = [&u] {
        return rt::fmt::padr(field_text(u, "KODUS"), 6) + " " + rt::fmt::padr(field_text(u, "NAZWAUS"), 30) + " " +
               rt::fmt::padr(field_text(u, "MIASTO"), 20);
    };
    l.always = true;
    // Tab leaves the list to open it again in the other order (by code, by town), from the top.
    bool by_town = false, switched = false;
    l.tab_block = Value(rt::make_native_block([&switched](std::span<Value>) {
        switched = true;
        return Value(false);
    }));
    int r = 0;
    do {
        switched = false;
        l.order = by_town ? 2 : 1;
        l.search_length = by_town ? 20 : 6;
        l.search_column = by_town ? 47 : 9;
        l.title = !title.empty() ? std::string(title)
                                 : rt::fmt::padc("Podpowiedź dla pola Kod Urzędu skarbowego wg "_cp +
                                                     (by_town ? "miasta" : "kodu") + " (TAB-wg " +
                                                     (by_town ? "kodu" : "miasta") + "):",
                                                 67);
        r = MYDBLIST(c, l);
        if (switched) by_town = !by_town;
    } while (switched);
    if (r != 1 && r != 2) return;
    g.var_put(Value(rt::fmt::padr(field_text(u, "KODUS"), std::max<std::size_t>(6, text_of(g.var_get()).size()))));
    g.update_buffer();
}

void pick_insurance_code(rt::Console& c, BGet& g, int list) {
    pick_insurer_code(
        c, g, list,
        list == 22 ? "Podpowiedź dla pola Kod oddziału NFZ:"_cp : "Podpowiedź dla pola Kod tytułu ubezpieczenia:"_cp);
}

void pick_calendar_group(rt::Console& c, BGet& g) {
    const int area = ws().area_of("KALENGR");
    if (area == 0) return;
    auto& k = ws().area(area);
    DbList l;
    l.area = area;
    l.order = 1;
    l.header = "GRUPA  OPIS GRUPY";
    l.title = "Podpowiedź dla pola Kalendarz Grupa:"_cp;
    l.display = [&k] { return rt::fmt::padr(field_text(k, "GRUPA"), 6) + " " + field_text(k, "NAZWA"); };
    l.always = true;
    const std::size_t width = text_of(g.var_get()).size();
    MYDBDEFAULT(
        c, g,
        [&k, width] {
            const std::string code = rt::fmt::trim_blanks(field_text(k, "GRUPA"));
            return Value(width > 0 ? rt::fmt::padr(code, width).substr(0, width) : code);
        },
        l);
}

}  // namespace hr
