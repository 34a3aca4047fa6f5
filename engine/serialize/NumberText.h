#pragma once

#include <string>

namespace engine {

/// The double parsed from the shortest "%.Ng" text (N from 6 to 9) of value that reads back to the
/// same float, so it converts back to exactly value and ShortestNumberText writes it short
/// (0.1f -> 0.1); non-finite values are returned widened as they are.
double ShortestFloatValue(float value);

/// Whether value converts to a finite float: beyond FLT_MAX by less than half its unit in the last place
/// still rounds to FLT_MAX (which its own shortest text, 3.4028235e38, does). False for non-finite values.
bool RoundsToFiniteFloat(double value);

/// The shortest JSON number text that reads back to exactly value, laid out as nlohmann lays out
/// numbers (0.1, -0.0, 100.0, 0.0001, 1e-05, 3.4028235e+38); "null" for a non-finite value.
std::string ShortestNumberText(double value);

/// Appends ShortestNumberText(ShortestFloatValue(value)) of a finite float to out, the same bytes; a
/// float seen lately on this thread is not worked out again.
void AppendShortestFloatText(float value, std::string& out);

} // namespace engine
