#include "printing/paper_forms.hpp"

#include <cmath>
#include <iterator>

namespace hr {

namespace {

constexpr double kInch = 25.4;

// Numbers 1-47 and 50-68; 48 and 49 name no form.
constexpr PaperForm kForms[] = {
    {1, 8.5 * kInch, 11 * kInch},        // Letter
    {2, 8.5 * kInch, 11 * kInch},        // Letter small
    {3, 11 * kInch, 17 * kInch},         // Tabloid
    {4, 17 * kInch, 11 * kInch},         // Ledger
    {5, 8.5 * kInch, 14 * kInch},        // Legal
    {6, 5.5 * kInch, 8.5 * kInch},       // Statement
    {7, 7.25 * kInch, 10.5 * kInch},     // Executive
    {8, 297, 420},                       // A3
    {9, 210, 297},                       // A4
    {10, 210, 297},                      // A4 small
    {11, 148, 210},                      // A5
    {12, 250, 354},                      // B4 (JIS)
    {13, 182, 257},                      // B5 (JIS)
    {14, 8.5 * kInch, 13 * kInch},       // Folio
    {15, 215, 275},                      // Quarto
    {16, 10 * kInch, 14 * kInch},        // 10x14 in
    {17, 11 * kInch, 17 * kInch},        // 11x17 in
    {18, 8.5 * kInch, 11 * kInch},       // Note
    {19, 3.875 * kInch, 8.875 * kInch},  // Envelope #9
    {20, 4.125 * kInch, 9.5 * kInch},    // Envelope #10
    {21, 4.5 * kInch, 10.375 * kInch},   // Envelope #11
    {22, 4.75 * kInch, 11 * kInch},      // Envelope #12
    {23, 5 * kInch, 11.5 * kInch},       // Envelope #14
    {24, 17 * kInch, 22 * kInch},        // C sheet
    {25, 22 * kInch, 34 * kInch},        // D sheet
    {26, 34 * kInch, 44 * kInch},        // E sheet
    {27, 110, 220},                      // Envelope DL
    {28, 162, 229},                      // Envelope C5
    {29, 324, 458},                      // Envelope C3
    {30, 229, 324},                      // Envelope C4
    {31, 114, 162},                      // Envelope C6
    {32, 114, 229},                      // Envelope C65
    {33, 250, 353},                      // Envelope B4
    {34, 176, 250},                      // Envelope B5
    {35, 176, 125},                      // Envelope B6
    {36, 110, 230},                      // Envelope Italy
    {37, 3.875 * kInch, 7.5 * kInch},    // Envelope Monarch
    {38, 3.625 * kInch, 6.5 * kInch},    // 6 3/4 envelope
    {39, 14.875 * kInch, 11 * kInch},    // US standard fanfold
    {40, 8.5 * kInch, 12 * kInch},       // German standard fanfold
    {41, 8.5 * kInch, 13 * kInch},       // German legal fanfold
    {42, 250, 353},                      // B4 (ISO)
    {43, 100, 148},                      // Japanese postcard
    {44, 9 * kInch, 11 * kInch},         // 9x11 in
    {45, 10 * kInch, 11 * kInch},        // 10x11 in
    {46, 15 * kInch, 11 * kInch},        // 15x11 in
    {47, 220, 220},                      // Envelope invite
    {50, 9.5 * kInch, 12 * kInch},       // Letter extra
    {51, 9.5 * kInch, 15 * kInch},       // Legal extra
    {52, 11.69 * kInch, 18 * kInch},     // Tabloid extra
    {53, 236, 322},                      // A4 extra
    {54, 8.5 * kInch, 11 * kInch},       // Letter transverse
    {55, 210, 297},                      // A4 transverse
    {56, 9.5 * kInch, 12 * kInch},       // Letter extra transverse
    {57, 227, 356},                      // Super A
    {58, 305, 487},                      // Super B
    {59, 8.5 * kInch, 12.69 * kInch},    // Letter plus
    {60, 210, 330},                      // A4 plus
    {61, 148, 210},                      // A5 transverse
    {62, 182, 257},                      // B5 (JIS) transverse
    {63, 322, 445},                      // A3 extra
    {64, 174, 235},                      // A5 extra
    {65, 201, 276},                      // B5 (ISO) extra
    {66, 420, 594},                      // A2
    {67, 297, 420},                      // A3 transverse
    {68, 322, 445},                      // A3 extra transverse
};

}  // namespace

PaperForm paper_form(int number) {
    for (const PaperForm& f : kForms)
        if (f.number == number) return f;
    return kForms[8];
}

int paper_form_number(double width_mm, double length_mm) {
    auto near = [](double a, double b) { return std::fabs(a - b) <= 1.0; };
    for (const PaperForm& f : kForms) {
        if ((near(f.width_mm, width_mm) && near(f.length_mm, length_mm)) ||
            (near(f.width_mm, length_mm) && near(f.length_mm, width_mm)))
            return f.number;
    }
    return 0;
}

}  // namespace hr
