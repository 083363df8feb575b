/*
 * Shows the insurance forms on the console for correction and hands the values back only when they
 * are accepted. Each paged dialog copies the form, and its page function builds a Page whose
 * fields are bound by reference to the texts of that copy; read() draws the page, edits it and
 * returns the key that run_form_pages() goes on. The copy lives outside the page function, so
 * entries survive a move between pages although the page is built anew. After the last page the
 * accept function works on the copy, and only then is the caller's form overwritten. The group
 * version of ZUA is a single alert dialog that writes a few texts straight into the form.
 */
#include "declarations/zus_dialogs.hpp"

#include <memory>

#include "common/values.hpp"
#include "employees/dictionaries/code_checks.hpp"
#include "employees/dictionaries/code_picker.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "screen/forms/form_pages.hpp"
#include "screen/forms/form_reader.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

// A form's yes/no text ("true"/"false") as a check box, its text after the box or before it.
BGetRef yes_no_box(int row, int col, std::string text, std::string& var, CheckBoxText where = CheckBoxText::After,
                   FieldCheck when = {}) {
    // The closures hold `var` by reference, so it must outlive the field. A text that yes() does
    // not take as a yes shows an empty box, and the first press turns it into "true"; a press
    // never leaves anything but "true" or "false".
    ButtonSpec b;
    b.display = [&var] { return std::string(yes(var) ? "[X]" : "[ ]"); };
    b.action = [&var](BGet&) {
        var = yes(var) ? "false" : "true";
        return Value(true);
    };
    b.kind = ButtonKind::CheckBox;
    b.row = row;
    b.col = col;
    b.when = std::move(when);
    // The text is set on the finished field because its place decides the slot: the prompt stands
    // before the box, the description after it.
    BGetRef g = BUTTONNEW(std::move(b));
    (where == CheckBoxText::Before ? g->ext.prompt : g->ext.description) = std::move(text);
    return g;
}

// One screen page of a form: labels, fields bound to the form's texts, check boxes and radio buttons.
class Page {
public:
    // The fields refer to the texts given to them and the radio buttons to the page itself, so
    // both must stay in place until read() has returned.
    explicit Page(rt::Console& c) : c_(c) {}

    // Labels are only collected here and are handed over for drawing in read().
    void label(int row, int col, std::string text) { labels_.push_back({row, col, std::move(text)}); }

