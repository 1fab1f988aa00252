// What the record rules make of a file record's bytes, for comparing an
// area database after a run with the one before it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace faprobe::test {

// The found rule, with the size and the stamp stored when given.
std::string AfterFound(std::string record, std::optional<int32_t> size,
                       std::optional<std::string_view> stamp);
// The missing rule.
std::string AfterMissing(std::string record);

// Every whole record of an area database after the found rule (no size,
// no stamp), or after the missing rule.
std::string EachAfterFound(std::string_view database);
std::string EachAfterMissing(std::string_view database);

}  // namespace faprobe::test

namespace faprobe::test {

// The first line of a CSV report.
inline constexpr std::string_view kReportHeader =
    "area,title,record,path,outcome,size,modified,host_path,note,was,stored_size,change\r\n";

// The report's cells of the record as read for record `recordNumber` (from
// 1) of an area database's bytes before the run: "was,stored_size", as in
// "missing,2879692182".
std::string AsReadCells(std::string_view database, int recordNumber);

}  // namespace faprobe::test
