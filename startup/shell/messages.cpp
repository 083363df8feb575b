// Messages between users: one empty file per message, its name carrying recipient, text and sender.
#include <algorithm>
#include <system_error>

#include "common/alert_hook.hpp"
#include "runtime/console/console.hpp"
#include "runtime/format/date_functions.hpp"
#include "runtime/format/strings.hpp"
#include "runtime/fs/error.hpp"
#include "runtime/fs/files.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/sets.hpp"
#include "screen/dialogs/dialog.hpp"
#include "screen/forms/form_controls.hpp"
#include "startup/settings/params.hpp"
#include "startup/shell/shell.hpp"
#include "startup/users/login.hpp"
#include "startup/users/user.hpp"

namespace hr {

using rt::operator""_cp;
using rt::Value;

namespace {

constexpr std::string_view kPrefix = "$$$-";
// Bytes a Linux file name may take.
constexpr std::size_t kNameLimit = 254;

using rt::fmt::trimmed;

// Sending, listing and reading all build the prefix here; a change in one place only would leave
// messages that nobody finds. "JAN" gives "$$$-JAN-".
std::string own_prefix(std::string_view ident) { return std::string(kPrefix) + trimmed(ident) + "-"; }

// Compares byte by byte after folding case, so both texts must be in the same code page. An empty
// prefix matches everything.
bool begins_with_ci(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (rt::to_upper(static_cast<unsigned char>(s[i])) != rt::to_upper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The message files of a user, by name (a name that also fits a longer identifier is that user's).
std::vector<rt::fs::DirEntry> files_of(std::string_view ident) {
    std::vector<rt::fs::DirEntry> out;
    const std::string me = trimmed(ident);
    // A blank identifier gets no messages, as the mask below would then name no recipient.
    if (me.empty()) return out;
    std::error_code ec;
    std::vector<rt::fs::DirEntry> all = rt::fs::list_dir(messages_folder() + own_prefix(me) + "*", {}, ec);
    // A folder that cannot be listed counts as having no messages.
    if (ec || all.empty()) return out;
    std::vector<std::string> longer;
    // Identifiers may contain the separator. With users "JAN" and "JAN-A", the file
    // "$$$-JAN-A-Lunch ANNA" fits the mask of both, so the longer identifiers are collected first
    // and their files left out below.
    for (const LoggedUser& u : H_LOAD()) {
        const std::string other = trimmed(u.ident);
        if (other.size() > me.size() && begins_with_ci(other, me)) longer.push_back(other);
    }
    for (rt::fs::DirEntry& e : all) {
        const bool theirs = std::any_of(longer.begin(), longer.end(),
                                        [&](const std::string& o) { return begins_with_ci(e.name, own_prefix(o)); });
        if (!theirs) out.push_back(std::move(e));
    }
    return out;
}

// Pads to two digits, so 9:5:3 is listed as 09:05:03.
std::string two(int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

}  // namespace

std::string messages_folder() { return install_dir() + "MSGS\\"; }

std::string message_file_name(std::string_view recipient, std::string_view text, std::string_view sender) {
    std::string body(rt::fmt::rtrim(text));
    // The text becomes part of a file name: a slash would be read as a folder, so it and control
    // characters turn into "_". "Lunch / 12" from ANNA to JAN gives "$$$-JAN-Lunch _ 12 ANNA".
    for (char& ch : body) {
        const auto b = static_cast<unsigned char>(ch);
        if (ch == '/' || ch == '\\' || b < 32 || b == 127) ch = '_';
    }
    const std::string head = own_prefix(recipient);
    // Only the body is shortened, so recipient and sender stay whole. "$$$-JAN-" and " ANNA" take
    // 13 bytes, which leaves 241 for the text.
    const std::string tail = " " + trimmed(sender);
    // Shortened a character at a time: a Polish letter takes two bytes on disk.
    while (!body.empty() && rt::cp852_to_utf8(head + body + tail).size() > kNameLimit) body.pop_back();
    return head + body + tail;
}

// Returns the number of files created; 0 also stands for a blank text, a cancelled dialog or no
// console to ask on.
int SENDMSGTOUSERS(std::optional<std::string> text) {
    std::string message;
    if (text) {
        message = *text;
    } else {
        if (!rt::has_console()) return 0;
        // The dialog edits this value through the block, so the text is read back from it
        // afterwards.
        Value field(std::string(50, ' '));
        AlertArgs a;
        a.message = "Wiadomość"_cp;
        a.fields = {ALERTGET(rt::GetSetBlock::of(field), "WIADOMOSC")};
        if (MYALERT(rt::console(), a) == 0) return 0;
        message = field.is_text() ? field.text() : std::string();
    }
    if (rt::fmt::alltrim(message).empty()) return 0;
    const std::string me = trimmed(USER_IDENT());
    std::error_code ec;
    rt::fs::make_dirs(messages_folder(), ec);
    int made = 0;
    for (const auto& row : AKTUZ(true)) {
        const std::string who = trimmed(row[1]);
        if (who.empty() || who == me) continue;
        // The name holds no time, so repeating an unread message replaces its file instead of
        // adding one, yet still counts as sent.
        rt::fs::Fd fd = rt::fs::open_file(messages_folder() + message_file_name(who, message, me),
                                          rt::fs::Access::write, rt::fs::Disposition::create_always, ec);
        if (!ec) ++made;
    }
    return made;
}

std::vector<std::string> GETMSGSTOME() {
    std::vector<std::string> out;
    for (const rt::fs::DirEntry& e : files_of(USER_IDENT())) {
        // The file's modification stamp serves as the time of sending.
        const rt::fs::FileStamp& m = e.modified;
        const rt::Date d = rt::Date::from_ymd(m.year, m.month, m.day);
        out.push_back(e.name + " " + rt::fmt::dtoc(d, rt::settings()) + " " + two(m.hour) + ":" + two(m.minute) + ":" +
                      two(m.second));
    }
    return out;
}

void READMSGSFROMUSERS() {
    const std::string prefix = own_prefix(USER_IDENT());
    for (const std::string& entry : GETMSGSTOME()) {
        // The date and the time are the last two words.
        std::string name = entry;
        // Cuts from the end because the text may hold blanks itself. This needs a date format
        // without blanks. With no blank left, rfind gives npos and min makes the erase do nothing.
        for (int i = 0; i < 2; ++i) name.erase(std::min(name.size(), name.rfind(' ')));
        std::error_code ec;
        // Deleted before it is shown: a message appears once, and one that cannot be deleted is
        // reported by its error code and stays for the next reading.
        if (!rt::fs::erase_file(messages_folder() + name, ec)) {
            show_alert("Próba usunięcia wiadomości zakończyła się błędem: "_cp + std::to_string(rt::fs::dos_code(ec)));
            continue;
        }
        // Dropping the prefix leaves the text followed by the sender, such as "Lunch ANNA".
        const std::string message = name.substr(std::min(name.size(), prefix.size()));
        if (rt::has_console()) {
            AlertArgs a;
            a.message = message;
            a.on_top = true;
            MYALERT(rt::console(), a);
        } else {
            show_alert(message);
        }
    }
}

// Deletes the user's messages unread. Errors are ignored, so a file that could not be deleted
// turns up again at the next listing.
void CLEARMSGSTOME() {
    for (const rt::fs::DirEntry& e : files_of(USER_IDENT())) {
        std::error_code ec;
        rt::fs::erase_file(messages_folder() + e.name, ec);
    }
}

}  // namespace hr