    // The text is read and written through `var` directly, without a buffer of the page's own; a
    // value that is not text is stored as an empty one. The returned field lets the caller add to
    // it, as code() does with its check and its picker.
    BGet& text(int row, int col, std::string prompt, std::string& var, std::string picture = {}) {
        auto g = ALERTGET(rt::GetSetBlock([&var] { return Value(var); },
                                          [&var](const Value& v) { var = v.is_text() ? v.text() : std::string(); }),
                          "ZUS", std::move(picture), {}, {}, std::move(prompt), {}, {}, {}, row, col);
        f_.push_back(g);
        return *g;
    }
    // A date held as "YYYY-MM-DD", edited as a date.
    BGet& date(int row, int col, std::string prompt, std::string& var) {
        // The form's text stays the only store: it is turned into a date whenever the field asks
        // for its value and back into text whenever one is put. A value that is not a date is
        // written as an empty date.
        auto g =
            ALERTGET(rt::GetSetBlock([&var] { return Value(C2DATA(var)); },
                                     [&var](const Value& v) { var = DDATAXML(v.is_date() ? v.date() : rt::Date()); }),
                     "ZUSDATA", {}, {}, {}, std::move(prompt), {}, {}, {}, row, col);
        f_.push_back(g);
        return *g;
    }
    BGet& date(int row, int col, std::string prompt, Value& var) {
        // Edits the Value itself with no conversion to text, for dates that are not among the
        // form's texts, such as the period in DANEZUA().
        auto g = ALERTGET(rt::GetSetBlock::of(var), "ZUSDATA", {}, {}, {}, std::move(prompt), {}, {}, {}, row, col);
        f_.push_back(g);
        return *g;
    }
    // A yes/no text as a check box; the text after the box, or before it.
    BGet& check(int row, int col, std::string text, std::string& var, CheckBoxText where = CheckBoxText::After,
                FieldCheck when = {}) {
        BGetRef g = yes_no_box(row, col, std::move(text), var, where, std::move(when));
        f_.push_back(g);
        return *g;
    }
    // One radio button of a group held in `var`: chosen when var is `value`.
    void radio(int row, int col, std::string text, std::string& var, std::string value) {
        ButtonSpec s;
        s.kind = ButtonKind::Radio;
        s.row = row;
        s.col = col;
        // The comparison is exact: a `var` that equals none of the group's values, an empty text
        // against " " for instance, leaves every button of the group unmarked.
        s.display = [&var, value] { return var == value ? std::string("(\x07)") : std::string("( )"); };
        s.action = [this, &var, value](BGet&) {
            var = value;
            // Choosing one button must also clear the mark of the one chosen before. The buttons
            // do not know their group, so the whole page is shown again and each display compares
            // with `var` anew; fields added after this button are included, as f_ is read at the
            // press.
            for (auto& g : f_) g->show(c_);
            return Value();
        };
        BGetRef g = BUTTONNEW(std::move(s));
        g->ext.description = std::move(text);
        f_.push_back(g);
    }
    // The first `width` characters of a text (the rest stays as it is).
    BGet& text_prefix(int row, int col, std::string prompt, std::string& var, std::size_t width,
                      std::string picture = {}) {
        // Only the front of the text is edited, and padding keeps the rest in its position. With
        // width 4 and "011000" the field shows "0110"; entering "05" stores "05  " followed by the
        // old "00", so "05  00". A text no longer than the width has no rest and ends up exactly
        // `width` characters long.
        auto g = ALERTGET(rt::GetSetBlock([&var, width] { return Value(rt::fmt::padr(var, width).substr(0, width)); },
                                          [&var, width](const Value& v) {
                                              const std::string t = v.is_text() ? v.text() : std::string();
                                              var = rt::fmt::padr(t, width).substr(0, width) +
                                                    (var.size() > width ? var.substr(width) : std::string());
                                          }),
                          "ZUS", std::move(picture), {}, {}, std::move(prompt), {}, {}, {}, row, col);
        f_.push_back(g);
        return *g;
    }
    // A choice of a few values in a drop-down list: {label, value}.
    void drop(int row, int col, std::string prompt, std::string& var,
              const std::vector<std::pair<std::string, std::string>>& items) {
        DropList l;
        for (const auto& [label, value] : items) DDARADD(l, label, Value(value));
        // A value that is not text is stored as one blank, not as an empty text, because the empty
        // choice of the list in DANEZCNA() has the value " ".
        BGetRef g = dropdown_button(std::move(l),
                                    rt::GetSetBlock([&var] { return Value(var); },
                                                    [&var](const Value& v) { var = v.is_text() ? v.text() : " "; }),
                                    row, col);
        g->ext.prompt = std::move(prompt);
        f_.push_back(g);
    }
    // A code of the insurer's dictionary of the type: checked when not empty (or, with `only_changed`, when changed
    // on the page), with its picker.
    BGet& code(int row, int col, std::string prompt, std::string& var, int type, std::string hint,
               bool only_changed = false, std::size_t width = 0) {
        // With a width the check and the picker work on the prefix alone, since the field's value
        // is then only those characters.
        BGet& g = width > 0 ? text_prefix(row, col, std::move(prompt), var, width, "@!")
                            : text(row, col, std::move(prompt), var, "@!");
        // The closures take the console's address rather than `this`, so they do not depend on the
        // page.
        rt::Console* c = &c_;
        g.valid_check = [c, type, only_changed](BGet& b, bool) {
            // A blank code passes without a look-up, so a code can be cleared. With `only_changed`
            // a code that was filled in beforehand passes too, and cannot hold the user on the
            // page until it is edited.
            if (rt::fmt::alltrim(b.var_get().is_text() ? b.var_get().text() : std::string()).empty()) return true;
            if (only_changed && !b.changed_in_form) return true;
            return SPRKODZUS(*c, type, b, std::nullopt);
        };
        g.ext.value = [c, type, hint](BGet& b, bool) { pick_insurer_code(*c, b, type, hint); };
        return g;
    }

