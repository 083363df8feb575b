// xbtool kedu: writes a KEDU file through the writer KEDUALL runs once its form is accepted, with a code block in
// place of the form's block writer.
#include <cstdio>
#include <string>

#include "commands.hpp"
#include "declarations/kedu_export.hpp"
#include "file_output.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/error.hpp"
#include "runtime/xbase/expr.hpp"
#include "runtime/xbase/memvar.hpp"
#include "runtime/xbase/sets.hpp"
#include "system/system_by_name.hpp"

namespace xbtool {

namespace {

// Gives back the exit code 2, so that a caller can end with "return usage()". The command keeps 2
// for a command line it cannot run and 1 for a write that did not succeed.
int usage() {
    std::fputs(
        "usage: xbtool kedu [--version V] [--count N] [--replace] FORM PATH BLOCK\n"
        "  FORM: ZUA, ZZA, ZWUA or ZCNA; the file is PATH.xml; BLOCK {|lines, position| ...} appends the\n"
        "  blocks of each document with BLOKXML\n",
        stderr);
    return 2;
}

}  // namespace

PrintUi::PrintUi(bool replace, OutputPath where) : replace_(replace), where_(std::move(where)) {}

// The question is printed only when the answer is no, so that the user sees which file stopped the
// run; with --replace the answer is yes and nothing is printed.
bool PrintUi::replace_existing(std::string_view question) {
    if (!replace_) std::printf("%s\n", where_.shown(question).c_str());
    return replace_;
}

void PrintUi::tell(std::string_view message) { std::printf("%s\n", where_.shown(message).c_str()); }

int cmd_kedu(const Args& args) {
    std::string version = "5";
    int count = 1;
    bool replace = false;
    std::size_t i = 0;
    // Options must stand before FORM: the loop ends at the first argument without "--" and leaves
    // i on it. A --version or --count with nothing after it falls through to the usage.
    for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
        const std::string& a = args[i];
        if (a == "--replace") {
            replace = true;
        } else if ((a == "--version" || a == "--count") && i + 1 < args.size()) {
            const std::string& v = args[++i];
            if (a == "--version") {
                version = v;
            } else {
                try {
                    std::size_t used = 0;
                    // stoi stops at the first character that is no digit: "3x" gives 3 with used 1
                    // against a size of 2 and is refused. Text without a number, or one too large
                    // for an int, throws and ends in the usage as well.
                    count = std::stoi(v, &used);
                    if (used != v.size() || count < 1) return usage();
                } catch (const std::exception&) {
                    return usage();
                }
            }
        } else {
            return usage();
        }
    }
    if (args.size() - i != 3) return usage();
    std::string form_code = rt::upper(args[i]);
    const hr::KeduForm* form = hr::kedu_form(form_code);
    if (form == nullptr) {
        std::fprintf(stderr, "xbtool kedu: unknown form %s (ZUA, ZZA, ZWUA or ZCNA)\n", args[i].c_str());
        return 2;
    }
    OutputPath where;
    std::string block_text;
    try {
        where = output_path(args[i + 1]);
        block_text = rt::utf8_to_cp852(args[i + 2]);
    } catch (const rt::EncodingError& e) {
        std::fprintf(stderr, "xbtool kedu: %s\n", e.what());
        return 2;
    }

    rt::settings() = rt::fmt::Settings::system_defaults();
    // The functions are registered before BLOCK is compiled and run, as it calls them by name
    // (BLOKXML).
    hr::register_system_functions();
    rt::PrivateScope scope;
    rt::Value block;
    try {
        // Evaluating the text of a code block yields the block without running it; any other
        // expression gives its own value and is refused below. An rt::Error raised here is not
        // caught in this function but goes on to main.
        block = rt::eval_text(block_text);
    } catch (const rt::CompileError& e) {
        std::fprintf(stderr, "xbtool kedu: BLOCK: %s at position %zu\n", rt::cp852_to_utf8(e.what()).c_str(),
                     e.position() + 1);
        return 2;
    }
    if (!block.is_block()) {
        std::fputs("xbtool kedu: BLOCK must be a code block {|lines, position| ...}\n", stderr);
        return 2;
    }

    hr::KeduJob job;
    job.form = form;
    job.path = where.path;
    job.documents = count;
    job.version = version;
    // Each call hands BLOCK a fresh array and reads back what it appended; an element that is not
    // text raises an argument error instead of being written. The block is captured by reference,
    // which holds because the job is used up before this function returns.
    job.blocks = [&block](hr::KeduLines& lines, const rt::Value&, int position) {
        rt::Value arr = rt::Value::array();
        rt::eval_block(block, {arr, rt::Value::integer(position)});
        for (const auto& v : arr.array_items()) {
            if (!v.is_text()) rt::throw_arg_error(3012, "KEDU", {arr});
            lines.push_back(v.text());
        }
    };
    PrintUi ui(replace, where);
    try {
        bool ok = hr::write_kedu_file(job, ui);
        std::fflush(stdout);
        return ok ? 0 : 1;
    } catch (const rt::Error& e) {
        std::printf("E\t%s\n", rt::cp852_to_utf8(e.what()).c_str());
        std::fflush(stdout);
        return 1;
    }
}

}  // namespace xbtool
