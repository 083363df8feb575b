// The paper forms by their Windows numbers (9 is A4), with their sizes; the page printer takes its page from here and
// the printer list maps the media of the print system onto these numbers.
#pragma once

namespace hr {

struct PaperForm {
    int number = 9;
    double width_mm = 210, length_mm = 297;
};

// The form of that number; A4 for a number that names none.
PaperForm paper_form(int number);
// The number of the form of that size (portrait or landscape, within a millimetre); 0 when none is.
int paper_form_number(double width_mm, double length_mm);

}  // namespace hr