    // Draws the page (the insured person named on the key line) and reads it; the key it was left with.
    int read(const std::string& title, const std::string& who = {}) {
        // `who` may be held by reference although callers pass a temporary: that lives until the
        // whole call has ended.
        return read_form_page(c_, title, labels_, f_, [this, &who] {
            // The key line above the message line (the form's help and refusals use the last row).
            const int keys = c_.maxrow() - 1, cols = c_.maxcol() + 1;
            c_.write_at(keys, 1, "Esc");
            c_.write_at(keys, 5, "- rezygnacja z aktualizacji"_cp);
            // On a screen of 80 columns at most 39 characters are written, in columns 40 to 78, so
            // the last column stays free. The max() keeps a narrow screen from giving a negative
            // length, which as a size would mean no limit.
            if (!who.empty()) c_.write_at(keys, 40, who.substr(0, static_cast<std::size_t>(std::max(0, cols - 41))));
        });
    }

private:
    rt::Console& c_;
    FormFields f_;
    std::vector<FormLabel> labels_;
};

// Turns a flag into the text that yes_no_box() toggles; the dialogs read it back with yes().
std::string yes_text(bool b) { return b ? "true" : "false"; }

// The insured person: surname, first name and PESEL.
std::string insured(const FormSection<7>& s) {
    // The PESEL is added only when there is one, so its caption never stands alone.
    std::string who = std::string(rt::fmt::alltrim(s[5])) + " " + std::string(rt::fmt::alltrim(s[6]));
    if (!rt::fmt::alltrim(s[1]).empty()) who += "  PESEL: " + std::string(rt::fmt::alltrim(s[1]));
    return who;
}

// Postcode, town, commune, street, house, flat, phone, foreign postcode under a heading.
void address_block(Page& p, int row, const std::string& heading, FormSection<8>& s) {
    // Takes five rows, from `row` to row + 4; callers must start the next block at row + 5 or
    // later.
    p.label(row, 1, heading);
    p.text(row + 1, 1, "Kod:     ", s[1], "@R 99-999");
    p.text(row + 1, 20, "Miejscowość: "_cp, s[2]);
    p.text(row + 2, 1, "Gmina:   ", s[3]);
    p.text(row + 2, 39, "Ulica:   ", s[4]);
    p.text(row + 3, 1, "Nr domu: ", s[5]);
    p.text(row + 3, 20, "Nr lokalu: ", s[6]);
    p.text(row + 3, 40, "Telefon: ", s[7]);
    p.text(row + 4, 1, "Zagr.kod: ", s[8]);
}

// The correspondence address.
void correspondence_block(Page& p, int row, FormSection<9>& s) {
    // Also five rows, but the nine texts are ordered differently from address_block(): there is no
    // commune, and the post office box and the e-mail address are added.
    p.label(row, 1, "XIV. ADRES DO KORESPONDENCJI");
    p.text(row + 1, 1, "Kod:   ", s[1], "@R 99-999");
    p.text(row + 1, 20, "Miejscowość: "_cp, s[2]);
    p.text(row + 2, 1, "Ulica: ", s[3]);
    p.text(row + 2, 40, "Nr domu: ", s[4]);
    p.text(row + 2, 58, "Nr lokalu: ", s[5]);
    p.text(row + 3, 1, "Skrytka pocztowa: ", s[6]);
    p.text(row + 3, 26, "Telefon: ", s[7]);
    p.text(row + 3, 49, "Zagr.kod: ", s[8]);
    p.text(row + 4, 1, "Adres poczty elekronicznej: ", s[9]);
}

// Kept in UTF-8, because its users convert it when they build the box; a text passed in its place
// must not carry the _cp suffix, or it would be converted twice.
const char* const kIdentifierBox = " Dodatkowy identyfikator (dowód osobisty, paszport)";

// The identifier box: offered only under its condition.
void identifier_box(Page& p, int row, std::string& box, const IdentifierSource& id, const char* text = kIdentifierBox) {
    // The condition is asked once, when the page is built, and held by value, so the check does
    // not refer to the form.
    const bool enabled = id.box_enabled();
    p.check(row, 1, rt::utf8_to_cp852(text), box, CheckBoxText::After, [enabled](BGet&, bool) { return enabled; });
}

