// The EGAVGA driver image built into the program: the VGA's 640x480 16-colour mode.
#include "platform/bgi/bgi.h"
#include "platform/bgi/driver_image.h"

extern constexpr std::uint8_t EgaVgaDriver[] = {
    'V',  '5',  '2',  'D',  'R',  'V', 0x1A,  // signature
    1,                                        // format version
    9,                                        // driver VGA
    1,                                        // one mode
    2,    0x80, 0x02, 0xE0, 0x01, 16,         // VGAHi: 640 x 480, 16 colours
    0xBD,                                     // checksum
};

static_assert(bgi::CheckDriverImage(EgaVgaDriver) == VGA);
static_assert(bgi::FindDriverMode(EgaVgaDriver, VGAHi)->width == 640);
