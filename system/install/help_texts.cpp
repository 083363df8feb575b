// The help texts of a new installation: the help line and the F1 text of each built screen, under the names the
// menus, the registers and the card's fields look help up by. Entries of module 0 serve every module; the
// administrator changes them with Shift+F1.
#include "system/install/demo_install.hpp"

namespace hr::install {

// Builds the complete list of ready-made help entries and returns it by value, so each call makes
// a new vector that belongs to the caller. An entry is three UTF-8 strings in a fixed order: the
// name the help is looked up by, the one-line hint and the longer text. The function reads and
// writes no table; what becomes of the entries is up to the caller. The groups follow the places
// that ask for help, from the main menu to the codes menu. The name is the link between a place
// and its help, so the two have to change together.
std::vector<SeedHelp> seed_help_entries() {
    // The strings fill SeedHelp by position. Neighbouring literals without a comma join into one
    // string: the text of G_PRACOW is four literals with three \n, hence four lines. A comma lost
    // between hint and text would merge those two in the same way. A literal broken in
    // mid-sentence needs its blank kept at the break, as after "wybiera". Some names contain
    // Polish letters (_L_NASTĘPN, _L_ZAKOŃCZ), so a change of code page concerns names as well as
    // texts. The dismissal reason stands under two names, rkodzw and zwkodzwoln, with the same
    // wording; edit both. Nothing here checks for a repeated name.
    return {
        // The main menu.
        {"G_PRACOW", "Kartoteka pracowników zatrudnionych",
         "Kartoteka pracowników zatrudnionych.\n"
         "Strzałki i PgUp/PgDn przesuwają listę, Enter pokazuje kartę pracownika (pięć stron, PgDn/PgUp).\n"
         "F3 rodzina, F4 historia zatrudnienia, F5 absencje, Shift+F5 urlopy, F6 poprzednie zatrudnienie.\n"
         "Esc wraca do menu głównego."},
        {"G_BPRACOW", "Kartoteka byłych pracowników (zwolnionych)",
         "Kartoteka byłych pracowników: osoby zwolnione, z datą i przyczyną zwolnienia.\n"
         "Z karty można cofnąć zwolnienie albo ponownie przyjąć pracownika do pracy."},
        {"G_ZPRACOW", "Kartoteka zleceniobiorców",
         "Kartoteka osób pracujących na podstawie umów cywilnoprawnych (zlecenia)."},
        {"G_PRZYJ", "Przyjęcie nowego pracownika do pracy",
         "Przyjęcie do pracy: kreator prowadzi przez strony karty nowego pracownika.\n"
         "Kody (dział, stanowisko, zawód, urząd skarbowy ...) podpowiada Alt+F1; umowę, wykształcenie i inne wybiera "
         "się z list.\n"
         "Na końcu zapis tworzy kartę, pierwszy wpis historii zatrudnienia i dane roku."},
        {"G_ZWOLN", "Zwolnienie pracownika",
         "Zwolnienie pracownika: wybierz pracownika, podaj datę i przyczynę zwolnienia (kodeks pracy).\n"
         "Pracownik przechodzi do kartoteki byłych pracowników."},
        {"__KONIEC", "Zakończenie pracy modułu", "Kończy pracę modułu po potwierdzeniu."},
        {"__INFO", "Informacja o module", "Wersja modułu, dane firmy i zalogowany użytkownik."},
        // The employee registers.
        {"KD_ABSENCJE", "Absencje pracownika (F5)",
         "Absencje pracownika: urlopy, choroby, opieka i inne nieobecności.\n"
         "Rodzaj absencji wybiera się z listy; dni i godziny liczy kalendarz grupy pracownika.\n"
         "Urlop wypoczynkowy (UW) i na żądanie (UZ) rozlicza się z urlopem należnym."},
        {"KD_URLOPY", "Ewidencja urlopów pracownika (Shift+F5)",
         "Ewidencja urlopów: urlop należny (UN), bilans zamknięcia (BZ) i ekwiwalent (EU) w kolejnych latach.\n"
         "F9 drukuje zestawienie roczne."},
        {"KD_PSTAWKI", "Historia zatrudnienia w firmie (F4)",
         "Historia zatrudnienia: stanowisko, etat, stawka i umowa od kolejnych dat."},
        {"KD_RODZINA", "Rodzina pracownika (F3)", "Członkowie rodziny pracownika z kodem pokrewieństwa."},
        {"KD_PZATRUD", "Poprzednie zatrudnienie (F6)",
         "Okresy zatrudnienia u poprzednich pracodawców: liczą się do stażu i urlopu."},
        // The register keys.
        {"_L_SZUKAJ", "Szukanie pozycji na liście", "Otwiera formularz szukania; wpisz to, co znasz."},
        {"_L_NASTĘPN", "Następna pozycja", "Przechodzi do następnej pozycji listy."},
        {"_L_POPRZED", "Poprzednia pozycja", "Przechodzi do poprzedniej pozycji listy."},
        {"_K_DOPISZ", "Dopisanie nowej pozycji", "Dopisuje nową pozycję; Esc rezygnuje bez zapisu."},
        {"_K_AKTUALI", "Zmiana bieżącej pozycji", "Pozwala zmienić dane bieżącej pozycji; Esc porzuca zmiany."},
        {"_K_KASUJ", "Usunięcie bieżącej pozycji", "Usuwa bieżącą pozycję po potwierdzeniu."},
        {"_K_WYDRUKU", "Wydruk", "Wybór miejsca wydruku: drukarka, zbiór albo ekran."},
        {"_K_F-SPEC", "Funkcje specjalne", "Menu funkcji specjalnych tej ewidencji."},
        {"_L_ZAKOŃCZ", "Zakończenie pracy z ewidencją", "Zamyka ewidencję i wraca do poprzedniego ekranu."},
        // The card's fields.
        {"rnazwisko", "Nazwisko pracownika", "Nazwisko pracownika, wielkimi literami."},
        {"rimie", "Imię pracownika", "Pierwsze imię pracownika."},
        {"rkdzial", "Kod działu (Alt+F1 - lista działów)",
         "Kod działu, w którym pracownik pracuje. Listę działów otwiera Alt+F1; działy zmienia się w menu Kody."},
        {"skstano", "Kod stanowiska (Alt+F1 - lista stanowisk)",
         "Kod stanowiska pracownika. Listę stanowisk otwiera Alt+F1."},
        {"setat", "Wymiar etatu", "Wymiar etatu, np. 1,000 pełny etat, 0,500 pół etatu."},
        {"rpesel", "Numer PESEL", "Numer PESEL; sześć pierwszych cyfr wynika z daty urodzenia."},
        {"rtypumowy", "Rodzaj umowy o pracę",
         "Rodzaj umowy o pracę. Dla umowy na okres próbny i na czas określony trzeba podać datę końca umowy."},
        {"rd_um", "Data końca umowy", "Data, do której zawarto umowę na czas określony lub na okres próbny."},
        {"rtyppracy", "Rodzaj pracy", "Praca fizyczna albo umysłowa."},
        {"rwykszt", "Wykształcenie", "Wykształcenie; od niego zależą lata nauki wliczane do urlopu."},
        {"rstancyw", "Stan cywilny", "Stan cywilny pracownika."},
        {"rkzawucz", "Zawód wyuczony (Alt+F1 - lista zawodów)", "Kod zawodu wyuczonego; listę otwiera Alt+F1."},
        {"rkzawwyk", "Zawód wykonywany (Alt+F1 - lista zawodów)", "Kod zawodu wykonywanego; listę otwiera Alt+F1."},
        {"rkodzw", "Przyczyna zwolnienia", "Przyczyna rozwiązania umowy o pracę według kodeksu pracy."},
        {"zwkodzwoln", "Przyczyna zwolnienia", "Przyczyna rozwiązania umowy o pracę według kodeksu pracy."},
        {"rkodus", "Urząd skarbowy (Alt+F1 - lista urzędów)",
         "Kod urzędu skarbowego pracownika; listę otwiera Alt+F1."},
        {"rkasach", "Oddział NFZ (Alt+F1 - lista oddziałów)", "Kod oddziału wojewódzkiego NFZ, np. 07R mazowiecki."},
        {"rtytub", "Tytuł ubezpieczenia (Alt+F1 - lista tytułów)",
         "Kod tytułu ubezpieczenia, np. 0110 umowa o pracę; listę otwiera Alt+F1."},
        {"rkraj", "Kraj", "Kraj zamieszkania pracownika."},
        {"rkalen", "Grupa kalendarza (Alt+F1 - lista grup)",
         "Grupa kalendarza pracownika: według niej liczy się dni i godziny absencji i urlopów."},
        // The codes menu.
        {"A_KALENDAR", "Kalendarz dni pracy i dni wolnych",
         "Kalendarz grup: dni pracujące, wolne i święta z godzinami pracy.\n"
         "Rok generuje się dla grupy, święta ustawowe wpisują się same."},
        {"KS_KODY", "Kody stanowisk", "Lista stanowisk; kod wpisuje się na karcie pracownika."},
        {"KS_DZIAL", "Kody działów", "Lista działów firmy."},
        {"KS_ZAWD", "Kody zawodów", "Lista zawodów (wyuczonych i wykonywanych)."},
        {"KS_KRODZ", "Kody rodziny", "Kody pokrewieństwa członków rodziny."},
        {"KS_SCYW", "Kody stanu cywilnego", "Lista stanów cywilnych."},
        {"KS_KWOJ", "Kody korpusu wojskowego", "Lista korpusów wojskowych."},
        {"KS_ZWOL", "Kody zwolnienia", "Przyczyny rozwiązania umowy o pracę."},
        {"KS_UMPR", "Kody umowy o pracę", "Rodzaje umów o pracę; umowa terminowa wymaga daty końca."},
        {"KS_KRAJE", "Ewidencja krajów", "Kraje z kodem ISO i nazwą."},
        {"KS_USKARB", "Kody urzędów skarbowych", "Urzędy skarbowe z adresem; wpisz urzędy swoich pracowników."},
        {"KS_TYTUB", "Kody tytułu ubezpieczenia", "Tytuły ubezpieczenia ZUS; Ctrl+F3 uzupełnia listę."},
        {"KS_KASY", "Kody oddziałów NFZ", "Szesnaście oddziałów wojewódzkich NFZ."},
        {"KOD_SZUKAJ", "Szukanie kodu", "Szukanie kodu według kodu albo opisu."},
        {"KOD_DOPISZ", "Dopisanie nowego kodu", "Dopisuje nowy kod do listy."},
        {"KOD_AKTUALI", "Zmiana kodu", "Zmiana opisu lub aktywności kodu; kod nieaktywny znika z list wyboru."},
        {"KOD_KASUJ", "Usunięcie kodu", "Usuwa kod z listy."},
        {"KOD_ZAKONCZ", "Zakończenie", "Zamyka listę kodów."},
    };
}

}  // namespace hr::install