// Edits local copies and touches the form and `identifier` only after the dialog returns 1; any
// other answer leaves both as they were. Only the registration, the choice and the date of filling
// are changed in the form.
bool zua_group_dialog(rt::Console& c, ZuaForm& f, bool& identifier) {
    std::string registration = f.ZUA1[1], choice = f.ZUA1[3], box = yes_text(identifier);
    Value filled(C2DATA(f.ZUA15[1]));
    FormFields fields;
    auto add_check = [&fields](int row, std::string text, std::string& var) {
        fields.push_back(yes_no_box(row, 0, std::move(text), var));
    };
    add_check(0, " zgłoszenie do ubezpieczeń"_cp, registration);
    const std::pair<const char*, const char*> radios[] = {
        {" ", " zgłoszenie "}, {"1", " zmiana danych"}, {"2", " korekta danych"}};
    // The rows follow from this counter: the registration box is on row 0, the three radio buttons
    // on 1 to 3, the identifier box on 4, the date on 6 and the two buttons on 8. Another radio
    // button moves everything below it down.
    int row = 1;
    for (auto [value, text] : radios) {
        ButtonSpec s;
        s.kind = ButtonKind::Radio;
        s.row = row++;
        s.col = 2;
        s.display = [&choice, v = std::string(value)] { return choice == v ? std::string("(\x07)") : "( )"; };
        // `fields` is held by reference so that a press also redraws the fields added after this
        // button; `v` is a copy, as the loop's variable is gone by then.
        s.action = [&choice, &fields, v = std::string(value)](BGet&) {
            choice = v;
            for (auto& g : fields) g->show(rt::console());
            return Value();
        };
        BGetRef g = BUTTONNEW(std::move(s));
        g->ext.description = rt::utf8_to_cp852(text);
        fields.push_back(g);
    }
    add_check(row++, rt::utf8_to_cp852(kIdentifierBox), box);
    fields.push_back(ALERTGET(rt::GetSetBlock::of(filled), "ZUSDATA", {}, {}, {}, "Data wypełnienia dokumentu: "_cp, {},
                              {}, {}, row + 1, 0));
    fields.push_back(BUTTONOK({}, "", row + 3, 0));
    fields.push_back(BUTTONCANCEL({}, "", row + 3, 8));
    AlertArgs a;
    a.message = "Dane do formularza ZUA";
    a.fields.assign(fields.begin(), fields.end());
    if (MYALERT(c, a) != 1) return false;
    // The registration counts only together with the plain choice " ". With the box checked and
    // "1" or "2" chosen, the form gets "false" here and the choice on the next line.
    f.ZUA1[1] = yes(registration) && choice == " " ? "true" : "false";
    f.ZUA1[3] = choice;
    f.ZUA15[1] = DDATAXML(filled.is_date() ? filled.date() : rt::Date());
    identifier = yes(box);
    return true;
}

}  // namespace

