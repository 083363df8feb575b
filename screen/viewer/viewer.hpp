// The text file viewer: a file of any size shown line by line in a rectangle, scrolled up and down and sideways by
// ten columns, searched forwards or backwards with or without regard to letter case (F2 asks, F3 repeats).
#pragma once

#include <string_view>

namespace hr {

class FileLines;

// VIEWFILE: the framed viewer over the main screen area, titled "Przeglądanie zbioru: " + file; the screen comes
// back afterwards.
void VIEWFILE(std::string_view file);
// VIEWTXT: the viewer in the rectangle, without frame or title; the file stays open until Esc.
void VIEWTXT(std::string_view file, int top, int left, int bottom, int right);

// FRWDSRCH / BKWDSRCH with their bottom line: "Przeszukano: " + the lines passed, cleared at the end. `passed`
// (when given) gets the count of lines that did not match.
bool search_lines(FileLines& lines, std::string_view text, bool case_sensitive, bool forward, long* passed = nullptr);

}  // namespace hr
