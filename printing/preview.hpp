// The screen preview of a report ("Ekran"): the report's preview routines "ENAG" + NZ (the head) and "ELIN" + NZ
// (one record at a screen row) over the current table, a screen of AILR records from row APOCZ, moved with the menu
// on the menu line or the Ctrl keys (C next, R previous, X line down, E line up, A first, F last), "Szukaj" and
// "Grupa".
#pragma once

namespace hr {

// EKRAN0: the preview run (the start and end hooks, CZYM_PRZEG or PRZEGLADAJ) with its PRIVATE variables.
void EKRAN0();
// PRZEGLADAJ: the preview browser.
void PRZEGLADAJ();

// The movements, on the preview open now (by name they act on it).
void STRONA();
void PRZEPGDN();
void PRZEPGUP();
void PRZEPOCZ();
void PRZEKON();
void PRZEGORA();
void PRZEDOL();
// The marks in column 79: top "«" when records lie above the screen, bottom "»" when records lie below.
void SPR_GR();
void SPR_DL();

// The preview's row of the menu line.
inline constexpr int kPreviewMenuRow = 2;

}  // namespace hr
