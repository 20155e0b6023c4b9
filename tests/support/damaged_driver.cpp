// A driver image whose signature was damaged: the graphics library must refuse it.
#include "platform/bgi/bgi.h"

extern constexpr std::uint8_t EgaVgaDriver[] = {
    'V', '5', '2', 'X', 'R', 'V', 0x1A, 1, 9, 1, 2, 0x80, 0x02, 0xE0, 0x01, 16, 0xBD,
};
