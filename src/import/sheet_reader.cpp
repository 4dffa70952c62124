#include "import/sheet_reader.hpp"

#include <algorithm>
#include <array>

namespace import {
namespace {

constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

class reader {
  public:
    explicit reader(std::string_view bytes) : bytes_(bytes) {
        if (bytes_.starts_with(byte_order_mark)) at_ = byte_order_mark.size();
    }

    sheet_reading read() {
        sheet_reading out;
        if (only_line_ends_left()) {
            out.fault = sheet_fault{line_, "no header line"};
            return out;
        }
        // One row a line, mostly: the rows are not moved as they come. A
        // field ends at a comma, a line end or the end: the rows' spans of
        // fields stay valid as fields are added.
        const std::string_view rest = bytes_.substr(at_);
        const auto lines = static_cast<std::size_t>(std::count(rest.begin(), rest.end(), '\n'));
        out.read.rows.reserve(lines);
        out.read.fields.reserve(
            lines + 1 + static_cast<std::size_t>(std::count(rest.begin(), rest.end(), ',')));
        fields_ = &out.read.fields;
        unquoted_ = &out.read.unquoted;
        bool first = true;
        while (!only_line_ends_left()) {
            if (line_end_length() > 0) {
                out.fault = sheet_fault{line_, "an empty line among the rows"};
                return out;
            }
            sheet_row row;
            row.line = line_;
            if (!read_row(row)) {
                out.fault = fault_;
                return out;
            }
            if (first) {
                out.read.header = std::move(row);
                first = false;
            } else {
                out.read.rows.push_back(std::move(row));
            }
        }
        return out;
    }

  private:
    bool at_end() const { return at_ >= bytes_.size(); }

    // 2 for CR LF, 1 for LF, 0 for anything else here.
    std::size_t line_end_length() const {
        if (bytes_.substr(at_).starts_with("\r\n")) return 2;
        return !at_end() && bytes_[at_] == '\n' ? 1 : 0;
    }

    // Blank lines at the end are how spreadsheets finish a file.
    bool only_line_ends_left() const {
        for (std::size_t i = at_; i < bytes_.size(); ++i) {
            const char c = bytes_[i];
            if (c == '\n') continue;
            if (c == '\r' && i + 1 < bytes_.size() && bytes_[i + 1] == '\n') continue;
            return false;
        }
        return true;
    }

    bool refuse(std::size_t line, const char* what) {
        fault_ = {line, what};
        return false;
    }

    bool read_row(sheet_row& row) {
        const std::size_t first = fields_->size();
        const auto done = [&] {
            row.fields = std::span<const std::string_view>(*fields_).subspan(first);
            return true;
        };
        for (;;) {
            std::string_view field;
            if (!read_field(field)) return false;
            fields_->push_back(field);
            if (at_end()) return done();
            if (const std::size_t n = line_end_length(); n > 0) {
                at_ += n;
                ++line_;
                return done();
            }
            ++at_;  // the comma: read_field stops only there otherwise
        }
    }

    bool read_field(std::string_view& field) {
        if (!at_end() && bytes_[at_] == '"') return read_quoted(field);
        const std::size_t start = at_;
        for (;; ++at_) {
            // One look a byte for the many that are plain text.
            while (!at_end() && !ends_or_refuses[static_cast<unsigned char>(bytes_[at_])]) ++at_;
            if (at_end()) break;
            const char c = bytes_[at_];
            if (c == ',' || c == '\n') break;
            if (c == '\r') {
                if (line_end_length() == 2) break;
                return refuse(line_, "a CR that does not end the line");
            }
            return refuse(line_, "a quote inside a field that does not begin with one");
        }
        field = bytes_.substr(start, at_ - start);
        return true;
    }

    // The bytes an unquoted field stops at.
    static constexpr std::array<bool, 256> ends_or_refuses = [] {
        std::array<bool, 256> table{};
        for (const char c : std::string_view(",\n\r\""))
            table[static_cast<unsigned char>(c)] = true;
        return table;
    }();

    bool read_quoted(std::string_view& field) {
        const std::size_t opened = line_;
        ++at_;
        std::size_t piece = at_;     // the bytes from here on are the field's as they are
        std::string* own = nullptr;  // once a doubled quote is met
        for (;;) {
            if (at_end()) return refuse(opened, "an open quote: the field is never closed");
            const char c = bytes_[at_++];
            if (c == '\n') ++line_;
            if (c != '"') continue;
            if (!at_end() && bytes_[at_] == '"') {
                if (own == nullptr) own = &unquoted_->emplace_back();
                own->append(bytes_.substr(piece, at_ - piece));  // one quote of the two
                piece = ++at_;
                continue;
            }
            break;
        }
        field = bytes_.substr(piece, at_ - 1 - piece);
        if (own != nullptr) {
            own->append(field);
            field = *own;
        }
        if (at_end() || bytes_[at_] == ',' || line_end_length() > 0) return true;
        return refuse(line_, "a quoted field goes on after its closing quote");
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    std::vector<std::string_view>* fields_ = nullptr;
    std::deque<std::string>* unquoted_ = nullptr;
    sheet_fault fault_;
};

}  // namespace

sheet_reading read_sheet(std::string_view bytes) {
    return reader(bytes).read();
}

}  // namespace import
