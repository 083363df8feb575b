// What the KEDU commands share: the writer's question answered from the command line, its messages printed in
// UTF-8, and the target path turned into one of the system's paths.
#pragma once

#include <string>
#include <string_view>

#include "declarations/kedu_export.hpp"

namespace xbtool {

// The question "Zbiór ... istnieje" answered by --replace (printed when not); messages printed in UTF-8.
class PrintUi : public hr::KeduUi {
public:
    explicit PrintUi(bool replace);
    bool replace_existing(std::string_view question) override;
    void tell(std::string_view message) override;

private:
    bool replace_;
};

// A path of this machine ("/home/x/ZUA") inside a drive becomes that drive's path; outside every drive the file
// is written from its own folder (the current folder changes to it). Anything else stays as given.
std::string system_path(const std::string& arg);

}  // namespace xbtool
