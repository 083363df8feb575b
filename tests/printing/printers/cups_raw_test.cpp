// The raw printer and the device list on a real print scheduler (a private cupsd): the bytes of a document arrive as
// one job as they were sent, a queue that stops taking jobs is said, and the scheduler's queues are the devices.
#include <gtest/gtest.h>

#include "../printing_fixture.hpp"
#include "../private_cups.hpp"
#include "printing/printer_module.hpp"
#include "printing/printer_services.hpp"
#include "printing/printer_text.hpp"
#include "printing/printers/printer_list.hpp"
#include "runtime/console/keys.hpp"
#include "runtime/fs/paths.hpp"
#include "support/installation.hpp"

namespace {

using printtest::PrintingTest;
using rt::Value;

// Prints through a real scheduler, so the assertions see what a queue received and not what the
// printer code believes it sent. SetUp starts the queue, writes a one-driver PRINTERS.CFG and
// points the shared printer module at both. The two printing tests then go from WININITPRN through
// STARTPRINTDOC, PRNDEVOUT and ENDPRINTDOC to WINENDPRN, and read the jobs back; the last test
// only compares the device list.
class CupsRaw : public PrintingTest {
protected:
    void SetUp() override {
        HR_REQUIRE_PROGRAM(printtest::have_cups_scheduler(), "cupsd, lpadmin, cupsreject or pdftotext");
        HR_START_PRIVATE_CUPS(cups, "IGLOWA");
        // Codes are decimal bytes: 27 64 is ESC @, 13 10 is CR LF and 27 80 is ESC P, the
        // sequences the byte test expects.
        testsupport::write_bytes(rt::fs::native_path("C:\\TQ\\INSTAL\\PRINTERS.CFG"),
                                 "1,2,3,4,5,6,7\r\nn,d,i,r,nl,np,w10\r\nESCP,Epson,27 64,27 64,13 10,12,27 80\r\n");
        hr::PrinterModule& m = hr::printer_module();
        m.set_item(hr::prn::kDevice, Value("IGLOWA"));
        m.set_item(hr::prn::kName, Value("IGLOWA"));
        m.set_item(hr::prn::kDriver, Value("ESCP"));
        m.set_item(hr::prn::kKind, Value::integer(hr::prn::kKindRaw));
        m.set_item(hr::prn::kCharSet, Value::integer(255));
        m.set_item(hr::prn::kEject, Value(false));
        m.set_printer_name("IGLOWA");
    }
    testsupport::Installation inst;
    printtest::PrivateCups cups;
};

TEST_F(CupsRaw, TheDocumentArrivesByteForByte) {
    ASSERT_TRUE(hr::printer_services().WININITPRN("R"));
    hr::STARTPRINTDOC("Wydruk");
    // Row 1, column 3 becomes one CR LF and three spaces ahead of the text.
    hr::printer_module().printer()->set_prc(1, 3);
    hr::PRNDEVOUT(Value("abc"));
    hr::ENDPRINTDOC();
    hr::printer_services().WINENDPRN();
    const std::vector<std::string> jobs = cups.jobs(1);
    ASSERT_EQ(jobs.size(), 1u) << cups.log("error_log");
    EXPECT_EQ(jobs[0], "\x1b@\r\n   abc\x1bP\x1b@");
}

TEST_F(CupsRaw, AQueueThatRejectsTheJobIsSaidAndNothingPrints) {
    ASSERT_TRUE(hr::printer_services().WININITPRN("R"));
    // Rejecting only after WININITPRN has succeeded makes the refusal meet the job itself.
    ASSERT_EQ(cups.admin("cupsreject IGLOWA").status, 0);
    std::string shot;
    c().set_key(rt::key::F10, [&](const rt::KeyCallContext&) {
        for (int r = 0; r < c().screen_rows(); ++r) shot += c().screen_text(r) + "\n";
    });
    // Queued before printing, because the message waits for a key: F10 copies the screen into
    // shot, then Enter answers it.
    input().push_keys({rt::key::F10, rt::key::Enter});
    hr::STARTPRINTDOC("Wydruk");
    hr::PRNDEVOUT(Value("abc"));
    hr::ENDPRINTDOC();
    hr::printer_services().WINENDPRN();
    EXPECT_NE(shot.find("Błąd podczas drukowania na drukarce:"), std::string::npos) << shot;
    EXPECT_NE(shot.find("IGLOWA"), std::string::npos) << shot;
    EXPECT_TRUE(cups.jobs(1, 500).empty());
}

TEST_F(CupsRaw, TheSchedulersQueuesAreTheDevicesAndItsDefaultTheSystemDefault) {
    ASSERT_EQ(cups.admin("lpadmin -p KADRY -E -v capture:/nonexistent").status, 0);
    ASSERT_EQ(cups.admin("lpadmin -d KADRY").status, 0);
    // KADRY was added after SetUp, so the list is read again here.
    hr::read_system_devices();
    const hr::PrinterListState& s = hr::printer_list_state();
    // The last two entries are no queues of the scheduler; they follow its own.
    EXPECT_EQ(s.devices, (std::vector<std::string>{"IGLOWA", "KADRY", "Drukarka wirtualna", "Emulator drukarki PDF"}));
    EXPECT_EQ(s.system_default, "KADRY");
}

}  // namespace