// For a single employee everything is edited in copies, the identifier box and the period
// included, so Esc on whichever page leaves `f` and `identifier` alone.
bool DANEZUA(rt::Console& c, ZuaForm& f, bool single, bool& identifier) {
    if (!single) return zua_group_dialog(c, f, identifier);
    ZuaForm v = f;
    std::string box = yes_text(identifier);
    // The period is taken out of the form as two dates, edited on page 2 and handed back through
    // accept_zua(); the page fields never write it into the form themselves.
    auto [from, to] = zua_period(f);
    Value period_from(from), period_to(to);
    const std::string title = "Pobranie danych do zgłoszenia do ubezpieczenia ZUS ZUA - str. "_cp;
    const bool ok = run_form_pages(c, 3, [&](int page) {
        Page p(c);
        if (page == 1) {
            p.date(1, 1, "Data wypełnienia: "_cp, v.ZUA15[1]);
            p.label(3, 1, "I. DANE ORGANIZACYJNE");
            p.check(4, 1, " zgłoszenie do ubezpieczeń"_cp, v.ZUA1[1]);
            p.radio(5, 3, " zgłoszenie "_cp, v.ZUA1[3], " ");
            p.radio(5, 22, " zmiana danych", v.ZUA1[3], "1");
            p.radio(5, 43, " korekta danych", v.ZUA1[3], "2");
            p.label(7, 1, "III. DANE IDENTYFIKACYJNE OSOBY ZGŁASZANEJ DO UBEZPIECZEŃ"_cp);
            identifier_box(p, 8, box, v.id);
            p.label(10, 1, "VI. DANE O OBOWIĄZKOWYCH UBEZPIECZENIACH SPOŁECZNYCH"_cp);
            p.date(11, 1, "Data powstania obowiązku ubezpieczeń:   "_cp, v.ZUA6[2]);
            p.label(12, 1, "Osoba zgłaszana podlega ubezpieczeniom: "_cp);
            p.check(13, 3, " emerytalnemu", v.ZUA6[3]);
            p.check(13, 22, " rentowemu", v.ZUA6[4]);
            p.check(13, 38, " chorobowemu", v.ZUA6[5]);
            p.check(13, 56, " wypadkowemu", v.ZUA6[6]);
            p.label(15, 1, "VII. DANE O OBOWIĄZKOWYM UBEZPIECZENIU ZDROWOTNYM"_cp);
            p.date(16, 1, "Data powstania obowiązku ubezpieczenia: "_cp, v.ZUA7[1]);
        } else if (page == 2) {
            p.label(1, 1, "VIII. DANE O DOBROWOLNYCH UBEZPIECZENIACH SPOŁECZNYCH"_cp);
            p.label(2, 1, "Wnoszę o objęcie ubezpieczeniami: "_cp);
            const char* const kinds[] = {"emerytalnym     ", "rentowymi       ", "chorobowym      "};
            for (int i = 0; i < 3; ++i) {
                // The flags and dates alternate in ZUA8: i = 0 uses texts 1 and 2, i = 1 uses 3
                // and 4, i = 2 uses 5 and 6. The captions are padded to 16 characters so that the
                // boxes line up.
                p.check(3 + i, 3, kinds[i], v.ZUA8[1 + 2 * i], CheckBoxText::Before);
                // The look-up and the default offer the first day the voluntary insurances could start.
                p.date(3 + i, 26, "Od dnia: ", v.ZUA8[2 + 2 * i]).ext.value = [](BGet& g, bool) {
                    g.var_put(Value(rt::Date::from_ymd(1999, 1, 1)));
                    // var_put() goes through the field's setter into the form's text; the buffer
                    // being edited has to be refreshed from it to show the new date.
                    g.update_buffer();
                };
            }
            p.label(7, 1, "IX. DANE O DOBROWOLNYM UBEZPIECZENIU ZDROWOTNYM");
            p.date(8, 1, "Data rozpocz.ubezpieczenia: ", v.ZUA9[1]);
            p.label(10, 1, "X. INNE DANE O OSOBIE ZGŁASZANEJ DO UBEZPIECZEŃ"_cp);
            // The number is the type of the dictionary and serves both the check and the picker,
            // so it has to match the hint and the field.
            p.code(11, 1, "Kod wykonywanego zawodu: ", v.ZUA10[5], 13,
                   "Podpowiedź dla pola Kod wykonywanego zawodu:"_cp);
            p.code(12, 1, "Praca w szczególnych warunkach Kod: "_cp, v.ZUA10[9], 25,
                   "Podpowiedź dla pola Kod pracy w szczególnych warunkach:"_cp);
            p.date(12, 45, "Okres: ", period_from);
            p.date(12, 62, " - ", period_to);
            p.label(14, 1, "XI. DANE O ODDZIALE NFZ");
            // Checked only when changed, so a branch code already in the form does not keep the
            // user on this page.
            p.code(14, 30, "Kod: ", v.ZUA11[1], 22, "Podpowiedź dla pola Kod oddziału NFZ:"_cp, true);
            address_block(p, 16, "XII. ADRES ZAMELDOWANIA NA STAŁE MIEJSCE POBYTU"_cp, v.ZUA12);
        } else {
            address_block(p, 1, "XIII. ADRES ZAMIESZKANIA", v.ZUA13);
            correspondence_block(p, 7, v.ZUA14);
        }
        // The key is returned as it came; run_form_pages() decides from it which page follows.
        return p.read(title + std::to_string(page), insured(v.ZUA3));
    });
    if (!ok) return false;
    // Set before the acceptance because accept_zua() is given the box's new value.
    identifier = yes(box);
    accept_zua(v, identifier, date_of(period_from), date_of(period_to));
    f = v;
    return true;
}

