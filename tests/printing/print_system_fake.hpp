// A print system in the process: destinations made by the test, each job kept with its title and document; and the
// poppler tools that read a composed PDF back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/platform/print_system.hpp"
#include "support/test_support.hpp"

namespace printtest {

struct FakeQueues {
    std::map<std::string, rt::platform::PrintDestination> dests;
    std::map<std::string, rt::platform::PrintMedia> media;
    struct Job {
        std::string destination, title, format, document;
    };
    std::vector<Job> jobs;
    std::string refusal;  // set: every submission is refused with it
};

class FakePrintSystem : public rt::platform::PrintSystem {
public:
    explicit FakePrintSystem(std::shared_ptr<FakeQueues> q) : q_(std::move(q)) {}
    std::optional<rt::platform::PrintDestination> destination(std::string_view name) override {
        auto it = q_->dests.find(std::string(name));
        if (it == q_->dests.end()) return std::nullopt;
        return it->second;
    }
    std::vector<rt::platform::PrintDestination> destinations() override {
        std::vector<rt::platform::PrintDestination> out;
        for (auto& [n, d] : q_->dests) out.push_back(d);
        return out;
    }
    std::optional<rt::platform::PrintMedia> default_media(std::string_view name) override {
        auto it = q_->media.find(std::string(name));
        if (it == q_->media.end()) return std::nullopt;
        return it->second;
    }
    rt::platform::PrintJobResult submit(std::string_view destination, std::string_view title, std::string_view format,
                                        std::string_view document) override {
        if (!q_->refusal.empty()) return {.ok = false, .job_id = 0, .reason = q_->refusal};
        q_->jobs.push_back({std::string(destination), std::string(title), std::string(format), std::string(document)});
        return {.ok = true, .job_id = static_cast<int>(q_->jobs.size()), .reason = {}};
    }

private:
    std::shared_ptr<FakeQueues> q_;
};

// Installs a fake print system with one accepting queue `name` (A4, no margins unless given) and returns its state.
inline std::shared_ptr<FakeQueues> install_fake_queue(const std::string& name,
                                                      std::optional<rt::platform::PrintMedia> media = {}) {
    auto q = std::make_shared<FakeQueues>();
    q->dests[name] = {.name = name, .accepting = true, .is_default = true, .reason = {}};
    if (media) q->media[name] = *media;
    rt::platform::set_print_system(std::make_unique<FakePrintSystem>(q));
    return q;
}

// What a poppler tool says of a PDF document (the document written to a temporary file).
inline std::string pdf_tool(const std::string& tool_and_options, const std::string& pdf) {
    testsupport::TempDir dir;
    const std::filesystem::path file = dir / "doc.pdf";
    testsupport::write_bytes(file, pdf);
    testsupport::CommandResult r =
        testsupport::run_command(tool_and_options + " '" + file.string() + "' - 2>/dev/null");
    EXPECT_EQ(r.status, 0) << tool_and_options << ": " << r.out;
    return r.out;
}
// pdfinfo and pdffonts take no output file.
inline std::string pdf_info(const std::string& tool, const std::string& pdf) {
    testsupport::TempDir dir;
    const std::filesystem::path file = dir / "doc.pdf";
    testsupport::write_bytes(file, pdf);
    testsupport::CommandResult r = testsupport::run_command(tool + " '" + file.string() + "' 2>/dev/null");
    EXPECT_EQ(r.status, 0) << tool << ": " << r.out;
    return r.out;
}

// What the poppler tools complain of while reading a PDF document (an invalid map of a font to Unicode, a broken
// font): their error output of text extraction and of the font list, empty for a sound document.
inline std::string pdf_complaints(const std::string& pdf) {
    testsupport::TempDir dir;
    const std::filesystem::path file = dir / "doc.pdf";
    testsupport::write_bytes(file, pdf);
    const std::string err = (dir / "err").string();
    testsupport::run_command("pdftotext -layout '" + file.string() + "' /dev/null 2>'" + err + "'; pdffonts '" +
                             file.string() + "' >/dev/null 2>>'" + err + "'");
    return testsupport::read_bytes(dir / "err");
}

}  // namespace printtest
