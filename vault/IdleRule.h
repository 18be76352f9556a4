// The idle auto-close rule and the reading of its minutes from the options
// dialog's text.
#pragma once
#include <cstdint>
#include <string>

// Leading white space and a sign allowed, stops at the first non-digit, no
// digits give 0, values beyond the 32-bit range give its largest or smallest value.
int32_t ParseDecimalInt32(const std::u16string& text);

// What the minutes box holds, read as the dialog reads it (at most 19 characters).
constexpr size_t kMinutesTextUnits = 19;
int32_t MinutesFromText(const std::u16string& text);

// True when more than idleCloseMinutes have passed since the last input;
// never when the minutes are 0 or less. Tick counts wrap after 49.7 days.
bool IdleTimeExpired(uint32_t nowTick, uint32_t lastInputTick, int32_t idleCloseMinutes);
