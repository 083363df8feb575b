// A binary file object: a file opened by name, read and written in chunks, with the state of the last operation
// kept in members. It never throws: every failure is a false result and a DOS-style code in ERROR().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "runtime/xbase/value.hpp"

namespace hr {

class BINARYFILE : public rt::Object {
public:
    BINARYFILE() = default;
    ~BINARYFILE() override;  // closes a file still open
    BINARYFILE(const BINARYFILE&) = delete;
    BINARYFILE& operator=(const BINARYFILE&) = delete;
    std::string_view class_name() const override { return "BINARYFILE"; }

    // Members, each with an accessor and an assignment of the same name.
    const std::string& FILENAME() const { return filename_; }
    void FILENAME(std::string_view name);  // trimmed, spelling kept
    int HANDLE() const { return handle_; }
    void HANDLE(int h) { handle_ = h; }
    int ERROR() const { return error_; }
    void ERROR(int e) { error_ = e; }
    std::int64_t POSITION() const { return position_; }
    void POSITION(std::int64_t p) { position_ = p; }
    std::int64_t COUNT() const { return count_; }
    void COUNT(std::int64_t c) { count_ = c; }
    const std::string& BUFFER() const { return buffer_; }
    void BUFFER(std::string b) { buffer_ = std::move(b); }

    bool is_open() const { return handle_ >= 0; }

    // Only when closed: creates or truncates the file. The attribute is accepted for compatibility; files get the
    // process's normal permissions.
    bool CREATE(std::string_view name, int attribute = 0);
    // Only when closed: opens with mode 0 read, 1 write, 2 read and write (sharing bits above are ignored: the
    // table layer's locks govern sharing).
    bool OPEN(std::string_view name, int mode = 0);
    // Only when closed: an existing file opened for writing at its end; a missing one created.
    bool APPEND(std::string_view name);
    // origin 0 start, 1 current, 2 end.
    bool SEEK(std::int64_t offset, int origin = 0);
    // Reads up to n bytes into BUFFER; true when all n were read.
    bool READ(std::int64_t n);
    // Writes the whole text; true when all was written.
    bool WRITE(std::string_view text);
    // False when not open.
    bool CLOSE();
    // Closes when open, then deletes FILENAME; true when the file does not exist afterwards.
    bool ERASE();

private:
    void reset_transfer() {
        count_ = 0;
        buffer_.clear();
    }
    std::string filename_;
    int handle_ = -1;
    int error_ = 0;
    std::int64_t position_ = 0;
    std::int64_t count_ = 0;
    std::string buffer_;
};

// A new binary file object.
std::shared_ptr<BINARYFILE> FILENEW();

}  // namespace hr
