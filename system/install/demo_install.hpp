// The demo installation that hrinstall makes: the install tables, the department "DEMO" with its data set and data
// folders, every personnel table, the administrator, and the code lists, calendar, change register and help texts a
// clerk needs for a first day's work; users added later; generated sample employees; the files kept private.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hr::install {

// A step that cannot be done; `status` is the tool's exit status.
struct Failure {
    int status;
    std::string message;  // UTF-8
};

struct ClassFolder {
    std::string code;
    std::string folder;  // "\TQ\KADPLA\"
};

// The personnel module's data classes with their folders; installs them as the catalogue's class folders and as the
// current data set's, so the parameter stores are those of the installation.
std::vector<ClassFolder> use_data_classes();

// Everything of a new installation under the root already set; `password` in code page 852. `year` is the year
// the calendar is generated for and the HR year the installation opens with. A bare installation has empty code
// lists, no calendar group, no help and no employer data (the tests that bring their own rows).
std::vector<ClassFolder> make_installation(const std::string& password, int year, bool bare = false);

// The parts of make_installation, each on tables already created.
void seed_code_lists();
// The field catalogue of user-defined reports (OPISY): the usual employee fields and those of each kind of extra
// data.
void seed_field_catalogue();
void seed_calendar(int year);
void seed_help();
// The demo employer's identification and address (the payer block of the insurance forms).
void seed_payer();

// The demo payer: made-up numbers with valid check digits.
inline constexpr const char* kDemoNip = "525-000-10-03";
inline constexpr const char* kDemoRegon = "015000103";

// The menu script of the menu shell (wmenu.scr in the install folder): the module, started as `program` in the
// working folder C:\WORK, and the shell's own functions. Left as it is when the folder already has one.
void write_menu_script(const std::string& program);

// One code list row, as the seeding writes it (for tests).
struct SeedCode {
    int type;
    const char* kod;
    const char* opis;  // UTF-8
    const char* dodat = "";
};
std::vector<SeedCode> seed_codes();
// The help entries: name, help line, text (UTF-8).
struct SeedHelp {
    const char* name;
    const char* line;
    const char* text;
};
std::vector<SeedHelp> seed_help_entries();

// Adds a user to an existing installation (the root and the data classes set): the identifier (upper case, at
// most 8 characters), the password (code page 852) and the level 0..6 of the personnel module. Refuses an
// identifier that is taken.
void add_user(const std::string& ident, const std::string& password, int level);

// N generated employees with their history and leave rows; numbers follow the highest one there. Those employed
// take a few days of annual leave in the year, saved as the absence register saves them (on the calendar, so not
// in a bare installation). Returns the number of employees added.
long add_sample(long count, int year);
// A valid PESEL for a birth date, a serial (0..999) and the sex ('K' or 'M').
std::string make_pesel(int year, int month, int day, int serial, char sex);

// Gives every folder and file under `root` the installation's permissions: folders 0750 and files 0640, or with a
// shared group 2770 and 0660 and that group (kept when the root is already a shared group's). Nothing stays readable
// by others.
void make_private(const std::string& root, const std::optional<std::string>& group);

}  // namespace hr::install
