// Index files built on the fly over the current work area, and the list of index files open in it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace rt {
class FunctionRegistry;
}

namespace hr {

// Registers INFOIND, LASTINDEX, RESTIND, DELINDEX, CRTINDEX and ADDINDEX by name.
void register_tempindex_functions(rt::FunctionRegistry& r);

// The full paths of the index files open in the current work area, in order (Windows form where the file lies on a
// drive).
std::vector<std::string> INFOIND();
std::size_t LASTINDEX();
// Closes all index files of the current work area and opens the list in order (the first controls).
bool RESTIND(const std::vector<std::string>& list);
// Drops the first open index whose full path begins with `name` (ignoring case) and reopens the rest. The file stays.
void DELINDEX(const std::string& name);

struct IndexBuild {
    std::string key;
    std::string while_cond;
    std::string for_cond;
    std::uint32_t next = 0;
    bool rest = false;
    bool descending = false;
    bool unique = false;
    // Conditions made in code, with the record loaded (the values they compare stay values; the file's header
    // carries no text for them).
    std::function<bool()> while_check;
    std::function<bool()> for_check;
};
// Builds the index file over the current work area and adds it as the controlling order, with a progress box. All
// records unless WHILE, NEXT or REST is given; only those start at the current record. Failures are shown; false.
bool CRTINDEX(const std::string& file, const IndexBuild& spec);
// CRTINDEX with the area's index list kept: the new file is added at its end and controls, the table goes to its
// first record; on failure the area, record and order are as before.
bool ADDINDEX(const std::string& file, const IndexBuild& spec);

// A unique name for a temporary index file in `folder` (the current folder when empty): process id and a counter,
// the file created exclusively so no other process or call gets the same name.
std::string temp_index_name(const std::string& folder = {});

// A temporary index for a scope of code: ADDINDEX under a unique name; on destruction DELINDEX and the file
// removed, whatever path leaves the scope.
class TempIndex {
public:
    TempIndex(const IndexBuild& spec, const std::string& folder = {});
    ~TempIndex();
    TempIndex(const TempIndex&) = delete;
    TempIndex& operator=(const TempIndex&) = delete;
    bool built() const { return built_; }
    const std::string& file() const { return file_; }

private:
    std::string file_;
    std::string native_;  // its full path on disk
    int area_ = 0;
    bool built_ = false;
};

}  // namespace hr
