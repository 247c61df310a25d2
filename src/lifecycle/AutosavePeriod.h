#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace wrenfold {

// The nearest 32-bit signed whole number, a half going to the even neighbour; nothing when
// that lies outside the 32-bit range or value is not finite.
std::optional<std::int32_t> roundTo32(double value);

// The autosave period P that a tick of SaveCurrentTimer uses, in minutes: the text of the
// minutes box BackupPeriodText read as a number (as the preferences dialog reads it) and
// rounded half to even into 32 bits. When the box holds no such number (it is empty, holds
// letters, or a number beyond the 32-bit range) the tick keeps to the period last accepted,
// AutoSaveMinutes.
std::int32_t TickPeriod(const QString& boxText, float lastAccepted);

} // namespace wrenfold
