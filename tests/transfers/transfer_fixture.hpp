// A small list of transfers, the export's questions answered from the test, and the clock at 10:30:45 on
// 14 December 2026.
#pragma once

#include <sys/resource.h>

#include <csignal>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/format/date.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/value.hpp"
#include "support/child_process.hpp"
#include "support/installation.hpp"
#include "transfers/bank_standards.hpp"
#include "transfers/transfer_file.hpp"

namespace transfertest {

// Runs `body` in a child that may make files of at most `limit` bytes (a full disk as a writer meets it); its
// result as the exit status.
template <class F>
int with_file_limit(rlim_t limit, F body) {
    return testsupport::wait_for(testsupport::spawn([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit l{limit, limit};
        setrlimit(RLIMIT_FSIZE, &l);
        return body() ? 0 : 1;
    }));
}

// One transfer as the tests write it (UTF-8 texts).
struct Row {
    std::string payee;
    std::string address;
    std::string account;
    double amount;
    std::string title;
    bool split = false;
    std::string payer_account = "12 1020 1026 0000 1102 0000 0001";
    std::string payee_bank = "Bank Odbiorcy";
};

inline rt::Value record(const Row& r) {
    auto t = [](const std::string& s) { return rt::Value(rt::utf8_to_cp852(s)); };
    rt::Array a(25);
    a[0] = t("Bank Płatnika S.A.");
    a[1] = t("Firma \"Żółw\", Sp. z o.o.");
    a[2] = t("ul. Długa 5 00-950 Warszawa");
    a[3] = t(r.payer_account);
    a[4] = t(r.payee_bank);
    a[5] = t(r.payee);
    a[6] = t(r.address);
    a[7] = t(r.account);
    a[8] = rt::Value::number(r.amount, 2);
    a[9] = t(r.title);
    a[10] = rt::Value(rt::Date::from_ymd(2026, 12, 14));
    a[12] = rt::Value::number(r.split ? 23.0 : 0.0, 2);
    a[13] = t(r.split ? "FV/1/2026" : "");
    a[14] = t(r.split ? "5260250274" : "");
    a[15] = rt::Value(r.split);
    a[16] = rt::Value::number(r.amount, 2);
    a[17] = t("EUR");
    a[18] = t("X1");
    return rt::Value::array(std::move(a));
}

inline rt::Value list_of(const std::vector<Row>& rows) {
    rt::Array a;
    for (const Row& r : rows) a.push_back(record(r));
    return rt::Value::array(std::move(a));
}

// Polish letters, quotes and commas, a name over 35 characters, one-word and empty addresses, a split payment and
// the amounts 0.29, 1.15, 0.50 and 99999999.99.
inline std::vector<Row> fixture_rows() {
    return {
        {"Jan Kowalski", "ul. Łąkowa 3 30-001 Kraków", "34 1140 2004 0000 3102 0000 0002", 0.29,
         "Wypłata, premia \"świąteczna\""},
        {"Przedsiębiorstwo Handlowo-Usługowe Zębowski i Wspólnicy", "Gdańsk", "56 1050 1445 1000 0022 1234 5678", 1.15,
         "Faktura 12/2026"},
        {"Anna Nowak", "", "78 2490 0005 0000 4530 1111 2222", 0.50, "Zwrot kosztów"},
        {"Hurtownia Beta", "ul. Polna 1 61-001 Poznań", "90 1090 1014 0000 0001 2345 6789", 99999999.99,
         "Zapłata za fakturę", true},
    };
}

// The same transfers with old dashed accounts.
inline std::vector<Row> dashed_rows() {
    std::vector<Row> rows = fixture_rows();
    const char* payee[] = {"11402004-3102-00002-2", "10501445-22-12345-8", "24900005-4530-11112-2",
                           "10901014-1-23456-9"};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].payer_account = "10201026-110200-000001-1234";
        rows[i].account = payee[i];
    }
    return rows;
}

// The export's questions answered by the test; the messages kept.
class Answers : public hr::TransferUi {
public:
    std::string folder = "C:\\OUT";
    std::string name = "PRZELEWY";
    std::optional<std::string> extension;
    bool give_up = false;
    Existing existing = Existing::erase;
    std::vector<std::string> told;
    std::vector<std::string> offered_names;
    std::vector<std::string> offered_folders;

    bool ask_file(std::string& f, std::string& n, std::string& e, bool ask_extension) override {
        offered_names.push_back(n);
        offered_folders.push_back(f);
        if (give_up) return false;
        f = folder;
        n = name;
        if (extension && ask_extension) e = *extension;
        return true;
    }
    Existing ask_existing(std::string_view, bool) override { return existing; }
    void tell(std::string_view m) override { told.push_back(rt::cp852_to_utf8(m)); }
    // The forms-generator export: the name offered is kept, the test's name (when given) taken.
    std::optional<std::string> export_file;
    std::vector<std::string> offered_export;
    bool ask_export_file(std::string& file) override {
        offered_export.push_back(file);
        if (give_up) return false;
        if (export_file) file = *export_file;
        return true;
    }
    std::optional<std::string> format;
    std::optional<std::string> ask_form_format(std::string_view) override { return format; }
};

class TransferFixture : public InstallationFixture {
protected:
    void SetUp() override {
        InstallationFixture::SetUp();
        rt::fs::make_dirs("C:\\OUT");
        answers = std::make_shared<Answers>();
        hr::set_transfer_ui(answers);
        hr::set_transfer_clock([] {
            std::tm t{};
            t.tm_year = 126;
            t.tm_mon = 11;
            t.tm_mday = 14;
            t.tm_hour = 10;
            t.tm_min = 30;
            t.tm_sec = 45;
            return t;
        });
    }

    // Runs the standard's writer over the list.
    bool run(std::string_view standard, const rt::Value& list, int& count) {
        const hr::BankStandard* s = hr::find_standard(rt::utf8_to_cp852(standard));
        EXPECT_NE(s, nullptr) << standard;
        if (s == nullptr) return false;
        return s->writer(list, count, hr::WriterCall{s->name, s->variant, {}, {}});
    }
    std::string output(const std::string& file) { return bytes_of("C:\\OUT\\" + file); }

    std::shared_ptr<Answers> answers;
};

}  // namespace transfertest
