/*
 * Picks the scale an editor opens at from the user's choice, the saved default, the host and the
 * system, and reads or writes the texts those scales arrive in: an X resource database's Xft.dpi
 * entry, a GDK_SCALE value and the saved-setting line. Every reader answers 0 on any doubt, and
 * choose passes over 0 because 0 is not offered, so a bad source only falls through to the next
 * one. snap maps any factor onto the offered list.
 */
#include "toolkit/ScaleChoice.h"

#include "toolkit/Scale.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A plain decimal number, "96" or "96.5", and nothing else; false for
// anything longer than a dots-per-inch value needs, so no text can make it
// overflow.
bool parseDecimal(const char* text, size_t length, double& out)
{
    if (length == 0 || length > 12)
        return false;
    double value = 0.0;
    double unit = 0.0;   // the place of the next fraction digit; 0 before the point
    bool digits = false;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        // "96.5": 9 and 6 build 96, the point sets unit to 0.1, then 5 adds 0.5. A leading point
        // (no digits yet) or a second point (unit already set) falls to the else and fails.
        if (c == '.' && unit == 0.0 && digits) {
            unit = 0.1;
        } else if (isDigit(c)) {
            if (unit == 0.0) {
                value = value * 10.0 + (c - '0');
            } else {
                value += (c - '0') * unit;
                unit /= 10.0;
            }
            digits = true;
        } else {
            return false;
        }
    }
    // Rejects a trailing point such as "96.".
    if (!digits || text[length - 1] == '.')
        return false;
    out = value;
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

namespace scalechoice {

bool isOffered(int32_t percent) { return scale::isOffered(percent); }

int32_t choose(const ScaleSources& sources)
{
    // Zeroing saved makes the loop below skip it, since 0 is never offered.
    const int32_t saved = sources.chosenAuto ? 0 : sources.saved;
    for (int32_t p : {sources.chosen, saved, sources.host, sources.system}) {
        if (isOffered(p))
            return p;
    }
    return 100;
}

int32_t snap(double factor)
{
    if (!(factor > 0.0) || factor > 8.0)   // NaN fails the first test
        return 0;
    const double percent = factor * 100.0;
    // Factor 1.125 gives 112.5, which is 12.5 from both 100 and 125, so 100 stays. Factor 5 gives
    // 500, whose nearest is 300, the cap.
    int32_t best = scale::kOffered[0];
    for (int32_t p : scale::kOffered) {
        // Strictly nearer only: the smaller of two at the same distance stays.
        if (std::fabs(percent - p) < std::fabs(percent - best))
            best = p;
    }
    return best;
}

int32_t fromXftDpi(const char* text, size_t length)
{
    if (!text)
        return 0;
    static const char kName[] = "Xft.dpi:";
    const size_t nameLength = sizeof kName - 1;
    int32_t found = 0;
    size_t line = 0;
    // A last line with no '\n' still counts; end + 1 then passes length and ends the loop.
    while (line < length) {
        size_t end = line;
        while (end < length && text[end] != '\n')
            ++end;
        // The server's database has one entry per line; xrdb writes the
        // last of several, and so does this.
        if (end - line > nameLength && std::memcmp(text + line, kName, nameLength) == 0) {
            size_t first = line + nameLength;
            size_t last = end;
            while (first < last && isBlank(text[first]))
                ++first;
            while (last > first && isBlank(text[last - 1]))
                --last;
            double dpi = 0.0;
            // Worked value: "Xft.dpi:\t144" trims to "144", 144 / 96 = 1.5, giving 150; 120 dpi
            // gives 125.
            found = parseDecimal(text + first, last - first, dpi) && dpi >= 24.0 && dpi <= 768.0
                        ? snap(dpi / 96.0)
                        : 0;
        }
        line = end + 1;
    }
    return found;
}

int32_t fromGdkScale(const char* value)
{
    // One digit and nothing after it; "0" fails the whole >= 1 test below. "2" gives 200, and 4
    // through 8 all snap to 300.
    if (!value || !isDigit(value[0]) || value[1] != '\0')
        return 0;
    const int32_t whole = value[0] - '0';
    return whole >= 1 ? snap(whole) : 0;
}

int32_t parseSetting(const char* text, size_t length)
{
    if (!text)
        return 0;
    static const char kKey[] = "scale=";
    const size_t keyLength = sizeof kKey - 1;
    if (length < keyLength || std::memcmp(text, kKey, keyLength) != 0)
        return 0;
    size_t end = length;
    // Drops one "\n" and then one "\r" before it. "scale=auto\n" then fails the digit test below
    // and answers 0.
    if (end > keyLength && text[end - 1] == '\n') {
        --end;
        if (end > keyLength && text[end - 1] == '\r')
            --end;
    }
    const char* value = text + keyLength;
    const size_t valueLength = end - keyLength;
    // Three digits at most, enough for 300.
    if (valueLength == 0 || valueLength > 3)
        return 0;
    int32_t percent = 0;
    for (size_t i = 0; i < valueLength; ++i) {
        if (!isDigit(value[i]))
            return 0;
        percent = percent * 10 + (value[i] - '0');
    }
    // "0100" and the like are not what we write: a corrupt file.
    if (value[0] == '0')
        return 0;
    return isOffered(percent) ? percent : 0;
}

size_t formatSetting(int32_t percent, char* out, size_t capacity)
{
    if (!out || capacity == 0)
        return 0;
    const int written = isOffered(percent)
                            ? std::snprintf(out, capacity, "scale=%d\n", static_cast<int>(percent))
                            : std::snprintf(out, capacity, "scale=auto\n");
    // snprintf answers the length it wanted, so "scale=125\n" (10 characters) needs a capacity of
    // at least 11. A shorter buffer gets an empty string and 0.
    if (written < 0 || static_cast<size_t>(written) >= capacity) {
        out[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(written);
}

}  // namespace scalechoice