bool DANEZZA(rt::Console& c, ZzaForm& f) {
    ZzaForm v = f;
    // No flag comes from the caller here: the box starts checked exactly when the form's
    // identifier source allows it.
    std::string box = yes_text(v.id.box_enabled());
    const std::string title = "Pobranie danych do zgłoszenia do ubezpieczenia ZUS ZZA - str. "_cp;
    const bool ok = run_form_pages(c, 2, [&](int page) {
        Page p(c);
        if (page == 1) {
            p.date(1, 1, "Data wypełnienia: "_cp, v.ZZA12[1]);
            p.label(3, 1, "I. DANE ORGANIZACYJNE");
            p.radio(4, 3, " zgłoszenie "_cp, v.ZZA1[2], " ");
            p.radio(4, 22, " zmiana danych", v.ZZA1[2], "1");
            p.radio(4, 43, " korekta danych", v.ZZA1[2], "2");
            p.label(6, 1, "III. DANE IDENTYFIKACYJNE OSOBY ZGŁASZANEJ DO UBEZPIECZENIA"_cp);
            identifier_box(p, 7, box, v.id);
            p.label(9, 1, "V. TYTUŁ UBEZPIECZENIA"_cp);
            // The insurer's four characters; the pension and disability digits stay as filled.
            p.code(10, 1, "Kod tytułu ubezpieczenia: "_cp, v.ZZA5[1], 21,
                   "Podpowiedź dla pola Kod tytułu ubezpieczenia:"_cp, false, 4);
            p.code(11, 1, "Kod wykonywanego zawodu: ", v.ZZA5[2], 13,
                   "Podpowiedź dla pola Kod wykonywanego zawodu:"_cp);
            p.label(13, 1, "VI. DANE O OBOWIĄZKOWYM UBEZPIECZENIU ZDROWOTNYM"_cp);
            p.date(14, 1, "Data powstania obowiązku ubezpieczenia: "_cp, v.ZZA6[1]);
            p.label(16, 1, "VII. DANE O DOBROWOLNYM UBEZPIECZENIU ZDROWOTNYM");
            p.date(17, 1, "Data rozpoczęcia ubezpieczenia: "_cp, v.ZZA7[1]);
            p.label(19, 1, "VIII. DANE O ODDZIALE NFZ");
            p.code(19, 30, "Kod: ", v.ZZA8[1], 22, "Podpowiedź dla pola Kod oddziału NFZ:"_cp, true);
        } else {
            // The three blocks of five rows fill rows 1 to 5, 7 to 11 and 13 to 17, with one empty
            // row between them.
            address_block(p, 1, "XII. ADRES ZAMELDOWANIA NA STAŁE MIEJSCE POBYTU"_cp, v.ZZA9);
            address_block(p, 7, "XIII. ADRES ZAMIESZKANIA", v.ZZA10);
            correspondence_block(p, 13, v.ZZA11);
        }
        return p.read(title + std::to_string(page), insured(v.ZZA3));
    });
    if (!ok) return false;
    accept_zza(v, yes(box));
    f = v;
    return true;
}

bool DANEZWUA(rt::Console& c, ZwuaForm& f) {
    ZwuaForm v = f;
    std::string box = yes_text(v.id.box_enabled());
    // The form keeps a yes/no text, but two radio buttons need one text with two values. "K"
    // stands for the correction and "W" for the deregistration, and the choice goes back as a flag
    // in accept_zwua().
    std::string choice = yes(v.ZWUA1[4]) ? "K" : "W";
    const bool ok = run_form_pages(c, 1, [&](int) {
        Page p(c);
        p.date(1, 1, "Data wypełnienia: "_cp, v.ZWUA6[1]);
        p.radio(3, 3, " wyrejestrowanie z ubezpieczeń"_cp, choice, "W");
        p.radio(4, 3, " korekta danych o wyrejestrowaniu", choice, "K");
        p.label(6, 1, "III. DANE IDENTYFIKACYJNE OSOBY WYREJESTROWANEJ Z UBEZPIECZEŃ"_cp);
        identifier_box(p, 7, box, v.id);
        p.label(9, 1, "IV.  WYREJESTROWANIE Z UBEZPIECZEŃ:"_cp);
        p.date(10, 1, "Od dnia ", v.ZWUA4[3]);
        p.code(11, 1, "Kod przyczyny wyrejestrowania ", v.ZWUA4[4], 8,
               "Podpowiedź dla pola Kod przyczyny wyrejestrowania:"_cp);
        return p.read("Pobranie danych do wyrejestrowania z ubezpieczeń ZUS ZWUA"_cp, insured(v.ZWUA3));
    });
    if (!ok) return false;
    accept_zwua(v, choice == "K", yes(box));
    f = v;
    return true;
}

