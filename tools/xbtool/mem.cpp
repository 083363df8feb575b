#include <cstdio>

#include "commands.hpp"
#include "runtime/text/codepage.hpp"
#include "runtime/xbase/memfile.hpp"

namespace xbtool {

// Lists a .MEM file: name, tab, type letter, tab, value (UTF-8), one variable a line, in file order.
int cmd_mem(const Args& args) {
    if (args.size() != 1) {
        std::fputs("usage: xbtool mem FILE.MEM\n", stderr);
        return 2;
    }
    try {
        for (const rt::MemEntry& e : rt::read_mem_file(args[0]))
            std::printf("%s\t%c\t%s\n", output_text(e.name).c_str(), e.value.type_letter(),
                        output_text(rt::display_text(e.value)).c_str());
    } catch (const rt::Error& ex) {
        std::fprintf(stderr, "xbtool mem: %s\n", rt::cp852_to_utf8(ex.what()).c_str());
        return 1;
    }
    return 0;
}

}  // namespace xbtool
