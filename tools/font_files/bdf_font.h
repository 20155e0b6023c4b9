// The font as a BDF 2.1 file: the source from which the build makes every other font file.
#pragma once

#include <string>
#include <string_view>

namespace font_files {

// The font in BDF 2.1: every letter under both its code points, the digits and the space, in
// ascending code-point order; each bitmap the pixels DrawGlyphText sets, each advance the
// renderer's default (the glyph's own plus 1, the space 10); and the font's identity (name, style,
// version, copyright, licence) in its properties, for the files made from it.
std::string BdfFont(std::string_view version);

}  // namespace font_files
