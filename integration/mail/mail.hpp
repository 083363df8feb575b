// Mail: the user's mail parameters (the registry group "MAIL", per user), the stored form of the password, the
// forms "Obsługa poczty" and "Przygotowanie wiadomości", and the sending of files as attachments.
//
// The password's stored form is a libsodium secretbox under the installation's key MAILKEY.BIN (32 random bytes
// in the install folder, made at the first need): one byte 0x80, then Base64 of nonce and ciphertext. It never
// holds a control byte, so the INI line keeps it whole; a stored form that does not open with the key counts as
// no password.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/console/console.hpp"
#include "runtime/xbase/functions.hpp"
#include "runtime/xbase/value.hpp"

namespace hr {

// The ten items, in code page 852; the body holds CR LF between its lines.
struct MailParams {
    bool active = false;         // 1
    std::string server;          // 2
    std::string sender;          // 3 (also the login name)
    std::string password;        // 4, stored form
    bool trace = false;          // 5
    int port = 25;               // 6
    std::string folder;          // 7
    bool delete_after = true;    // 8
    bool copy_to_sender = true;  // 9
    std::string body;            // 10

    // The ten-item array (the body as it is in memory).
    rt::Value to_array() const;
    // Items of another type keep their defaults; missing items too.
    static MailParams from_array(const rt::Value& a);
};

struct MailState {
    std::optional<MailParams> record;  // none until READMAILPARAMS, or after GETKELPMAIL with no 10-item array
    std::string default_to, default_subject;
};
MailState& mail_state();
void reset_mail_state();

// READMAILPARAMS / WRITEMAILPARAMS: the logged user's record from and to the parameter registry (byte 127 for
// each CR LF of the body in the stored value).
void READMAILPARAMS();
bool WRITEMAILPARAMS();

// CODEPASSWD: the plain password of a stored form that opens with the installation's key; the stored form of any
// other text ("" stays "").
std::string CODEPASSWD(std::string_view text);
// The plain password of a stored form; nullopt when it does not open (another installation, a damaged value).
// An empty text is an empty password.
std::optional<std::string> open_password(std::string_view stored);
// The key file (Windows form).
std::string mail_key_path();

// One message to send (code page 852).
struct OutgoingMail {
    std::string to;  // addresses separated by ";"
    std::string subject;
    std::string body;
    std::vector<std::string> files;  // system paths
    int priority = 3;                // 1 high, 3 normal
};
struct SendOutcome {
    bool ok = false;
    std::string message;  // what the user is told
};
// Steps after the form: the addresses checked, the message built and sent, the attachments deleted after a
// success when the record says so.
SendOutcome send_prepared_mail(const MailParams& p, const OutgoingMail& m);
// The body template with %n and %f1..%f3 replaced.
std::string mail_body_of(std::string_view templ);

// Screens (rt::Console of the program).
bool KELPPARSMAIL(rt::Console& c);
bool KELPSENDMAIL(rt::Console& c, const rt::Value& to = {}, const rt::Value& subject = {}, const rt::Value& files = {});
std::string MOREBODY(rt::Console& c, std::string_view text);
std::vector<std::string> GETFILETOSEND(rt::Console& c);
bool GETADRESSP(rt::Console& c, std::string& to);
bool GETADRESS(rt::Console& c, std::string& to);

// OPENWWW / OPENMAIL: xdg-open with the address as one argument; false without a desktop.
bool OPENWWW(std::string_view address);
bool OPENMAIL(std::string_view address);

void register_mail_functions(rt::FunctionRegistry& r);

}  // namespace hr
