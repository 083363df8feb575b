// xbtool: support and test tool for the xBase runtime. Each command lives in its own source file.
#pragma once

#include <string>
#include <vector>

namespace xbtool {

using Args = std::vector<std::string>;  // the arguments after the command name

int cmd_eval(const Args& args);     // eval.cpp
int cmd_mem(const Args& args);      // mem.cpp
int cmd_dump(const Args& args);     // dump.cpp
int cmd_verify(const Args& args);   // verify.cpp
int cmd_reindex(const Args& args);  // reindex.cpp

}  // namespace xbtool
