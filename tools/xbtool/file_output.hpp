// What the commands that write a file share: the target path turned into one of the system's paths, and the KEDU
// writer's question answered from the command line, its messages printed in UTF-8.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "declarations/kedu_export.hpp"
#include "runtime/fs/files.hpp"

namespace xbtool {

// Where a command writes: a path of this machine ("/home/x/ZUA") made one of the system's paths. Inside a drive it
// is that drive's path; outside every drive its folder becomes a drive of its own for the run, so that the current
// folder (where the tables and the stores are read) stays. Anything else stays as given. Code page 852; throws
// rt::EncodingError for a name code page 852 cannot hold.
struct OutputPath {
    std::string path;
    std::string drive;   // "Z:\" of a folder outside every drive, else empty
    std::string folder;  // that folder as this machine names it (UTF-8)

    // A message (code page 852) in UTF-8, the run's own drive named as the folder it stands for.
    std::string shown(std::string_view message) const;
};
OutputPath output_path(const std::string& arg);

// The report object prints into a file of the current folder (a name, never a folder): a print meant for a file
// elsewhere goes into a temporary file here first and is copied there when it is done.
class PrintTarget {
public:
    explicit PrintTarget(std::string path);  // the checked print file (code page 852)
    // The name to give the print.
    const std::string& name() const { return name_; }
    // Puts the print in place; false, with the reason printed, when it cannot.
    bool finish(const OutputPath& where);

private:
    std::string path_, name_;
    std::optional<rt::fs::TempFile> temp_;
};

// The question "Zbiór ... istnieje" answered by --replace (printed when not); messages printed in UTF-8.
class PrintUi : public hr::KeduUi {
public:
    PrintUi(bool replace, OutputPath where);
    bool replace_existing(std::string_view question) override;
    void tell(std::string_view message) override;

private:
    bool replace_;
    OutputPath where_;
};

}  // namespace xbtool
