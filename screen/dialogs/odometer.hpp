// Progress boxes: centred boxes in the dialog colour with a title, texts, bars of 53 cells showing the percentage
// done, and a spinner that moves one step per call. Each call draws the whole box in one screen update.
#pragma once

#include <string>
#include <string_view>

#include "runtime/console/console.hpp"

namespace hr {

// ODOMETER1: an 8-row box of 61 columns: the title (and the spinner when `spin`), the text and one bar.
void ODOMETER1(rt::Console& c, std::string_view title, std::string_view text, double total, double done,
               bool spin = false);
// ODOMETER0: a 5-row box with the title and the spinner.
void ODOMETER0(rt::Console& c, std::string_view title);
// ODOMETER2: a 10-row box with two texts and two bars.
void ODOMETER2(rt::Console& c, std::string_view title, std::string_view text1, double total1, double done1,
               std::string_view text2, double total2, double done2, bool spin = false);
// ODOMETERYY: a text (default "Przetwarzanie") and a bar on one screen row.
void ODOMETERYY(rt::Console& c, int row, double total, double done, std::string_view text = {});
// SMIGLO: one step of a spinner at a position.
void SMIGLO(rt::Console& c, int row, int col);

// The 53 cells of a bar: "░" with the percentage written over it from the middle.
std::string progress_bar_text(double total, double done);
// How many of the 53 cells are shown as done.
int progress_bar_done(double total, double done);

}  // namespace hr
