/*
 * Turns report text into calls on a printer object. Report text is first converted to the object's
 * character set, then cut into pieces, and each piece is written before the tokens that followed
 * it are carried out, so a style change takes effect where it stood in the text. Form text enters
 * after the conversion step. The free functions look up their target anew on each call, so they
 * follow a change of the current printer.
 */
#include "printing/printer_text.hpp"

#include <cstdlib>

#include "common/cpxchange.hpp"
#include "printing/printer_module.hpp"
#include "printing/std_printer.hpp"
#include "runtime/console/console.hpp"
#include "runtime/console/device.hpp"
#include "runtime/text/codepage.hpp"
#include "screen/dialogs/dialog.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

// HTML text stays in code page 852 here because the virtual Win_DOTPrn converts it only in send(),
// where it can still count the original characters.
std::string to_printer_charset(std::string_view cp852, int set) {
    if (cp852.empty()) return std::string(cp852);
    switch (set) {
        case charset::kOem:
        case charset::kHtml: return std::string(cp852);
        case charset::kMazovia: return CPXCHANGE(cp852, kCp852, kCpMazovia);
        case charset::kOverstrike: return CPXCHANGE(cp852, kCp852, kCpOverstrike);
        default: return CPXCHANGE(cp852, kCp852, kCpWin1250);
    }
}

// "ab~~BON   cd~~BOFF" gives two pieces: "ab" with "~~BON   ", and "cd" with "~~BOFF  " after
// padding. Text that begins with a token gives a first piece with empty text.
std::vector<TextPiece> WINCONVERT(std::string_view text) {
    std::vector<TextPiece> pieces;
    std::string_view rest = text;
    for (;;) {
        const std::size_t at = rest.find("~~");
        if (at == std::string_view::npos) break;
        TextPiece piece{std::string(rest.substr(0, at)), {}};
        rest.remove_prefix(at);
        while (rest.starts_with("~~")) {
            // remove_prefix past the end is undefined, so a last token takes only the characters
            // that are left.
            const std::size_t n = std::min<std::size_t>(8, rest.size());
            piece.tokens.emplace_back(rest.substr(0, n));
            // A token that ends the text lost its blanks to a trimmed line ("...~~BOFF"): it is the same token.
            piece.tokens.back().resize(8, ' ');
            rest.remove_prefix(n);
        }
        pieces.push_back(std::move(piece));
    }
    // Empty input still yields one empty piece, so the result has at least one element.
    if (!rest.empty() || pieces.empty()) pieces.push_back({std::string(rest), {}});
    return pieces;
}

namespace {

// The density of a "~~W" token: the number in characters 4-5; 0 when they hold no positive number.
double token_density(std::string_view token) {
    // The caller has matched "~~W", so size() - 3 cannot wrap below zero. "~~W17   " gives "17"
    // and a density of 17; "~~W     " gives two blanks, which atoi reads as 0.
    const std::string digits(token.substr(3, std::min<std::size_t>(2, token.size() - 3)));
    const int n = std::atoi(digits.c_str());
    return n > 0 ? n : 0;
}

double config_number(int item) {
    const Value& v = printer_module().item(item);
    return v.is_number() ? v.number() : 0;
}

}  // namespace

