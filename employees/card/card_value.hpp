// The employee card's value: one employee's fields, its employment-history and disability row and its yearly row
// of the open HR year, as the card form edits them and the save writes them. Its 104-slot array form exists only
// for the callers by name (the register engine's value array).
#pragma once

#include <string>

#include "runtime/format/date.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

struct CardValue {
    // header
    std::string nrewid = std::string(6, ' ');     // 1
    std::string nazwisko = std::string(31, ' ');  // 2
    std::string imie = std::string(15, ' ');      // 3
    std::string dzial = std::string(6, ' ');      // 4
    // employment-history row (edited when adding)
    std::string stano = std::string(6, ' ');  // 5
    double etat = 0;                          // 6
    std::string sgm = " ";                    // 7
    std::string kar_pra = " ";                // 8
    std::string emeryt = "N";                 // 9
    int disability = 0;                       // 10: degree code of a new POPI row
    rt::Date d_deza;                          // 11
    std::string grwynzas = "   ";             // 12
    double wynzas = 0;                        // 13
    std::string grdodfun = "   ";             // 14
    double prdodfun = 0;                      // 15
    double dodfun = 0;                        // 16
    std::string grprereg = "   ";             // 17
    double prprereg = 0;                      // 18
    double prereg = 0;                        // 19
    std::string typumowy = "  ";              // 20
    rt::Date d_um;                            // 21
    // page 1
    std::string kod = std::string(5, ' ');         // 22
    std::string poczta = std::string(20, ' ');     // 23
    std::string ulica = std::string(25, ' ');      // 24
    std::string nrdom = std::string(7, ' ');       // 25
    std::string nrmie = std::string(4, ' ');       // 26
    std::string plec = " ";                        // 27
    std::string miasto = std::string(20, ' ');     // 28
    std::string wojewod = std::string(20, ' ');    // 29
    std::string powiat = std::string(20, ' ');     // 30
    std::string gmina = std::string(25, ' ');      // 31
    std::string skrpocz = std::string(10, ' ');    // 32
    std::string email = std::string(20, ' ');      // 33
    std::string telefon = std::string(20, ' ');    // 34
    std::string imie2 = std::string(15, ' ');      // 35
    std::string nazw_popr = std::string(20, ' ');  // 36
    std::string imieo = std::string(15, ' ');      // 37
    std::string imiem = std::string(15, ' ');      // 38
    rt::Date d_ur;                                 // 39
    std::string miejur = std::string(20, ' ');     // 40
    std::string pesel = std::string(11, ' ');      // 41
    std::string do_nr = std::string(10, ' ');      // 42
    std::string do_wyd = std::string(28, ' ');     // 43
    std::string typpracy = "  ";                   // 44
    std::string nip = std::string(13, ' ');        // 45
    bool czynip = false;                           // 46
    bool rezydent = false;                         // 47: "N" in the table (a non-resident)
    // page 3
    std::string wykszt = "  ";                 // 48
    std::string uczel = std::string(20, ' ');  // 49
    double uczro = 0;                          // 50
    double latan = 0;                          // 51
    // page 2
    rt::Date do_dwyd;                            // 52
    rt::Date do_wa;                              // 53
    std::string zawoducz = std::string(6, ' ');  // 54
    std::string zawodwyk = std::string(6, ' ');  // 55
    std::string dyplom = std::string(10, ' ');   // 56
    std::string stancyw = " ";                   // 57
    std::string pasp_nr = std::string(10, ' ');  // 58
    bool paspwzus = false;                       // 59
    rt::Date pasp_wa;                            // 60
    rt::Date d_st;                               // 61
    rt::Date d_st_z;                             // 62
    std::string jwoj = " ";                      // 63
    std::string owoj = std::string(14, ' ');     // 64
    std::string kwoj = std::string(10, ' ');     // 65
    std::string oinv = std::string(14, ' ');     // 66: POPI certificate number
    rt::Date dinvdo;                             // 67: POPI end date
    double urldot = 0;                           // 68
    double urlopzrbg = 0;                        // 69
    double urlopz = 0;                           // 70
    rt::Date d_zw;                               // 71
    std::string kodzwoln = "PS";                 // 72
    // page 4
    std::string kodus = std::string(6, ' ');    // 73
    std::string pko = " ";                      // 74
    std::string bank = std::string(40, ' ');    // 75
    std::string nrrach = std::string(40, ' ');  // 76
    double przelew = 0;                         // 77
    std::string kup = " ";                      // 78
    double kupi = 0;                            // 79
    std::string ulga = " ";                     // 80
    double fp = 0;                              // 81
    double fo = 0;                              // 82
    double ubez = 0;                            // 83
    std::string roczpodst;                      // 84 (yearly)
    bool fep = false;                           // 85
    std::string kasach = "   ";                 // 86
    std::string tytub = "    ";                 // 87: the four edited characters
    bool zgoda = false;                         // 88
    std::string kraj_code = "PL";               // 89: citizenship country code
    std::string ropiekadz = " ";                // 90 (yearly)
    std::string kalen = "   ";                  // 91
    // page 5 (yearly)
    double upspec = 0;      // 92
    double dnizchor0 = 0;   // 93
    double sumpodst0 = 0;   // 94
    double sumemeryt0 = 0;  // 95
    double sumrenta0 = 0;   // 96
    // page 2, further documents
    std::string nrdok1 = std::string(15, ' ');  // 97
    std::string nrdok2 = std::string(15, ' ');  // 98
    rt::Date d_dok1;                            // 99
    rt::Date d_dok2;                            // 100
    std::string nrdok3 = std::string(15, ' ');  // 101
    std::string nrdok4 = std::string(15, ' ');  // 102
    rt::Date d_rozwum;                          // 103
    std::string akraj_code = "PL";              // 104: address country code

    // The 104-slot array of the callers by name, and back. A slot of another type than its member keeps the
    // member's value; a shorter array leaves the rest as they are.
    rt::Value to_array() const;
    static CardValue from_array(const rt::Value& array);
    void assign_from(const rt::Value& array);

    friend bool operator==(const CardValue&, const CardValue&) = default;
};

inline constexpr int kCardSlots = 104;

// The name of a slot's member (1-based), for messages and tests; "" out of range.
const char* card_slot_name(int slot);

}  // namespace hr
