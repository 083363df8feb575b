// How the absence functions speak to the user: a refusal (its reason on the message line, one bell), a notice,
// and a question with buttons. The program's goes to the dialogs; tests put their own in its place.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace hr {

class AbsenceUi {
public:
    virtual ~AbsenceUi() = default;
    virtual void refuse(std::string_view text);
    virtual void notice(std::string_view text);
    // The chosen button (1-based), 0 for Esc.
    virtual int ask(std::string_view text, const std::vector<std::string>& buttons, int deflt);
};

// The one in use (the dialogs unless a test installed another); set_absence_ui returns the previous one.
AbsenceUi& absence_ui();
std::shared_ptr<AbsenceUi> set_absence_ui(std::shared_ptr<AbsenceUi> ui);
void reset_absence_ui();

}  // namespace hr