// Fixed tokens are compared with their trailing blanks, so callers must pass all 8 characters.
// WINCONVERT yields only "~~" tokens; the plain "\r\n" and "\f\r" forms can come in through direct
// calls such as PRNOUTCODE.
void carry_out_token(PrinterObject& o, std::string_view t) {
    if (t.empty()) return;
    if (t == "~~NL    " || t == "\r\n") {
        o.new_line();
    } else if (t == "~~NP    " || t == "\f\r") {
        o.new_page();
        // The report's rows start at 1 on a new page, as after a page head.
        if (output_routing().printer_in_use() == &o) {
            WINSETPRC(1, o.pcol());
        } else {
            // An object the routing is not using is moved directly. On Win_DOTPrn new_page has
            // left the row at 0, so this sends one new-line code.
            o.wset_prc(1, o.pcol());
        }
    } else if (t.starts_with("~~W")) {
        // "~~W10   " ... "~~W20   " and any other density; a token without a positive number changes nothing.
        if (const double cpi = token_density(t); cpi > 0) o.set_font(font_density(cpi));
    } else if (t == "~~BON   ") {
        o.bold(800);
    } else if (t == "~~BOFF  ") {
        o.bold(0);
    } else if (t == "~~DWON  ") {
        o.dbl_width(true);
    } else if (t == "~~DWOFF ") {
        o.dbl_width(false);
    } else if (t == "~~ION   ") {
        o.italic(true);
    } else if (t == "~~IOFF  ") {
        o.italic(false);
    } else if (t == "~~ULON  ") {
        o.underline(true);
    } else if (t == "~~ULOFF ") {
        o.underline(false);
    } else if (t == "~~SPSON ") {
        o.super_script(true);
    } else if (t == "~~SPSOFF") {
        o.super_script(false);
    } else if (t == "~~SBSON ") {
        o.sub_script(true);
    } else if (t == "~~SBSOFF") {
        o.sub_script(false);
    } else if (t.starts_with("~~SF") && t.size() >= 6) {
        // The two characters after "~~SF" are byte values, not digits: bytes 10 and 17 mean 10
        // points at 17 characters per inch. The unsigned casts keep bytes above 127 from turning
        // negative.
        o.set_font(font_size(static_cast<unsigned char>(t[4]), static_cast<unsigned char>(t[5])));
    } else if (t == "~~DSF   ") {
        o.set_font(font_size(config_number(prn::kPoints), config_number(prn::kCpi)));
    } else if (t.starts_with("~~CF") && t.size() >= 7) {
        // Three raw bytes scaled to 0..1: 255, 51, 0 become 1, 0.2 and 0.
        o.fill_colour(static_cast<unsigned char>(t[4]) / 255.0, static_cast<unsigned char>(t[5]) / 255.0,
                      static_cast<unsigned char>(t[6]) / 255.0);
    } else if (t == "~~DCF   ") {
        o.fill_colour(0, 0, 0);
    } else if (t == "~~DRAFT ") {
        o.print_quality(300);
    }
    // "~~CR    ", "~~SNSRF ", "~~ORATOR" and anything else: nothing.
}

void write_pieces(PrinterObject& o, std::string_view text) {
    for (const TextPiece& piece : WINCONVERT(text)) {
        o.text_out(piece.text);
        for (const std::string& token : piece.tokens) carry_out_token(o, token);
    }
}

void PrinterObject::out(std::string_view cp852) { write_pieces(*this, to_printer_charset(cp852, char_set())); }

void PrinterObject::out_pict(const Value& value, std::string_view picture) {
    if (value.is_text()) {
        // The picture works on code page 852 ("@!" upper-cases its letters), so it goes first.
        write_pieces(*this, to_printer_charset(rt::devout_pict_text(value, picture), char_set()));
    } else {
        // Values that are not text go out as formatted, with no conversion and no search for
        // tokens.
        text_out(rt::devout_pict_text(value, picture));
    }
}

void PrinterObject::form_out(std::string_view text) { write_pieces(*this, text); }

PrinterObject* text_target() {
    if (PrinterObject* p = printer_module().printer().get()) return p;
    // The cast gives null both when no PDF output is set and when it is not a PrinterObject.
    return dynamic_cast<PrinterObject*>(output_routing().pdf_output().get());
}

void KS2METHOD(std::string_view token) {
    if (PrinterObject* p = text_target()) carry_out_token(*p, token);
}

namespace {
PrinterObject* target_or_alert() {
    PrinterObject* p = text_target();
    if (!p) alert(rt::console(), "Brak zdefiniowanej drukarki"_cp);
    return p;
}
}  // namespace

void PRNDEVOUT(const Value& value) {
    if (PrinterObject* p = target_or_alert()) p->out(rt::devout_text(value));
}

void PRNDEVOUTPICT(const Value& value, std::string_view picture) {
    if (PrinterObject* p = target_or_alert()) p->out_pict(value, picture);
}

void FRMPRNDEVOUT(std::string_view text) {
    if (PrinterObject* p = target_or_alert()) p->form_out(text);
}

void PRNOUTCODE(int n) { KS2METHOD(printer_module().code(n)); }

void PRNDRAWBMP(std::string_view file, double col, double row, double width_cols, double height_rows) {
    PrinterObject* p = text_target();
    if (!p) return;
    // draw_cells is not part of PrinterObject, so the page printer is found by its type; the PDF
    // driver is recognised by being the routing's own PDF output.
    if (auto* page = dynamic_cast<Win_StdPrn*>(p)) {
        page->draw_cells(file, col, row, width_cols, height_rows);
    } else if (!p->is_std() && p == output_routing().pdf_output().get()) {
        p->draw_image(file, col, row, width_cols, height_rows);
    }
}

}  // namespace hr
