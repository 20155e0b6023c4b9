// What every font file says about itself: one name, one style, one copyright and one licence,
// so that the formats cannot disagree. The BDF carries them to the files made from it.
#pragma once

#include <string_view>

namespace font_files {

inline constexpr std::string_view FontFamily = "VARNOK52";
inline constexpr std::string_view FontFoundry = "Varnok52";
inline constexpr std::string_view FontStyle = "Regular";
inline constexpr std::string_view FontCopyright = "Copyright (c) 2026 the VARNOK52 authors";
inline constexpr std::string_view FontLicence =
    "Licensed under the MIT licence (Expat); its text is in the LICENSE file that comes with "
    "the font.";

}  // namespace font_files