bool DANEZCNA(rt::Console& c, ZcnaForm& f, std::vector<ZcnaMember>& members) {
    ZcnaForm v = f;
    // The members are edited in a copy as well, so Esc drops the changes to them together with
    // those to the form.
    std::vector<ZcnaMember> m = members;
    std::string box = yes_text(v.id.box_enabled());
    // Rounded up: three members need two pages. An empty list still gets one page, on which the
    // date and the identifier box can be edited.
    const int pages = std::max(1, static_cast<int>((m.size() + 1) / 2));
    const std::string title = "Pobranie danych do zgłoszenia do ubezpieczenia ZUS ZCNA - str. "_cp;
    const bool ok = run_form_pages(c, pages, [&](int page) {
        Page p(c);
        // Page 1 gives its first rows to the date and the identifier box, so its members start on
        // row 4 instead of 2.
        int row = 2;
        if (page == 1) {
            p.date(1, 1, "Data wypełnienia: "_cp, v.ZCNA6[1]);
            identifier_box(p, 2, box, v.id, " Dodatkowy identyfikator (dow.os.,paszport)");
            row = 4;
        }
        for (int k = 0; k < 2; ++k) {
            // The second member of page 2 has index 3. With an odd number of members the last page
            // stops after one.
            const std::size_t i = static_cast<std::size_t>((page - 1) * 2 + k);
            if (i >= m.size()) break;
            // The fields bind to this element, so the list must not grow or shrink while the page
            // is open.
            ZcnaMember& x = m[i];
            const std::string head = "DANE O CZŁONKU RODZINY UPRAWNIONYM DO ŚWIADCZEŃ Z UBEZP. ZDROWOTNEGO"_cp;
            p.label(row, 1, k == 0 ? "A. " + head : head);
            p.label(row + 1, 1,
                    std::string(rt::fmt::alltrim(x[7])) + " " + std::string(rt::fmt::alltrim(x[8])) + "  " +
                        DDATAXML(C2DATA(x[9])));
            p.radio(row + 1, 42, " Zgłoszenie"_cp, x[1], "1");
            p.radio(row + 1, 58, " Wyrejestrowanie", x[1], "2");
            p.date(row + 2, 1, "Data uprawnień: "_cp, x[2]);
            // PESEL and NIP are labels, like the name above: shown to tell the members apart, but
            // not open to change.
            p.label(row + 2, 30, "PESEL: " + x[3]);
            p.label(row + 2, 50, "NIP: " + x[4]);
            p.drop(row + 3, 1, "Rodz. ", x[5], {{"        ", " "}, {"dow.os. ", "1"}, {"paszport", "2"}});
            p.text(row + 3, 20, "Seria i nr:  ", x[6], "@!");
            p.check(row + 3, 44, "Wspólne gosp. "_cp, x[11], CheckBoxText::Before);
            p.code(row + 4, 1, "St.niepełnospr.:  "_cp, x[12], 24,
                   "Podpowiedź dla pola Kod stopnia niepełnosprawności:"_cp);
            p.text(row + 4, 24, "Zagr.kod: ", x[20]);
            p.label(row + 5, 1, "B. ADRES ZAMIESZKANIA");
            p.text(row + 5, 24, "Kod: ", x[13], "@R 99-999");
            p.text(row + 5, 37, "Miejscowość: "_cp, x[14]);
            p.text(row + 6, 1, "Gmina: ", x[15]);
            p.text(row + 6, 36, "Ulica: ", x[16]);
            p.text(row + 7, 1, "Nr domu: ", x[17]);
            p.text(row + 7, 19, "Nr lokalu: ", x[18]);
            p.text(row + 7, 39, "Telefon: ", x[19]);
            // A member takes eight rows and one stays empty. On page 1 they start on rows 4 and
            // 13, the second ending on 20; on later pages on 2 and 11.
            row += 9;
        }
        return p.read(title + std::to_string(page), insured(v.ZCNA3));
    });
    if (!ok) return false;
    // Both copies are converted before either is handed back, so the caller gets the form and its
    // members from the same acceptance.
    accept_zcna(v, m, yes(box));
    f = v;
    members = m;
    return true;
}

}  // namespace hr
