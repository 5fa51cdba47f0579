// The answer to GetObjects in the server's style: the array refers to one
// body element per TIPSObject record.
#pragma once

#include <string>

namespace pelvane::bench {

// No record takes more bytes than this, up to a million records.
inline constexpr double kBytesPerRecordAtMost = 900;

// Made in one allocation, so that making it leaves no peak of memory behind.
std::string ObjectsAnswer(int records);

}  // namespace pelvane::bench
