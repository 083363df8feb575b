#include "commands.hpp"

#include <cstdio>

#include "runtime/text/codepage.hpp"

namespace xbtool {

std::string output_text(const std::string& cp852) {
    std::string out;
    out.reserve(cp852.size());
    for (char ch : cp852) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    return rt::cp852_to_utf8(out);
}

}  // namespace xbtool
