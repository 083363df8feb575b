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
int cmd_kedu(const Args& args);     // kedu.cpp
int cmd_zus(const Args& args);      // zus.cpp
int cmd_swiadpr(const Args& args);  // swiadpr.cpp
int cmd_statyst(const Args& args);  // statyst.cpp
int cmd_zaszas(const Args& args);   // zaszas.cpp
int cmd_wykonaj(const Args& args);  // wykonaj.cpp

// Code page 852 text as one line of UTF-8 output that scripts can split on tabs and lines: backslash, tab, CR, LF
// and the other control bytes escaped (\\ \t \r \n \xNN).
std::string output_text(const std::string& cp852);  // output.cpp

}  // namespace xbtool
