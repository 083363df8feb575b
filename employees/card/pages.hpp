// The five pages of the employee card below the header: their frames (PRACOWEKR1..5) and their values, the order's
// name on the closing line and the tax office's data.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace hr {

// The employee orders' names: "numer ewidencyjny", "nazwisko", "dział i nazwisko" for 1 to 3; while a department
// restriction is active, the name of its base order. Another order gives "".
std::string TEXT_SORT(int order);

// Page frames; mode "D" marks hiring.
void PRACOWEKR1(std::string_view mode = {});
void PRACOWEKR2(std::string_view mode = {});
void PRACOWEKR3(std::string_view mode = {});
void PRACOWEKR4(std::string_view mode = {});
void PRACOWEKR5(std::string_view mode = {});
// The frame of page n (1 to 5; another draws nothing), or the stand-in's call when one is set.
void page_frame(int page, std::string_view mode = {});
// Tests stand in for the page frames to follow the pages a form shows: while set, page_frame calls it (with the
// page and the mode) instead of drawing. Returns the previous one; an empty one draws again.
using PageFrameStandIn = std::function<void(int page, std::string_view mode)>;
PageFrameStandIn set_page_frame_stand_in(PageFrameStandIn stand_in);

// The values of card page n (1 to 5) for the current PRACOW record, then the payroll status on the closing line.
void page_values(int page);

// With the flag, the current USKARB row's data at the page-4 positions in colour C_1; without it, those cells
// blanked. True.
bool WYSWAUSK(bool show = false);
// The leave figures of page 3 drawn again (after the previous employer's leave changed).
bool WYSWURLOPY();
// The page-4 cells of a tax office missing from USKARB: " ? " padded to each cell's width.
void show_missing_office();
// The open HR year on page 4's childcare line, at (21, 66) in colour C_S.
void show_childcare_year();
// The calendar group's name beside its code on page 4 (blank when the group is unknown).
void show_group_name(std::string_view code);

// Whether the logged user has the payroll right (rights digit for payroll 0 or 1).
bool payroll_right();

}  // namespace hr
