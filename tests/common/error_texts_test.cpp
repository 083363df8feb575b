/*
 * Builds runtime errors as the table layer would raise them and checks the text an error box shows
 * for each. Each case pairs an error with its expected box text, and the loop sends it through
 * hr::error_box_text. The DOS wording comes from a process-wide hook, which must be installed
 * before the first case runs and removed after the last. Expected texts are held in code page 852,
 * like the box text itself.
 */
#include "common/error_texts.hpp"

#include <gtest/gtest.h>

#include <string>

#include "common/alert_hook.hpp"
#include "runtime/dbf/error.hpp"
#include "runtime/text/codepage.hpp"

namespace {

using rt::operator""_cp;

// The table layer's sub-code of an interrupted index update (runtime/dbf/order.cpp).
constexpr int kInterruptedUpdate = 1014;

// Goes through a real DbError rather than filling an ErrorInfo by hand, so the description and
// codes reach the box in the form the table layer gives them.
rt::ErrorInfo dbf_error(int gen, int sub, int os, const std::string& file, const std::string& op,
                        const std::string& what) {
    return rt::dbf::DbError(gen, sub, os, file, op, what).info();
}

// What the boxes show for the runtime's errors: the condition in Polish with the file, the DOS text where it says
// more, never the runtime's English words; a full disk named as such, not as a reserved code.
TEST(ErrorTexts, BoxesNameTheConditionInPolish) {
    hr::set_dos_error_text_hook([](int code) { return "tekst " + std::to_string(code); });
    struct Case {
        rt::ErrorInfo error;
        std::string expected;
    };
    // Filled field by field because its description is already Polish: the box must keep that
    // description and add the file, the operation and the DOS text.
    rt::ErrorInfo polish;
    polish.gen_code = rt::EG_OPEN;
    polish.description = "Błąd operacji na pliku"_cp;
    polish.file_name = "C:\\X.DBF";
    polish.operation = "open";
    polish.os_code = 5;
    const Case cases[] = {
        {dbf_error(rt::EG_CORRUPTION, rt::dbf::kSubCorruption, 0, "C:\\T\\P.DBF", "",
                   "Damaged file - file ends at a place where data is expected"),
         "Uszkodzony zbiór danych C:\\T\\P.DBF"_cp},
        {dbf_error(rt::EG_CORRUPTION, rt::dbf::kSubCorruption, 0, "C:\\T\\P.ntx", "index", "Damaged file - x"),
         "Uszkodzony zbiór indeksowy C:\\T\\P.ntx"_cp},
        {dbf_error(rt::EG_CORRUPTION, rt::dbf::kSubCorruption, 0, "C:\\T\\P.DBT", "", "Damaged file - memo"),
         "Uszkodzony zbiór notatek C:\\T\\P.DBT"_cp},
        {dbf_error(rt::EG_CORRUPTION, kInterruptedUpdate, 0, "C:\\T\\P.NTX", "index",
                   "Index update was interrupted; it must be rebuilt while nobody writes the table"),
         "Przerwana aktualizacja zbioru indeksowego;trzeba go odbudować, gdy nikt inny nie zapisuje tabeli "
         "C:\\T\\P.NTX"_cp},
        {dbf_error(rt::EG_WRITE, 0, 39, "C:\\T\\P.DBF", "write", "Write error - No space left on device"),
         "Brak miejsca na dysku C:\\T\\P.DBF"_cp},
        {dbf_error(rt::EG_WRITE, 0, 112, "C:\\T\\P.NTX", "write", "Write error"),
         "Brak miejsca na dysku C:\\T\\P.NTX"_cp},
        {dbf_error(rt::EG_OPEN, 0, 32, "C:\\T\\P.DBF", "open", "Open error - sharing violation"),
         "Błąd otwarcia zbioru C:\\T\\P.DBF;tekst 32 (DOS 32)"_cp},
        {polish, "Błąd operacji na pliku C:\\X.DBF open;tekst 5 (DOS 5)"_cp},
    };
    for (const Case& c : cases) {
        const std::string got = hr::error_box_text(c.error);
        // Both sides are converted to UTF-8 so that a failed comparison prints readable Polish
        // letters.
        EXPECT_EQ(rt::cp852_to_utf8(got), rt::cp852_to_utf8(c.expected)) << c.error.description;
        // The search is case-sensitive, so each word is spelled as it stands in the descriptions
        // above: "Write error" is caught by "error".
        for (const char* english : {"Damaged", "error", "interrupted", "space"})
            EXPECT_EQ(got.find(english), std::string::npos) << english;
    }
    // An empty hook is put back, since later tests in the same process share it.
    hr::set_dos_error_text_hook({});
}

}  // namespace
